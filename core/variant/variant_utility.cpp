#include "core/variant/variant_utility.h"

#include "core/error/error_macros.h"
#include "core/object/property_info.h"
#include "core/string/vformat.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/hashfuncs.h"

namespace {

struct UtilityFunctionEntry : UtilityFunctionBinding {
	Vector<String> argnames;

	Variant::Type argument_type(int p_arg) const {
		return get_argument_type ? get_argument_type(p_arg) : Variant::NIL;
	}
};

// Filled at start-up, only read afterwards: no lock.
AHashMap<StringName, UtilityFunctionEntry> utility_function_table;

} // namespace

void register_utility_function(const char *p_name, const Vector<String> &p_argnames, const UtilityFunctionBinding &p_binding) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	const StringName sname = name;
	ERR_FAIL_COND(utility_function_table.has(sname));

	UtilityFunctionEntry bfi;
	static_cast<UtilityFunctionBinding &>(bfi) = p_binding;
	bfi.argnames = p_argnames;
	if (!bfi.is_vararg) {
		const Vector<String> &argnames = bfi.argnames;
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", name));
	}
	utility_function_table.insert(sname, bfi);
}

void Variant::register_utility_functions() {
	register_utility_math_functions();
	register_utility_general_functions();
}

void Variant::unregister_utility_functions() {
	utility_function_table.clear();
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	if (!bfi->is_vararg && p_argcount != bfi->argcount) {
		r_error.error = p_argcount < bfi->argcount ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = bfi->argcount;
		return;
	}
	bfi->call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return utility_function_table.has(p_name);
}

Variant::ValidatedUtilityFunction Variant::get_validated_utility_function(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->validated_call : nullptr;
}

Variant::PTRUtilityFunction Variant::get_ptr_utility_function(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->ptrcall : nullptr;
}

int Variant::get_utility_function_type(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi ? int(bfi->category) : int(CATEGORY_MATH);
}

MethodInfo Variant::get_utility_function_info(const StringName &p_name) {
	MethodInfo info;
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		return info;
	}
	info.name = p_name;
	info.return_val.type = bfi->return_type;
	if (bfi->returns_value && bfi->return_type == Variant::NIL) {
		info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	}
	if (bfi->is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	for (int i = 0; i < bfi->argnames.size(); i++) {
		info.arguments.push_back(PropertyInfo(bfi->argument_type(i), bfi->argnames[i]));
	}
	return info;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->argcount : 0;
}

Variant::Type Variant::get_utility_function_argument_type(const StringName &p_name, int p_arg) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->argument_type(p_arg) : Variant::NIL;
}

bool Variant::has_utility_function_return_value(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi && bfi->returns_value;
}

Variant::Type Variant::get_utility_function_return_type(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->return_type : Variant::NIL;
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi && bfi->is_vararg;
}

uint32_t Variant::get_utility_function_hash(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	ERR_FAIL_NULL_V(bfi, 0);
	// The name is not hashed: functions of one signature share a hash.
	uint32_t hash = hash_murmur3_one_32(bfi->is_vararg);
	hash = hash_murmur3_one_32(bfi->returns_value, hash);
	if (bfi->returns_value) {
		hash = hash_murmur3_one_32(uint32_t(bfi->return_type), hash);
	}
	hash = hash_murmur3_one_32(uint32_t(bfi->argcount), hash);
	for (int i = 0; i < bfi->argcount; i++) {
		hash = hash_murmur3_one_32(uint32_t(bfi->argument_type(i)), hash);
	}
	return hash_fmix32(hash);
}
