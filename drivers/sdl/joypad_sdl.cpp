#include "drivers/sdl/joypad_sdl.h"

#include "core/error/error_macros.h"
#include "core/input/default_controller_mappings.h"
#include "core/math/color.h"
#include "core/math/math_funcs.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

#include <SDL3/SDL.h>

bool JoypadSDL::Joypad::has_joy_light() const {
	const SDL_PropertiesID properties = SDL_GetJoystickProperties(SDL_GetJoystickFromID(sdl_instance_id));
	if (properties == 0) {
		return false;
	}
	return SDL_GetBooleanProperty(properties, SDL_PROP_JOYSTICK_CAP_RGB_LED_BOOLEAN, false) ||
	       SDL_GetBooleanProperty(properties, SDL_PROP_JOYSTICK_CAP_MONO_LED_BOOLEAN, false);
}

bool JoypadSDL::Joypad::set_joy_light(const Color &p_color) {
	const auto channel = [](float p_value) {
		return Uint8(CLAMP(Math::round(p_value * 255.0f), 0.0f, 255.0f));
	};
	return SDL_SetJoystickLED(SDL_GetJoystickFromID(sdl_instance_id), channel(p_color.r), channel(p_color.g), channel(p_color.b));
}

Error JoypadSDL::initialize() {
	SDL_SetHint(SDL_HINT_JOYSTICK_THREAD, "1");
	SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
	ERR_FAIL_COND_V_MSG(!SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMEPAD), FAILED, SDL_GetError());
	for (int i = 0; default_controller_mappings[i] != nullptr; i++) {
		const CharString line = String(default_controller_mappings[i]).utf8();
		// The stream takes the terminating NUL too; SDL closes it.
		SDL_IOStream *stream = SDL_IOFromConstMem(line.get_data(), size_t(line.length()) + 1);
		SDL_AddGamepadMappingsFromIO(stream, true);
	}
	process_events();
	print_verbose("SDL: Init OK!");
	return OK;
}

void JoypadSDL::connect_device(uint32_t p_which) {
	Input *input = Input::get_singleton();
	const int id = input->get_free_joy_id();
	if (id == -1) {
		print_error("A new joypad was attached but couldn't allocate a new id for it because joypad limit was reached.");
		return;
	}
	SDL_Joystick *joy = nullptr;
	SDL_Gamepad *gamepad = nullptr;
	String name;
	if (SDL_IsGamepad(p_which)) {
		gamepad = SDL_OpenGamepad(p_which);
		ERR_FAIL_COND_MSG(!gamepad, vformat("Error opening gamepad at index %d: %s", (int64_t)p_which, String(SDL_GetError())));
		name = String::utf8(SDL_GetGamepadName(gamepad));
		joy = SDL_GetGamepadJoystick(gamepad);
		print_verbose(vformat("SDL: Gamepad %s connected", name));
	} else {
		joy = SDL_OpenJoystick(p_which);
		ERR_FAIL_COND_MSG(!joy, vformat("Error opening joystick at index %d: %s", (int64_t)p_which, String(SDL_GetError())));
		name = String::utf8(SDL_GetJoystickName(joy));
		print_verbose(vformat("SDL: Joystick %s connected", name));
	}

	const SDL_GUID sdl_guid = SDL_GetJoystickGUID(joy);
	static const char hex[] = "0123456789abcdef";
	char guid_text[33];
	for (int i = 0; i < 16; i++) {
		guid_text[i * 2] = hex[sdl_guid.data[i] >> 4];
		guid_text[i * 2 + 1] = hex[sdl_guid.data[i] & 0xF];
	}
	guid_text[32] = 0;
	const String guid(guid_text);

	Joypad &slot = joypads[id];
	slot.attached = true;
	slot.sdl_instance_id = p_which;
	slot.rumble_supported = SDL_GetBooleanProperty(SDL_GetJoystickProperties(joy), SDL_PROP_JOYSTICK_CAP_RUMBLE_BOOLEAN, false);
	slot.guid = StringName(guid);
	instance_to_joypad[p_which] = id;

	Dictionary info;
	info["mapping_handled"] = SDL_IsGamepad(p_which);
	info["raw_name"] = String::utf8(SDL_GetJoystickName(joy));
	info["vendor_id"] = String::itos(SDL_GetJoystickVendor(joy));
	info["product_id"] = String::itos(SDL_GetJoystickProduct(joy));
	if (gamepad) {
		const Uint64 steam_handle = SDL_GetGamepadSteamHandle(gamepad);
		if (steam_handle != 0) {
			info["steam_input_index"] = String::itos(int64_t(steam_handle));
		}
	}
	const int player_index = SDL_GetJoystickPlayerIndex(joy);
	if (player_index >= 0) {
		info["xinput_index"] = String::itos(player_index);
	}
	input->set_joy_connection(id, true, name, guid, info);
	input->attach_joy_features(id, &slot);
}

void JoypadSDL::close_device(uint32_t p_which) {
	if (SDL_IsGamepad(p_which)) {
		SDL_CloseGamepad(SDL_GetGamepadFromID(p_which));
	} else {
		SDL_CloseJoystick(SDL_GetJoystickFromID(p_which));
	}
}

void JoypadSDL::disconnect_device(int p_id) {
	Input::get_singleton()->set_joy_connection(p_id, false, "", "", Dictionary());
	Joypad &slot = joypads[p_id];
	slot.attached = false;
	instance_to_joypad.erase(slot.sdl_instance_id);
	close_device(slot.sdl_instance_id);
}

void JoypadSDL::process_events() {
	Input *input = Input::get_singleton();
	for (int i = 0; i < Input::MAX_JOYPAD_IDS; i++) {
		Joypad &slot = joypads[i];
		if (!slot.attached || !slot.rumble_supported) {
			continue;
		}
		const uint64_t stamp = input->get_joy_vibration_stamp(i);
		if (stamp > slot.last_vibration_timestamp) {
			slot.last_vibration_timestamp = stamp;
			const Vector2 strength = input->get_joy_vibration_strength(i);
			const float duration = input->get_joy_vibration_duration(i);
			SDL_RumbleJoystick(SDL_GetJoystickFromID(slot.sdl_instance_id), Uint16(int(strength.y * 65535.0)), Uint16(int(strength.x * 65535.0)), Uint32(duration * 1000.0));
		}
	}

	SDL_Event event;
	while (SDL_PollEvent(&event)) {
		if (event.type == SDL_EVENT_JOYSTICK_ADDED) {
			connect_device(event.jdevice.which);
			continue;
		}
		if (event.type < 0x600 || event.type > 0x6FF) {
			continue;
		}
		// Every joystick and gamepad event starts with its type, reserved,
		// time stamp and instance id, at the same offsets.
		const int *found = instance_to_joypad.getptr(event.jdevice.which);
		if (found == nullptr) {
			continue;
		}
		const int id = *found;
		switch (event.type) {
		case SDL_EVENT_JOYSTICK_AXIS_MOTION:
			if (!SDL_IsGamepad(event.jaxis.which)) {
				input->joy_axis(id, JoyAxis(event.jaxis.axis), ((event.jaxis.value + 32768) / 65535.0f - 0.5f) * 2.0f);
			}
			break;
		case SDL_EVENT_JOYSTICK_HAT_MOTION:
			if (!SDL_IsGamepad(event.jhat.which)) {
				input->joy_hat_input(id, event.jhat.value);
			}
			break;
		case SDL_EVENT_JOYSTICK_BUTTON_DOWN:
		case SDL_EVENT_JOYSTICK_BUTTON_UP:
			if (!SDL_IsGamepad(event.jbutton.which) && event.jbutton.button < 128) {
				input->joy_button(id, JoyButton(event.jbutton.button), event.jbutton.down);
			}
			break;
		case SDL_EVENT_JOYSTICK_REMOVED:
			disconnect_device(id);
			break;
		case SDL_EVENT_GAMEPAD_AXIS_MOTION:
			if (event.gaxis.axis == SDL_GAMEPAD_AXIS_LEFT_TRIGGER || event.gaxis.axis == SDL_GAMEPAD_AXIS_RIGHT_TRIGGER) {
				input->joy_axis(id, JoyAxis(event.gaxis.axis), event.gaxis.value / 32767.0f);
			} else {
				input->joy_axis(id, JoyAxis(event.gaxis.axis), ((event.gaxis.value + 32768) / 65535.0f - 0.5f) * 2.0f);
			}
			break;
		case SDL_EVENT_GAMEPAD_BUTTON_DOWN:
		case SDL_EVENT_GAMEPAD_BUTTON_UP:
			input->joy_button(id, JoyButton(event.gbutton.button), event.gbutton.down);
			break;
		default:
			break;
		}
	}
}

JoypadSDL::~JoypadSDL() {
	process_events();
	for (int i = 0; i < Input::MAX_JOYPAD_IDS; i++) {
		Joypad &slot = joypads[i];
		if (slot.attached) {
			slot.attached = false;
			instance_to_joypad.erase(slot.sdl_instance_id);
			close_device(slot.sdl_instance_id);
		}
	}
	SDL_Quit();
}
