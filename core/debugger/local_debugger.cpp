#include "core/debugger/local_debugger.h"

#include "core/debugger/script_debugger.h"
#include "core/os/main_loop.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/sort_array.h"

// --- ScriptsProfiler --------------------------------------------------------

namespace {

struct TotalTimeGreater {
	bool operator()(const ScriptLanguageExtensionProfilingInfo &p_a, const ScriptLanguageExtensionProfilingInfo &p_b) const {
		return p_a.total_time > p_b.total_time;
	}
};

// A zero total (an empty frame, or self times that add up to nothing) gives 0.
String percent_of(double p_value, double p_total) {
	if (p_total == 0.0) {
		return "0";
	}
	return String::num_int64(int64_t(p_value * 100 / p_total));
}

String seconds(uint64_t p_usec) {
	return String::num(p_usec / 1000000.0);
}

} // namespace

ScriptsProfiler::ScriptsProfiler() {
	last_print_time = OS::get_singleton()->get_ticks_usec();
}

void ScriptsProfiler::toggle_callback(void *p_user, bool p_enable, const Array &p_opts) {
	VN_UNUSED(p_opts);
	static_cast<ScriptsProfiler *>(p_user)->toggle(p_enable);
}

void ScriptsProfiler::tick_callback(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	VN_UNUSED(p_process_time);
	VN_UNUSED(p_physics_time);
	VN_UNUSED(p_physics_frame_time);
	static_cast<ScriptsProfiler *>(p_user)->tick(p_frame_time);
}

void ScriptsProfiler::toggle(bool p_enable) {
	if (p_enable) {
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->profiling_start();
		}
		print_line("BEGIN PROFILING");
		info.resize(MAX_RECORDS);
	} else {
		print_frame_data(true);
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->profiling_stop();
		}
	}
}

void ScriptsProfiler::tick(double p_frame_time) {
	frame_time = p_frame_time;
	print_frame_data(false);
}

void ScriptsProfiler::print_frame_data(bool p_accumulated) {
	const uint64_t now = OS::get_singleton()->get_ticks_usec();
	if (!p_accumulated && now - last_print_time < 1000000) {
		return;
	}
	last_print_time = now;

	ProfilingInfo *records = info.ptrw();
	int count = 0;
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		if (count >= info.size()) {
			break; // The languages before filled the table.
		}
		ScriptLanguage *language = ScriptServer::get_language(i);
		const int room = info.size() - count;
		const int written = p_accumulated ? language->profiling_get_accumulated_data(records + count, room) : language->profiling_get_frame_data(records + count, room);
		count += CLAMP(written, 0, room);
	}

	SortArray<ProfilingInfo, TotalTimeGreater> sorter;
	sorter.sort(records, count);

	uint64_t script_usec = 0;
	for (int i = 0; i < count; i++) {
		script_usec += records[i].self_time;
	}
	const double script_time = script_usec / 1000000.0;
	const double total_time = p_accumulated ? script_time : frame_time;

	if (p_accumulated) {
		print_line("ACCUMULATED: total: " + String::num(total_time));
	} else {
		print_line("FRAME: total: " + String::num(total_time) + " script: " + String::num(script_time) + "/" + percent_of(script_time, total_time) + " %");
	}
	for (int i = 0; i < count; i++) {
		const ProfilingInfo &record = records[i];
		const double total = record.total_time / 1000000.0;
		const double self = record.self_time / 1000000.0;
		print_line(String::itos(i) + ":" + String(record.signature));
		print_line("\ttotal: " + seconds(record.total_time) + "/" + percent_of(total, total_time) + " % \tself: " + seconds(record.self_time) + "/" + percent_of(self, total_time) + " % tcalls: " + String::itos(record.call_count));
	}
}

// --- LocalDebugger ----------------------------------------------------------

LocalDebugger::LocalDebugger()
    : line_reader(_read_stdin) {
	options.insert("variable_prefix", "");
	scripts_profiler = memnew(ScriptsProfiler);
	register_profiler("scripts", ProfilerCallbacks(scripts_profiler, ScriptsProfiler::toggle_callback, nullptr, ScriptsProfiler::tick_callback));
}

LocalDebugger::~LocalDebugger() {
	// Switches an active profile off first, which prints its table.
	unregister_profiler("scripts");
	memdelete(scripts_profiler);
}

String LocalDebugger::_read_stdin(void *p_user, int64_t p_buffer_size) {
	VN_UNUSED(p_user);
	return OS::get_singleton()->read_string_from_stdin(p_buffer_size);
}

void LocalDebugger::set_line_reader(LineReader p_reader, void *p_user) {
	line_reader = p_reader ? p_reader : _read_stdin;
	line_reader_data = p_user;
}

void LocalDebugger::send_message(const String &p_msg, const Array &p_data) {
	VN_UNUSED(p_msg);
	VN_UNUSED(p_data);
}

void LocalDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) {
	report_error_strings(p_func.utf8().get_data(), p_file.utf8().get_data(), p_line, p_err, p_descr, p_editor_notify, p_type);
}

String LocalDebugger::_frame_line(ScriptLanguage *p_lang, int p_frame, const char *p_marker) {
	return String(p_marker) + "Frame " + String::itos(p_frame) + " - " + p_lang->debug_get_stack_level_source(p_frame) + ":" + String::itos(p_lang->debug_get_stack_level_line(p_frame)) + " in function '" + p_lang->debug_get_stack_level_function(p_frame) + "'";
}

void LocalDebugger::_print_header(ScriptLanguage *p_lang, int p_frame) const {
	print_line("\nDebugger Break, Reason: '" + p_lang->debug_get_error() + "'");
	print_line(_frame_line(p_lang, p_frame));
	print_line("Enter \"help\" for assistance.");
}

namespace {

// The text between the first space and the next one: the single argument of
// frame, set and the breakpoint commands.
String argument_slice(const String &p_line) {
	const int first = p_line.find(" ");
	if (first == -1) {
		return String();
	}
	const int next = p_line.find(" ", first + 1);
	return next == -1 ? p_line.substr(first + 1) : p_line.substr(first + 1, next - first - 1);
}

const char *const help_lines[] = {
    "Built-In Debugger command list:\n",
    "\tc,continue\t\t Continue execution.",
    "\tbt,backtrace\t\t Show stack trace (frames).",
    "\tfr,frame <frame>:\t Change current frame.",
    "\tlv,locals\t\t Show local variables for current frame.",
    "\tmv,members\t\t Show member variables for \"this\" in frame.",
    "\tgv,globals\t\t Show global variables.",
    "\tp,print <expr>\t\t Execute and print variable in expression.",
    "\ts,step\t\t\t Step to next line.",
    "\tn,next\t\t\t Next line.",
    "\tfin,finish\t\t Step out of current frame.",
    "\tbr,break [source:line]\t List all breakpoints or place a breakpoint.",
    "\tdelete [source:line]:\t Delete one/all breakpoints.",
    "\tset [key=value]:\t List all options, or set one.",
    "\tq,quit\t\t\t Quit application.",
};

} // namespace

LocalDebugger::BreakpointText LocalDebugger::to_breakpoint(const String &p_line) {
	const String argument = argument_slice(p_line);
	const int colon = argument.rfind(":");
	if (colon == -1) {
		print_line("Error: Invalid breakpoint format. Expected [source:line]");
		return BreakpointText();
	}
	BreakpointText breakpoint;
	// Used as given: a scheme or drive letter keeps its colons.
	breakpoint.source = argument.substr(0, colon).strip_edges();
	breakpoint.line = int(argument.substr(colon).strip_edges().to_int());
	return breakpoint;
}

void LocalDebugger::print_variables(const List<String> &p_names, const List<Variant> &p_values, const String &p_prefix) {
	const List<Variant>::Element *value = p_values.front();
	for (const List<String>::Element *name = p_names.front(); name && value; name = name->next(), value = value->next()) {
		const String text = value->get().stringify();
		if (p_prefix.is_empty()) {
			print_line(name->get() + ": " + text);
			continue;
		}
		print_line(name->get() + ":");
		for (const String &piece : text.split("\n")) {
			print_line(p_prefix + piece);
		}
	}
}

void LocalDebugger::_list_breakpoints() const {
	const HashMap<int, ScriptDebugger::SourceSet> breakpoints = script_debugger->get_breakpoints();
	if (breakpoints.is_empty()) {
		print_line("No Breakpoints.");
		return;
	}
	print_line("Breakpoint(s): " + String::itos(breakpoints.size()));
	for (const KeyValue<int, ScriptDebugger::SourceSet> &line : breakpoints) {
		print_line("\t" + String(line.value.begin()->key) + ":" + String::itos(line.key));
	}
}

void LocalDebugger::_quit() {
	script_debugger->clear_breakpoints();
	script_debugger->set_depth(-1);
	script_debugger->set_lines_left(-1);
	MainLoop *main_loop = OS::get_singleton()->get_main_loop();
	if (main_loop != nullptr && main_loop->get_class() == "SceneTree") {
		main_loop->callv("quit", Array());
	}
}

void LocalDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	VN_UNUSED(p_can_continue);
	ScriptDebugger *script = script_debugger;
	ERR_FAIL_NULL(script);
	if (p_is_error_breakpoint && script->is_ignoring_error_breaks()) {
		return;
	}
	ScriptLanguage *script_lang = script->get_break_language();
	// A break asked for directly, not by a stopping script, has no stack to show.
	ERR_FAIL_NULL_MSG(script_lang, "Debugger break without a script language on this thread: nothing to inspect, resuming.");

	if (!target_function.is_empty()) {
		if (script_lang->debug_get_stack_level_function(0) != target_function) {
			script->set_depth(0);
			script->set_lines_left(1);
			return;
		}
		target_function = String();
	}

	int current_frame = 0;
	const int total_frames = script_lang->debug_get_stack_level_count();
	_print_header(script_lang, current_frame);

	while (true) {
		OS::get_singleton()->print("debug> ");
		const String chunk = line_reader(line_reader_data, 1024);
		const bool input_ended = chunk.is_empty();
		const String line = chunk.strip_edges();
		const String variable_prefix = options["variable_prefix"];

		if (line.is_empty() && !input_ended) {
			_print_header(script_lang, current_frame);
		} else if (line == "c" || line == "continue") {
			break;
		} else if (line == "bt" || line == "breakpoint") {
			// The long form is "breakpoint": "backtrace" is no command.
			for (int i = 0; i < total_frames; i++) {
				print_line(_frame_line(script_lang, i, i == current_frame ? "*" : " "));
			}
		} else if (line.begins_with("fr") || line.begins_with("frame")) {
			if (!line.contains(" ")) {
				print_line(_frame_line(script_lang, current_frame));
			} else {
				const int frame = int(argument_slice(line).to_int());
				if (frame < 0 || frame >= total_frames) {
					print_line("Error: Invalid frame.");
				} else {
					current_frame = frame;
					print_line(_frame_line(script_lang, frame));
				}
			}
		} else if (line.begins_with("set")) {
			if (!line.contains(" ")) {
				for (const KeyValue<String, String> &option : options) {
					print_line("\t" + option.key + "=" + option.value);
				}
			} else {
				const String key_value = argument_slice(line);
				const int equals = key_value.find("=");
				if (equals == -1) {
					print_line("Error: Invalid set format. Use: set key=value");
				} else {
					const String key = key_value.substr(0, equals);
					if (!options.has(key)) {
						print_line("Error: Unknown option " + key);
					} else {
						// No value can hold a space; "\t" is how a tab gets in.
						options[key] = key_value.substr(equals + 1).replace("\\t", "\t");
					}
				}
			}
		} else if (line == "lv" || line == "locals") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_stack_level_locals(current_frame, &names, &values, -1, -1);
			print_variables(names, values, variable_prefix);
		} else if (line == "gv" || line == "globals") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_globals(&names, &values, -1, -1);
			print_variables(names, values, variable_prefix);
		} else if (line == "mv" || line == "members") {
			List<String> names;
			List<Variant> values;
			script_lang->debug_get_stack_level_members(current_frame, &names, &values, -1, -1);
			print_variables(names, values, variable_prefix);
		} else if (line.begins_with("p") || line.begins_with("print")) {
			if (!line.contains(" ")) {
				print_line("Usage: print <expression>");
			} else {
				const String expression = line.split(" ", true, 1)[1];
				print_line(script_lang->debug_parse_stack_level_expression(current_frame, expression, -1, -1));
			}
		} else if (line == "s" || line == "step") {
			script->set_depth(-1);
			script->set_lines_left(1);
			break;
		} else if (line == "n" || line == "next") {
			script->set_depth(0);
			script->set_lines_left(1);
			break;
		} else if (line == "o" || line == "out") {
			script->set_depth(1);
			script->set_lines_left(1);
			break;
		} else if (line == "fin" || line == "finish") {
			const String current_function = script_lang->debug_get_stack_level_function(0);
			bool stepping = false;
			for (int i = 0; i < total_frames; i++) {
				target_function = script_lang->debug_get_stack_level_function(i);
				if (target_function != current_function) {
					script->set_depth(0);
					script->set_lines_left(1);
					stepping = true;
					break;
				}
			}
			if (stepping) {
				break;
			}
			print_line("Error: Reached last frame.");
			target_function = String();
		} else if (line.begins_with("br") || line.begins_with("break")) {
			if (!line.contains(" ")) {
				_list_breakpoints();
			} else {
				const BreakpointText breakpoint = to_breakpoint(line);
				if (!breakpoint.source.is_empty()) {
					script->insert_breakpoint(breakpoint.line, StringName(breakpoint.source));
					print_line("Added breakpoint at " + breakpoint.source + ":" + String::itos(breakpoint.line));
				}
			}
		} else if (line == "q" || line == "quit" || (line.is_empty() && input_ended)) {
			_quit();
			break;
		} else if (line.begins_with("delete")) {
			if (!line.contains(" ")) {
				script->clear_breakpoints();
			} else {
				const BreakpointText breakpoint = to_breakpoint(line);
				if (!breakpoint.source.is_empty()) {
					script->remove_breakpoint(breakpoint.line, StringName(breakpoint.source));
					print_line("Removed breakpoint at " + breakpoint.source + ":" + String::itos(breakpoint.line));
				}
			}
		} else if (line == "h" || line == "help") {
			for (const char *help_line : help_lines) {
				print_line(help_line);
			}
		} else {
			print_line("Error: Invalid command, enter \"help\" for assistance.");
		}
	}
}
