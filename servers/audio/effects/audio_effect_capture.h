#pragma once

// Passes the bus through and copies each block into a ring that a script
// drains from its own thread. The ring belongs to the resource, so every
// instance made from it feeds the same ring.

#include "core/templates/ring_buffer.h"
#include "core/variant/variant.h"
#include "servers/audio/audio_effect.h"

#include <atomic>

class AudioEffectCapture;

class AudioEffectCaptureInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectCaptureInstance, AudioEffectInstance);
	friend class AudioEffectCapture;

	Ref<AudioEffectCapture> effect;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	// Silence is captured too, so the stream has no gaps.
	bool process_silence() const override { return true; }
};

class AudioEffectCapture : public AudioEffect {
	VNCLASS(AudioEffectCapture, AudioEffect);
	friend class AudioEffectCaptureInstance;

	// One producer (the audio thread) moves the write position, one consumer
	// (the script) the read position; no lock.
	RingBuffer<AudioFrame> buffer;
	std::atomic<uint64_t> discarded_frames{0};
	std::atomic<uint64_t> pushed_frames{0};
	float buffer_length = 0.1f; // seconds
	bool buffer_initialized = false;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	bool can_get_buffer(int p_frames) const;
	PackedVector2Array get_buffer(int p_frames);
	void clear_buffer();
	void set_buffer_length(float p_buffer_length_seconds) { buffer_length = p_buffer_length_seconds; }
	float get_buffer_length() const { return buffer_length; }
	int get_frames_available() const;
	int64_t get_discarded_frames() const { return int64_t(discarded_frames.load()); }
	int get_buffer_length_frames() const;
	int64_t get_pushed_frames() const { return int64_t(pushed_frames.load()); }
};
