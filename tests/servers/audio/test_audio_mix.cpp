#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_audio_mix {

using audio_test::FormulaPlayback;
using audio_test::Harness;

static Vector<AudioFrame> gains(float p_gain) {
	Vector<AudioFrame> v;
	for (int i = 0; i < AudioServer::MAX_CHANNELS_PER_BUS; i++) {
		v.push_back(AudioFrame(p_gain, p_gain));
	}
	return v;
}

struct Schedule {
	AudioServer *server;
	Ref<AudioStreamPlayback> playback;
	std::vector<float> per_step;
	size_t step = 0;
	float current;
};

// Runs inside each step before the playbacks: installs that step's gain.
static void apply_schedule(void *p_schedule) {
	Schedule *s = static_cast<Schedule *>(p_schedule);
	if (s->step < s->per_step.size() && s->per_step[s->step] != s->current) {
		s->current = s->per_step[s->step];
		s->server->set_playback_all_bus_volumes_linear(s->playback, gains(s->current));
	}
	s->step++;
}

struct MixCase {
	const char *name;
	int call_size;
	int64_t length;
	float master_db;
	std::vector<float> gain_per_step;
};

// Each case runs through the server and through an independent python3
// model of the mix rules; the driver output must agree to within one step
// of the 20-bit output (2048), allowing for a differently rounded exp.
TEST(AudioMixTest, DriverOutputMatchesTheReferenceModel) {
	const MixCase cases[] = {
	    {"steady gain, 512-frame calls", 512, -1, 0.0f, {1, 1, 1}},
	    {"480-frame calls share steps", 480, -1, 0.0f, {1, 1, 1, 1}},
	    {"gain 1 to 0 ramps over one step", 512, -1, 0.0f, {1, 0, 0}},
	    {"gain rises and the ramp starts at the old gain", 480, -1, 0.0f, {0.25f, 0.75f, 0.75f, 0.5f}},
	    {"stream ending at frame 100 fades by 0.94 per frame", 512, 612, 0.0f, {1, 1, 1}},
	    {"loud signal clips at the 20-bit limit", 256, -1, 0.0f, {1.6f, 1.6f}},
	    {"master volume -6 dB", 480, -1, -6.0f, {1, 1, 1}},
	};
	std::vector<std::vector<int32_t>> outputs;
	std::string input;
	for (const MixCase &c : cases) {
		Harness h;
		h.server->set_bus_volume_db(0, c.master_db);
		Ref<FormulaPlayback> playback = Ref<FormulaPlayback>::instantiate();
		playback->length = c.length;
		h.server->start_playback_stream(audio_test::as_playback(playback), "Master", gains(c.gain_per_step[0]));
		Schedule schedule{h.server.get(), audio_test::as_playback(playback), c.gain_per_step, 0, c.gain_per_step[0]};
		h.server->add_mix_callback(&apply_schedule, &schedule);

		const int steps = int(c.gain_per_step.size());
		const int total = steps * 512 - (steps * 512) % c.call_size;
		std::vector<int32_t> ours;
		for (int done = 0; done < total; done += c.call_size) {
			const std::vector<int32_t> block = h.mix(c.call_size);
			ours.insert(ours.end(), block.begin(), block.end());
		}
		outputs.push_back(ours);
		h.server->remove_mix_callback(&apply_schedule, &schedule);

		input += std::to_string(steps) + " " + std::to_string(c.call_size) + " " + std::to_string(c.length) + " " + std::to_string(c.master_db);
		for (float g : c.gain_per_step) {
			input += " " + std::to_string(g);
		}
		input += "\n";
	}

	std::istringstream lines(audio_test::run_model("mix_model.py", input));
	for (size_t n = 0; n < std::size(cases); n++) {
		SCOPED_TRACE(cases[n].name);
		std::string line;
		std::getline(lines, line);
		const std::vector<int64_t> expected = audio_test::parse_numbers<int64_t>(line);
		const std::vector<int32_t> &ours = outputs[n];
		ASSERT_EQ(expected.size(), ours.size()) << "the model did not run";
		int mismatches = 0;
		for (size_t i = 0; i < ours.size() && mismatches < 5; i++) {
			if (std::llabs(int64_t(ours[i]) - expected[i]) > 2048) {
				ADD_FAILURE() << "sample " << i << " (frame " << i / 2 << "): " << ours[i] << " expected " << expected[i];
				mismatches++;
			}
		}
	}
}

TEST(AudioMixTest, DriverFormatTruncatesAndClampsToTwentyBits) {
	struct Case {
		float value;
		int32_t expected;
	};
	const Case cases[] = {
	    {1.5f, 1048575 * 2048},
	    {-1.5f, -1048575 * 2048},
	    {0.5f, 524287 * 2048},
	    {-0.5f, -524287 * 2048},
	    {0.0f, 0},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.value);
		Harness h;
		// Write the value straight into the master bus from a mix callback.
		struct Writer {
			AudioServer *server;
			float value;
		} writer{h.server.get(), c.value};
		h.server->add_mix_callback([](void *p_w) {
			Writer *w = static_cast<Writer *>(p_w);
			AudioFrame *buf = w->server->thread_get_channel_mix_buffer(0, 0);
			for (int i = 0; i < 512; i++) {
				buf[i] = AudioFrame(w->value, w->value);
			}
		},
		                           &writer);
		const std::vector<int32_t> out = h.mix(512);
		EXPECT_EQ(out[0], c.expected);
		EXPECT_EQ(out[1], c.expected);
		EXPECT_EQ(out[1023], c.expected);
	}
}

TEST(AudioMixTest, AnEmptyBusListIsReportedAndNothingIsWritten) {
	AudioServer server; // never initialised: no buses
	int32_t block[8] = {7, 7, 7, 7, 7, 7, 7, 7};
	ErrorCapture capture;
	server._driver_process(4, block);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"buses.is_empty() && todo\" is true.");
	EXPECT_EQ(capture.reports[0].message, "AudioServer bus count is less than 1.");
	EXPECT_EQ(block[0], 7);
	EXPECT_EQ(server.get_mix_count(), 1u);
	EXPECT_EQ(server.get_mix_frames(), 0u);

	ErrorCapture quiet;
	server._driver_process(0, block); // zero frames: only counted
	EXPECT_EQ(quiet.count(), 0u);
	EXPECT_EQ(server.get_mix_count(), 2u);
}

// Buses made before init have no mix step length yet: a driver calling in
// that early is refused instead of stepping zero frames for ever.
TEST(AudioMixTest, MixingBeforeInitIsRefused) {
	std::unique_ptr<ProjectSettings> own;
	if (!ProjectSettings::get_singleton()) {
		own = std::make_unique<ProjectSettings>();
	}
	AudioServer server;
	server.set_bus_count(1);
	ASSERT_EQ(server.get_bus_count(), 1);
	int32_t block[8] = {7, 7, 7, 7, 7, 7, 7, 7};
	ErrorCapture capture;
	server._driver_process(4, block);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"buffer_size == 0 && todo\" is true.");
	EXPECT_EQ(capture.reports[0].message, "The audio server mixes only after init.");
	EXPECT_EQ(block[0], 7);
	EXPECT_EQ(server.get_mix_frames(), 0u);
}

} // namespace test_audio_mix
