// String formatting with "%": a String or StringName format, the right
// operand supplying the values.

#include "core/variant/variant_op.h"

void register_variant_op_format() {
}
