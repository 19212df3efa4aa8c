#pragma once

// The reverb effect's signal path for one channel: a pre-delay echo, an
// optional high-pass, eight damped comb filters and four all-pass filters
// (Freeverb's tunings, scaled to the mix rate), mixed with the dry signal.

#include "core/typedefs.h"

class ReverbProcessor {
public:
	static constexpr int INPUT_BUFFER_MAX_SIZE = 1024;
	static constexpr int COMB_COUNT = 8;
	static constexpr int ALLPASS_COUNT = 4;

private:
	struct Comb {
		int size = 0;
		float *buffer = nullptr;
		float feedback = 0;
		float damp = 0;
		float damp_h = 0;
		int pos = 0;
		int extra_spread_frames = 0;
	};
	struct AllPass {
		int size = 0;
		float *buffer = nullptr;
		int pos = 0;
		int extra_spread_frames = 0;
	};

	Comb comb[COMB_COUNT];
	AllPass allpass[ALLPASS_COUNT];
	float *input_buffer = nullptr;
	float *echo_buffer = nullptr;
	int echo_buffer_size = 0;
	int echo_buffer_pos = 0;
	float hpf_h1 = 0;
	float hpf_h2 = 0;

	float room_size = 0.8f;
	float damping = 0.5f;
	float wet = 0.0f;
	float dry = 1.0f;
	float mix_rate = 44100.0f;
	float extra_spread_base = 0.0f;
	float extra_spread = 1.0f;
	float predelay = 150.0f;
	float predelay_fb = 0.4f;
	float hpf = 0.0f;

	template <typename L>
	void build_line(L &r_line, float p_tuning, int p_spread_frames) const;
	void configure_buffers();
	void update_parameters();
	void free_buffers();

public:
	void set_room_size(float p_size);
	void set_damping(float p_damping);
	void set_wet(float p_wet) { wet = p_wet; }
	void set_dry(float p_dry) { dry = p_dry; }
	void set_predelay_msec(float p_msec) { predelay = p_msec; }
	void set_predelay_feedback(float p_feedback) { predelay_fb = p_feedback; }
	// Kept within 0..1: a larger spread would run a line past its buffer.
	void set_spread(float p_spread);
	// A rate that is not positive is refused: every coefficient divides by it.
	void set_mix_rate(float p_mix_rate);
	// A negative base is taken as 0: it would shorten a line below its limit.
	void set_spread_base(float p_sec);
	void set_hpf(float p_amount);

	float get_feedback() const { return comb[0].feedback; }
	float get_highpass() const { return hpf; }
	float get_extra_spread() const { return extra_spread; }
	float get_mix_rate() const { return mix_rate; }
	int get_comb_size(int p_index) const { return comb[p_index].size; }

	void process(const float *p_src, float *p_dst, int p_frames);

	ReverbProcessor();
	~ReverbProcessor();
	ReverbProcessor(const ReverbProcessor &) = delete;
	ReverbProcessor &operator=(const ReverbProcessor &) = delete;
};
