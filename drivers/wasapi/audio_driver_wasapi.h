#pragma once

// Plays the audio server's mix through shared-mode WASAPI streams, and
// records a capture endpoint into the driver's input buffer. One audio
// thread mixes, converts to the endpoint's format, follows device changes
// and reopens lost devices.

#include "core/os/thread.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "servers/audio/audio_driver.h"

#include <atomic>

struct IAudioClient;
struct IAudioRenderClient;
struct IAudioCaptureClient;

class AudioDriverWASAPI : public AudioDriver {
public:
	// One endpoint stream.
	struct AudioDeviceWASAPI {
		IAudioClient *audio_client = nullptr;
		IAudioRenderClient *render_client = nullptr;
		IAudioCaptureClient *capture_client = nullptr;
		std::atomic<bool> active{false};
		uint16_t format_tag = 0;
		uint16_t bits_per_sample = 0;
		uint32_t channels = 0;
		uint32_t frame_size = 0;
		String device_name = "Default";
		String new_device = "Default";
	};

private:
	AudioDeviceWASAPI audio_input;
	AudioDeviceWASAPI audio_output;
	struct CriticalSection;
	CriticalSection *mutex = nullptr;
	Thread thread;
	Vector<int32_t> samples_in;
	int channels = 0;
	int mix_rate = 0;
	int buffer_frames = 0;
	int target_latency_ms = 0;
	float real_latency = 0.0f;
	bool using_audio_client_3 = false;
	std::atomic<bool> exit_thread{false};

	static void close_device(AudioDeviceWASAPI &p_device);
	Error audio_device_init(AudioDeviceWASAPI &p_device, bool p_input, bool p_reinit, bool p_no_audio_client_3);
	Error init_output_device(bool p_reinit = false);
	Error init_input_device(bool p_reinit = false);
	PackedStringArray audio_device_get_list(bool p_input);
	String locked_device_name(const AudioDeviceWASAPI &p_device);
	void request_device(AudioDeviceWASAPI &p_device, const String &p_name);
	static void thread_func(void *p_udata);
	static void follow_device_changes(AudioDeviceWASAPI &p_device, std::atomic<bool> &r_default_changed);
	void reopen_device(bool p_input);
	void write_block(uint8_t *p_buffer, uint32_t p_frames, uint32_t &r_write_ofs);
	void read_packets(uint32_t &r_read_frames);

public:
	// Sample conversions of the stream formats (PCM 8/16/24/32 bits, float).
	static void write_sample(uint16_t p_format_tag, int p_bits_per_sample, uint8_t *p_buffer, int p_i, int32_t p_sample);
	static int32_t read_sample(uint16_t p_format_tag, int p_bits_per_sample, const uint8_t *p_buffer, int p_i);
	// Mixed frames of p_engine_channels into a device buffer of
	// p_device_channels, advancing r_read_ofs over the mixed samples.
	static void convert_block(int p_engine_channels, int p_device_channels, uint16_t p_format_tag, int p_bits_per_sample, const int32_t *p_in, uint8_t *p_buffer, uint32_t p_frames, uint32_t &r_read_ofs);
	// The shared-mode period nearest the target latency, within the engine's limits.
	static uint32_t select_period(int p_target_latency_ms, int p_mix_rate, uint32_t p_fundamental, uint32_t p_min, uint32_t p_max);
	// Default-device notifications raise these; the audio thread clears them.
	static void notify_default_device_changed(int p_flow, int p_role);

	const char *get_name() const override { return "WASAPI"; }
	Error init() override;
	void start() override;
	int get_mix_rate() const override { return mix_rate; }
	SpeakerMode get_speaker_mode() const override;
	float get_latency() override { return real_latency; }
	void lock() override;
	void unlock() override;
	void finish() override;

	PackedStringArray get_output_device_list() override;
	String get_output_device() override;
	void set_output_device(const String &p_name) override;

	Error input_start() override;
	Error input_stop() override;
	PackedStringArray get_input_device_list() override;
	String get_input_device() override;
	void set_input_device(const String &p_name) override;

	int get_channels() const { return channels; }
	int get_buffer_frames() const { return buffer_frames; }

	AudioDriverWASAPI();
	~AudioDriverWASAPI() override;
};
