#include "core/math/color.h"

#include "core/math/color_oklab.h"
#include "core/string/ustring.h"

#include <cmath>

namespace {

// Round half away from zero and clamp into [0, p_max]; NaN gives 0. The clamp
// keeps an out-of-range channel inside its own field of a packed form.
uint32_t color_quantize(float p_channel, float p_scale, uint32_t p_max) {
	float product = p_channel * p_scale;
	if (!(product > 0.0f)) {
		return 0; // Negative, zero or NaN.
	}
	if (product >= float(p_max)) {
		return p_max;
	}
	return uint32_t(lroundf(product));
}

uint32_t color_8(float p_channel) {
	return color_quantize(p_channel, 255.0f, 255);
}

uint64_t color_16(float p_channel) {
	return color_quantize(p_channel, 65535.0f, 65535);
}

float color_clamp01(float p_v) {
	// NaN passes through, as the in-place setter expects.
	return p_v < 0.0f ? 0.0f : (p_v > 1.0f ? 1.0f : p_v);
}

float color_ok_component(float p_v) {
	return std::isnan(p_v) ? 0.0f : color_clamp01(p_v);
}

bool color_approx(float p_a, float p_b) {
	if (p_a == p_b) {
		return true;
	}
	float tolerance = std::fabs(p_a) * 0.00001f;
	if (tolerance < 0.00001f) {
		tolerance = 0.00001f;
	}
	return std::fabs(p_a - p_b) < tolerance;
}

bool color_identical(float p_a, float p_b) {
	return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b));
}

} // namespace

uint32_t Color::to_rgba32() const {
	return (color_8(r) << 24) | (color_8(g) << 16) | (color_8(b) << 8) | color_8(a);
}

uint32_t Color::to_argb32() const {
	return (color_8(a) << 24) | (color_8(r) << 16) | (color_8(g) << 8) | color_8(b);
}

uint32_t Color::to_abgr32() const {
	return (color_8(a) << 24) | (color_8(b) << 16) | (color_8(g) << 8) | color_8(r);
}

uint64_t Color::to_rgba64() const {
	return (color_16(r) << 48) | (color_16(g) << 32) | (color_16(b) << 16) | color_16(a);
}

uint64_t Color::to_argb64() const {
	return (color_16(a) << 48) | (color_16(r) << 32) | (color_16(g) << 16) | color_16(b);
}

uint64_t Color::to_abgr64() const {
	return (color_16(a) << 48) | (color_16(b) << 32) | (color_16(g) << 16) | color_16(r);
}

Color Color::hex(uint32_t p_hex) {
	// A true division: a reciprocal multiply differs in the last bit for about
	// half the field values.
	float a8 = float(p_hex & 0xff) / 255.0f;
	float b8 = float((p_hex >> 8) & 0xff) / 255.0f;
	float g8 = float((p_hex >> 16) & 0xff) / 255.0f;
	float r8 = float((p_hex >> 24) & 0xff) / 255.0f;
	return Color(r8, g8, b8, a8);
}

Color Color::hex64(uint64_t p_hex) {
	float a16 = float(p_hex & 0xffff) / 65535.0f;
	float b16 = float((p_hex >> 16) & 0xffff) / 65535.0f;
	float g16 = float((p_hex >> 32) & 0xffff) / 65535.0f;
	float r16 = float((p_hex >> 48) & 0xffff) / 65535.0f;
	return Color(r16, g16, b16, a16);
}

Color Color::from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8) {
	return Color(float(p_r8) / 255.0f, float(p_g8) / 255.0f, float(p_b8) / 255.0f, float(p_a8) / 255.0f);
}

Color Color::from_rgbe9995(uint32_t p_rgbe) {
	float rd = float(p_rgbe & 0x1ff);
	float gd = float((p_rgbe >> 9) & 0x1ff);
	float bd = float((p_rgbe >> 18) & 0x1ff);
	int exponent = int(p_rgbe >> 27);
	// Shared exponent with a bias of 15 and 9 mantissa bits.
	float m = ldexpf(1.0f, exponent - 24);
	return Color(rd * m, gd * m, bd * m, 1.0f);
}

Color Color::from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	Color c;
	c.set_from_hsv(p_h, p_s, p_v, p_alpha);
	return c;
}

Color Color::from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	Color c;
	c.set_from_ok_hsl(p_h, p_s, p_l, p_alpha);
	return c;
}

Color Color::from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	ColorOklab::RGB rgb = ColorOklab::okhsv_to_srgb(p_h, p_s, p_v);
	return Color(color_clamp01(rgb.r), color_clamp01(rgb.g), color_clamp01(rgb.b), color_clamp01(p_alpha));
}

float Color::get_h() const {
	float mn = MIN(r, g);
	mn = MIN(mn, b);
	float mx = MAX(r, g);
	mx = MAX(mx, b);
	float delta = mx - mn;
	if (delta == 0.0f) {
		return 0.0f;
	}

	float h;
	if (r == mx) {
		h = (g - b) / delta;
	} else if (g == mx) {
		h = 2 + (b - r) / delta;
	} else {
		h = 4 + (r - g) / delta;
	}
	h /= 6.0f;
	if (h < 0.0f) {
		h += 1.0f;
	}
	return h;
}

float Color::get_s() const {
	float mn = MIN(r, g);
	mn = MIN(mn, b);
	float mx = MAX(r, g);
	mx = MAX(mx, b);
	float delta = mx - mn;
	return (mx != 0.0f) ? (delta / mx) : 0.0f;
}

float Color::get_v() const {
	float mx = MAX(r, g);
	return MAX(mx, b);
}

void Color::set_h(float p_h) {
	set_from_hsv(p_h, get_s(), get_v(), a);
}

void Color::set_s(float p_s) {
	set_from_hsv(get_h(), p_s, get_v(), a);
}

void Color::set_v(float p_v) {
	set_from_hsv(get_h(), get_s(), p_v, a);
}

void Color::set_from_hsv(float p_h, float p_s, float p_v, float p_alpha) {
	a = p_alpha;
	if (p_s == 0.0f) {
		// Achromatic: grey.
		r = g = b = p_v;
		return;
	}

	float h6 = fmodf(p_h * 6.0f, 6.0f);
	float fl = floorf(h6);
	// A NaN or infinite hue falls through to the last sector instead of
	// converting an unrepresentable value to int.
	int i = std::isnan(fl) ? 5 : int(fl);
	float f = h6 - float(i);
	float p = p_v * (1.0f - p_s);
	float q = p_v * (1.0f - p_s * f);
	float t = p_v * (1.0f - p_s * (1.0f - f));

	switch (i) {
		case 0:
			r = p_v;
			g = t;
			b = p;
			break;
		case 1:
			r = q;
			g = p_v;
			b = p;
			break;
		case 2:
			r = p;
			g = p_v;
			b = t;
			break;
		case 3:
			r = p;
			g = q;
			b = p_v;
			break;
		case 4:
			r = t;
			g = p;
			b = p_v;
			break;
		default: // 5, and the negative sectors of a negative hue.
			r = p_v;
			g = p;
			b = q;
			break;
	}
}

float Color::get_ok_hsl_h() const {
	return color_ok_component(ColorOklab::srgb_to_okhsl(r, g, b).h);
}

float Color::get_ok_hsl_s() const {
	return color_ok_component(ColorOklab::srgb_to_okhsl(r, g, b).s);
}

float Color::get_ok_hsl_l() const {
	return color_ok_component(ColorOklab::srgb_to_okhsl(r, g, b).l);
}

void Color::set_ok_hsl_h(float p_h) {
	set_from_ok_hsl(p_h, get_ok_hsl_s(), get_ok_hsl_l(), a);
}

void Color::set_ok_hsl_s(float p_s) {
	set_from_ok_hsl(get_ok_hsl_h(), p_s, get_ok_hsl_l(), a);
}

void Color::set_ok_hsl_l(float p_l) {
	set_from_ok_hsl(get_ok_hsl_h(), get_ok_hsl_s(), p_l, a);
}

void Color::set_from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha) {
	ColorOklab::RGB rgb = ColorOklab::okhsl_to_srgb(p_h, p_s, p_l);
	r = color_clamp01(rgb.r);
	g = color_clamp01(rgb.g);
	b = color_clamp01(rgb.b);
	a = color_clamp01(p_alpha);
}

int32_t Color::_channel_to_8(float p_channel) {
	return int32_t(color_8(p_channel));
}

float Color::_8_to_channel(int32_t p_value) {
	return float(CLAMP(p_value, 0, 255)) / 255.0f;
}

Color Color::inverted() const {
	return Color(1.0f - r, 1.0f - g, 1.0f - b, a);
}

Color Color::clamp(const Color &p_min, const Color &p_max) const {
	Color res;
	for (int i = 0; i < 4; i++) {
		float v = components[i];
		res.components[i] = v < p_min.components[i] ? p_min.components[i] : (v > p_max.components[i] ? p_max.components[i] : v);
	}
	return res;
}

Color Color::lerp(const Color &p_to, float p_weight) const {
	Color res;
	for (int i = 0; i < 4; i++) {
		res.components[i] = components[i] + (p_to.components[i] - components[i]) * p_weight;
	}
	return res;
}

Color Color::lightened(float p_amount) const {
	return Color(r + (1.0f - r) * p_amount, g + (1.0f - g) * p_amount, b + (1.0f - b) * p_amount, a);
}

Color Color::darkened(float p_amount) const {
	return Color(r * (1.0f - p_amount), g * (1.0f - p_amount), b * (1.0f - p_amount), a);
}

Color Color::blend(const Color &p_over) const {
	float k = 1.0f - p_over.a;
	float res_a = p_over.a + a * k;
	if (res_a == 0.0f) {
		return Color(0, 0, 0, 0);
	}
	return Color((k * (a * r) + p_over.a * p_over.r) / res_a,
			(k * (a * g) + p_over.a * p_over.g) / res_a,
			(k * (a * b) + p_over.a * p_over.b) / res_a,
			res_a);
}

float Color::get_luminance() const {
	return 0.2126f * r + 0.7152f * g + 0.0722f * b;
}

namespace {

float color_decode_srgb(float p_x) {
	if (p_x < 0.04045f) {
		return p_x * 0.07739938f;
	}
	// The base is formed in double and rounded once before the power.
	float base = float((double(p_x) + 0.055) * 0.9478672985781991);
	return powf(base, 2.4f);
}

float color_encode_srgb(float p_x) {
	if (p_x < 0.0031308f) {
		return p_x * 12.92f;
	}
	return float(1.055 * double(powf(p_x, 0.41666666f)) - 0.055);
}

} // namespace

Color Color::srgb_to_linear() const {
	return Color(color_decode_srgb(r), color_decode_srgb(g), color_decode_srgb(b), a);
}

Color Color::linear_to_srgb() const {
	return Color(color_encode_srgb(r), color_encode_srgb(g), color_encode_srgb(b), a);
}

bool Color::is_equal_approx(const Color &p_color) const {
	return color_approx(r, p_color.r) && color_approx(g, p_color.g) && color_approx(b, p_color.b) && color_approx(a, p_color.a);
}

bool Color::is_same(const Color &p_color) const {
	return color_identical(r, p_color.r) && color_identical(g, p_color.g) && color_identical(b, p_color.b) && color_identical(a, p_color.a);
}

// --- Text forms ---------------------------------------------------------------------

namespace {

int color_hex_digit(char32_t p_char) {
	if (p_char >= '0' && p_char <= '9') {
		return int(p_char - '0');
	} else if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	} else if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

// A pair holding a non-hex character is worth -1.
float color_parse_pair(const String &p_code, int64_t p_ofs) {
	int hi = color_hex_digit(p_code[p_ofs]);
	int lo = color_hex_digit(p_code[p_ofs + 1]);
	if (hi < 0 || lo < 0) {
		return -1.0f;
	}
	return float(hi * 16 + lo) / 255.0f;
}

float color_parse_digit(const String &p_code, int64_t p_ofs) {
	int v = color_hex_digit(p_code[p_ofs]);
	return v < 0 ? -1.0f : float(v) / 15.0f;
}

} // namespace

Color Color::html(const String &p_rgba) {
	if (p_rgba.is_empty()) {
		return Color();
	}
	String code = p_rgba[0] == '#' ? p_rgba.substr(1) : p_rgba;
	const int64_t len = code.length();
	if (len != 3 && len != 4 && len != 6 && len != 8) {
		ERR_FAIL_V_MSG(Color(), "Invalid color code: " + p_rgba + ".");
	}

	const bool alpha = len == 4 || len == 8;
	float r, g, b, a = 1.0f;
	if (len < 5) {
		r = color_parse_digit(code, 0);
		g = color_parse_digit(code, 1);
		b = color_parse_digit(code, 2);
		if (alpha) {
			a = color_parse_digit(code, 3);
		}
	} else {
		r = color_parse_pair(code, 0);
		g = color_parse_pair(code, 2);
		b = color_parse_pair(code, 4);
		if (alpha) {
			a = color_parse_pair(code, 6);
		}
	}
	ERR_FAIL_COND_V_MSG(r < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(g < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(b < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	ERR_FAIL_COND_V_MSG(a < 0.0f, Color(), "Invalid color code: " + p_rgba + ".");
	return Color(r, g, b, a);
}

bool Color::html_is_valid(const String &p_color) {
	if (p_color.is_empty()) {
		return false;
	}
	const int64_t start = p_color[0] == '#' ? 1 : 0;
	const int64_t len = p_color.length() - start;
	if (len != 3 && len != 4 && len != 6 && len != 8) {
		return false;
	}
	for (int64_t i = start; i < p_color.length(); i++) {
		if (color_hex_digit(p_color[i]) < 0) {
			return false;
		}
	}
	return true;
}

String Color::to_html(bool p_alpha) const {
	static const char hex[] = "0123456789abcdef";
	char32_t text[9] = {};
	int len = 0;
	for (int i = 0; i < (p_alpha ? 4 : 3); i++) {
		uint32_t v = color_8(components[i]);
		text[len++] = char32_t(hex[v >> 4]);
		text[len++] = char32_t(hex[v & 0xf]);
	}
	return String(text);
}

Color::operator String() const {
	return "(" + String::num(r, 4) + ", " + String::num(g, 4) + ", " + String::num(b, 4) + ", " + String::num(a, 4) + ")";
}
