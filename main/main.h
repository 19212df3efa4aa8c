#pragma once

#include "core/typedefs.h"

// Engine start-up, frame loop and tear-down, in the order a program entry or
// an embedding host calls them: setup, setup2, start, then iteration until it
// asks to quit, then cleanup.
class Main {
	static int32_t iteration_depth;
	static uint64_t last_frame_ticks;
	// Seconds of game time owed to fixed-rate physics steps.
	static double physics_time_owed;
	static bool setup2_done;
	static bool start_success;

public:
	static Error setup(int p_argc, char *p_argv[]);
	// Second stage: the server and scene levels of modules and extensions.
	// Makes the calling thread the engine's main thread.
	static Error setup2(bool p_show_boot_splash = true);
	// Creates the main loop; 0 on success, 1 when start-up failed.
	static int start();
	// One frame; true when the engine should quit. Main thread only.
	static bool iteration();
	static bool is_in_iteration() { return iteration_depth > 0; }
	static void cleanup();
};
