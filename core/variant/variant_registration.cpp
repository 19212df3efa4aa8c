// Start-up and shutdown of the Variant type's service tables. The tables
// belong to their own files; this is only the order, which matters: member
// access and constructors evaluate operators, and names are released while
// the name table still exists.

#include "core/variant/variant.h"

#include "core/variant/variant_construct.h"
#include "core/variant/variant_setget.h"

void Variant::register_services() {
	register_operator_tables();
	register_variant_accessors();
	register_constructors();
}

void Variant::unregister_services() {
	unregister_variant_accessors();
}
