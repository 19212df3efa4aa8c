// Start-up and shutdown of the Variant type's service tables. The tables
// belong to their own files; this is only the order, which matters: member
// access and constructors evaluate operators, and names are released while
// the name table still exists.

#include "core/variant/variant.h"

#include "core/variant/variant_construct.h"
#include "core/variant/variant_destruct.h"
#include "core/variant/variant_setget.h"

void Variant::register_services() {
	register_operator_tables();
	// Built-in methods, then the built-in constants and enums.
	_register_variant_methods();
	// Named members, then indexed and keyed access.
	register_variant_accessors();
	register_constructors();
	register_variant_destructors();
	register_utility_functions();
}

void Variant::unregister_services() {
	// Method lists and maps, then the constants and enums.
	_unregister_variant_methods();
	unregister_variant_accessors();
	unregister_utility_functions();
}
