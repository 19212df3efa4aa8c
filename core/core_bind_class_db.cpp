// The script face of the class database: lists become packed string arrays,
// descriptions become dictionaries.

#include "core/core_bind.h"

#include "core/object/method_bind.h"

namespace CoreBind::Special {

namespace {

template <typename T>
PackedStringArray to_packed_strings(const T &p_names) {
	PackedStringArray ret;
	ret.resize(int64_t(p_names.size()));
	int64_t i = 0;
	for (const auto &name : p_names) {
		ret.set(i++, String(name));
	}
	return ret;
}

} // namespace

PackedStringArray ClassDB::get_class_list() const {
	LocalVector<StringName> classes;
	::ClassDB::get_class_list(classes);
	return to_packed_strings(classes);
}

PackedStringArray ClassDB::get_inheriters_from_class(const StringName &p_class) const {
	LocalVector<StringName> classes;
	::ClassDB::get_inheriters_from_class(p_class, classes);
	return to_packed_strings(classes);
}

StringName ClassDB::get_parent_class(const StringName &p_class) const {
	return ::ClassDB::get_parent_class(p_class);
}

bool ClassDB::class_exists(const StringName &p_class) const {
	return ::ClassDB::class_exists(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) const {
	return ::ClassDB::is_parent_class(p_class, p_inherits);
}

bool ClassDB::can_instantiate(const StringName &p_class) const {
	return ::ClassDB::can_instantiate(p_class);
}

Variant ClassDB::instantiate(const StringName &p_class) const {
	Object *object = ::ClassDB::_instantiate_internal(p_class, true, true);
	if (object == nullptr) {
		return Variant();
	}
	RefCounted *counted = Object::cast_to<RefCounted>(object);
	if (counted) {
		// The reference takes the first count, so the object goes with the
		// last reference.
		return Ref<RefCounted>(counted);
	}
	return object;
}

ClassDB::APIType ClassDB::class_get_api_type(const StringName &p_class) const {
	return APIType(::ClassDB::get_api_type(p_class));
}

bool ClassDB::class_has_signal(const StringName &p_class, const StringName &p_signal) const {
	return ::ClassDB::has_signal(p_class, p_signal);
}

Dictionary ClassDB::class_get_signal(const StringName &p_class, const StringName &p_signal) const {
	MethodInfo signal;
	if (::ClassDB::get_signal(p_class, p_signal, &signal)) {
		return signal;
	}
	return Dictionary();
}

TypedArray<Dictionary> ClassDB::class_get_signal_list(const StringName &p_class, bool p_no_inheritance) const {
	List<MethodInfo> signals;
	::ClassDB::get_signal_list(p_class, &signals, p_no_inheritance);
	return convert_method_list(signals);
}

TypedArray<Dictionary> ClassDB::class_get_property_list(const StringName &p_class, bool p_no_inheritance) const {
	List<PropertyInfo> properties;
	::ClassDB::get_property_list(p_class, &properties, p_no_inheritance);
	return convert_property_list(properties);
}

StringName ClassDB::class_get_property_getter(const StringName &p_class, const StringName &p_property) {
	return ::ClassDB::get_property_getter(p_class, p_property);
}

StringName ClassDB::class_get_property_setter(const StringName &p_class, const StringName &p_property) {
	return ::ClassDB::get_property_setter(p_class, p_property);
}

Variant ClassDB::class_get_property(Object *p_object, const StringName &p_property) const {
	Variant ret;
	::ClassDB::get_property(p_object, p_property, ret);
	return ret;
}

Error ClassDB::class_set_property(Object *p_object, const StringName &p_property, const Variant &p_value) const {
	bool valid = false;
	if (!::ClassDB::set_property(p_object, p_property, p_value, &valid)) {
		return ERR_UNAVAILABLE;
	}
	return valid ? OK : ERR_INVALID_DATA;
}

Variant ClassDB::class_get_property_default_value(const StringName &p_class, const StringName &p_property) const {
	bool valid = false;
	const Variant ret = ::ClassDB::class_get_property_default_value(p_class, p_property, &valid);
	return valid ? ret : Variant();
}

bool ClassDB::class_has_method(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	return ::ClassDB::has_method(p_class, p_method, p_no_inheritance);
}

int32_t ClassDB::class_get_method_argument_count(const StringName &p_class, const StringName &p_method, bool p_no_inheritance) const {
	return ::ClassDB::get_method_argument_count(p_class, p_method, nullptr, p_no_inheritance);
}

TypedArray<Dictionary> ClassDB::class_get_method_list(const StringName &p_class, bool p_no_inheritance) const {
	List<MethodInfo> methods;
	::ClassDB::get_method_list(p_class, &methods, p_no_inheritance);
	return convert_method_list(methods);
}

Variant ClassDB::class_call_static(const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) {
	if (p_argcount < 2) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		return Variant();
	}
	const auto is_name = [](const Variant *p_value) { return p_value->get_type() == Variant::STRING || p_value->get_type() == Variant::STRING_NAME; };
	if (!is_name(p_arguments[0]) || !is_name(p_arguments[1])) {
		r_call_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		return Variant();
	}
	const StringName class_name = *p_arguments[0];
	const StringName method = *p_arguments[1];
	const MethodBind *bind = ::ClassDB::get_method(class_name, method);
	ERR_FAIL_NULL_V_MSG(bind, Variant(), "Cannot find static method.");
	if (unlikely(!bind->is_static())) {
		// Spelled out: the macro would turn Variant::NIL into the int 0.
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"!bind->is_static()\" is true. Returning: Variant::NIL", "Method is not static.");
		return Variant();
	}
	return bind->call(nullptr, p_arguments + 2, p_argcount - 2, r_call_error);
}

PackedStringArray ClassDB::class_get_integer_constant_list(const StringName &p_class, bool p_no_inheritance) const {
	List<String> constants;
	::ClassDB::get_integer_constant_list(p_class, &constants, p_no_inheritance);
	return to_packed_strings(constants);
}

bool ClassDB::class_has_integer_constant(const StringName &p_class, const StringName &p_name) const {
	return ::ClassDB::has_integer_constant(p_class, p_name);
}

int64_t ClassDB::class_get_integer_constant(const StringName &p_class, const StringName &p_name) const {
	bool found = false;
	const int64_t value = ::ClassDB::get_integer_constant(p_class, p_name, &found);
	ERR_FAIL_COND_V(!found, 0);
	return value;
}

bool ClassDB::class_has_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
	return ::ClassDB::has_enum(p_class, p_name, p_no_inheritance);
}

PackedStringArray ClassDB::class_get_enum_list(const StringName &p_class, bool p_no_inheritance) const {
	List<StringName> enums;
	::ClassDB::get_enum_list(p_class, &enums, p_no_inheritance);
	return to_packed_strings(enums);
}

PackedStringArray ClassDB::class_get_enum_constants(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
	List<StringName> constants;
	::ClassDB::get_enum_constants(p_class, p_enum, &constants, p_no_inheritance);
	return to_packed_strings(constants);
}

StringName ClassDB::class_get_integer_constant_enum(const StringName &p_class, const StringName &p_name, bool p_no_inheritance) const {
	return ::ClassDB::get_integer_constant_enum(p_class, p_name, p_no_inheritance);
}

bool ClassDB::is_class_enum_bitfield(const StringName &p_class, const StringName &p_enum, bool p_no_inheritance) const {
	return ::ClassDB::is_enum_bitfield(p_class, p_enum, p_no_inheritance);
}

bool ClassDB::is_class_enabled(const StringName &p_class) const {
	return ::ClassDB::is_class_enabled(p_class);
}

ClassDB::~ClassDB() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void ClassDB::_bind_methods() {
	using DB = ::ClassDB;
	DB::bind_method(D_METHOD("get_class_list"), &ClassDB::get_class_list);
	DB::bind_method(D_METHOD("get_inheriters_from_class", "class"), &ClassDB::get_inheriters_from_class);
	DB::bind_method(D_METHOD("get_parent_class", "class"), &ClassDB::get_parent_class);
	DB::bind_method(D_METHOD("class_exists", "class"), &ClassDB::class_exists);
	DB::bind_method(D_METHOD("is_parent_class", "class", "inherits"), &ClassDB::is_parent_class);
	DB::bind_method(D_METHOD("can_instantiate", "class"), &ClassDB::can_instantiate);
	DB::bind_method(D_METHOD("instantiate", "class"), &ClassDB::instantiate);
	DB::bind_method(D_METHOD("class_get_api_type", "class"), &ClassDB::class_get_api_type);
	DB::bind_method(D_METHOD("class_has_signal", "class", "signal"), &ClassDB::class_has_signal);
	DB::bind_method(D_METHOD("class_get_signal", "class", "signal"), &ClassDB::class_get_signal);
	DB::bind_method(D_METHOD("class_get_signal_list", "class", "no_inheritance"), &ClassDB::class_get_signal_list, false);
	DB::bind_method(D_METHOD("class_get_property_list", "class", "no_inheritance"), &ClassDB::class_get_property_list, false);
	DB::bind_method(D_METHOD("class_get_property_getter", "class", "property"), &ClassDB::class_get_property_getter);
	DB::bind_method(D_METHOD("class_get_property_setter", "class", "property"), &ClassDB::class_get_property_setter);
	DB::bind_method(D_METHOD("class_get_property", "object", "property"), &ClassDB::class_get_property);
	DB::bind_method(D_METHOD("class_set_property", "object", "property", "value"), &ClassDB::class_set_property);
	DB::bind_method(D_METHOD("class_get_property_default_value", "class", "property"), &ClassDB::class_get_property_default_value);
	DB::bind_method(D_METHOD("class_has_method", "class", "method", "no_inheritance"), &ClassDB::class_has_method, false);
	DB::bind_method(D_METHOD("class_get_method_argument_count", "class", "method", "no_inheritance"), &ClassDB::class_get_method_argument_count, false);
	DB::bind_method(D_METHOD("class_get_method_list", "class", "no_inheritance"), &ClassDB::class_get_method_list, false);
	MethodInfo call_static("class_call_static", PropertyInfo(Variant::STRING_NAME, "class"), PropertyInfo(Variant::STRING_NAME, "method"));
	DB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "class_call_static", &ClassDB::class_call_static, call_static);
	DB::bind_method(D_METHOD("class_get_integer_constant_list", "class", "no_inheritance"), &ClassDB::class_get_integer_constant_list, false);
	DB::bind_method(D_METHOD("class_has_integer_constant", "class", "name"), &ClassDB::class_has_integer_constant);
	DB::bind_method(D_METHOD("class_get_integer_constant", "class", "name"), &ClassDB::class_get_integer_constant);
	DB::bind_method(D_METHOD("class_has_enum", "class", "name", "no_inheritance"), &ClassDB::class_has_enum, false);
	DB::bind_method(D_METHOD("class_get_enum_list", "class", "no_inheritance"), &ClassDB::class_get_enum_list, false);
	DB::bind_method(D_METHOD("class_get_enum_constants", "class", "enum", "no_inheritance"), &ClassDB::class_get_enum_constants, false);
	DB::bind_method(D_METHOD("class_get_integer_constant_enum", "class", "name", "no_inheritance"), &ClassDB::class_get_integer_constant_enum, false);
	DB::bind_method(D_METHOD("is_class_enum_bitfield", "class", "enum", "no_inheritance"), &ClassDB::is_class_enum_bitfield, false);
	DB::bind_method(D_METHOD("is_class_enabled", "class"), &ClassDB::is_class_enabled);

	static const char *const api_types[] = { "API_CORE", "API_EDITOR", "API_EXTENSION", "API_EDITOR_EXTENSION", "API_NONE" };
	bind_enum_constants(get_class_static(), "APIType", api_types, 5);
}

} // namespace CoreBind::Special
