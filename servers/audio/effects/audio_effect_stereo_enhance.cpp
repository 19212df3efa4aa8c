#include "servers/audio/effects/audio_effect_stereo_enhance.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

static float _stereo_enhance_mix_rate() {
	AudioServer *server = AudioServer::get_singleton();
	return server ? server->get_mix_rate() : 44100.0f;
}

void AudioEffectStereoEnhanceInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const float p = effect->pan_pullout;
	const float s = effect->surround;
	const double delay = (double(effect->time_pullout) / 1000.0) * double(_stereo_enhance_mix_rate());
	const uint32_t d = delay > 0.0 ? uint32_t(delay) : 0u;
	float *line = delay_line.ptrw();
	if (s > 0.0f) {
		for (int i = 0; i < p_frame_count; i++) {
			const float l = p_src_frames[i].left;
			const float r = p_src_frames[i].right;
			const float c = (l + r) * 0.5f;
			const float lp = c + p * (l - c);
			const float rp = c + p * (r - c);
			line[delay_position & delay_mask] = (lp + rp) * 0.5f;
			const float v = s * line[(delay_position - d) & delay_mask];
			p_dst_frames[i] = AudioFrame(lp + v, rp - v);
			delay_position++;
		}
	} else {
		for (int i = 0; i < p_frame_count; i++) {
			const float l = p_src_frames[i].left;
			const float r = p_src_frames[i].right;
			const float c = (l + r) * 0.5f;
			const float rp = c + p * (r - c);
			const float lp = c + p * (l - c);
			line[delay_position & delay_mask] = rp;
			p_dst_frames[i] = AudioFrame(lp, line[(delay_position - d) & delay_mask]);
			delay_position++;
		}
	}
}

Ref<AudioEffectInstance> AudioEffectStereoEnhance::instantiate() {
	Ref<AudioEffectStereoEnhanceInstance> instance = Ref<AudioEffectStereoEnhanceInstance>::instantiate();
	instance->effect = Ref<AudioEffectStereoEnhance>(this);
	const int n = int(_stereo_enhance_mix_rate() * 0.052f);
	int bits = 0;
	for (int v = n; v >= 1; v >>= 1) {
		bits++;
	}
	// Unwritten entries read as silence during the first delay.
	instance->delay_line.resize(1 << bits);
	instance->delay_line.fill(0.0f);
	instance->delay_mask = uint32_t((1 << bits) - 1);
	return instance.ptr();
}

void AudioEffectStereoEnhance::_bind_methods() {
	BIND_EFFECT_FLOAT(AudioEffectStereoEnhance, pan_pullout, "0,4,0.01");
	bind_effect_property<AudioEffectStereoEnhance>(Variant::FLOAT, "time_pullout_ms", "set_time_pullout", &AudioEffectStereoEnhance::set_time_pullout, "get_time_pullout", &AudioEffectStereoEnhance::get_time_pullout, PROPERTY_HINT_RANGE, "0,50,0.01,suffix:ms");
	BIND_EFFECT_FLOAT(AudioEffectStereoEnhance, surround, "0,1,0.01");
}
