#include "scene/audio/audio_stream_player.h"

#include "scene/audio/audio_stream_player_internal.h"
#include "scene/resources/audio_stream_wav.h"
#include "tests/scene/scene_test_utils.h"
#include "tests/servers/audio/audio_test_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

// Seconds the decoder runs ahead of the mix: one block for the resampler.
constexpr double kPrefetch = 128.0 / 44100.0;

// A WAV stream that declares two parameters, as streams with tunable
// playbacks do.
class PlayerParameterStream : public AudioStreamWAV {
	VNCLASS(PlayerParameterStream, AudioStreamWAV);

protected:
	static void _bind_methods() {}

public:
	bool with_gain = true;
	void get_parameter_list(List<Parameter> *r_parameters) override {
		if (with_gain) {
			r_parameters->push_back({PropertyInfo(Variant::FLOAT, "gain"), 1.0});
		}
		r_parameters->push_back({PropertyInfo(Variant::INT, "seed"), 0});
	}
};

struct PlayerFinishedCounter : public Object {
	int count = 0;
	void on_finished() { count++; }
};

class AudioStreamPlayerTest : public SceneTreeFixture {
protected:
	std::unique_ptr<audio_test::Harness> audio;
	AudioStreamPlayer *player = nullptr;
	PlayerFinishedCounter finished;

	void make_audio(AudioServer::SpeakerMode p_mode) {
		audio = std::make_unique<audio_test::Harness>(p_mode);
	}

	void SetUp() override {
		ClassDB::register_class<AudioServer>();
		ClassDB::register_class<AudioSamplePlayback>();
		make_audio(AudioServer::SPEAKER_MODE_STEREO);
		SceneTreeFixture::SetUp();
		ClassDB::register_class<AudioStream>();
		ClassDB::register_class<AudioStreamPlayback>();
		ClassDB::register_class<AudioStreamWAV>();
		ClassDB::register_class<AudioStreamPlaybackWAV>();
		ClassDB::register_class<PlayerParameterStream>();
		ClassDB::register_class<AudioStreamPlayerInternal>();
		ClassDB::register_class<AudioStreamPlayer>();
		player = memnew(AudioStreamPlayer);
		player->set_stream(wav(44100));
		player->connect("finished", callable_mp(&finished, &PlayerFinishedCounter::on_finished));
		root()->add_child(player);
	}
	void TearDown() override {
		SceneTreeFixture::TearDown();
		audio.reset();
	}

	static Ref<AudioStream> wav(int p_frames) {
		Ref<AudioStreamWAV> stream = Ref<AudioStreamWAV>::instantiate();
		Vector<uint8_t> bytes;
		bytes.resize(p_frames);
		for (int i = 0; i < p_frames; i++) {
			bytes.ptrw()[i] = uint8_t(i * 7);
		}
		stream->set_data(bytes);
		return Ref<AudioStream>(stream.ptr());
	}

	Vector<Ref<AudioStreamPlayback>> playbacks() const { return player->get_internal_player()->stream_playbacks; }
	void tick() { player->notification(Node::NOTIFICATION_INTERNAL_PROCESS); }
};

TEST_F(AudioStreamPlayerTest, PolyphonyKeepsTheNewestPlaybacks) {
	player->play();
	Ref<AudioStreamPlayback> first = player->get_stream_playback();
	player->play(0.5);
	ASSERT_EQ(playbacks().size(), 1);
	EXPECT_NE(playbacks()[0], first);
	EXPECT_FALSE(AudioServer::get_singleton()->is_playback_active(first));
	EXPECT_TRUE(player->is_playing());
	EXPECT_NEAR(player->get_playback_position(), 0.5 + kPrefetch, 1e-4);

	player->stop();
	player->set_max_polyphony(3);
	player->set_max_polyphony(0); // ignored
	EXPECT_EQ(player->get_max_polyphony(), 3);
	for (int i = 0; i < 4; i++) {
		player->play();
	}
	const Vector<Ref<AudioStreamPlayback>> kept = playbacks();
	ASSERT_EQ(kept.size(), 3);
	for (const Ref<AudioStreamPlayback> &playback : kept) {
		EXPECT_TRUE(AudioServer::get_singleton()->is_playback_active(playback));
	}
	EXPECT_EQ(player->get_stream_playback(), kept[2]);
}

TEST_F(AudioStreamPlayerTest, EndedPlaybacksAreDroppedWithOneFinishedSignal) {
	player->set_max_polyphony(2);
	player->play();
	player->play();
	const Vector<Ref<AudioStreamPlayback>> both = playbacks();
	AudioServer::get_singleton()->stop_playback_stream(both[0]);
	tick();
	EXPECT_EQ(finished.count, 1);
	ASSERT_EQ(playbacks().size(), 1);
	EXPECT_TRUE(player->get_internal_player()->active.load());
	EXPECT_TRUE(player->is_processing_internal());

	// The stream runs out while mixing; the next tick ends the player.
	audio->mix(44100 + 2048);
	tick();
	EXPECT_EQ(finished.count, 2);
	EXPECT_TRUE(playbacks().is_empty());
	EXPECT_FALSE(player->get_internal_player()->active.load());
	EXPECT_FALSE(player->is_processing_internal());

	// A stop drops everything without the signal.
	player->play();
	player->stop();
	tick();
	EXPECT_EQ(finished.count, 2);
}

TEST_F(AudioStreamPlayerTest, PauseSeekAndTreeExit) {
	player->set_stream_paused(true); // nothing to pause, nothing remembered
	player->play();
	EXPECT_FALSE(player->get_stream_paused());
	player->set_stream_paused(true);
	EXPECT_FALSE(player->is_playing());
	EXPECT_TRUE(player->get_stream_paused());
	tick();
	EXPECT_EQ(playbacks().size(), 1);
	EXPECT_EQ(finished.count, 0);
	player->set_stream_paused(false);

	player->set_max_polyphony(2);
	player->play();
	const Vector<Ref<AudioStreamPlayback>> before = playbacks();
	player->seek(0.25);
	ASSERT_EQ(playbacks().size(), 1);
	EXPECT_NE(playbacks()[0], before[0]);
	EXPECT_NE(playbacks()[0], before[1]);
	EXPECT_NEAR(player->get_playback_position(), 0.25 + kPrefetch, 1e-4);

	// Leaving the tree pauses; coming back resumes.
	root()->remove_child(player);
	EXPECT_TRUE(player->get_stream_paused());
	root()->add_child(player);
	EXPECT_FALSE(player->get_stream_paused());

	player->stop();
	player->seek(1.0); // not playing: nothing happens
	EXPECT_TRUE(playbacks().is_empty());
}

TEST_F(AudioStreamPlayerTest, AutoplayPlaysOnEnteringTheTree) {
	AudioStreamPlayer *other = memnew(AudioStreamPlayer);
	other->set_stream(wav(1000));
	other->set_autoplay(true);
	root()->add_child(other);
	EXPECT_TRUE(other->is_playing());
	other->set_playing(false);
	EXPECT_FALSE(other->is_playing());
	other->set_playing(true);
	EXPECT_TRUE(other->is_playing());
	root()->remove_child(other);
	memdelete(other);
}

TEST_F(AudioStreamPlayerTest, ErrorsLeaveTheStateAsItWas) {
	ErrorCapture capture;
	player->set_pitch_scale(0.0f);
	EXPECT_EQ(player->get_pitch_scale(), 1.0f);
	player->set_volume_db(NAN);
	EXPECT_EQ(player->get_volume_db(), 0.0f);
	EXPECT_TRUE(player->get_stream_playback().is_null());
	AudioStreamPlayer *outside = memnew(AudioStreamPlayer);
	outside->set_stream(wav(100));
	outside->play();
	EXPECT_FALSE(outside->has_stream_playback());
	memdelete(outside);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_pitch_scale <= 0.0\" is true.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"Math::is_nan(p_volume)\" is true.");
	EXPECT_EQ(capture.reports[1].message, "Volume can't be set to NaN.");
	EXPECT_EQ(capture.reports[2].message, "Player is inactive. Call play() before requesting get_stream_playback().");
	EXPECT_EQ(capture.reports[3].error, "Condition \"!node->is_inside_tree()\" is true. Returning: stream_playback");
	EXPECT_EQ(capture.reports[3].message, "Playback can only happen when a node is inside the scene tree");
}

TEST_F(AudioStreamPlayerTest, BusFallsBackToMasterUntilItExists) {
	player->set_bus("Music");
	EXPECT_EQ(player->get_bus(), StringName("Master"));
	AudioServer::get_singleton()->add_bus();
	AudioServer::get_singleton()->set_bus_name(1, "Music");
	EXPECT_EQ(player->get_bus(), StringName("Music"));
}

TEST_F(AudioStreamPlayerTest, VolumeConversions) {
	player->set_volume_db(-6.0f);
	EXPECT_NEAR(player->get_volume_linear(), 0.501187, 1e-6);
	player->set_volume_linear(0.5f);
	EXPECT_NEAR(player->get_volume_db(), -6.0206, 1e-4);
	player->set_volume_linear(0.0f);
	EXPECT_EQ(player->get_volume_linear(), 0.0f);
}

// Which speaker pairs carry the sound, by speaker mode and mix target.
TEST_F(AudioStreamPlayerTest, VolumeVectorFollowsSpeakerModeAndTarget) {
	struct Case {
		AudioServer::SpeakerMode mode;
		AudioStreamPlayer::MixTarget target;
		float pairs[4][2]; // in units of the linear volume; 9 stands for 1.0
	};
	const Case cases[] = {
	    {AudioServer::SPEAKER_MODE_STEREO, AudioStreamPlayer::MIX_TARGET_SURROUND, {{1, 1}, {0, 0}, {0, 0}, {0, 0}}},
	    {AudioServer::SPEAKER_SURROUND_51, AudioStreamPlayer::MIX_TARGET_STEREO, {{1, 1}, {0, 0}, {0, 0}, {0, 0}}},
	    {AudioServer::SPEAKER_SURROUND_51, AudioStreamPlayer::MIX_TARGET_CENTER, {{0, 0}, {1, 9}, {0, 0}, {0, 0}}},
	    {AudioServer::SPEAKER_SURROUND_71, AudioStreamPlayer::MIX_TARGET_SURROUND, {{1, 1}, {1, 9}, {1, 1}, {1, 1}}},
	};
	root()->remove_child(player);
	memdelete(player);
	player = nullptr;
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << "mode " << int(c.mode) << " target " << int(c.target));
		audio.reset();
		make_audio(c.mode);
		AudioStreamPlayer node;
		node.set_volume_db(-6.0f);
		node.set_mix_target(c.target);
		const float linear = expf(-6.0f * 0.115129255f);
		const Vector<AudioFrame> volumes = node.compute_volume_vector();
		ASSERT_EQ(volumes.size(), 4);
		for (int i = 0; i < 4; i++) {
			const float left = c.pairs[i][0] * linear;
			const float right = c.pairs[i][1] == 9 ? 1.0f : c.pairs[i][1] * linear;
			EXPECT_EQ(volumes[i].left, left) << i;
			EXPECT_EQ(volumes[i].right, right) << i;
		}
	}
}

TEST_F(AudioStreamPlayerTest, StreamParametersSurviveStreamChangesAndSkipStorageAtDefault) {
	Ref<PlayerParameterStream> stream = Ref<PlayerParameterStream>::instantiate();
	player->set_stream(Ref<AudioStream>(stream.ptr()));
	bool valid = false;
	player->set("parameters/gain", 0.5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(float(player->get("parameters/gain")), 0.5f);
	List<PropertyInfo> list;
	player->get_property_list(&list);
	uint32_t gain_usage = 0, seed_usage = 0;
	for (const PropertyInfo &info : list) {
		if (info.name == "parameters/gain") {
			gain_usage = info.usage;
		} else if (info.name == "parameters/seed") {
			seed_usage = info.usage;
		}
	}
	EXPECT_TRUE(gain_usage & PROPERTY_USAGE_STORAGE);
	EXPECT_FALSE(seed_usage & PROPERTY_USAGE_STORAGE);
	EXPECT_TRUE(seed_usage & PROPERTY_USAGE_EDITOR);

	Ref<PlayerParameterStream> other = Ref<PlayerParameterStream>::instantiate();
	player->set_stream(Ref<AudioStream>(other.ptr()));
	EXPECT_EQ(float(player->get("parameters/gain")), 0.5f);
	other->with_gain = false;
	list.clear();
	player->get_property_list(&list);
	for (const PropertyInfo &info : list) {
		EXPECT_NE(info.name, "parameters/gain");
	}
	Variant untouched = 42;
	EXPECT_FALSE(player->get_internal_player()->get("parameters/missing", untouched));
	EXPECT_EQ(int(untouched), 42);
	EXPECT_FALSE(player->get_internal_player()->set("parameters/missing", 1));
}
