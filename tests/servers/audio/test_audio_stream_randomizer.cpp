#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "servers/audio/audio_stream_randomizer.h"
#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test_audio_stream_randomizer {

using audio_test::FormulaPlayback;

// The class's indexed-property accessors live until process end; free them
// once every test has run, as engine shutdown does.
class HelperCleanup : public testing::Environment {
public:
	void TearDown() override { IndexedPropertyHelper::clear_base_helpers(); }
};
[[maybe_unused]] static testing::Environment *const helper_cleanup = testing::AddGlobalTestEnvironment(new HelperCleanup);

// A stream whose playbacks follow the shared test formula; counts them.
class ToneStream : public AudioStream {
	VNCLASS(ToneStream, AudioStream);

public:
	double length = 1.0;
	bool monophonic = false;
	int made = 0;

	Ref<AudioStreamPlayback> instantiate_playback() override {
		made++;
		Ref<FormulaPlayback> playback;
		playback = Ref<FormulaPlayback>::instantiate();
		return Ref<AudioStreamPlayback>(playback.ptr());
	}
	double get_length() const override { return length; }
	bool is_monophonic() const override { return monophonic; }
};

class SignalLog : public Object {
	VNCLASS(SignalLog, Object);

public:
	std::vector<std::string> events;
	void on_changed() { events.push_back("changed"); }
	void on_list() { events.push_back("property_list_changed"); }
};

static Ref<ToneStream> tone(double p_length = 1.0) {
	Ref<ToneStream> stream;
	stream = Ref<ToneStream>::instantiate();
	stream->length = p_length;
	return stream;
}

static Ref<AudioStream> S(const Ref<ToneStream> &p_stream) {
	return Ref<AudioStream>(p_stream.ptr());
}

static AudioStreamPlaybackRandomizer *as_randomizer(const Ref<AudioStreamPlayback> &p_playback) {
	return Object::cast_to<AudioStreamPlaybackRandomizer>(p_playback.ptr());
}

class AudioStreamRandomizerTest : public testing::Test {
protected:
	Ref<AudioStreamRandomizer> rnd;
	SignalLog log;

	void SetUp() override {
		ClassDB::register_class<AudioStream>();
		ClassDB::register_class<AudioStreamPlayback>();
		ClassDB::register_class<AudioStreamRandomizer>();
		rnd = Ref<AudioStreamRandomizer>::instantiate();
		for (const char *signal : {"changed", "property_list_changed"}) {
			if (!rnd->has_signal(signal)) {
				rnd->add_user_signal(MethodInfo(signal));
			}
		}
		rnd->connect("changed", callable_mp(&log, &SignalLog::on_changed));
		rnd->connect("property_list_changed", callable_mp(&log, &SignalLog::on_list));
	}

	// The stream chosen by each of p_count instantiations, by pool name.
	std::string choices(const std::vector<std::pair<Ref<ToneStream>, char>> &p_names, int p_count) {
		std::string out;
		for (int i = 0; i < p_count; i++) {
			Ref<AudioStreamPlayback> playback = rnd->instantiate_playback();
			char name = '-';
			if (as_randomizer(playback)->get_chosen_playback().is_valid()) {
				for (const auto &entry : p_names) {
					if (rnd->get_last_chosen_stream() == Ref<AudioStream>(entry.first.ptr())) {
						name = entry.second;
					}
				}
			}
			out += name;
		}
		return out;
	}

	std::vector<float> weights() const {
		std::vector<float> out;
		for (int i = 0; i < rnd->get_streams_count(); i++) {
			out.push_back(rnd->get_stream_probability_weight(i));
		}
		return out;
	}
};

TEST_F(AudioStreamRandomizerTest, NewRandomizerHasDefaultsAndPlaysSilence) {
	EXPECT_EQ(rnd->get_streams_count(), 0);
	EXPECT_EQ(rnd->get_random_pitch(), 1.0f);
	EXPECT_EQ(rnd->get_random_pitch_semitones(), 0.0f);
	EXPECT_EQ(rnd->get_random_volume_offset_db(), 0.0f);
	EXPECT_EQ(rnd->get_playback_mode(), AudioStreamRandomizer::PLAYBACK_RANDOM_NO_REPEATS);
	EXPECT_EQ(rnd->get_length(), 0.0);
	EXPECT_TRUE(rnd->is_meta_stream());
	EXPECT_FALSE(rnd->is_monophonic());
	EXPECT_EQ(rnd->get_stream_name(), "Randomizer");

	Ref<AudioStreamPlayback> playback = rnd->instantiate_playback();
	ASSERT_TRUE(playback.is_valid());
	playback->start(0.0);
	std::vector<AudioFrame> buffer(128, AudioFrame(5.0f, -5.0f));
	EXPECT_EQ(playback->mix(buffer.data(), 1.0f, 128), 128);
	for (const AudioFrame &f : buffer) {
		ASSERT_EQ(f.left, 0.0f);
		ASSERT_EQ(f.right, 0.0f);
	}
	EXPECT_FALSE(playback->is_playing());
	EXPECT_EQ(playback->get_playback_position(), 0.0);
}

TEST_F(AudioStreamRandomizerTest, AddAndMoveEditThePoolAndSignalInOrder) {
	Ref<ToneStream> a = tone(), b = tone(), c = tone();
	rnd->add_stream(-1, S(a));
	rnd->add_stream(rnd->get_streams_count(), S(b), 2.0f);
	rnd->add_stream(0, S(c), 3.0f);
	EXPECT_EQ(weights(), (std::vector<float>{3.0f, 1.0f, 2.0f}));
	EXPECT_EQ(log.events.size(), 6u);
	for (size_t i = 0; i < log.events.size(); i++) {
		EXPECT_EQ(log.events[i], i % 2 ? "property_list_changed" : "changed");
	}

	struct MoveCase {
		int from, to;
		std::vector<float> result;
	};
	// Pool weights 1, 2, 3 stand for streams A, B, C.
	const MoveCase cases[] = {
	    {0, 3, {2, 3, 1}},
	    {2, 0, {3, 1, 2}},
	    {1, 1, {1, 2, 3}},
	    {0, 1, {1, 2, 3}},
	    {0, 2, {2, 1, 3}},
	};
	for (const MoveCase &m : cases) {
		SCOPED_TRACE(testing::Message() << m.from << " -> " << m.to);
		rnd->set_streams_count(0);
		for (float w : {1.0f, 2.0f, 3.0f}) {
			rnd->add_stream(-1, S(tone()), w);
		}
		log.events.clear();
		rnd->move_stream(m.from, m.to);
		EXPECT_EQ(weights(), m.result);
		EXPECT_EQ(log.events, (std::vector<std::string>{"changed", "property_list_changed"}));
	}
}

TEST_F(AudioStreamRandomizerTest, BadIndicesAreReportedAndChangeNothing) {
	Ref<ToneStream> a = tone();
	rnd->add_stream(-1, S(a), 4.0f);
	log.events.clear();
	struct BadCall {
		const char *function;
		std::string error;
		std::function<void()> call;
	};
	const std::string index_error = "Index p_index = 1 is out of bounds (audio_stream_pool.size() = 1).";
	const BadCall calls[] = {
	    {"add_stream", "Condition \"p_index > audio_stream_pool.size()\" is true.", [&] { rnd->add_stream(2, S(tone())); }},
	    {"move_stream", "Index p_index_from = 1 is out of bounds (audio_stream_pool.size() = 1).", [&] { rnd->move_stream(1, 0); }},
	    {"move_stream", "Condition \"p_index_to < 0\" is true.", [&] { rnd->move_stream(0, -1); }},
	    {"move_stream", "Condition \"p_index_to > audio_stream_pool.size()\" is true.", [&] { rnd->move_stream(0, 2); }},
	    {"remove_stream", index_error, [&] { rnd->remove_stream(1); }},
	    {"set_stream", index_error, [&] { rnd->set_stream(1, S(tone())); }},
	    {"get_stream", index_error, [&] { EXPECT_TRUE(rnd->get_stream(1).is_null()); }},
	    {"set_stream_probability_weight", index_error, [&] { rnd->set_stream_probability_weight(1, 9.0f); }},
	    {"get_stream_probability_weight", index_error, [&] { EXPECT_EQ(rnd->get_stream_probability_weight(1), 0.0f); }},
	    {"resize", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER", [&] { rnd->set_streams_count(-1); }},
	};
	for (const BadCall &c : calls) {
		SCOPED_TRACE(c.error);
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_NE(capture.reports[0].function.find(c.function), std::string::npos) << capture.reports[0].function;
		EXPECT_EQ(rnd->get_streams_count(), 1);
		EXPECT_EQ(rnd->get_stream_probability_weight(0), 4.0f);
		EXPECT_EQ(rnd->get_stream(0), Ref<AudioStream>(a.ptr()));
	}
	EXPECT_TRUE(log.events.empty());

	log.events.clear();
	rnd->set_streams_count(3);
	EXPECT_EQ(weights(), (std::vector<float>{4.0f, 1.0f, 1.0f}));
	EXPECT_TRUE(rnd->get_stream(2).is_null());
	EXPECT_TRUE(log.events.empty());
	rnd->set_stream_probability_weight(2, -7.5f); // stored unclamped
	EXPECT_EQ(rnd->get_stream_probability_weight(2), -7.5f);
	EXPECT_EQ(log.events, (std::vector<std::string>{"changed"}));
}

TEST_F(AudioStreamRandomizerTest, PitchAndVolumeSettersKeepTheirRanges) {
	struct SetterCase {
		const char *name;
		std::function<void()> set;
		float pitch, semitones, volume;
	};
	const SetterCase cases[] = {
	    {"pitch 0.5", [&] { rnd->set_random_pitch(0.5f); }, 1.0f, 0.0f, 0.0f},
	    {"pitch 3", [&] { rnd->set_random_pitch(3.0f); }, 3.0f, 12.0f * log2f(3.0f), 0.0f},
	    {"semitones 12", [&] { rnd->set_random_pitch_semitones(12.0f); }, exp2f(12.0f * 0.083333328f), 12.0f * log2f(exp2f(12.0f * 0.083333328f)), 0.0f},
	    {"semitones -12", [&] { rnd->set_random_pitch_semitones(-12.0f); }, exp2f(-12.0f * 0.083333328f), 0.0f, 0.0f},
	    {"volume -3", [&] { rnd->set_random_volume_offset_db(-3.0f); }, 1.0f, 0.0f, 0.0f},
	    {"volume 6", [&] { rnd->set_random_volume_offset_db(6.0f); }, 1.0f, 0.0f, 6.0f},
	};
	for (const SetterCase &c : cases) {
		SCOPED_TRACE(c.name);
		rnd->set_random_pitch(1.0f);
		rnd->set_random_volume_offset_db(0.0f);
		c.set();
		EXPECT_EQ(rnd->get_random_pitch(), c.pitch);
		EXPECT_EQ(rnd->get_random_pitch_semitones(), c.semitones);
		EXPECT_EQ(rnd->get_random_volume_offset_db(), c.volume);
	}
	rnd->set_random_pitch_semitones(12.0f);
	EXPECT_LT(rnd->get_random_pitch(), 2.0f);
	EXPECT_GT(rnd->get_random_pitch(), 1.9999f);
	EXPECT_LT(rnd->get_random_pitch_semitones(), 12.0f);
	EXPECT_TRUE(log.events.empty());
}

TEST_F(AudioStreamRandomizerTest, ModesChooseByWeightRepeatRuleAndOrder) {
	Ref<ToneStream> a = tone(1.0), b = tone(2.0), c = tone(3.0);
	const std::vector<std::pair<Ref<ToneStream>, char>> names = {{a, 'A'}, {b, 'B'}, {c, 'C'}};
	Math::seed(1234);

	rnd->set_playback_mode(AudioStreamRandomizer::PLAYBACK_RANDOM);
	rnd->add_stream(-1, S(a), 1.0f);
	rnd->add_stream(-1, S(b), 0.0f);
	EXPECT_EQ(choices(names, 20), std::string(20, 'A'));
	rnd->set_stream_probability_weight(0, 0.0f);
	EXPECT_EQ(choices(names, 3), "---");
	EXPECT_EQ(rnd->get_length(), 1.0); // the earlier choice still answers

	// Without repeats: two playable streams alternate strictly.
	rnd->set_playback_mode(AudioStreamRandomizer::PLAYBACK_RANDOM_NO_REPEATS);
	rnd->set_stream_probability_weight(0, 1.0f);
	rnd->set_stream_probability_weight(1, 5.0f);
	const std::string alternating = choices(names, 12);
	for (size_t i = 0; i < alternating.size(); i++) {
		EXPECT_EQ(alternating[i], i % 2 ? 'A' : 'B') << alternating;
	}
	rnd->remove_stream(1);
	EXPECT_EQ(choices(names, 4), "AAAA");

	// Sequential: weights ignored, duplicates skipped with a warning each time.
	rnd->set_streams_count(0);
	rnd->add_stream(-1, S(a), 0.0f);
	rnd->add_stream(-1, S(a));
	rnd->add_stream(-1, S(b));
	rnd->set_playback_mode(AudioStreamRandomizer::PLAYBACK_SEQUENTIAL);
	{
		ErrorCapture capture;
		EXPECT_EQ(choices(names, 5), "BABAB");
		ASSERT_EQ(capture.count(), 5u);
		for (const ErrorReport &r : capture.reports) {
			EXPECT_EQ(r.error, "Duplicate stream in sequential playback pool");
			EXPECT_EQ(r.function, "instance_playback_sequential");
			EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
		}
	}
	rnd->set_streams_count(0);
	for (const auto &entry : names) {
		rnd->add_stream(-1, S(entry.first));
	}
	EXPECT_EQ(choices(names, 2), "CA");
	rnd->remove_stream(0); // A was chosen last and is gone: restart at the first
	EXPECT_EQ(choices(names, 3), "BCB");

	rnd->set_playback_mode(AudioStreamRandomizer::PlaybackMode(7));
	ErrorCapture capture;
	EXPECT_TRUE(rnd->instantiate_playback().is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
	EXPECT_EQ(capture.reports[0].message, "Unhandled playback mode.");
	EXPECT_EQ(capture.reports[0].function, "instantiate_playback");
	EXPECT_EQ(rnd->get_last_chosen_stream(), Ref<AudioStream>(b.ptr()));
}

// The weighted pick and the start draws against a separate generator with
// the same seed: one double draw per random choice, two float draws per start.
TEST_F(AudioStreamRandomizerTest, DrawsFollowTheSeededGenerator) {
	const float weights_in[] = {0.5f, 2.0f, 1.0f, 3.5f};
	std::vector<Ref<ToneStream>> streams;
	for (float w : weights_in) {
		streams.push_back(tone());
		rnd->add_stream(-1, S(streams.back()), w);
	}
	rnd->add_stream(-1, Ref<AudioStream>(), 9.0f); // no stream: never a candidate
	rnd->set_playback_mode(AudioStreamRandomizer::PLAYBACK_RANDOM);
	rnd->set_random_pitch(2.0f);
	rnd->set_random_volume_offset_db(6.0f);

	for (uint64_t seed : {1ull, 77ull, 424242ull, 9000000001ull}) {
		SCOPED_TRACE(seed);
		Math::seed(seed);
		PCG32Generator model(seed);
		for (int round = 0; round < 25; round++) {
			const double target = 7.0 * model.randf64();
			int expected = 3;
			double running = 0.0;
			for (int i = 0; i < 4; i++) {
				running += double(weights_in[i]);
				if (running > target) {
					expected = i;
					break;
				}
			}
			Ref<AudioStreamPlayback> playback = rnd->instantiate_playback();
			ASSERT_EQ(rnd->get_last_chosen_stream(), Ref<AudioStream>(streams[expected].ptr()));

			const float u = float(double(model.randi()) * 0x1p-32);
			const float v = float(double(model.randi()) * 0x1p-32);
			const float lo = logf(0.5f), hi = logf(2.0f);
			const float pitch = expf(lo + (hi - lo) * u);
			const float gain = expf((12.0f * v - 6.0f) * 0.115129255f);
			playback->start(0.0);
			AudioStreamPlaybackRandomizer *r = as_randomizer(playback);
			EXPECT_EQ(r->get_pitch_scale(), pitch);
			EXPECT_EQ(r->get_volume_scale(), gain);
			ASSERT_GE(pitch, 0.5f - 1e-6f);
			ASSERT_LE(pitch, 2.0f + 1e-6f);

			std::vector<AudioFrame> buffer(16);
			EXPECT_EQ(playback->mix(buffer.data(), 1.5f, 16), 16);
			FormulaPlayback *inner = Object::cast_to<FormulaPlayback>(r->get_active_playback().ptr());
			ASSERT_NE(inner, nullptr);
			EXPECT_EQ(inner->last_rate_scale, 1.5f * pitch);
			for (int i = 0; i < 16; i++) {
				ASSERT_EQ(buffer[i].left, audio_test::signal_frame(i).left * gain);
				ASSERT_EQ(buffer[i].right, audio_test::signal_frame(i).right * gain);
			}
		}
		EXPECT_EQ(Math::rand(), model.randi()); // nothing else was drawn
	}
}

TEST_F(AudioStreamRandomizerTest, StartDrawsEvenWithoutSoundAndRestartKeepsTheChoice) {
	Ref<ToneStream> a = tone(), b = tone();
	rnd->add_stream(-1, S(a));
	rnd->add_stream(-1, S(b));
	Math::seed(55);
	PCG32Generator model(55);
	Ref<AudioStreamPlayback> empty = Ref<AudioStreamRandomizer>(memnew(AudioStreamRandomizer))->instantiate_playback();
	empty->start(0.0);
	model.randi();
	model.randi();
	EXPECT_EQ(Math::rand(), model.randi());

	Ref<AudioStreamPlayback> playback = rnd->instantiate_playback();
	AudioStreamPlaybackRandomizer *r = as_randomizer(playback);
	const Ref<AudioStreamPlayback> chosen = r->get_chosen_playback();
	EXPECT_TRUE(r->get_active_playback().is_null());
	playback->start(0.5);
	EXPECT_TRUE(playback->is_playing());
	EXPECT_EQ(r->get_pitch_scale(), 1.0f);
	EXPECT_EQ(r->get_volume_scale(), 1.0f);
	playback->stop();
	EXPECT_FALSE(playback->is_playing());
	EXPECT_EQ(r->get_active_playback(), chosen);
	EXPECT_DOUBLE_EQ(playback->get_playback_position(), 0.5);
	playback->start(0.0);
	EXPECT_EQ(r->get_chosen_playback(), chosen);
	EXPECT_TRUE(playback->is_playing());
}

TEST_F(AudioStreamRandomizerTest, IndexedPropertiesResolveOnlyInsideThePool) {
	rnd->set_streams_count(3);
	Ref<ToneStream> a = tone();
	bool set_ok = false;
	rnd->set("stream_2/weight", 4.5, &set_ok);
	EXPECT_TRUE(set_ok);
	rnd->set("stream_1/stream", S(a), &set_ok);
	EXPECT_TRUE(set_ok);
	EXPECT_EQ(rnd->get_stream_probability_weight(2), 4.5f);
	EXPECT_EQ(rnd->get_stream(1), Ref<AudioStream>(a.ptr()));
	bool valid = false;
	EXPECT_EQ(double(rnd->get("stream_2/weight", &valid)), 4.5);
	EXPECT_TRUE(valid);

	rnd->set("stream_3/weight", 2.0, &set_ok);
	EXPECT_FALSE(set_ok);
	EXPECT_EQ(rnd->get_stream_probability_weight(2), 4.5f);
	rnd->get("stream_3/weight", &valid);
	EXPECT_FALSE(valid);
	EXPECT_TRUE(rnd->property_can_revert("stream_3/weight"));
	EXPECT_FALSE(rnd->property_can_revert("stream_1/volume"));
	EXPECT_EQ(double(rnd->property_get_revert("stream_2/weight")), 1.0);
	EXPECT_EQ(rnd->property_get_revert("stream_1/stream"), Variant());

	List<PropertyInfo> list;
	rnd->get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &p : list) {
		const std::string name = u8(p.name);
		if (name.rfind("stream", 0) == 0) {
			names.push_back(name);
		}
	}
	const std::vector<std::string> expected = {"streams", "streams_count", "stream_0/stream", "stream_0/weight", "stream_1/stream", "stream_1/weight", "stream_2/stream", "stream_2/weight"};
	EXPECT_EQ(names, expected);
}

TEST_F(AudioStreamRandomizerTest, MonophonicWhenAnyPooledStreamIs) {
	Ref<ToneStream> a = tone(), b = tone();
	rnd->add_stream(-1, Ref<AudioStream>());
	rnd->add_stream(-1, S(a), 0.0f);
	EXPECT_FALSE(rnd->is_monophonic());
	a->monophonic = true;
	EXPECT_TRUE(rnd->is_monophonic());
}

} // namespace test_audio_stream_randomizer
