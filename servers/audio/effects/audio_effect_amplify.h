#pragma once

// Scales both channels by one volume in dB, gliding in gain from the previous
// block's volume across each block.

#include "servers/audio/audio_effect.h"

class AudioEffectAmplify;

class AudioEffectAmplifyInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectAmplifyInstance, AudioEffectInstance);
	friend class AudioEffectAmplify;

	Ref<AudioEffectAmplify> effect;
	float mix_volume_db = 0.0f; // reached at the end of the previous block

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectAmplify : public AudioEffect {
	VNCLASS(AudioEffectAmplify, AudioEffect);
	friend class AudioEffectAmplifyInstance;

	float volume_db = 0.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_volume_db(float p_volume) { volume_db = p_volume; }
	float get_volume_db() const { return volume_db; }
	void set_volume_linear(float p_volume);
	float get_volume_linear() const;
};
