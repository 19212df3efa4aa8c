#include "main/main_state.h"

#include "drivers/png/resource_saver_png.h"
#include "servers/display/display_server.h"

// The audio driver manager is not part of the engine yet; until it is, its
// list holds what it always holds: the dummy driver, registered last.
// TODO(servers): read AudioDriverManager::get_driver here.

int audio_driver_count() {
	return 1;
}

String audio_driver_name(int p_index) {
	return p_index == 0 ? String(DUMMY_AUDIO_DRIVER) : String();
}

int display_creator_count() {
	return DisplayServer::get_create_function_count();
}

String display_creator_name(int p_index) {
	return String::utf8(DisplayServer::get_create_function_name(p_index));
}

Vector<String> display_creator_rendering_drivers(int p_index) {
	return DisplayServer::get_create_function_rendering_drivers(p_index);
}

static bool core_drivers_registered = false;

void register_core_drivers() {
	register_png_driver();
	core_drivers_registered = true;
}

void unregister_core_drivers() {
	if (core_drivers_registered) {
		unregister_png_driver();
		core_drivers_registered = false;
	}
}
