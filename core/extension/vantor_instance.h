#pragma once

// The object through which a host program that embeds the engine drives it:
// one call finishes start-up and starts the main loop, each further call runs
// one frame, and four calls pass application focus and pause events on.

#include "core/object/object.h"

class VantorInstance : public Object {
	VNCLASS(VantorInstance, Object);

public:
	// Start-up and the frame loop live in the layer above core, which installs
	// its stages here before a host can start an instance.
	struct EngineStages {
		Error (*setup2)(bool p_show_boot_splash) = nullptr;
		int (*start)() = nullptr;           // 0 on success
		bool (*iteration)() = nullptr;      // true when the engine asks to quit
		void (*process_events)() = nullptr; // the display server's pending events
	};

private:
	bool started = false;

	static EngineStages stages;

	void _send_to_main_loop(const char *p_name, int p_notification);

protected:
	static void _bind_methods();

public:
	static void set_engine_stages(const EngineStages &p_stages) { stages = p_stages; }
	static const EngineStages &get_engine_stages() { return stages; }

	bool start();
	bool is_started() const { return started; }
	bool iteration();
	void focus_in();
	void focus_out();
	void pause();
	void resume();
};
