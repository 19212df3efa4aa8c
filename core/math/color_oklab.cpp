#include "core/math/color_oklab.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr float OK_K1 = 0.206f;
constexpr float OK_K2 = 0.03f;
constexpr float OK_K3 = (1.0f + OK_K1) / (1.0f + OK_K2);
// OKHSL splits saturation at 0.8: below it chroma follows C_0..C_mid, above it
// C_mid..C_max.
constexpr float OK_MID = 0.8f;
constexpr float OK_MID_INV = 1.25f;
constexpr float OK_ONE_MINUS_MID = 1.0f - OK_MID; // 0.19999999 in single precision.
constexpr float OK_TAU = 6.2831855f;
constexpr float OK_PI = 3.14159265f;

float ok_max3(float p_a, float p_b, float p_c) {
	float m = p_a > p_b ? p_a : p_b;
	return m > p_c ? m : p_c;
}

float ok_min(float p_a, float p_b) {
	return p_a < p_b ? p_a : p_b;
}

} // namespace

float ColorOklab::srgb_transfer(float p_x) {
	return p_x <= 0.0031308f ? 12.92f * p_x : 1.055f * powf(p_x, 0.41666666f) - 0.055f;
}

float ColorOklab::srgb_transfer_inv(float p_x) {
	return p_x > 0.04045f ? powf((p_x + 0.055f) / 1.055f, 2.4f) : p_x / 12.92f;
}

ColorOklab::Lab ColorOklab::linear_srgb_to_oklab(const RGB &p_c) {
	float l = 0.4122214708f * p_c.r + 0.5363325363f * p_c.g + 0.0514459929f * p_c.b;
	float m = 0.2119034982f * p_c.r + 0.6806995451f * p_c.g + 0.1073969566f * p_c.b;
	float s = 0.0883024619f * p_c.r + 0.2817188376f * p_c.g + 0.6299787005f * p_c.b;

	float l_ = cbrtf(l);
	float m_ = cbrtf(m);
	float s_ = cbrtf(s);

	return {
		0.2104542553f * l_ + 0.7936177850f * m_ - 0.0040720468f * s_,
		1.9779984951f * l_ - 2.4285922050f * m_ + 0.4505937099f * s_,
		0.0259040371f * l_ + 0.7827717662f * m_ - 0.8086757660f * s_,
	};
}

ColorOklab::RGB ColorOklab::oklab_to_linear_srgb(const Lab &p_c) {
	float l_ = p_c.L + 0.3963377774f * p_c.a + 0.2158037573f * p_c.b;
	float m_ = p_c.L - 0.1055613458f * p_c.a - 0.0638541728f * p_c.b;
	float s_ = p_c.L - 0.0894841775f * p_c.a - 1.2914855480f * p_c.b;

	float l = l_ * l_ * l_;
	float m = m_ * m_ * m_;
	float s = s_ * s_ * s_;

	return {
		+4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s,
		-1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s,
		-0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s,
	};
}

float ColorOklab::toe(float p_x) {
	return 0.5f * (OK_K3 * p_x - OK_K1 + sqrtf((OK_K3 * p_x - OK_K1) * (OK_K3 * p_x - OK_K1) + 4 * OK_K2 * OK_K3 * p_x));
}

float ColorOklab::toe_inv(float p_x) {
	return (p_x * p_x + OK_K1 * p_x) / (OK_K3 * (p_x + OK_K2));
}

float ColorOklab::compute_max_saturation(float p_a, float p_b) {
	// The channel that leaves the gamut first picks the polynomial fit.
	float k0, k1, k2, k3, k4, wl, wm, ws;
	if (-1.88170328f * p_a - 0.80936493f * p_b > 1) {
		k0 = +1.19086277f;
		k1 = +1.76576728f;
		k2 = +0.59662641f;
		k3 = +0.75515197f;
		k4 = +0.56771245f;
		wl = +4.0767416621f;
		wm = -3.3077115913f;
		ws = +0.2309699292f;
	} else if (1.81444104f * p_a - 1.19445276f * p_b > 1) {
		k0 = +0.73956515f;
		k1 = -0.45954404f;
		k2 = +0.08285427f;
		k3 = +0.12541070f;
		k4 = +0.14503204f;
		wl = -1.2684380046f;
		wm = +2.6097574011f;
		ws = -0.3413193965f;
	} else {
		k0 = +1.35733652f;
		k1 = -0.00915799f;
		k2 = -1.15130210f;
		k3 = -0.50559606f;
		k4 = +0.00692167f;
		wl = -0.0041960863f;
		wm = -0.7034186147f;
		ws = +1.7076147010f;
	}

	float S = k0 + k1 * p_a + k2 * p_b + k3 * p_a * p_a + k4 * p_a * p_b;

	// One Halley step on the channel polynomial.
	float k_l = +0.3963377774f * p_a + 0.2158037573f * p_b;
	float k_m = -0.1055613458f * p_a - 0.0638541728f * p_b;
	float k_s = -0.0894841775f * p_a - 1.2914855480f * p_b;

	float l_ = 1.0f + S * k_l;
	float m_ = 1.0f + S * k_m;
	float s_ = 1.0f + S * k_s;

	float l = l_ * l_ * l_;
	float m = m_ * m_ * m_;
	float s = s_ * s_ * s_;

	float l_dS = 3.0f * k_l * l_ * l_;
	float m_dS = 3.0f * k_m * m_ * m_;
	float s_dS = 3.0f * k_s * s_ * s_;

	float l_dS2 = 6.0f * k_l * k_l * l_;
	float m_dS2 = 6.0f * k_m * k_m * m_;
	float s_dS2 = 6.0f * k_s * k_s * s_;

	float f = wl * l + wm * m + ws * s;
	float f1 = wl * l_dS + wm * m_dS + ws * s_dS;
	float f2 = wl * l_dS2 + wm * m_dS2 + ws * s_dS2;

	S = S - f * f1 / (f1 * f1 - 0.5f * f * f2);
	return S;
}

ColorOklab::LC ColorOklab::find_cusp(float p_a, float p_b) {
	float S_cusp = compute_max_saturation(p_a, p_b);
	RGB rgb_at_max = oklab_to_linear_srgb({ 1, S_cusp * p_a, S_cusp * p_b });
	float L_cusp = cbrtf(1.0f / ok_max3(rgb_at_max.r, rgb_at_max.g, rgb_at_max.b));
	float C_cusp = L_cusp * S_cusp;
	return { L_cusp, C_cusp };
}

ColorOklab::ST ColorOklab::get_ST_mid(float p_a, float p_b) {
	float S = 0.11516993f + 1.0f / (+7.44778970f + 4.15901240f * p_b + p_a * (-2.19557347f + 1.75198401f * p_b + p_a * (-2.13704948f - 10.02301043f * p_b + p_a * (-4.24894561f + 5.38770819f * p_b + 4.69891013f * p_a))));
	float T = 0.11239642f + 1.0f / (+1.61320320f - 0.68124379f * p_b + p_a * (+0.40370612f + 0.90148123f * p_b + p_a * (-0.27087943f + 0.61223990f * p_b + p_a * (+0.00299215f - 0.45399568f * p_b - 0.14661872f * p_a))));
	return { S, T };
}

ColorOklab::ST ColorOklab::to_ST(const LC &p_cusp) {
	return { p_cusp.C / p_cusp.L, p_cusp.C / (1 - p_cusp.L) };
}

float ColorOklab::find_gamut_intersection(float p_a, float p_b, float p_L1, float p_C1, float p_L0, const LC &p_cusp) {
	float t;
	if (((p_L1 - p_L0) * p_cusp.C - (p_cusp.L - p_L0) * p_C1) <= 0.0f) {
		// Below the cusp the gamut edge is a straight line to black.
		t = p_cusp.C * p_L0 / (p_C1 * p_cusp.L + p_cusp.C * (p_L0 - p_L1));
		return t;
	}

	// Above it: intersect with the triangle, then refine on the curved edge.
	t = p_cusp.C * (p_L0 - 1.0f) / (p_C1 * (p_cusp.L - 1.0f) + p_cusp.C * (p_L0 - p_L1));

	float dL = p_L1 - p_L0;
	float dC = p_C1;

	float k_l = +0.3963377774f * p_a + 0.2158037573f * p_b;
	float k_m = -0.1055613458f * p_a - 0.0638541728f * p_b;
	float k_s = -0.0894841775f * p_a - 1.2914855480f * p_b;

	float l_dt = dL + dC * k_l;
	float m_dt = dL + dC * k_m;
	float s_dt = dL + dC * k_s;

	float L = p_L0 * (1.0f - t) + t * p_L1;
	float C = t * p_C1;

	float l_ = L + C * k_l;
	float m_ = L + C * k_m;
	float s_ = L + C * k_s;

	float l = l_ * l_ * l_;
	float m = m_ * m_ * m_;
	float s = s_ * s_ * s_;

	float ldt = 3 * l_dt * l_ * l_;
	float mdt = 3 * m_dt * m_ * m_;
	float sdt = 3 * s_dt * s_ * s_;

	float ldt2 = 6 * l_dt * l_dt * l_;
	float mdt2 = 6 * m_dt * m_dt * m_;
	float sdt2 = 6 * s_dt * s_dt * s_;

	float r = 4.0767416621f * l - 3.3077115913f * m + 0.2309699292f * s - 1;
	float r1 = 4.0767416621f * ldt - 3.3077115913f * mdt + 0.2309699292f * sdt;
	float r2 = 4.0767416621f * ldt2 - 3.3077115913f * mdt2 + 0.2309699292f * sdt2;
	float u_r = r1 / (r1 * r1 - 0.5f * r * r2);
	float t_r = -r * u_r;

	float g = -1.2684380046f * l + 2.6097574011f * m - 0.3413193965f * s - 1;
	float g1 = -1.2684380046f * ldt + 2.6097574011f * mdt - 0.3413193965f * sdt;
	float g2 = -1.2684380046f * ldt2 + 2.6097574011f * mdt2 - 0.3413193965f * sdt2;
	float u_g = g1 / (g1 * g1 - 0.5f * g * g2);
	float t_g = -g * u_g;

	float b = -0.0041960863f * l - 0.7034186147f * m + 1.7076147010f * s - 1;
	float b1 = -0.0041960863f * ldt - 0.7034186147f * mdt + 1.7076147010f * sdt;
	float b2 = -0.0041960863f * ldt2 - 0.7034186147f * mdt2 + 1.7076147010f * sdt2;
	float u_b = b1 / (b1 * b1 - 0.5f * b * b2);
	float t_b = -b * u_b;

	// A channel moving away from its bound never limits the step.
	t_r = u_r >= 0.0f ? t_r : FLT_MAX;
	t_g = u_g >= 0.0f ? t_g : FLT_MAX;
	t_b = u_b >= 0.0f ? t_b : FLT_MAX;

	t += ok_min(t_r, ok_min(t_g, t_b));
	return t;
}

ColorOklab::Cs ColorOklab::get_Cs(float p_L, float p_a, float p_b) {
	LC cusp = find_cusp(p_a, p_b);

	float C_max = find_gamut_intersection(p_a, p_b, p_L, 1, p_L, cusp);
	ST ST_max = to_ST(cusp);

	// Compensates for the curved part of the gamut outline.
	float k = C_max / ok_min((p_L * ST_max.S), (1 - p_L) * ST_max.T);

	float C_mid;
	{
		ST ST_mid = get_ST_mid(p_a, p_b);
		// A soft minimum keeps the chroma smooth across the cusp.
		float C_a = p_L * ST_mid.S;
		float C_b = (1.0f - p_L) * ST_mid.T;
		C_mid = 0.9f * k * sqrtf(sqrtf(1.0f / (1.0f / (C_a * C_a * C_a * C_a) + 1.0f / (C_b * C_b * C_b * C_b))));
	}

	float C_0;
	{
		// Hue-independent average shape.
		float C_a = p_L * 0.4f;
		float C_b = (1.0f - p_L) * 0.8f;
		C_0 = sqrtf(1.0f / (1.0f / (C_a * C_a) + 1.0f / (C_b * C_b)));
	}

	return { C_0, C_mid, C_max };
}

ColorOklab::RGB ColorOklab::okhsl_to_srgb(float p_h, float p_s, float p_l) {
	if (p_l == 1.0f) {
		return { 1.0f, 1.0f, 1.0f };
	} else if (p_l == 0.0f) {
		return { 0.0f, 0.0f, 0.0f };
	}

	float a_ = cosf(OK_TAU * p_h);
	float b_ = sinf(OK_TAU * p_h);
	float L = toe_inv(p_l);

	Cs cs = get_Cs(L, a_, b_);
	float C_0 = cs.C_0;
	float C_mid = cs.C_mid;
	float C_max = cs.C_max;

	float C, t, k_0, k_1, k_2;
	if (p_s < OK_MID) {
		t = OK_MID_INV * p_s;
		k_1 = OK_MID * C_0;
		k_2 = (1.0f - k_1 / C_mid);
		C = t * k_1 / (1.0f - k_2 * t);
	} else {
		t = (p_s - OK_MID) / OK_ONE_MINUS_MID;
		k_0 = C_mid;
		k_1 = OK_ONE_MINUS_MID * C_mid * C_mid * OK_MID_INV * OK_MID_INV / C_0;
		k_2 = (1.0f - (k_1) / (C_max - C_mid));
		C = k_0 + t * k_1 / (1.0f - k_2 * t);
	}

	RGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return { srgb_transfer(rgb.r), srgb_transfer(rgb.g), srgb_transfer(rgb.b) };
}

ColorOklab::HSL ColorOklab::srgb_to_okhsl(float p_r, float p_g, float p_b) {
	if (p_r == 0.0f && p_g == 0.0f && p_b == 0.0f) {
		// Black has no hue; avoids dividing by a zero chroma.
		return { 0.0f, 0.0f, 0.0f };
	}

	Lab lab = linear_srgb_to_oklab({ srgb_transfer_inv(p_r), srgb_transfer_inv(p_g), srgb_transfer_inv(p_b) });

	float C = sqrtf(lab.a * lab.a + lab.b * lab.b);
	float a_ = lab.a / C;
	float b_ = lab.b / C;

	float L = lab.L;
	float h = 0.5f + 0.5f * atan2f(-lab.b, -lab.a) / OK_PI;

	Cs cs = get_Cs(L, a_, b_);
	float C_0 = cs.C_0;
	float C_mid = cs.C_mid;
	float C_max = cs.C_max;

	float s;
	if (C < C_mid) {
		float k_1 = OK_MID * C_0;
		float k_2 = (1.0f - k_1 / C_mid);
		s = OK_MID * C / (k_1 + k_2 * C);
	} else {
		float k_0 = C_mid;
		float k_1 = OK_ONE_MINUS_MID * C_mid * C_mid * OK_MID_INV * OK_MID_INV / C_0;
		float k_2 = (1.0f - (k_1) / (C_max - C_mid));
		s = OK_MID + OK_ONE_MINUS_MID * (C - k_0) / (k_1 + k_2 * (C - k_0));
	}

	float l = toe(L);
	return { h, s, l };
}

ColorOklab::RGB ColorOklab::okhsv_to_srgb(float p_h, float p_s, float p_v) {
	float a_ = cosf(OK_TAU * p_h);
	float b_ = sinf(OK_TAU * p_h);

	ST ST_max = to_ST(find_cusp(a_, b_));
	float S_max = ST_max.S;
	float T_max = ST_max.T;
	float S_0 = 0.5f;
	float k = 1 - S_0 / S_max;

	// L and C as if the gamut were a perfect triangle.
	float L_v = 1 - p_s * S_0 / (S_0 + T_max - T_max * k * p_s);
	float C_v = p_s * T_max * S_0 / (S_0 + T_max - T_max * k * p_s);

	float L = p_v * L_v;
	float C = p_v * C_v;

	// Compensate for the toe and the curved top of the triangle.
	float L_vt = toe_inv(L_v);
	float C_vt = C_v * L_vt / L_v;

	float L_new = toe_inv(L);
	// Zero value is black: the rescale would divide 0 by 0.
	C = L == 0.0f ? 0.0f : C * L_new / L;
	L = L_new;

	RGB rgb_scale = oklab_to_linear_srgb({ L_vt, a_ * C_vt, b_ * C_vt });
	float scale_L = cbrtf(1.0f / ok_max3(rgb_scale.r, rgb_scale.g, rgb_scale.b > 0.0f ? rgb_scale.b : 0.0f));

	L = L * scale_L;
	C = C * scale_L;

	RGB rgb = oklab_to_linear_srgb({ L, C * a_, C * b_ });
	return { srgb_transfer(rgb.r), srgb_transfer(rgb.g), srgb_transfer(rgb.b) };
}
