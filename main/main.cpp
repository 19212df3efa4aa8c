#include "main/main.h"

#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"

#include <cstdio>

Error Main::setup(int p_argc, char *p_argv[]) {
	output_routing_ready = true;

	Vector<String> args;
	for (int i = 0; i < p_argc; i++) {
		args.push_back(String::utf8(p_argv[i]));
	}
	EngineDebugger::StartOptions debugger_options;
	const Error err = EngineDebugger::parse_start_options(args, debugger_options);
	if (err != OK) {
		return err;
	}
	EngineDebugger::initialize(debugger_options.uri, debugger_options.skip_breakpoints, debugger_options.ignore_error_breaks, debugger_options.breakpoints);
	if (debugger_options.profiling && EngineDebugger::is_active()) {
		EngineDebugger::get_singleton()->profiler_enable("scripts", true, Array());
	}
	return OK;
}

int Main::start() {
	// Until resource packs can be mounted there is no game to run.
	printf("Vantor: the core foundation is up; booting a resource pack is not built yet.\n");
	return 0;
}

void Main::cleanup() {
	EngineDebugger::deinitialize();
	output_routing_ready = false;
}
