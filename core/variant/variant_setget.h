#pragma once

// Tables behind named members (x, end, r8, ...), indexed elements and keyed
// entries of the Variant types. Filled once at start-up, then read from any
// thread without locks.

#include "core/variant/variant.h"

// General member accessors, reached only through Variant::set_named and
// Variant::get_named.
typedef void (*VariantMemberSetter)(Variant *p_base, const Variant *p_value, bool &r_valid);
typedef void (*VariantMemberGetter)(const Variant *p_base, Variant *r_ret);

// Appends a member to a type's lists; no duplicate check (the first of two
// equal names wins every lookup).
void variant_add_member(Variant::Type p_type, const StringName &p_name, Variant::Type p_member_type, VariantMemberSetter p_setter, VariantMemberGetter p_getter, Variant::ValidatedSetter p_validated_setter, Variant::ValidatedGetter p_validated_getter, Variant::PTRSetter p_ptr_setter, Variant::PTRGetter p_ptr_getter);

void register_named_members();
void register_indexed_accessors();
void register_keyed_accessors();

// Start-up: named members, then indexed, then keyed accessors. Shutdown
// empties the member lists (their names are released while the name table
// is still configured); indexed and keyed entries stay for the whole run.
void register_variant_accessors();
void unregister_variant_accessors();

// The built-in method table answers get_named on a value with a name that is
// no member: a Callable of that method bound to a copy of the value. Until it
// installs these, such names read as missing.
typedef bool (*VariantHasBuiltinMethodFunc)(Variant::Type p_type, const StringName &p_method);
typedef Callable (*VariantBuiltinMethodCallableFunc)(const Variant &p_base, const StringName &p_method);
void variant_set_builtin_method_callables(VariantHasBuiltinMethodFunc p_has_method, VariantBuiltinMethodCallableFunc p_make_callable);
