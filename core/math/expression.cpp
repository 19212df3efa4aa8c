#include "core/math/expression.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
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

void Expression::_bind_methods() {
	ClassDB::bind_method(D_METHOD("parse", "expression", "input_names"), &Expression::parse, Vector<String>());
	ClassDB::bind_method(D_METHOD("execute", "inputs", "base_instance", "show_error", "const_calls_only"), &Expression::execute, Array(), Variant(), true, false);
	ClassDB::bind_method(D_METHOD("has_execute_failed"), &Expression::has_execute_failed);
	ClassDB::bind_method(D_METHOD("get_error_text"), &Expression::get_error_text);
}
