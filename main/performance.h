#pragma once

// Run-time statistics shared by scripts, the debugger's performance profiler
// and the main loop: built-in monitors read on demand from the server or
// registry that owns each figure, and custom monitors, named callables a
// game registers.

#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/variant/callable.h"
#include "core/variant/typed_array.h"

class Performance : public Object {
	VNCLASS(Performance, Object);

	static Performance *singleton;

public:
	// Sized, so any integer a script passes is a value of the type.
	enum Monitor : int32_t {
		TIME_FPS,
		TIME_PROCESS,
		TIME_PHYSICS_PROCESS,
		TIME_NAVIGATION_PROCESS,
		MEMORY_STATIC,
		MEMORY_STATIC_MAX,
		MEMORY_MESSAGE_BUFFER_MAX,
		OBJECT_COUNT,
		OBJECT_RESOURCE_COUNT,
		OBJECT_NODE_COUNT,
		OBJECT_ORPHAN_NODE_COUNT,
		RENDER_TOTAL_OBJECTS_IN_FRAME,
		RENDER_TOTAL_PRIMITIVES_IN_FRAME,
		RENDER_TOTAL_DRAW_CALLS_IN_FRAME,
		RENDER_VIDEO_MEM_USED,
		RENDER_TEXTURE_MEM_USED,
		RENDER_BUFFER_MEM_USED,
		PHYSICS_2D_ACTIVE_OBJECTS,
		PHYSICS_2D_COLLISION_PAIRS,
		PHYSICS_2D_ISLAND_COUNT,
		PHYSICS_3D_ACTIVE_OBJECTS,
		PHYSICS_3D_COLLISION_PAIRS,
		PHYSICS_3D_ISLAND_COUNT,
		AUDIO_OUTPUT_LATENCY,
		NAVIGATION_ACTIVE_MAPS,
		NAVIGATION_REGION_COUNT,
		NAVIGATION_AGENT_COUNT,
		NAVIGATION_LINK_COUNT,
		NAVIGATION_POLYGON_COUNT,
		NAVIGATION_EDGE_COUNT,
		NAVIGATION_EDGE_MERGE_COUNT,
		NAVIGATION_EDGE_CONNECTION_COUNT,
		NAVIGATION_EDGE_FREE_COUNT,
		NAVIGATION_OBSTACLE_COUNT,
		PIPELINE_COMPILATIONS_CANVAS,
		PIPELINE_COMPILATIONS_MESH,
		PIPELINE_COMPILATIONS_SURFACE,
		PIPELINE_COMPILATIONS_DRAW,
		PIPELINE_COMPILATIONS_SPECIALIZATION,
		NAVIGATION_2D_ACTIVE_MAPS,
		NAVIGATION_2D_REGION_COUNT,
		NAVIGATION_2D_AGENT_COUNT,
		NAVIGATION_2D_LINK_COUNT,
		NAVIGATION_2D_POLYGON_COUNT,
		NAVIGATION_2D_EDGE_COUNT,
		NAVIGATION_2D_EDGE_MERGE_COUNT,
		NAVIGATION_2D_EDGE_CONNECTION_COUNT,
		NAVIGATION_2D_EDGE_FREE_COUNT,
		NAVIGATION_2D_OBSTACLE_COUNT,
		NAVIGATION_3D_ACTIVE_MAPS,
		NAVIGATION_3D_REGION_COUNT,
		NAVIGATION_3D_AGENT_COUNT,
		NAVIGATION_3D_LINK_COUNT,
		NAVIGATION_3D_POLYGON_COUNT,
		NAVIGATION_3D_EDGE_COUNT,
		NAVIGATION_3D_EDGE_MERGE_COUNT,
		NAVIGATION_3D_EDGE_CONNECTION_COUNT,
		NAVIGATION_3D_EDGE_FREE_COUNT,
		NAVIGATION_3D_OBSTACLE_COUNT,
		MONITOR_MAX
	};

	enum MonitorType {
		MONITOR_TYPE_QUANTITY,
		MONITOR_TYPE_MEMORY,
		MONITOR_TYPE_TIME,
		MONITOR_TYPE_PERCENTAGE,
	};

	// Figures of the servers that are not part of the engine yet; each reads
	// 0 until its server installs a source.
	typedef double (*ServerSource)(int p_info);
	enum ServerKind {
		SERVER_RENDERING,
		SERVER_PHYSICS_2D,
		SERVER_PHYSICS_3D,
		SERVER_AUDIO_LATENCY,
		SERVER_NAVIGATION_2D,
		SERVER_NAVIGATION_3D,
		SERVER_MAX
	};
	static void set_server_source(ServerKind p_kind, ServerSource p_source);

private:
	struct CustomMonitorEntry {
		MonitorType type = MONITOR_TYPE_QUANTITY;
		Callable callable;
		Vector<Variant> arguments;
	};

	double process_seconds = 0.0;
	double physics_seconds = 0.0;
	double navigation_seconds = 0.0;
	HashMap<StringName, CustomMonitorEntry> custom_monitors;
	uint64_t monitor_modification_time = 0; // microseconds

	static ServerSource server_sources[SERVER_MAX];
	static double _server_figure(ServerKind p_kind, int p_info);

	void _add_custom_monitor_compat(const StringName &p_id, const Callable &p_callable, const Array &p_args);
	void _add_custom_monitor_bind(const StringName &p_id, const Callable &p_callable, const Array &p_args, int p_type);
	double _get_monitor_bind(int p_monitor) const { return get_monitor(Monitor(p_monitor)); }

protected:
	static void _bind_methods();

public:
	static Performance *get_singleton() { return singleton; }

	double get_monitor(Monitor p_monitor) const;

	void add_custom_monitor(const StringName &p_id, const Callable &p_callable, const Vector<Variant> &p_args = Vector<Variant>(), MonitorType p_type = MONITOR_TYPE_QUANTITY);
	void remove_custom_monitor(const StringName &p_id);
	bool has_custom_monitor(const StringName &p_id) const;
	Variant get_custom_monitor(const StringName &p_id);
	uint64_t get_monitor_modification_time() const { return monitor_modification_time; }
	TypedArray<StringName> get_custom_monitor_names() const;
	PackedInt32Array get_custom_monitor_types() const;

	// Written once per second by the frame loop, in seconds.
	void set_process_seconds(double p_seconds) { process_seconds = p_seconds; }
	void set_physics_seconds(double p_seconds) { physics_seconds = p_seconds; }
	void set_navigation_seconds(double p_seconds) { navigation_seconds = p_seconds; }

	Performance();
	~Performance() override;
};
