#pragma once

// Up to four chorus voices: each reads the recent input at a delay that a
// sine moves around its base, low-passes it and pans it into the output.

#include "servers/audio/audio_effect.h"

class AudioEffectChorus;

class AudioEffectChorusInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectChorusInstance, AudioEffectInstance);
	friend class AudioEffectChorus;

	static constexpr int MAX_VOICES = 4;

	Ref<AudioEffectChorus> effect;
	Vector<AudioFrame> ring;
	uint32_t ring_pos = 0;
	uint32_t ring_mask = 0;
	AudioFrame voice_filter[MAX_VOICES];
	uint64_t voice_phase[MAX_VOICES] = {}; // 1/65536 cycle

	void _process_chunk(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count);

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	int get_ring_length() const { return ring.size(); }
};

class AudioEffectChorus : public AudioEffect {
	VNCLASS(AudioEffectChorus, AudioEffect);
	friend class AudioEffectChorusInstance;

public:
	static constexpr int MAX_VOICES = 4;

private:
	struct Voice {
		float delay_ms;
		float rate_hz;
		float depth_ms;
		float level_db;
		float cutoff_hz;
		float pan;
	};
	Voice voices[MAX_VOICES] = {
	    {15.0f, 0.8f, 2.0f, 0.0f, 8000.0f, -0.5f},
	    {20.0f, 1.2f, 3.0f, 0.0f, 8000.0f, 0.5f},
	    {12.0f, 1.0f, 0.0f, 0.0f, 16000.0f, 0.0f},
	    {12.0f, 1.0f, 0.0f, 0.0f, 16000.0f, 0.0f},
	};
	int voice_count = 2;
	float wet = 0.5f;
	float dry = 1.0f;

	float _get_field(int p_voice, float Voice::*p_field) const;
	void _set_field(int p_voice, float Voice::*p_field, float p_value);

protected:
	static void _bind_methods();
	void _validate_property(PropertyInfo &p_property) const;

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_voice_count(int p_voices);
	int get_voice_count() const { return voice_count; }
	void set_voice_delay_ms(int p_voice, float p_ms);
	float get_voice_delay_ms(int p_voice) const;
	void set_voice_rate_hz(int p_voice, float p_hz);
	float get_voice_rate_hz(int p_voice) const;
	void set_voice_depth_ms(int p_voice, float p_ms);
	float get_voice_depth_ms(int p_voice) const;
	void set_voice_level_db(int p_voice, float p_db);
	float get_voice_level_db(int p_voice) const;
	void set_voice_cutoff_hz(int p_voice, float p_hz);
	float get_voice_cutoff_hz(int p_voice) const;
	void set_voice_pan(int p_voice, float p_pan);
	float get_voice_pan(int p_voice) const;
	void set_wet(float p_wet) { wet = p_wet; }
	float get_wet() const { return wet; }
	void set_dry(float p_dry) { dry = p_dry; }
	float get_dry() const { return dry; }
};
