#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <sstream>

namespace test_audio_streams {

using audio_test::Harness;

class FormulaResampled : public AudioStreamPlaybackResampled {
	VNCLASS(FormulaResampled, AudioStreamPlaybackResampled);

public:
	float rate = 22050.0f;
	int64_t length = -1;
	int64_t position = 0;
	int refills = 0;

protected:
	int _mix_internal(AudioFrame *p_buffer, int p_frames) override {
		refills++;
		int produced = 0;
		for (int i = 0; i < p_frames; i++) {
			if (length >= 0 && position >= length) {
				p_buffer[i] = AudioFrame();
			} else {
				p_buffer[i] = audio_test::signal_frame(position++);
				produced++;
			}
		}
		return produced;
	}

public:
	float get_stream_sampling_rate() override { return rate; }
};

// The resampler against a python3 model of the same fixed-point walk:
// positions, block refills and end reports agree exactly, samples to within
// a rounding of the single-precision weights.
TEST(AudioResamplerTest, OutputMatchesTheFixedPointModel) {
	struct Case {
		float source_rate;
		int mix_rate;
		float rate_scale;
		float speed;
		int64_t length;
		std::vector<int> calls;
	};
	const Case cases[] = {
	    {22050, 44100, 1, 1, -1, {256, 300, 17}},
	    {44100, 44100, 1, 1, -1, {200, 200}},
	    {44100, 48000, 1, 1, -1, {512, 512}},
	    {48000, 44100, 1.5f, 1, -1, {512, 100}},
	    {44100, 44100, 1, 2, 300, {512, 512}},
	    {8000, 44100, 0.7f, 1, 200, {512, 512, 512}},
	};
	std::string input;
	std::vector<std::vector<std::pair<int, std::vector<float>>>> ours;
	for (const Case &c : cases) {
		Harness h(AudioServer::SPEAKER_MODE_STEREO, c.mix_rate);
		h.server->set_playback_speed_scale(c.speed);
		Ref<FormulaResampled> playback = Ref<FormulaResampled>::instantiate();
		playback->rate = c.source_rate;
		playback->length = c.length;
		playback->begin_resample();
		std::vector<std::pair<int, std::vector<float>>> calls;
		for (int n : c.calls) {
			std::vector<AudioFrame> out(n);
			const int got = playback->mix(out.data(), c.rate_scale, n);
			std::vector<float> left;
			for (const AudioFrame &f : out) {
				left.push_back(f.left);
			}
			calls.push_back({got, left});
		}
		ours.push_back(calls);
		std::ostringstream line;
		line.precision(9);
		line << c.source_rate << " " << c.mix_rate << " " << c.rate_scale << " " << c.speed << " " << c.length;
		for (int n : c.calls) {
			line << " " << n;
		}
		input += line.str() + "\n";
	}
	std::istringstream lines(audio_test::run_model("resampler_model.py", input));
	for (size_t n = 0; n < std::size(cases); n++) {
		SCOPED_TRACE(n);
		std::string line;
		std::getline(lines, line);
		const std::vector<double> expected = audio_test::parse_numbers<double>(line);
		size_t at = 0;
		for (const auto &call : ours[n]) {
			ASSERT_LT(at, expected.size()) << "the model did not run";
			EXPECT_EQ(call.first, int(expected[at++]));
			for (float v : call.second) {
				ASSERT_LT(at, expected.size());
				EXPECT_NEAR(v, expected[at++], 2e-6);
			}
		}
		EXPECT_EQ(at, expected.size());
	}
}

TEST(AudioResamplerTest, EdgeCountsAndTheEndMarker) {
	Harness h;
	Ref<FormulaResampled> playback = Ref<FormulaResampled>::instantiate();
	playback->rate = 22050.0f;
	playback->begin_resample();
	AudioFrame out[300];
	EXPECT_EQ(playback->mix(out, 1.0f, 0), 0);
	EXPECT_EQ(playback->mix(out, 1.0f, -5), -1);
	EXPECT_EQ(playback->get_resample_position(), 0u);
	EXPECT_EQ(playback->refills, 1);
	EXPECT_EQ(playback->mix(out, 1.0f, 256), 256);
	EXPECT_EQ(playback->refills, 2); // one refill, at the end of the 256th frame
	EXPECT_EQ(playback->get_resample_end(), 0xFFFFFFFFu);

	// An absurd rate cannot make one output frame walk unbounded blocks.
	Ref<FormulaResampled> wild = Ref<FormulaResampled>::instantiate();
	wild->rate = 1e30f;
	wild->begin_resample();
	EXPECT_EQ(wild->mix(out, 1.0f, 4), 4);
	EXPECT_LE(wild->refills, 1 + 4 * 64);
}

class ScriptlessPlayback : public AudioStreamPlayback {
	VNCLASS(ScriptlessPlayback, AudioStreamPlayback);
};

class ScriptlessStream : public AudioStream {
	VNCLASS(ScriptlessStream, AudioStream);
};

class SampledStream : public AudioStream {
	VNCLASS(SampledStream, AudioStream);

public:
	bool can_be_sampled() const override { return true; }
};

TEST(AudioStreamTest, BaseAnswersAndRequiredMethodReportsComeOncePerProcess) {
	Ref<ScriptlessStream> stream = Ref<ScriptlessStream>::instantiate();
	EXPECT_TRUE(stream->is_monophonic());
	EXPECT_EQ(stream->get_length(), 0.0);
	EXPECT_TRUE(stream->get_tags().is_empty());
	EXPECT_FALSE(stream->can_be_sampled());
	EXPECT_FALSE(stream->is_meta_stream());
	{
		ErrorCapture capture;
		EXPECT_TRUE(stream->generate_sample().is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!can_be_sampled()\" is true. Returning: Ref<AudioSample>()");
		EXPECT_EQ(capture.reports[0].message, "Cannot generate a sample for a stream that cannot be sampled.");
	}
	Ref<SampledStream> sampled = Ref<SampledStream>::instantiate();
	Ref<AudioSample> sample = sampled->generate_sample();
	ASSERT_TRUE(sample.is_valid());
	EXPECT_EQ(sample->stream.ptr(), sampled.ptr());
	EXPECT_EQ(sample->sample_rate, 44100);

	Ref<ScriptlessPlayback> playback = Ref<ScriptlessPlayback>::instantiate();
	std::vector<std::string> first;
	{
		ErrorCapture capture;
		playback->start(0.0);
		AudioFrame frames[4];
		EXPECT_EQ(playback->mix(frames, 1.0f, 4), 0);
		EXPECT_EQ(playback->get_loop_count(), 0);
		playback->seek(1.0);
		for (const ErrorReport &r : capture.reports) {
			first.push_back(r.error);
		}
	}
	// The reports are once per process: a first run shows them, a repeat
	// (or another test that reached them first) does not.
	for (const std::string &text : first) {
		EXPECT_TRUE(text == "Required virtual method ScriptlessPlayback::_start must be overridden before calling." || text == "Required virtual method ScriptlessPlayback::_mix must be overridden before calling.") << text;
	}
	ErrorCapture again;
	playback->start(0.0);
	EXPECT_EQ(again.count(), 0u);
	EXPECT_TRUE(playback->_mix_audio_for_test(1.0f, 8).is_empty());
}

TEST(AudioStreamTest, TagUseKeepsTheFirstEightOffsetsOfAStep) {
	Harness h;
	Ref<ScriptlessStream> stream = Ref<ScriptlessStream>::instantiate();
	h.mix(512);
	for (int i = 0; i < 10; i++) {
		stream->tag_use(float(i));
	}
	EXPECT_EQ(stream->get_tag_count(), 8u);
	EXPECT_EQ(stream->get_tag_offset(7), 7.0f);
	h.mix(512);
	stream->tag_use(42.0f);
	EXPECT_EQ(stream->get_tag_count(), 1u);
	EXPECT_EQ(stream->get_tag_offset(0), 42.0f);
}

class SamplePlaybackStream : public AudioStreamPlayback {
	VNCLASS(SamplePlaybackStream, AudioStreamPlayback);

public:
	Ref<AudioSamplePlayback> sample;
	bool get_is_sample() const override { return true; }
	Ref<AudioSamplePlayback> get_sample_playback() const override { return sample; }
	void set_sample_playback(const Ref<AudioSamplePlayback> &p_playback) override { sample = p_playback; }
};

TEST(AudioSampleRegistryTest, SamplePlaybacksAreListedByAddressAndStopUnlinksTheStreamPlayback) {
	Harness h;
	Ref<AudioSamplePlayback> a = Ref<AudioSamplePlayback>::instantiate();
	Ref<AudioSamplePlayback> b = Ref<AudioSamplePlayback>::instantiate();
	Ref<AudioSamplePlayback> low = a.ptr() < b.ptr() ? a : b;
	Ref<AudioSamplePlayback> high = a.ptr() < b.ptr() ? b : a;
	{
		ErrorCapture capture; // the dummy driver warns that it plays no samples
		h.server->start_sample_playback(high);
		h.server->start_sample_playback(low);
		h.server->start_sample_playback(low);
		EXPECT_EQ(capture.count(), 3u);
		EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_WARNING));
	}
	const Vector<Ref<AudioSamplePlayback>> &listed = h.server->get_sample_playbacks();
	ASSERT_EQ(listed.size(), 3);
	EXPECT_EQ(listed[0].ptr(), low.ptr());
	EXPECT_EQ(listed[2].ptr(), high.ptr());
	h.server->stop_sample_playback(low);
	EXPECT_TRUE(h.server->is_sample_playback_active(low));
	h.server->stop_sample_playback(low);
	EXPECT_FALSE(h.server->is_sample_playback_active(low));

	Ref<SamplePlaybackStream> stream_playback = Ref<SamplePlaybackStream>::instantiate();
	stream_playback->sample = high;
	high->stream_playback = Ref<AudioStreamPlayback>(stream_playback.ptr());
	EXPECT_TRUE(h.server->is_playback_active(audio_test::as_playback(stream_playback)));
	h.server->stop_playback_stream(audio_test::as_playback(stream_playback));
	EXPECT_FALSE(h.server->is_sample_playback_active(high));
	EXPECT_TRUE(stream_playback->sample.is_null());
	high->stream_playback = Ref<AudioStreamPlayback>();

	ErrorCapture capture;
	h.server->start_sample_playback(Ref<AudioSamplePlayback>());
	EXPECT_FALSE(h.server->is_sample_playback_active(Ref<AudioSamplePlayback>()));
	h.server->register_stream_as_sample(Ref<AudioStream>(memnew(ScriptlessStream)));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"p_playback.is_null()\" is true.", "Condition \"p_playback.is_null()\" is true. Returning: false", "Condition \"!(p_stream->can_be_sampled())\" is true."}));
	EXPECT_EQ(capture.reports[2].message, "Parameter p_stream cannot be sampled.");
}

TEST(AudioSampleRegistryTest, DefaultPlaybackTypeFollowsTheSetting) {
	Harness h;
	struct Case {
		int value;
		AudioServer::PlaybackType expected;
		size_t reports;
	};
	const Case cases[] = {
	    {0, AudioServer::PLAYBACK_TYPE_STREAM, 0},
	    {1, AudioServer::PLAYBACK_TYPE_SAMPLE, 0},
	    {2, AudioServer::PLAYBACK_TYPE_STREAM, 0},
	    {3, AudioServer::PLAYBACK_TYPE_STREAM, 1},
	    {-1, AudioServer::PLAYBACK_TYPE_STREAM, 1},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		ProjectSettings::get_singleton()->set("audio/general/default_playback_type", c.value);
		ErrorCapture capture;
		EXPECT_EQ(h.server->get_default_playback_type(), c.expected);
		ASSERT_EQ(capture.count(), c.reports);
		if (c.reports) {
			EXPECT_EQ(capture.reports[0].message, "Project settings value (" + std::to_string(c.value) + ") for \"audio/general/default_playback_type\" is not supported");
		}
	}
	ProjectSettings::get_singleton()->set("audio/general/default_playback_type", 0);
}

} // namespace test_audio_streams
