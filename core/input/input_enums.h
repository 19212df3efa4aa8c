#pragma once

// Value sets shared by the input events and the Input singleton.

#include "core/error/error_macros.h"
#include "core/os/keyboard.h"
#include "core/variant/bit_field.h"

enum class KeyLocation {
	UNSPECIFIED,
	LEFT,
	RIGHT,
};

enum class MouseButton {
	NONE = 0,
	LEFT = 1,
	RIGHT = 2,
	MIDDLE = 3,
	WHEEL_UP = 4,
	WHEEL_DOWN = 5,
	WHEEL_LEFT = 6,
	WHEEL_RIGHT = 7,
	XBUTTON1 = 8,
	XBUTTON2 = 9,
};

// Button b has the flag 1 << (b - 1); the wheel flags (8 to 64) have no names.
enum class MouseButtonMask {
	NONE = 0,
	LEFT = (1 << (int(MouseButton::LEFT) - 1)),
	RIGHT = (1 << (int(MouseButton::RIGHT) - 1)),
	MIDDLE = (1 << (int(MouseButton::MIDDLE) - 1)),
	MB_XBUTTON1 = (1 << (int(MouseButton::XBUTTON1) - 1)),
	MB_XBUTTON2 = (1 << (int(MouseButton::XBUTTON2) - 1)),
};

enum class JoyButton {
	INVALID = -1,
	A = 0,
	B = 1,
	X = 2,
	Y = 3,
	BACK = 4,
	GUIDE = 5,
	START = 6,
	LEFT_STICK = 7,
	RIGHT_STICK = 8,
	LEFT_SHOULDER = 9,
	RIGHT_SHOULDER = 10,
	DPAD_UP = 11,
	DPAD_DOWN = 12,
	DPAD_LEFT = 13,
	DPAD_RIGHT = 14,
	MISC1 = 15,
	PADDLE1 = 16,
	PADDLE2 = 17,
	PADDLE3 = 18,
	PADDLE4 = 19,
	TOUCHPAD = 20,
	// The standard buttons above; slots up to MAX are raw buttons.
	SDL_MAX = 21,
	MAX = 128,
};

enum class JoyAxis {
	INVALID = -1,
	LEFT_X = 0,
	LEFT_Y = 1,
	RIGHT_X = 2,
	RIGHT_Y = 3,
	TRIGGER_LEFT = 4,
	TRIGGER_RIGHT = 5,
	SDL_MAX = 6,
	MAX = 10,
};

// Bit values as the joypad drivers report them; a diagonal sets two.
enum class JoyHatMask {
	CENTER = 0,
	UP = 1,
	RIGHT = 2,
	DOWN = 4,
	LEFT = 8,
};

// Direction d has the mask bit 1 << d.
enum class JoyHatDirection {
	UP = 0,
	RIGHT = 1,
	DOWN = 2,
	LEFT = 3,
	MAX = 4,
};

// What get_event_kind answers for each concrete event class.
enum class InputEventKind {
	KEY,
	MOUSE_BUTTON,
	MOUSE_MOTION,
	JOYPAD_MOTION,
	JOYPAD_BUTTON,
	SCREEN_TOUCH,
	SCREEN_DRAG,
	MAGNIFY_GESTURE,
	PAN_GESTURE,
	MIDI,
	SHORTCUT,
	ACTION,
};

// A button outside 1..32 has no bit in a 32-bit flag: shifting by it would
// be undefined, so such buttons are reported and give an empty mask.
inline BitField<MouseButtonMask> mouse_button_to_mask(MouseButton button) {
	ERR_FAIL_COND_V(button == MouseButton::NONE, MouseButtonMask::NONE);
	ERR_FAIL_COND_V(int(button) < 1 || int(button) > 32, MouseButtonMask::NONE);
	// Computed as a 32-bit signed flag, then widened.
	return BitField<MouseButtonMask>(int64_t(int32_t(1u << (int(button) - 1))));
}

// MIDI 1.0 status codes: a channel message is the high four bits of its
// status byte, a system message the whole byte.
enum class MIDIMessage {
	NONE = 0,
	NOTE_OFF = 0x8,
	NOTE_ON = 0x9,
	AFTERTOUCH = 0xA,
	CONTROL_CHANGE = 0xB,
	PROGRAM_CHANGE = 0xC,
	CHANNEL_PRESSURE = 0xD,
	PITCH_BEND = 0xE,
	SYSTEM_EXCLUSIVE = 0xF0,
	QUARTER_FRAME = 0xF1,
	SONG_POSITION_POINTER = 0xF2,
	SONG_SELECT = 0xF3,
	TUNE_REQUEST = 0xF6,
	TIMING_CLOCK = 0xF8,
	START = 0xFA,
	CONTINUE = 0xFB,
	STOP = 0xFC,
	ACTIVE_SENSING = 0xFE,
	SYSTEM_RESET = 0xFF,
};
