#include "servers/audio/audio_driver.h"
#include "servers/audio/audio_driver_dummy.h"
#include "servers/audio/audio_server.h"

#include "core/config/project_settings.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace test_audio_driver {

// A driver whose init answers as the test says and which logs the order in
// which the manager tried it.
class FakeDriver : public AudioDriver {
public:
	static std::vector<int> tried;
	int id = 0;
	bool fails = true;

	const char *get_name() const override { return "Fake"; }
	Error init() override {
		tried.push_back(id);
		return fails ? FAILED : OK;
	}
	void start() override {}
	int get_mix_rate() const override { return 48000; }
	SpeakerMode get_speaker_mode() const override { return SPEAKER_MODE_STEREO; }
	void lock() override {}
	void unlock() override {}
	void finish() override {}

	using AudioDriver::input_buffer_setup;
	using AudioDriver::input_buffer_write;
};
std::vector<int> FakeDriver::tried;

static const int fallback_id = -1;

static std::vector<int> tried_ids() {
	return FakeDriver::tried;
}

static int singleton_id() {
	AudioDriver *driver = AudioDriver::get_singleton();
	if (driver == AudioDriverManager::get_fallback_driver()) {
		return fallback_id;
	}
	FakeDriver *fake = dynamic_cast<FakeDriver *>(driver);
	return fake ? fake->id : -100;
}

static bool has_text(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorReport &r : p_capture.reports) {
		if (r.error == p_text || r.message == p_text) {
			return true;
		}
	}
	return false;
}

// The table is process-wide and only grows, so its scenarios run in order in
// one test.
TEST(AudioDriverManagerTest, TableKeepsTheFallbackLastAndInitializeTriesThePreferredDriverFirst) {
	AudioDriverDummy *fallback = AudioDriverManager::get_fallback_driver();
	fallback->set_use_threads(false);
	if (AudioDriverManager::get_driver_count() != 1) {
		GTEST_SKIP() << "the driver table only grows: its scenarios run once per process";
	}
	EXPECT_EQ(AudioDriverManager::get_driver(0), fallback);
	{
		// Only the fallback: it runs, and nothing warns.
		ErrorCapture capture;
		AudioDriverManager::initialize(-1);
		EXPECT_EQ(AudioDriver::get_singleton(), fallback);
		EXPECT_EQ(capture.count(), 0u);
		fallback->finish();
	}

	static FakeDriver fakes[10];
	for (int i = 0; i < 10; i++) {
		fakes[i].id = i;
	}
	{
		ErrorCapture capture;
		for (int i = 0; i < 10; i++) {
			AudioDriverManager::add_driver(&fakes[i]);
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"driver_count >= MAX_DRIVERS\" is true.");
		EXPECT_EQ(capture.reports[0].function, "add_driver");
	}
	ASSERT_EQ(AudioDriverManager::get_driver_count(), 10);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(AudioDriverManager::get_driver(i), &fakes[i]);
	}
	EXPECT_EQ(AudioDriverManager::get_driver(9), fallback);
	{
		ErrorCapture capture;
		EXPECT_EQ(AudioDriverManager::get_driver(10), nullptr);
		EXPECT_EQ(AudioDriverManager::get_driver(-1), nullptr);
		EXPECT_EQ(capture.count(), 2u);
	}

	struct Case {
		const char *name;
		int preferred;
		int working; // fake that succeeds, or -1 for none
		std::vector<int> tried;
		int chosen;
		bool warns;
	};
	const Case cases[] = {
	    {"preferred works", 4, 4, {4}, 4, false},
	    {"preferred fails, not tried twice", 3, 5, {3, 0, 1, 2, 4, 5}, 5, false},
	    {"no preference", -1, 1, {0, 1}, 1, false},
	    {"index past the table", 42, 0, {0}, 0, false},
	    {"all fail", 2, -1, {2, 0, 1, 3, 4, 5, 6, 7, 8}, fallback_id, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (FakeDriver &fake : fakes) {
			fake.fails = fake.id != c.working;
		}
		FakeDriver::tried.clear();
		ErrorCapture capture;
		AudioDriverManager::initialize(c.preferred);
		EXPECT_EQ(tried_ids(), c.tried);
		EXPECT_EQ(singleton_id(), c.chosen);
		EXPECT_EQ(has_text(capture, "All audio drivers failed, falling back to the dummy driver."), c.warns);
		EXPECT_EQ(capture.count(), c.warns ? 1u : 0u);
	}
	fallback->finish();
	// Later tests drive the fallback through the singleton.
	AudioDriverManager::initialize(9);
	EXPECT_EQ(AudioDriver::get_singleton(), fallback);
	fallback->finish();
}

TEST(AudioDriverTest, SpeakerModeTablesMapBothWays) {
	struct Case {
		AudioDriver::SpeakerMode mode;
		int channels;
	};
	const Case cases[] = {
	    {SPEAKER_MODE_STEREO, 2},
	    {SPEAKER_SURROUND_31, 4},
	    {SPEAKER_SURROUND_51, 6},
	    {SPEAKER_SURROUND_71, 8},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(AudioDriver::total_channels_for_speaker_mode(c.mode), c.channels);
		EXPECT_EQ(AudioDriver::speaker_mode_for_total_channels(c.channels), c.mode);
	}
	for (int odd : {0, 1, 3, 5, 7, 10}) {
		EXPECT_EQ(AudioDriver::speaker_mode_for_total_channels(odd), SPEAKER_MODE_STEREO) << odd;
	}
}

TEST(AudioDriverTest, InputRingWrapsAndSaturatesAndRefusesWithoutSetUp) {
	FakeDriver driver;
	{
		ErrorCapture capture;
		driver.input_buffer_write(7);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "input_buffer_write: Invalid input_position=0 input_buffer.size()=0");
		EXPECT_EQ(capture.reports[0].function, "input_buffer_write");
	}
	driver.input_buffer_setup(1); // 8 samples
	ASSERT_EQ(driver.get_input_buffer().size(), 8);
	for (int i = 0; i < 10; i++) {
		driver.input_buffer_write(100 + i);
	}
	EXPECT_EQ(driver.get_input_position(), 2u);
	EXPECT_EQ(driver.get_input_size(), 8u);
	EXPECT_EQ(to_std(driver.get_input_buffer()), (std::vector<int32_t>{108, 109, 102, 103, 104, 105, 106, 107}));
	EXPECT_EQ(driver.get_input_device_list().size(), 1);
	EXPECT_EQ(u8(driver.get_output_device()), "Default");
	EXPECT_EQ(driver.input_start(), FAILED);
}

// The server a test mixes through; counts mix steps by a mix callback.
struct MixHarness {
	AudioServer server;
	std::atomic<int> steps{0};
	static void count_step(void *p_self) { static_cast<MixHarness *>(p_self)->steps++; }
	MixHarness() {
		server.init();
		server.add_mix_callback(&count_step, this);
	}
	~MixHarness() { server.remove_mix_callback(&count_step, this); }
};

// Puts the fallback driver in caller-driven mode as the running driver.
static AudioDriverDummy *caller_driven_fallback(AudioDriver::SpeakerMode p_mode = SPEAKER_MODE_STEREO) {
	AudioDriverDummy *dummy = AudioDriverManager::get_fallback_driver();
	dummy->set_use_threads(false);
	dummy->set_speaker_mode(p_mode);
	dummy->set_mix_rate(44100);
	AudioDriverManager::initialize(AudioDriverManager::get_driver_count() - 1);
	EXPECT_EQ(AudioDriver::get_singleton(), dummy);
	return dummy;
}

static const int32_t sentinel = 0x5A5A5A5A;

TEST(AudioDriverDummyTest, MixAudioRunsWholeBlocksAndFillsTheBufferContiguously) {
	MixHarness harness;
	AudioDriverDummy *dummy = caller_driven_fallback();
	dummy->start();
	std::vector<int32_t> out(10000 * 2 + 2, sentinel);
	dummy->mix_audio(10000, out.data());
	// Blocks of 4096, 4096 and 1808 frames.
	EXPECT_EQ(harness.server.get_mix_count(), 3u);
	EXPECT_EQ(dummy->get_last_mix_frames(), 1808u);
	// 512-frame steps shared across the blocks: 20 steps cover 10000 frames.
	EXPECT_EQ(harness.steps.load(), 20);
	EXPECT_EQ(harness.server.get_mixed_frames(), 20u * 512u);
	for (size_t i = 0; i < 20000; i++) {
		ASSERT_EQ(out[i], 0) << i;
	}
	EXPECT_EQ(out[20000], sentinel);
	EXPECT_EQ(out[20001], sentinel);
	dummy->finish();
}

TEST(AudioDriverDummyTest, MixAudioRefusesWithoutStartInThreadModeAndAfterFinish) {
	MixHarness harness;
	struct Case {
		const char *name;
		void (*prepare)(AudioDriverDummy *);
		const char *report;
	};
	const Case cases[] = {
	    {"not started", [](AudioDriverDummy *) {}, "Condition \"!active.is_set()\" is true."},
	    {"thread mode", [](AudioDriverDummy *p_dummy) { p_dummy->start(); p_dummy->set_use_threads(true); }, "Condition \"use_threads == true\" is true."},
	    // finish released the block buffer; copying from it would read null.
	    {"finished", [](AudioDriverDummy *p_dummy) { p_dummy->start(); p_dummy->finish(); }, "Parameter \"sample_buffer\" is null."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		AudioDriverDummy *dummy = caller_driven_fallback();
		c.prepare(dummy);
		std::vector<int32_t> out(64, sentinel);
		ErrorCapture capture;
		dummy->mix_audio(32, out.data());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.report);
		EXPECT_EQ(capture.reports[0].function, "mix_audio");
		EXPECT_EQ(harness.server.get_mix_count(), 0u);
		EXPECT_EQ(out, std::vector<int32_t>(64, sentinel));
		dummy->set_use_threads(false);
		dummy->finish();
	}
}

// The movie writer changes the speaker mode after init; the block buffer must
// follow, or the server writes more channels than it holds.
TEST(AudioDriverDummyTest, SpeakerModeChangedAfterInitResizesTheBlock) {
	MixHarness harness;
	AudioDriverDummy *dummy = caller_driven_fallback(SPEAKER_MODE_STEREO);
	dummy->start();
	const AudioDriver::SpeakerMode modes[] = {SPEAKER_SURROUND_51, SPEAKER_SURROUND_71, SPEAKER_SURROUND_31, SPEAKER_MODE_STEREO};
	for (AudioDriver::SpeakerMode mode : modes) {
		SCOPED_TRACE(mode);
		dummy->set_speaker_mode(mode);
		const int channels = AudioDriver::total_channels_for_speaker_mode(mode);
		EXPECT_EQ(dummy->get_channels(), channels);
		EXPECT_EQ(harness.server.get_channel_count(), channels / 2);
		std::vector<int32_t> out(size_t(5000) * channels + 1, sentinel);
		dummy->mix_audio(5000, out.data());
		for (size_t i = 0; i < size_t(5000) * channels; i++) {
			ASSERT_EQ(out[i], 0) << i;
		}
		EXPECT_EQ(out.back(), sentinel);
	}
	dummy->finish();
}

TEST(AudioDriverDummyTest, ConfiguredMixRateFallsBackTo44100OnBadValues) {
	ProjectSettings settings;
	struct Case {
		Variant value;
		int rate;
		bool warns;
		int read; // the value the warning shows
	};
	const Case cases[] = {
	    {48000, 48000, false, 0},
	    {0, 44100, true, 0},
	    {-5, 44100, true, -5},
	    {22050.9, 22050, false, 0},
	    {"96000", 96000, false, 0},
	    {true, 1, false, 0},
	    {Array(), 44100, true, 0}, // another type reads as 0
	};
	AudioDriverDummy *dummy = AudioDriverManager::get_fallback_driver();
	dummy->set_use_threads(false);
	for (const Case &c : cases) {
		SCOPED_TRACE(u8(String(c.value)));
		ProjectSettings::get_singleton()->set("audio/driver/mix_rate", c.value);
		dummy->set_mix_rate(-1);
		ErrorCapture capture;
		ASSERT_EQ(dummy->init(), OK);
		EXPECT_EQ(dummy->get_mix_rate(), c.rate);
		ASSERT_EQ(capture.count(), c.warns ? 1u : 0u);
		if (c.warns) {
			EXPECT_EQ(capture.reports[0].error, "Invalid mix rate of " + std::to_string(c.read) + ", consider reassigning setting 'audio/driver/mix_rate'. \nDefaulting mix rate to value 44100.");
			EXPECT_EQ(capture.reports[0].function, "_get_configured_mix_rate");
		}
		dummy->finish();
	}
	ProjectSettings::get_singleton()->set("audio/driver/mix_rate", Variant());
	AudioDriverManager::initialize(AudioDriverManager::get_driver_count() - 1);
	EXPECT_EQ(int(GLOBAL_GET("audio/driver/mix_rate")), 44100);
	EXPECT_FALSE(bool(GLOBAL_GET("audio/driver/enable_input")));
	EXPECT_EQ(int(GLOBAL_GET("audio/driver/mix_rate.web")), 0);
	dummy->finish();
	dummy->set_mix_rate(44100);
}

TEST(AudioDriverDummyTest, ThreadSleepsOneBlockBetweenMixes) {
	AudioDriverDummy dummy;
	const std::pair<int, uint64_t> cases[] = {{44100, 92879}, {48000, 85333}, {192000, 21333}};
	for (const auto &[rate, delay] : cases) {
		dummy.set_mix_rate(rate);
		EXPECT_EQ(dummy.get_block_delay_usec(), delay) << rate;
	}
}

static bool wait_for_steps(const MixHarness &p_harness, int p_steps) {
	for (int i = 0; i < 400 && p_harness.steps.load() < p_steps; i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return p_harness.steps.load() >= p_steps;
}

TEST(AudioDriverDummyTest, ThreadMixesOnlyAfterStartAndStopsAtFinish) {
	MixHarness harness;
	AudioDriverDummy *dummy = caller_driven_fallback();
	dummy->finish();
	dummy->set_use_threads(true);
	dummy->set_mix_rate(192000);
	ASSERT_EQ(dummy->init(), OK);
	std::this_thread::sleep_for(std::chrono::milliseconds(50));
	EXPECT_EQ(harness.steps.load(), 0) << "mixed before start";
	dummy->start();
	ASSERT_TRUE(wait_for_steps(harness, 16)); // two 4096-frame blocks
	dummy->finish();
	const int after = harness.steps.load();
	std::this_thread::sleep_for(std::chrono::milliseconds(60));
	EXPECT_EQ(harness.steps.load(), after);
	dummy->set_use_threads(false);
	dummy->set_mix_rate(44100);
}

// A driver dropped without finish (the static fallback at process exit) must
// stop its thread before its memory goes.
TEST(AudioDriverDummyTest, DestroyingAThreadedDriverWithoutFinishJoinsItsThread) {
	MixHarness harness;
	{
		AudioDriverDummy dummy;
		EXPECT_EQ(AudioDriverDummy::get_singleton(), &dummy);
		dummy.set_mix_rate(192000);
		ASSERT_EQ(dummy.init(), OK);
		dummy.start();
		ASSERT_TRUE(wait_for_steps(harness, 8));
	}
	EXPECT_EQ(AudioDriverDummy::get_singleton(), nullptr);
	const int after = harness.steps.load();
	std::this_thread::sleep_for(std::chrono::milliseconds(60));
	EXPECT_EQ(harness.steps.load(), after);
}

} // namespace test_audio_driver
