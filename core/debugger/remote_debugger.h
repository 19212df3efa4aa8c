#pragma once

// RemoteDebugger: the engine debugger that serves a debugger client over a
// transport. Every message is [name, thread id, data]; a name "capture:msg"
// goes to that message capture, other names to the break loop or, outside a
// break, to the "core" capture. Printed output and error reports are queued
// by the engine's handlers and sent, rate-limited, at each flush.

#include "core/debugger/debugger_marshalls.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/engine_profiler.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"

#include <atomic>

class RemoteDebugger : public EngineDebugger {
public:
	enum OutputType {
		MESSAGE_TYPE_LOG = 0,
		MESSAGE_TYPE_ERROR = 1,
		MESSAGE_TYPE_LOG_RICH = 2,
	};

	// Variables and evaluation results above this many encoded bytes go out
	// as nil.
	static constexpr int MAX_VARIABLE_SIZE = 1 << 20;

private:
	struct OutputString {
		String message;
		int type = MESSAGE_TYPE_LOG;
	};

	struct Message {
		String message;
		Array data;
	};

	Ref<RemoteDebuggerPeer> peer;
	// Only when the engine has a "Performance" singleton to stream.
	Ref<PerformanceProfiler> performance_profiler;

	List<OutputString> output_strings;
	List<DebuggerMarshalls::ErrorReportRecord> errors;

	int n_messages_dropped = 0;
	int max_chars_per_second = 32768;
	int max_errors_per_second = 400;
	int max_warnings_per_second = 400;
	int n_errors_dropped = 0;
	int n_warnings_dropped = 0;
	int char_count = 0;
	int err_count = 0;
	int warn_count = 0;
	uint32_t last_reset = 0;
	// Read by the handlers before they lock: output raised by a flush on the
	// flushing thread is dropped instead of re-entering the queues.
	std::atomic<bool> flushing = false;
	std::atomic<Thread::ID> flush_thread = Thread::UNASSIGNED_ID;

	bool reload_all_scripts = false;
	Array script_paths_to_reload;

	// Guards the queues, counters and flags. Never held while a message is
	// built or handed to the transport: either may report an error, which
	// takes the engine's print lock, while a printing thread that holds that
	// lock waits here.
	Mutex mutex;
	// Keeps the messages of one flush or send together and in order; the
	// print and error handlers never take it.
	Mutex send_mutex;
	HashMap<Thread::ID, List<Message>> messages;
	HashMap<Thread::ID, bool> threads_in_break;

	PrintHandlerEntry print_handler;
	ErrorHandlerEntry error_handler;

	typedef void (*DropWindowEventsFunc)();
	static inline DropWindowEventsFunc drop_window_events_func = nullptr;

	static void _print_handler(void *p_this, const String &p_string, bool p_error, bool p_rich);
	static void _err_handler(void *p_this, const char *p_func, const char *p_file, int p_line, const char *p_err, const char *p_descr, bool p_editor_notify, int p_type);
	static Error _core_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	static Error _profiler_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);

	Error _put_msg(const String &p_message, const Array &p_data);
	void _poll_messages();
	bool _has_messages();
	Array _get_message();
	Error _try_capture(const String &p_msg, const Array &p_data, bool &r_captured);
	bool _is_in_break();
	void _reload_scripts();

	// Break loop helpers; each returns false when the break is to end.
	void _send_stack_vars(List<String> &p_names, List<Variant> &p_vals, int p_type);
	void _send_stack_dump(ScriptLanguage *p_lang);
	void _send_frame_vars(ScriptLanguage *p_lang, const Array &p_data);
	bool _evaluate(ScriptLanguage *p_lang, const Array &p_data);
	bool _apply_common(const String &p_command, const Array &p_data);
	void _leave_break(Thread::ID p_thread);

public:
	// While a break waits on the main thread, the display server (a layer
	// above) keeps its windows answering and drops the input they receive.
	static void set_drop_window_events_func(DropWindowEventsFunc p_func) { drop_window_events_func = p_func; }
	static DropWindowEventsFunc get_drop_window_events_func() { return drop_window_events_func; }

	// Start-up's makers: the TCP transport and the debugger over a transport.
	static RemoteDebuggerPeer *create_tcp_peer(const String &p_uri);
	static EngineDebugger *create(RemoteDebuggerPeer *p_peer);

	bool is_peer_connected() { return peer->is_peer_connected(); }

	void flush_output();
	void poll_events(bool p_is_idle) override;
	void send_message(const String &p_message, const Array &p_args) override;
	void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) override;
	void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) override;

	explicit RemoteDebugger(const Ref<RemoteDebuggerPeer> &p_peer);
	~RemoteDebugger() override;
};
