#include "core/variant/variant_call.h"

#include "core/object/object.h"
#include "core/variant/variant_callable.h"

// Filled once at start-up on the main thread, then only read (from any
// thread, without locks) until shut-down.
BuiltinMethodMap *builtin_method_info = nullptr;
List<StringName> *builtin_method_names = nullptr;
BuiltinCompatMethodMap *builtin_compat_method_info = nullptr;

uint32_t BuiltinMethodInfo::signature_hash() const {
	uint32_t hash = hash_murmur3_one_32(is_const);
	hash = hash_murmur3_one_32(is_static, hash);
	hash = hash_murmur3_one_32(is_vararg, hash);
	hash = hash_murmur3_one_32(has_return_type, hash);
	if (has_return_type) {
		hash = hash_murmur3_one_32(uint32_t(return_type), hash);
	}
	hash = hash_murmur3_one_32(uint32_t(argument_count), hash);
	for (int i = 0; i < argument_count; i++) {
		hash = hash_murmur3_one_32(uint32_t(get_argument_type(i)), hash);
	}
	return hash_fmix32(hash);
}

MethodInfo BuiltinMethodInfo::to_method_info(const StringName &p_name) const {
	MethodInfo info;
	info.name = p_name;
	if (has_return_type) {
		info.return_val.type = return_type;
		if (return_type == Variant::NIL) {
			info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (is_const) {
		info.flags |= METHOD_FLAG_CONST;
	}
	if (is_vararg) {
		info.flags |= METHOD_FLAG_VARARG;
	}
	if (is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	// Argument names are not stored: arguments are numbered from 1.
	info.arguments.resize(argument_count);
	for (int i = 0; i < argument_count; i++) {
		PropertyInfo &arg = info.arguments.write[i];
		arg.type = get_argument_type(i);
		arg.name = "arg";
		arg.name += String::num_int64(i + 1);
		if (arg.type == Variant::NIL) {
			arg.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	info.default_arguments = default_arguments;
	return info;
}

BuiltinMethodInfo make_builtin_method_record(BuiltinMethodInfo::Call p_call, Variant::ValidatedBuiltInMethod p_validated, Variant::PTRBuiltInMethod p_ptrcall, const Vector<Variant> &p_defaults, bool p_is_const, bool p_is_static, bool p_has_return, Variant::Type p_return_type, int p_argument_count, BuiltinMethodInfo::ArgumentType p_argument_type) {
	BuiltinMethodInfo info;
	info.call = p_call;
	info.validated_call = p_validated;
	info.ptrcall = p_ptrcall;
	info.default_arguments = p_defaults;
	info.is_const = p_is_const;
	info.is_static = p_is_static;
	info.has_return_type = p_has_return;
	info.return_type = p_return_type;
	info.argument_count = p_argument_count;
	info.get_argument_type = p_argument_type;
	return info;
}

BuiltinVarargArguments::BuiltinVarargArguments(const void **p_args, int p_argcount) {
	// Reserved first: the pointers must not move with a growing list.
	values.reserve(uint32_t(MAX(p_argcount, 0)));
	pointers.reserve(uint32_t(MAX(p_argcount, 0)));
	for (int i = 0; i < p_argcount; i++) {
		values.push_back(*static_cast<const Variant *>(p_args[i]));
		pointers.push_back(&values[uint32_t(i)]);
	}
}

BuiltinVarargArguments::~BuiltinVarargArguments() = default;

BuiltinMethodInfo make_builtin_vararg_info(BuiltinMethodInfo::Call p_call, Variant::ValidatedBuiltInMethod p_validated, Variant::PTRBuiltInMethod p_ptrcall, bool p_has_return, Variant::Type p_return_type, const BuiltinVarargShape &p_shape) {
	BuiltinMethodInfo info = make_builtin_method_record(p_call, p_validated, p_ptrcall, Vector<Variant>(), p_shape.is_const, false, p_has_return, p_return_type, p_shape.argument_count, p_shape.argument_type);
	info.argument_names = p_shape.argument_names;
	info.is_vararg = true;
	return info;
}

// -- Start-up and shut-down --------------------------------------------------

void Variant::_register_variant_methods() {
	if (builtin_method_info != nullptr) {
		return; // Already registered.
	}
	create_builtin_constant_tables();
	builtin_method_info = memnew_arr(BuiltinMethodMap, VARIANT_MAX);
	builtin_method_names = memnew_arr(List<StringName>, VARIANT_MAX);
	builtin_compat_method_info = memnew_arr(BuiltinCompatMethodMap, VARIANT_MAX);
	ERR_FAIL_COND_MSG(builtin_method_info == nullptr || builtin_method_names == nullptr || builtin_compat_method_info == nullptr, "Out of memory for the built-in method tables.");
	variant_enable_builtin_method_callables(true);

	// Type groups, in start-up order: the order of each type's names is
	// its method list, which scripts and extensions see.
	register_builtin_string_methods();

	// Math types.
	register_builtin_vector2_methods();
	register_builtin_rect2_methods();
	register_builtin_vector3_methods();
	register_builtin_vector4_methods();
	register_builtin_plane_quaternion_methods();
	register_builtin_color_methods();

	// First run: handles (RID, NodePath, Callable, Signal), transforms,
	// then Dictionary.
	register_builtin_handle_methods();
	register_builtin_transform_methods();
	register_builtin_dictionary_methods();

	// Second run: Array, then the packed arrays.
	register_builtin_array_methods();
	register_builtin_packed_byte_array_methods();
	register_builtin_packed_array_methods();

	// Constants and enums come last.
	register_builtin_constants();
}

void Variant::_unregister_variant_methods() {
	variant_enable_builtin_method_callables(false);
	if (builtin_method_names != nullptr) {
		memdelete_arr(builtin_method_names);
		builtin_method_names = nullptr;
	}
	if (builtin_method_info != nullptr) {
		memdelete_arr(builtin_method_info);
		builtin_method_info = nullptr;
	}
	if (builtin_compat_method_info != nullptr) {
		memdelete_arr(builtin_compat_method_info);
		builtin_compat_method_info = nullptr;
	}
	destroy_builtin_constant_tables();
}

// -- Calls -------------------------------------------------------------------

// Refuses a fixed-argument call that leaves a parameter without argument or
// default, which would read past the defaults.
static _FORCE_INLINE_ bool _has_enough_arguments(const BuiltinMethodInfo &p_method, int p_argcount, Callable::CallError &r_error) {
	// Full argument lists skip the look at the defaults.
	if (likely(p_argcount >= p_method.argument_count) || p_method.is_vararg) {
		return true;
	}
	if (p_argcount < p_method.argument_count - int(p_method.default_arguments.size())) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = p_method.argument_count;
		return false;
	}
	return true;
}

// The object's own call; false when the Variant holds no live object.
static bool _call_object(const Variant &p_self, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error, bool p_const = false) {
	Object *object = p_self.get_validated_object();
	if (object == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return false;
	}
	r_ret = p_const ? object->call_const(p_method, p_args, p_argcount, r_error) : object->callp(p_method, p_args, p_argcount, r_error);
	return true;
}

// The record of a call by name, or null with the call error set.
static _FORCE_INLINE_ const BuiltinMethodInfo *_find_method(Variant::Type p_type, const StringName &p_method, Callable::CallError &r_error) {
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	r_error.error = likely(method != nullptr) ? Callable::CallError::CALL_OK : Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return method;
}

void Variant::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (type == OBJECT) {
		_call_object(*this, p_method, p_args, p_argcount, r_ret, r_error);
		return;
	}
	const BuiltinMethodInfo *method = _find_method(type, p_method, r_error);
	if (method != nullptr && _has_enough_arguments(*method, p_argcount, r_error)) {
		method->call(this, p_args, p_argcount, r_ret, method->default_arguments, r_error);
	}
}

void Variant::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const {
	if (type == OBJECT) {
		_call_object(*this, p_method, p_args, p_argcount, r_ret, r_error, true);
		return;
	}
	const BuiltinMethodInfo *method = _find_method(type, p_method, r_error);
	if (method == nullptr) {
		return;
	}
	if (!method->is_const) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return;
	}
	if (_has_enough_arguments(*method, p_argcount, r_error)) {
		// Const methods never write through the base.
		method->call(const_cast<Variant *>(this), p_args, p_argcount, r_ret, method->default_arguments, r_error);
	}
}

void Variant::call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	const BuiltinMethodInfo *method = _find_method(p_type, p_method, r_error);
	if (method == nullptr) {
		return;
	}
	if (!method->is_static) {
		r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	if (_has_enough_arguments(*method, p_argcount, r_error)) {
		method->call(nullptr, p_args, p_argcount, r_ret, method->default_arguments, r_error);
	}
}

bool Variant::has_method(const StringName &p_method) const {
	if (type == OBJECT) {
		const Object *object = get_validated_object();
		return object != nullptr && object->has_method(p_method);
	}
	return builtin_method_info[type].has(p_method);
}

void Variant::get_method_list(List<MethodInfo> *p_list) const {
	if (type == OBJECT) {
		// A live object's methods come from the class database and its
		// script instance, which list none yet.
		return;
	}
	for (const StringName &name : builtin_method_names[type]) {
		const BuiltinMethodInfo *method = builtin_method_info[type].getptr(name);
		ERR_CONTINUE(!method);
		p_list->push_back(method->to_method_info(name));
	}
}

// -- Queries -------------------------------------------------------------------

bool Variant::has_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return builtin_method_info[p_type].has(p_method);
}

Variant::ValidatedBuiltInMethod Variant::get_validated_builtin_method(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, nullptr);
	return method->validated_call;
}

Variant::PTRBuiltInMethod Variant::get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	if (method != nullptr && method->signature_hash() == p_hash) {
		return method->ptrcall;
	}
	const Vector<BuiltinMethodInfo> *compat = builtin_compat_method_info[p_type].getptr(p_method);
	if (compat != nullptr) {
		for (const BuiltinMethodInfo &record : *compat) {
			if (record.signature_hash() == p_hash) {
				return record.ptrcall;
			}
		}
	}
	return nullptr;
}

MethodInfo Variant::get_builtin_method_info(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, MethodInfo());
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, MethodInfo());
	return method->to_method_info(p_method);
}

int Variant::get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->argument_count;
}

Variant::Type Variant::get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	ERR_FAIL_INDEX_V(p_argument, method->argument_count, Variant::NIL);
	return method->get_argument_type(p_argument);
}

Variant::Type Variant::get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::NIL);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, Variant::NIL);
	return method->return_type;
}

bool Variant::is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, false);
	return method->is_vararg;
}

uint32_t Variant::get_builtin_method_hash(Variant::Type p_type, const StringName &p_method) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinMethodInfo *method = builtin_method_info[p_type].getptr(p_method);
	ERR_FAIL_NULL_V(method, 0);
	return method->signature_hash();
}
