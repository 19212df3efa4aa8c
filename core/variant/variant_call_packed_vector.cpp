#include "core/math/color.h"
#include "core/math/vector4.h"
#include "core/variant/variant_call_packed.h"

void bind_packed_vector_arrays(PackedBindStep p_step) {
	bind_packed_arrays<Vector2, Vector3, Color, Vector4>(p_step);
}
