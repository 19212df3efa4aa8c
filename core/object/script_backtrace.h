#pragma once

// ScriptBacktrace: one script language's call stack, captured once and never
// changed afterwards, so any thread may read it through its reference.

#include "core/object/ref_counted.h"
#include "core/templates/local_vector.h"

class ScriptLanguage;

class ScriptBacktrace : public RefCounted {
	VNCLASS(ScriptBacktrace, RefCounted);

	struct BacktraceVariable {
		String name;
		Variant value;
	};
	struct BacktraceFrame {
		Vector<BacktraceVariable> local_variables;
		Vector<BacktraceVariable> member_variables;
		String function;
		String file;
		int32_t line = 0;
	};

	LocalVector<BacktraceFrame> stack_frames;
	Vector<BacktraceVariable> global_variables;
	String language_name;

	static void _store_variables(const List<String> &p_names, const List<Variant> &p_values, Vector<BacktraceVariable> &r_variables);

protected:
	static void _bind_methods();

public:
	String get_language_name() const { return language_name; }
	bool is_empty() const { return stack_frames.is_empty(); }

	int get_frame_count() const { return int(stack_frames.size()); }
	String get_frame_function(int p_index) const;
	String get_frame_file(int p_index) const;
	int get_frame_line(int p_index) const;

	int get_global_variable_count() const { return int(global_variables.size()); }
	String get_global_variable_name(int p_variable_index) const;
	Variant get_global_variable_value(int p_variable_index) const;

	int get_local_variable_count(int p_frame_index) const;
	String get_local_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_local_variable_value(int p_frame_index, int p_variable_index) const;

	int get_member_variable_count(int p_frame_index) const;
	String get_member_variable_name(int p_frame_index, int p_variable_index) const;
	Variant get_member_variable_value(int p_frame_index, int p_variable_index) const;

	// Header line, then one line per frame; empty when there are no frames.
	String format(int p_base_indent = 0, int p_frame_indent = 4) const;
	String class_to_string() const override { return format(0, 4); }

	ScriptBacktrace() {}
	ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables);
};
