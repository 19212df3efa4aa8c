#include "drivers/wasapi/audio_driver_wasapi.h"

#include "platform/windows/win32/win32_audio.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <thread>

namespace test_audio_driver_wasapi {

using win32_test::AudioEndpointDesc;

// Waits (bounded) until p_done holds.
bool eventually(const std::function<bool()> &p_done) {
	for (int i = 0; i < 400; i++) {
		if (p_done()) {
			return true;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(5));
	}
	return p_done();
}

std::vector<float> floats_of(const std::vector<uint8_t> &p_bytes) {
	std::vector<float> out(p_bytes.size() / 4);
	memcpy(out.data(), p_bytes.data(), out.size() * 4);
	return out;
}

AudioEndpointDesc endpoint(const char *p_name, EDataFlow p_flow = eRender) {
	AudioEndpointDesc desc;
	desc.name = p_name;
	desc.flow = p_flow;
	return desc;
}

// Endpoints plugged in for one test; the driver is finished before they go.
struct Scope {
	AudioDriverWASAPI driver;
	Scope() { win32_test::audio_remove_endpoints(); }
	~Scope() {
		driver.finish();
		win32_test::audio_remove_endpoints();
	}
};

TEST(AudioDriverWASAPITest, SampleFormatsConvertBothWays) {
	struct Case {
		uint16_t tag;
		int bits;
		int32_t sample;
		std::vector<uint8_t> bytes; // what write_sample stores at index 1
		int32_t read_back;
	} cases[] = {
	    {3, 32, 0x40000000, {0x00, 0x00, 0x00, 0x3F}, 0x40000000},                   // 0.5f
	    {3, 32, int32_t(0xC0000000), {0x00, 0x00, 0x00, 0xBF}, int32_t(0xC0000000)}, // -0.5f
	    {3, 32, 0x12345678, {}, 0x12340000},                                         // the low 16 bits are lost
	    {1, 8, 0x7F123456, {0x7F}, 0x7F000000},
	    {1, 8, int32_t(0x80000000), {0x80}, int32_t(0x80000000)},
	    {1, 16, 0x12345678, {0x34, 0x12}, 0x12340000},
	    {1, 16, int32_t(0xFEDC0000), {0xDC, 0xFE}, int32_t(0xFEDC0000)},
	    {1, 24, 0x12345678, {0x56, 0x34, 0x12}, 0x12345600},
	    {1, 24, int32_t(0x80000100), {0x01, 0x00, 0x80}, int32_t(0x80000100)},
	    {1, 32, int32_t(0x89ABCDEF), {0xEF, 0xCD, 0xAB, 0x89}, int32_t(0x89ABCDEF)},
	    {1, 12, 0x12345678, {}, 0}, // unsupported size: nothing written, 0 read
	};
	for (const Case &c : cases) {
		uint8_t buffer[16];
		memset(buffer, 0xAA, sizeof(buffer));
		AudioDriverWASAPI::write_sample(c.tag, c.bits, buffer, 1, c.sample);
		const int width = c.bits / 8;
		if (!c.bytes.empty()) {
			EXPECT_EQ(std::vector<uint8_t>(buffer + width, buffer + width * 2), c.bytes) << c.bits << " " << c.sample;
		}
		if (c.bits == 12) {
			EXPECT_EQ(buffer[1], 0xAA);
		}
		EXPECT_EQ(AudioDriverWASAPI::read_sample(c.tag, c.bits, buffer, 1), c.read_back) << c.bits << " " << c.sample;
	}
	ErrorCapture capture;
	uint8_t buffer[8] = {};
	AudioDriverWASAPI::write_sample(7, 16, buffer, 0, 5);
	EXPECT_EQ(AudioDriverWASAPI::read_sample(7, 16, buffer, 0), 0);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"WASAPI: Unknown format tag", "WASAPI: Unknown format tag"}));
}

TEST(AudioDriverWASAPITest, BlocksMapEngineChannelsOntoDeviceChannels) {
	const int32_t in[] = {0x10000000, 0x30000000, 0x20000000, 0x40000000, 0x01000000, 0x03000000, 0x05000000, -0x07000000};
	struct Case {
		int engine, device, frames;
		std::vector<int32_t> expected; // 32-bit PCM device samples
		uint32_t consumed;
	} cases[] = {
	    {2, 2, 2, {0x10000000, 0x30000000, 0x20000000, 0x40000000}, 4},
	    {2, 1, 2, {0x20000000, 0x30000000}, 4}, // mono: average of left and right
	    {4, 3, 2, {0x10000000, 0x30000000, 0x30000000, 0x01000000, 0x03000000, -0x01000000}, 8},
	    {2, 4, 1, {0x10000000, 0x30000000, 0, 0}, 2}, // more device channels: silence
	    {8, 2, 1, {0x10000000, 0x30000000}, 2},
	};
	for (const Case &c : cases) {
		std::vector<int32_t> out(c.expected.size(), 0x5555);
		uint32_t ofs = 0;
		AudioDriverWASAPI::convert_block(c.engine, c.device, 1, 32, in, reinterpret_cast<uint8_t *>(out.data()), c.frames, ofs);
		EXPECT_EQ(out, c.expected) << c.engine << "->" << c.device;
		EXPECT_EQ(ofs, c.consumed) << c.engine << "->" << c.device;
	}
}

TEST(AudioDriverWASAPITest, PeriodNearestTheTargetWithinTheLimits) {
	struct Case {
		int latency_ms, rate;
		uint32_t fundamental, min, max, period;
	} cases[] = {
	    {15, 48000, 480, 128, 2048, 480}, // 720 is 240 from both: the lower wins
	    {20, 48000, 480, 128, 2048, 960},
	    {16, 48000, 480, 128, 2048, 960}, // 768 is nearer 960
	    {1, 48000, 480, 128, 2048, 128},  // 0 is below the minimum
	    {100, 48000, 480, 128, 2048, 2048},
	    {15, 48000, 0, 144, 2048, 144}, // no fundamental period
	};
	for (const Case &c : cases) {
		EXPECT_EQ(AudioDriverWASAPI::select_period(c.latency_ms, c.rate, c.fundamental, c.min, c.max), c.period) << c.latency_ms;
	}
}

TEST(AudioDriverWASAPITest, NoEndpointFailsInitAndStartsNoThread) {
	Scope scope;
	ErrorCapture capture;
	EXPECT_EQ(scope.driver.init(), ERR_CANT_OPEN);
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports.back().message, "WASAPI: init_output_device error.");
	EXPECT_EQ(scope.driver.get_output_device_list(), PackedStringArray({"Default"}));
}

TEST(AudioDriverWASAPITest, LowLatencyStreamPlaysSilenceUntilStarted) {
	Scope scope;
	AudioEndpointDesc desc = endpoint("Speakers");
	desc.periods[1] = 480;
	const std::u16string id = win32_test::audio_add_endpoint(desc);
	ASSERT_EQ(scope.driver.init(), OK);
	const win32_test::AudioStreamInfo info = win32_test::audio_stream_info(id);
	EXPECT_TRUE(info.client3);
	EXPECT_EQ(info.period, 480u); // 15 ms at 48 kHz lies between 480 and 960
	EXPECT_EQ(scope.driver.get_mix_rate(), 48000);
	EXPECT_EQ(scope.driver.get_buffer_frames(), 480);
	EXPECT_FLOAT_EQ(scope.driver.get_latency(), 0.01f);
	EXPECT_EQ(scope.driver.get_speaker_mode(), SPEAKER_MODE_STEREO);
	ASSERT_TRUE(eventually([&] { return win32_test::audio_queued_frames(id) == 480; }));
	for (float sample : floats_of(win32_test::audio_consume(id, 480))) {
		ASSERT_EQ(sample, 0.0f);
	}
	EXPECT_FALSE(win32_test::audio_stream_started(id));
	scope.driver.start();
	EXPECT_TRUE(win32_test::audio_stream_started(id));
	// The thread refills what the device consumes.
	ASSERT_TRUE(eventually([&] { return win32_test::audio_queued_frames(id) == 480; }));
}

TEST(AudioDriverWASAPITest, PlainPathAdjustsTheRateAndWarnsAboutOddChannelCounts) {
	Scope scope;
	AudioEndpointDesc desc = endpoint("Old Card");
	desc.client3 = false;
	desc.rate = 48000; // the engine mixes at 44100
	desc.channels = 10;
	desc.buffer_frames = 1024;
	const std::u16string id = win32_test::audio_add_endpoint(desc);
	ErrorCapture capture;
	ASSERT_EQ(scope.driver.init(), OK);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"WASAPI: Unsupported number of channels: 10"}));
	const win32_test::AudioStreamInfo info = win32_test::audio_stream_info(id);
	EXPECT_FALSE(info.client3);
	EXPECT_EQ(info.flags, AUDCLNT_STREAMFLAGS_RATEADJUST);
	EXPECT_EQ(info.format.nSamplesPerSec, 44100u);
	EXPECT_EQ(info.format.nAvgBytesPerSec, 44100u * 40);
	EXPECT_EQ(scope.driver.get_buffer_frames(), 1024);
	EXPECT_EQ(scope.driver.get_channels(), 2);
	EXPECT_NEAR(scope.driver.get_latency(), 1024.0 / 44100.0, 1e-6);
}

TEST(AudioDriverWASAPITest, UnsupportedAndClosestFormats) {
	{
		Scope scope;
		AudioEndpointDesc desc = endpoint("Odd");
		desc.format_tag = WAVE_FORMAT_EXTENSIBLE;
		desc.sub_format = {0x12345678, 0, 0, {0}};
		win32_test::audio_add_endpoint(desc);
		ErrorCapture capture;
		EXPECT_EQ(scope.driver.init(), ERR_CANT_OPEN);
		ASSERT_GE(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "WASAPI: Format not supported");
	}
	{
		Scope scope;
		AudioEndpointDesc desc = endpoint("Extensible");
		desc.format_tag = WAVE_FORMAT_EXTENSIBLE;
		desc.sub_format = KSDATAFORMAT_SUBTYPE_PCM;
		desc.bits = 16;
		desc.format_closest = true;
		const std::u16string id = win32_test::audio_add_endpoint(desc);
		ErrorCapture capture;
		ASSERT_EQ(scope.driver.init(), OK);
		EXPECT_EQ(capture.errors(), (std::vector<std::string>{"WASAPI: Mix format is not supported by the output_device", "WASAPI: Using closest match instead"}));
		EXPECT_EQ(win32_test::audio_stream_info(id).format.wFormatTag, WAVE_FORMAT_PCM);
	}
}

TEST(AudioDriverWASAPITest, DeviceRequestsDefaultChangesAndLostDevices) {
	Scope scope;
	const std::u16string a = win32_test::audio_add_endpoint(endpoint("Speakers A"));
	const std::u16string b = win32_test::audio_add_endpoint(endpoint("Speakers B"));
	ASSERT_EQ(scope.driver.init(), OK);
	scope.driver.start();
	EXPECT_EQ(scope.driver.get_output_device_list(), PackedStringArray({"Default", "Speakers A", "Speakers B"}));
	EXPECT_EQ(win32_test::audio_notification_clients(), 1);

	scope.driver.set_output_device("Speakers B");
	ASSERT_TRUE(eventually([&] { return win32_test::audio_stream_started(b); }));
	EXPECT_EQ(u8(scope.driver.get_output_device()), "Speakers B");

	// A name no endpoint has plays through the default, and is kept.
	scope.driver.set_output_device("Gone");
	ASSERT_TRUE(eventually([&] { return win32_test::audio_stream_started(a) && !win32_test::audio_stream_started(b); }));
	EXPECT_EQ(u8(scope.driver.get_output_device()), "Gone");

	// Default changes matter only for "Default", and only for the console role.
	scope.driver.set_output_device("Default");
	ASSERT_TRUE(eventually([&] { return u8(scope.driver.get_output_device()) == "Default"; }));
	win32_test::audio_set_default(eRender, b, eMultimedia);
	std::this_thread::sleep_for(std::chrono::milliseconds(30));
	EXPECT_FALSE(win32_test::audio_stream_started(b));
	win32_test::audio_set_default(eRender, b, eConsole);
	ASSERT_TRUE(eventually([&] { return win32_test::audio_stream_started(b); }));
	EXPECT_EQ(win32_test::audio_notification_clients(), 1); // re-registered, not added

	// Unplugging the endpoint in use moves playback to the new default.
	ErrorCapture capture;
	win32_test::audio_remove_endpoint(b);
	ASSERT_TRUE(eventually([&] { return win32_test::audio_stream_started(a); }));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"WASAPI: Current output_device invalidated, closing output_device"}));
}

TEST(AudioDriverWASAPITest, CaptureFillsTheInputBuffer) {
	Scope scope;
	win32_test::audio_add_endpoint(endpoint("Speakers"));
	AudioEndpointDesc mic = endpoint("Mic", eCapture);
	mic.format_tag = WAVE_FORMAT_PCM;
	mic.channels = 1;
	mic.bits = 16;
	const std::u16string mic_id = win32_test::audio_add_endpoint(mic);
	ASSERT_EQ(scope.driver.init(), OK);
	scope.driver.start();
	ASSERT_EQ(scope.driver.input_start(), OK);
	EXPECT_EQ(scope.driver.get_input_buffer().size(), int(8 * 48000)); // one second of buffer
	EXPECT_EQ(scope.driver.get_input_device_list(), PackedStringArray({"Default", "Mic"}));

	ErrorCapture capture;
	EXPECT_EQ(scope.driver.input_start(), ERR_ALREADY_IN_USE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "WASAPI: init_input_device error");

	const int16_t samples[] = {1000, -2000};
	std::vector<uint8_t> bytes(sizeof(samples));
	memcpy(bytes.data(), samples, sizeof(samples));
	win32_test::audio_push_capture(mic_id, bytes);
	win32_test::audio_push_capture(mic_id, std::vector<uint8_t>(6, 0x7F), true); // silent: 3 frames of zeros
	ASSERT_TRUE(eventually([&] {
		scope.driver.lock();
		const uint32_t size = scope.driver.get_input_size();
		scope.driver.unlock();
		return size == 10;
	}));
	scope.driver.lock();
	const int32_t *buffer = scope.driver.get_input_buffer().ptr();
	EXPECT_EQ(buffer[0], 1000 << 16);
	EXPECT_EQ(buffer[1], 1000 << 16);
	EXPECT_EQ(buffer[2], int32_t(uint32_t(-2000) << 16));
	EXPECT_EQ(buffer[3], int32_t(uint32_t(-2000) << 16));
	for (int i = 4; i < 10; i++) {
		EXPECT_EQ(buffer[i], 0);
	}
	scope.driver.unlock();
	EXPECT_EQ(scope.driver.input_stop(), OK);
}

} // namespace test_audio_driver_wasapi
