#include "core/debugger/engine_profiler.h"

#include "core/debugger/engine_debugger.h"
#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/string/vformat.h"

void EngineProfiler::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::add_virtual_method(self, VirtualHook<void(bool, const Array &)>::method_info("_toggle", false, false), true, Vector<String>{"enable", "options"});
	ClassDB::add_virtual_method(self, VirtualHook<void(const Array &)>::method_info("_add_frame", false, false), true, Vector<String>{"data"});
	ClassDB::add_virtual_method(self, VirtualHook<void(double, double, double, double)>::method_info("_tick", false, false), true, Vector<String>{"frame_time", "process_time", "physics_time", "physics_frame_time"});
}

void EngineProfiler::toggle(bool p_enable, const Array &p_opts) {
	_vnvirtual__toggle_call(p_enable, p_opts);
}

void EngineProfiler::add(const Array &p_data) {
	_vnvirtual__add_frame_call(p_data);
}

void EngineProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	_vnvirtual__tick_call(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

namespace {

// The engine debugger's callbacks; the user data is the profiler, and each
// call is virtual so a subclass's override runs.
void profiler_toggle(void *p_user, bool p_enable, const Array &p_opts) {
	static_cast<EngineProfiler *>(p_user)->toggle(p_enable, p_opts);
}

void profiler_add(void *p_user, const Array &p_data) {
	static_cast<EngineProfiler *>(p_user)->add(p_data);
}

void profiler_tick(void *p_user, double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	static_cast<EngineProfiler *>(p_user)->tick(p_frame_time, p_process_time, p_physics_time, p_physics_frame_time);
}

} // namespace

Error EngineProfiler::bind(const String &p_name) {
	ERR_FAIL_COND_V(is_bound(), ERR_ALREADY_IN_USE);
	bound_name = p_name;
	EngineDebugger::register_profiler(StringName(p_name), EngineDebugger::ProfilerCallbacks(this, profiler_toggle, profiler_add, profiler_tick));
	return OK;
}

Error EngineProfiler::unbind() {
	ERR_FAIL_COND_V(!is_bound(), ERR_UNCONFIGURED);
	EngineDebugger::unregister_profiler(StringName(bound_name));
	bound_name = String();
	return OK;
}

void EngineProfiler::_notification(int p_what) {
	if (p_what == NOTIFICATION_PREDELETE && is_bound()) {
		unbind();
	}
}

EngineProfiler::~EngineProfiler() {
	if (is_bound()) {
		unbind();
	}
}

// --- PerformanceProfiler ----------------------------------------------------

Variant PerformanceProfiler::_call(const StringName &p_method, const Variant **p_args, int p_argcount) {
	// A call that fails gives nil, which reads as an empty Array or 0.
	Callable::CallError error;
	const Variant result = performance->callp(p_method, p_args, p_argcount, error);
	return error.error == Callable::CallError::CALL_OK ? result : Variant();
}

void PerformanceProfiler::toggle(bool p_enable, const Array &p_opts) {
	VN_UNUSED(p_enable);
	VN_UNUSED(p_opts);
}

void PerformanceProfiler::add(const Array &p_data) {
	VN_UNUSED(p_data);
}

void PerformanceProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	VN_UNUSED(p_frame_time);
	VN_UNUSED(p_process_time);
	VN_UNUSED(p_physics_time);
	VN_UNUSED(p_physics_frame_time);
	if (performance == nullptr) {
		return;
	}
	const int now = int(OS::get_singleton()->get_ticks_usec() / 1000);
	if (now - last_perf_time < 1000) {
		return;
	}
	last_perf_time = now;
	EngineDebugger *debugger = EngineDebugger::get_singleton();
	if (debugger == nullptr) {
		return;
	}

	const Array names = _call(SNAME("get_custom_monitor_names"));
	const Array types = _call(SNAME("get_custom_monitor_types"));
	const uint64_t modified = uint64_t(int64_t(_call(SNAME("get_monitor_modification_time"))));
	if (modified > last_monitor_modification_time) {
		last_monitor_modification_time = modified;
		Array announcement;
		announcement.push_back(names);
		announcement.push_back(types);
		debugger->send_message("performance:profile_names", announcement);
	}

	const int count = int(performance->get(SNAME("MONITOR_MAX")));
	Array values;
	values.resize(count + names.size());
	for (int i = 0; i < count; i++) {
		const Variant index = i;
		const Variant *args[1] = {&index};
		values[i] = _call(SNAME("get_monitor"), args, 1);
	}
	for (int i = 0; i < names.size(); i++) {
		const Variant name = names[i];
		const Variant *args[1] = {&name};
		const Variant value = _call(SNAME("get_custom_monitor"), args, 1);
		if (value.get_type() != Variant::INT && value.get_type() != Variant::FLOAT) {
			ERR_PRINT(vformat("Value of custom monitor '%s' is not a number.", name));
			continue;
		}
		values[count + i] = value;
	}
	debugger->send_message("performance:profile_frame", values);
}
