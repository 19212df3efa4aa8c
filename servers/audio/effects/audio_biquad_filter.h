#pragma once

// The software biquad shared by the filter effects and the mix step's
// per-playback high shelf: settings, normalised coefficients and the running
// state of one section.

#include "core/typedefs.h"

class AudioBiquadFilter {
public:
	enum Mode {
		MODE_BAND_PASS,
		MODE_HIGH_PASS,
		MODE_LOW_PASS,
		MODE_NOTCH,
		MODE_PEAK,
		MODE_BAND_LIMIT,
		MODE_LOW_SHELF,
		MODE_HIGH_SHELF,
	};

	// y = b0*x + b1*x1 + b2*x2 + a1*y1 + a2*y2: the feedback terms carry
	// their sign already.
	struct Coeffs {
		double a1 = 0.0;
		double a2 = 0.0;
		double b0 = 0.0;
		double b1 = 0.0;
		double b2 = 0.0;
	};

	struct Stage {
		const AudioBiquadFilter *filter = nullptr;
		Coeffs coeffs;
		float y1 = 0.0f;
		float y2 = 0.0f;
		float x1 = 0.0f;
		float x2 = 0.0f;
		// Per-sample steps the mix step adds while it glides the coefficients.
		Coeffs incr;

		void set_filter(const AudioBiquadFilter *p_filter) { filter = p_filter; }
		void update_coefficients();
		float process_sample(float p_x) {
			const double y = coeffs.b0 * p_x + coeffs.b1 * x1 + coeffs.b2 * x2 + coeffs.a1 * y1 + coeffs.a2 * y2;
			const float out = float(y);
			x2 = x1;
			x1 = p_x;
			y2 = y1;
			y1 = out;
			return out;
		}
	};

private:
	float cutoff = 5000.0f; // Hz
	float resonance = 0.5f;
	float gain = 1.0f;              // linear
	float sampling_rate = 44100.0f; // Hz
	int stages = 1;
	Mode mode = MODE_LOW_PASS;

public:
	void set_mode(Mode p_mode) { mode = p_mode; }
	void set_cutoff(float p_cutoff) { cutoff = p_cutoff; }
	void set_resonance(float p_resonance) { resonance = p_resonance; }
	void set_gain(float p_gain) { gain = p_gain; }
	void set_sampling_rate(float p_rate) { sampling_rate = p_rate; }
	void set_stages(int p_stages) { stages = p_stages; }
	Mode get_mode() const { return mode; }
	float get_cutoff() const { return cutoff; }
	float get_resonance() const { return resonance; }
	float get_gain() const { return gain; }
	float get_sampling_rate() const { return sampling_rate; }
	int get_stages() const { return stages; }

	void compute_coefficients(Coeffs *r_coeffs) const;
};
