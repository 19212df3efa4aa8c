#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "main/main.h"
#include "servers/display/display_server.h"

int main(int argc, char *argv[]) {
	bool tests_requested = false;
	if (test_entrypoint(argc - 1, argv + 1, tests_requested) != OK || tests_requested) {
		return 1;
	}
	const Error err = Main::setup(argv[0], argc - 1, argv + 1);
	if (err != OK) {
		return err == ERR_HELP ? 0 : 1;
	}
	int exit_code = Main::start();
	MainLoop *main_loop = exit_code == 0 ? OS::get_singleton()->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->initialize();
		for (bool quit = false; !quit;) {
			if (DisplayServer::get_singleton()) {
				DisplayServer::get_singleton()->process_events();
			}
			quit = Main::iteration();
		}
		main_loop->finalize();
	}
	Main::cleanup();
	return exit_code;
}
