#include "servers/audio/effects/audio_effect_reverb.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

void AudioEffectReverbInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectReverb *fx = effect.ptr();
	for (ReverbProcessor &r : channel_reverbs) {
		r.set_predelay_msec(fx->predelay_msec);
		r.set_predelay_feedback(fx->predelay_feedback);
		r.set_hpf(fx->hpf);
		r.set_room_size(fx->room_size);
		r.set_damping(fx->damping);
		r.set_spread(fx->spread);
		r.set_wet(fx->wet);
		r.set_dry(fx->dry);
	}
	int at = 0;
	while (at < p_frame_count) {
		const int n = MIN(p_frame_count - at, int(ReverbProcessor::INPUT_BUFFER_MAX_SIZE));
		for (int i = 0; i < n; i++) {
			scratch_in[i] = p_src_frames[at + i].left;
		}
		channel_reverbs[0].process(scratch_in, scratch_out, n);
		for (int i = 0; i < n; i++) {
			p_dst_frames[at + i].left = scratch_out[i];
			scratch_in[i] = p_src_frames[at + i].right;
		}
		channel_reverbs[1].process(scratch_in, scratch_out, n);
		for (int i = 0; i < n; i++) {
			p_dst_frames[at + i].right = scratch_out[i];
		}
		at += n;
	}
}

Ref<AudioEffectInstance> AudioEffectReverb::instantiate() {
	Ref<AudioEffectReverbInstance> instance = Ref<AudioEffectReverbInstance>::instantiate();
	AudioServer *server = AudioServer::get_singleton();
	const float rate = server ? server->get_mix_rate() : 44100.0f;
	instance->channel_reverbs[0].set_mix_rate(rate);
	instance->channel_reverbs[0].set_spread_base(0.0f);
	instance->channel_reverbs[1].set_mix_rate(rate);
	instance->channel_reverbs[1].set_spread_base(0.000521f);
	instance->effect = Ref<AudioEffectReverb>(this);
	return instance.ptr();
}

void AudioEffectReverb::set_predelay_feedback(float p_feedback) {
	predelay_feedback = CLAMP(p_feedback, 0.0f, 0.98f);
}

void AudioEffectReverb::_bind_methods() {
	const StringName self = get_class_static();
	typedef AudioEffectReverb R;
	ClassDB::add_property_group(self, "Predelay", "predelay_");
	BIND_EFFECT_FLOAT(R, predelay_msec, "20,500,1,suffix:ms");
	BIND_EFFECT_FLOAT(R, predelay_feedback, "0,0.98,0.01");
	ClassDB::add_property_group(self, "", "");
	BIND_EFFECT_FLOAT(R, room_size, "0,1,0.01");
	BIND_EFFECT_FLOAT(R, damping, "0,1,0.01");
	BIND_EFFECT_FLOAT(R, spread, "0,1,0.01");
	bind_effect_property<R>(Variant::FLOAT, "hipass", "set_hpf", &R::set_hpf, "get_hpf", &R::get_hpf, PROPERTY_HINT_RANGE, "0,1,0.01");
	BIND_EFFECT_FLOAT(R, dry, "0,1,0.01");
	BIND_EFFECT_FLOAT(R, wet, "0,1,0.01");
}
