#pragma once

// EngineProfiler: the object form of an engine debugger profiler. Binding it
// under a name registers it with EngineDebugger; the debugger's toggle, add
// and tick then reach the virtual operations here, whose defaults call the
// hooks a script or extension may define (_toggle, _add_frame, _tick).

#include "core/object/ref_counted.h"
#include "core/object/vnvirtual.h"
#include "core/variant/array.h"

class EngineProfiler : public RefCounted {
	VNCLASS(EngineProfiler, RefCounted);

	String bound_name;

protected:
	static void _bind_methods();
	// Unbinds before deletion strips the script, so a switched-on profiler
	// still sees its toggle off.
	void _notification(int p_what);

	VNVIRTUAL(_toggle, void(bool, const Array &));
	VNVIRTUAL(_add_frame, void(const Array &));
	VNVIRTUAL(_tick, void(double, double, double, double));

public:
	virtual void toggle(bool p_enable, const Array &p_opts);
	virtual void add(const Array &p_data);
	// Times in seconds.
	virtual void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time);

	Error bind(const String &p_name);
	Error unbind();
	bool is_bound() const { return !bound_name.is_empty(); }
	const String &get_bound_name() const { return bound_name; }

	EngineProfiler() {}
	~EngineProfiler() override;
};

// Streams the performance monitors to the remote debugger's client, at most
// once a second: "performance:profile_frame" with every monitor's value, led
// by "performance:profile_names" whenever the custom monitors changed. It
// reaches the monitor singleton only through its script API, by name.
class PerformanceProfiler : public EngineProfiler {
	VNCLASS(PerformanceProfiler, EngineProfiler);

	Object *performance = nullptr;
	int last_perf_time = 0; // milliseconds of running time at the last send
	uint64_t last_monitor_modification_time = 0;

	Variant _call(const StringName &p_method, const Variant **p_args = nullptr, int p_argcount = 0);

public:
	// Only tick sends; the hooks of the base are never called.
	void toggle(bool p_enable, const Array &p_opts) override;
	void add(const Array &p_data) override;
	void tick(double p_frame_time, double p_process_time, double p_physics_time, double p_physics_frame_time) override;

	explicit PerformanceProfiler(Object *p_performance = nullptr)
	    : performance(p_performance) {}
};
