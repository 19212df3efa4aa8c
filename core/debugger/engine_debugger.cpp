#include "core/debugger/engine_debugger.h"

#include "core/debugger/local_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

EngineDebugger *EngineDebugger::singleton = nullptr;
ScriptDebugger *EngineDebugger::script_debugger = nullptr;
EngineDebugger::FocusReleaseHook EngineDebugger::focus_release_hook = nullptr;

HashMap<StringName, EngineDebugger::ProfilerCallbacks> EngineDebugger::profilers;
HashMap<StringName, EngineDebugger::CaptureCallback> EngineDebugger::captures;
HashMap<String, EngineDebugger::PeerFactory> EngineDebugger::protocols;

EngineDebugger::PeerFactory EngineDebugger::tcp_peer_factory = nullptr;
EngineDebugger::RemoteDebuggerFactory EngineDebugger::remote_debugger_factory = nullptr;

void EngineDebugger::register_profiler(const StringName &p_name, const ProfilerCallbacks &p_callbacks) {
	ERR_FAIL_COND_MSG(profilers.has(p_name), vformat("Profiler already registered: '%s'.", p_name));
	profilers.insert(p_name, p_callbacks);
}

void EngineDebugger::unregister_profiler(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Profiler not registered: '%s'.", p_name));
	ProfilerCallbacks &profiler = profilers[p_name];
	if (profiler.active && profiler.toggle) {
		profiler.toggle(profiler.data, false, Array());
		profiler.active = false;
	}
	profilers.erase(p_name);
}

bool EngineDebugger::is_profiling(const StringName &p_name) {
	const ProfilerCallbacks *profiler = profilers.getptr(p_name);
	return profiler != nullptr && profiler->active;
}

bool EngineDebugger::has_profiler(const StringName &p_name) {
	return profilers.has(p_name);
}

void EngineDebugger::profiler_enable(const StringName &p_name, bool p_enabled, const Array &p_opts) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't change profiler state, no profiler: '%s'.", p_name));
	ProfilerCallbacks &profiler = profilers[p_name];
	if (profiler.toggle) {
		profiler.toggle(profiler.data, p_enabled, p_opts);
	}
	profiler.active = p_enabled;
}

void EngineDebugger::profiler_add_frame_data(const StringName &p_name, const Array &p_data) {
	ERR_FAIL_COND_MSG(!profilers.has(p_name), vformat("Can't add frame data, no profiler: '%s'.", p_name));
	const ProfilerCallbacks &profiler = profilers[p_name];
	if (profiler.add) {
		profiler.add(profiler.data, p_data);
	}
}

void EngineDebugger::register_message_capture(const StringName &p_name, CaptureCallback p_callback) {
	ERR_FAIL_COND_MSG(captures.has(p_name), vformat("Capture already registered: '%s'.", p_name));
	captures.insert(p_name, p_callback);
}

void EngineDebugger::unregister_message_capture(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!captures.has(p_name), vformat("Capture not registered: '%s'.", p_name));
	captures.erase(p_name);
}

bool EngineDebugger::has_capture(const StringName &p_name) {
	return captures.has(p_name);
}

Error EngineDebugger::capture_parse(const StringName &p_name, const String &p_msg, const Array &p_args, bool &r_captured) {
	r_captured = false;
	ERR_FAIL_COND_V_MSG(!captures.has(p_name), ERR_UNCONFIGURED, vformat("Capture not registered: '%s'.", p_name));
	const CaptureCallback &capture = captures[p_name];
	return capture.capture(capture.data, p_msg, p_args, r_captured);
}

void EngineDebugger::register_uri_handler(const String &p_protocol, PeerFactory p_func) {
	ERR_FAIL_COND_MSG(protocols.has(p_protocol), vformat("Protocol handler already registered: '%s'.", p_protocol));
	protocols.insert(p_protocol, p_func);
}

void EngineDebugger::set_remote_factories(PeerFactory p_tcp, RemoteDebuggerFactory p_debugger) {
	tcp_peer_factory = p_tcp;
	remote_debugger_factory = p_debugger;
}

void EngineDebugger::line_poll() {
	// Polling on every line would slow scripts down; the low bits pick one in 2048.
	if ((line_poll_count & 2047) == 0) {
		poll_events(false);
	}
	line_poll_count++;
}

void EngineDebugger::iteration(uint64_t p_frame_ticks, uint64_t p_process_ticks, uint64_t p_physics_ticks, double p_physics_frame_time) {
	frame_time = p_frame_ticks / 1000000.0;
	process_time = p_process_ticks / 1000000.0;
	physics_time = p_physics_ticks / 1000000.0;
	physics_frame_time = p_physics_frame_time;
	for (KeyValue<StringName, ProfilerCallbacks> &entry : profilers) {
		ProfilerCallbacks &profiler = entry.value;
		if (profiler.active && profiler.tick) {
			profiler.tick(profiler.data, frame_time, process_time, physics_time, physics_frame_time);
		}
	}
	poll_events(true);
}

Error EngineDebugger::parse_start_options(const Vector<String> &p_args, StartOptions &r_options) {
	for (int i = 0; i < p_args.size(); i++) {
		const String &arg = p_args[i];
		if (arg == "-d" || arg == "--debug") {
			r_options.uri = "local://";
		} else if (arg == "-b" || arg == "--breakpoints") {
			if (i + 1 >= p_args.size()) {
				print_error("Missing list of breakpoints, aborting.");
				return ERR_INVALID_PARAMETER;
			}
			r_options.breakpoints = p_args[++i].split(",");
		} else if (arg == "--skip-breakpoints") {
			r_options.skip_breakpoints = true;
		} else if (arg == "--ignore-error-breaks") {
			r_options.ignore_error_breaks = true;
		} else if (arg == "--profiling") {
			r_options.profiling = true;
		} else if (arg == "--remote-debug") {
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Remote debugging is not available in this runtime; use -d for the local debugger.");
		}
	}
	return OK;
}

void EngineDebugger::initialize(const String &p_uri, bool p_skip_breakpoints, bool p_ignore_error_breaks, const Vector<String> &p_breakpoints, FocusReleaseHook p_focus_release_hook) {
	if (tcp_peer_factory != nullptr) {
		register_uri_handler("tcp://", tcp_peer_factory);
	}

	if (p_uri.is_empty()) {
		return;
	}
	if (p_uri == "local://") {
		// Its prompt reads standard input and its profiler the clock.
		ERR_FAIL_NULL_MSG(OS::get_singleton(), "The local debugger needs the OS layer.");
		singleton = memnew(LocalDebugger);
		script_debugger = memnew(ScriptDebugger);
		OS::get_singleton()->initialize_debugging();
	} else if (p_uri.contains("://")) {
		const String proto = p_uri.substr(0, p_uri.find("://") + 3);
		PeerFactory create_fn = nullptr;
		if (PeerFactory *found = protocols.getptr(proto)) {
			create_fn = *found;
		}
		ERR_FAIL_NULL_MSG(create_fn, vformat("Invalid protocol: %s.", proto));
		ERR_FAIL_NULL_MSG(remote_debugger_factory, vformat("No remote debugger to serve: %s.", p_uri));
		RemoteDebuggerPeer *peer = create_fn(p_uri);
		if (peer == nullptr) {
			return; // The handler reported why.
		}
		singleton = remote_debugger_factory(peer);
		if (singleton == nullptr) {
			return;
		}
		script_debugger = memnew(ScriptDebugger);
		Array pid;
		pid.push_back(OS::get_singleton()->get_process_id());
		singleton->send_message("set_pid", pid);
	}
	if (singleton == nullptr) {
		return;
	}

	script_debugger->set_skip_breakpoints(p_skip_breakpoints);
	script_debugger->set_ignore_error_breaks(p_ignore_error_breaks);
	for (const String &breakpoint : p_breakpoints) {
		const int sp = breakpoint.rfind_char(':');
		ERR_CONTINUE_MSG(sp == -1, vformat("Invalid breakpoint: '%s', expected file:line format.", breakpoint));
		script_debugger->insert_breakpoint(breakpoint.substr(sp + 1).to_int(), StringName(breakpoint.substr(0, sp)));
	}
	focus_release_hook = p_focus_release_hook;
}

void EngineDebugger::deinitialize() {
	if (singleton != nullptr) {
		for (KeyValue<StringName, ProfilerCallbacks> &entry : profilers) {
			if (entry.value.active) {
				singleton->profiler_enable(entry.key, false, Array());
			}
		}
		// Lets pending messages go out before the debugger goes.
		singleton->poll_events(false);
		memdelete(singleton);
		singleton = nullptr;
	}
	profilers.clear();
	captures.clear();
	protocols.clear();
}

EngineDebugger::~EngineDebugger() {
	// Only the active debugger owns the script debugger.
	if (singleton == this) {
		if (script_debugger != nullptr) {
			memdelete(script_debugger);
		}
		script_debugger = nullptr;
		singleton = nullptr;
	}
}
