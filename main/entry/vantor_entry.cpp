// The executable's entry: the wide command line becomes UTF-8 arguments, the
// Windows OS object lives in this scope, and the frame loop runs here between
// start-up and clean-up.

#include "core/error/error_macros.h"
#include "core/os/main_loop.h"
#include "main/main.h"
#include "platform/windows/os_windows.h"
#include "servers/display/display_server.h"

#include "platform/windows/win32/win32_console.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>

static void free_arguments(char **p_argv, int p_count) {
	for (int i = 0; i < p_count; i++) {
		free(p_argv[i]);
	}
	free(p_argv);
}

static void run_loop(OS_Windows &p_os) {
	MainLoop *main_loop = p_os.get_main_loop();
	main_loop->initialize();
	for (;;) {
		if (DisplayServer *display = DisplayServer::get_singleton()) {
			display->process_events();
		}
		if (Main::iteration()) {
			break;
		}
	}
	main_loop->finalize();
}

int main(int, char **) {
	int count = 0;
	LPWSTR *wide_argv = CommandLineToArgvW(GetCommandLineW(), &count);
	if (wide_argv == nullptr) {
		printf("CommandLineToArgvW failed\n");
		return 0;
	}

	int exit_code = 0;
	{
		OS_Windows os(nullptr);
		setlocale(LC_CTYPE, "");

		char **argv = static_cast<char **>(malloc(sizeof(char *) * size_t(count)));
		for (int i = 0; i < count; i++) {
			const int length = WideCharToMultiByte(CP_UTF8, 0, wide_argv[i], -1, nullptr, 0, nullptr, nullptr);
			argv[i] = static_cast<char *>(malloc(size_t(length) + 1));
			WideCharToMultiByte(CP_UTF8, 0, wide_argv[i], -1, argv[i], length, nullptr, nullptr);
			argv[i][length] = 0;
		}

		bool tests_requested = false;
		if (test_entrypoint(count - 1, argv + 1, tests_requested) != OK || tests_requested) {
			free_arguments(argv, count);
			LocalFree(wide_argv);
			return 1;
		}

		// Start-up installs the platform's back ends first; asking here too
		// keeps them in place for start-up's own file access.
		os.initialize();
		const Error err = Main::setup(argv[0], count - 1, argv + 1);
		if (err != OK) {
			free_arguments(argv, count);
			exit_code = err == ERR_HELP ? 0 : 1;
		} else {
			if (Main::start() != 0) {
				os.set_exit_code(1);
			} else if (os.get_main_loop()) {
				run_loop(os);
			}
			Main::cleanup();
			os.finalize();
			os.finalize_core();
			free_arguments(argv, count);
			exit_code = os.get_exit_code();
		}
	}
	LocalFree(wide_argv);
	return exit_code;
}
