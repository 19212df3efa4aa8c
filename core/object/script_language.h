#pragma once

// The script resource as the object model and typed containers see it, the
// script languages, and the script server that keeps them: their table,
// the per-thread enter and exit hooks, and the capture of script
// backtraces for error reports.

#include "core/object/ref_counted.h"
#include "core/os/mutex.h"

class ScriptInstance;

class Script : public RefCounted {
	VNCLASS(Script, RefCounted);

public:
	// True when this script is p_script or inherits from it.
	virtual bool inherits_script(const Ref<Script> &p_script) const;
	virtual StringName get_global_name() const { return StringName(); }
	// Whether instance_create may be asked for an instance.
	virtual bool can_instantiate() const { return false; }
	// A new instance of the script for p_this, owned by the object.
	virtual ScriptInstance *instance_create(Object *p_this);

	Script();
};

class ScriptLanguage : public Object {
	VNCLASS(ScriptLanguage, Object);

public:
	struct StackInfo {
		String file;
		String func;
		int line = 0;
	};

	virtual String get_name() const = 0;
	virtual String get_type() const = 0;
	virtual String get_extension() const = 0;
	virtual void init() {}
	virtual void finish() {}
	// Run on every engine thread around its work, once languages are set up.
	virtual void thread_enter() {}
	virtual void thread_exit() {}
	// The calling thread's script call stack, innermost first.
	virtual Vector<StackInfo> debug_get_current_stack_info() { return Vector<StackInfo>(); }
};

// One language's script call stack at the moment of capture.
class ScriptBacktrace : public RefCounted {
	VNCLASS(ScriptBacktrace, RefCounted);

	String language_name;
	Vector<ScriptLanguage::StackInfo> stack_frames;

public:
	String get_language_name() const { return language_name; }
	int get_frame_count() const { return int(stack_frames.size()); }
	String get_frame_function(int p_index) const;
	String get_frame_file(int p_index) const;
	int get_frame_line(int p_index) const;

	ScriptBacktrace() {}
	ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables);
};

class ScriptServer {
	enum {
		MAX_LANGUAGES = 16
	};

	static ScriptLanguage *_languages[MAX_LANGUAGES];
	static int _language_count;
	static bool languages_ready;
	static Mutex languages_mutex;
	static thread_local bool thread_entered;

public:
	static Error register_language(ScriptLanguage *p_language);
	static Error unregister_language(const ScriptLanguage *p_language);
	static int get_language_count() { return _language_count; }
	static ScriptLanguage *get_language(int p_idx);

	// Set-up and shutdown of every registered language.
	static void init_languages();
	static void finish_languages();
	static bool are_languages_initialized();

	// Around the work of every engine thread; a thread enters once, and only
	// while the languages are set up.
	static void thread_enter();
	static void thread_exit();

	// One backtrace per language; empty while the languages are not set up.
	static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false);
};
