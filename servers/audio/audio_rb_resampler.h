#pragma once

// Carries decoded audio from a producer running at its own pace and rate
// to the mixer: a single-producer, single-consumer ring of interleaved
// frames (1, 2, 4, 6 or 8 channels), read at the mix rate through a
// fixed-point position with 13 fraction bits and folded down to stereo.

#include "core/error/error_list.h"
#include "servers/audio/audio_frame.h"

#include <atomic>
#include <cstdint>

class AudioRBResampler {
	uint32_t rb_bits = 0;
	uint32_t rb_len = 0; // frames
	uint32_t rb_mask = 0;
	int32_t channels = 0;
	int32_t src_mix_rate = 0;    // Hz
	int32_t target_mix_rate = 0; // Hz
	double playback_speed = 1.0;
	std::atomic<int32_t> rb_read_position{0};
	std::atomic<int32_t> rb_write_position{0};
	uint32_t read_offset = 0; // frame << 13 | fraction
	float *staging_buffer = nullptr;
	float *ring = nullptr;

	void _free_buffers();

public:
	// The fixed-point read position addresses at most 2^18 frames.
	static constexpr uint32_t MAX_RB_BITS = 18;

	Error setup(int p_channels, int p_src_mix_rate, int p_target_mix_rate, int p_buffer_msec, int p_minbuff_needed);
	void clear();
	void set_playback_speed(double p_speed) { playback_speed = p_speed; }
	int get_writer_space() const;
	float *get_write_buffer() { return staging_buffer; }
	void write(uint32_t p_frames);
	int get_ready_frame_count() const;
	bool mix(AudioFrame *p_dest, int p_frames);

	uint32_t get_rb_bits() const { return rb_bits; }
	uint32_t get_rb_len() const { return rb_len; }
	int get_channel_count() const { return channels; }

	AudioRBResampler() = default;
	AudioRBResampler(const AudioRBResampler &) = delete;
	AudioRBResampler &operator=(const AudioRBResampler &) = delete;
	~AudioRBResampler();
};
