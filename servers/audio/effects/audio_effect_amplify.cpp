#include "servers/audio/effects/audio_effect_amplify.h"

#include "servers/audio/effects/audio_effect_bind.h"

#include <cmath>

void AudioEffectAmplifyInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float target_db = effect->volume_db;
	const float a = std::exp(mix_volume_db * 0.115129255f);
	const float b = std::exp(target_db * 0.115129255f);
	if (p_frame_count >= 1) {
		const float step = (b - a) / float(p_frame_count);
		float v = a;
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i].left = p_src_frames[i].left * v;
			p_dst_frames[i].right = p_src_frames[i].right * v;
			v = step + v;
		}
	}
	mix_volume_db = target_db;
}

Ref<AudioEffectInstance> AudioEffectAmplify::instantiate() {
	Ref<AudioEffectAmplifyInstance> instance = Ref<AudioEffectAmplifyInstance>::instantiate();
	instance->effect = Ref<AudioEffectAmplify>(this);
	instance->mix_volume_db = volume_db;
	return instance.ptr();
}

void AudioEffectAmplify::set_volume_linear(float p_volume) {
	volume_db = std::log(p_volume) * 8.685889f;
}

float AudioEffectAmplify::get_volume_linear() const {
	return std::exp(volume_db * 0.115129255f);
}

void AudioEffectAmplify::_bind_methods() {
	BIND_EFFECT_FLOAT(AudioEffectAmplify, volume_db, "-80,24,0.01,suffix:dB");
	ClassDB::bind_method("set_volume_linear", &AudioEffectAmplify::set_volume_linear);
	ClassDB::bind_method("get_volume_linear", &AudioEffectAmplify::get_volume_linear);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "volume_linear", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_volume_linear", "get_volume_linear");
}
