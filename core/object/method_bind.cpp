#include "core/object/method_bind.h"

std::atomic<int32_t> MethodBind::bind_counter{ 0 };

MethodBind::MethodBind() {
	bind_id = bind_counter.fetch_add(1, std::memory_order_relaxed);
}

MethodBind::~MethodBind() {
	if (arg_type_table) {
		memdelete_arr(arg_type_table);
	}
}

void MethodBind::build_arg_types(int p_count) {
	argument_count = p_count;
	if (arg_type_table) {
		memdelete_arr(arg_type_table);
	}
	arg_type_table = memnew_arr(Variant::Type, p_count + 1);
	// Every call form reads the table unchecked: a bind without one must
	// never be filed.
	CRASH_COND_MSG(arg_type_table == nullptr, "Couldn't allocate the argument type table of a method bind.");
	arg_type_table[0] = argument_type_at(-1);
	for (int i = 0; i < p_count; i++) {
		arg_type_table[i + 1] = argument_type_at(i);
	}
}

bool MethodBind::_call_prologue(int p_param_count, int p_argcount, Callable::CallError &r_error) const {
	const int required = p_param_count - default_arg_count;
	if (unlikely(p_argcount < required)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = required;
		return false;
	}
	r_error.error = Callable::CallError::CALL_OK;
	return true;
}

void MethodBind::set_name(const StringName &p_name) {
	if (&p_name != &name) {
		name = p_name;
	}
}

void MethodBind::set_default_args(const Vector<Variant> &p_defargs) {
	default_args = p_defargs;
	default_arg_count = int32_t(p_defargs.size());
}

// Defaults belong to the last parameters, matched from the end.
bool MethodBind::has_default_arg(int p_index) const {
	const int position = p_index - (argument_count - default_arg_count);
	return position >= 0 && position < default_arg_count;
}

Variant MethodBind::get_default_arg(int p_index) const {
	return has_default_arg(p_index) ? default_args[p_index - (argument_count - default_arg_count)] : Variant();
}

PropertyInfo MethodBind::get_argument_info(int p_argument) const {
	ERR_FAIL_INDEX_V(p_argument, get_argument_count(), PropertyInfo());
	return argument_info_at(p_argument);
}

uint32_t MethodBind::get_flags() const {
	uint32_t flags = method_flags;
	if (const_flag) {
		flags |= METHOD_FLAG_CONST;
	}
	if (takes_vararg()) {
		flags |= METHOD_FLAG_VARARG;
	}
	if (static_flag) {
		flags |= METHOD_FLAG_STATIC;
	}
	return flags;
}

uint32_t MethodBind::get_compatibility_hash() const {
	MethodInfo info;
	info.return_val = get_return_value_info();
	info.flags = get_flags();
	for (int i = 0; i < argument_count; i++) {
		info.arguments.push_back(get_argument_info(i));
	}
	info.default_arguments = default_args;
	return info.get_compatibility_hash();
}

MethodInfo method_info_from_bind(const MethodBind *p_bind) {
	MethodInfo info;
	info.name = p_bind->get_name();
	info.id = p_bind->get_method_id();
	for (int i = 0; i < p_bind->get_argument_count(); i++) {
		info.arguments.push_back(p_bind->get_argument_info(i));
	}
	info.return_val = p_bind->get_return_value_info();
	info.flags = p_bind->get_flags();
	for (int i = 0; i < p_bind->get_argument_count(); i++) {
		if (p_bind->has_default_arg(i)) {
			info.default_arguments.push_back(p_bind->get_default_arg(i));
		}
	}
	return info;
}

PropertyInfo vararg_extra_argument_info(int p_index) {
	PropertyInfo info;
	info.name = "arg_" + String::itos(p_index);
	info.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;
	return info;
}

String enum_qualified_name_to_info_name(const String &p_qualified) {
	const Vector<String> parts = p_qualified.split("::", false);
	if (parts.size() <= 2) {
		return String(".").join(parts);
	}
	return parts[parts.size() - 2] + "." + parts[parts.size() - 1];
}

PropertyInfo enum_property_info(const char *p_pretty_function, bool p_bitfield) {
	// "... enum_type_spelling() [with E = Q::E]" (the compiler's form).
	const String pretty = String(p_pretty_function);
	const int start = pretty.find("E = ");
	String qualified = start >= 0 ? pretty.substr(start + 4) : pretty;
	const int end = qualified.find_char(']');
	if (end >= 0) {
		qualified = qualified.substr(0, end);
	}
	const int semicolon = qualified.find_char(';');
	if (semicolon >= 0) {
		qualified = qualified.substr(0, semicolon);
	}
	PropertyInfo info;
	info.type = Variant::INT;
	info.class_name = StringName(enum_qualified_name_to_info_name(qualified.strip_edges()));
	info.usage = PROPERTY_USAGE_DEFAULT | (p_bitfield ? PROPERTY_USAGE_CLASS_IS_BITFIELD : PROPERTY_USAGE_CLASS_IS_ENUM);
	return info;
}
