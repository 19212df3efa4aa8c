#pragma once

// The servers' side of the engine debugger: the "servers" message capture
// (memory report, forced redraw, window to the front) and the "servers" and
// "visual" profilers. It exists only while the engine debugger is active.

#include "core/debugger/engine_profiler.h"
#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"

class ServersDebugger {
public:
	// One line of the memory report.
	struct ResourceRecord {
		String path;
		String format;
		String type;
		RID id;       // orders equal sizes; never sent
		int size = 0; // bytes
	};

	struct ResourceUsage {
		Vector<ResourceRecord> infos;
		// Size descending, then id ascending; equal records keep their order.
		void sort();
		Array serialize() const;
	};

	struct ServerFunctionInfo {
		StringName name;
		double time = 0.0; // seconds
	};

	struct ServerInfo {
		StringName name;
		List<ServerFunctionInfo> functions;
	};

	struct ScriptFunctionInfo {
		StringName name;
		int sig_id = -1;
		int call_count = 0;
		double self_time = 0.0;     // seconds
		double total_time = 0.0;    // seconds
		double internal_time = 0.0; // seconds
	};

	struct ServersProfilerFrame {
		int frame_number = 0;
		double frame_time = 0.0;
		double process_time = 0.0;
		double physics_time = 0.0;
		double physics_frame_time = 0.0;
		double script_time = 0.0;
		List<ServerInfo> servers_info;
		Vector<ScriptFunctionInfo> script_functions;

		Array serialize() const;
	};

	// Gathers the script languages' most expensive functions; never bound
	// to a profiler name of its own.
	class ScriptsProfiler : public EngineProfiler {
		Vector<ScriptLanguageExtensionProfilingInfo> records;
		Vector<ScriptLanguageExtensionProfilingInfo *> record_order;
		HashMap<StringName, int> signature_ids;
		int frame_function_limit = 16;

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		// Fills r_functions with at most the frame limit of functions,
		// largest total time first, announcing new signatures; r_total is the
		// sum of their self times in microseconds.
		void write_frame_data(Vector<ScriptFunctionInfo> &r_functions, uint64_t &r_total, bool p_accumulated);
		int get_frame_function_limit() const { return frame_function_limit; }
		int get_record_capacity() const { return int(records.size()); }
		ScriptsProfiler();
	};

	class ServersProfiler : public EngineProfiler {
		bool skip_one_frame = false;
		HashMap<StringName, ServerInfo> server_data;
		ScriptsProfiler scripts_profiler;
		double frame_time = 0.0;
		double process_time = 0.0;
		double physics_time = 0.0;
		double physics_frame_time = 0.0;

		void _send_frame_data(bool p_final);

	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void add(const Array &p_data) override;
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
		void skip_next_frame() { skip_one_frame = true; }
		const ScriptsProfiler &get_scripts_profiler() const { return scripts_profiler; }
	};

	class VisualProfiler : public EngineProfiler {
	public:
		void toggle(bool p_enable, const Array &p_opts) override;
		void add(const Array &p_data) override;
		void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;
	};

private:
	static ServersDebugger *singleton;

	double last_draw_ticks = 0.0;
	Ref<ServersProfiler> servers_profiler;
	Ref<VisualProfiler> visual_profiler;

	static Error _capture(void *p_user, const String &p_cmd, const Array &p_data, bool &r_captured);
	void _send_resource_usage();

	ServersDebugger();

public:
	static ServersDebugger *get_singleton() { return singleton; }
	// Creates the one instance when the engine debugger is active.
	static void initialize();
	// Destroys the instance, if there is one.
	static void deinitialize();
	static void create_if_debugging() { initialize(); }
	static void destroy_singleton() { deinitialize(); }

	~ServersDebugger();
};
