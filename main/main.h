#pragma once

#include "core/typedefs.h"

class String;

// Engine start-up, frame loop and tear-down, in the order a program entry or
// an embedding host calls them: setup (which ends by calling setup2 when
// asked), start, then iteration until it asks to quit, then cleanup.
class Main {
public:
	// First stage: command line, core singletons, project settings and pack,
	// worker pool. p_argv holds the arguments after the executable path.
	static Error setup(const char *p_execpath, int p_argc, char *p_argv[], bool p_second_phase = true);
	// Second stage: every server in its fixed order. A failure undoes the
	// stage's own steps in reverse before it returns.
	static Error setup2(bool p_show_boot_splash = true);
	// Creates the main loop; 0 on success, 1 when start-up failed.
	static int start();
	// One frame; true when the engine should quit. Main thread only.
	static bool iteration();
	static bool is_in_iteration();
	static void request_forced_redraw();
	static String get_requested_rendering_driver();
	static void print_startup_header(bool p_rich);
	static void cleanup(bool p_force = false);
};

// Refuses a unit-test run, which this build cannot do; the program entry
// calls it before Main::setup and exits with 1 when tests were requested.
Error test_entrypoint(int p_argc, char *p_argv[], bool &r_tests_requested);
