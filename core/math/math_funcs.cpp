#include "core/math/math_funcs.h"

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
