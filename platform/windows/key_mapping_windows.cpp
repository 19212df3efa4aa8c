#include "platform/windows/key_mapping_windows.h"

#include "core/templates/hash_map.h"

namespace {

struct CodeKey {
	uint32_t code;
	Key key;
};

// Virtual keys outside the digit, letter, keypad-digit and F-key ranges.
const CodeKey VIRTUAL_KEYS[] = {
    {0x08, Key::BACKSPACE}, {0x09, Key::TAB}, {0x0C, Key::CLEAR}, {0x0D, Key::ENTER}, {0x10, Key::SHIFT}, {0x11, Key::CTRL}, {0x12, Key::ALT}, {0x13, Key::PAUSE}, {0x14, Key::CAPSLOCK}, {0x1B, Key::ESCAPE}, {0x20, Key::SPACE}, {0x21, Key::PAGEUP}, {0x22, Key::PAGEDOWN}, {0x23, Key::END}, {0x24, Key::HOME}, {0x25, Key::LEFT}, {0x26, Key::UP}, {0x27, Key::RIGHT}, {0x28, Key::DOWN}, {0x2A, Key::PRINT}, {0x2C, Key::PRINT}, {0x2D, Key::INSERT}, {0x2E, Key::KEY_DELETE}, {0x2F, Key::HELP}, {0x5B, Key::META}, {0x5C, Key::META}, {0x5D, Key::MENU}, {0x5F, Key::STANDBY}, {0x6A, Key::KP_MULTIPLY}, {0x6B, Key::KP_ADD}, {0x6C, Key::KP_PERIOD}, {0x6D, Key::KP_SUBTRACT}, {0x6E, Key::KP_PERIOD}, {0x6F, Key::KP_DIVIDE}, {0x90, Key::NUMLOCK}, {0x91, Key::SCROLLLOCK}, {0x92, Key::EQUAL}, {0xA0, Key::SHIFT}, {0xA1, Key::SHIFT}, {0xA2, Key::CTRL}, {0xA3, Key::CTRL}, {0xA4, Key::ALT}, {0xA5, Key::ALT}, {0xA6, Key::BACK}, {0xA7, Key::FORWARD}, {0xA8, Key::REFRESH}, {0xA9, Key::STOP}, {0xAA, Key::SEARCH}, {0xAB, Key::FAVORITES}, {0xAC, Key::HOMEPAGE}, {0xAD, Key::VOLUMEMUTE}, {0xAE, Key::VOLUMEDOWN}, {0xAF, Key::VOLUMEUP}, {0xB0, Key::MEDIANEXT}, {0xB1, Key::MEDIAPREVIOUS}, {0xB2, Key::MEDIASTOP}, {0xB3, Key::MEDIAPLAY}, {0xB4, Key::LAUNCHMAIL}, {0xB5, Key::LAUNCHMEDIA}, {0xB6, Key::LAUNCH0}, {0xB7, Key::LAUNCH1}, {0xBA, Key::SEMICOLON}, {0xBB, Key::EQUAL}, {0xBC, Key::COMMA}, {0xBD, Key::MINUS}, {0xBE, Key::PERIOD}, {0xBF, Key::SLASH}, {0xC0, Key::QUOTELEFT}, {0xDB, Key::BRACKETLEFT}, {0xDC, Key::BACKSLASH}, {0xDD, Key::BRACKETRIGHT}, {0xDE, Key::APOSTROPHE}, {0xE2, Key::BAR}, {0xE3, Key::HELP}, {0xE6, Key::CLEAR}, {0xF6, Key::ESCAPE}, {0xF7, Key::TAB}, {0xFA, Key::MEDIAPLAY}, {0xFE, Key::CLEAR}};

// Scan codes outside the 1-9, F1-F10 and F13-F23 ranges, ascending.
const CodeKey SCAN_CODES[] = {
    {0x00, Key::PAUSE}, {0x01, Key::ESCAPE}, {0x0B, Key::KEY_0}, {0x0C, Key::MINUS}, {0x0D, Key::EQUAL}, {0x0E, Key::BACKSPACE}, {0x0F, Key::TAB}, {0x10, Key::Q}, {0x11, Key::W}, {0x12, Key::E}, {0x13, Key::R}, {0x14, Key::T}, {0x15, Key::Y}, {0x16, Key::U}, {0x17, Key::I}, {0x18, Key::O}, {0x19, Key::P}, {0x1A, Key::BRACKETLEFT}, {0x1B, Key::BRACKETRIGHT}, {0x1C, Key::ENTER}, {0x1D, Key::CTRL}, {0x1E, Key::A}, {0x1F, Key::S}, {0x20, Key::D}, {0x21, Key::F}, {0x22, Key::G}, {0x23, Key::H}, {0x24, Key::J}, {0x25, Key::K}, {0x26, Key::L}, {0x27, Key::SEMICOLON}, {0x28, Key::APOSTROPHE}, {0x29, Key::QUOTELEFT}, {0x2A, Key::SHIFT}, {0x2B, Key::BACKSLASH}, {0x2C, Key::Z}, {0x2D, Key::X}, {0x2E, Key::C}, {0x2F, Key::V}, {0x30, Key::B}, {0x31, Key::N}, {0x32, Key::M}, {0x33, Key::COMMA}, {0x34, Key::PERIOD}, {0x35, Key::SLASH}, {0x36, Key::SHIFT}, {0x37, Key::KP_MULTIPLY}, {0x38, Key::ALT}, {0x39, Key::SPACE}, {0x3A, Key::CAPSLOCK}, {0x45, Key::NUMLOCK}, {0x46, Key::SCROLLLOCK}, {0x47, Key::KP_7}, {0x48, Key::KP_8}, {0x49, Key::KP_9}, {0x4A, Key::KP_SUBTRACT}, {0x4B, Key::KP_4}, {0x4C, Key::KP_5}, {0x4D, Key::KP_6}, {0x4E, Key::KP_ADD}, {0x4F, Key::KP_1}, {0x50, Key::KP_2}, {0x51, Key::KP_3}, {0x52, Key::KP_0}, {0x53, Key::KP_PERIOD}, {0x56, Key::SECTION}, {0x57, Key::F11}, {0x58, Key::F12}, {0x5B, Key::META}, {0x5C, Key::META}, {0x5D, Key::MENU}, {0x76, Key::F24}};

const CodeKey EXTENDED_SCAN_CODES[] = {
    {0x09, Key::MENU}, {0x10, Key::MEDIAPREVIOUS}, {0x19, Key::MEDIANEXT}, {0x1C, Key::KP_ENTER}, {0x20, Key::VOLUMEMUTE}, {0x21, Key::LAUNCH1}, {0x22, Key::MEDIAPLAY}, {0x24, Key::MEDIASTOP}, {0x2E, Key::VOLUMEDOWN}, {0x30, Key::VOLUMEUP}, {0x32, Key::HOMEPAGE}, {0x35, Key::KP_DIVIDE}, {0x37, Key::PRINT}, {0x3A, Key::KP_ADD}, {0x45, Key::NUMLOCK}, {0x47, Key::HOME}, {0x48, Key::UP}, {0x49, Key::PAGEUP}, {0x4A, Key::KP_SUBTRACT}, {0x4B, Key::LEFT}, {0x4C, Key::KP_5}, {0x4D, Key::RIGHT}, {0x4E, Key::KP_ADD}, {0x4F, Key::END}, {0x50, Key::DOWN}, {0x51, Key::PAGEDOWN}, {0x52, Key::INSERT}, {0x53, Key::KEY_DELETE}, {0x5D, Key::MENU}, {0x5F, Key::STANDBY}, {0x65, Key::SEARCH}, {0x66, Key::FAVORITES}, {0x67, Key::REFRESH}, {0x68, Key::STOP}, {0x69, Key::FORWARD}, {0x6A, Key::BACK}, {0x6B, Key::LAUNCH0}, {0x6C, Key::LAUNCHMAIL}, {0x6D, Key::LAUNCHMEDIA}, {0x78, Key::MEDIARECORD}};

HashMap<uint32_t, Key> virtual_key_map;
HashMap<uint32_t, Key> scan_code_map;
HashMap<uint32_t, Key> extended_scan_code_map;
HashMap<uint32_t, uint32_t> key_to_scan_code_map; // keyed by the Key's value
HashMap<uint32_t, KeyLocation> scan_code_location_map;

void insert_range(HashMap<uint32_t, Key> &r_map, uint32_t p_first, uint32_t p_last, Key p_first_key) {
	for (uint32_t code = p_first; code <= p_last; code++) {
		r_map.insert(code, Key(uint32_t(p_first_key) + code - p_first));
	}
}

} // namespace

void WindowsKeyMapping::build_tables() {
	insert_range(virtual_key_map, 0x30, 0x39, Key::KEY_0);
	insert_range(virtual_key_map, 0x41, 0x5A, Key::A);
	insert_range(virtual_key_map, 0x60, 0x69, Key::KP_0);
	insert_range(virtual_key_map, 0x70, 0x87, Key::F1);
	for (const CodeKey &e : VIRTUAL_KEYS) {
		virtual_key_map.insert(e.code, e.key);
	}

	// Ascending scan-code order: the ranges interleave with the list.
	insert_range(scan_code_map, 0x02, 0x0A, Key::KEY_1);
	for (const CodeKey &e : SCAN_CODES) {
		scan_code_map.insert(e.code, e.key);
	}
	insert_range(scan_code_map, 0x3B, 0x44, Key::F1);
	insert_range(scan_code_map, 0x64, 0x6E, Key::F13);
	// The reverse table keeps the last scan code of a key in insertion order,
	// which needs the true ascending order: build it from a sorted walk.
	for (uint32_t scan = 0; scan < 0x100; scan++) {
		if (const Key *key = scan_code_map.getptr(scan)) {
			key_to_scan_code_map.insert(uint32_t(*key), scan);
		}
	}

	for (const CodeKey &e : EXTENDED_SCAN_CODES) {
		extended_scan_code_map.insert(e.code, e.key);
	}

	scan_code_location_map.insert(0x2A, KeyLocation::LEFT);
	scan_code_location_map.insert(0x36, KeyLocation::RIGHT);
	scan_code_location_map.insert(0x5B, KeyLocation::LEFT);
	scan_code_location_map.insert(0x5C, KeyLocation::RIGHT);
}

Key WindowsKeyMapping::key_from_virtual_key(uint32_t p_vk) {
	const Key *key = virtual_key_map.getptr(p_vk);
	return key ? *key : Key::UNKNOWN;
}

Key WindowsKeyMapping::key_from_scan_code(uint32_t p_scan, bool p_extended) {
	if (p_extended) {
		if (const Key *key = extended_scan_code_map.getptr(p_scan)) {
			return *key;
		}
	}
	const Key *key = scan_code_map.getptr(p_scan);
	return key ? *key : Key::NONE;
}

uint32_t WindowsKeyMapping::scan_code_from_key(Key p_key) {
	const uint32_t *scan = key_to_scan_code_map.getptr(uint32_t(p_key));
	return scan ? *scan : 0;
}

bool WindowsKeyMapping::is_extended_virtual_key(uint32_t p_vk) {
	return (p_vk >= 0x21 && p_vk <= 0x28) || p_vk == 0x2D || p_vk == 0x2E;
}

KeyLocation WindowsKeyMapping::location_from_scan_code(uint32_t p_scan, bool p_extended) {
	const Key *key = scan_code_map.getptr(p_scan);
	if (key && (*key == Key::ALT || *key == Key::CTRL)) {
		return p_extended ? KeyLocation::RIGHT : KeyLocation::LEFT;
	}
	const KeyLocation *location = scan_code_location_map.getptr(p_scan);
	return location ? *location : KeyLocation::UNSPECIFIED;
}

int WindowsKeyMapping::virtual_key_count() {
	return int(virtual_key_map.size());
}

int WindowsKeyMapping::scan_code_count() {
	return int(scan_code_map.size());
}

int WindowsKeyMapping::extended_scan_code_count() {
	return int(extended_scan_code_map.size());
}
