#include "main/main_state.h"

#include "servers/audio/audio_driver.h"
#include "drivers/png/resource_saver_png.h"
#include "servers/display/display_server.h"

// The platform's drivers, then the dummy driver, always last.
int audio_driver_count() {
	return AudioDriverManager::get_driver_count();
}

String audio_driver_name(int p_index) {
	AudioDriver *driver = AudioDriverManager::get_driver(p_index);
	return driver ? String(driver->get_name()) : String();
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
