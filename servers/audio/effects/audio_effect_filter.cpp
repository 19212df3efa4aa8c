#include "servers/audio/effects/audio_effect_filter.h"

#include "servers/audio/audio_server.h"
#include "servers/audio/effects/audio_effect_bind.h"

#include <cmath>

AudioEffectFilterInstance::AudioEffectFilterInstance() {
	for (int side = 0; side < 2; side++) {
		for (int i = 0; i < 4; i++) {
			filter_stages[side][i].set_filter(&filter);
		}
	}
}

void AudioEffectFilterInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const AudioEffectFilter *fx = effect.ptr();
	AudioServer *server = AudioServer::get_singleton();
	filter.set_cutoff(fx->cutoff);
	filter.set_resonance(fx->resonance);
	filter.set_gain(fx->gain);
	filter.set_mode(fx->mode);
	filter.set_stages(int(fx->db) + 1);
	filter.set_sampling_rate(server ? server->get_mix_rate() : 44100.0f);
	for (int side = 0; side < 2; side++) {
		for (int i = 0; i < 4; i++) {
			filter_stages[side][i].update_coefficients();
		}
	}

	const int sections = int(fx->db) + 1;
	const AudioBiquadFilter::Coeffs &c = filter_stages[0][0].coeffs;
	const bool finite = std::isfinite(c.a1) && std::isfinite(c.a2) && std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.b2);
	if (sections < 1 || sections > 4 || !finite) {
		// A slope outside the four choices, or settings without a finite
		// filter (a band limit at 0 Hz): pass the block through rather than
		// leave the destination stale or fill the bus with NaN.
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i] = p_src_frames[i];
		}
		return;
	}
	for (int i = 0; i < p_frame_count; i++) {
		float x = p_src_frames[i].left;
		for (int s = 0; s < sections; s++) {
			x = filter_stages[0][s].process_sample(x);
		}
		p_dst_frames[i].left = x;
	}
	for (int i = 0; i < p_frame_count; i++) {
		float x = p_src_frames[i].right;
		for (int s = 0; s < sections; s++) {
			x = filter_stages[1][s].process_sample(x);
		}
		p_dst_frames[i].right = x;
	}
}

Ref<AudioEffectInstance> AudioEffectFilter::instantiate() {
	Ref<AudioEffectFilterInstance> instance = Ref<AudioEffectFilterInstance>::instantiate();
	instance->effect = Ref<AudioEffectFilter>(this);
	return instance.ptr();
}

void AudioEffectFilter::_bind_methods() {
	bind_effect_property<AudioEffectFilter>(Variant::FLOAT, "cutoff_hz", "set_cutoff", &AudioEffectFilter::set_cutoff, "get_cutoff", &AudioEffectFilter::get_cutoff, PROPERTY_HINT_RANGE, "1,20500,1,suffix:Hz");
	BIND_EFFECT_FLOAT(AudioEffectFilter, resonance, "0,1,0.01");
	BIND_EFFECT_FLOAT(AudioEffectFilter, gain, "0,4,0.01");
	bind_effect_property<AudioEffectFilter>(Variant::INT, "db", "set_db", &AudioEffectFilter::set_db, "get_db", &AudioEffectFilter::get_db, PROPERTY_HINT_ENUM, "6 dB,12 dB,18 dB,24 dB");
	const StringName self = get_class_static();
	const StringName filter_db = type_property_info<FilterDB>().class_name;
	ClassDB::bind_integer_constant(self, filter_db, "FILTER_6DB", FILTER_6DB);
	ClassDB::bind_integer_constant(self, filter_db, "FILTER_12DB", FILTER_12DB);
	ClassDB::bind_integer_constant(self, filter_db, "FILTER_18DB", FILTER_18DB);
	ClassDB::bind_integer_constant(self, filter_db, "FILTER_24DB", FILTER_24DB);
}
