#include "servers/audio/effects/audio_effect_limiter.h"

#include "servers/audio/effects/audio_effect_bind.h"

#include <cmath>

namespace {

float limit_sample(float p_x, float p_gain, float p_knee, float p_slope, float p_ceiling_db, float p_peak) {
	float y = p_x * p_gain;
	const float sign = y < 0.0f ? -1.0f : 1.0f;
	float magnitude = std::fabs(y);
	if (magnitude > p_knee) {
		magnitude = p_knee + audio_db_to_linear(p_slope * (audio_linear_to_db(magnitude) - p_ceiling_db));
	}
	return sign * (magnitude < p_peak ? magnitude : p_peak);
}

} // namespace

void AudioEffectLimiterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float ceiling = effect->ceiling_db;
	const float threshold = effect->threshold_db;
	const float soft_clip = effect->soft_clip_db;
	const float peak = audio_db_to_linear(ceiling);
	const float gain = audio_db_to_linear(ceiling - threshold);
	const float knee = audio_db_to_linear(-soft_clip);
	const float slope = std::fabs((ceiling + soft_clip) / (ceiling + 25.0f + soft_clip));
	for (int i = 0; i < p_frame_count; i++) {
		p_dst_frames[i].left = limit_sample(p_src_frames[i].left, gain, knee, slope, ceiling, peak);
		p_dst_frames[i].right = limit_sample(p_src_frames[i].right, gain, knee, slope, ceiling, peak);
	}
}

Ref<AudioEffectInstance> AudioEffectLimiter::instantiate() {
	Ref<AudioEffectLimiterInstance> instance = Ref<AudioEffectLimiterInstance>::instantiate();
	instance->effect = Ref<AudioEffectLimiter>(this);
	return instance.ptr();
}

void AudioEffectLimiter::_bind_methods() {
	BIND_EFFECT_FLOAT(AudioEffectLimiter, ceiling_db, "-20,-0.1,0.1,suffix:dB");
	BIND_EFFECT_FLOAT(AudioEffectLimiter, threshold_db, "-30,0,0.1,suffix:dB");
	BIND_EFFECT_FLOAT(AudioEffectLimiter, soft_clip_db, "0,6,0.1,suffix:dB");
	BIND_EFFECT_FLOAT(AudioEffectLimiter, soft_clip_ratio, "3,20,0.1");
}
