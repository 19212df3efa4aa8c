#include "core/debugger/remote_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/script_debugger.h"
#include "core/io/resource_loader.h"
#include "core/math/expression.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/os/os.h"
#include "core/string/vformat.h"

namespace {

int setting_as_int(const char *p_key, int p_default) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings == nullptr || !settings->has_setting(p_key)) {
		return p_default;
	}
	return int(settings->get_setting(p_key));
}

DebuggerMarshalls::ErrorReportRecord notice(const String &p_error, const String &p_descr) {
	DebuggerMarshalls::ErrorReportRecord record;
	record.set_time(OS::get_singleton()->get_ticks_usec());
	record.error = p_error;
	record.error_descr = p_descr;
	record.source_line = -1;
	return record;
}

// Texts of consecutive plain log lines are joined, so one flush sends one
// message whatever the number of prints.
void append_output(const List<String> &p_pending, PackedStringArray &r_texts, PackedInt32Array &r_kinds) {
	String joined;
	bool first = true;
	for (const String &text : p_pending) {
		joined += first ? text : "\n" + text;
		first = false;
	}
	r_texts.push_back(joined);
	r_kinds.push_back(RemoteDebugger::MESSAGE_TYPE_LOG);
}

} // namespace

RemoteDebuggerPeer *RemoteDebugger::create_tcp_peer(const String &p_uri) {
	return RemoteDebuggerPeerTCP::create_tcp(p_uri);
}

EngineDebugger *RemoteDebugger::create(RemoteDebuggerPeer *p_peer) {
	return memnew(RemoteDebugger(Ref<RemoteDebuggerPeer>(p_peer)));
}

RemoteDebugger::RemoteDebugger(const Ref<RemoteDebuggerPeer> &p_peer) :
		peer(p_peer) {
	max_chars_per_second = setting_as_int("network/limits/debugger/max_chars_per_second", 32768);
	max_errors_per_second = setting_as_int("network/limits/debugger/max_errors_per_second", 400);
	max_warnings_per_second = setting_as_int("network/limits/debugger/max_warnings_per_second", 400);

	const Engine *engine = Engine::get_singleton();
	if (engine != nullptr && engine->has_singleton("Performance")) {
		performance_profiler = Ref<PerformanceProfiler>(memnew(PerformanceProfiler(engine->get_singleton_object("Performance"))));
		performance_profiler->bind("performance");
		profiler_enable("performance", true);
	}

	register_message_capture("core", CaptureCallback(this, _core_capture));
	register_message_capture("profiler", CaptureCallback(this, _profiler_capture));

	print_handler.handler = _print_handler;
	print_handler.userdata = this;
	add_print_handler(&print_handler);
	error_handler.handler = _err_handler;
	error_handler.userdata = this;
	register_error_handler(&error_handler);

	messages.insert(Thread::get_main_id(), List<Message>());
}

RemoteDebugger::~RemoteDebugger() {
	remove_print_handler(&print_handler);
	unregister_error_handler(&error_handler);
}

// Sending.

Error RemoteDebugger::_put_msg(const String &p_message, const Array &p_data) {
	Array msg;
	msg.push_back(p_message);
	msg.push_back(Thread::get_caller_id());
	msg.push_back(p_data);
	const Error err = peer->put_message(msg);
	if (err != OK) {
		MutexLock lock(mutex);
		n_messages_dropped++;
	}
	return err;
}

void RemoteDebugger::send_message(const String &p_message, const Array &p_args) {
	MutexLock lock(send_mutex);
	if (is_peer_connected()) {
		_put_msg(p_message, p_args);
	}
}

// Output and errors.

void RemoteDebugger::_print_handler(void *p_this, const String &p_string, bool p_error, bool p_rich) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	if (rd->flushing && Thread::get_caller_id() == rd->flush_thread) {
		return;
	}
	MutexLock lock(rd->mutex);
	const int n = p_string.length();
	const int allowed = MIN(MAX(rd->max_chars_per_second - rd->char_count, 0), n);
	if (n > 0 && allowed == 0) {
		return;
	}
	String s = allowed < n ? p_string.substr(0, allowed) : p_string;
	rd->char_count += allowed;
	const bool overflowed = rd->char_count >= rd->max_chars_per_second;
	if (!rd->is_peer_connected()) {
		return;
	}
	if (overflowed) {
		s += "[...]";
	}
	OutputString output;
	output.message = s;
	output.type = p_error ? MESSAGE_TYPE_ERROR : (p_rich ? MESSAGE_TYPE_LOG_RICH : MESSAGE_TYPE_LOG);
	rd->output_strings.push_back(output);
	if (overflowed) {
		output.message = "[output overflow, print less text!]";
		output.type = MESSAGE_TYPE_ERROR;
		rd->output_strings.push_back(output);
	}
}

void RemoteDebugger::_err_handler(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, int p_type) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_this);
	if (rd->flushing && Thread::get_caller_id() == rd->flush_thread) {
		return;
	}
	ScriptDebugger *script_debugger = get_script_debugger();
	if (script_debugger == nullptr) {
		rd->send_error(String::utf8(p_func), String::utf8(p_file), p_line, String::utf8(p_err), String::utf8(p_descr), p_editor_notify, ErrorHandlerType(p_type));
		return;
	}
	Vector<ScriptLanguage::StackInfo> stack;
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptLanguage *lang = ScriptServer::get_language(i);
		if (lang == nullptr) {
			continue;
		}
		stack = lang->debug_get_current_stack_info();
		if (!stack.is_empty()) {
			break;
		}
	}
	script_debugger->forward_error(String::utf8(p_func), String::utf8(p_file), p_line, String::utf8(p_err), String::utf8(p_descr), p_editor_notify, ErrorHandlerType(p_type), stack);
}

void RemoteDebugger::send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool /*p_editor_notify*/, ErrorHandlerType p_type) {
	DebuggerMarshalls::ErrorReportRecord record;
	record.set_time(OS::get_singleton()->get_ticks_usec());
	record.source_file = p_file;
	record.source_func = p_func;
	record.source_line = p_line;
	record.error = p_err;
	record.error_descr = p_descr;
	record.warning = p_type == ERR_HANDLER_WARNING;
	if (get_script_debugger() != nullptr) {
		record.callstack = get_script_debugger()->get_error_stack();
	}
	if (flushing && Thread::get_caller_id() == flush_thread) {
		return;
	}

	MutexLock lock(mutex);
	const bool warning = record.warning;
	int &count = warning ? warn_count : err_count;
	int &dropped = warning ? n_warnings_dropped : n_errors_dropped;
	const int limit = warning ? max_warnings_per_second : max_errors_per_second;
	count++;
	if (!is_peer_connected()) {
		return;
	}
	if (count <= limit) {
		errors.push_back(record);
		return;
	}
	if (dropped == 0) {
		if (warning) {
			errors.push_back(notice("TOO_MANY_WARNINGS", "Too many warnings! Ignoring warnings for up to 1 second."));
		} else {
			errors.push_back(notice("TOO_MANY_ERRORS", "Too many errors! Ignoring errors for up to 1 second."));
		}
	}
	dropped++;
}

void RemoteDebugger::flush_output() {
	MutexLock send_lock(send_mutex);
	// Take the queues under the lock, then build and send without it.
	int dropped_messages = 0;
	List<OutputString> output;
	List<DebuggerMarshalls::ErrorReportRecord> error_list;
	{
		MutexLock lock(mutex);
		flush_thread = Thread::get_caller_id();
		flushing = true;
		if (!is_peer_connected()) {
			flushing = false;
			return;
		}
		dropped_messages = n_messages_dropped;
		n_messages_dropped = 0;
		for (const OutputString &o : output_strings) {
			output.push_back(o);
		}
		output_strings.clear();
		for (const DebuggerMarshalls::ErrorReportRecord &e : errors) {
			error_list.push_back(e);
		}
		errors.clear();
	}

	if (dropped_messages > 0) {
		const DebuggerMarshalls::ErrorReportRecord record = notice("TOO_MANY_MESSAGES", "Too many messages! " + String::itos(dropped_messages) + " messages were dropped. Profiling might misbheave, try raising 'network/limits/debugger/max_queued_messages' in project setting.");
		if (_put_msg("error", record.serialize()) != OK) {
			// The count stays (grown by the refused notice) for the next flush.
			MutexLock lock(mutex);
			n_messages_dropped += dropped_messages;
		}
	}

	if (!output.is_empty()) {
		PackedStringArray texts;
		PackedInt32Array kinds;
		List<String> pending;
		for (const OutputString &o : output) {
			if (o.type == MESSAGE_TYPE_LOG) {
				pending.push_back(o.message);
				continue;
			}
			if (!pending.is_empty()) {
				append_output(pending, texts, kinds);
				pending.clear();
			}
			texts.push_back(o.message);
			kinds.push_back(o.type);
		}
		if (!pending.is_empty()) {
			append_output(pending, texts, kinds);
		}
		Array arr;
		arr.push_back(texts);
		arr.push_back(kinds);
		_put_msg("output", arr);
	}

	for (const DebuggerMarshalls::ErrorReportRecord &e : error_list) {
		_put_msg("error", e.serialize());
	}

	MutexLock lock(mutex);
	const uint32_t now = uint32_t(OS::get_singleton()->get_ticks_usec() / 1000);
	if (now - last_reset > 1000) {
		n_errors_dropped = 0;
		n_warnings_dropped = 0;
		char_count = 0;
		err_count = 0;
		warn_count = 0;
		last_reset = now;
	}
	flushing = false;
}

// Receiving.

void RemoteDebugger::_poll_messages() {
	MutexLock lock(mutex);
	peer->poll();
	while (peer->has_message()) {
		const Array cmd = peer->get_message();
		ERR_CONTINUE(cmd.size() != 3);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::INT);
		ERR_CONTINUE(cmd[2].get_type() != Variant::ARRAY);
		const Thread::ID thread = Thread::ID(int64_t(cmd[1]));
		List<Message> *queue = messages.getptr(thread);
		if (queue == nullptr) {
			continue; // Not a thread that takes messages now.
		}
		Message msg;
		msg.message = cmd[0];
		msg.data = cmd[2];
		queue->push_back(msg);
	}
}

bool RemoteDebugger::_has_messages() {
	MutexLock lock(mutex);
	const List<Message> *queue = messages.getptr(Thread::get_caller_id());
	return queue != nullptr && !queue->is_empty();
}

Array RemoteDebugger::_get_message() {
	MutexLock lock(mutex);
	List<Message> *message_list = messages.getptr(Thread::get_caller_id());
	ERR_FAIL_COND_V(message_list == nullptr, Array());
	ERR_FAIL_COND_V(message_list->is_empty(), Array());
	Message msg = message_list->front()->get();
	message_list->erase(message_list->front());
	Array out;
	out.push_back(msg.message);
	out.push_back(msg.data);
	return out;
}

Error RemoteDebugger::_try_capture(const String &p_msg, const Array &p_data, bool &r_captured) {
	r_captured = false;
	const int idx = p_msg.find(":");
	if (idx < 0) {
		return OK;
	}
	const StringName cap = p_msg.substr(0, idx);
	if (!has_capture(cap)) {
		return ERR_UNAVAILABLE;
	}
	return capture_parse(cap, p_msg.substr(idx + 1), p_data, r_captured);
}

bool RemoteDebugger::_is_in_break() {
	MutexLock lock(mutex);
	return threads_in_break.has(Thread::get_caller_id());
}

void RemoteDebugger::poll_events(bool p_is_idle) {
	if (peer.is_null() || _is_in_break()) {
		return;
	}
	flush_output();
	_poll_messages();
	while (_has_messages()) {
		const Array arr = _get_message();
		ERR_CONTINUE(arr.size() != 2);
		ERR_CONTINUE(arr[0].get_type() != Variant::STRING);
		ERR_CONTINUE(arr[1].get_type() != Variant::ARRAY);
		const String cmd = arr[0];
		bool captured = false;
		const int idx = cmd.find(":");
		if (idx < 0) {
			capture_parse("core", cmd, arr[1], captured);
			continue;
		}
		const StringName cap = cmd.substr(0, idx);
		if (has_capture(cap)) {
			capture_parse(cap, cmd.substr(idx + 1), arr[1], captured);
		}
	}
	if (p_is_idle) {
		_reload_scripts();
	}
}

void RemoteDebugger::_reload_scripts() {
	bool all = false;
	Array paths;
	{
		MutexLock lock(mutex);
		all = reload_all_scripts;
		reload_all_scripts = false;
		paths = script_paths_to_reload;
		script_paths_to_reload = Array();
	}
	if (all) {
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->reload_all_scripts();
		}
		return;
	}
	if (paths.is_empty()) {
		return;
	}
	Array scripts;
	for (int i = 0; i < paths.size(); i++) {
		const String path = paths[i];
		Ref<Script> script;
		script.reference_ptr(ResourceCache::get_ref(path).ptr());
		if (script.is_null()) {
			if (!path.is_resource_file()) {
				continue;
			}
			Error err = OK;
			Ref<Resource> res = ResourceLoader::load(path, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
			ERR_CONTINUE_MSG(err != OK, vformat("Could not reload script '%s': %s", path, error_names[err]));
			script.reference_ptr(res.ptr());
			ERR_CONTINUE_MSG(script.is_null(), vformat("Could not reload script '%s': Not a script!", path));
		}
		scripts.push_back(script);
	}
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		ScriptServer::get_language(i)->reload_scripts(scripts, true);
	}
}

// Captures.

Error RemoteDebugger::_core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_user);
	r_captured = true;
	if (p_cmd == "break") {
		ScriptDebugger *script_debugger = get_script_debugger();
		ERR_FAIL_NULL_V(script_debugger, ERR_UNCONFIGURED);
		script_debugger->enter_break(script_debugger->get_break_language(), true, false);
		return OK;
	}
	if (!rd->_apply_common(p_cmd, p_data)) {
		r_captured = false;
	}
	return OK;
}

// The messages handled alike inside and outside a break; false for a name
// that is not one of them. Malformed data is reported and ignored.
bool RemoteDebugger::_apply_common(const String &p_command, const Array &p_data) {
	ScriptDebugger *script_debugger = get_script_debugger();
	if (p_command == "reload_scripts") {
		MutexLock lock(mutex);
		script_paths_to_reload = p_data;
	} else if (p_command == "reload_all_scripts") {
		MutexLock lock(mutex);
		reload_all_scripts = true;
	} else if (p_command == "breakpoint") {
		ERR_FAIL_COND_V(p_data.size() < 3, true);
		ERR_FAIL_NULL_V(script_debugger, true);
		const Variant &src = p_data[0];
		const StringName source = (src.get_type() == Variant::STRING || src.get_type() == Variant::STRING_NAME) ? StringName(String(src)) : StringName();
		const int line = p_data[1];
		if (bool(p_data[2])) {
			script_debugger->insert_breakpoint(line, source);
		} else {
			script_debugger->remove_breakpoint(line, source);
		}
	} else if (p_command == "set_skip_breakpoints") {
		ERR_FAIL_COND_V(p_data.is_empty(), true);
		ERR_FAIL_NULL_V(script_debugger, true);
		script_debugger->set_skip_breakpoints(p_data[0].booleanize());
	} else if (p_command == "set_ignore_error_breaks") {
		ERR_FAIL_COND_V(p_data.is_empty(), true);
		ERR_FAIL_NULL_V(script_debugger, true);
		script_debugger->set_ignore_error_breaks(p_data[0].booleanize());
	} else {
		return false;
	}
	return true;
}

Error RemoteDebugger::_profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	RemoteDebugger *rd = static_cast<RemoteDebugger *>(p_user);
	r_captured = false;
	ERR_FAIL_COND_V(p_data.is_empty(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_data[0].get_type() != Variant::BOOL, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(!has_profiler(p_cmd), ERR_UNAVAILABLE);
	Array opts;
	if (p_data.size() > 1) {
		ERR_FAIL_COND_V(p_data[1].get_type() != Variant::ARRAY, ERR_INVALID_DATA);
		opts = p_data[1];
	}
	r_captured = true;
	rd->profiler_enable(p_cmd, p_data[0], opts);
	return OK;
}

// The break loop.

void RemoteDebugger::_send_stack_vars(List<String> &p_names, List<Variant> &p_vals, int p_type) {
	const List<Variant>::Element *value = p_vals.front();
	for (const String &name : p_names) {
		if (value == nullptr) {
			break;
		}
		DebuggerMarshalls::StackVariableRecord var;
		var.name = name;
		var.value = value->get();
		var.kind = p_type;
		send_message("stack_frame_var", var.serialize(MAX_VARIABLE_SIZE));
		value = value->next();
	}
}

void RemoteDebugger::_send_stack_dump(ScriptLanguage *p_lang) {
	DebuggerMarshalls::StackDumpRecord dump;
	const int count = p_lang != nullptr ? p_lang->debug_get_stack_level_count() : 0;
	for (int i = 0; i < count; i++) {
		DebuggerMarshalls::StackFrameInfo frame;
		frame.file = p_lang->debug_get_stack_level_source(i);
		frame.line = p_lang->debug_get_stack_level_line(i);
		frame.func = p_lang->debug_get_stack_level_function(i);
		dump.frames.push_back(frame);
	}
	send_message("stack_dump", dump.serialize());
}

void RemoteDebugger::_send_frame_vars(ScriptLanguage *p_lang, const Array &p_data) {
	ERR_FAIL_COND(p_data.size() != 1);
	if (p_lang == nullptr) {
		Array count;
		count.push_back(0);
		send_message("stack_frame_vars", count);
		return;
	}
	const int level = p_data[0];
	List<String> members;
	List<Variant> member_vals;
	if (ScriptInstance *inst = p_lang->debug_get_stack_level_instance(level)) {
		members.push_back("self");
		member_vals.push_back(inst->get_owner());
	}
	p_lang->debug_get_stack_level_members(level, &members, &member_vals, -1, -1);
	ERR_FAIL_COND(members.size() != member_vals.size());

	List<String> locals;
	List<Variant> local_vals;
	p_lang->debug_get_stack_level_locals(level, &locals, &local_vals, -1, -1);
	ERR_FAIL_COND(locals.size() != local_vals.size());

	List<String> globals;
	List<Variant> globals_vals;
	p_lang->debug_get_globals(&globals, &globals_vals, -1, -1);
	ERR_FAIL_COND(globals.size() != globals_vals.size());

	Array count;
	count.push_back(local_vals.size() + member_vals.size() + globals_vals.size());
	send_message("stack_frame_vars", count);
	_send_stack_vars(locals, local_vals, DebuggerMarshalls::KIND_LOCAL);
	_send_stack_vars(members, member_vals, DebuggerMarshalls::KIND_MEMBER);
	_send_stack_vars(globals, globals_vals, DebuggerMarshalls::KIND_GLOBAL);
}

bool RemoteDebugger::_evaluate(ScriptLanguage *p_lang, const Array &p_data) {
	// Nothing to read or to ask: answered with nil, the break goes on.
	if (p_lang == nullptr || p_data.size() < 2) {
		ERR_PRINT("Evaluation needs an expression, a stack level and a break language.");
		DebuggerMarshalls::StackVariableRecord var;
		var.name = p_data.is_empty() ? String() : String(p_data[0]);
		var.kind = DebuggerMarshalls::KIND_EVALUATION;
		send_message("evaluation_return", var.serialize(MAX_VARIABLE_SIZE));
		return true;
	}
	const String expression_str = p_data[0];
	const int level = p_data[1];
	ScriptInstance *inst = p_lang->debug_get_stack_level_instance(level);
	if (inst == nullptr) {
		return false;
	}

	Vector<String> input_names;
	Array input_vals;
	List<String> locals;
	List<Variant> local_vals;
	p_lang->debug_get_stack_level_locals(level, &locals, &local_vals, -1, -1);
	ERR_FAIL_COND_V(locals.size() != local_vals.size(), true);
	for (const String &name : locals) {
		input_names.push_back(name);
	}
	for (const Variant &value : local_vals) {
		input_vals.push_back(value);
	}
	List<String> globals;
	List<Variant> globals_vals;
	p_lang->debug_get_globals(&globals, &globals_vals, -1, -1);
	ERR_FAIL_COND_V(globals.size() != globals_vals.size(), true);
	for (const String &name : globals) {
		input_names.push_back(name);
	}
	for (const Variant &value : globals_vals) {
		input_vals.push_back(value);
	}
	if (Engine *engine = Engine::get_singleton()) {
		List<Engine::Singleton> singletons;
		engine->get_singletons(&singletons);
		LocalVector<StringName> classes;
		ClassDB::get_class_list(classes);
		for (const StringName &name : classes) {
			if (!ClassDB::is_class_exposed(name) || !engine->has_singleton(name)) {
				continue;
			}
			bool editor_only = false;
			for (const Engine::Singleton &s : singletons) {
				if (s.name == name) {
					editor_only = s.editor_only;
				}
			}
			if (!editor_only) {
				input_names.push_back(name);
				input_vals.push_back(engine->get_singleton_object(name));
			}
		}
	}
	LocalVector<StringName> global_classes;
	ScriptServer::get_global_class_list(global_classes);
	for (const StringName &class_name : global_classes) {
		const String path = ScriptServer::get_global_class_path(class_name);
		Ref<Script> scr;
		scr.reference_ptr(ResourceLoader::load(path, "Script", ResourceFormatLoader::CACHE_MODE_REUSE).ptr());
		ERR_CONTINUE_MSG(scr.is_null(), vformat("Could not load the global class %s from resource path: \"%s\".", class_name, path));
		input_names.push_back(class_name);
		input_vals.push_back(scr);
	}

	Ref<Expression> expression = Ref<Expression>::instantiate();
	expression->parse(expression_str, input_names);
	const Variant return_val = expression->execute(input_vals, inst->get_owner(), true, false);

	DebuggerMarshalls::StackVariableRecord var;
	var.name = expression_str;
	var.value = return_val;
	var.kind = DebuggerMarshalls::KIND_EVALUATION;
	send_message("evaluation_return", var.serialize(MAX_VARIABLE_SIZE));
	return true;
}

void RemoteDebugger::_leave_break(Thread::ID p_thread) {
	send_message("debug_exit", Array());
	MutexLock lock(mutex);
	if (p_thread != Thread::get_main_id()) {
		messages.erase(p_thread);
	}
	threads_in_break.erase(p_thread);
}

void RemoteDebugger::debug(bool p_can_continue, bool p_is_error_breakpoint) {
	ScriptDebugger *script_debugger = get_script_debugger();
	ERR_FAIL_NULL(script_debugger);
	const Thread::ID thread = Thread::get_caller_id();
	{
		MutexLock lock(mutex);
		if (!p_is_error_breakpoint && script_debugger->is_skipping_breakpoints()) {
			return;
		}
		if (p_is_error_breakpoint && script_debugger->is_ignoring_error_breaks()) {
			return;
		}
		ERR_FAIL_COND_MSG(!is_peer_connected(), "Script Debugger failed to connect, but being used anyway.");
		if (!peer->can_block()) {
			return;
		}
		threads_in_break.insert(thread, true);
		// Before the client hears of the break, so no answer to it is lost.
		if (thread != Thread::get_main_id()) {
			messages.insert(thread, List<Message>());
		}
	}

	ScriptLanguage *lang = script_debugger->get_break_language();
	Array msg;
	msg.push_back(p_can_continue);
	msg.push_back(lang != nullptr ? lang->debug_get_error() : String());
	msg.push_back(lang != nullptr && lang->debug_get_stack_level_count() > 0);
	msg.push_back(thread);
	if (get_focus_release_hook() != nullptr) {
		get_focus_release_hook()();
	}
	send_message("debug_enter", msg);

	while (is_peer_connected()) {
		flush_output();
		_poll_messages();
		if (!_has_messages()) {
			OS::get_singleton()->delay_usec(10000);
			if (drop_window_events_func && Thread::is_main_thread()) {
				drop_window_events_func();
			}
			continue;
		}
		const Array cmd = _get_message();
		ERR_CONTINUE(cmd.size() != 2);
		ERR_CONTINUE(cmd[0].get_type() != Variant::STRING);
		ERR_CONTINUE(cmd[1].get_type() != Variant::ARRAY);
		const String command = cmd[0];
		const Array data = cmd[1];

		int depth = 0;
		int lines_left = 0;
		if (command == "step") {
			depth = -1, lines_left = 1;
		} else if (command == "next") {
			depth = 0, lines_left = 1;
		} else if (command == "out") {
			depth = 1, lines_left = 1;
		} else if (command == "continue") {
			depth = -1, lines_left = -1;
		} else if (command == "break") {
			ERR_PRINT("Got break when already broke!");
			break;
		} else if (command == "get_stack_dump") {
			_send_stack_dump(lang);
			continue;
		} else if (command == "get_stack_frame_vars") {
			_send_frame_vars(lang, data);
			continue;
		} else if (command == "evaluate") {
			if (!_evaluate(lang, data)) {
				break;
			}
			continue;
		} else if (_apply_common(command, data)) {
			continue;
		} else {
			bool captured = false;
			ERR_CONTINUE(_try_capture(command, data, captured) != OK);
			if (!captured) {
				WARN_PRINT(vformat("Unknown message received from debugger: %s.", command));
			}
			continue;
		}
		script_debugger->set_depth(depth);
		script_debugger->set_lines_left(lines_left);
		break;
	}
	_leave_break(thread);
}
