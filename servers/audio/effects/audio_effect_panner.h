#pragma once

// Moves a stereo signal left or right; what leaves one side goes to the
// other, so the sum of the channels is kept.

#include "servers/audio/audio_effect.h"

class AudioEffectPanner;

class AudioEffectPannerInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectPannerInstance, AudioEffectInstance);
	friend class AudioEffectPanner;
	Ref<AudioEffectPanner> effect;

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectPanner : public AudioEffect {
	VNCLASS(AudioEffectPanner, AudioEffect);
	friend class AudioEffectPannerInstance;
	float pan = 0.0f; // -1 left .. 1 right

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_pan(float p_pan) { pan = p_pan; }
	float get_pan() const { return pan; }
};
