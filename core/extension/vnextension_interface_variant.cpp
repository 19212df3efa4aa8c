// The Variant entries of the function table: lifetime, calls, operators,
// member and element access, iteration, queries and the raw-pointer lookups
// that let a library skip name lookups on hot paths.

#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_interface_entries.h"

#include "core/variant/variant_internal.h"

#include <climits>

// --- Shared helpers ---------------------------------------------------------------------

void vnextension_copy_call_error(const Callable::CallError &p_error, VNExtensionCallError *r_error) {
	if (r_error) {
		r_error->error = int32_t(p_error.error);
		r_error->argument = p_error.argument;
		r_error->expected = p_error.expected;
	}
}

// Argument counts cross as 64-bit values and go on as int: a count that
// would wrap into a small or negative one is refused instead of read past.
bool vnextension_argument_count_fits(int64_t p_count, VNExtensionCallError *r_error) {
	if (p_count >= 0 && p_count <= INT32_MAX) {
		return true;
	}
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	vnextension_copy_call_error(ce, r_error);
	return false;
}

static void write_flag(uint8_t *r_flag, bool p_value) {
	if (r_flag) {
		*r_flag = p_value ? 1 : 0;
	}
}

// --- Lifetime, calls and operators ------------------------------------------------------

void vnextension_variant_new_copy(Variant *r_dest, const Variant *p_src) {
	memnew_placement(r_dest, Variant(*p_src));
}

void vnextension_variant_new_nil(Variant *r_dest) {
	memnew_placement(r_dest, Variant);
}

void vnextension_variant_destroy(Variant *p_self) {
	p_self->~Variant();
}

void vnextension_variant_call(Variant *p_self, const StringName *p_method, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VNExtensionCallError *r_error) {
	memnew_placement(r_return, Variant);
	if (!vnextension_argument_count_fits(p_argument_count, r_error)) {
		return;
	}
	const StringName method = *p_method;
	Callable::CallError ce;
	p_self->callp(method, p_args, int(p_argument_count), *r_return, ce);
	vnextension_copy_call_error(ce, r_error);
}

void vnextension_variant_call_static(int32_t p_type, const StringName *p_method, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VNExtensionCallError *r_error) {
	memnew_placement(r_return, Variant);
	if (!vnextension_argument_count_fits(p_argument_count, r_error)) {
		return;
	}
	const StringName method = *p_method;
	Callable::CallError ce;
	Variant::call_static(Variant::Type(p_type), method, p_args, int(p_argument_count), *r_return, ce);
	vnextension_copy_call_error(ce, r_error);
}

void vnextension_variant_evaluate(int32_t p_operator, const Variant *p_a, const Variant *p_b, Variant *r_return, uint8_t *r_valid) {
	memnew_placement(r_return, Variant);
	bool valid = false;
	Variant::evaluate(Variant::Operator(p_operator), *p_a, *p_b, *r_return, valid);
	write_flag(r_valid, valid);
}

void vnextension_variant_construct(int32_t p_type, Variant *r_base, const Variant **p_args, int64_t p_argument_count, VNExtensionCallError *r_error) {
	memnew_placement(r_base, Variant);
	if (!vnextension_argument_count_fits(p_argument_count, r_error)) {
		return;
	}
	Callable::CallError ce;
	Variant::construct(Variant::Type(p_type), *r_base, p_args, int(p_argument_count), ce);
	vnextension_copy_call_error(ce, r_error);
}

// --- Member and element access ----------------------------------------------------------

void vnextension_variant_set(Variant *p_self, const Variant *p_key, const Variant *p_value, uint8_t *r_valid) {
	bool valid = false;
	p_self->set(*p_key, *p_value, &valid);
	write_flag(r_valid, valid);
}

void vnextension_variant_set_named(Variant *p_self, const StringName *p_name, const Variant *p_value, uint8_t *r_valid) {
	const StringName name = *p_name;
	bool valid = false;
	p_self->set_named(name, *p_value, valid);
	write_flag(r_valid, valid);
}

void vnextension_variant_set_keyed(Variant *p_self, const Variant *p_key, const Variant *p_value, uint8_t *r_valid) {
	bool valid = false;
	p_self->set_keyed(*p_key, *p_value, valid);
	write_flag(r_valid, valid);
}

void vnextension_variant_set_indexed(Variant *p_self, int64_t p_index, const Variant *p_value, uint8_t *r_valid, uint8_t *r_oob) {
	bool valid = false;
	bool oob = false;
	p_self->set_indexed(p_index, *p_value, valid, oob);
	write_flag(r_valid, valid);
	write_flag(r_oob, oob);
}

void vnextension_variant_get(const Variant *p_self, const Variant *p_key, Variant *r_ret, uint8_t *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(p_self->get(*p_key, &valid)));
	write_flag(r_valid, valid);
}

void vnextension_variant_get_named(const Variant *p_self, const StringName *p_name, Variant *r_ret, uint8_t *r_valid) {
	const StringName name = *p_name;
	bool valid = false;
	memnew_placement(r_ret, Variant(p_self->get_named(name, valid)));
	write_flag(r_valid, valid);
}

void vnextension_variant_get_keyed(const Variant *p_self, const Variant *p_key, Variant *r_ret, uint8_t *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(p_self->get_keyed(*p_key, valid)));
	write_flag(r_valid, valid);
}

void vnextension_variant_get_indexed(const Variant *p_self, int64_t p_index, Variant *r_ret, uint8_t *r_valid, uint8_t *r_oob) {
	bool valid = false;
	bool oob = false;
	memnew_placement(r_ret, Variant(p_self->get_indexed(p_index, valid, oob)));
	write_flag(r_valid, valid);
	write_flag(r_oob, oob);
}

uint8_t vnextension_variant_has_key(const Variant *p_self, const Variant *p_key, uint8_t *r_valid) {
	bool valid = false;
	const bool has = p_self->has_key(*p_key, valid);
	write_flag(r_valid, valid);
	return has ? 1 : 0;
}

// --- Iteration ----------------------------------------------------------------------------

uint8_t vnextension_variant_iter_init(const Variant *p_self, Variant *r_iter, uint8_t *r_valid) {
	memnew_placement(r_iter, Variant);
	bool valid = false;
	const bool more = p_self->iter_init(*r_iter, valid);
	write_flag(r_valid, valid);
	return more ? 1 : 0;
}

uint8_t vnextension_variant_iter_next(const Variant *p_self, Variant *r_iter, uint8_t *r_valid) {
	bool valid = false;
	const bool more = p_self->iter_next(*r_iter, valid);
	write_flag(r_valid, valid);
	return more ? 1 : 0;
}

void vnextension_variant_iter_get(const Variant *p_self, Variant *r_iter, Variant *r_ret, uint8_t *r_valid) {
	bool valid = false;
	memnew_placement(r_ret, Variant(p_self->iter_get(*r_iter, valid)));
	write_flag(r_valid, valid);
}

// --- Hashing, comparison, copies and queries --------------------------------------------

int64_t vnextension_variant_hash(const Variant *p_self) {
	return int64_t(p_self->recursive_hash(0));
}

int64_t vnextension_variant_recursive_hash(const Variant *p_self, int32_t p_recursion_count) {
	return int64_t(p_self->recursive_hash(p_recursion_count));
}

uint8_t vnextension_variant_hash_compare(const Variant *p_self, const Variant *p_other) {
	return p_self->hash_compare(*p_other, 0, true) ? 1 : 0;
}

uint8_t vnextension_variant_booleanize(const Variant *p_self) {
	return p_self->booleanize() ? 1 : 0;
}

void vnextension_variant_duplicate(const Variant *p_self, Variant *r_ret, uint8_t p_deep) {
	memnew_placement(r_ret, Variant(p_self->recursive_duplicate(p_deep != 0, 0, 0)));
}

void vnextension_variant_stringify(const Variant *p_self, String *r_ret) {
	memnew_placement(r_ret, String(p_self->stringify(0)));
}

int32_t vnextension_variant_get_type(const Variant *p_self) {
	return int32_t(p_self->get_type());
}

uint8_t vnextension_variant_has_method(const Variant *p_self, const StringName *p_method) {
	const StringName method = *p_method;
	return p_self->has_method(method) ? 1 : 0;
}

uint8_t vnextension_variant_has_member(int32_t p_type, const StringName *p_member) {
	const StringName member = *p_member;
	return Variant::has_member(Variant::Type(p_type), member) ? 1 : 0;
}

// The stored id, even when the object is gone: the library asks so it can
// tell a freed object from a live one itself.
uint64_t vnextension_variant_get_object_instance_id(const Variant *p_self) {
	if (p_self->get_type() != Variant::OBJECT) {
		return 0;
	}
	return uint64_t(VariantInternal::get_obj(*p_self).id);
}

void vnextension_variant_get_type_name(int32_t p_type, String *r_name) {
	memnew_placement(r_name, String(Variant::get_type_name(Variant::Type(p_type))));
}

uint8_t vnextension_variant_can_convert(int32_t p_from, int32_t p_to) {
	return Variant::can_convert(Variant::Type(p_from), Variant::Type(p_to)) ? 1 : 0;
}

uint8_t vnextension_variant_can_convert_strict(int32_t p_from, int32_t p_to) {
	return Variant::can_convert_strict(Variant::Type(p_from), Variant::Type(p_to)) ? 1 : 0;
}

void vnextension_variant_get_constant_value(int32_t p_type, const StringName *p_constant, Variant *r_ret) {
	const StringName constant = *p_constant;
	bool valid = false;
	Variant value = Variant::get_constant_value(Variant::Type(p_type), constant, &valid);
	if (!valid && p_type >= 0 && p_type < Variant::VARIANT_MAX) {
		value = int64_t(-1);
	}
	memnew_placement(r_ret, Variant(value));
}

// --- Raw-pointer lookups ----------------------------------------------------------------

template <typename F>
static VNExtensionInterfaceFunctionPtr as_ptr(F p_function) {
	return reinterpret_cast<VNExtensionInterfaceFunctionPtr>(p_function);
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_operator_evaluator(int32_t p_operator, int32_t p_type_a, int32_t p_type_b) {
	return as_ptr(Variant::get_ptr_operator_evaluator(Variant::Operator(p_operator), Variant::Type(p_type_a), Variant::Type(p_type_b)));
}

// The present hash first, then the hashes the method had in older versions,
// so libraries built against those keep working.
VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_builtin_method(int32_t p_type, const StringName *p_method, int64_t p_hash) {
	const StringName method = *p_method;
	Variant::PTRBuiltInMethod found = nullptr;
	if (p_type >= 0 && p_type < Variant::VARIANT_MAX) {
		found = Variant::get_ptr_builtin_method_with_compatibility(Variant::Type(p_type), method, uint32_t(p_hash));
	}
	if (found == nullptr) {
		ERR_FAIL_V_MSG(nullptr, "Error getting method " + String(method) + ", missing or hash mismatch.");
	}
	return as_ptr(found);
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_constructor(int32_t p_type, int32_t p_constructor) {
	return as_ptr(Variant::get_ptr_constructor(Variant::Type(p_type), p_constructor));
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_destructor(int32_t p_type) {
	return as_ptr(Variant::get_ptr_destructor(Variant::Type(p_type)));
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_setter(int32_t p_type, const StringName *p_member) {
	const StringName member = *p_member;
	return as_ptr(Variant::get_member_ptr_setter(Variant::Type(p_type), member));
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_getter(int32_t p_type, const StringName *p_member) {
	const StringName member = *p_member;
	return as_ptr(Variant::get_member_ptr_getter(Variant::Type(p_type), member));
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_indexed_setter(int32_t p_type) {
	return as_ptr(Variant::get_member_ptr_indexed_setter(Variant::Type(p_type)));
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_indexed_getter(int32_t p_type) {
	return as_ptr(Variant::get_member_ptr_indexed_getter(Variant::Type(p_type)));
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_keyed_setter(int32_t p_type) {
	return as_ptr(Variant::get_member_ptr_keyed_setter(Variant::Type(p_type)));
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_keyed_getter(int32_t p_type) {
	return as_ptr(Variant::get_member_ptr_keyed_getter(Variant::Type(p_type)));
}

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_keyed_checker(int32_t p_type) {
	return as_ptr(Variant::get_member_ptr_keyed_checker(Variant::Type(p_type)));
}

// A mismatch is reported once per process: a library built for another
// version asks for many functions, and one line says what went wrong.
static bool utility_mismatch_reported = false;

VNExtensionInterfaceFunctionPtr vnextension_variant_get_ptr_utility_function(const StringName *p_function, int64_t p_hash) {
	const StringName function = *p_function;
	const uint32_t hash = Variant::get_utility_function_hash(function);
	if (uint64_t(hash) == uint64_t(p_hash)) {
		return as_ptr(Variant::get_ptr_utility_function(function));
	}
	if (!utility_mismatch_reported) {
		utility_mismatch_reported = true;
		ERR_FAIL_V_MSG(nullptr, "Error getting utility function " + String(function) + ", hash mismatch.");
	}
	return nullptr;
}
