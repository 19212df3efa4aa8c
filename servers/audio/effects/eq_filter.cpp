#include "servers/audio/effects/eq_filter.h"

#include "core/error/error_macros.h"

#include <cmath>
#include <iterator>

static constexpr double EQ_LN2 = 0.6931471805599453;
static constexpr double EQ_TAU = 6.283185307179586;

void EQFilter::set_mix_rate(float p_mix_rate) {
	mix_rate = p_mix_rate;
	recalculate_band_coefficients();
}

void EQFilter::set_preset(int p_preset) {
	struct PresetTable {
		const double *freqs;
		int count;
	};
	static const double bands_6[] = {32, 100, 320, 1000, 3200, 10000};
	static const double bands_8[] = {32, 72, 192, 512, 1200, 3000, 7500, 16000};
	static const double bands_10[] = {31.25, 62.5, 125, 250, 500, 1000, 2000, 4000, 8000, 16000};
	static const double bands_21[] = {22, 32, 44, 63, 90, 125, 175, 250, 350, 500, 700, 1000, 1400, 2000, 2800, 4000, 5600, 8000, 11000, 16000, 22000};
	static const double bands_31[] = {20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000};
	static const PresetTable presets[] = {
	    {bands_6, int(std::size(bands_6))},
	    {bands_8, int(std::size(bands_8))},
	    {bands_10, int(std::size(bands_10))},
	    {bands_21, int(std::size(bands_21))},
	    {bands_31, int(std::size(bands_31))},
	};
	band.clear();
	if (p_preset >= 0 && p_preset < int(std::size(presets))) {
		// Every listed frequency is exact in single precision.
		for (int i = 0; i < presets[p_preset].count; i++) {
			Band b;
			b.freq = float(presets[p_preset].freqs[i]);
			band.push_back(b);
		}
	}
	recalculate_band_coefficients();
}

float EQFilter::get_band_frequency(int p_band) const {
	ERR_FAIL_INDEX_V(p_band, band.size(), 0.0f);
	return band[p_band].freq;
}

EQFilter::BandProcessor EQFilter::get_band_processor(int p_band) const {
	BandProcessor processor;
	ERR_FAIL_INDEX_V(p_band, band.size(), processor);
	processor.c1 = band[p_band].c1;
	processor.c2 = band[p_band].c2;
	processor.c3 = band[p_band].c3;
	return processor;
}

void EQFilter::recalculate_band_coefficients() {
	auto log2_neighbour = [](float p_freq) { return double(std::log(p_freq)) / EQ_LN2; };
	const int count = band.size();
	for (int i = 0; i < count; i++) {
		const double f = band[i].freq;
		const double own = std::log(f) / EQ_LN2;
		double w;
		if (i == 0) {
			w = log2_neighbour(band[i + 1].freq) - own;
		} else if (i == count - 1) {
			w = own - log2_neighbour(band[i - 1].freq);
		} else {
			w = ((log2_neighbour(band[i + 1].freq) - own) + (own - log2_neighbour(band[i - 1].freq))) * 0.5;
		}
		const double fl = std::round(f / std::pow(2.0, w * 0.5));
		const double th = f * EQ_TAU / double(mix_rate);
		const double thl = fl * EQ_TAU / double(mix_rate);

		const double g = 0.5000000000000001;
		const double cos_th = std::cos(th);
		const double cos_thl = std::cos(thl);
		const double sin_thl = std::sin(thl);
		const double a = ((g * cos_th * cos_th - (2 * g * cos_thl) * cos_th) + g) - sin_thl * sin_thl;
		const double b = sin_thl * sin_thl + (((2 * g * cos_thl * cos_thl + g * cos_th * cos_th) - (2 * g * cos_thl) * cos_th) - g);
		const double c = (((g / 4) * cos_th * cos_th + ((-g / 2) * cos_thl) * cos_th) + g / 4) + (-0.25) * sin_thl * sin_thl;

		const double d = b * b + (-4 * a) * c;
		const int roots = (2 * a == 0.0 || d < 0) ? 0 : 1;
		ERR_CONTINUE(roots == 0);
		const double r = (std::sqrt(d) - b) / (2 * a);
		Band &target = band.write[i];
		target.c1 = float(2 * ((0.5 - r) * 0.5));
		target.c2 = float(2 * r);
		target.c3 = float(2 * (0.5 + r) * cos_th);
	}
}
