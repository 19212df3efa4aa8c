#pragma once

#include "core/typedefs.h"

// Engine start-up, frame loop and tear-down.
class Main {
public:
	static Error setup(int p_argc, char *p_argv[]);
	static int start();
	static void cleanup();
};
