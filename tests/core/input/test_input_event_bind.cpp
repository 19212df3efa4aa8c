#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/class_db.h"
#include "core/register_core_types.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

// Named, so the helpers cannot clash with those of files built alongside.
namespace input_event_bind_test {

// The event classes enter the class database through their rows of the core
// class table, as at start-up.
void register_event_classes() {
	for (size_t i = 0; i < CoreTypes::class_row_count(); i++) {
		const CoreTypes::ClassRow &row = CoreTypes::class_rows()[i];
		if (strncmp(row.name, "InputEvent", 10) == 0 && row.register_class != nullptr) {
			row.register_class(row.kind);
		}
	}
}

Ref<InputEvent> make(const char *p_class) {
	return Ref<InputEvent>(Object::cast_to<InputEvent>(ClassDB::instantiate(p_class)));
}

Variant call(const Ref<InputEvent> &p_event, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Callable::CallError error;
	const Variant result = p_event->callp(p_method, args.data(), int(args.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

class InputEventBindTest : public ::testing::Test {
protected:
	void SetUp() override { register_event_classes(); }
};

struct ClassCase {
	const char *name;
	const char *parent;
	bool creatable;
};

const ClassCase class_cases[] = {
    {"InputEvent", "Resource", false},
    {"InputEventFromWindow", "InputEvent", false},
    {"InputEventWithModifiers", "InputEventFromWindow", false},
    {"InputEventKey", "InputEventWithModifiers", true},
    {"InputEventShortcut", "InputEvent", true},
    {"InputEventMouse", "InputEventWithModifiers", false},
    {"InputEventMouseButton", "InputEventMouse", true},
    {"InputEventMouseMotion", "InputEventMouse", true},
    {"InputEventJoypadButton", "InputEvent", true},
    {"InputEventJoypadMotion", "InputEvent", true},
    {"InputEventScreenDrag", "InputEventFromWindow", true},
    {"InputEventScreenTouch", "InputEventFromWindow", true},
    {"InputEventAction", "InputEvent", true},
    {"InputEventGesture", "InputEventWithModifiers", false},
    {"InputEventMagnifyGesture", "InputEventGesture", true},
    {"InputEventPanGesture", "InputEventGesture", true},
    {"InputEventMIDI", "InputEvent", true},
};

TEST_F(InputEventBindTest, CreatableClassesAreMadeByNameAndAbstractOnesRefused) {
	for (const ClassCase &c : class_cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(ClassDB::get_parent_class(c.name), StringName(c.parent));
		EXPECT_EQ(ClassDB::can_instantiate(c.name), c.creatable);
		EXPECT_EQ(ClassDB::is_abstract(c.name), !c.creatable);
		ErrorCapture capture;
		Ref<InputEvent> event = make(c.name);
		if (c.creatable) {
			ASSERT_TRUE(event.is_valid());
			EXPECT_EQ(event->get_class(), String(c.name));
		} else {
			EXPECT_TRUE(event.is_null());
			EXPECT_GT(capture.count(), 0u);
		}
	}
}

TEST_F(InputEventBindTest, AKeyIsOfEveryAncestorClassOnly) {
	Ref<InputEvent> key = make("InputEventKey");
	ASSERT_TRUE(key.is_valid());
	for (const char *name : {"InputEventKey", "InputEventWithModifiers", "InputEventFromWindow", "InputEvent", "Resource", "RefCounted", "Object"}) {
		EXPECT_TRUE(key->is_class(name)) << name;
	}
	EXPECT_FALSE(key->is_class("InputEventMouse"));
}

struct PropertyCase {
	const char *owner;    // the class that registers the property
	const char *instance; // a creatable class that has it
	const char *name;
	Variant::Type type;
	PropertyHint hint;
	const char *hint_string;
	Variant value; // differs from the default
};

// Per owner class, in the order the class registers them. The caller keeps
// p_shortcut alive: a Variant made from the pointer holds no reference.
std::vector<PropertyCase> property_cases(const Ref<Shortcut> &p_shortcut) {
	const Vector2 v(3.5, -2);
	const PropertyHint none = PROPERTY_HINT_NONE;
	return {
	    {"InputEvent", "InputEventMIDI", "device", Variant::INT, none, "", 4},
	    {"InputEventFromWindow", "InputEventScreenTouch", "window_id", Variant::INT, none, "", 7},
	    {"InputEventWithModifiers", "InputEventKey", "command_or_control_autoremap", Variant::BOOL, none, "", true},
	    {"InputEventWithModifiers", "InputEventKey", "alt_pressed", Variant::BOOL, none, "", true},
	    {"InputEventWithModifiers", "InputEventMouseButton", "shift_pressed", Variant::BOOL, none, "", true},
	    {"InputEventWithModifiers", "InputEventPanGesture", "ctrl_pressed", Variant::BOOL, none, "", true},
	    {"InputEventWithModifiers", "InputEventKey", "meta_pressed", Variant::BOOL, none, "", true},
	    {"InputEventKey", "InputEventKey", "pressed", Variant::BOOL, none, "", true},
	    {"InputEventKey", "InputEventKey", "keycode", Variant::INT, none, "", int64_t(Key::A)},
	    {"InputEventKey", "InputEventKey", "physical_keycode", Variant::INT, none, "", int64_t(Key::B)},
	    {"InputEventKey", "InputEventKey", "key_label", Variant::INT, none, "", int64_t(Key::C)},
	    {"InputEventKey", "InputEventKey", "unicode", Variant::INT, none, "", 0x263A},
	    {"InputEventKey", "InputEventKey", "location", Variant::INT, PROPERTY_HINT_ENUM, "Unspecified,Left,Right", int64_t(KeyLocation::RIGHT)},
	    {"InputEventKey", "InputEventKey", "echo", Variant::BOOL, none, "", true},
	    {"InputEventMouse", "InputEventMouseMotion", "button_mask", Variant::INT, none, "", 5},
	    {"InputEventMouse", "InputEventMouseButton", "position", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventMouse", "InputEventMouseButton", "global_position", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventMouseButton", "InputEventMouseButton", "factor", Variant::FLOAT, none, "", 0.25},
	    {"InputEventMouseButton", "InputEventMouseButton", "button_index", Variant::INT, none, "", int64_t(MouseButton::RIGHT)},
	    {"InputEventMouseButton", "InputEventMouseButton", "canceled", Variant::BOOL, none, "", true},
	    {"InputEventMouseButton", "InputEventMouseButton", "pressed", Variant::BOOL, none, "", true},
	    {"InputEventMouseButton", "InputEventMouseButton", "double_click", Variant::BOOL, none, "", true},
	    {"InputEventMouseMotion", "InputEventMouseMotion", "tilt", Variant::VECTOR2, none, "", v},
	    {"InputEventMouseMotion", "InputEventMouseMotion", "pressure", Variant::FLOAT, none, "", 0.5},
	    {"InputEventMouseMotion", "InputEventMouseMotion", "pen_inverted", Variant::BOOL, none, "", true},
	    {"InputEventMouseMotion", "InputEventMouseMotion", "relative", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventMouseMotion", "InputEventMouseMotion", "screen_relative", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventMouseMotion", "InputEventMouseMotion", "velocity", Variant::VECTOR2, none, "suffix:px/s", v},
	    {"InputEventMouseMotion", "InputEventMouseMotion", "screen_velocity", Variant::VECTOR2, none, "suffix:px/s", v},
	    {"InputEventJoypadButton", "InputEventJoypadButton", "button_index", Variant::INT, none, "", int64_t(JoyButton::Y)},
	    {"InputEventJoypadButton", "InputEventJoypadButton", "pressure", Variant::FLOAT, none, "", 0.75},
	    {"InputEventJoypadButton", "InputEventJoypadButton", "pressed", Variant::BOOL, none, "", true},
	    {"InputEventJoypadMotion", "InputEventJoypadMotion", "axis", Variant::INT, none, "", int64_t(JoyAxis::RIGHT_X)},
	    {"InputEventJoypadMotion", "InputEventJoypadMotion", "axis_value", Variant::FLOAT, none, "", -0.75},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "index", Variant::INT, none, "", 2},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "tilt", Variant::VECTOR2, none, "", v},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "pressure", Variant::FLOAT, none, "", 0.5},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "pen_inverted", Variant::BOOL, none, "", true},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "position", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "relative", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "screen_relative", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "velocity", Variant::VECTOR2, none, "suffix:px/s", v},
	    {"InputEventScreenDrag", "InputEventScreenDrag", "screen_velocity", Variant::VECTOR2, none, "suffix:px/s", v},
	    {"InputEventScreenTouch", "InputEventScreenTouch", "index", Variant::INT, none, "", 3},
	    {"InputEventScreenTouch", "InputEventScreenTouch", "position", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventScreenTouch", "InputEventScreenTouch", "canceled", Variant::BOOL, none, "", true},
	    {"InputEventScreenTouch", "InputEventScreenTouch", "pressed", Variant::BOOL, none, "", true},
	    {"InputEventScreenTouch", "InputEventScreenTouch", "double_tap", Variant::BOOL, none, "", true},
	    {"InputEventAction", "InputEventAction", "action", Variant::STRING_NAME, PropertyHint(43), "show_builtin,loose_mode", StringName("jump")},
	    {"InputEventAction", "InputEventAction", "pressed", Variant::BOOL, none, "", true},
	    {"InputEventAction", "InputEventAction", "strength", Variant::FLOAT, PROPERTY_HINT_RANGE, "0,1,0.01", 0.5},
	    {"InputEventAction", "InputEventAction", "event_index", Variant::INT, PROPERTY_HINT_RANGE, "-1,31,1", 5},
	    {"InputEventGesture", "InputEventMagnifyGesture", "position", Variant::VECTOR2, none, "suffix:px", v},
	    {"InputEventMagnifyGesture", "InputEventMagnifyGesture", "factor", Variant::FLOAT, none, "", 1.5},
	    {"InputEventPanGesture", "InputEventPanGesture", "delta", Variant::VECTOR2, none, "", v},
	    {"InputEventMIDI", "InputEventMIDI", "channel", Variant::INT, none, "", 9},
	    {"InputEventMIDI", "InputEventMIDI", "message", Variant::INT, none, "", int64_t(MIDIMessage::NOTE_ON)},
	    {"InputEventMIDI", "InputEventMIDI", "pitch", Variant::INT, none, "", 60},
	    {"InputEventMIDI", "InputEventMIDI", "velocity", Variant::INT, none, "", 100},
	    {"InputEventMIDI", "InputEventMIDI", "instrument", Variant::INT, none, "", 12},
	    {"InputEventMIDI", "InputEventMIDI", "pressure", Variant::INT, none, "", 30},
	    {"InputEventMIDI", "InputEventMIDI", "controller_number", Variant::INT, none, "", 7},
	    {"InputEventMIDI", "InputEventMIDI", "controller_value", Variant::INT, none, "", 64},
	    {"InputEventShortcut", "InputEventShortcut", "shortcut", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Shortcut", Variant(p_shortcut.ptr())},
	};
}

TEST_F(InputEventBindTest, PropertiesAreDescribedAndSetAndReadBack) {
	Ref<Shortcut> shortcut = Ref<Shortcut>::instantiate();
	for (const PropertyCase &c : property_cases(shortcut)) {
		SCOPED_TRACE((String(c.owner) + "." + c.name).utf8().get_data());
		PropertyInfo info;
		ASSERT_TRUE(ClassDB::get_property_info(c.owner, c.name, &info, true));
		EXPECT_EQ(info.type, c.type);
		EXPECT_EQ(info.hint, c.hint);
		EXPECT_EQ(info.hint_string, String(c.hint_string));
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));

		Ref<InputEvent> event = make(c.instance);
		ASSERT_TRUE(event.is_valid());
		bool valid = false;
		EXPECT_NE(event->get(c.name, &valid), c.value);
		EXPECT_TRUE(valid);
		event->set(c.name, c.value, &valid);
		EXPECT_TRUE(valid);
		EXPECT_EQ(event->get(c.name), c.value);
	}
}

TEST_F(InputEventBindTest, EachClassListsItsOwnPropertiesInOrder) {
	const std::vector<PropertyCase> cases = property_cases(Ref<Shortcut>());
	for (const ClassCase &c : class_cases) {
		SCOPED_TRACE(c.name);
		Vector<String> expected;
		for (const PropertyCase &p : cases) {
			if (strcmp(p.owner, c.name) == 0) {
				expected.push_back(p.name);
			}
		}
		List<PropertyInfo> list;
		ClassDB::get_property_list(c.name, &list, true);
		Vector<String> names;
		for (const PropertyInfo &info : list) {
			names.push_back(info.name);
		}
		EXPECT_EQ(names, expected);
	}
}

TEST_F(InputEventBindTest, AKeyListsItsClassesRootFirstAndHidesTheUnsavedAutoremap) {
	Ref<InputEvent> key = make("InputEventKey");
	ASSERT_TRUE(key.is_valid());
	List<PropertyInfo> list;
	key->get_property_list(&list);
	Vector<String> categories;
	uint32_t autoremap_usage = 0;
	for (const PropertyInfo &info : list) {
		if (info.usage == PROPERTY_USAGE_CATEGORY && info.name.begins_with("InputEvent")) {
			categories.push_back(info.name);
		}
		if (info.name == "command_or_control_autoremap") {
			autoremap_usage = info.usage;
		}
	}
	const Vector<String> expected = {"InputEvent", "InputEventFromWindow", "InputEventWithModifiers", "InputEventKey"};
	EXPECT_EQ(categories, expected);
	// Off, the flag is shown but not saved.
	EXPECT_EQ(autoremap_usage, uint32_t(PROPERTY_USAGE_EDITOR));
}

TEST_F(InputEventBindTest, ClassConstantAndDefaultArguments) {
	bool found = false;
	EXPECT_EQ(ClassDB::get_integer_constant("InputEvent", "DEVICE_ID_EMULATION", &found), -1);
	EXPECT_TRUE(found);

	struct DefaultCase {
		const char *method;
		std::vector<Variant> defaults;
	};
	const DefaultCase cases[] = {
	    {"is_action", {false}},
	    {"is_action_pressed", {false, false}},
	    {"is_action_released", {false}},
	    {"get_action_strength", {false}},
	    {"is_match", {true}},
	    {"xformed_by", {Vector2()}},
	    {"accumulate", {}},
	};
	for (const DefaultCase &c : cases) {
		SCOPED_TRACE(c.method);
		MethodBind *bind = ClassDB::get_method("InputEvent", c.method);
		ASSERT_NE(bind, nullptr);
		ASSERT_EQ(bind->get_default_argument_count(), int(c.defaults.size()));
		const int first = bind->get_argument_count() - int(c.defaults.size());
		for (size_t i = 0; i < c.defaults.size(); i++) {
			EXPECT_EQ(bind->get_default_arg(first + int(i)), c.defaults[i]);
		}
	}
	EXPECT_FALSE(ClassDB::has_method("InputEvent", "get_action_raw_strength"));
}

Ref<InputEvent> key_a_with_ctrl() {
	Ref<InputEventKey> key = Ref<InputEventKey>::instantiate();
	key->set_keycode(Key::A);
	key->set_ctrl_pressed(true);
	key->set_pressed(true);
	return Ref<InputEvent>(key.ptr());
}

Ref<InputEvent> key_a_with_shift() {
	Ref<InputEventKey> key = Ref<InputEventKey>::instantiate();
	key->set_keycode(Key::A);
	key->set_shift_pressed(true);
	return Ref<InputEvent>(key.ptr());
}

Ref<InputEvent> key_b() {
	Ref<InputEventKey> key = Ref<InputEventKey>::instantiate();
	key->set_keycode(Key::B);
	return Ref<InputEvent>(key.ptr());
}

Ref<InputEvent> left_click() {
	Ref<InputEventMouseButton> button = Ref<InputEventMouseButton>::instantiate();
	button->set_button_index(MouseButton::LEFT);
	button->set_pressed(true);
	return Ref<InputEvent>(button.ptr());
}

Ref<InputEvent> left_click_with_ctrl() {
	Ref<InputEvent> button = left_click();
	Object::cast_to<InputEventWithModifiers>(button.ptr())->set_ctrl_pressed(true);
	return Ref<InputEvent>(button.ptr());
}

Ref<InputEvent> motion() {
	Ref<InputEventMouseMotion> moved = Ref<InputEventMouseMotion>::instantiate();
	moved->set_relative(Vector2(1, 2));
	return Ref<InputEvent>(moved.ptr());
}

Ref<InputEvent> note_on() {
	Ref<InputEventMIDI> midi = Ref<InputEventMIDI>::instantiate();
	midi->set_channel(3);
	midi->set_message(MIDIMessage::NOTE_ON);
	return Ref<InputEvent>(midi.ptr());
}

Ref<InputEvent> canceled_touch() {
	Ref<InputEventScreenTouch> touch = Ref<InputEventScreenTouch>::instantiate();
	touch->set_pressed(true);
	touch->set_canceled(true);
	return Ref<InputEvent>(touch.ptr());
}

struct CallCase {
	Ref<InputEvent> (*make)();
	const char *method;
	std::vector<Variant> args;
	Variant expected;
};

TEST_F(InputEventBindTest, MethodsAnswerThroughVariantCalls) {
	const int64_t shift_a = int64_t(Key::A) | int64_t(KeyModifierMask::SHIFT);
	const int64_t ctrl_mask = int64_t(KeyModifierMask::CTRL);
	const CallCase cases[] = {
	    {key_a_with_ctrl, "as_text", {}, "Ctrl+A"},
	    {key_a_with_ctrl, "is_match", {key_a_with_ctrl()}, true},
	    {key_a_with_ctrl, "is_match", {key_b()}, false},
	    {key_a_with_ctrl, "is_action_type", {}, true},
	    {key_a_with_ctrl, "is_pressed", {}, true},
	    {key_a_with_ctrl, "is_released", {}, false},
	    {key_a_with_ctrl, "get_modifiers_mask", {}, ctrl_mask},
	    {key_a_with_ctrl, "is_command_or_control_pressed", {}, true},
	    {key_a_with_shift, "get_keycode_with_modifiers", {}, shift_a},
	    {key_a_with_shift, "as_text_keycode", {}, "Shift+A"},
	    // Exact matching by default: the extra Ctrl counts.
	    {left_click, "is_match", {left_click_with_ctrl()}, false},
	    {left_click, "is_match", {left_click_with_ctrl(), false}, true},
	    {motion, "accumulate", {motion()}, true},
	    {motion, "accumulate", {key_b()}, false},
	    {motion, "is_action_type", {}, false},
	    {note_on, "as_text", {}, "MIDI Input on Channel=3 Message=9"},
	    {note_on, "get_message", {}, int64_t(MIDIMessage::NOTE_ON)},
	    {canceled_touch, "is_pressed", {}, false},
	    {canceled_touch, "is_canceled", {}, true},
	};
	for (const CallCase &c : cases) {
		SCOPED_TRACE(c.method);
		EXPECT_EQ(call(c.make(), c.method, c.args), c.expected);
	}
}

TEST_F(InputEventBindTest, AccumulateAndTransformThroughCalls) {
	Ref<InputEvent> moved = motion();
	ASSERT_EQ(call(moved, "accumulate", {motion()}), Variant(true));
	EXPECT_EQ(moved->get("relative"), Variant(Vector2(2, 4)));

	Ref<InputEvent> click = left_click();
	click->set("position", Vector2(1, 2));
	const Transform2D shift(0, Vector2(10, 20));
	struct XformCase {
		std::vector<Variant> args;
		Vector2 position;
	};
	const XformCase cases[] = {
	    {{shift}, Vector2(11, 22)},
	    {{shift, Vector2(1, 1)}, Vector2(12, 23)},
	};
	for (const XformCase &c : cases) {
		// The Variant holds the only reference to the new event.
		const Variant result = call(click, "xformed_by", c.args);
		Object *made = result;
		ASSERT_NE(made, nullptr);
		EXPECT_NE(made, click.ptr());
		EXPECT_EQ(made->get_class(), String("InputEventMouseButton"));
		EXPECT_EQ(made->get("position"), Variant(c.position));
	}
	EXPECT_EQ(click->get("position"), Variant(Vector2(1, 2)));
}

TEST_F(InputEventBindTest, ActionQueriesGoThroughTheActionMap) {
	InputMap map;
	map.add_action("jump");
	Ref<InputEventKey> bound = Ref<InputEventKey>::instantiate();
	bound->set_keycode(Key::SPACE);
	map.action_add_event("jump", Ref<InputEvent>(bound.ptr()));

	Ref<InputEventKey> echo = Ref<InputEventKey>::instantiate();
	echo->set_keycode(Key::SPACE);
	echo->set_pressed(true);
	echo->set_echo(true);
	const Ref<InputEvent> event(echo.ptr());

	const StringName jump("jump");
	EXPECT_EQ(call(event, "is_action", {jump}), Variant(true));
	EXPECT_EQ(call(key_b(), "is_action", {jump}), Variant(false));
	EXPECT_EQ(call(event, "is_action_pressed", {jump}), Variant(false));
	EXPECT_EQ(call(event, "is_action_pressed", {jump, true}), Variant(true));
	EXPECT_EQ(call(event, "get_action_strength", {jump}), Variant(1.0));
	EXPECT_EQ(call(event, "is_action_released", {jump}), Variant(false));
}

} // namespace input_event_bind_test
