#pragma once

// EngineDebugger: the active debugger (local or remote), reached through one
// singleton while the game runs under a debugger. Start-up makes it and the
// script debugger state that goes with it; without them is_active() is
// false and scripts never call in.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"

class ScriptDebugger;

class EngineDebugger {
protected:
	// Set by the debugger that start-up makes, cleared when it goes.
	static EngineDebugger *singleton;
	static ScriptDebugger *script_debugger;

public:
	static EngineDebugger *get_singleton() { return singleton; }
	static ScriptDebugger *get_script_debugger() { return script_debugger; }
	static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }

	// Reports an error to the debugger; the current thread's script stack is
	// readable through ScriptDebugger::get_error_stack during the call.
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) = 0;
	// Enters a debugging break; returns when execution resumes.
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	virtual ~EngineDebugger() = default;
};
