#include "drivers/sdl/joypad_sdl.h"

#include "core/input/input.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <SDL3/SDL.h>

#include <memory>

namespace test_joypad_sdl {

struct DeviceLog {
	Uint16 low = 0, high = 0;
	int rumbles = 0;
	Uint8 rgb[3] = {};
	int led_calls = 0;
};

bool SDLCALL on_rumble(void *p_userdata, Uint16 p_low, Uint16 p_high) {
	DeviceLog *log = static_cast<DeviceLog *>(p_userdata);
	log->low = p_low;
	log->high = p_high;
	log->rumbles++;
	return true;
}

bool SDLCALL on_led(void *p_userdata, Uint8 p_r, Uint8 p_g, Uint8 p_b) {
	DeviceLog *log = static_cast<DeviceLog *>(p_userdata);
	log->rgb[0] = p_r;
	log->rgb[1] = p_g;
	log->rgb[2] = p_b;
	log->led_calls++;
	return true;
}

// A virtual controller SDL drives like a plugged-in one.
SDL_JoystickID attach(bool p_gamepad, DeviceLog *p_log = nullptr, int p_buttons = 16, const char *p_name = "Test Pad") {
	SDL_VirtualJoystickDesc desc;
	SDL_INIT_INTERFACE(&desc);
	desc.type = p_gamepad ? SDL_JOYSTICK_TYPE_GAMEPAD : SDL_JOYSTICK_TYPE_FLIGHT_STICK;
	desc.vendor_id = 0x1234;
	desc.product_id = 0x5678;
	desc.naxes = 6;
	desc.nbuttons = Uint16(p_buttons);
	desc.nhats = 1;
	if (p_gamepad) {
		desc.button_mask = 0xFFFF;
		desc.axis_mask = 0x3F;
	}
	desc.name = p_name;
	desc.userdata = p_log;
	if (p_log) {
		desc.Rumble = on_rumble;
		desc.SetLED = on_led;
	}
	return SDL_AttachVirtualJoystick(&desc);
}

// One Input and one running driver per test.
struct Scope {
	Input input;
	std::unique_ptr<JoypadSDL> driver;
	Scope() {
		driver = std::make_unique<JoypadSDL>();
	}
	~Scope() { driver.reset(); }
	void pump() {
		SDL_UpdateJoysticks();
		driver->process_events();
		// Input applies joypad events as it dispatches them.
		input.flush_buffered_events();
	}
};

TEST(JoypadSDLTest, GamepadConnectsWithItsIdentityAndReportsMappedControls) {
	ASSERT_TRUE(SDL_Init(SDL_INIT_JOYSTICK | SDL_INIT_GAMEPAD));
	DeviceLog log;
	const SDL_JoystickID which = attach(true, &log);
	ASSERT_NE(which, 0u);
	Scope scope;
	ASSERT_EQ(scope.driver->initialize(), OK);
	SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMEPAD); // the driver holds its own reference

	// Already plugged in: connected by initialize.
	ASSERT_EQ(scope.input.get_connected_joypads().size(), 1);
	EXPECT_EQ(u8(scope.input.get_joy_name(0)), "Test Pad");
	const String guid = scope.input.get_joy_guid(0);
	EXPECT_EQ(guid.length(), 32);
	EXPECT_EQ(guid, guid.to_lower());
	EXPECT_EQ(String(scope.driver->get_joypad(0).guid), guid);
	// SDL maps the gamepad, so Input takes it as known; Input keeps the
	// rest of the information.
	EXPECT_TRUE(scope.input.is_joy_known(0));
	const Dictionary info = scope.input.get_joy_info(0);
	EXPECT_EQ(u8(String(info["raw_name"])), "Test Pad");
	EXPECT_EQ(u8(String(info["vendor_id"])), std::to_string(0x1234));
	EXPECT_EQ(u8(String(info["product_id"])), std::to_string(0x5678));
	EXPECT_FALSE(info.has("steam_input_index"));

	SDL_Joystick *joy = SDL_GetJoystickFromID(which);
	const struct {
		int axis;
		Sint16 value;
		float expected;
	} axes[] = {
	    {SDL_GAMEPAD_AXIS_LEFTX, -32768, -1.0f},
	    {SDL_GAMEPAD_AXIS_LEFTY, 32767, 1.0f},
	    {SDL_GAMEPAD_AXIS_RIGHTX, 0, 1.0f / 65535.0f},
	    {SDL_GAMEPAD_AXIS_LEFT_TRIGGER, 32767, 1.0f},
	    {SDL_GAMEPAD_AXIS_RIGHT_TRIGGER, 0, 16383 / 32767.0f}, // SDL maps a virtual trigger onto 0..32767
	};
	for (const auto &a : axes) {
		SDL_SetJoystickVirtualAxis(joy, a.axis, a.value);
	}
	SDL_SetJoystickVirtualButton(joy, SDL_GAMEPAD_BUTTON_SOUTH, true);
	scope.pump();
	for (const auto &a : axes) {
		EXPECT_NEAR(scope.input.get_joy_axis(0, JoyAxis(a.axis)), a.expected, 1e-6) << a.axis;
	}
	EXPECT_TRUE(scope.input.is_joy_button_pressed(0, JoyButton(SDL_GAMEPAD_BUTTON_SOUTH)));

	// Vibration goes out once per request; light through the features.
	ASSERT_TRUE(scope.driver->get_joypad(0).rumble_supported);
	scope.input.start_joy_vibration(0, 1.0f, 0.5f, 0.25f);
	scope.pump();
	scope.pump();
	EXPECT_EQ(log.rumbles, 1);
	EXPECT_EQ(log.low, 32767);
	EXPECT_EQ(log.high, 65535);
	EXPECT_TRUE(scope.input.has_joy_light(0));
	// Input hands the slot linear colours; the slot rounds and clamps them.
	scope.driver->get_joypad(0).set_joy_light(Color(1.2f, 0.5f, -0.1f));
	EXPECT_EQ(log.led_calls, 1);
	EXPECT_EQ(log.rgb[0], 255);
	EXPECT_EQ(log.rgb[1], 128);
	EXPECT_EQ(log.rgb[2], 0);

	// Unplugged and plugged back in: the lowest free id again.
	ASSERT_TRUE(SDL_DetachVirtualJoystick(which));
	scope.pump();
	EXPECT_EQ(scope.input.get_connected_joypads().size(), 0);
	const SDL_JoystickID again = attach(false, nullptr, 16, "Stick");
	scope.pump();
	ASSERT_EQ(scope.input.get_connected_joypads().size(), 1);
	EXPECT_EQ(u8(scope.input.get_joy_name(0)), "Stick");
	EXPECT_EQ(scope.driver->get_joypad(0).sdl_instance_id, again);
	EXPECT_FALSE(scope.input.has_joy_light(0)); // no LED callbacks, no LED
	SDL_DetachVirtualJoystick(again);
	scope.pump();
}

TEST(JoypadSDLTest, PlainJoystickReportsRawAxesButtonsAndHats) {
	Scope scope;
	ASSERT_EQ(scope.driver->initialize(), OK);
	const SDL_JoystickID which = attach(false, nullptr, 201, "Flight");
	scope.pump();
	ASSERT_EQ(scope.input.get_connected_joypads().size(), 1);
	EXPECT_FALSE(scope.input.is_joy_known(0));
	SDL_Joystick *joy = SDL_GetJoystickFromID(which);
	SDL_SetJoystickVirtualAxis(joy, 1, -32768);
	SDL_SetJoystickVirtualButton(joy, 3, true);
	SDL_SetJoystickVirtualButton(joy, 200, true); // beyond the engine's buttons: ignored
	scope.pump();
	EXPECT_NEAR(scope.input.get_joy_axis(0, JoyAxis(1)), -1.0f, 1e-6);
	EXPECT_TRUE(scope.input.is_joy_button_pressed(0, JoyButton(3)));
	SDL_DetachVirtualJoystick(which);
	scope.pump();
	EXPECT_EQ(scope.input.get_connected_joypads().size(), 0);
}

TEST(JoypadSDLTest, SeventeenthControllerFindsNoId) {
	Scope scope;
	ASSERT_EQ(scope.driver->initialize(), OK);
	std::vector<SDL_JoystickID> ids;
	for (int i = 0; i < Input::MAX_JOYPAD_IDS; i++) {
		ids.push_back(attach(false));
	}
	scope.pump();
	EXPECT_EQ(scope.input.get_connected_joypads().size(), Input::MAX_JOYPAD_IDS);
	PrintLineCapture printed;
	ids.push_back(attach(false));
	scope.pump();
	EXPECT_EQ(scope.input.get_connected_joypads().size(), Input::MAX_JOYPAD_IDS);
	bool reported = false;
	for (const auto &line : printed.lines) {
		reported |= line.text == "A new joypad was attached but couldn't allocate a new id for it because joypad limit was reached.";
	}
	EXPECT_TRUE(reported);
	for (SDL_JoystickID id : ids) {
		SDL_DetachVirtualJoystick(id);
	}
	scope.pump();
}

} // namespace test_joypad_sdl
