#pragma once

// Widens or narrows the stereo image: scales each channel's difference from
// the centre, and adds a delayed centre (surround) or delays the right side.

#include "servers/audio/audio_effect.h"

class AudioEffectStereoEnhance;

class AudioEffectStereoEnhanceInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectStereoEnhanceInstance, AudioEffectInstance);
	friend class AudioEffectStereoEnhance;

	Ref<AudioEffectStereoEnhance> effect;
	Vector<float> delay_line; // power-of-two length, sized at instantiation
	uint32_t delay_position = 0;
	uint32_t delay_mask = 0;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	int get_delay_line_length() const { return delay_line.size(); }
};

class AudioEffectStereoEnhance : public AudioEffect {
	VNCLASS(AudioEffectStereoEnhance, AudioEffect);
	friend class AudioEffectStereoEnhanceInstance;

	float pan_pullout = 1.0f;
	float time_pullout = 0.0f; // milliseconds
	float surround = 0.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_pan_pullout(float p_amount) { pan_pullout = p_amount; }
	float get_pan_pullout() const { return pan_pullout; }
	void set_time_pullout(float p_amount) { time_pullout = p_amount; }
	float get_time_pullout() const { return time_pullout; }
	void set_surround(float p_amount) { surround = p_amount; }
	float get_surround() const { return surround; }
};
