#pragma once

// LocalDebugger: the command-line debugger of "-d, --debug". When a script
// stops it prints where, then reads commands line by line from standard
// input until the user resumes, steps or quits. It carries the "scripts"
// profiler, which prints the script languages' timing tables.

#include "core/debugger/engine_debugger.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class ScriptsProfiler {
	typedef ScriptLanguageExtensionProfilingInfo ProfilingInfo;

	double frame_time = 0.0;
	uint64_t last_print_time = 0;
	// Room the languages write into; sized once, when profiling starts.
	Vector<ProfilingInfo> info;

public:
	static constexpr int MAX_RECORDS = 32768;

	// The registration's callbacks; the user data is the profiler.
	static void toggle_callback(void *p_user, bool p_enable, const Array &p_opts);
	static void tick_callback(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	void toggle(bool p_enable);
	void tick(double p_frame_time);
	void print_frame_data(bool p_accumulated);

	int get_record_room() const { return info.size(); }

	ScriptsProfiler();
};

class LocalDebugger : public EngineDebugger {
public:
	// Reads one chunk of input of at most p_buffer_size bytes; empty text
	// means the input is at its end.
	typedef String (*LineReader)(void *p_user, int64_t p_buffer_size);

private:
	ScriptsProfiler *scripts_profiler = nullptr;
	String target_function;
	HashMap<String, String> options;

	LineReader line_reader;
	void *line_reader_data = nullptr;

	static String _read_stdin(void *p_user, int64_t p_buffer_size);

	void _print_header(ScriptLanguage *p_lang, int p_frame) const;
	static String _frame_line(ScriptLanguage *p_lang, int p_frame, const char *p_marker = "*");
	void _list_breakpoints() const;
	void _quit();

public:
	// Commands come from standard input unless a reader is installed.
	void set_line_reader(LineReader p_reader, void *p_user);

	void print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_prefix);
	struct BreakpointText {
		String source; // empty when the argument named none
		int line = 0;
	};
	BreakpointText to_breakpoint(const String &p_line);

	const String &get_target_function() const { return target_function; }
	ScriptsProfiler *get_scripts_profiler() const { return scripts_profiler; }

	void send_message(const String &p_msg, const Array &p_data) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override;
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;

	LocalDebugger();
	~LocalDebugger() override;
};
