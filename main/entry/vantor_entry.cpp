#include "main/main.h"

int main(int argc, char *argv[]) {
	if (Main::setup(argc - 1, argv + 1) != OK) {
		return 1;
	}
	const int exit_code = Main::start();
	Main::cleanup();
	return exit_code;
}
