#pragma once

// A memoryless soft limiter: make-up gain from threshold to ceiling, a
// logarithmic bend above the soft-clip level, then a clamp at the ceiling.

#include "servers/audio/audio_effect.h"

class AudioEffectLimiter;

class AudioEffectLimiterInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectLimiterInstance, AudioEffectInstance);
	friend class AudioEffectLimiter;

	Ref<AudioEffectLimiter> effect;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectLimiter : public AudioEffect {
	VNCLASS(AudioEffectLimiter, AudioEffect);
	friend class AudioEffectLimiterInstance;

	float threshold_db = 0.0f;
	float ceiling_db = -0.1f;
	float soft_clip_db = 2.0f;
	float soft_clip_ratio = 10.0f; // kept for files; the gain law ignores it

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_ceiling_db(float p_ceiling) { ceiling_db = p_ceiling; }
	float get_ceiling_db() const { return ceiling_db; }
	void set_threshold_db(float p_threshold) { threshold_db = p_threshold; }
	float get_threshold_db() const { return threshold_db; }
	void set_soft_clip_db(float p_soft_clip) { soft_clip_db = p_soft_clip; }
	float get_soft_clip_db() const { return soft_clip_db; }
	void set_soft_clip_ratio(float p_ratio) { soft_clip_ratio = p_ratio; }
	float get_soft_clip_ratio() const { return soft_clip_ratio; }
};
