#pragma once

// A stream fed by the game while it plays: frames pushed into a playback's
// ring (one producer) are taken out by the audio thread (one consumer) and
// resampled from the stream's rate to the mix rate.

#include "servers/audio/audio_stream.h"

#include <atomic>

class AudioStreamGeneratorPlayback;

class AudioStreamGenerator : public AudioStream {
	VNCLASS(AudioStreamGenerator, AudioStream);

public:
	enum AudioStreamGeneratorMixRate : int32_t {
		MIX_RATE_OUTPUT,
		MIX_RATE_INPUT,
		MIX_RATE_CUSTOM,
		MIX_RATE_MAX,
	};

private:
	AudioStreamGeneratorMixRate mix_rate_mode = MIX_RATE_CUSTOM;
	float mix_rate = 44100.0f;  // Hz
	float buffer_length = 0.5f; // seconds

protected:
	static void _bind_methods();

public:
	float get_target_rate() const;
	void set_mix_rate(float p_mix_rate) { mix_rate = p_mix_rate; }
	float get_mix_rate() const { return mix_rate; }
	void set_mix_rate_mode(AudioStreamGeneratorMixRate p_mix_rate_mode);
	AudioStreamGeneratorMixRate get_mix_rate_mode() const { return mix_rate_mode; }
	void set_buffer_length(float p_seconds) { buffer_length = p_seconds; }
	float get_buffer_length() const { return buffer_length; }

	Ref<AudioStreamPlayback> instantiate_playback() override;
	String get_stream_name() const override { return "UserFeed"; }
	double get_length() const override { return 0.0; }
	bool is_monophonic() const override { return true; }
};

class AudioStreamGeneratorPlayback : public AudioStreamPlaybackResampled {
	VNCLASS(AudioStreamGeneratorPlayback, AudioStreamPlaybackResampled);
	friend class AudioStreamGenerator;

	// The ring: one slot always stays empty. Each index is written by one
	// side only; a release store publishes the frames (or the freed slots)
	// it covers to the other side's acquire load.
	Vector<AudioFrame> ring;
	uint32_t ring_size = 1;
	uint32_t index_mask = 0;
	std::atomic<int32_t> read_index{0};
	std::atomic<int32_t> write_index{0};

	std::atomic<int32_t> skip_count{0};
	bool active = false;
	std::atomic<float> mixed_time{0.0f}; // seconds
	// Held, so a playback never reads the settings of a freed stream.
	Ref<AudioStreamGenerator> generator;

	uint32_t _free_slots() const;
	bool _push(const Vector2 *p_frames, int p_count);

protected:
	static void _bind_methods();

public:
	// The resampler's source; public so the ring can be drained directly.
	int _mix_internal(AudioFrame *p_buffer, int p_frames) override;
	float get_stream_sampling_rate() override;
	bool push_frame(const Vector2 &p_frame);
	bool can_push_buffer(int p_frames) const;
	bool push_buffer(const PackedVector2Array &p_frames);
	int get_frames_available() const;
	int get_skips() const { return skip_count.load(); }
	void clear_buffer();

	void start(double p_from_pos = 0.0) override;
	void stop() override { active = false; }
	bool is_playing() const override { return active; }
	int get_loop_count() const override { return 0; }
	double get_playback_position() const override { return double(mixed_time.load()); }
	void seek(double p_time) override { VN_UNUSED(p_time); }
	void tag_used_streams() override;
	int get_ring_size() const { return int(ring_size); }
};
