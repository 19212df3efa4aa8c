#include "servers/debugger/servers_debugger.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/os/os.h"
#include "core/templates/sort_array.h"
#include "servers/display/display_server.h"

#include "core/templates/singleton_slot.h"
#include <algorithm>

ServersDebugger *ServersDebugger::singleton = nullptr;

// --- Payloads.

void ServersDebugger::ResourceUsage::sort() {
	// A stable merge sort: equal sizes and ids keep their order.
	struct Less {
		bool operator()(const ResourceRecord &p_a, const ResourceRecord &p_b) const {
			if (p_a.size != p_b.size) {
				return p_a.size > p_b.size;
			}
			return p_a.id.get_id() < p_b.id.get_id();
		}
	};
	ResourceRecord *records = infos.ptrw();
	std::stable_sort(records, records + infos.size(), Less());
}

Array ServersDebugger::ResourceUsage::serialize() const {
	Array array;
	array.push_back(int32_t(infos.size() * 4));
	for (const ResourceRecord &record : infos) {
		array.push_back(record.path);
		array.push_back(record.format);
		array.push_back(record.type);
		array.push_back(record.size);
	}
	return array;
}

Array ServersDebugger::ServersProfilerFrame::serialize() const {
	Array array;
	array.push_back(int64_t(frame_number));
	array.push_back(frame_time);
	array.push_back(process_time);
	array.push_back(physics_time);
	array.push_back(physics_frame_time);
	array.push_back(script_time);
	array.push_back(servers_info.size());
	for (const ServerInfo &server : servers_info) {
		array.push_back(server.name);
		array.push_back(server.functions.size() * 2);
		for (const ServerFunctionInfo &function : server.functions) {
			array.push_back(function.name);
			array.push_back(function.time);
		}
	}
	array.push_back(script_functions.size() * 5);
	for (const ScriptFunctionInfo &function : script_functions) {
		array.push_back(function.sig_id);
		array.push_back(function.call_count);
		array.push_back(function.self_time);
		array.push_back(function.total_time);
		array.push_back(function.internal_time);
	}
	return array;
}

static void _send(const String &p_message, const Array &p_data) {
	EngineDebugger *debugger = EngineDebugger::get_singleton();
	if (debugger != nullptr) {
		debugger->send_message(p_message, p_data);
	}
}

// --- Script functions.

ServersDebugger::ScriptsProfiler::ScriptsProfiler() {
	int64_t max_functions = 16384;
	if (ProjectSettings::get_singleton() != nullptr && ProjectSettings::get_singleton()->has_setting("debug/settings/profiler/max_functions")) {
		max_functions = int64_t(ProjectSettings::get_singleton()->get_setting_with_override("debug/settings/profiler/max_functions"));
	}
	// A negative size is refused by the container, leaving no room.
	records.resize(max_functions);
	record_order.resize(records.size());
}

void ServersDebugger::ScriptsProfiler::toggle(bool p_enable, const Array &p_opts) {
	if (p_enable) {
		signature_ids.clear();
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptLanguage *language = ScriptServer::get_language(i);
			language->profiling_start();
			if (p_opts.size() == 2 && p_opts[1].get_type() == Variant::BOOL) {
				language->profiling_set_save_native_calls(p_opts[1]);
			}
		}
		if (p_opts.size() > 0 && p_opts[0].get_type() == Variant::INT) {
			frame_function_limit = MAX(0, int32_t(int64_t(p_opts[0])));
		}
	} else {
		for (int i = 0; i < ScriptServer::get_language_count(); i++) {
			ScriptServer::get_language(i)->profiling_stop();
		}
	}
}

void ServersDebugger::ScriptsProfiler::write_frame_data(Vector<ScriptFunctionInfo> &r_functions, uint64_t &r_total, bool p_accumulated) {
	r_total = 0;
	r_functions.clear();
	const int capacity = int(records.size());
	int count = 0;
	for (int i = 0; i < ScriptServer::get_language_count() && count < capacity; i++) {
		ScriptLanguage *language = ScriptServer::get_language(i);
		// Each language writes after the others, never past the buffer.
		ScriptLanguageExtensionProfilingInfo *room = records.ptrw() + count;
		count += p_accumulated ? language->profiling_get_accumulated_data(room, capacity - count) : language->profiling_get_frame_data(room, capacity - count);
	}
	if (count == 0) {
		return;
	}
	ScriptLanguageExtensionProfilingInfo **order = record_order.ptrw();
	for (int i = 0; i < count; i++) {
		order[i] = &records.ptrw()[i];
	}
	struct ByTotalTime {
		bool operator()(const ScriptLanguageExtensionProfilingInfo *p_a, const ScriptLanguageExtensionProfilingInfo *p_b) const { return p_a->total_time > p_b->total_time; }
	};
	SortArray<ScriptLanguageExtensionProfilingInfo *, ByTotalTime> sorter;
	sorter.sort(order, count);

	const int n = MIN(count, frame_function_limit);
	r_functions.resize(n);
	ScriptFunctionInfo *out = r_functions.ptrw();
	for (int i = 0; i < n; i++) {
		const ScriptLanguageExtensionProfilingInfo &record = *order[i];
		const int *known = signature_ids.getptr(record.signature);
		int id;
		if (known != nullptr) {
			id = *known;
		} else {
			id = int(signature_ids.size());
			Array signature;
			signature.push_back(record.signature);
			signature.push_back(id);
			_send("servers:function_signature", signature);
			signature_ids.insert(record.signature, id);
		}
		r_total += record.self_time;
		out[i].name = record.signature;
		out[i].sig_id = id;
		out[i].call_count = int(record.call_count);
		out[i].self_time = record.self_time / 1000000.0;
		out[i].total_time = record.total_time / 1000000.0;
		out[i].internal_time = record.reserved / 1000000.0;
	}
}

// --- Servers profiler.

void ServersDebugger::ServersProfiler::toggle(bool p_enable, const Array &p_opts) {
	skip_one_frame = false;
	if (!p_enable) {
		// The final report reads the languages' totals before they stop.
		_send_frame_data(true);
	} else {
		server_data.clear();
	}
	scripts_profiler.toggle(p_enable, p_opts);
}

static double _time_of(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
	case Variant::INT:
	case Variant::FLOAT:
		return double(p_value);
	case Variant::STRING: {
		const String text = p_value;
		return text.is_empty() ? 0.0 : text.to_float();
	}
	default:
		return 0.0;
	}
}

void ServersDebugger::ServersProfiler::add(const Array &p_data) {
	// Nothing to file the data under without a server name.
	ERR_FAIL_COND(p_data.is_empty());
	const StringName name = String(p_data[0]);
	if (!server_data.has(name)) {
		ServerInfo info;
		info.name = name;
		server_data.insert(name, info);
	}
	ServerInfo &server = server_data[name];
	for (int64_t i = 1; i < p_data.size() - 1; i += 2) {
		ServerFunctionInfo function;
		const Variant &label = p_data[i];
		if (label.get_type() == Variant::STRING || label.get_type() == Variant::STRING_NAME) {
			function.name = label;
		}
		function.time = _time_of(p_data[i + 1]);
		server.functions.push_back(function);
	}
}

void ServersDebugger::ServersProfiler::tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) {
	frame_time = p_frame_time;
	process_time = p_process_time;
	physics_time = p_physics_time;
	physics_frame_time = p_physics_frame_time;
	_send_frame_data(false);
}

void ServersDebugger::ServersProfiler::_send_frame_data(bool p_final) {
	ServersProfilerFrame frame;
	frame.frame_number = Engine::get_singleton() != nullptr ? int(uint32_t(Engine::get_singleton()->get_process_frames())) : 0;
	frame.frame_time = frame_time;
	frame.process_time = process_time;
	frame.physics_time = physics_time;
	frame.physics_frame_time = physics_frame_time;
	for (KeyValue<StringName, ServerInfo> &entry : server_data) {
		if (!p_final) {
			frame.servers_info.push_back(entry.value);
		}
		entry.value.functions.clear();
	}
	uint64_t total = 0;
	scripts_profiler.write_frame_data(frame.script_functions, total, p_final);
	frame.script_time = total / 1000000.0;
	if (skip_one_frame) {
		skip_one_frame = false;
		return;
	}
	_send(p_final ? "servers:profile_total" : "servers:profile_frame", frame.serialize());
}

// --- Visual profiler: the renderer's timed areas.

void ServersDebugger::VisualProfiler::toggle(bool p_enable, const Array &p_opts) {
	VN_UNUSED(p_enable);
	VN_UNUSED(p_opts);
	Array info;
	info.push_back(OS::get_singleton() != nullptr ? OS::get_singleton()->get_processor_name() : String());
	// The video adapter's name comes from the rendering server.
	info.push_back(String());
	_send("visual:hardware_info", info);
}

void ServersDebugger::VisualProfiler::add(const Array &p_data) {
	VN_UNUSED(p_data);
}

void ServersDebugger::VisualProfiler::tick(double, double, double, double) {
	// Sent only for frames with timed areas, which the renderer measures.
}

// --- The capture and the instance.

void ServersDebugger::_send_resource_usage() {
	ResourceUsage usage;
	// Textures and meshes are listed by the rendering server.
	usage.sort();
	_send("servers:memory_usage", usage.serialize());
}

Error ServersDebugger::_capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured) {
	VN_UNUSED(p_user);
	VN_UNUSED(p_data);
	ERR_FAIL_NULL_V(singleton, ERR_BUG);
	r_captured = true;
	if (p_cmd == "memory") {
		singleton->_send_resource_usage();
	} else if (p_cmd == "draw") {
		singleton->last_draw_ticks = OS::get_singleton() != nullptr ? double(OS::get_singleton()->get_ticks_usec()) : 0.0;
		_send("servers:drawn", Array());
	} else if (p_cmd == "foreground") {
		singleton->last_draw_ticks = 0.0;
		if (DisplayServer::get_singleton() != nullptr) {
			DisplayServer::get_singleton()->window_move_to_foreground(DisplayServer::MAIN_WINDOW_ID);
		}
		singleton->servers_profiler->skip_next_frame();
	} else {
		r_captured = false;
	}
	return OK;
}

ServersDebugger::ServersDebugger() {
	singleton = this;
	servers_profiler = Ref<ServersProfiler>::instantiate();
	servers_profiler->bind("servers");
	visual_profiler = Ref<VisualProfiler>::instantiate();
	visual_profiler->bind("visual");
	EngineDebugger::register_message_capture("servers", EngineDebugger::CaptureCallback(nullptr, &ServersDebugger::_capture));
}

ServersDebugger::~ServersDebugger() {
	EngineDebugger::unregister_message_capture("servers");
	singleton_clear(singleton, this);
	visual_profiler.unref();
	servers_profiler.unref();
}

void ServersDebugger::initialize() {
	if (EngineDebugger::is_active() && singleton == nullptr) {
		memnew(ServersDebugger);
	}
}

void ServersDebugger::deinitialize() {
	if (singleton != nullptr) {
		memdelete(singleton);
	}
}
