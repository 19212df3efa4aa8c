#include "servers/audio/effects/audio_effect_eq.h"

#include "core/object/class_db.h"
#include "servers/audio/audio_server.h"

#include <cmath>

void AudioEffectEQInstance::process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) {
	const int n = bands[0].size();
	if (n < 1) {
		for (int i = 0; i < p_frame_count; i++) {
			p_dst_frames[i] = AudioFrame(0, 0);
		}
		return;
	}
	float *g = gains.ptrw();
	for (int j = 0; j < n; j++) {
		g[j] = std::exp(effect->gain[j] * 0.115129255f);
	}
	EQFilter::BandProcessor *left = bands[0].ptrw();
	EQFilter::BandProcessor *right = bands[1].ptrw();
	for (int i = 0; i < p_frame_count; i++) {
		float l = 0.0f;
		float r = 0.0f;
		for (int j = 0; j < n; j++) {
			l += left[j].process_one(p_src_frames[i].left) * g[j];
			r += right[j].process_one(p_src_frames[i].right) * g[j];
		}
		p_dst_frames[i] = AudioFrame(l, r);
	}
}

AudioEffectEQ::AudioEffectEQ(int p_preset) {
	AudioServer *server = AudioServer::get_singleton();
	bank.set_mix_rate(server ? server->get_mix_rate() : 44100.0f);
	bank.set_preset(p_preset);
	gain.resize(bank.get_band_count());
	for (int i = 0; i < gain.size(); i++) {
		gain.write[i] = 0.0f;
		const String name = "band_db/" + String::itos(int(bank.get_band_frequency(i))) + "_hz";
		band_property_index[name] = i;
		band_property_names.push_back(name);
	}
}

Ref<AudioEffectInstance> AudioEffectEQ::instantiate() {
	Ref<AudioEffectEQInstance> instance = Ref<AudioEffectEQInstance>::instantiate();
	instance->effect = Ref<AudioEffectEQ>(this);
	instance->gains.resize(bank.get_band_count());
	for (int side = 0; side < 2; side++) {
		for (int j = 0; j < bank.get_band_count(); j++) {
			instance->bands[side].push_back(bank.get_band_processor(j));
		}
	}
	return instance.ptr();
}

void AudioEffectEQ::set_band_gain_db(int p_band, float p_volume) {
	ERR_FAIL_INDEX(p_band, gain.size());
	gain.write[p_band] = p_volume;
}

float AudioEffectEQ::get_band_gain_db(int p_band) const {
	ERR_FAIL_INDEX_V(p_band, gain.size(), 0.0f);
	return gain[p_band];
}

int AudioEffectEQ::get_band_count() const {
	return gain.size();
}

bool AudioEffectEQ::_set(const StringName &p_name, const Variant &p_value) {
	const int *index = band_property_index.getptr(p_name);
	if (!index) {
		return false;
	}
	set_band_gain_db(*index, float(p_value));
	return true;
}

bool AudioEffectEQ::_get(const StringName &p_name, Variant &r_ret) const {
	const int *index = band_property_index.getptr(p_name);
	if (!index) {
		return false;
	}
	r_ret = get_band_gain_db(*index);
	return true;
}

void AudioEffectEQ::_get_property_list(List<PropertyInfo> *p_list) const {
	for (const String &name : band_property_names) {
		p_list->push_back(PropertyInfo(Variant::FLOAT, name, PROPERTY_HINT_RANGE, "-60,24,0.1"));
	}
}

void AudioEffectEQ::_bind_methods() {
	ClassDB::bind_method("set_band_gain_db", &AudioEffectEQ::set_band_gain_db);
	ClassDB::bind_method("get_band_gain_db", &AudioEffectEQ::get_band_gain_db);
	ClassDB::bind_method("get_band_count", &AudioEffectEQ::get_band_count);
}
