#include "main/performance.h"

#include "core/config/engine.h"
#include "core/error/error_macros.h"
#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/templates/singleton_slot.h"

#include <iterator>

Performance *Performance::singleton = nullptr;
Performance::ServerSource Performance::server_sources[SERVER_MAX] = {};

namespace {

// The monitor names in value order; the enum constants are bound from it.
const char *const monitor_names[] = {
    "TIME_FPS", "TIME_PROCESS", "TIME_PHYSICS_PROCESS", "TIME_NAVIGATION_PROCESS", "MEMORY_STATIC", "MEMORY_STATIC_MAX",
    "MEMORY_MESSAGE_BUFFER_MAX", "OBJECT_COUNT", "OBJECT_RESOURCE_COUNT", "OBJECT_NODE_COUNT", "OBJECT_ORPHAN_NODE_COUNT",
    "RENDER_TOTAL_OBJECTS_IN_FRAME", "RENDER_TOTAL_PRIMITIVES_IN_FRAME", "RENDER_TOTAL_DRAW_CALLS_IN_FRAME", "RENDER_VIDEO_MEM_USED",
    "RENDER_TEXTURE_MEM_USED", "RENDER_BUFFER_MEM_USED", "PHYSICS_2D_ACTIVE_OBJECTS", "PHYSICS_2D_COLLISION_PAIRS",
    "PHYSICS_2D_ISLAND_COUNT", "PHYSICS_3D_ACTIVE_OBJECTS", "PHYSICS_3D_COLLISION_PAIRS", "PHYSICS_3D_ISLAND_COUNT",
    "AUDIO_OUTPUT_LATENCY", "NAVIGATION_ACTIVE_MAPS", "NAVIGATION_REGION_COUNT", "NAVIGATION_AGENT_COUNT", "NAVIGATION_LINK_COUNT",
    "NAVIGATION_POLYGON_COUNT", "NAVIGATION_EDGE_COUNT", "NAVIGATION_EDGE_MERGE_COUNT", "NAVIGATION_EDGE_CONNECTION_COUNT",
    "NAVIGATION_EDGE_FREE_COUNT", "NAVIGATION_OBSTACLE_COUNT", "PIPELINE_COMPILATIONS_CANVAS", "PIPELINE_COMPILATIONS_MESH",
    "PIPELINE_COMPILATIONS_SURFACE", "PIPELINE_COMPILATIONS_DRAW", "PIPELINE_COMPILATIONS_SPECIALIZATION",
    "NAVIGATION_2D_ACTIVE_MAPS", "NAVIGATION_2D_REGION_COUNT", "NAVIGATION_2D_AGENT_COUNT", "NAVIGATION_2D_LINK_COUNT",
    "NAVIGATION_2D_POLYGON_COUNT", "NAVIGATION_2D_EDGE_COUNT", "NAVIGATION_2D_EDGE_MERGE_COUNT", "NAVIGATION_2D_EDGE_CONNECTION_COUNT",
    "NAVIGATION_2D_EDGE_FREE_COUNT", "NAVIGATION_2D_OBSTACLE_COUNT", "NAVIGATION_3D_ACTIVE_MAPS", "NAVIGATION_3D_REGION_COUNT",
    "NAVIGATION_3D_AGENT_COUNT", "NAVIGATION_3D_LINK_COUNT", "NAVIGATION_3D_POLYGON_COUNT", "NAVIGATION_3D_EDGE_COUNT",
    "NAVIGATION_3D_EDGE_MERGE_COUNT", "NAVIGATION_3D_EDGE_CONNECTION_COUNT", "NAVIGATION_3D_EDGE_FREE_COUNT",
    "NAVIGATION_3D_OBSTACLE_COUNT", "MONITOR_MAX"};
static_assert(std::size(monitor_names) == Performance::MONITOR_MAX + 1);

// The rendering server's info values in monitor order.
const int rendering_info_of_render_monitor[] = {0, 1, 2, 5, 3, 4};

} // namespace

void Performance::set_server_source(ServerKind p_kind, ServerSource p_source) {
	ERR_FAIL_INDEX(p_kind, SERVER_MAX);
	server_sources[p_kind] = p_source;
}

double Performance::_server_figure(ServerKind p_kind, int p_info) {
	return server_sources[p_kind] ? server_sources[p_kind](p_info) : 0.0;
}

double Performance::get_monitor(Monitor p_monitor) const {
	switch (p_monitor) {
	case TIME_FPS:
		return Engine::get_singleton() ? Engine::get_singleton()->get_frames_per_second() : 0.0;
	case TIME_PROCESS:
		return process_seconds;
	case TIME_PHYSICS_PROCESS:
		return physics_seconds;
	case TIME_NAVIGATION_PROCESS:
		return navigation_seconds;
	case MEMORY_STATIC:
	case MEMORY_STATIC_MAX:
	case OBJECT_ORPHAN_NODE_COUNT:
		return 0.0;
	case MEMORY_MESSAGE_BUFFER_MAX: {
		CallQueue *queue = MessageQueue::get_current_queue();
		return queue ? double(queue->get_allocated_bytes()) : 0.0;
	}
	case OBJECT_COUNT:
		return double(ObjectDB::get_object_count());
	case OBJECT_RESOURCE_COUNT:
		return double(ResourceCache::get_cached_count());
	case OBJECT_NODE_COUNT: {
		MainLoop *loop = OS::get_singleton() ? OS::get_singleton()->get_main_loop() : nullptr;
		if (loop == nullptr || !loop->is_class("SceneTree")) {
			return 0.0;
		}
		return double(int64_t(loop->callv("get_node_count", Array())));
	}
	case AUDIO_OUTPUT_LATENCY:
		return _server_figure(SERVER_AUDIO_LATENCY, 0);
	default:
		break;
	}
	if (p_monitor >= RENDER_TOTAL_OBJECTS_IN_FRAME && p_monitor <= RENDER_BUFFER_MEM_USED) {
		return _server_figure(SERVER_RENDERING, rendering_info_of_render_monitor[p_monitor - RENDER_TOTAL_OBJECTS_IN_FRAME]);
	}
	if (p_monitor >= PIPELINE_COMPILATIONS_CANVAS && p_monitor <= PIPELINE_COMPILATIONS_SPECIALIZATION) {
		return _server_figure(SERVER_RENDERING, 6 + (p_monitor - PIPELINE_COMPILATIONS_CANVAS));
	}
	if (p_monitor >= PHYSICS_2D_ACTIVE_OBJECTS && p_monitor <= PHYSICS_2D_ISLAND_COUNT) {
		return _server_figure(SERVER_PHYSICS_2D, p_monitor - PHYSICS_2D_ACTIVE_OBJECTS);
	}
	if (p_monitor >= PHYSICS_3D_ACTIVE_OBJECTS && p_monitor <= PHYSICS_3D_ISLAND_COUNT) {
		return _server_figure(SERVER_PHYSICS_3D, p_monitor - PHYSICS_3D_ACTIVE_OBJECTS);
	}
	if (p_monitor >= NAVIGATION_ACTIVE_MAPS && p_monitor <= NAVIGATION_OBSTACLE_COUNT) {
		const int info = p_monitor - NAVIGATION_ACTIVE_MAPS;
		// Both servers' counts are summed as 32-bit integers.
		return double(int32_t(_server_figure(SERVER_NAVIGATION_2D, info)) + int32_t(_server_figure(SERVER_NAVIGATION_3D, info)));
	}
	if (p_monitor >= NAVIGATION_2D_ACTIVE_MAPS && p_monitor <= NAVIGATION_2D_OBSTACLE_COUNT) {
		return _server_figure(SERVER_NAVIGATION_2D, p_monitor - NAVIGATION_2D_ACTIVE_MAPS);
	}
	if (p_monitor >= NAVIGATION_3D_ACTIVE_MAPS && p_monitor <= NAVIGATION_3D_OBSTACLE_COUNT) {
		return _server_figure(SERVER_NAVIGATION_3D, p_monitor - NAVIGATION_3D_ACTIVE_MAPS);
	}
	// MONITOR_MAX and anything outside the table.
	return 0.0;
}

void Performance::add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Vector<Variant> &p_args, MonitorType p_type) {
	ERR_FAIL_COND_MSG(has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' already exists.");
	CustomMonitorEntry entry;
	entry.type = p_type;
	entry.callable = p_callable;
	entry.arguments = p_args;
	custom_monitors.insert(p_id, entry);
	monitor_modification_time = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

void Performance::remove_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_MSG(!has_custom_monitor(p_id), "Custom monitor with id '" + String(p_id) + "' doesn't exist.");
	custom_monitors.erase(p_id);
	monitor_modification_time = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
}

bool Performance::has_custom_monitor(const StringName &p_id) const {
	return custom_monitors.has(p_id);
}

Variant Performance::get_custom_monitor(const StringName &p_id) {
	ERR_FAIL_COND_V_MSG(!has_custom_monitor(p_id), Variant(), "Custom monitor with id '" + String(p_id) + "' doesn't exist.");
	const CustomMonitorEntry &entry = custom_monitors[p_id];
	Vector<const Variant *> pointers;
	for (const Variant &argument : entry.arguments) {
		pointers.push_back(&argument);
	}
	const Variant **argptrs = const_cast<const Variant **>(pointers.ptr());
	Variant return_value;
	Callable::CallError ce;
	entry.callable.callp(argptrs, pointers.size(), return_value, ce);
	const bool error = ce.error != Callable::CallError::CALL_OK;
	ERR_FAIL_COND_V_MSG(error, return_value, "Error calling from custom monitor '" + String(p_id) + "' to callable: " + Variant::get_callable_error_text(entry.callable, argptrs, pointers.size(), ce));
	return return_value;
}

TypedArray<StringName> Performance::get_custom_monitor_names() const {
	TypedArray<StringName> names;
	for (const KeyValue<StringName, CustomMonitorEntry> &E : custom_monitors) {
		names.push_back(E.key);
	}
	return names;
}

PackedInt32Array Performance::get_custom_monitor_types() const {
	PackedInt32Array types;
	for (const KeyValue<StringName, CustomMonitorEntry> &E : custom_monitors) {
		types.push_back(int32_t(E.value.type));
	}
	return types;
}

void Performance::_add_custom_monitor_bind(const StringName &p_id, const Callable &p_callable, const Array &p_args, int p_type) {
	Vector<Variant> arguments;
	for (int i = 0; i < p_args.size(); i++) {
		arguments.push_back(p_args[i]);
	}
	add_custom_monitor(p_id, p_callable, arguments, MonitorType(p_type));
}

void Performance::_add_custom_monitor_compat(const StringName &p_id, const Callable &p_callable, const Array &p_args) {
	_add_custom_monitor_bind(p_id, p_callable, p_args, MONITOR_TYPE_QUANTITY);
}

void Performance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_monitor"), &Performance::_get_monitor_bind);
	ClassDB::bind_method(D_METHOD("add_custom_monitor"), &Performance::_add_custom_monitor_bind, Variant(Array()), Variant(int(MONITOR_TYPE_QUANTITY)));
	ClassDB::bind_method(D_METHOD("remove_custom_monitor"), &Performance::remove_custom_monitor);
	ClassDB::bind_method(D_METHOD("has_custom_monitor"), &Performance::has_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_custom_monitor"), &Performance::get_custom_monitor);
	ClassDB::bind_method(D_METHOD("get_monitor_modification_time"), &Performance::get_monitor_modification_time);
	ClassDB::bind_method(D_METHOD("get_custom_monitor_names"), &Performance::get_custom_monitor_names);
	ClassDB::bind_method(D_METHOD("get_custom_monitor_types"), &Performance::get_custom_monitor_types);
	ClassDB::bind_compatibility_method(D_METHOD("add_custom_monitor"), &Performance::_add_custom_monitor_compat, Variant(Array()));

	for (int i = 0; i <= MONITOR_MAX; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Monitor", monitor_names[i], i);
	}
	const char *const type_names[] = {"MONITOR_TYPE_QUANTITY", "MONITOR_TYPE_MEMORY", "MONITOR_TYPE_TIME", "MONITOR_TYPE_PERCENTAGE"};
	for (int i = 0; i < 4; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "MonitorType", type_names[i], i);
	}
}

Performance::Performance() {
	singleton = this;
}

Performance::~Performance() {
	singleton_clear(singleton, this);
}
