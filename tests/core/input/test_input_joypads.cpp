#include "core/config/project_settings.h"
#include "core/input/input.h"
#include "core/input/input_map.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/message_queue.h"

#include "core/config/engine.h"
#include "core/register_core_types.h"
#include "tests/core/math/test_bound_methods.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

const char *const TEST_PAD = "0300000001000000a000000000000000";
const char *const HALF_AXES = "0300000002000000b000000000000000";

// An Input with the joypad fixture loaded; every dispatched joypad event is
// written down as "button <n> <0|1>" or "axis <n> <value>".
struct JoypadWorld {
	InputMap map;
	Input input;
	static inline std::vector<std::string> *log = nullptr;
	std::vector<std::string> events;
	int builtin = 0;

	static void record(const Ref<InputEvent> &p_event) {
		if (log == nullptr) {
			return;
		}
		if (const InputEventJoypadButton *b = Object::cast_to<InputEventJoypadButton>(p_event.ptr())) {
			log->push_back("button " + std::to_string(int(b->get_button_index())) + (b->is_pressed() ? " 1" : " 0") + " @" + std::to_string(b->get_device()));
		} else if (const InputEventJoypadMotion *m = Object::cast_to<InputEventJoypadMotion>(p_event.ptr())) {
			char text[64];
			snprintf(text, sizeof(text), "axis %d %g @%d", int(m->get_axis()), double(m->get_axis_value()), m->get_device());
			log->push_back(text);
		}
	}

	JoypadWorld() {
		log = &events;
		input.set_dispatch_callback(record);
		builtin = input.get_mapping_table().size();
		std::ifstream file("data/input/joypads.txt", std::ios::binary);
		EXPECT_TRUE(file.good());
		const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
		input.parse_mappings(String::utf8(text.c_str()));
	}
	~JoypadWorld() { log = nullptr; }

	// The events one raw report produced, once the frame flushes.
	std::vector<std::string> take() {
		input.flush_buffered_events();
		std::vector<std::string> out;
		out.swap(events);
		return out;
	}
};

enum RawKind {
	RAW_BUTTON,
	RAW_AXIS,
	RAW_HAT,
};

struct RawStep {
	RawKind kind;
	int index; // raw button or axis; unused for hats
	float value; // pressed when non-zero; the hat mask for hats
	std::vector<std::string> expected;
};

void run_steps(JoypadWorld &w, int p_device, const std::vector<RawStep> &p_steps) {
	int i = 0;
	for (const RawStep &s : p_steps) {
		switch (s.kind) {
			case RAW_BUTTON:
				w.input.joy_button(p_device, JoyButton(s.index), s.value != 0.0f);
				break;
			case RAW_AXIS:
				w.input.joy_axis(p_device, JoyAxis(s.index), s.value);
				break;
			case RAW_HAT:
				w.input.joy_hat_input(p_device, int(s.value));
				break;
		}
		EXPECT_EQ(w.take(), s.expected) << "step " << i;
		i++;
	}
}

struct Listener : public Object {
	std::vector<std::pair<int, bool>> calls;
	void on_connection(int p_device, bool p_connected) { calls.push_back({ p_device, p_connected }); }
};

struct Lamp : public Input::JoypadFeatures {
	bool has_light = true;
	std::vector<Color> colours;
	bool light_supported() override { return has_light; }
	bool set_light_colour(const Color &p_colour) override {
		colours.push_back(p_colour);
		return true;
	}
};

uint64_t frozen_ticks() {
	return 1000;
}

} // namespace

TEST(JoypadTest, MappedPadButtonsAxesAndHatFrameByFrame) {
	JoypadWorld w;
	w.input.set_joy_connection(0, true, "Driver Name", TEST_PAD);
	EXPECT_TRUE(w.input.is_joy_known(0));
	// Two entries share the GUID: the earlier one wins and names the pad.
	EXPECT_EQ(w.input.get_joy_mapping_index(0), w.builtin);
	EXPECT_EQ(w.input.get_joy_name(0), "Test Pad");
	EXPECT_EQ(w.input.get_joy_guid(0), TEST_PAD);

	run_steps(w, 0, {
		{ RAW_BUTTON, 0, 1, { "button 0 1 @0" } },
		{ RAW_BUTTON, 0, 1, {} }, // the same state twice: one event
		{ RAW_BUTTON, 7, 1, { "button 6 1 @0" } }, // start
		{ RAW_BUTTON, 5, 1, {} }, // unbound
		{ RAW_AXIS, 0, 0.5f, { "axis 0 0.5 @0" } },
		{ RAW_AXIS, 0, 0.5f, {} },
		{ RAW_AXIS, 2, -1.0f, { "axis 4 0 @0" } }, // full-range trigger brought to 0..1
		{ RAW_AXIS, 2, 0.0f, { "axis 4 0.5 @0" } },
		{ RAW_HAT, 0, 1, { "button 11 1 @0" } },
		{ RAW_HAT, 0, 3, { "button 14 1 @0" } }, // up to up-right: only right
		{ RAW_HAT, 0, 0, { "button 11 0 @0", "button 14 0 @0" } },
		{ RAW_BUTTON, 0, 0, { "button 0 0 @0" } },
	});
	EXPECT_FALSE(w.input.is_joy_button_pressed(0, JoyButton::A));
	EXPECT_TRUE(w.input.is_joy_button_pressed(0, JoyButton::START));
	EXPECT_FLOAT_EQ(w.input.get_joy_axis(0, JoyAxis::LEFT_X), 0.5f);
	EXPECT_FLOAT_EQ(w.input.get_joy_axis(0, JoyAxis::TRIGGER_LEFT), 0.5f);
	EXPECT_FLOAT_EQ(w.input.get_joy_axis(1, JoyAxis::LEFT_X), 0.0f);
}

TEST(JoypadTest, HalfAxesAndSpans) {
	JoypadWorld w;
	w.input.set_joy_connection(1, true, "Pad", HALF_AXES);
	run_steps(w, 1, {
		// '+a0' to A, '-a0' to B: both may be held; 0 releases A only.
		{ RAW_AXIS, 0, 0.7f, { "button 0 1 @1" } },
		{ RAW_AXIS, 0, -1.0f, { "button 1 1 @1" } },
		{ RAW_AXIS, 0, 0.0f, { "button 0 0 @1" } },
		{ RAW_AXIS, 0, -0.3f, { "button 1 0 @1" } },
		// Opposite D-pad directions release each other.
		{ RAW_AXIS, 5, -1.0f, { "button 11 1 @1" } },
		{ RAW_AXIS, 5, 1.0f, { "button 12 1 @1", "button 11 0 @1" } },
		// 'leftx:+a2': half the input spans the whole output.
		{ RAW_AXIS, 2, 1.0f, { "axis 0 1 @1" } },
		{ RAW_AXIS, 2, 0.5f, { "axis 0 0 @1" } },
		{ RAW_AXIS, 2, 0.0f, { "axis 0 -1 @1" } },
		{ RAW_AXIS, 3, 0.25f, { "axis 3 -0.25 @1" } }, // inverted
		{ RAW_AXIS, 1, -1.0f, { "axis 1 -1 @1" } }, // '-lefty:a1'
		{ RAW_AXIS, 1, 1.0f, { "axis 1 0 @1" } },
		{ RAW_AXIS, 4, 0.6f, { "axis 5 0.6 @1" } }, // 'righttrigger:+a4'
		{ RAW_AXIS, 4, -0.6f, {} }, // outside the input's half
		{ RAW_AXIS, 7, -1.0f, { "axis 4 0 @1" } }, // '+lefttrigger:a7': no trigger step
		{ RAW_AXIS, 7, 1.0f, { "axis 4 1 @1" } },
		{ RAW_AXIS, 6, 0.6f, { "button 2 1 @1" } }, // a full axis as a button
		{ RAW_AXIS, 6, 0.5f, { "button 2 0 @1" } },
		{ RAW_AXIS, 6, -0.7f, {} },
		{ RAW_BUTTON, 5, 1, { "axis 2 -1 @1" } }, // '-rightx:b5'
		{ RAW_BUTTON, 5, 0, { "axis 2 0 @1" } },
		{ RAW_HAT, 0, 2, { "axis 2 1 @1" } }, // 'rightx:h0.2'
		{ RAW_HAT, 0, 0, { "axis 2 0 @1" } },
	});
	EXPECT_TRUE(w.input.is_joy_button_pressed(1, JoyButton::DPAD_DOWN));
	EXPECT_FALSE(w.input.is_joy_button_pressed(1, JoyButton::DPAD_UP));
	EXPECT_FLOAT_EQ(w.input.get_joy_axis(1, JoyAxis::RIGHT_Y), -0.25f);
}

TEST(JoypadTest, UnmappedDevicesPassRawInputThrough) {
	JoypadWorld w;
	w.input.set_joy_connection(2, true, "Pad", "");
	// The GUID is made from the name's characters.
	EXPECT_EQ(w.input.get_joy_guid(2), "506164");
	EXPECT_FALSE(w.input.is_joy_known(2));
	run_steps(w, 2, {
		{ RAW_BUTTON, 40, 1, { "button 40 1 @2" } },
		{ RAW_AXIS, 9, -0.5f, { "axis 9 -0.5 @2" } },
		{ RAW_HAT, 0, 4, { "button 12 1 @2" } },
		{ RAW_HAT, 0, 12, { "button 13 1 @2" } },
	});
	// Raw input of a device never connected is still emitted under its id.
	run_steps(w, 9, { { RAW_BUTTON, 1, 1, { "button 1 1 @9" } } });

	w.input.set_joy_connection(3, true, "ABCDEFGHIJKLMNOPQRST", "");
	EXPECT_EQ(w.input.get_joy_guid(3), "4142434445464748494a4b4c4d4e4f50");

	// A device whose driver translates it itself.
	Dictionary info;
	info["mapping_handled"] = true;
	info["raw_name"] = "Raw";
	w.input.set_joy_connection(4, true, "Handled", TEST_PAD, info);
	EXPECT_TRUE(w.input.is_joy_known(4));
	EXPECT_EQ(w.input.get_joy_mapping_index(4), -1);
	EXPECT_EQ(w.input.get_joy_name(4), "Handled");
	EXPECT_FALSE(info.has("mapping_handled"));
	EXPECT_EQ(w.input.get_joy_info(4), info);
}

TEST(JoypadTest, FreeIdsAndConnectedList) {
	ErrorCapture capture;
	Input input;
	EXPECT_EQ(input.get_free_joy_id(), 0);
	for (int id = 15; id >= 0; id--) {
		input.set_joy_connection(id, true, "Pad", "");
	}
	EXPECT_EQ(input.get_free_joy_id(), -1);
	input.set_joy_connection(3, false);
	EXPECT_EQ(input.get_free_joy_id(), 3);
	// In the order ids first got a record, not sorted.
	const TypedArray<int> ids = input.get_connected_joypads();
	ASSERT_EQ(ids.size(), 15);
	EXPECT_EQ(int(ids[0]), 15);
	EXPECT_EQ(int(ids[14]), 0);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(JoypadTest, AddingAndRemovingMappingsRepointsDevices) {
	JoypadWorld w;
	w.input.set_joy_connection(0, true, "Pad", TEST_PAD);
	ASSERT_EQ(w.input.get_joy_mapping_index(0), w.builtin);
	w.input.add_joy_mapping(String(TEST_PAD) + ",Newest,a:b3", true);
	const int newest = w.input.get_mapping_table().size() - 1;
	EXPECT_EQ(w.input.get_joy_mapping_index(0), newest);
	EXPECT_EQ(w.input.get_joy_name(0), "Newest");
	run_steps(w, 0, { { RAW_BUTTON, 3, 1, { "button 0 1 @0" } } });

	// Without update_existing the device keeps its entry.
	w.input.add_joy_mapping(String(TEST_PAD) + ",Ignored,a:b4");
	EXPECT_EQ(w.input.get_joy_mapping_index(0), newest);

	// Removing the entry in use: unmapped, same name, still known, raw input untranslated.
	w.input.remove_joy_mapping(TEST_PAD);
	EXPECT_EQ(w.input.get_joy_mapping_index(0), -1);
	EXPECT_EQ(w.input.get_joy_name(0), "Newest");
	EXPECT_TRUE(w.input.is_joy_known(0));
	run_steps(w, 0, { { RAW_BUTTON, 7, 1, { "button 7 1 @0" } } });
}

TEST(JoypadTest, RemovalShiftsTheIndicesAbove) {
	Input input;
	const int base = input.get_mapping_table().size();
	const char *const guids[] = { "r0", "r1", "x", "r3", "x", "r5", "r6", "x", "r8" };
	for (const char *guid : guids) {
		input.parse_mapping(String(guid) + ",Entry " + guid + ",a:b0");
	}
	const struct {
		const char *guid;
		int after; // relative to the first fixture entry; -1 unmapped
	} devices[] = {
		{ "r1", 1 }, { "r3", 2 }, { "r5", 3 }, { "r6", 4 }, { "r8", 5 }, { "x", -1 },
	};
	int id = 0;
	for (const auto &d : devices) {
		input.set_joy_connection(id++, true, "Pad", d.guid);
	}
	input.remove_joy_mapping("x");
	id = 0;
	for (const auto &d : devices) {
		const int index = input.get_joy_mapping_index(id++);
		EXPECT_EQ(index, d.after == -1 ? -1 : base + d.after) << d.guid;
		if (index >= 0) {
			EXPECT_EQ(input.get_mapping_table()[index].guid, d.guid);
		}
	}
	// The one on the removed entry keeps the name that entry gave it.
	EXPECT_EQ(input.get_joy_name(5), "Entry x");
}

TEST(JoypadTest, DisconnectingForgetsWhatTheDeviceHeld) {
	JoypadWorld w;
	w.map.add_action("accept");
	Ref<InputEventJoypadButton> bound = Ref<InputEventJoypadButton>::instantiate();
	bound->set_button_index(JoyButton::A);
	bound->set_device(-1);
	w.map.action_add_event("accept", Ref<InputEvent>(bound.ptr()));
	w.input.set_joy_connection(0, true, "Pad", TEST_PAD);
	w.input.set_frame_counters(0, 1, false);
	run_steps(w, 0, {
		{ RAW_BUTTON, 0, 1, { "button 0 1 @0" } },
		{ RAW_AXIS, 1, 0.75f, { "axis 1 0.75 @0" } },
	});
	EXPECT_TRUE(w.input.is_action_pressed("accept"));
	w.input.set_frame_counters(0, 2, false);
	w.input.set_joy_connection(0, false);
	EXPECT_EQ(w.take(), std::vector<std::string>());
	EXPECT_FALSE(w.input.is_joy_button_pressed(0, JoyButton::A));
	EXPECT_FLOAT_EQ(w.input.get_joy_axis(0, JoyAxis::LEFT_Y), 0.0f);
	EXPECT_FALSE(w.input.is_action_pressed("accept"));
	EXPECT_FALSE(w.input.is_action_just_released("accept"));
	EXPECT_TRUE(w.input.get_connected_joypads().is_empty());
	// The record stays, reset.
	EXPECT_EQ(w.input.get_joy_guid(0), "");
	EXPECT_FALSE(w.input.is_joy_known(0));
}

TEST(JoypadTest, RawInputOutOfRangeIsReported) {
	JoypadWorld w;
	const struct {
		RawKind kind;
		int device;
		int index;
		float value;
		bool makes_record;
	} cases[] = {
		{ RAW_BUTTON, 5, 128, 1.0f, true },
		{ RAW_BUTTON, 6, -1, 1.0f, true },
		{ RAW_AXIS, 7, 10, 0.5f, false },
		{ RAW_AXIS, 8, -1, 0.5f, false },
		{ RAW_AXIS, 9, 0, NAN, false },
		// Ids whose key would overflow past the device bits.
		{ RAW_BUTTON, 4096, 0, 1.0f, false },
		{ RAW_AXIS, -3, 0, 0.5f, false },
		{ RAW_HAT, 1 << 30, 0, 1.0f, false },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		if (c.kind == RAW_BUTTON) {
			w.input.joy_button(c.device, JoyButton(c.index), c.value != 0.0f);
		} else if (c.kind == RAW_AXIS) {
			w.input.joy_axis(c.device, JoyAxis(c.index), c.value);
		} else {
			w.input.joy_hat_input(c.device, int(c.value));
		}
		EXPECT_EQ(capture.count(), 1u) << c.device;
		EXPECT_EQ(w.take(), std::vector<std::string>()) << c.device;
		ErrorCapture guid_capture;
		w.input.get_joy_guid(c.device);
		EXPECT_EQ(guid_capture.count(), c.makes_record ? 0u : 1u) << c.device;
	}
	{
		ErrorCapture capture;
		w.input.set_joy_connection(1 << 12, true, "Pad", "");
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_TRUE(w.input.get_connected_joypads().is_empty());
	}
	// Values past the range are reported and clamped.
	ErrorCapture capture;
	w.input.joy_axis(0, JoyAxis(3), 1.5f);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(w.take(), std::vector<std::string>({ "axis 3 1 @0" }));
	w.input.joy_axis(0, JoyAxis(3), -7.0f);
	EXPECT_EQ(w.take(), std::vector<std::string>({ "axis 3 -1 @0" }));
	EXPECT_EQ(capture.count(), 2u);
}

TEST(JoypadTest, NamesGuidsAndInfoOfUnknownIds) {
	Input input;
	{
		ErrorCapture capture;
		EXPECT_EQ(input.get_joy_guid(12), "");
		EXPECT_EQ(input.get_joy_info(12), Dictionary());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!joy_names.has(p_device)\" is true. Returning: \"\"");
		EXPECT_EQ(capture.reports[1].error, "Condition \"!joy_names.has(p_device)\" is true. Returning: Dictionary()");
	}
	EXPECT_FALSE(input.is_joy_known(12));
	// A name query makes a default record.
	EXPECT_EQ(input.get_joy_name(12), "");
	ErrorCapture capture;
	EXPECT_EQ(input.get_joy_guid(12), "");
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(input.get_connected_joypads().is_empty());
}

TEST(JoypadTest, EventsFromOtherThreadsWaitForTheMainThread) {
	JoypadWorld w;
	w.input.set_use_accumulated_input(false);
	w.input.set_joy_connection(0, true, "Pad", TEST_PAD);
	std::thread driver([&w]() { w.input.joy_button(0, JoyButton(0), true); });
	driver.join();
	EXPECT_TRUE(w.events.empty());
	EXPECT_FALSE(w.input.is_joy_button_pressed(0, JoyButton::A));
	EXPECT_EQ(w.take(), std::vector<std::string>({ "button 0 1 @0" }));
	EXPECT_TRUE(w.input.is_joy_button_pressed(0, JoyButton::A));
}

TEST(JoypadTest, VibrationRequests) {
	Input input;
	input.set_ticks_func(frozen_ticks);
	EXPECT_EQ(input.get_joy_vibration_stamp(2), 0u);
	input.start_joy_vibration(2, 0.25f, 0.75f, 1.5f);
	EXPECT_EQ(input.get_joy_vibration_strength(2), Vector2(0.25f, 0.75f));
	EXPECT_FLOAT_EQ(input.get_joy_vibration_duration(2), 1.5f);
	const uint64_t first = input.get_joy_vibration_stamp(2);
	EXPECT_EQ(first, 1000u);

	const struct {
		float weak, strong;
	} refused[] = { { 0.5f, 1.5f }, { -0.1f, 0.5f }, { NAN, 0.5f } };
	for (const auto &r : refused) {
		input.start_joy_vibration(2, r.weak, r.strong);
		EXPECT_EQ(input.get_joy_vibration_strength(2), Vector2(0.25f, 0.75f));
		EXPECT_EQ(input.get_joy_vibration_stamp(2), first);
	}
	// The clock stands still, yet every request is newer than the last.
	input.stop_joy_vibration(2);
	EXPECT_EQ(input.get_joy_vibration_strength(2), Vector2());
	EXPECT_FLOAT_EQ(input.get_joy_vibration_duration(2), 0.0f);
	EXPECT_GT(input.get_joy_vibration_stamp(2), first);
	EXPECT_EQ(input.get_joy_vibration_strength(5), Vector2());
}

TEST(JoypadTest, LightsGoThroughTheDriversFeatures) {
	Input input;
	Lamp dark;
	dark.has_light = false;
	Lamp lamp;
	input.attach_joy_features(0, &lamp); // no record: ignored
	EXPECT_FALSE(input.has_joy_light(0));
	input.set_joy_connection(0, true, "Pad", "");
	input.set_joy_connection(1, true, "Pad", "");
	input.attach_joy_features(0, &lamp);
	input.attach_joy_features(1, &dark);
	EXPECT_TRUE(input.has_joy_light(0));
	EXPECT_FALSE(input.has_joy_light(1));
	input.set_joy_light(1, Color(1, 1, 1));
	EXPECT_TRUE(dark.colours.empty());
	input.set_joy_light(0, Color(0.5f, 0.02f, 1.0f, 0.3f));
	ASSERT_EQ(lamp.colours.size(), 1u);
	EXPECT_NEAR(lamp.colours[0].r, 0.21404f, 1e-4f);
	EXPECT_NEAR(lamp.colours[0].g, 0.02f / 12.92f, 1e-6f);
	EXPECT_FLOAT_EQ(lamp.colours[0].b, 1.0f);
	EXPECT_FLOAT_EQ(lamp.colours[0].a, 0.3f);
	// A new connection forgets the light until the driver attaches again.
	input.set_joy_connection(0, true, "Pad", "");
	EXPECT_FALSE(input.has_joy_light(0));
}

TEST(JoypadTest, IgnoredDevicesListAndQueryAgree) {
	TestOS os;
	os.set_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES", "0001/0002,0x045E/028e,bad,,1234/");
	Input input;
	os.unset_environment("SDL_GAMECONTROLLER_IGNORE_DEVICES");
	const struct {
		int vendor, product;
		bool ignored;
	} cases[] = {
		{ 1, 2, true },
		{ 256, 512, false }, // no byte swap on either side
		{ 0x045e, 0x028e, true },
		{ 0x1234, 0, true }, // an empty product reads as 0
		{ 2, 1, false },
		{ 0x10001, 0x10002, true }, // cut to 16 bits
	};
	for (const auto &c : cases) {
		EXPECT_EQ(input.should_ignore_device(c.vendor, c.product), c.ignored) << c.vendor << "/" << c.product;
	}
}

TEST(JoypadTest, SensorSettingsAreDefined) {
	TestOS os;
	ProjectSettings project;
	ProjectSettings *settings = &project;
	settings->set_setting("input_devices/sensors/enable_gyroscope", true);
	Input input;
	EXPECT_TRUE(input.is_gyroscope_enabled());
	EXPECT_FALSE(input.is_gravity_enabled());
	EXPECT_TRUE(settings->has_setting("input_devices/sensors/enable_magnetometer"));
	EXPECT_TRUE(settings->has_setting("input_devices/compatibility/legacy_just_pressed_behavior"));
}

namespace input_script_test {

using test_bound_methods::MethodRow;
using test_object_call::call_ok;

// Records what reaches the OS and the display server's hooks.
struct HookLog {
	static inline std::vector<std::string> *calls = nullptr;
	static inline Input::MouseMode mode = Input::MOUSE_MODE_VISIBLE;
	static void add(const std::string &p_call) {
		if (calls) {
			calls->push_back(p_call);
		}
	}
};

struct VibrateOS : public TestOS {
	void vibrate_handheld(int p_duration_ms, float p_amplitude) override {
		HookLog::add("vibrate " + std::to_string(p_duration_ms) + " " + std::to_string(int(p_amplitude * 10)));
	}
};

// Input as scripts reach it: the published singleton, called by name.
class InputScriptTest : public ::testing::Test {
protected:
	::Engine engine;
	VibrateOS os;
	CallQueue queue;
	InputMap map;
	Input input;
	Object *script_input = nullptr;
	std::vector<std::string> calls;

	void SetUp() override {
		MessageQueue::set_thread_override(&queue);
		register_core_types();
		script_input = engine.get_singleton_object("Input");
		HookLog::calls = &calls;
		HookLog::mode = Input::MOUSE_MODE_VISIBLE;
		Input::mouse_mode_setter = [](Input::MouseMode p_mode) {
			HookLog::mode = p_mode;
			HookLog::add("mode " + std::to_string(int(p_mode)));
		};
		Input::mouse_mode_getter = []() { return HookLog::mode; };
		Input::mouse_warper = [](const Vector2 &p_to) { HookLog::add("warp " + std::to_string(int(p_to.x)) + "," + std::to_string(int(p_to.y))); };
		Input::cursor_shape_getter = []() { return Input::CURSOR_HELP; };
		Input::custom_cursor_setter = [](const Ref<Resource> &p_image, Input::CursorShape p_shape, const Vector2 &p_hotspot) {
			HookLog::add(std::string("cursor ") + (p_image.is_valid() ? "image" : "null") + " " + std::to_string(int(p_shape)) + " " + std::to_string(int(p_hotspot.x)));
		};
	}
	void TearDown() override {
		Input::mouse_mode_setter = nullptr;
		Input::mouse_mode_getter = nullptr;
		Input::mouse_warper = nullptr;
		Input::cursor_shape_getter = nullptr;
		Input::custom_cursor_setter = nullptr;
		HookLog::calls = nullptr;
		unregister_core_types();
		MessageQueue::set_thread_override(nullptr);
	}
};

} // namespace input_script_test

using input_script_test::InputScriptTest;
using input_script_test::HookLog;
using test_object_call::call_ok;

TEST_F(InputScriptTest, ConnectionChangesAreSignalledLater) {
	Listener listener;
	ASSERT_EQ(input.connect("joy_connection_changed", callable_mp(&listener, &Listener::on_connection)), OK);
	input.set_joy_connection(3, true, "Pad", TEST_PAD);
	input.set_joy_connection(3, false);
	EXPECT_TRUE(listener.calls.empty());
	queue.flush();
	const std::vector<std::pair<int, bool>> expected = { { 3, true }, { 3, false } };
	EXPECT_EQ(listener.calls, expected);
}

TEST_F(InputScriptTest, MethodTable) {
	ASSERT_EQ(script_input, &input);
	const Variant::Type I = Variant::INT, B = Variant::BOOL, F = Variant::FLOAT, N = Variant::NIL, SN = Variant::STRING_NAME, S = Variant::STRING, O = Variant::OBJECT, V2 = Variant::VECTOR2, V3 = Variant::VECTOR3;
	test_bound_methods::expect_method_table("Input", {
		{ "is_anything_pressed", B, {}, {}, true },
		{ "is_key_pressed", B, { I }, {}, true },
		{ "is_physical_key_pressed", B, { I }, {}, true },
		{ "is_key_label_pressed", B, { I }, {}, true },
		{ "is_mouse_button_pressed", B, { I }, {}, true },
		{ "is_joy_button_pressed", B, { I, I }, {}, true },
		{ "is_action_pressed", B, { SN, B }, { false }, true },
		{ "is_action_just_pressed", B, { SN, B }, { false }, true },
		{ "is_action_just_released", B, { SN, B }, { false }, true },
		{ "is_action_just_pressed_by_event", B, { SN, O, B }, { false }, true },
		{ "is_action_just_released_by_event", B, { SN, O, B }, { false }, true },
		{ "get_action_strength", F, { SN, B }, { false }, true },
		{ "get_action_raw_strength", F, { SN, B }, { false }, true },
		{ "get_axis", F, { SN, SN }, {}, true },
		{ "get_vector", V2, { SN, SN, SN, SN, F }, { -1.0 }, true },
		{ "add_joy_mapping", N, { S, B }, { false }, false },
		{ "remove_joy_mapping", N, { S }, {}, false },
		{ "is_joy_known", B, { I }, {}, false },
		{ "get_joy_axis", F, { I, I }, {}, true },
		{ "get_joy_name", S, { I }, {}, false },
		{ "get_joy_guid", S, { I }, {}, true },
		{ "get_joy_info", Variant::DICTIONARY, { I }, {}, true },
		{ "should_ignore_device", B, { I, I }, {}, true },
		{ "get_connected_joypads", Variant::ARRAY, {}, {}, false },
		{ "get_joy_vibration_strength", V2, { I }, {}, false },
		{ "get_joy_vibration_duration", F, { I }, {}, false },
		{ "start_joy_vibration", N, { I, F, F, F }, { 0 }, false },
		{ "stop_joy_vibration", N, { I }, {}, false },
		{ "vibrate_handheld", N, { I, F }, { 500, -1.0 }, false },
		{ "get_gravity", V3, {}, {}, true },
		{ "get_accelerometer", V3, {}, {}, true },
		{ "get_magnetometer", V3, {}, {}, true },
		{ "get_gyroscope", V3, {}, {}, true },
		{ "set_gravity", N, { V3 }, {}, false },
		{ "set_accelerometer", N, { V3 }, {}, false },
		{ "set_magnetometer", N, { V3 }, {}, false },
		{ "set_gyroscope", N, { V3 }, {}, false },
		{ "set_joy_light", N, { I, Variant::COLOR }, {}, false },
		{ "has_joy_light", B, { I }, {}, true },
		{ "get_last_mouse_velocity", V2, {}, {}, false },
		{ "get_last_mouse_screen_velocity", V2, {}, {}, false },
		{ "get_mouse_button_mask", I, {}, {}, true },
		{ "set_mouse_mode", N, { I }, {}, false },
		{ "get_mouse_mode", I, {}, {}, true },
		{ "warp_mouse", N, { V2 }, {}, false },
		{ "action_press", N, { SN, F }, { 1.0 }, false },
		{ "action_release", N, { SN }, {}, false },
		{ "set_default_cursor_shape", N, { I }, { 0 }, false },
		{ "get_current_cursor_shape", I, {}, {}, true },
		{ "set_custom_mouse_cursor", N, { O, I, V2 }, { 0, Vector2() }, false },
		{ "parse_input_event", N, { O }, {}, false },
		{ "set_use_accumulated_input", N, { B }, {}, false },
		{ "is_using_accumulated_input", B, {}, {}, false },
		{ "flush_buffered_events", N, {}, {}, false },
		{ "set_emulate_mouse_from_touch", N, { B }, {}, false },
		{ "is_emulating_mouse_from_touch", B, {}, {}, true },
		{ "set_emulate_touch_from_mouse", N, { B }, {}, false },
		{ "is_emulating_touch_from_mouse", B, {}, {}, true },
	});

	const struct {
		const char *name;
		int64_t value;
	} constants[] = {
		{ "MOUSE_MODE_VISIBLE", 0 }, { "MOUSE_MODE_CONFINED_HIDDEN", 4 }, { "MOUSE_MODE_MAX", 5 },
		{ "CURSOR_ARROW", 0 }, { "CURSOR_FORBIDDEN", 8 }, { "CURSOR_HELP", 16 },
	};
	for (const auto &c : constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("Input", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
	}
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Input", "MOUSE_MODE_CAPTURED"), StringName("MouseMode"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Input", "CURSOR_MOVE"), StringName("CursorShape"));
	bool found = true;
	ClassDB::get_integer_constant("Input", "CURSOR_MAX", &found);
	EXPECT_FALSE(found);
	EXPECT_TRUE(ClassDB::has_signal("Input", "joy_connection_changed", true));
	EXPECT_EQ(ClassDB::get_property_setter("Input", "mouse_mode"), StringName("set_mouse_mode"));
	EXPECT_FALSE(ClassDB::can_instantiate("Input"));
}

TEST_F(InputScriptTest, CallsWithDefaultsAsAScriptMakesThem) {
	call_ok(script_input, "start_joy_vibration", { 1, 0.5, 0.25 });
	EXPECT_EQ(call_ok(script_input, "get_joy_vibration_strength", { 1 }), Variant(Vector2(0.5f, 0.25f)));
	EXPECT_EQ(call_ok(script_input, "get_joy_vibration_duration", { 1 }), Variant(0.0));

	map.add_action("jump");
	call_ok(script_input, "action_press", { StringName("jump") });
	EXPECT_EQ(call_ok(script_input, "get_action_strength", { StringName("jump") }), Variant(1.0));
	EXPECT_EQ(call_ok(script_input, "is_action_pressed", { StringName("jump") }), Variant(true));
	call_ok(script_input, "action_release", { StringName("jump") });
	EXPECT_EQ(call_ok(script_input, "is_action_pressed", { "jump", true }), Variant(false));

	call_ok(script_input, "add_joy_mapping", { String(HALF_AXES) + ",Script Pad,a:b9" });
	input.set_joy_connection(2, true, "Pad", HALF_AXES);
	EXPECT_EQ(call_ok(script_input, "get_joy_name", { 2 }), Variant("Script Pad"));
	EXPECT_EQ(call_ok(script_input, "is_joy_known", { 2 }), Variant(true));
	input.joy_button(2, JoyButton(9), true);
	input.flush_buffered_events();
	EXPECT_EQ(call_ok(script_input, "is_joy_button_pressed", { 2, int(JoyButton::A) }), Variant(true));
	const Array pads = call_ok(script_input, "get_connected_joypads");
	EXPECT_EQ(pads, Array({ 2 }));
	EXPECT_EQ(pads.get_typed_builtin(), Variant::INT);
	call_ok(script_input, "remove_joy_mapping", { HALF_AXES });
	EXPECT_EQ(input.get_joy_mapping_index(2), -1);

	call_ok(script_input, "vibrate_handheld");
	call_ok(script_input, "vibrate_handheld", { 20, 0.5 });
	call_ok(script_input, "warp_mouse", { Vector2(3, 4) });
	EXPECT_EQ(call_ok(script_input, "get_current_cursor_shape"), Variant(int64_t(Input::CURSOR_HELP)));
	EXPECT_EQ(calls, std::vector<std::string>({ "vibrate 500 -10", "vibrate 20 5", "warp 3,4" }));

	// The older one-argument vibration keeps the default amplitude.
	MethodInfo older;
	older.arguments.push_back(PropertyInfo(Variant::INT, ""));
	older.default_arguments.push_back(500);
	bool deprecated = false;
	MethodBind *compat = ClassDB::get_method_with_compatibility("Input", "vibrate_handheld", older.get_compatibility_hash(), nullptr, &deprecated);
	ASSERT_NE(compat, nullptr);
	EXPECT_NE(compat, ClassDB::get_method("Input", "vibrate_handheld"));
	calls.clear();
	const Variant duration = 70;
	const Variant *args[1] = { &duration };
	Callable::CallError error;
	compat->call(&input, args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(calls, std::vector<std::string>({ "vibrate 70 -10" }));
}

TEST_F(InputScriptTest, MouseModeAndCursorShapesAreChecked) {
	const struct {
		const char *how; // "call" or "set"
		Variant value;
		bool reaches;
	} modes[] = {
		{ "call", 4, true },
		{ "call", 5, false },
		{ "call", -1, false },
		{ "set", 2, true },
		{ "set", 7, false },
	};
	for (const auto &m : modes) {
		calls.clear();
		ErrorCapture capture;
		if (std::string(m.how) == "call") {
			call_ok(script_input, "set_mouse_mode", { m.value });
		} else {
			script_input->set("mouse_mode", m.value);
		}
		EXPECT_EQ(capture.count(), m.reaches ? 0u : 1u) << m.how << int(m.value);
		EXPECT_EQ(calls.size(), m.reaches ? 1u : 0u) << m.how << int(m.value);
		if (m.reaches) {
			EXPECT_EQ(script_input->get("mouse_mode"), m.value);
		}
	}
	EXPECT_EQ(call_ok(script_input, "get_mouse_mode"), Variant(2));

	calls.clear();
	call_ok(script_input, "set_custom_mouse_cursor", { Variant() });
	call_ok(script_input, "set_custom_mouse_cursor", { Variant(), 16, Vector2(5, 0) });
	{
		ErrorCapture capture;
		call_ok(script_input, "set_custom_mouse_cursor", { Variant(), 17 });
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(calls, std::vector<std::string>({ "cursor null 0 0", "cursor null 16 5" }));
}

// --- The action index against the plain walk ---

namespace {

struct ActionWorld {
	InputMap map;
	Input input;
	ActionWorld(bool p_indexed) {
		map.set_match_index_enabled(p_indexed);
		input.set_use_accumulated_input(false);
	}
};

Ref<InputEvent> make_key(Key p_code, Key p_physical, Key p_label, bool p_pressed, bool p_shift = false, KeyLocation p_location = KeyLocation::UNSPECIFIED) {
	Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
	k->set_keycode(p_code);
	k->set_physical_keycode(p_physical);
	k->set_key_label(p_label);
	k->set_pressed(p_pressed);
	k->set_shift_pressed(p_shift);
	k->set_location(p_location);
	return Ref<InputEvent>(k.ptr());
}

Ref<InputEvent> make_mouse(MouseButton p_button, bool p_pressed) {
	Ref<InputEventMouseButton> mb = Ref<InputEventMouseButton>::instantiate();
	mb->set_button_index(p_button);
	mb->set_pressed(p_pressed);
	return Ref<InputEvent>(mb.ptr());
}

Ref<InputEvent> make_pad_button(int p_device, JoyButton p_button, bool p_pressed) {
	Ref<InputEventJoypadButton> jb = Ref<InputEventJoypadButton>::instantiate();
	jb->set_device(p_device);
	jb->set_button_index(p_button);
	jb->set_pressed(p_pressed);
	return Ref<InputEvent>(jb.ptr());
}

Ref<InputEvent> make_pad_axis(int p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> jm = Ref<InputEventJoypadMotion>::instantiate();
	jm->set_device(p_device);
	jm->set_axis(p_axis);
	jm->set_axis_value(p_value);
	return Ref<InputEvent>(jm.ptr());
}

Ref<InputEvent> make_action(const StringName &p_action, bool p_pressed, float p_strength) {
	Ref<InputEventAction> a = Ref<InputEventAction>::instantiate();
	a->set_action(p_action);
	a->set_pressed(p_pressed);
	a->set_strength(p_strength);
	return Ref<InputEvent>(a.ptr());
}

// Binds the same bindings in both worlds (each its own event objects).
void bind_all(ActionWorld &w, std::vector<Ref<InputEvent>> &r_bound) {
	const char *const names[] = { "jump", "fire", "left", "shift_jump", "label_q", "phys_w", "pad_a", "pad_any_a", "stick_right", "stick_left", "click", "twice", "nothing" };
	for (const char *name : names) {
		w.map.add_action(name);
	}
	const struct {
		const char *action;
		Ref<InputEvent> event;
	} bindings[] = {
		{ "jump", make_key(Key::SPACE, Key::NONE, Key::NONE, false) },
		{ "fire", make_key(Key::F, Key::NONE, Key::NONE, false) },
		{ "left", make_key(Key::NONE, Key::A, Key::NONE, false, false, KeyLocation::LEFT) },
		{ "shift_jump", make_key(Key::SPACE, Key::NONE, Key::NONE, false, true) },
		{ "label_q", make_key(Key::NONE, Key::NONE, Key::Q, false) },
		{ "phys_w", make_key(Key::NONE, Key::W, Key::NONE, false) },
		{ "pad_a", make_pad_button(0, JoyButton::A, false) },
		{ "pad_any_a", make_pad_button(-1, JoyButton::A, false) },
		{ "stick_right", make_pad_axis(-1, JoyAxis::LEFT_X, 1.0f) },
		{ "stick_left", make_pad_axis(-1, JoyAxis::LEFT_X, -1.0f) },
		{ "click", make_mouse(MouseButton::LEFT, false) },
		{ "twice", make_key(Key::F, Key::NONE, Key::NONE, false) },
		{ "twice", make_mouse(MouseButton::RIGHT, false) },
		{ "nothing", make_key(Key::NONE, Key::NONE, Key::NONE, false) },
	};
	for (const auto &b : bindings) {
		w.map.action_add_event(b.action, b.event);
		r_bound.push_back(b.event);
	}
}

} // namespace

TEST(InputActionIndexTest, SameResultsAsTheWalk) {
	ActionWorld indexed(true);
	std::vector<Ref<InputEvent>> indexed_bound;
	bind_all(indexed, indexed_bound);
	ActionWorld walked(false);
	std::vector<Ref<InputEvent>> walked_bound;
	bind_all(walked, walked_bound);

	const std::vector<std::function<Ref<InputEvent>()>> pool = {
		[] { return make_key(Key::SPACE, Key::SPACE, Key::SPACE, true); },
		[] { return make_key(Key::SPACE, Key::SPACE, Key::SPACE, false); },
		[] { return make_key(Key::SPACE, Key::SPACE, Key::SPACE, true, true); },
		[] { return make_key(Key::F, Key::G, Key::Q, true); }, // keycode of one binding, label of another
		[] { return make_key(Key::F, Key::G, Key::Q, false); },
		[] { return make_key(Key::Z, Key::A, Key::Z, true, false, KeyLocation::LEFT); },
		[] { return make_key(Key::Z, Key::A, Key::Z, true, false, KeyLocation::RIGHT); },
		[] { return make_key(Key::Z, Key::A, Key::Z, false, false, KeyLocation::LEFT); },
		[] { return make_key(Key::E, Key::W, Key::E, true); },
		[] { return make_key(Key::E, Key::W, Key::E, false); },
		[] { return make_pad_button(0, JoyButton::A, true); },
		[] { return make_pad_button(1, JoyButton::A, true); },
		[] { return make_pad_button(0, JoyButton::A, false); },
		[] { return make_pad_button(1, JoyButton::A, false); },
		[] { return make_pad_button(0, JoyButton::B, true); },
		[] { return make_pad_axis(0, JoyAxis::LEFT_X, 0.8f); },
		[] { return make_pad_axis(0, JoyAxis::LEFT_X, -0.6f); },
		[] { return make_pad_axis(2, JoyAxis::LEFT_X, 0.1f); },
		[] { return make_pad_axis(0, JoyAxis::LEFT_Y, 1.0f); },
		[] { return make_mouse(MouseButton::LEFT, true); },
		[] { return make_mouse(MouseButton::LEFT, false); },
		[] { return make_mouse(MouseButton::RIGHT, true); },
		[] { return make_mouse(MouseButton::RIGHT, false); },
		[] { return make_action("fire", true, 0.7f); },
		[] { return make_action("fire", false, 0.0f); },
		[] { return make_action("missing", true, 1.0f); },
	};
	const char *const actions[] = { "jump", "fire", "left", "shift_jump", "label_q", "phys_w", "pad_a", "pad_any_a", "stick_right", "stick_left", "click", "twice", "nothing", "late" };

	uint32_t seed = 7;
	for (int step = 0; step < 3000; step++) {
		// Changes to the map and to bound events on the way.
		if (step == 1000) {
			for (ActionWorld *w : { &indexed, &walked }) {
				w->map.erase_action("label_q");
				w->map.add_action("late");
				w->map.action_add_event("late", make_key(Key::E, Key::NONE, Key::NONE, false));
			}
		}
		if (step == 2000) {
			// "jump" now answers F, not SPACE; "fire" loses its key.
			for (std::vector<Ref<InputEvent>> *bound : { &indexed_bound, &walked_bound }) {
				Object::cast_to<InputEventKey>((*bound)[0].ptr())->set_keycode(Key::F);
				Object::cast_to<InputEventKey>((*bound)[1].ptr())->set_keycode(Key::X);
			}
		}
		seed = seed * 1103515245u + 12345u;
		const std::function<Ref<InputEvent>()> &make = pool[(seed >> 16) % pool.size()];
		indexed.input.set_frame_counters(step / 3, step / 2, false);
		walked.input.set_frame_counters(step / 3, step / 2, false);
		ErrorCapture capture; // missing actions are reported the same way by both
		indexed.input.parse_input_event(make());
		walked.input.parse_input_event(make());
		for (const char *action : actions) {
			if (!walked.map.has_action(action)) {
				continue;
			}
			SCOPED_TRACE(std::string(action) + " at step " + std::to_string(step));
			ASSERT_EQ(indexed.input.is_action_pressed(action), walked.input.is_action_pressed(action));
			ASSERT_EQ(indexed.input.is_action_pressed(action, true), walked.input.is_action_pressed(action, true));
			ASSERT_EQ(indexed.input.is_action_just_pressed(action), walked.input.is_action_just_pressed(action));
			ASSERT_EQ(indexed.input.is_action_just_released(action), walked.input.is_action_just_released(action));
			ASSERT_EQ(indexed.input.get_action_strength(action), walked.input.get_action_strength(action));
			ASSERT_EQ(indexed.input.get_action_raw_strength(action), walked.input.get_action_raw_strength(action));
		}
	}
	// The sequence reached the changed bindings.
	indexed.input.parse_input_event(make_key(Key::F, Key::NONE, Key::NONE, true));
	EXPECT_TRUE(indexed.input.is_action_pressed("jump"));
	EXPECT_FALSE(indexed.input.is_action_pressed("fire"));
	indexed.input.parse_input_event(make_key(Key::E, Key::NONE, Key::NONE, true));
	EXPECT_TRUE(indexed.input.is_action_pressed("late"));
}

TEST(InputActionIndexTest, CandidatesAreTheActionsThatMayMatch) {
	InputMap map;
	map.add_action("a");
	map.add_action("b");
	map.add_action("c");
	map.action_add_event("c", make_key(Key::NONE, Key::NONE, Key::K, false));
	map.action_add_event("a", make_key(Key::K, Key::NONE, Key::NONE, false));
	map.action_add_event("b", make_pad_button(-1, JoyButton::X, false));
	LocalVector<const KeyValue<StringName, InputMap::Action> *> candidates;
	const auto names = [&candidates]() {
		std::vector<std::string> out;
		for (const KeyValue<StringName, InputMap::Action> *c : candidates) {
			out.push_back(String(c->key).utf8().get_data());
		}
		return out;
	};
	const struct {
		Ref<InputEvent> event;
		std::vector<std::string> expected;
	} cases[] = {
		{ make_key(Key::K, Key::NONE, Key::K, true), { "a", "c" } }, // in table order, each once
		{ make_key(Key::J, Key::NONE, Key::NONE, true), {} },
		{ make_pad_button(3, JoyButton::X, true), { "b" } },
		{ make_pad_button(3, JoyButton::Y, true), {} },
		{ make_action("b", true, 1.0f), { "b" } },
		{ make_action("zzz", true, 1.0f), {} },
	};
	for (const auto &c : cases) {
		map.get_candidate_actions(c.event, candidates);
		EXPECT_EQ(names(), c.expected) << String(c.event->as_text()).utf8().get_data();
	}
}
