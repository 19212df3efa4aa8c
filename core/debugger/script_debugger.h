#pragma once

// ScriptDebugger: what the debugger keeps about script execution. The
// breakpoints and the two switches are shared (set by the debugger, read by
// the threads that run scripts); the stepping state, the breaking language
// and the stack lent to an error report belong to each thread.

#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class ScriptDebugger {
	typedef ScriptLanguage::StackInfo StackInfo;

public:
	// The sources of one line (the engine has no hash set; the value is unused).
	typedef HashMap<StringName, bool> SourceSet;

private:
	bool skip_breakpoints = false;
	bool ignore_error_breaks = false;
	// Line -> sources with a breakpoint on it; no line maps to an empty set.
	HashMap<int, SourceSet> breakpoints;
	// Breakpoints change from the debugger's message handling while script
	// threads test them.
	mutable BinaryMutex breakpoints_mutex;

	static thread_local int lines_left;
	static thread_local int depth;
	static thread_local ScriptLanguage *break_lang;
	static thread_local Vector<StackInfo> error_stack;

public:
	void set_lines_left(int p_left) { lines_left = p_left; }
	int get_lines_left() const { return lines_left; }

	void set_depth(int p_depth) { depth = p_depth; }
	int get_depth() const { return depth; }

	// The language breaking on this thread, read by the debugger in a break.
	ScriptLanguage *get_break_language() const { return break_lang; }
	void set_break_language(ScriptLanguage *p_lang) { break_lang = p_lang; }

	void set_skip_breakpoints(bool p_skip) { skip_breakpoints = p_skip; }
	bool is_skipping_breakpoints() const { return skip_breakpoints; }
	void set_ignore_error_breaks(bool p_ignore) { ignore_error_breaks = p_ignore; }
	bool is_ignoring_error_breaks() const { return ignore_error_breaks; }

	void insert_breakpoint(int p_line, const StringName &p_source);
	void remove_breakpoint(int p_line, const StringName &p_source);
	bool is_breakpoint(int p_line, const StringName &p_source) const;
	void clear_breakpoints();
	// A copy: the map may change while the caller reads it.
	HashMap<int, SourceSet> get_breakpoints() const;

	// The source as breakpoints name it; unchanged.
	static String resolve_breakpoint_source(const String &p_source) { return p_source; }

	// Both need an active engine debugger.
	void enter_break(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint);
	void forward_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<StackInfo> &p_stack_info);
	Vector<StackInfo> get_error_stack() const { return error_stack; }
};
