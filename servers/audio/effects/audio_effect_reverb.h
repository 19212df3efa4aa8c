#pragma once

// Stereo reverb: one reverberator per side, the right one with its lines
// lengthened a little so the tails decorrelate.

#include "servers/audio/audio_effect.h"
#include "servers/audio/effects/reverb_filter.h"

class AudioEffectReverb;

class AudioEffectReverbInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectReverbInstance, AudioEffectInstance);
	friend class AudioEffectReverb;

	Ref<AudioEffectReverb> effect;
	float scratch_in[ReverbProcessor::INPUT_BUFFER_MAX_SIZE];
	float scratch_out[ReverbProcessor::INPUT_BUFFER_MAX_SIZE];
	ReverbProcessor channel_reverbs[2];

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectReverb : public AudioEffect {
	VNCLASS(AudioEffectReverb, AudioEffect);
	friend class AudioEffectReverbInstance;

	float predelay_msec = 150.0f;
	float predelay_feedback = 0.4f;
	float hpf = 0.0f;
	float room_size = 0.8f;
	float damping = 0.5f;
	float spread = 1.0f;
	float dry = 1.0f;
	float wet = 0.5f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_predelay_msec(float p_msec) { predelay_msec = p_msec; }
	float get_predelay_msec() const { return predelay_msec; }
	void set_predelay_feedback(float p_feedback);
	float get_predelay_feedback() const { return predelay_feedback; }
	void set_room_size(float p_size) { room_size = p_size; }
	float get_room_size() const { return room_size; }
	void set_damping(float p_damping) { damping = p_damping; }
	float get_damping() const { return damping; }
	void set_spread(float p_spread) { spread = p_spread; }
	float get_spread() const { return spread; }
	void set_hpf(float p_hpf) { hpf = p_hpf; }
	float get_hpf() const { return hpf; }
	void set_dry(float p_dry) { dry = p_dry; }
	float get_dry() const { return dry; }
	void set_wet(float p_wet) { wet = p_wet; }
	float get_wet() const { return wet; }
};
