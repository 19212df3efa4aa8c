#pragma once

// Colour value: four single-precision channels, nominally 0..1 but free to
// hold over-bright or negative values. Nothing here enforces a range except
// the packed integer forms and the 8-bit channel readers.

#include "core/typedefs.h"

class String;

struct [[nodiscard]] Color {
	union {
		struct {
			float r;
			float g;
			float b;
			float a;
		};
		float components[4] = { 0.0f, 0.0f, 0.0f, 1.0f };
	};

	// Packed forms. Each field is the channel rounded half away from zero and
	// clamped to its field, so an out-of-range or NaN channel (NaN packs as 0)
	// never spills into its neighbours.
	uint32_t to_rgba32() const;
	uint32_t to_argb32() const;
	uint32_t to_abgr32() const;
	uint64_t to_rgba64() const;
	uint64_t to_argb64() const;
	uint64_t to_abgr64() const;

	// 0xRRGGBBAA and 0xRRRRGGGGBBBBAAAA.
	static Color hex(uint32_t p_hex);
	static Color hex64(uint64_t p_hex);
	static Color from_rgba8(int64_t p_r8, int64_t p_g8, int64_t p_b8, int64_t p_a8 = 255);
	static Color from_rgbe9995(uint32_t p_rgbe);
	static Color from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);
	static Color from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);
	static Color from_ok_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// HTML codes: "#" optional, then RGB, RGBA, RRGGBB or RRGGBBAA in hex.
	static Color html(const String &p_rgba);
	static bool html_is_valid(const String &p_color);
	// Two lower-case hex digits per channel, no "#".
	String to_html(bool p_alpha = true) const;

	// Named colours: spaces, "-", "_", "'" and "." are ignored and case does
	// not matter ("Alice Blue" finds ALICE_BLUE).
	static Color named(const String &p_name);
	static Color named(const String &p_name, const Color &p_default);
	static int named_color_index(const String &p_name);
	// An HTML code when the text is one, else a colour name, else p_default.
	static Color from_string(const String &p_string, const Color &p_default);
	static int get_named_color_count();
	static String get_named_color_name(int p_idx);
	static Color get_named_color(int p_idx);

	// HSV components: hue as a fraction of a turn.
	float get_h() const;
	float get_s() const;
	float get_v() const;
	void set_h(float p_h);
	void set_s(float p_s);
	void set_v(float p_v);
	void set_from_hsv(float p_h, float p_s, float p_v, float p_alpha = 1.0f);

	// OKHSL components, NaN read as 0 and clamped to 0..1.
	float get_ok_hsl_h() const;
	float get_ok_hsl_s() const;
	float get_ok_hsl_l() const;
	void set_ok_hsl_h(float p_h);
	void set_ok_hsl_s(float p_s);
	void set_ok_hsl_l(float p_l);
	void set_from_ok_hsl(float p_h, float p_s, float p_l, float p_alpha = 1.0f);

	// 8-bit channels: read rounded and clamped to 0..255 (NaN as 0); written
	// clamped to 0..255 then divided by 255.
	int32_t get_r8() const { return _channel_to_8(r); }
	int32_t get_g8() const { return _channel_to_8(g); }
	int32_t get_b8() const { return _channel_to_8(b); }
	int32_t get_a8() const { return _channel_to_8(a); }
	void set_r8(int32_t p_r8) { r = _8_to_channel(p_r8); }
	void set_g8(int32_t p_g8) { g = _8_to_channel(p_g8); }
	void set_b8(int32_t p_b8) { b = _8_to_channel(p_b8); }
	void set_a8(int32_t p_a8) { a = _8_to_channel(p_a8); }

	Color inverted() const;
	Color clamp(const Color &p_min = Color(0, 0, 0, 0), const Color &p_max = Color(1, 1, 1, 1)) const;
	Color lerp(const Color &p_to, float p_weight) const;
	Color lightened(float p_amount) const;
	Color darkened(float p_amount) const;
	// This colour with p_over laid on top of it by p_over's alpha.
	Color blend(const Color &p_over) const;
	float get_luminance() const;
	Color srgb_to_linear() const;
	Color linear_to_srgb() const;

	bool is_equal_approx(const Color &p_color) const;
	// Identity comparison: NaN equals NaN (what hashing containers use).
	bool is_same(const Color &p_color) const;

	// "(r, g, b, a)", each channel with up to four decimals.
	operator String() const;

	float &operator[](int p_idx) { return components[p_idx]; }
	const float &operator[](int p_idx) const { return components[p_idx]; }

	bool operator==(const Color &p_color) const { return r == p_color.r && g == p_color.g && b == p_color.b && a == p_color.a; }
	bool operator!=(const Color &p_color) const { return !(*this == p_color); }

	Color operator+(const Color &p_color) const { return Color(r + p_color.r, g + p_color.g, b + p_color.b, a + p_color.a); }
	Color operator-(const Color &p_color) const { return Color(r - p_color.r, g - p_color.g, b - p_color.b, a - p_color.a); }
	Color operator*(const Color &p_color) const { return Color(r * p_color.r, g * p_color.g, b * p_color.b, a * p_color.a); }
	Color operator/(const Color &p_color) const { return Color(r / p_color.r, g / p_color.g, b / p_color.b, a / p_color.a); }
	Color operator*(float p_scalar) const { return Color(r * p_scalar, g * p_scalar, b * p_scalar, a * p_scalar); }
	Color operator/(float p_scalar) const { return Color(r / p_scalar, g / p_scalar, b / p_scalar, a / p_scalar); }
	void operator+=(const Color &p_color) { *this = *this + p_color; }
	void operator-=(const Color &p_color) { *this = *this - p_color; }
	void operator*=(const Color &p_color) { *this = *this * p_color; }
	void operator/=(const Color &p_color) { *this = *this / p_color; }
	void operator*=(float p_scalar) { *this = *this * p_scalar; }
	void operator/=(float p_scalar) { *this = *this / p_scalar; }
	// Unlike inverted(), negation inverts alpha too.
	Color operator-() const { return Color(1.0f - r, 1.0f - g, 1.0f - b, 1.0f - a); }
	Color operator+() const { return *this; }
	// False exactly for the default value, opaque black.
	explicit operator bool() const { return *this != Color(); }

	constexpr Color() :
			components{ 0.0f, 0.0f, 0.0f, 1.0f } {}
	constexpr Color(float p_r, float p_g, float p_b, float p_a = 1.0f) :
			components{ p_r, p_g, p_b, p_a } {}
	constexpr Color(const Color &p_color, float p_alpha) :
			components{ p_color.r, p_color.g, p_color.b, p_alpha } {}
	constexpr Color(const Color &p_color) = default;
	Color &operator=(const Color &p_color) = default;

private:
	static int32_t _channel_to_8(float p_channel);
	static float _8_to_channel(int32_t p_value);
};

// Four floats, no padding: the Variant and binary formats store it as is.
static_assert(sizeof(Color) == 16);

inline Color operator*(float p_scalar, const Color &p_color) {
	return p_color * p_scalar;
}
