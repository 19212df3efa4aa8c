#pragma once

// A feed-forward peak compressor with a hard knee, driven by its own input
// or by another bus (side chain).

#include "servers/audio/audio_effect.h"

class AudioEffectCompressor;

class AudioEffectCompressorInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectCompressorInstance, AudioEffectInstance);
	friend class AudioEffectCompressor;

	Ref<AudioEffectCompressor> effect;
	float envelope_db = 0.0f; // smoothed excess over the threshold
	int channel_index = -1;   // stereo pair on the bus; -1 until placed

public:
	void set_channel_index(int p_index) { channel_index = p_index; }
	int get_channel_index() const { return channel_index; }
	float get_envelope_db() const { return envelope_db; }
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
};

class AudioEffectCompressor : public AudioEffect {
	VNCLASS(AudioEffectCompressor, AudioEffect);
	friend class AudioEffectCompressorInstance;

	float threshold = 0.0f; // dB
	float ratio = 4.0f;
	float gain = 0.0f;         // dB
	float attack_us = 20.0f;   // microseconds
	float release_ms = 250.0f; // milliseconds
	float mix = 1.0f;
	StringName sidechain;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;

	void set_threshold(float p_threshold) { threshold = p_threshold; }
	float get_threshold() const { return threshold; }
	void set_ratio(float p_ratio) { ratio = p_ratio; }
	float get_ratio() const { return ratio; }
	void set_gain(float p_gain) { gain = p_gain; }
	float get_gain() const { return gain; }
	void set_attack_us(float p_attack_us) { attack_us = p_attack_us; }
	float get_attack_us() const { return attack_us; }
	void set_release_ms(float p_release_ms) { release_ms = p_release_ms; }
	float get_release_ms() const { return release_ms; }
	void set_mix(float p_mix) { mix = p_mix; }
	float get_mix() const { return mix; }
	void set_sidechain(const StringName &p_sidechain);
	StringName get_sidechain() const { return sidechain; }
};
