#pragma once

// Biquad filter effects: one to four identical sections per channel; the
// subclasses fix the response type.

#include "servers/audio/audio_effect.h"
#include "servers/audio/effects/audio_biquad_filter.h"

class AudioEffectFilter;

class AudioEffectFilterInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectFilterInstance, AudioEffectInstance);
	friend class AudioEffectFilter;

	Ref<AudioEffectFilter> effect;
	AudioBiquadFilter filter;
	AudioBiquadFilter::Stage filter_stages[2][4];

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	AudioEffectFilterInstance();
};

class AudioEffectFilter : public AudioEffect {
	VNCLASS(AudioEffectFilter, AudioEffect);
	friend class AudioEffectFilterInstance;

public:
	enum FilterDB : int32_t {
		FILTER_6DB,
		FILTER_12DB,
		FILTER_18DB,
		FILTER_24DB,
	};

private:
	AudioBiquadFilter::Mode mode;
	float cutoff = 2000.0f; // Hz
	float resonance = 0.5f;
	float gain = 1.0f; // linear, shelves only
	FilterDB db = FILTER_6DB;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_cutoff(float p_freq) { cutoff = p_freq; }
	float get_cutoff() const { return cutoff; }
	void set_resonance(float p_amount) { resonance = p_amount; }
	float get_resonance() const { return resonance; }
	void set_gain(float p_amount) { gain = p_amount; }
	float get_gain() const { return gain; }
	void set_db(FilterDB p_db) { db = p_db; }
	FilterDB get_db() const { return db; }

	explicit AudioEffectFilter(AudioBiquadFilter::Mode p_mode = AudioBiquadFilter::MODE_LOW_PASS)
	    : mode(p_mode) {}
};

#define AUDIO_FILTER_EFFECT(m_class, m_mode)                        \
	class m_class : public AudioEffectFilter {                      \
		VNCLASS(m_class, AudioEffectFilter);                        \
                                                                    \
	public:                                                         \
		m_class() : AudioEffectFilter(AudioBiquadFilter::m_mode) {} \
	};

AUDIO_FILTER_EFFECT(AudioEffectLowPassFilter, MODE_LOW_PASS)
AUDIO_FILTER_EFFECT(AudioEffectHighPassFilter, MODE_HIGH_PASS)
AUDIO_FILTER_EFFECT(AudioEffectBandPassFilter, MODE_BAND_PASS)
AUDIO_FILTER_EFFECT(AudioEffectNotchFilter, MODE_NOTCH)
AUDIO_FILTER_EFFECT(AudioEffectBandLimitFilter, MODE_BAND_LIMIT)
AUDIO_FILTER_EFFECT(AudioEffectLowShelfFilter, MODE_LOW_SHELF)
AUDIO_FILTER_EFFECT(AudioEffectHighShelfFilter, MODE_HIGH_SHELF)

#undef AUDIO_FILTER_EFFECT
