#pragma once

// Wave-shaping distortion of the band below keep_hf_hz; the band above it
// passes untouched.

#include "servers/audio/audio_effect.h"

class AudioEffectDistortion;

class AudioEffectDistortionInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectDistortionInstance, AudioEffectInstance);
	friend class AudioEffectDistortion;

	Ref<AudioEffectDistortion> effect;
	float lowpass_state[2] = {0.0f, 0.0f}; // left, right

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	float get_lowpass_state(int p_channel) const { return lowpass_state[p_channel]; }
};

class AudioEffectDistortion : public AudioEffect {
	VNCLASS(AudioEffectDistortion, AudioEffect);
	friend class AudioEffectDistortionInstance;

public:
	enum Mode : int32_t {
		MODE_CLIP,
		MODE_ATAN,
		MODE_LOFI,
		MODE_OVERDRIVE,
		MODE_WAVESHAPE,
	};

private:
	Mode mode = MODE_CLIP;
	float pre_gain = 0.0f;  // dB
	float post_gain = 0.0f; // dB
	float keep_hf_hz = 16000.0f;
	float drive = 0.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_mode(Mode p_mode) { mode = p_mode; }
	Mode get_mode() const { return mode; }
	void set_pre_gain(float p_gain) { pre_gain = p_gain; }
	float get_pre_gain() const { return pre_gain; }
	void set_keep_hf_hz(float p_hz) { keep_hf_hz = p_hz; }
	float get_keep_hf_hz() const { return keep_hf_hz; }
	void set_drive(float p_drive) { drive = p_drive; }
	float get_drive() const { return drive; }
	void set_post_gain(float p_gain) { post_gain = p_gain; }
	float get_post_gain() const { return post_gain; }
};
