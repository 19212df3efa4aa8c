#include "core/variant/variant_call_packed.h"

void bind_packed_string_arrays(PackedBindStep p_step) {
	bind_packed_arrays<String>(p_step);
}
