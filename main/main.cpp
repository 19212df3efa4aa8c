#include "main/main.h"

#include "core/error/error_macros.h"

#include <cstdio>

Error Main::setup(int p_argc, char *p_argv[]) {
	VN_UNUSED(p_argc);
	VN_UNUSED(p_argv);
	output_routing_ready = true;
	return OK;
}

int Main::start() {
	// Until resource packs can be mounted there is no game to run.
	printf("Vantor: the core foundation is up; booting a resource pack is not built yet.\n");
	return 0;
}

void Main::cleanup() {
	output_routing_ready = false;
}
