#include "core/debugger/script_debugger.h"

#include "core/debugger/engine_debugger.h"

thread_local int ScriptDebugger::lines_left = -1;
thread_local int ScriptDebugger::depth = -1;
thread_local ScriptLanguage *ScriptDebugger::break_lang = nullptr;
thread_local Vector<ScriptDebugger::StackInfo> ScriptDebugger::error_stack;

void ScriptDebugger::insert_breakpoint(int p_line, const StringName &p_source) {
	MutexLock lock(breakpoints_mutex);
	if (!breakpoints.has(p_line)) {
		breakpoints.insert(p_line, SourceSet());
	}
	breakpoints[p_line].insert(p_source, true);
}

void ScriptDebugger::remove_breakpoint(int p_line, const StringName &p_source) {
	MutexLock lock(breakpoints_mutex);
	SourceSet *sources = breakpoints.getptr(p_line);
	if (sources == nullptr) {
		return;
	}
	sources->erase(p_source);
	if (sources->is_empty()) {
		breakpoints.erase(p_line);
	}
}

bool ScriptDebugger::is_breakpoint(int p_line, const StringName &p_source) const {
	MutexLock lock(breakpoints_mutex);
	const SourceSet *sources = breakpoints.getptr(p_line);
	return sources != nullptr && sources->has(p_source);
}

void ScriptDebugger::clear_breakpoints() {
	MutexLock lock(breakpoints_mutex);
	breakpoints.clear();
}

HashMap<int, ScriptDebugger::SourceSet> ScriptDebugger::get_breakpoints() const {
	MutexLock lock(breakpoints_mutex);
	return breakpoints;
}

void ScriptDebugger::enter_break(ScriptLanguage *p_lang, bool p_can_continue, bool p_is_error_breakpoint) {
	ERR_FAIL_NULL(EngineDebugger::get_singleton());
	// A break inside another puts the outer language back when it ends.
	ScriptLanguage *previous = break_lang;
	break_lang = p_lang;
	EngineDebugger::get_singleton()->debug(p_can_continue, p_is_error_breakpoint);
	break_lang = previous;
}

void ScriptDebugger::forward_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type, const Vector<StackInfo> &p_stack_info) {
	ERR_FAIL_NULL(EngineDebugger::get_singleton());
	error_stack.append_array(p_stack_info);
	EngineDebugger::get_singleton()->send_error(p_func, p_file, p_line, p_err, p_descr, p_editor_notify, p_type);
	error_stack.clear();
}
