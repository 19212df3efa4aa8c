#pragma once

// The band bank of the equalizers: centre frequencies from a preset and, per
// band, three coefficients of a band filter computed from its neighbours.

#include "core/templates/vector.h"

class EQFilter {
public:
	enum Preset {
		PRESET_6_BANDS,
		PRESET_8_BANDS,
		PRESET_10_BANDS,
		PRESET_21_BANDS,
		PRESET_31_BANDS,
	};

	struct Band {
		float freq = 0.0f; // Hz
		float c1 = 0.0f;
		float c2 = 0.0f;
		float c3 = 0.0f;
	};

	class BandProcessor {
		friend class EQFilter;
		float c1 = 0.0f, c2 = 0.0f, c3 = 0.0f;
		float x1 = 0.0f, x2 = 0.0f;
		float y1 = 0.0f, y2 = 0.0f;

	public:
		_FORCE_INLINE_ float process_one(float p_x) {
			const float y = (c1 * (p_x - x2) + c3 * y1) - c2 * y2;
			x2 = x1;
			x1 = p_x;
			y2 = y1;
			y1 = y;
			return y;
		}
	};

private:
	Vector<Band> band;
	float mix_rate = 44100.0f; // Hz

public:
	void set_mix_rate(float p_mix_rate);
	float get_mix_rate() const { return mix_rate; }
	void set_preset(int p_preset);
	int get_band_count() const { return band.size(); }
	float get_band_frequency(int p_band) const;
	BandProcessor get_band_processor(int p_band) const;
	const Band &get_band(int p_band) const { return band[p_band]; }
	void recalculate_band_coefficients();
};
