#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <type_traits>

// Grisu2 (Loitsch, "Printing Floating-Point Numbers Quickly and Accurately
// with Integers", 2010): digits that read back to the same value, produced
// with 64-bit integer arithmetic only. They are the shortest such digits in
// all but a fraction of a percent of cases, never too few.
namespace grisu2 {

struct DiyFp {
	uint64_t f = 0;
	int e = 0;
};

// Upper half of the 128-bit product, rounded; built from 32-bit halves so no
// 128-bit integer type is needed.
static DiyFp multiply(const DiyFp &p_x, const DiyFp &p_y) {
	const uint64_t x_hi = p_x.f >> 32, x_lo = p_x.f & 0xFFFFFFFFu;
	const uint64_t y_hi = p_y.f >> 32, y_lo = p_y.f & 0xFFFFFFFFu;
	const uint64_t hh = x_hi * y_hi, hl = x_hi * y_lo, lh = x_lo * y_hi, ll = x_lo * y_lo;
	uint64_t mid = (ll >> 32) + (hl & 0xFFFFFFFFu) + (lh & 0xFFFFFFFFu);
	mid += uint64_t(1) << 31;
	return { hh + (hl >> 32) + (lh >> 32) + (mid >> 32), p_x.e + p_y.e + 64 };
}

static DiyFp normalize(const DiyFp &p_x) {
	const int shift = std::countl_zero(p_x.f);
	return { p_x.f << shift, p_x.e - shift };
}

struct Boundaries {
	DiyFp w, minus, plus;
};

// The value and the midpoints to its two neighbours (of its own precision),
// which bound the digits that still read back to it. p_value is finite and
// positive.
template <typename T>
static Boundaries compute_boundaries(T p_value) {
	constexpr int precision = std::numeric_limits<T>::digits; // hidden bit included
	constexpr int bias = std::numeric_limits<T>::max_exponent - 1 + (precision - 1);
	constexpr int min_exp = 1 - bias;
	constexpr uint64_t hidden_bit = uint64_t(1) << (precision - 1);
	using Bits = std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>;

	const uint64_t bits = std::bit_cast<Bits>(p_value);
	const uint64_t biased_exp = bits >> (precision - 1);
	const uint64_t fraction = bits & (hidden_bit - 1);
	const DiyFp v = biased_exp == 0 ? DiyFp{ fraction, min_exp } : DiyFp{ fraction + hidden_bit, int(biased_exp) - bias };

	// At a power of two the lower neighbour is twice as close.
	const bool lower_closer = fraction == 0 && biased_exp > 1;
	const DiyFp plus = normalize({ 2 * v.f + 1, v.e - 1 });
	DiyFp minus = lower_closer ? DiyFp{ 4 * v.f - 1, v.e - 2 } : DiyFp{ 2 * v.f - 1, v.e - 1 };
	minus.f <<= minus.e - plus.e;
	minus.e = plus.e;
	return { normalize(v), minus, plus };
}

struct CachedPower {
	uint64_t f;
	int e;
	int k;
};

// Target range of the scaled binary exponent: the integral part of the
// scaled upper bound then fits in 32 bits.
constexpr int ALPHA = -60;
constexpr int GAMMA = -32;
constexpr int CACHED_POWERS_MIN_DEC_EXP = -300;
constexpr int CACHED_POWERS_DEC_STEP = 8;

// 10^k for k = -300, -292, ..., 324: normalized 64-bit significand (rounded
// to nearest), binary exponent, k.
constexpr CachedPower CACHED_POWERS[] = {
	{ 0xAB70FE17C79AC6CA, -1060, -300 },
	{ 0xFF77B1FCBEBCDC4F, -1034, -292 },
	{ 0xBE5691EF416BD60C, -1007, -284 },
	{ 0x8DD01FAD907FFC3C, -980, -276 },
	{ 0xD3515C2831559A83, -954, -268 },
	{ 0x9D71AC8FADA6C9B5, -927, -260 },
	{ 0xEA9C227723EE8BCB, -901, -252 },
	{ 0xAECC49914078536D, -874, -244 },
	{ 0x823C12795DB6CE57, -847, -236 },
	{ 0xC21094364DFB5637, -821, -228 },
	{ 0x9096EA6F3848984F, -794, -220 },
	{ 0xD77485CB25823AC7, -768, -212 },
	{ 0xA086CFCD97BF97F4, -741, -204 },
	{ 0xEF340A98172AACE5, -715, -196 },
	{ 0xB23867FB2A35B28E, -688, -188 },
	{ 0x84C8D4DFD2C63F3B, -661, -180 },
	{ 0xC5DD44271AD3CDBA, -635, -172 },
	{ 0x936B9FCEBB25C996, -608, -164 },
	{ 0xDBAC6C247D62A584, -582, -156 },
	{ 0xA3AB66580D5FDAF6, -555, -148 },
	{ 0xF3E2F893DEC3F126, -529, -140 },
	{ 0xB5B5ADA8AAFF80B8, -502, -132 },
	{ 0x87625F056C7C4A8B, -475, -124 },
	{ 0xC9BCFF6034C13053, -449, -116 },
	{ 0x964E858C91BA2655, -422, -108 },
	{ 0xDFF9772470297EBD, -396, -100 },
	{ 0xA6DFBD9FB8E5B88F, -369, -92 },
	{ 0xF8A95FCF88747D94, -343, -84 },
	{ 0xB94470938FA89BCF, -316, -76 },
	{ 0x8A08F0F8BF0F156B, -289, -68 },
	{ 0xCDB02555653131B6, -263, -60 },
	{ 0x993FE2C6D07B7FAC, -236, -52 },
	{ 0xE45C10C42A2B3B06, -210, -44 },
	{ 0xAA242499697392D3, -183, -36 },
	{ 0xFD87B5F28300CA0E, -157, -28 },
	{ 0xBCE5086492111AEB, -130, -20 },
	{ 0x8CBCCC096F5088CC, -103, -12 },
	{ 0xD1B71758E219652C, -77, -4 },
	{ 0x9C40000000000000, -50, 4 },
	{ 0xE8D4A51000000000, -24, 12 },
	{ 0xAD78EBC5AC620000, 3, 20 },
	{ 0x813F3978F8940984, 30, 28 },
	{ 0xC097CE7BC90715B3, 56, 36 },
	{ 0x8F7E32CE7BEA5C70, 83, 44 },
	{ 0xD5D238A4ABE98068, 109, 52 },
	{ 0x9F4F2726179A2245, 136, 60 },
	{ 0xED63A231D4C4FB27, 162, 68 },
	{ 0xB0DE65388CC8ADA8, 189, 76 },
	{ 0x83C7088E1AAB65DB, 216, 84 },
	{ 0xC45D1DF942711D9A, 242, 92 },
	{ 0x924D692CA61BE758, 269, 100 },
	{ 0xDA01EE641A708DEA, 295, 108 },
	{ 0xA26DA3999AEF774A, 322, 116 },
	{ 0xF209787BB47D6B85, 348, 124 },
	{ 0xB454E4A179DD1877, 375, 132 },
	{ 0x865B86925B9BC5C2, 402, 140 },
	{ 0xC83553C5C8965D3D, 428, 148 },
	{ 0x952AB45CFA97A0B3, 455, 156 },
	{ 0xDE469FBD99A05FE3, 481, 164 },
	{ 0xA59BC234DB398C25, 508, 172 },
	{ 0xF6C69A72A3989F5C, 534, 180 },
	{ 0xB7DCBF5354E9BECE, 561, 188 },
	{ 0x88FCF317F22241E2, 588, 196 },
	{ 0xCC20CE9BD35C78A5, 614, 204 },
	{ 0x98165AF37B2153DF, 641, 212 },
	{ 0xE2A0B5DC971F303A, 667, 220 },
	{ 0xA8D9D1535CE3B396, 694, 228 },
	{ 0xFB9B7CD9A4A7443C, 720, 236 },
	{ 0xBB764C4CA7A44410, 747, 244 },
	{ 0x8BAB8EEFB6409C1A, 774, 252 },
	{ 0xD01FEF10A657842C, 800, 260 },
	{ 0x9B10A4E5E9913129, 827, 268 },
	{ 0xE7109BFBA19C0C9D, 853, 276 },
	{ 0xAC2820D9623BF429, 880, 284 },
	{ 0x80444B5E7AA7CF85, 907, 292 },
	{ 0xBF21E44003ACDD2D, 933, 300 },
	{ 0x8E679C2F5E44FF8F, 960, 308 },
	{ 0xD433179D9C8CB841, 986, 316 },
	{ 0x9E19DB92B4E31BA9, 1013, 324 },
};
static_assert(std::size(CACHED_POWERS) == 79, "one power for every eighth decimal exponent from -300 to 324");

// The cached power 10^-k whose product with a value of binary exponent p_e
// has its exponent in [ALPHA, GAMMA].
static const CachedPower &cached_power_for_binary_exponent(int p_e) {
	// k = ceil((ALPHA - p_e - 1) * log10(2)); 78913 / 2^18 approximates log10(2).
	const int f = ALPHA - p_e - 1;
	const int k = (f * 78913) / (1 << 18) + (f > 0);
	const int index = (-CACHED_POWERS_MIN_DEC_EXP + k + (CACHED_POWERS_DEC_STEP - 1)) / CACHED_POWERS_DEC_STEP;
	DEV_ASSERT(index >= 0 && index < int(std::size(CACHED_POWERS)));
	return CACHED_POWERS[index];
}

// Moves the last digit down while that brings the digits closer to w and
// keeps them inside the safe interval.
static void round_last_digit(char *p_buf, int p_len, uint64_t p_dist, uint64_t p_delta, uint64_t p_rest, uint64_t p_ten_k) {
	while (p_rest < p_dist && p_delta - p_rest >= p_ten_k && (p_rest + p_ten_k < p_dist || p_dist - p_rest > p_rest + p_ten_k - p_dist)) {
		p_buf[p_len - 1]--;
		p_rest += p_ten_k;
	}
}

// Shortest digits of the scaled upper bound that stay above p_low.
static void generate_digits(char *r_buf, int &r_len, int &r_exp, const DiyFp &p_low, const DiyFp &p_w, const DiyFp &p_high) {
	uint64_t delta = p_high.f - p_low.f;
	uint64_t dist = p_high.f - p_w.f;
	const int shift = -p_high.e;
	const uint64_t one = uint64_t(1) << shift;
	uint32_t integral = uint32_t(p_high.f >> shift);
	uint64_t fractional = p_high.f & (one - 1);

	// Digits of the integral part, from the largest power of ten it holds.
	int n = 1;
	uint32_t pow10 = 1;
	while (n < 10 && integral / 10 >= pow10) {
		pow10 *= 10;
		n++;
	}
	while (n > 0) {
		r_buf[r_len++] = char('0' + integral / pow10);
		integral %= pow10;
		n--;
		const uint64_t rest = (uint64_t(integral) << shift) + fractional;
		if (rest <= delta) {
			r_exp += n;
			round_last_digit(r_buf, r_len, dist, delta, rest, uint64_t(pow10) << shift);
			return;
		}
		pow10 /= 10;
	}

	// Digits of the fractional part, until the rest falls inside the interval.
	int m = 0;
	for (;;) {
		fractional *= 10;
		r_buf[r_len++] = char('0' + (fractional >> shift));
		fractional &= one - 1;
		m++;
		delta *= 10;
		dist *= 10;
		if (fractional <= delta) {
			break;
		}
	}
	r_exp -= m;
	round_last_digit(r_buf, r_len, dist, delta, fractional, one);
}

// Digits of a finite positive value (at most 17) and the decimal exponent:
// value ~= digits * 10^r_exp. Returns the number of digits.
template <typename T>
static int digits(T p_value, char *r_buf, int &r_exp) {
	const Boundaries b = compute_boundaries(p_value);
	const CachedPower &c = cached_power_for_binary_exponent(b.plus.e);
	const DiyFp c_minus_k = { c.f, c.e };
	const DiyFp w = multiply(b.w, c_minus_k);
	const DiyFp low = multiply(b.minus, c_minus_k);
	const DiyFp high = multiply(b.plus, c_minus_k);
	DEV_ASSERT(high.e >= ALPHA && high.e <= GAMMA);
	// One unit inside each bound covers the rounding of the products.
	int len = 0;
	r_exp = -c.k;
	generate_digits(r_buf, len, r_exp, { low.f + 1, low.e }, w, { high.f - 1, high.e });
	return len;
}

} // namespace grisu2

namespace ustring_numbers {

constexpr int MAX_DECIMALS = 32;
// Widest "%.32lf" text: sign, 309 integral digits of DBL_MAX, point, 32
// decimals, terminator.
constexpr int NUM_BUFFER_SIZE = 1 + (DBL_MAX_10_EXP + 1) + 1 + MAX_DECIMALS + 1;

constexpr uint64_t INT64_TENTH = 922337203685477580; // INT64_MAX / 10

// Would value * 10 + digit leave the signed 64-bit range of that sign?
constexpr bool decimal_overflows(uint64_t p_value, uint64_t p_digit, bool p_positive) {
	return p_value > INT64_TENTH || (p_value == INT64_TENTH && p_digit > (p_positive ? 7u : 8u));
}

constexpr int64_t apply_sign(uint64_t p_magnitude, bool p_positive) {
	// Negating in unsigned arithmetic reaches INT64_MIN without overflow.
	return p_positive ? int64_t(p_magnitude) : int64_t(0 - p_magnitude);
}

// Digits of a magnitude in a base, after an optional '-'.
static String write_digits(uint64_t p_magnitude, bool p_negative, int p_base, bool p_capitalize_hex) {
	int chars = p_negative ? 1 : 0;
	uint64_t n = p_magnitude;
	do {
		n /= uint64_t(p_base);
		chars++;
	} while (n != 0);

	String s;
	s.resize_unfilled(chars + 1);
	char32_t *c = s.ptrw();
	c[chars] = 0;
	const char32_t a = p_capitalize_hex ? 'A' : 'a';
	n = p_magnitude;
	do {
		const uint32_t digit = uint32_t(n % uint64_t(p_base));
		c[--chars] = digit >= 10 ? char32_t(a + digit - 10) : char32_t('0' + digit);
		n /= uint64_t(p_base);
	} while (n != 0);
	if (p_negative) {
		c[0] = '-';
	}
	return s;
}

static String base_error(int p_base) {
	return "Cannot convert to base " + String::itos(p_base) + ", since the value is " + (p_base < 2 ? "less than 2." : "greater than 36.");
}

// Integral values as integers, others with the decimals the type's
// precision supports (14 places for double, 6 for float); the logarithm and
// the integral test run in the type's own precision.
template <typename T>
static String real_text(T p_num, bool p_trailing) {
	if (!std::isfinite(p_num)) {
		return String::num(double(p_num));
	}
	constexpr T INT64_LIMIT = T(9223372036854775808.0);
	if (p_num == std::floor(p_num) && p_num >= -INT64_LIMIT && p_num < INT64_LIMIT) {
		String s = String::num_int64(int64_t(p_num));
		if (p_trailing) {
			s += ".0";
		}
		return s;
	}
	int decimals = std::is_same_v<T, float> ? 6 : 14;
	const T abs_num = std::fabs(p_num);
	if (abs_num > 10) {
		decimals -= int(std::floor(std::log10(abs_num)));
	}
	return String::num(double(p_num), decimals);
}

// Shortest read-back text, laid out by the position of the decimal point.
template <typename T>
static String scientific_text(T p_num) {
	if (!std::isfinite(p_num)) {
		return String::num(double(p_num));
	}
	char out[256];
	int len = 0;
	if (std::signbit(p_num)) {
		out[len++] = '-';
		p_num = -p_num;
	}
	if (p_num == T(0)) {
		out[len++] = '0';
		String s;
		s.append_ascii(out, len);
		return s;
	}

	char digits[32];
	int exp = 0;
	const int k = grisu2::digits(p_num, digits, exp);
	const int n = k + exp; // digits before the decimal point
	constexpr int MAX_FIXED = 15;
	if (exp >= 0 && n <= MAX_FIXED) {
		// 123000 for 1.23e5
		memcpy(out + len, digits, size_t(k));
		len += k;
		memset(out + len, '0', size_t(exp));
		len += exp;
	} else if (n > 0 && n <= MAX_FIXED) {
		// 12.5
		memcpy(out + len, digits, size_t(n));
		len += n;
		out[len++] = '.';
		memcpy(out + len, digits + n, size_t(k - n));
		len += k - n;
	} else if (n > -4 && n <= 0) {
		// 0.001
		out[len++] = '0';
		out[len++] = '.';
		memset(out + len, '0', size_t(-n));
		len += -n;
		memcpy(out + len, digits, size_t(k));
		len += k;
	} else {
		// 1.5e-07, 1e+100
		out[len++] = digits[0];
		if (k > 1) {
			out[len++] = '.';
			memcpy(out + len, digits + 1, size_t(k - 1));
			len += k - 1;
		}
		const int e = n - 1;
		len += snprintf(out + len, sizeof(out) - size_t(len), "e%c%02d", e < 0 ? '-' : '+', e < 0 ? -e : e);
	}
	String s;
	s.append_ascii(out, len);
	return s;
}

// The member integer parse, up to the first '.'; its overflow report names
// this function.
static int64_t _to_int(const String &p_string) {
	const char32_t *str = p_string.get_data();
	const int64_t len = p_string.length();
	bool positive = true;
	uint64_t value = 0;
	for (int64_t i = 0; i < len; i++) {
		const char32_t c = str[i];
		const uint32_t digit = uint32_t(c - '0');
		if (digit < 10) {
			if (unlikely(value >= INT64_TENTH)) {
				const bool overflow = decimal_overflows(value, digit, positive);
				ERR_FAIL_COND_V_MSG(overflow, positive ? 9223372036854775807LL : (-9223372036854775807LL - 1), "Cannot represent " + p_string + " as a 64-bit signed integer, since the value is " + (positive ? "too large." : "too small."));
			}
			value = value * 10 + digit;
		} else if (c == '.') {
			break;
		} else if (c == '-' && value == 0) {
			positive = !positive;
		}
	}
	return apply_sign(value, positive);
}

// A copy of the code points as they are (no decoding checks).
static String raw_text(const char32_t *p_str, int64_t p_len) {
	String s;
	if (p_len > 0) {
		s.resize_unfilled(p_len + 1);
		memcpy(s.ptrw(), p_str, size_t(p_len) * sizeof(char32_t));
		s.ptrw()[p_len] = 0;
	}
	return s;
}

// Hexadecimal or binary text with an optional '-' and "0x" / "0b" prefix.
// p_bits is 4 or 1. Invalid characters give 0, reported for hexadecimal.
static int64_t radix_to_int(const String &p_string, int p_bits) {
	const int64_t len = p_string.length();
	if (len == 0) {
		return 0;
	}
	const char32_t *s = p_string.get_data();
	const char32_t *end = s + len;
	const int sign = s[0] == '-' ? -1 : 1;
	if (sign < 0) {
		s++;
	}
	const char32_t prefix = p_bits == 4 ? 'x' : 'b';
	if (len > 2 && s[0] == '0' && (s[1] | 0x20) == prefix) {
		s += 2;
	}
	const uint64_t limit = sign == 1 ? uint64_t(INT64_MAX) : uint64_t(INT64_MAX) + 1;
	uint64_t value = 0;
	for (; s < end; s++) {
		const char32_t c = *s;
		int digit;
		if (p_bits == 4) {
			digit = hex_digit_value(c);
			if (digit < 0) {
				char code[16];
				snprintf(code, sizeof(code), "%04X", unsigned(c));
				ERR_FAIL_V_MSG(0, "Invalid hexadecimal notation character \"" + String(c) + "\" (U+" + code + ") in string \"" + p_string + "\".");
			}
		} else {
			if (!is_binary_digit(c)) {
				return 0;
			}
			digit = int(c - '0');
		}
		const bool overflow = value > (limit - uint64_t(digit)) >> p_bits;
		ERR_FAIL_COND_V_MSG(overflow, sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), "Cannot represent " + p_string + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		value = (value << p_bits) | uint64_t(digit);
	}
	return apply_sign(value, sign == 1);
}

} // namespace ustring_numbers

using namespace ustring_numbers;

/* Numbers as text */

String String::num(double p_num, int p_decimals) {
	if (std::isnan(p_num)) {
		return "nan";
	}
	if (std::isinf(p_num)) {
		return p_num < 0 ? "-inf" : "inf";
	}
	if (p_decimals < 0) {
		// 14 significant places around the point, which a double still holds.
		p_decimals = 14;
		const double abs_num = std::fabs(p_num);
		if (abs_num > 10) {
			p_decimals -= int(std::floor(std::log10(abs_num)));
		}
	}
	if (p_decimals > MAX_DECIMALS) {
		p_decimals = MAX_DECIMALS;
	}

	char buf[NUM_BUFFER_SIZE];
	if (p_decimals < 0) {
		snprintf(buf, sizeof(buf), "%lf", p_num);
	} else {
		char format[16];
		snprintf(format, sizeof(format), "%%.%dlf", p_decimals);
		snprintf(buf, sizeof(buf), format, p_num);
	}

	size_t len = strlen(buf);
	if (memchr(buf, '.', len)) {
		while (len > 1 && buf[len - 1] == '0') {
			len--;
		}
		if (buf[len - 1] == '.') {
			len++; // keep one '0' after the point
		}
	}
	String s;
	s.append_latin1(buf, Size(len));
	return s;
}

String String::num_int64(int64_t p_num, int p_base, bool p_capitalize_hex) {
	const int base = p_base;
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", base_error(base));
	const uint64_t magnitude = p_num < 0 ? 0 - uint64_t(p_num) : uint64_t(p_num);
	return write_digits(magnitude, p_num < 0, base, p_capitalize_hex);
}

String String::num_uint64(uint64_t p_num, int p_base, bool p_capitalize_hex) {
	const int base = p_base;
	ERR_FAIL_COND_V_MSG(base < 2 || base > 36, "", base_error(base));
	return write_digits(p_num, false, base, p_capitalize_hex);
}

String String::itos(int64_t p_num) {
	return num_int64(p_num);
}

String String::num_real(double p_num, bool p_trailing) {
	return real_text(p_num, p_trailing);
}

String String::num_real(float p_num, bool p_trailing) {
	return real_text(p_num, p_trailing);
}

String String::num_scientific(double p_num) {
	return scientific_text(p_num);
}

String String::num_scientific(float p_num) {
	return scientific_text(p_num);
}

int String::num_characters(int64_t p_num) {
	int chars = p_num < 0 ? 2 : 1;
	uint64_t magnitude = p_num < 0 ? 0 - uint64_t(p_num) : uint64_t(p_num);
	while (magnitude >= 10) {
		magnitude /= 10;
		chars++;
	}
	return chars;
}

/* Text to numbers */

int64_t String::to_int() const {
	return _to_int(*this);
}

int64_t String::to_int(const char32_t *p_str, Size p_len, bool p_clamp) {
	ERR_FAIL_NULL_V(p_str, 0);
	if (p_len == 0 || p_str[0] == 0) {
		return 0;
	}
	const char32_t *str = p_str;
	const char32_t *limit = p_len < 0 ? nullptr : p_str + p_len;
	int sign = 1;
	bool reading = false;
	uint64_t value = 0;
	for (; str != limit && *str; str++) {
		const char32_t c = *str;
		if (!reading) {
			// Anything before the first sign or digit is skipped.
			if (c == '-' || c == '+') {
				sign = c == '-' ? -1 : 1;
				reading = true;
				continue;
			}
			if (!is_digit(c)) {
				continue;
			}
			reading = true;
		}
		if (!is_digit(c)) {
			break;
		}
		const uint64_t digit = c - '0';
		if (decimal_overflows(value, digit, sign == 1)) {
			if (p_clamp) {
				return sign == 1 ? INT64_MAX : INT64_MIN;
			}
			Size span_len = 0;
			while (p_str + span_len != limit && p_str[span_len]) {
				span_len++;
			}
			ERR_FAIL_V_MSG(sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1), "Cannot represent " + raw_text(p_str, span_len) + " as a 64-bit signed integer, since the value is " + (sign == 1 ? "too large." : "too small."));
		}
		value = value * 10 + digit;
	}
	return apply_sign(value, sign == 1);
}

int64_t String::hex_to_int() const {
	return radix_to_int(*this, 4);
}

int64_t String::bin_to_int() const {
	return radix_to_int(*this, 1);
}

double String::to_float() const {
	if (is_empty()) {
		return 0.0;
	}
	return built_in_strtod<char32_t>(get_data());
}

double String::to_float(const char32_t *p_str, const char32_t **r_end) {
	ERR_FAIL_NULL_V(p_str, 0.0);
	return built_in_strtod<char32_t>(p_str, r_end);
}

bool String::is_valid_int() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *str = get_data();
	Size from = 0;
	if (len != 1 && (str[0] == '+' || str[0] == '-')) {
		from++;
	}
	for (Size i = from; i < len; i++) {
		if (!is_digit(str[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_numeric() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *str = get_data();
	Size i = str[0] == '-' ? 1 : 0;
	bool dot = false;
	for (; i < len; i++) {
		if (str[i] == '.') {
			if (dot) {
				return false;
			}
			dot = true;
		} else if (!is_digit(str[i])) {
			return false;
		}
	}
	return true;
}

/* Decimal text to double */

namespace {

// The decision between two neighbouring doubles never needs more than 767
// significant digits; digits past the kept ones only tell whether the value
// lies above the kept digits, which one sticky '1' records.
constexpr int KEPT_DIGITS = 780;
// Exponents past this are 0 or infinity for any kept digits.
constexpr int64_t TEXT_EXPONENT_LIMIT = 100000;

// Collects the grammar's digits; from_chars rounds them.
template <typename C>
double read_decimal(const C *p_begin, const C *p_end, const C **r_end) {
	// Larger decimal exponents overflow or underflow a double anyway.
	constexpr int64_t MAX_EXPONENT = 511;
	// Bounds the exponent digits read, far above MAX_EXPONENT.
	constexpr int64_t EXPONENT_SATURATION = int64_t(1) << 40;
	// The exponent report counts the mantissa as this many digits at most.
	constexpr int64_t REPORT_DIGITS = 18;

	// p_end is nullptr for text that ends with a 0.
	const auto at = [p_end](const C *p_at) -> C { return p_at != p_end ? *p_at : C(0); };
	const auto is_digit_char = [](C p_c) { return p_c >= '0' && p_c <= '9'; };

	const C *p = p_begin;
	while (at(p) == ' ' || at(p) == '\t' || at(p) == '\n') {
		p++;
	}
	bool negative = false;
	if (at(p) == '-') {
		negative = true;
		p++;
	} else if (at(p) == '+') {
		p++;
	}

	// Mantissa: digits with at most one '.'. Leading zeros only place the
	// point. Room for the kept digits, a sticky digit and "e-100000".
	char text[KEPT_DIGITS + 16];
	int kept = 0;
	bool sticky = false;
	int64_t digit_count = 0;
	int64_t leading_zeros = 0;
	int64_t point = -1; // digits before the '.'
	uint64_t mantissa = 0; // the kept digits; only read when there are at most 15
	for (;; p++) {
		const C c = at(p);
		if (is_digit_char(c)) {
			if (c == '0' && kept == 0) {
				leading_zeros++;
			} else if (kept < KEPT_DIGITS) {
				text[kept++] = char(c);
				mantissa = mantissa * 10 + uint64_t(c - '0');
			} else if (c != '0') {
				sticky = true;
			}
			digit_count++;
		} else if (c == '.' && point < 0) {
			point = digit_count;
		} else {
			break;
		}
	}
	if (digit_count == 0) {
		if (r_end) {
			*r_end = p_begin;
		}
		return 0.0;
	}
	if (point < 0) {
		point = digit_count;
	}

	// An exponent counts only when a digit follows its 'e' and sign.
	int64_t exp = 0;
	if (at(p) == 'e' || at(p) == 'E') {
		const C *q = p + 1;
		bool exp_negative = false;
		if (at(q) == '-') {
			exp_negative = true;
			q++;
		} else if (at(q) == '+') {
			q++;
		}
		if (is_digit_char(at(q))) {
			for (; is_digit_char(at(q)); q++) {
				if (exp < EXPONENT_SATURATION) {
					exp = exp * 10 + (at(q) - '0');
				}
			}
			if (exp_negative) {
				exp = -exp;
			}
			p = q;
		}
	}
	if (r_end) {
		*r_end = p;
	}

	const int64_t significant = digit_count - leading_zeros;
	const int64_t report_exp = exp + point - leading_zeros - std::min(significant, REPORT_DIGITS);
	if (report_exp > MAX_EXPONENT || report_exp < -MAX_EXPONENT) {
		WARN_PRINT("Exponent too high");
	}
	if (kept == 0) {
		return negative ? -0.0 : 0.0;
	}

	// value = text * 10^text_exp, the text an integer of kept (+ sticky) digits.
	if (sticky) {
		text[kept++] = '1';
	}
	const int64_t text_exp = std::clamp<int64_t>(exp + point - leading_zeros - kept, -TEXT_EXPONENT_LIMIT, TEXT_EXPONENT_LIMIT);
	// Short texts (as settings and scenes hold): an integer below 2^53 times
	// or over an exact power of ten is one correctly rounded operation.
	static constexpr double exact_powers[] = { 1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11,
		1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22 };
	if (kept <= 15 && text_exp >= -22 && text_exp <= 22) {
		const double value = text_exp < 0 ? double(mantissa) / exact_powers[-text_exp] : double(mantissa) * exact_powers[text_exp];
		return negative ? -value : value;
	}
	int len = kept;
	if (text_exp != 0) {
		text[len++] = 'e';
		if (text_exp < 0) {
			text[len++] = '-';
		}
		char digits[8];
		int n = 0;
		for (uint64_t magnitude = uint64_t(text_exp < 0 ? -text_exp : text_exp); magnitude != 0; magnitude /= 10) {
			digits[n++] = char('0' + magnitude % 10);
		}
		while (n > 0) {
			text[len++] = digits[--n];
		}
	}

	double value = 0.0;
	if (std::from_chars(text, text + len, value).ec == std::errc::result_out_of_range) {
		// Only a value beyond the double range (either way) lands here.
		// The sign of the value's own decimal exponent says which: a long
		// integer text overflows with text_exp still 0.
		value = text_exp + kept > 0 ? std::numeric_limits<double>::infinity() : 0.0;
	}
	return negative ? -value : value;
}

} // namespace

template <typename C>
double built_in_strtod(const C *p_string, const C **r_end) {
	return read_decimal<C>(p_string, nullptr, r_end);
}

template <typename C>
double built_in_strtod(const C *p_begin, const C *p_end, const C **r_end) {
	return read_decimal<C>(p_begin, p_end, r_end);
}

template double built_in_strtod<char>(const char *, const char **);
template double built_in_strtod<char32_t>(const char32_t *, const char32_t **);
template double built_in_strtod<char>(const char *, const char *, const char **);
template double built_in_strtod<char32_t>(const char32_t *, const char32_t *, const char32_t **);

/* Numbers from fields */

namespace ustring_numbers {

// Calls p_field(from, end) for every field between splitter matches; an
// empty field only with p_allow_empty. p_next(from, r_len) gives the next
// match at or after from (-1 for none) and its length.
template <typename Next, typename Field>
static void for_each_field(const String &p_string, bool p_allow_empty, Next p_next, Field p_field) {
	const int len = int(p_string.length());
	int from = 0;
	while (true) {
		int match_len = 0;
		int end = p_next(from, match_len);
		if (end < 0) {
			end = len;
		}
		if (p_allow_empty || end > from) {
			p_field(from, end);
		}
		if (end == len) {
			break;
		}
		from = end + match_len;
	}
}

// Parses each field as a real, with the code point after it made 0 for the
// parse so it cannot run into the next field.
template <typename T, typename Next>
static Vector<T> split_reals(const String &p_string, bool p_allow_empty, Next p_next) {
	Vector<T> ret;
	if (p_string.is_empty()) {
		return ret;
	}
	String buffer = p_string;
	for_each_field(p_string, p_allow_empty, p_next, [&](int p_from, int p_end) {
		const char32_t saved = buffer[p_end];
		buffer.set(p_end, 0);
		ret.push_back(T(built_in_strtod<char32_t>(buffer.get_data() + p_from)));
		buffer.set(p_end, saved);
	});
	return ret;
}

} // namespace ustring_numbers

Vector<int32_t> String::split_ints(const String &p_splitter, bool p_allow_empty) const {
	Vector<int32_t> ret;
	if (is_empty()) {
		return ret;
	}
	const int splitter_len = int(p_splitter.length());
	const auto next = [&](int p_from, int &r_len) {
		r_len = splitter_len;
		return splitter_len ? find(p_splitter, p_from) : -1;
	};
	for_each_field(*this, p_allow_empty, next, [&](int p_from, int p_end) {
		// The low 32 bits of the field's value.
		ret.push_back(int32_t(to_int(get_data() + p_from, p_end - p_from)));
	});
	return ret;
}

Vector<double> String::split_floats(const String &p_splitter, bool p_allow_empty) const {
	const int splitter_len = int(p_splitter.length());
	return split_reals<double>(*this, p_allow_empty, [&](int p_from, int &r_len) {
		r_len = splitter_len;
		return splitter_len ? find(p_splitter, p_from) : -1;
	});
}

Vector<float> String::split_floats_multi(const Vector<String> &p_splitters, bool p_allow_empty) const {
	const char32_t *str = get_data();
	const int len = int(length());
	// The earliest position where a splitter matches, the first in list
	// order at that position. An empty splitter never matches: with a
	// length of 0 the next field would never advance.
	return split_reals<float>(*this, p_allow_empty, [&](int p_from, int &r_len) {
		for (int i = p_from; i < len; i++) {
			for (int s = 0; s < p_splitters.size(); s++) {
				const String &splitter = p_splitters[s];
				const int splitter_len = int(splitter.length());
				if (splitter_len > 0 && splitter_len <= len - i && memcmp(str + i, splitter.get_data(), size_t(splitter_len) * sizeof(char32_t)) == 0) {
					r_len = splitter_len;
					return i;
				}
			}
		}
		return -1;
	});
}
