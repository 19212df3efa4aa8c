#pragma once

// Sweeps notches through the spectrum: six first-order all-pass stages per
// channel whose shared coefficient follows a sine oscillator between two
// frequencies, with feedback, added to the dry signal.

#include "servers/audio/audio_effect.h"

class AudioEffectPhaser;

class AudioEffectPhaserInstance : public AudioEffectInstance {
	VNCLASS(AudioEffectPhaserInstance, AudioEffectInstance);
	friend class AudioEffectPhaser;

	struct AllpassStage {
		float coefficient = 0.0f;
		float state = 0.0f;

		float process(float p_x) {
			const float y = state - coefficient * p_x;
			state = p_x + coefficient * y;
			return y;
		}
	};

	Ref<AudioEffectPhaser> effect;
	float lfo_phase = 0.0f; // radians, in [0, 2 pi)
	float last_output[2] = {};
	AllpassStage allpass[2][6];

public:
	void process(const AudioFrame *p_src_frames, AudioFrame *p_dst_frames, int p_frame_count) override;
	float get_lfo_phase() const { return lfo_phase; }
	float get_coefficient() const { return allpass[0][0].coefficient; }
};

class AudioEffectPhaser : public AudioEffect {
	VNCLASS(AudioEffectPhaser, AudioEffect);
	friend class AudioEffectPhaserInstance;

	float range_min_hz = 440.0f;
	float range_max_hz = 1600.0f;
	float rate_hz = 0.5f;
	float feedback = 0.7f;
	float depth = 1.0f;

protected:
	static void _bind_methods();

public:
	Ref<AudioEffectInstance> instantiate() override;
	void set_range_min_hz(float p_hz) { range_min_hz = p_hz; }
	float get_range_min_hz() const { return range_min_hz; }
	void set_range_max_hz(float p_hz) { range_max_hz = p_hz; }
	float get_range_max_hz() const { return range_max_hz; }
	void set_rate_hz(float p_hz) { rate_hz = p_hz; }
	float get_rate_hz() const { return rate_hz; }
	void set_feedback(float p_feedback) { feedback = p_feedback; }
	float get_feedback() const { return feedback; }
	void set_depth(float p_depth) { depth = p_depth; }
	float get_depth() const { return depth; }
};
