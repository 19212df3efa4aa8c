// The method tables of the packed arrays other than PackedByteArray. The
// element types are split over a few units so they compile in parallel.

#include "core/variant/variant_call_packed.h"

void bind_packed_integer_arrays(PackedBindStep p_step) {
	bind_packed_arrays<int32_t, int64_t>(p_step);
}

void register_builtin_packed_array_methods() {
	for (PackedBindStep step : {PackedBindStep::GET, PackedBindStep::SET, PackedBindStep::COMMON}) {
		// Type-code order.
		bind_packed_integer_arrays(step);
		bind_packed_float_arrays(step);
		bind_packed_string_arrays(step);
		bind_packed_vector_arrays(step);
	}
}
