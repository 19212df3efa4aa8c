#pragma once

// Equalizers: a bank of band filters whose outputs are scaled by one gain in
// dB per band and summed. EQ6, EQ10 and EQ21 differ only in the preset.

#include "core/templates/hash_map.h"
#include "servers/audio/audio_effect.h"
#include "servers/audio/effects/eq_filter.h"

class AudioEffectEQ;

class AudioEffectEQInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectEQInstance, AudioEffectInstance);
	friend class AudioEffectEQ;

	Ref<AudioEffectEQ> effect;
	Vector<EQFilter::BandProcessor> bands[2];
	Vector<float> gains; // linear, refreshed every block

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectEQ : public AudioEffect {
	VNCLASS(AudioEffectEQ, AudioEffect);
	friend class AudioEffectEQInstance;

	EQFilter bank;
	Vector<float> gain; // dB per band
	HashMap<StringName, int> band_property_index;
	Vector<String> band_property_names;

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value);
	bool _get(const StringName &p_name, Variant &r_ret) const;
	void _get_property_list(List<PropertyInfo> *p_list) const;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_band_gain_db(int p_band, float p_volume);
	float get_band_gain_db(int p_band) const;
	int get_band_count() const;
	const EQFilter &get_bank() const { return bank; }

	explicit AudioEffectEQ(int p_preset = EQFilter::PRESET_6_BANDS);
};

class AudioEffectEQ6 : public AudioEffectEQ {
	VNCLASS(AudioEffectEQ6, AudioEffectEQ);

public:
	AudioEffectEQ6()
	    : AudioEffectEQ(EQFilter::PRESET_6_BANDS) {}
};

class AudioEffectEQ10 : public AudioEffectEQ {
	VNCLASS(AudioEffectEQ10, AudioEffectEQ);

public:
	AudioEffectEQ10()
	    : AudioEffectEQ(EQFilter::PRESET_10_BANDS) {}
};

class AudioEffectEQ21 : public AudioEffectEQ {
	VNCLASS(AudioEffectEQ21, AudioEffectEQ);

public:
	AudioEffectEQ21()
	    : AudioEffectEQ(EQFilter::PRESET_21_BANDS) {}
};
