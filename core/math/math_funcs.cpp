#include "core/math/math_funcs.h"

#include <bit>

double Math::integer_norm(const int64_t *p_values, int p_count) {
	// Each |value| is below 2^32, so each square fits in 64 unsigned bits;
	// only the sum can pass 2^64 (four times 2^62 for four INT32_MIN).
	uint64_t low = 0;
	uint32_t carries = 0;
	for (int i = 0; i < p_count; i++) {
		const uint64_t magnitude = p_values[i] < 0 ? 0u - uint64_t(p_values[i]) : uint64_t(p_values[i]);
		const uint64_t square = magnitude * magnitude;
		low += square;
		if (low < square) {
			carries++;
		}
	}
	return std::sqrt(double(carries) * 18446744073709551616.0 + double(low));
}

float Math::half_to_float(uint16_t p_half) {
	const uint32_t sign = uint32_t(p_half & 0x8000u) << 16;
	const uint32_t exponent = (p_half >> 10) & 0x1Fu;
	uint32_t mantissa = p_half & 0x3FFu;
	uint32_t bits;
	if (exponent == 31) {
		bits = sign | 0x7F800000u | (mantissa << 13);
	} else if (exponent != 0) {
		bits = sign | ((uint32_t(p_half & 0x7FFFu) << 13) + 0x38000000u);
	} else if (mantissa == 0) {
		bits = sign;
	} else {
		// Subnormal: normalise into binary32's wider exponent range.
		uint32_t shifts = 0;
		while ((mantissa & 0x400u) == 0) {
			mantissa <<= 1;
			shifts++;
		}
		bits = sign | ((113u - shifts) << 23) | ((mantissa & 0x3FFu) << 13);
	}
	return std::bit_cast<float>(bits);
}

uint16_t Math::float_to_half(float p_value) {
	const uint32_t bits = std::bit_cast<uint32_t>(p_value);
	const uint16_t sign = uint16_t((bits >> 16) & 0x8000u);
	const uint32_t exponent = (bits >> 23) & 0xFFu;
	if (exponent >= 143) {
		const bool nan = exponent == 255 && (bits & 0x7FFFFFu) != 0;
		return uint16_t(sign | (nan ? 0x7FFFu : 0x7C00u));
	}
	if (exponent <= 112) {
		return 0; // no subnormal halves; the sign goes too
	}
	return uint16_t(sign | ((exponent - 112) << 10) | ((bits & 0x7FFFFFu) >> 13));
}
