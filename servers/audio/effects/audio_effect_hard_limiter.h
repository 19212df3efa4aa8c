#pragma once

// A look-ahead peak limiter: delays the signal by the attack time and scales
// it by the lowest gain of a short window, so no peak passes the ceiling.

#include "core/templates/local_vector.h"
#include "servers/audio/audio_effect.h"

class AudioEffectHardLimiter;

class AudioEffectHardLimiterInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectHardLimiterInstance, AudioEffectInstance);
	friend class AudioEffectHardLimiter;

	Ref<AudioEffectHardLimiter> effect;
	uint32_t sample_cursor = 0;
	float release_timer = 0.0f; // seconds
	float attack_timer = 0.0f;  // seconds
	float gain_target = 1.0f;
	LocalVector<float> delay_left;
	LocalVector<float> delay_right;
	int window_samples = 0;
	int bucket_cursor = 0;
	int bucket_size = 0;
	LocalVector<float> gain_buckets;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	int get_delay_length() const { return int(delay_left.size()); }
	int get_window_samples() const { return window_samples; }
	int get_bucket_size() const { return bucket_size; }
	int get_bucket_count() const { return int(gain_buckets.size()); }
};

class AudioEffectHardLimiter : public AudioEffect {
	VNCLASS(AudioEffectHardLimiter, AudioEffect);
	friend class AudioEffectHardLimiterInstance;

	float pre_gain_db = 0.0f;
	float ceiling_db = -0.3f;
	float hold = 0.02f;    // seconds
	float release = 0.1f;  // seconds
	float attack = 0.002f; // seconds

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_ceiling_db(float p_ceiling) { ceiling_db = p_ceiling; }
	float get_ceiling_db() const { return ceiling_db; }
	void set_pre_gain_db(float p_gain) { pre_gain_db = p_gain; }
	float get_pre_gain_db() const { return pre_gain_db; }
	void set_release(float p_release) { release = p_release; }
	float get_release() const { return release; }
};
