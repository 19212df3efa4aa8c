#include "core/math/expression.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"

Expression::~Expression() {
	_free_nodes();
}

Variant Expression::execute(const Array &p_values, Object *p_base_object, bool p_show_error, bool p_const_only) {
	ERR_FAIL_COND_V_MSG(error_set, Variant(), vformat("There was previously a parse error: %s.", error_text));
	execute_failed = false;
	Variant output;
	String error_txt;
	executing++;
	const bool failed = evaluate_node(p_values, p_base_object, root_node, output, p_const_only, error_txt);
	executing--;
	if (failed) {
		execute_failed = true;
		error_text = error_txt;
		ERR_FAIL_COND_V_MSG(p_show_error, Variant(), error_text);
	}
	return output;
}

// --- Script-facing methods ------------------------------------------------------

namespace {

struct ScriptMethod {
	const char *name;
	// Declared argument types; trailing ones may be left out.
	Variant::Type argument_types[4];
	int argument_count;
	int required_count;
};

const ScriptMethod script_methods[] = {
    {"parse", {Variant::STRING, Variant::PACKED_STRING_ARRAY}, 2, 1},
    {"execute", {Variant::ARRAY, Variant::OBJECT, Variant::BOOL, Variant::BOOL}, 4, 0},
    {"has_execute_failed", {}, 0, 0},
    {"get_error_text", {}, 0, 0},
};

const ScriptMethod *find_script_method(const StringName &p_method) {
	for (const ScriptMethod &method : script_methods) {
		if (p_method == method.name) {
			return &method;
		}
	}
	return nullptr;
}

} // namespace

bool Expression::_has_method(const StringName &p_method) const {
	return find_script_method(p_method) != nullptr || RefCounted::_has_method(p_method);
}

int Expression::_get_method_argument_count(const StringName &p_method, bool &r_is_valid) const {
	const ScriptMethod *method = find_script_method(p_method);
	if (!method) {
		return RefCounted::_get_method_argument_count(p_method, r_is_valid);
	}
	r_is_valid = true;
	return method->argument_count;
}

Variant Expression::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const ScriptMethod *method = find_script_method(p_method);
	if (!method) {
		return RefCounted::callp(p_method, p_args, p_argcount, r_error);
	}
	if (p_argcount < method->required_count) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = method->required_count;
		return Variant();
	}
	if (p_argcount > method->argument_count) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = method->argument_count;
		return Variant();
	}
	for (int i = 0; i < p_argcount; i++) {
		const Variant::Type declared = method->argument_types[i];
		const Variant::Type given = p_args[i]->get_type();
		// null stands for no object.
		const bool accepted = declared == Variant::OBJECT ? (given == Variant::OBJECT || given == Variant::NIL) : Variant::can_convert_strict(given, declared);
		if (!accepted) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = i;
			r_error.expected = declared;
			return Variant();
		}
	}
	r_error.error = Callable::CallError::CALL_OK;

	const String name = p_method;
	if (name == "parse") {
		const Vector<String> names = p_argcount > 1 ? Vector<String>(*p_args[1]) : Vector<String>();
		return int(parse(*p_args[0], names));
	}
	if (name == "execute") {
		const Array values = p_argcount > 0 ? Array(*p_args[0]) : Array();
		Object *base = p_argcount > 1 ? p_args[1]->get_validated_object() : nullptr;
		const bool show_error = p_argcount > 2 ? bool(*p_args[2]) : true;
		const bool const_only = p_argcount > 3 ? bool(*p_args[3]) : false;
		return execute(values, base, show_error, const_only);
	}
	if (name == "has_execute_failed") {
		return has_execute_failed();
	}
	return get_error_text();
}
