#include "main/main_state.h"

// The audio driver manager and the display server's creator registry are not
// part of the engine yet. Until they are, these lists hold what both always
// hold: the headless display creator (registered first, with the dummy
// renderer) and the dummy audio driver (registered last).
// TODO(servers): read AudioDriverManager::get_driver and
// DisplayServer::get_create_function_name / _rendering_drivers here.

int audio_driver_count() {
	return 1;
}

String audio_driver_name(int p_index) {
	return p_index == 0 ? String(DUMMY_AUDIO_DRIVER) : String();
}

int display_creator_count() {
	return 1;
}

String display_creator_name(int p_index) {
	return p_index == 0 ? String(HEADLESS_DISPLAY_DRIVER) : String();
}

Vector<String> display_creator_rendering_drivers(int p_index) {
	Vector<String> drivers;
	if (p_index == 0) {
		drivers.push_back("dummy");
	}
	return drivers;
}
