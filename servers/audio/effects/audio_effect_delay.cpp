#include "servers/audio/effects/audio_effect_delay.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

#include <cmath>

static float _delay_mix_rate() {
	AudioServer *server = AudioServer::get_singleton();
	return server ? server->get_mix_rate() : 44100.0f;
}

void AudioEffectDelayInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	int done = 0;
	while (done < p_frame_count) {
		const int n = MIN(p_frame_count - done, 256);
		_process_chunk(p_src_frames + done, p_dst_frames + done, n);
		done += n;
	}
}

void AudioEffectDelayInstance::_process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectDelay *fx = effect.ptr();
	const double sr = _delay_mix_rate();
	const double t1 = fx->tap1_active ? double(std::exp(fx->tap1_level_db * 0.115129255f)) : 0.0;
	const double t2 = fx->tap2_active ? double(std::exp(fx->tap2_level_db * 0.115129255f)) : 0.0;
	const float fl = fx->feedback_active ? std::exp(fx->feedback_level_db * 0.115129255f) : 0.0f;
	const double c = std::exp(double(fx->feedback_lowpass) * -6.283185307179586 / sr);
	const float cf = float(c);
	const float ic = 1.0f - cf;
	auto left = [](double p_pan) { return CLAMP(1.0 - p_pan, 0.0, 1.0); };
	auto right = [](double p_pan) { return CLAMP(1.0 + p_pan, 0.0, 1.0); };
	const float g1l = float(t1 * left(fx->tap1_pan));
	const float g1r = float(t1 * right(fx->tap1_pan));
	const float g2l = float(t2 * left(fx->tap2_pan));
	const float g2r = float(t2 * right(fx->tap2_pan));
	const uint32_t d1 = uint32_t(int64_t(double(fx->tap1_delay_ms) / 1000.0 * sr));
	const uint32_t d2 = uint32_t(int64_t(double(fx->tap2_delay_ms) / 1000.0 * sr));
	const uint32_t df = uint32_t(int64_t(double(fx->feedback_delay_ms) / 1000.0 * sr));
	// A feedback delay longer than the ring (the setter takes any value)
	// must not walk the feedback slot out of the ring.
	const uint32_t feedback_length = uint32_t(feedback_ring.size());
	AudioFrame *r = ring.ptrw();
	AudioFrame *fr = feedback_ring.ptrw();
	const float dry = fx->dry;

	for (int j = 0; j < p_frame_count; j++) {
		const AudioFrame x = p_src_frames[j];
		r[ring_pos & ring_mask] = x;
		const AudioFrame a = r[(ring_pos - d1) & ring_mask];
		const AudioFrame b = r[(ring_pos - d2) & ring_mask];
		const AudioFrame f = fr[feedback_pos];
		AudioFrame out;
		out.left = dry * x.left + a.left * g1l + b.left * g2l + f.left;
		out.right = dry * x.right + a.right * g1r + b.right * g2r + f.right;
		feedback_state.left = audio_undenormalize(ic * (fl * out.left) + cf * feedback_state.left);
		feedback_state.right = audio_undenormalize(ic * (fl * out.right) + cf * feedback_state.right);
		fr[feedback_pos] = feedback_state;
		p_dst_frames[j] = out;
		ring_pos++;
		feedback_pos++;
		if (feedback_pos >= df || feedback_pos >= feedback_length) {
			feedback_pos = 0;
		}
	}
}

Ref<AudioEffectInstance> AudioEffectDelay::instantiate() {
	Ref<AudioEffectDelayInstance> instance = Ref<AudioEffectDelayInstance>::instantiate();
	instance->effect = Ref<AudioEffectDelay>(this);
	const int n = int(_delay_mix_rate() * 3.1f);
	int bits = 0;
	for (int v = n; v >= 1; v >>= 1) {
		bits++;
	}
	instance->ring.resize(1 << bits);
	instance->ring.fill(AudioFrame());
	instance->feedback_ring.resize(1 << bits);
	instance->feedback_ring.fill(AudioFrame());
	instance->ring_mask = uint32_t((1 << bits) - 1);
	return instance.ptr();
}

void AudioEffectDelay::_bind_methods() {
	const StringName self = get_class_static();
	typedef AudioEffectDelay D;
	BIND_EFFECT_FLOAT(D, dry, "0,1,0.01");
	ClassDB::add_property_group(self, "Tap 1", "tap1_");
	bind_effect_property<D>(Variant::BOOL, "tap1_active", "set_tap1_active", &D::set_tap1_active, "is_tap1_active", &D::is_tap1_active);
	BIND_EFFECT_FLOAT(D, tap1_delay_ms, "0,1500,1,suffix:ms");
	BIND_EFFECT_FLOAT(D, tap1_level_db, "-60,0,0.01,suffix:dB");
	BIND_EFFECT_FLOAT(D, tap1_pan, "-1,1,0.01");
	ClassDB::add_property_group(self, "Tap 2", "tap2_");
	bind_effect_property<D>(Variant::BOOL, "tap2_active", "set_tap2_active", &D::set_tap2_active, "is_tap2_active", &D::is_tap2_active);
	BIND_EFFECT_FLOAT(D, tap2_delay_ms, "0,1500,1,suffix:ms");
	BIND_EFFECT_FLOAT(D, tap2_level_db, "-60,0,0.01,suffix:dB");
	BIND_EFFECT_FLOAT(D, tap2_pan, "-1,1,0.01");
	ClassDB::add_property_group(self, "Feedback", "feedback_");
	bind_effect_property<D>(Variant::BOOL, "feedback_active", "set_feedback_active", &D::set_feedback_active, "is_feedback_active", &D::is_feedback_active);
	BIND_EFFECT_FLOAT(D, feedback_delay_ms, "0,1500,1,suffix:ms");
	BIND_EFFECT_FLOAT(D, feedback_level_db, "-60,0,0.01,suffix:dB");
	BIND_EFFECT_FLOAT(D, feedback_lowpass, "1,16000,1");
}
