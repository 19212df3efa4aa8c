#include "core/object/script_backtrace.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"

ScriptBacktrace::ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables) {
	language_name = p_language->get_name();
	const Vector<ScriptLanguage::StackFrameInfo> stack = p_language->debug_get_current_stack_info();
	stack_frames.reserve(uint32_t(stack.size()));
	if (p_include_variables) {
		List<String> names;
		List<Variant> values;
		p_language->debug_get_globals(&names, &values, -1, -1);
		_store_variables(names, values, global_variables);
	}
	for (int i = 0; i < int(stack.size()); i++) {
		BacktraceFrame frame;
		frame.function = stack[i].func;
		frame.file = stack[i].file;
		frame.line = stack[i].line;
		if (p_include_variables) {
			List<String> names;
			List<Variant> values;
			p_language->debug_get_stack_level_locals(i, &names, &values, -1, -1);
			_store_variables(names, values, frame.local_variables);
			names.clear();
			values.clear();
			p_language->debug_get_stack_level_members(i, &names, &values, -1, -1);
			_store_variables(names, values, frame.member_variables);
		}
		stack_frames.push_back(frame);
	}
}

// One variable per name; a name without a value pairs with Nil, values past
// the last name are dropped.
void ScriptBacktrace::_store_variables(const List<String> &p_names, const List<Variant> &p_values, Vector<BacktraceVariable> &r_variables) {
	const List<Variant>::Element *value = p_values.front();
	for (const List<String>::Element *name = p_names.front(); name; name = name->next()) {
		r_variables.push_back({name->get(), value ? value->get() : Variant()});
		if (value) {
			value = value->next();
		}
	}
}

String ScriptBacktrace::get_frame_function(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), String());
	return stack_frames[p_index].function;
}

String ScriptBacktrace::get_frame_file(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), String());
	return stack_frames[p_index].file;
}

int ScriptBacktrace::get_frame_line(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, (int)stack_frames.size(), -1);
	return stack_frames[p_index].line;
}

String ScriptBacktrace::get_global_variable_name(int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_variable_index, (int)global_variables.size(), String());
	return global_variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_global_variable_value(int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_variable_index, (int)global_variables.size(), String());
	return global_variables[p_variable_index].value;
}

int ScriptBacktrace::get_local_variable_count(int p_frame_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), 0);
	return int(stack_frames[p_frame_index].local_variables.size());
}

String ScriptBacktrace::get_local_variable_name(int p_frame_index, int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
	const Vector<BacktraceVariable> &local_variables = stack_frames[p_frame_index].local_variables;
	ERR_FAIL_INDEX_V(p_variable_index, (int)local_variables.size(), String());
	return local_variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_local_variable_value(int p_frame_index, int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
	const Vector<BacktraceVariable> &variables = stack_frames[p_frame_index].local_variables;
	ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), String());
	return variables[p_variable_index].value;
}

int ScriptBacktrace::get_member_variable_count(int p_frame_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), 0);
	return int(stack_frames[p_frame_index].member_variables.size());
}

String ScriptBacktrace::get_member_variable_name(int p_frame_index, int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
	const Vector<BacktraceVariable> &variables = stack_frames[p_frame_index].member_variables;
	ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), String());
	return variables[p_variable_index].name;
}

Variant ScriptBacktrace::get_member_variable_value(int p_frame_index, int p_variable_index) const {
	ERR_FAIL_INDEX_V(p_frame_index, (int)stack_frames.size(), String());
	const Vector<BacktraceVariable> &variables = stack_frames[p_frame_index].member_variables;
	ERR_FAIL_INDEX_V(p_variable_index, (int)variables.size(), String());
	return variables[p_variable_index].value;
}

String ScriptBacktrace::format(int p_base_indent, int p_frame_indent) const {
	if (stack_frames.is_empty()) {
		return String();
	}
	static const String space = " ";
	const String base_indent = space.repeat(p_base_indent);
	const String frame_indent = base_indent + space.repeat(p_frame_indent);
	String result = base_indent + language_name + " backtrace (most recent call first):";
	for (uint32_t i = 0; i < stack_frames.size(); i++) {
		const BacktraceFrame &frame = stack_frames[i];
		result += "\n" + frame_indent + "[" + String::num_int64(i) + "] " + frame.function;
		if (!frame.file.is_empty()) {
			result += " (" + frame.file + ":" + String::num_int64(frame.line) + ")";
		}
	}
	return result;
}

void ScriptBacktrace::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_language_name"), &ScriptBacktrace::get_language_name);
	ClassDB::bind_method(D_METHOD("is_empty"), &ScriptBacktrace::is_empty);
	ClassDB::bind_method(D_METHOD("get_frame_count"), &ScriptBacktrace::get_frame_count);
	ClassDB::bind_method(D_METHOD("get_frame_function", "index"), &ScriptBacktrace::get_frame_function);
	ClassDB::bind_method(D_METHOD("get_frame_file", "index"), &ScriptBacktrace::get_frame_file);
	ClassDB::bind_method(D_METHOD("get_frame_line", "index"), &ScriptBacktrace::get_frame_line);
	ClassDB::bind_method(D_METHOD("get_global_variable_count"), &ScriptBacktrace::get_global_variable_count);
	ClassDB::bind_method(D_METHOD("get_global_variable_name", "variable_index"), &ScriptBacktrace::get_global_variable_name);
	ClassDB::bind_method(D_METHOD("get_global_variable_value", "variable_index"), &ScriptBacktrace::get_global_variable_value);
	ClassDB::bind_method(D_METHOD("get_local_variable_count", "frame_index"), &ScriptBacktrace::get_local_variable_count);
	ClassDB::bind_method(D_METHOD("get_local_variable_name", "frame_index", "variable_index"), &ScriptBacktrace::get_local_variable_name);
	ClassDB::bind_method(D_METHOD("get_local_variable_value", "frame_index", "variable_index"), &ScriptBacktrace::get_local_variable_value);
	ClassDB::bind_method(D_METHOD("get_member_variable_count", "frame_index"), &ScriptBacktrace::get_member_variable_count);
	ClassDB::bind_method(D_METHOD("get_member_variable_name", "frame_index", "variable_index"), &ScriptBacktrace::get_member_variable_name);
	ClassDB::bind_method(D_METHOD("get_member_variable_value", "frame_index", "variable_index"), &ScriptBacktrace::get_member_variable_value);
	ClassDB::bind_method(D_METHOD("format", "base_indent", "frame_indent"), &ScriptBacktrace::format, 0, 4);
}
