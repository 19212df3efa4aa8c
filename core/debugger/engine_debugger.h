#pragma once

// EngineDebugger: the engine-wide debugging hub. Its registries of named
// profilers, message captures and transport makers (keyed by URI scheme)
// live for the whole run, debugger or not. The active debugger (local or
// remote) is one object of a subclass, reached through the singleton while
// the game runs under a debugger; start-up makes it together with the script
// debugger state that goes with it. Without them is_active() is false and
// neither the main loop nor scripts call in.

#include "core/error/error_list.h"
#include "core/error/error_macros.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

class RemoteDebuggerPeer;
class ScriptDebugger;

class EngineDebugger {
public:
	typedef void (*ProfilingToggle)(void *p_user, bool p_enable, const Array &p_opts);
	typedef void (*ProfilingTick)(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);
	typedef void (*ProfilingAdd)(void *p_user, const Array &p_arr);

	typedef Error (*CaptureFunc)(void *p_user, const String &p_msg, const Array &p_args, bool &r_captured);

	// Makes the transport for a whole URI, or nothing (it reports why).
	typedef RemoteDebuggerPeer *(*PeerFactory)(const String &p_uri);
	// Makes the remote debugger that serves over a transport it takes over.
	typedef EngineDebugger *(*RemoteDebuggerFactory)(RemoteDebuggerPeer *p_peer);

	typedef void (*FocusReleaseHook)();

	struct ProfilerCallbacks {
		ProfilingToggle toggle = nullptr;
		ProfilingAdd add = nullptr;
		ProfilingTick tick = nullptr;
		void *data = nullptr;
		bool active = false;

		ProfilerCallbacks() {}
		ProfilerCallbacks(void *p_data, ProfilingToggle p_toggle, ProfilingAdd p_add, ProfilingTick p_tick)
		    : toggle(p_toggle), add(p_add), tick(p_tick), data(p_data) {}
	};

	struct CaptureCallback {
		CaptureFunc capture = nullptr;
		void *data = nullptr;

		CaptureCallback() {}
		CaptureCallback(void *p_data, CaptureFunc p_capture)
		    : capture(p_capture), data(p_data) {}
	};

private:
	double frame_time = 0.0;
	double process_time = 0.0;
	double physics_time = 0.0;
	double physics_frame_time = 0.0;
	uint32_t line_poll_count = 0;

	// Registries live for the run; iterated in insertion order.
	static HashMap<StringName, ProfilerCallbacks> profilers;
	static HashMap<StringName, CaptureCallback> captures;
	static HashMap<String, PeerFactory> protocols;

	// Filled in by the remote debugger when it is linked in.
	static PeerFactory tcp_peer_factory;
	static RemoteDebuggerFactory remote_debugger_factory;

protected:
	// Set by the debugger that start-up makes, cleared when it goes.
	static EngineDebugger *singleton;
	static ScriptDebugger *script_debugger;
	static FocusReleaseHook focus_release_hook;

public:
	static EngineDebugger *get_singleton() { return singleton; }
	static ScriptDebugger *get_script_debugger() { return script_debugger; }
	static bool is_active() { return singleton != nullptr && script_debugger != nullptr; }
	static FocusReleaseHook get_focus_release_hook() { return focus_release_hook; }

	static void register_profiler(const StringName &p_name, const ProfilerCallbacks &p_callbacks);
	static void unregister_profiler(const StringName &p_name);
	static bool is_profiling(const StringName &p_name);
	static bool has_profiler(const StringName &p_name);
	static void profiler_add_frame_data(const StringName &p_name, const Array &p_data);

	static void register_message_capture(const StringName &p_name, CaptureCallback p_callback);
	static void unregister_message_capture(const StringName &p_name);
	static bool has_capture(const StringName &p_name);

	static void register_uri_handler(const String &p_protocol, PeerFactory p_func);
	static bool has_uri_handler(const String &p_protocol) { return protocols.has(p_protocol); }

	// The remote side installs its "tcp://" transport maker (registered on
	// every initialize) and the maker of the debugger that runs over any
	// transport. Either may be null.
	static void set_remote_factories(PeerFactory p_tcp, RemoteDebuggerFactory p_debugger);
	static PeerFactory get_tcp_peer_factory() { return tcp_peer_factory; }
	static RemoteDebuggerFactory get_remote_debugger_factory() { return remote_debugger_factory; }

	// What the command line asks of the debugger.
	struct StartOptions {
		String uri; // "local://" for -d, empty for none
		bool skip_breakpoints = false;
		bool ignore_error_breaks = false;
		bool profiling = false;
		Vector<String> breakpoints;
	};
	// Reads -d/--debug, -b/--breakpoints, --skip-breakpoints,
	// --ignore-error-breaks and --profiling, leaving other arguments alone.
	// This runtime has no remote debugging: --remote-debug fails, as does
	// -b without its list.
	static Error parse_start_options(const Vector<String> &p_args, StartOptions &r_options);

	// Chooses and makes the debugger from the URI the command line gave:
	// "local://", a scheme with a registered handler, or empty for none.
	static void initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, FocusReleaseHook p_focus_release_hook = nullptr);
	static void deinitialize();

	// Once per frame while active; the times are those of the frame.
	void iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time);
	// Every executed script line; polls on the first and every 2048th call.
	void line_poll();

	void profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts = Array());
	Error capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured);

	double get_frame_time() const { return frame_time; }
	double get_process_time() const { return process_time; }
	double get_physics_time() const { return physics_time; }
	double get_physics_frame_time() const { return physics_frame_time; }
	uint32_t get_line_poll_count() const { return line_poll_count; }

	virtual void poll_events(bool /*p_is_idle*/) {}
	virtual void send_message(const String &p_msg, const Array &p_data) = 0;
	// Reports an error to the debugger; the current thread's script stack is
	// readable through ScriptDebugger::get_error_stack during the call.
	virtual void send_error(const String &p_func, const String &p_file, int p_line, const String &p_err, const String &p_descr, bool p_editor_notify, ErrorHandlerType p_type) = 0;
	// Enters a debugging break; returns when execution resumes.
	virtual void debug(bool p_can_continue = true, bool p_is_error_breakpoint = false) = 0;

	virtual ~EngineDebugger();
};
