#include "core/variant/variant_call_packed.h"

void bind_packed_float_arrays(PackedBindStep p_step) {
	bind_packed_arrays<float, double>(p_step);
}
