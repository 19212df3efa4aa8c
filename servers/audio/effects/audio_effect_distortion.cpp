#include "servers/audio/effects/audio_effect_distortion.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

#include <cmath>

void AudioEffectDistortionInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectDistortion *fx = effect.ptr();
	AudioServer *server = AudioServer::get_singleton();
	const float rate = server ? server->get_mix_rate() : 44100.0f;
	const double c = std::exp(double(fx->keep_hf_hz) * -6.283185307179586 / double(rate));
	const float cf = float(c);
	const float ic = 1.0f - cf;
	const float pre = std::exp(fx->pre_gain * 0.115129255f);
	const float post = std::exp(fx->post_gain * 0.115129255f);
	const float drive = fx->drive;
	const float atan_scale = float(std::pow(10.0, double(drive * drive) * 3.0) - 1.0 + 0.001);
	const float atan_norm = float(1.0 / (double((drive * 8.0f) + 1.0f) * double(std::atan(atan_scale))));
	const float lofi_steps = float(std::pow(2.0, (1.0 - double(drive)) * 14.0 + 2.0));
	const float shape_k = float(double(drive + drive) / (1.00001 - double(drive)));
	const AudioEffectDistortion::Mode mode = fx->mode;

	const float *src = reinterpret_cast<const float *>(p_src_frames);
	float *dst = reinterpret_cast<float *>(p_dst_frames);
	for (int i = 0; i < p_frame_count * 2; i++) {
		const int ch = i & 1;
		const float x = src[i];
		const float low = audio_undenormalize(ic * x + lowpass_state[ch] * cf);
		lowpass_state[ch] = low;
		float a = pre * low;
		switch (mode) {
		case AudioEffectDistortion::MODE_CLIP: {
			const double sign = a < 0 ? -1.0 : 1.0;
			a = float(std::pow(double(std::fabs(a)), 1.0001 - double(drive)) * sign);
			a = CLAMP(a, -1.0f, 1.0f);
		} break;
		case AudioEffectDistortion::MODE_ATAN:
			a = std::atan(a * atan_scale) * atan_norm;
			break;
		case AudioEffectDistortion::MODE_LOFI:
			a = float(std::floor(double(a * lofi_steps) + 0.5) / double(lofi_steps));
			break;
		case AudioEffectDistortion::MODE_OVERDRIVE: {
			const double y = double(a) * 0.686306;
			const double z = 1.0 + std::exp(std::sqrt(std::fabs(y)) * -0.75);
			a = float((std::exp(y) - std::exp(-(y * z))) / (std::exp(y) + std::exp(-y)));
		} break;
		case AudioEffectDistortion::MODE_WAVESHAPE:
			a = float((double(shape_k) + 1.0) * double(a) / (double(std::fabs(a) * shape_k) + 1.0));
			break;
		default:
			break;
		}
		dst[i] = (x - low) + post * a;
	}
}

Ref<AudioEffectInstance> AudioEffectDistortion::instantiate() {
	Ref<AudioEffectDistortionInstance> instance = Ref<AudioEffectDistortionInstance>::instantiate();
	instance->effect = Ref<AudioEffectDistortion>(this);
	return instance.ptr();
}

void AudioEffectDistortion::_bind_methods() {
	bind_effect_property<AudioEffectDistortion>(Variant::INT, "mode", "set_mode", &AudioEffectDistortion::set_mode, "get_mode", &AudioEffectDistortion::get_mode, PROPERTY_HINT_ENUM, "Clip,ATan,LoFi,Overdrive,Wave Shape");
	BIND_EFFECT_FLOAT(AudioEffectDistortion, pre_gain, "-60,60,0.01,suffix:dB");
	BIND_EFFECT_FLOAT(AudioEffectDistortion, keep_hf_hz, "1,20500,1,suffix:Hz");
	BIND_EFFECT_FLOAT(AudioEffectDistortion, drive, "0,1,0.01");
	BIND_EFFECT_FLOAT(AudioEffectDistortion, post_gain, "-80,24,0.01,suffix:dB");
	const StringName self = get_class_static();
	const StringName mode = type_property_info<Mode>().class_name;
	ClassDB::bind_integer_constant(self, mode, "MODE_CLIP", MODE_CLIP);
	ClassDB::bind_integer_constant(self, mode, "MODE_ATAN", MODE_ATAN);
	ClassDB::bind_integer_constant(self, mode, "MODE_LOFI", MODE_LOFI);
	ClassDB::bind_integer_constant(self, mode, "MODE_OVERDRIVE", MODE_OVERDRIVE);
	ClassDB::bind_integer_constant(self, mode, "MODE_WAVESHAPE", MODE_WAVESHAPE);
}
