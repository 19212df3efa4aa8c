#include "servers/audio/effects/audio_biquad_filter.h"

#include <cmath>

static constexpr double BIQUAD_TAU = 6.283185307179586;
static constexpr double BIQUAD_LN2 = 0.6931471805599453;

void AudioBiquadFilter::compute_coefficients(Coeffs *r_coeffs) const {
	const float limit = float(int(sampling_rate * 0.5f + 512.0f));
	double fc = cutoff > limit ? limit : cutoff;
	if (fc <= 1.0) {
		fc = 1.0;
	}
	double omega = fc * BIQUAD_TAU / sampling_rate;
	const double s = std::sin(omega);
	const double k = std::cos(omega);

	double q = resonance > 0 ? double(resonance) : 0.0001;
	if (mode == MODE_PEAK) {
		q *= 3.0;
	} else if (mode == MODE_BAND_PASS) {
		q += q;
	}
	double a = gain < 0.001f ? 0.001 : double(gain);
	if (stages > 1) {
		if (q > 1.0) {
			q = std::pow(q, 1.0 / stages);
		}
		a = std::pow(a, 1.0 / (stages + 1));
	}

	double alpha = s / (2.0 * q);
	double a0 = 1.0 + alpha;
	double b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
	switch (mode) {
	case MODE_BAND_PASS:
		b0 = alpha * std::sqrt(q + 1);
		b1 = 0;
		b2 = -alpha * std::sqrt(q + 1);
		a1 = -2.0 * k;
		a2 = 1.0 - alpha;
		break;
	case MODE_HIGH_PASS:
		b0 = (1.0 + k) * 0.5;
		b1 = -(1.0 + k);
		b2 = (1.0 + k) * 0.5;
		a1 = -2.0 * k;
		a2 = 1.0 - alpha;
		break;
	case MODE_LOW_PASS:
		b0 = (1.0 - k) * 0.5;
		b1 = 1.0 - k;
		b2 = (1.0 - k) * 0.5;
		a1 = -2.0 * k;
		a2 = 1.0 - alpha;
		break;
	case MODE_NOTCH:
		b0 = 1.0;
		b1 = -2.0 * k;
		b2 = 1.0;
		a1 = -2.0 * k;
		a2 = 1.0 - alpha;
		break;
	case MODE_PEAK:
		b0 = 1.0 + alpha * a;
		b1 = -2.0 * k;
		b2 = 1.0 - alpha * a;
		a1 = -2.0 * k;
		a2 = 1.0 - alpha / a;
		break;
	case MODE_BAND_LIMIT: {
		// The resonance is the lower edge in Hz here.
		const double centre = double(cutoff + resonance) * 0.5;
		const double bw = (std::log(centre) - std::log(double(resonance))) / BIQUAD_LN2;
		omega = centre * BIQUAD_TAU / sampling_rate;
		alpha = std::sin(omega) * std::sinh(((bw * 0.34657359027997264) * omega) / std::sin(omega));
		a0 = 1.0 + alpha;
		b0 = alpha;
		b1 = 0;
		b2 = -alpha;
		a1 = -2.0 * std::cos(omega);
		a2 = 1.0 - alpha;
	} break;
	case MODE_LOW_SHELF:
	case MODE_HIGH_SHELF: {
		double sq = std::sqrt(q);
		if (sq <= 0) {
			sq = 0.001;
		}
		const double beta = std::sqrt(a) / sq;
		if (mode == MODE_LOW_SHELF) {
			b0 = a * ((a + 1) - (a - 1) * k + beta * s);
			b1 = 2.0 * a * ((a - 1) - (a + 1) * k);
			b2 = a * ((a + 1) - (a - 1) * k - beta * s);
			a0 = (a + 1) + (a - 1) * k + beta * s;
			a1 = -2.0 * ((a - 1) + (a + 1) * k);
			a2 = (a + 1) + (a - 1) * k - beta * s;
		} else {
			b0 = a * ((a + 1) + (a - 1) * k + beta * s);
			b1 = -2.0 * a * ((a - 1) + (a + 1) * k);
			b2 = a * ((a + 1) + (a - 1) * k - beta * s);
			a0 = (a + 1) - (a - 1) * k + beta * s;
			a1 = 2.0 * ((a - 1) - (a + 1) * k);
			a2 = (a + 1) - (a - 1) * k - beta * s;
		}
	} break;
	}

	r_coeffs->b0 = b0 / a0;
	r_coeffs->b1 = b1 / a0;
	r_coeffs->b2 = b2 / a0;
	r_coeffs->a1 = a1 / (0.0 - a0);
	r_coeffs->a2 = a2 / (0.0 - a0);
}

void AudioBiquadFilter::Stage::update_coefficients() {
	if (filter) {
		filter->compute_coefficients(&coeffs);
	}
}
