#pragma once

// Windows keyboard codes to the engine's keys: virtual keys, scan codes
// (plain and E0-extended) and the left/right location of a scan code. The
// display server fills the tables once; afterwards they are only read.

#include "core/input/input_enums.h"
#include "core/os/keyboard.h"

#include <cstdint>

class WindowsKeyMapping {
public:
	static void build_tables();

	static Key key_from_virtual_key(uint32_t p_vk);
	static Key key_from_scan_code(uint32_t p_scan, bool p_extended);
	static uint32_t scan_code_from_key(Key p_key);
	static bool is_extended_virtual_key(uint32_t p_vk);
	static KeyLocation location_from_scan_code(uint32_t p_scan, bool p_extended);

	// Entry counts, for checking the tables as a whole.
	static int virtual_key_count();
	static int scan_code_count();
	static int extended_scan_code_count();
};
