#include "servers/audio/effects/audio_effect_panner.h"

#include "servers/audio/effects/audio_effect_bind.h"

void AudioEffectPannerInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const double pan = effect->pan;
	const float lvol = float(CLAMP(1.0 - pan, 0.0, 1.0));
	const float rvol = float(CLAMP(1.0 + pan, 0.0, 1.0));
	for (int i = 0; i < p_frame_count; i++) {
		const float l = p_src_frames[i].left;
		const float r = p_src_frames[i].right;
		p_dst_frames[i].left = float((1.0 - double(rvol)) * double(r) + double(l * lvol));
		p_dst_frames[i].right = float((1.0 - double(lvol)) * double(l) + double(r * rvol));
	}
}

Ref<AudioEffectInstance> AudioEffectPanner::instantiate() {
	Ref<AudioEffectPannerInstance> instance = Ref<AudioEffectPannerInstance>::instantiate();
	instance->effect = Ref<AudioEffectPanner>(this);
	return instance.ptr();
}

void AudioEffectPanner::_bind_methods() {
	BIND_EFFECT_FLOAT(AudioEffectPanner, pan, "-1,1,0.01");
}
