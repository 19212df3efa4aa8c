#pragma once

// Game controllers through SDL's joystick and gamepad subsystems: every
// controller SDL reports gets an engine joypad id, its events become Input's
// joypad calls, and Input's vibration and light requests reach the device.

#include "core/input/input.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"

class JoypadSDL {
public:
	// One engine joypad slot; Input reaches the device's light through it.
	class Joypad : public Input::JoypadFeatures {
	public:
		bool attached = false;
		StringName guid;
		uint32_t sdl_instance_id = 0;
		bool rumble_supported = false;
		uint64_t last_vibration_timestamp = 0;

		bool has_joy_light() const;
		bool set_joy_light(const Color &p_color);

		bool light_supported() override { return has_joy_light(); }
		bool set_light_colour(const Color &p_colour) override { return set_joy_light(p_colour); }
	};

private:
	Joypad joypads[Input::MAX_JOYPAD_IDS];
	HashMap<uint32_t, int> instance_to_joypad;

	void connect_device(uint32_t p_which);
	void disconnect_device(int p_id);
	static void close_device(uint32_t p_which);

public:
	Error initialize();
	void process_events();

	Joypad &get_joypad(int p_id) { return joypads[p_id]; }

	~JoypadSDL();
};
