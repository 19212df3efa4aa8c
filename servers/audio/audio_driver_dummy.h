#pragma once

// A driver without a device: mixes 4096-frame blocks on its own thread and
// throws them away, or mixes on demand (`mix_audio`) for the movie writer.

#include "core/os/mutex.h"
#include "core/os/thread.h"
#include "core/templates/safe_refcount.h"
#include "servers/audio/audio_driver.h"

class AudioDriverDummy : public AudioDriver {
	static AudioDriverDummy *singleton;

	Thread thread;
	Mutex mutex;

	int32_t *sample_buffer = nullptr;
	uint32_t block_frames = 4096;
	int32_t mix_rate = -1; // Hz; -1 takes it from the settings at init
	SpeakerMode speaker_mode = SPEAKER_MODE_STEREO;
	int32_t channels = 0;

	SafeFlag active;
	SafeFlag quit_requested;
	bool use_threads = true;

	static void thread_func(void *p_udata);
	// Allocates one block for the current channel count; null on failure.
	void _allocate_sample_buffer();
	void _stop_thread();

public:
	static AudioDriverDummy *get_singleton() { return singleton; }

	const char *get_name() const override { return "Dummy"; }
	Error init() override;
	void start() override;
	int get_mix_rate() const override { return mix_rate; }
	SpeakerMode get_speaker_mode() const override { return speaker_mode; }
	void lock() override { mutex.lock(); }
	void unlock() override { mutex.unlock(); }
	void finish() override;

	void set_use_threads(bool p_use_threads) { use_threads = p_use_threads; }
	void set_speaker_mode(SpeakerMode p_mode);
	void set_mix_rate(int p_rate) { mix_rate = p_rate; }
	int get_channels() const { return total_channels_for_speaker_mode(speaker_mode); }
	// Microseconds the thread sleeps after each block.
	uint64_t get_block_delay_usec() const;

	void mix_audio(int p_frames, int32_t *p_buffer);

	AudioDriverDummy();
	~AudioDriverDummy() override;
};
