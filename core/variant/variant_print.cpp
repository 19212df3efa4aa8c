#include "core/variant/variant_print.h"

String stringify_variants(const Variant *p_values, int64_t p_count) {
	String joined;
	for (int64_t i = 0; i < p_count; i++) {
		if (i > 0) {
			joined += " ";
		}
		joined += p_values[i].stringify(0);
	}
	return joined;
}
