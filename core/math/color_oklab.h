#pragma once

// Perceptual colour spaces built on Oklab: OKHSL and OKHSV to and from
// non-linear sRGB. Everything is single precision and side-effect free; the
// colour members call these on every read or write.

class ColorOklab {
public:
	struct RGB {
		float r = 0.0f;
		float g = 0.0f;
		float b = 0.0f;
	};
	struct Lab {
		float L = 0.0f;
		float a = 0.0f;
		float b = 0.0f;
	};
	// Hue as a fraction of a turn; the other two components 0..1.
	struct HSL {
		float h = 0.0f;
		float s = 0.0f;
		float l = 0.0f;
	};
	// Lightness and chroma of the most saturated colour of a hue.
	struct LC {
		float L = 0.0f;
		float C = 0.0f;
	};
	// (C / L, C / (1 - L)) of a cusp.
	struct ST {
		float S = 0.0f;
		float T = 0.0f;
	};
	struct Cs {
		float C_0 = 0.0f;
		float C_mid = 0.0f;
		float C_max = 0.0f;
	};

	static RGB okhsl_to_srgb(float p_h, float p_s, float p_l);
	// h and s are NaN for a non-black colour whose chroma is exactly 0.
	static HSL srgb_to_okhsl(float p_r, float p_g, float p_b);
	static RGB okhsv_to_srgb(float p_h, float p_s, float p_v);

	static Lab linear_srgb_to_oklab(const RGB &p_c);
	static RGB oklab_to_linear_srgb(const Lab &p_c);
	static float toe(float p_x);
	static float toe_inv(float p_x);
	// p_a, p_b: a unit hue direction.
	static float compute_max_saturation(float p_a, float p_b);
	static LC find_cusp(float p_a, float p_b);
	static ST get_ST_mid(float p_a, float p_b);
	static ST to_ST(const LC &p_cusp);
	static float find_gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const LC &p_cusp);
	static Cs get_Cs(float p_L, float p_a, float p_b);

	// The IEC 61966-2-1 transfer as used inside these conversions (the linear
	// branch includes the breakpoint).
	static float srgb_transfer(float p_x);
	static float srgb_transfer_inv(float p_x);
};
