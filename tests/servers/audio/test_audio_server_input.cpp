#include "tests/servers/audio/audio_test_harness.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_audio_server_input {

// A caller-driven dummy whose capture ring the test fills by hand.
class InputDriver : public AudioDriverDummy {
public:
	int starts = 0;
	Error input_start() override {
		starts++;
		return OK;
	}
	Error input_stop() override { return OK; }
	using AudioDriver::input_buffer_setup;
	using AudioDriver::input_buffer_write;
};

struct InputHarness {
	std::unique_ptr<ProjectSettings> own_settings;
	InputDriver driver;
	AudioServer server;
	InputHarness() {
		if (!ProjectSettings::get_singleton()) {
			own_settings = std::make_unique<ProjectSettings>();
		}
		driver.set_use_threads(false);
		driver.set_mix_rate(44100);
		driver.init();
		AudioDriverManager::make_current(&driver);
		server.init();
	}
	~InputHarness() {
		server.finish();
		AudioDriverManager::make_current(AudioDriverManager::get_fallback_driver());
	}
};

TEST(AudioServerInputTest, CapturedFramesAreReadAcrossTheRingsEnd) {
	InputHarness h;
	h.driver.input_buffer_setup(1); // 8 samples, 4 frames
	EXPECT_EQ(h.server.get_input_buffer_length_frames(), 4);
	const int32_t samples[] = {0x40000000, int32_t(0x80000000u), 0x20000000, 0, 0x10000000, 0x08000000};
	for (int32_t s : samples) {
		h.driver.input_buffer_write(s);
	}
	const PackedVector2Array first = h.server.get_input_frames(3);
	ASSERT_EQ(first.size(), 3);
	EXPECT_EQ(first[0], Vector2(0.5f, -1.0f));
	EXPECT_EQ(first[1], Vector2(0.25f, 0.0f));
	EXPECT_EQ(h.server.get_input_read_position(), 6);

	for (int32_t s : {0x40000000, 0x40000000, 0x20000000, 0x20000000}) {
		h.driver.input_buffer_write(s); // samples 6, 7, 0, 1: the ring wraps
	}
	EXPECT_EQ(h.driver.get_input_position(), 2u);
	EXPECT_EQ(h.server.get_input_frames_available(), 2);
	const PackedVector2Array second = h.server.get_input_frames(2);
	ASSERT_EQ(second.size(), 2);
	EXPECT_EQ(second[0], Vector2(0.5f, 0.5f));
	EXPECT_EQ(second[1], Vector2(0.25f, 0.25f));
	EXPECT_EQ(h.server.get_input_read_position(), 2);

	EXPECT_TRUE(h.server.get_input_frames(0).is_empty());
	EXPECT_TRUE(h.server.get_input_frames(-1).is_empty());
	EXPECT_TRUE(h.server.get_input_frames(1).is_empty()); // nothing ready
	EXPECT_EQ(h.server.get_input_read_position(), 2);
}

TEST(AudioServerInputTest, CaptureNeedsTheSettingAndStartsTheDriverOnce) {
	InputHarness h;
	ProjectSettings::get_singleton()->set("audio/driver/enable_input", false);
	{
		ErrorCapture capture;
		EXPECT_EQ(h.server.set_input_device_active(true), FAILED);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "You must enable the project setting \"audio/driver/enable_input\" to use audio capture.");
	}
	ProjectSettings::get_singleton()->set("audio/driver/enable_input", true);
	EXPECT_EQ(h.server.set_input_device_active(true), OK);
	EXPECT_EQ(h.server.set_input_device_active(true), OK);
	EXPECT_EQ(h.driver.starts, 1);
	EXPECT_EQ(h.server.set_input_device_active(false), OK);
	ProjectSettings::get_singleton()->set("audio/driver/enable_input", false);
}

TEST(AudioServerInputTest, SettingsAndTimesComeFromTheDriver) {
	InputHarness h;
	EXPECT_EQ(h.server.get_channel_disable_frames(), 88200u);
	EXPECT_EQ(h.server.get_channel_disable_threshold_db(), -60.0f);
	EXPECT_EQ(u8(h.server.get_driver_name()), "Dummy");
	EXPECT_EQ(h.server.get_mix_rate(), 44100.0f);
	EXPECT_EQ(h.server.get_bus_count(), 1);
	EXPECT_EQ(u8(h.server.get_bus_name(0)), "Master");
	EXPECT_GE(h.server.get_time_since_last_mix(), 0.0);
}

TEST(AudioMicrophoneTest, PlaybackWaitsForTheStartDelayThenReadsTheRingFromItsStart) {
	InputHarness h;
	Ref<AudioStreamMicrophone> stream = memnew(AudioStreamMicrophone);
	EXPECT_EQ(u8(stream->get_stream_name()), "Microphone");
	Ref<AudioStreamPlayback> base = stream->instantiate_playback();
	AudioStreamPlaybackMicrophone *mic = Object::cast_to<AudioStreamPlaybackMicrophone>(base.ptr());
	ASSERT_NE(mic, nullptr);

	ProjectSettings::get_singleton()->set("audio/driver/enable_input", false);
	{
		ErrorCapture capture; // the server explains the refusal
		mic->start(0.0);
	}
	EXPECT_FALSE(mic->is_playing());

	ProjectSettings::get_singleton()->set("audio/driver/enable_input", true);
	h.driver.input_buffer_setup(2048); // 16384 samples; start delay 4410
	mic->start(0.0);
	EXPECT_TRUE(mic->is_playing());
	AudioFrame frames[8];
	for (int i = 0; i < 4408; i++) {
		h.driver.input_buffer_write(int32_t(uint32_t(i & 0x7FFF) << 16));
	}
	mic->_mix_internal(frames, 8);
	EXPECT_EQ(frames[0], AudioFrame());
	EXPECT_EQ(mic->get_input_offset(), 0u);
	h.driver.input_buffer_write(0);
	h.driver.input_buffer_write(0);
	mic->_mix_internal(frames, 8);
	EXPECT_EQ(frames[0], AudioFrame(0.0f, 1.0f / 32768.0f));
	EXPECT_EQ(frames[3], AudioFrame(6.0f / 32768.0f, 7.0f / 32768.0f));
	EXPECT_EQ(mic->get_input_offset(), 16u);
	mic->stop();
	EXPECT_FALSE(mic->is_playing());
	ProjectSettings::get_singleton()->set("audio/driver/enable_input", false);
}

} // namespace test_audio_server_input
