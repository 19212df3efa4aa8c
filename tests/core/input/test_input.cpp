#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <thread>
#include <fstream>
#include <functional>
#include <iterator>

namespace {

int received = 0;

// Feeds a second event from another thread while the first is dispatched:
// the Input lock must not be held around the callback.
void dispatch_and_feed(const Ref<InputEvent> &p_event) {
	received++;
	if (p_event->get_device() == 1) {
		std::thread other([]() {
			Ref<InputEvent> second(memnew(InputEventMIDI));
			second->set_device(2);
			Input::get_singleton()->parse_input_event(second);
		});
		other.join();
	}
}

} // namespace

TEST(InputTest, IsTheSingletonForItsLifetime) {
	EXPECT_EQ(Input::get_singleton(), nullptr);
	{
		Input input;
		EXPECT_EQ(Input::get_singleton(), &input);
	}
	EXPECT_EQ(Input::get_singleton(), nullptr);
}

TEST(InputTest, ANullEventIsReported) {
	Input input;
	ErrorCapture capture;
	input.parse_input_event(Ref<InputEvent>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Required object \"rp_event\" is null.");
	EXPECT_EQ(capture.reports[0].function, "parse_input_event");
}

TEST(InputTest, DispatchRunsWithoutTheInputLock) {
	Input input;
	input.set_dispatch_callback(dispatch_and_feed);
	received = 0;
	Ref<InputEvent> first(memnew(InputEventMIDI));
	first->set_device(1);
	input.parse_input_event(first);
	EXPECT_EQ(received, 0); // buffered until the flush
	// The event fed during the dispatch is buffered and picked up by the running flush.
	input.flush_buffered_events();
	EXPECT_EQ(received, 2);
}

namespace {

struct ChangeCounter : public Object {
	int count = 0;
	void on_changed() { count++; }
};

Ref<InputEvent> as_event(Object *p_object) {
	return Ref<InputEvent>(Object::cast_to<InputEvent>(p_object));
}

template <typename T>
Ref<InputEvent> ev(const Ref<T> &p_event) {
	return as_event(p_event.ptr());
}

Ref<InputEventKey> key(Key p_keycode, bool p_pressed = true) {
	Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
	k->set_keycode(p_keycode);
	k->set_pressed(p_pressed);
	return k;
}

Ref<InputEventMouseButton> mouse_button(MouseButton p_button, bool p_pressed = true) {
	Ref<InputEventMouseButton> mb = Ref<InputEventMouseButton>::instantiate();
	mb->set_button_index(p_button);
	mb->set_pressed(p_pressed);
	return mb;
}

Ref<InputEventMouseMotion> motion(const Vector2 &p_relative, const Vector2 &p_position = Vector2()) {
	Ref<InputEventMouseMotion> mm = Ref<InputEventMouseMotion>::instantiate();
	mm->set_relative(p_relative);
	mm->set_position(p_position);
	return mm;
}

Ref<InputEventJoypadMotion> axis_event(JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> jm = Ref<InputEventJoypadMotion>::instantiate();
	jm->set_axis(p_axis);
	jm->set_axis_value(p_value);
	return jm;
}

} // namespace

TEST(InputEnumsTest, MouseButtonMasks) {
	const struct {
		MouseButton button;
		int64_t mask;
	} cases[] = {
		{ MouseButton::LEFT, 1 },
		{ MouseButton::RIGHT, 2 },
		{ MouseButton::MIDDLE, 4 },
		{ MouseButton::WHEEL_UP, 8 },
		{ MouseButton::WHEEL_RIGHT, 64 },
		{ MouseButton::XBUTTON1, int64_t(MouseButtonMask::MB_XBUTTON1) },
		{ MouseButton::XBUTTON2, 256 },
		// The last button a 32-bit flag holds: the sign bit, widened.
		{ MouseButton(32), int64_t(INT32_MIN) },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(int64_t(mouse_button_to_mask(c.button)), c.mask) << int(c.button);
	}
}

TEST(InputEnumsTest, ButtonsWithoutAFlagAreReported) {
	for (int button : { 0, -1, 33, 40 }) {
		ErrorCapture capture;
		EXPECT_EQ(int64_t(mouse_button_to_mask(MouseButton(button))), 0) << button;
		ASSERT_EQ(capture.count(), 1u) << button;
	}
	ErrorCapture capture;
	mouse_button_to_mask(MouseButton::NONE);
	EXPECT_EQ(capture.reports[0].error, "Condition \"button == MouseButton::NONE\" is true. Returning: MouseButtonMask::NONE");
}

TEST(InputEnumsTest, KeyMasksSplitACodeWithModifiers) {
	const uint32_t code = uint32_t(Key::A) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(KeyModifierMask::CTRL);
	EXPECT_EQ(code & uint32_t(KeyModifierMask::CODE_MASK), uint32_t(Key::A));
	EXPECT_EQ(code & uint32_t(KeyModifierMask::MODIFIER_MASK), uint32_t(KeyModifierMask::SHIFT) | uint32_t(KeyModifierMask::CTRL));
	EXPECT_EQ(uint32_t(Key::UNKNOWN), uint32_t(KeyModifierMask::CODE_MASK));
}

TEST(InputEventTest, PressedAndCanceledFlags) {
	Ref<InputEventMouseButton> mb = mouse_button(MouseButton::LEFT, true);
	mb->set_canceled(true);
	EXPECT_FALSE(mb->is_pressed());
	EXPECT_FALSE(mb->is_released());
	EXPECT_TRUE(mb->is_canceled());
	mb->set_canceled(false);
	mb->set_pressed(false);
	EXPECT_TRUE(mb->is_released());
}

TEST(InputEventTest, AutoremapFoldsIntoControl) {
	Ref<InputEventKey> k = key(Key::S);
	k->set_meta_pressed(true);
	k->set_command_or_control_autoremap(true);
	EXPECT_TRUE(k->is_ctrl_pressed());
	EXPECT_FALSE(k->is_meta_pressed());
	EXPECT_EQ(int64_t(k->get_modifiers_mask()), int64_t(KeyModifierMask::CTRL));
	EXPECT_EQ(uint32_t(k->get_keycode_with_modifiers()), uint32_t(Key::S) | uint32_t(KeyModifierMask::CTRL));
	{
		ErrorCapture capture;
		k->set_meta_pressed(true);
		k->set_ctrl_pressed(false);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].message, "Command or Control autoremapping is enabled, cannot set Meta directly!");
		EXPECT_EQ(capture.reports[1].message, "Command or Control autoremapping is enabled, cannot set Control directly!");
	}
	EXPECT_FALSE(k->is_meta_pressed());
	EXPECT_TRUE(k->is_ctrl_pressed());
	k->set_command_or_control_autoremap(false);
	EXPECT_FALSE(k->is_ctrl_pressed());
}

TEST(InputEventTest, AutoremapToItsValueNotifiesNothing) {
	Ref<InputEventKey> k = key(Key::S);
	ChangeCounter counter;
	k->connect_changed(callable_mp(&counter, &ChangeCounter::on_changed));
	k->set_command_or_control_autoremap(false);
	EXPECT_EQ(counter.count, 0);
	k->set_command_or_control_autoremap(true);
	EXPECT_EQ(counter.count, 1);
	k->set_shift_pressed(true);
	EXPECT_EQ(counter.count, 2);
	k->disconnect_changed(callable_mp(&counter, &ChangeCounter::on_changed));
}

TEST(InputEventTest, Texts) {
	const auto with_mods = [](Ref<InputEventKey> p_key, bool p_ctrl, bool p_alt, bool p_shift, bool p_meta) {
		p_key->set_ctrl_pressed(p_ctrl);
		p_key->set_alt_pressed(p_alt);
		p_key->set_shift_pressed(p_shift);
		p_key->set_meta_pressed(p_meta);
		return p_key;
	};
	const auto physical = [](Key p_code) {
		Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
		k->set_physical_keycode(p_code);
		return k;
	};
	const auto label = [](Key p_code) {
		Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
		k->set_key_label(p_code);
		return k;
	};
	const auto double_click = []() {
		Ref<InputEventMouseButton> mb = mouse_button(MouseButton::LEFT);
		mb->set_double_click(true);
		mb->set_ctrl_pressed(true);
		return mb;
	};
	const auto touch = []() {
		Ref<InputEventScreenTouch> st = Ref<InputEventScreenTouch>::instantiate();
		st->set_pressed(true);
		st->set_position(Vector2(100, 200));
		return st;
	};
	const auto joy_button = [](int p_index, float p_pressure) {
		Ref<InputEventJoypadButton> jb = Ref<InputEventJoypadButton>::instantiate();
		jb->set_button_index(JoyButton(p_index));
		jb->set_pressure(p_pressure);
		return jb;
	};
	const auto midi = []() {
		Ref<InputEventMIDI> m = Ref<InputEventMIDI>::instantiate();
		m->set_channel(2);
		m->set_message(MIDIMessage::NOTE_ON);
		return m;
	};
	const struct {
		std::function<Ref<InputEvent>()> make;
		const char *text;
	} cases[] = {
		{ [&] { return as_event(with_mods(key(Key::A), true, true, true, true).ptr()); }, "Ctrl+Alt+Shift+Windows+A" },
		{ [&] { return as_event(with_mods(key(Key::ESCAPE), false, false, true, false).ptr()); }, "Shift+Escape" },
		{ [&] { return as_event(physical(Key::ESCAPE).ptr()); }, "Escape" },
		{ [&] { return as_event(physical(Key::A).ptr()); }, "A - Physical" },
		{ [&] { return as_event(label(Key::A).ptr()); }, "A - Unicode" },
		{ [&] { return as_event(Ref<InputEventKey>::instantiate().ptr()); }, "(unset)" },
		{ [&] { return as_event(double_click().ptr()); }, "Ctrl+Left Mouse Button (Double Click)" },
		{ [&] { return as_event(mouse_button(MouseButton(10)).ptr()); }, "Button #10" },
		{ [&] { return as_event(mouse_button(MouseButton::WHEEL_DOWN).ptr()); }, "Mouse Wheel Down" },
		{ [&] { return as_event(Ref<InputEventJoypadMotion>::instantiate().ptr()); }, "Joypad Motion on Axis 0 (Left Stick X-Axis, Joystick 0 X-Axis) with Value 0.00" },
		{ [&] { return as_event(axis_event(JoyAxis::INVALID, -0.5f).ptr()); }, "Joypad Motion on Axis -1 (Unknown Joypad Axis) with Value -0.50" },
		{ [&] { return as_event(joy_button(0, 0.5f).ptr()); }, "Joypad Button 0 (Bottom Action, Sony Cross, Xbox A, Nintendo B), Pressure: 0.5" },
		{ [&] { return as_event(joy_button(21, 0).ptr()); }, "Joypad Button 21" },
		{ [&] { return as_event(touch().ptr()); }, "Screen touched at ((100.0, 200.0)) with 0 touch points" },
		{ [&] { return as_event(Ref<InputEventPanGesture>::instantiate().ptr()); }, "Pan Gesture at ((0.0, 0.0)) with delta ((0.0, 0.0))" },
		{ [&] { return as_event(midi().ptr()); }, "MIDI Input on Channel=2 Message=9" },
	};
	for (const auto &c : cases) {
		Ref<InputEvent> event = c.make();
		ASSERT_TRUE(event.is_valid()) << c.text;
		EXPECT_EQ(event->as_text(), String(c.text));
	}
}

TEST(InputEventTest, DebugTexts) {
	Ref<InputEventKey> euro = Ref<InputEventKey>::instantiate();
	euro->set_unicode(0x20AC);
	Ref<InputEventMIDI> note = Ref<InputEventMIDI>::instantiate();
	note->set_message(MIDIMessage::NOTE_ON);
	note->set_channel(2);
	note->set_pitch(60);
	note->set_velocity(100);
	Ref<InputEventMouseMotion> held = Ref<InputEventMouseMotion>::instantiate();
	held->set_button_mask(int64_t(MouseButtonMask::LEFT) | int64_t(MouseButtonMask::RIGHT));
	Ref<InputEventAction> accept = Ref<InputEventAction>::instantiate();
	accept->set_action("ui_accept");
	accept->set_pressed(true);

	const struct {
		Ref<InputEvent> event;
		const char *text;
	} cases[] = {
		{ as_event(euro.ptr()), "InputEventKey: keycode=U+20ac (\u20ac), mods=none, physical=false, location=unspecified, pressed=false, echo=false" },
		{ as_event(mouse_button(MouseButton::LEFT).ptr()), "InputEventMouseButton: button_index=1 (Left Mouse Button), mods=none, pressed=true, canceled=false, position=((0.0, 0.0)), button_mask=0, double_click=false" },
		{ as_event(held.ptr()), "InputEventMouseMotion: button_mask=3 (Left Mouse Button) (Right Mouse Button), position=((0.0, 0.0)), relative=((0.0, 0.0)), velocity=((0.0, 0.0)), pressure=0.00, tilt=((0.0, 0.0)), pen_inverted=(false)" },
		{ as_event(Ref<InputEventJoypadButton>::instantiate().ptr()), "InputEventJoypadButton: button_index=0, pressed=false, pressure=0.00" },
		{ as_event(Ref<InputEventMagnifyGesture>::instantiate().ptr()), "InputEventMagnifyGesture: factor=1.00, position=((0.0, 0.0))" },
		{ as_event(Ref<InputEventScreenTouch>::instantiate().ptr()), "InputEventScreenTouch: index=0, pressed=false, canceled=false, position=((0.0, 0.0)), double_tap=false" },
		{ as_event(note.ptr()), "InputEventMIDI: Note On: channel=2, pitch=60, velocity=100" },
		{ as_event(accept.ptr()), "InputEventAction: action=\"ui_accept\", pressed=true" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.event->to_string(), String::utf8(c.text));
	}
}

TEST(InputEventTest, KeyMatchingForActions) {
	Ref<InputEventKey> ctrl_s = key(Key::S);
	ctrl_s->set_ctrl_pressed(true);
	Ref<InputEventKey> left_shift = Ref<InputEventKey>::instantiate();
	left_shift->set_physical_keycode(Key::SHIFT);
	left_shift->set_location(KeyLocation::LEFT);

	const auto incoming = [](Key p_code, bool p_pressed, bool p_ctrl, bool p_shift) {
		Ref<InputEventKey> k = key(p_code, p_pressed);
		k->set_ctrl_pressed(p_ctrl);
		k->set_shift_pressed(p_shift);
		return k;
	};
	const auto physical_at = [](KeyLocation p_location) {
		Ref<InputEventKey> k = Ref<InputEventKey>::instantiate();
		k->set_physical_keycode(Key::SHIFT);
		k->set_location(p_location);
		k->set_pressed(true);
		return k;
	};
	const struct {
		Ref<InputEventKey> stored;
		Ref<InputEventKey> event;
		bool exact;
		bool match;
		bool pressed;
	} cases[] = {
		{ ctrl_s, incoming(Key::S, true, true, true), false, true, true },
		{ ctrl_s, incoming(Key::S, true, true, true), true, false, false },
		{ ctrl_s, incoming(Key::S, true, false, false), false, false, false },
		// Releasing the modifiers first still releases the action.
		{ ctrl_s, incoming(Key::S, false, false, false), false, true, false },
		{ ctrl_s, incoming(Key::S, false, false, false), true, false, false },
		{ ctrl_s, incoming(Key::D, true, true, false), false, false, false },
		{ left_shift, physical_at(KeyLocation::LEFT), false, true, true },
		{ left_shift, physical_at(KeyLocation::RIGHT), false, false, false },
	};
	int i = 0;
	for (const auto &c : cases) {
		bool pressed = false;
		float strength = -1.0f;
		float raw = -1.0f;
		EXPECT_EQ(c.stored->match_for_action(ev(c.event), c.exact, 0.5f, &pressed, &strength, &raw), c.match) << i;
		if (c.match) {
			EXPECT_EQ(pressed, c.pressed) << i;
			EXPECT_EQ(strength, c.pressed ? 1.0f : 0.0f) << i;
			EXPECT_EQ(raw, strength) << i;
		} else {
			EXPECT_EQ(strength, -1.0f) << i; // outputs untouched
		}
		i++;
	}
	// Without a stored location any side matches.
	left_shift->set_location(KeyLocation::UNSPECIFIED);
	EXPECT_TRUE(left_shift->match_for_action(ev(physical_at(KeyLocation::RIGHT)), false, 0, nullptr, nullptr, nullptr));
	// A key never matches another class.
	EXPECT_FALSE(ctrl_s->match_for_action(ev(mouse_button(MouseButton::LEFT)), false, 0, nullptr, nullptr, nullptr));
}

TEST(InputEventTest, KeyCreateReference) {
	Ref<InputEventKey> plain = InputEventKey::create_reference(Key::S | KeyModifierMask::SHIFT | KeyModifierMask::ALT);
	EXPECT_EQ(plain->get_keycode(), Key::S);
	EXPECT_EQ(plain->get_unicode(), char32_t('S'));
	EXPECT_TRUE(plain->is_shift_pressed());
	EXPECT_TRUE(plain->is_alt_pressed());

	Ref<InputEventKey> escape = InputEventKey::create_reference(Key::ESCAPE, true);
	EXPECT_EQ(escape->get_physical_keycode(), Key::ESCAPE);
	EXPECT_EQ(escape->get_keycode(), Key::NONE);
	EXPECT_EQ(escape->get_unicode(), char32_t(0));

	ErrorCapture capture;
	Ref<InputEventKey> mixed = InputEventKey::create_reference(Key::S | KeyModifierMask::CMD_OR_CTRL | KeyModifierMask::CTRL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
	EXPECT_TRUE(mixed->is_command_or_control_autoremap());
	EXPECT_TRUE(mixed->is_ctrl_pressed());
	EXPECT_FALSE(mixed->is_meta_pressed());
}

TEST(InputEventTest, JoypadMotionMatching) {
	const struct {
		float stored;
		float incoming;
		float deadzone;
		bool exact;
		bool match;
		bool pressed;
		float strength;
		float raw;
	} cases[] = {
		{ -1.0f, 0.8f, 0.2f, false, true, false, 0.0f, 0.0f },
		{ -1.0f, 0.8f, 0.2f, true, false, false, 0, 0 },
		{ 1.0f, 0.0f, 0.0f, false, true, true, 0.0f, 0.0f },
		{ -1.0f, 0.0f, 0.0f, true, false, false, 0, 0 },
		{ 1.0f, 1.0f, 1.0f, false, true, true, 1.0f, 1.0f },
		{ 1.0f, 0.99f, 1.0f, false, true, false, 0.0f, 0.99f },
		{ 1.0f, 0.75f, 0.5f, false, true, true, 0.5f, 0.75f },
		{ 1.0f, 1.5f, 0.2f, false, true, true, 1.0f, 1.5f },
		{ -1.0f, -0.6f, 0.2f, true, true, true, 0.5f, 0.6f },
	};
	int i = 0;
	for (const auto &c : cases) {
		Ref<InputEventJoypadMotion> stored = axis_event(JoyAxis::LEFT_X, c.stored);
		bool pressed = false;
		float strength = -1;
		float raw = -1;
		ASSERT_EQ(stored->match_for_action(ev(axis_event(JoyAxis::LEFT_X, c.incoming)), c.exact, c.deadzone, &pressed, &strength, &raw), c.match) << i;
		if (c.match) {
			EXPECT_EQ(pressed, c.pressed) << i;
			EXPECT_FLOAT_EQ(strength, c.strength) << i;
			EXPECT_FLOAT_EQ(raw, c.raw) << i;
		}
		i++;
	}
	EXPECT_FALSE(axis_event(JoyAxis::LEFT_X, 1).ptr()->match_for_action(ev(axis_event(JoyAxis::LEFT_Y, 1)), false, 0, nullptr, nullptr, nullptr));
}

TEST(InputEventTest, JoypadAxisRange) {
	Ref<InputEventJoypadMotion> jm = Ref<InputEventJoypadMotion>::instantiate();
	jm->set_axis(JoyAxis::MAX);
	EXPECT_EQ(jm->get_axis(), JoyAxis::MAX);
	jm->set_axis(JoyAxis::INVALID);
	EXPECT_EQ(jm->get_axis(), JoyAxis::INVALID);
	ErrorCapture capture;
	jm->set_axis(JoyAxis(11));
	jm->set_axis(JoyAxis(-2));
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(jm->get_axis(), JoyAxis::INVALID);
	// Pressed follows the magnitude from 0.5.
	jm->set_axis_value(-0.5f);
	EXPECT_TRUE(jm->is_pressed());
	jm->set_axis_value(0.49f);
	EXPECT_FALSE(jm->is_pressed());
}

TEST(InputEventTest, MouseMotionAccumulates) {
	Ref<InputEventMouseMotion> first = motion(Vector2(1, 0));
	EXPECT_TRUE(first->accumulate(ev(motion(Vector2(2, 0)))));
	Ref<InputEventMouseMotion> last = motion(Vector2(3, 1), Vector2(7, 8));
	last->set_device(5); // devices are not compared
	EXPECT_TRUE(first->accumulate(ev(last)));
	EXPECT_EQ(first->get_relative(), Vector2(6, 1));
	EXPECT_EQ(first->get_position(), Vector2(7, 8));

	const std::function<void(InputEventMouseMotion *)> breakers[] = {
		[](InputEventMouseMotion *p) { p->set_window_id(2); },
		[](InputEventMouseMotion *p) { p->set_button_mask(MouseButtonMask::LEFT); },
		[](InputEventMouseMotion *p) { p->set_shift_pressed(true); },
		[](InputEventMouseMotion *p) { p->set_meta_pressed(true); },
	};
	for (const auto &breaker : breakers) {
		Ref<InputEventMouseMotion> other = motion(Vector2(1, 1));
		breaker(other.ptr());
		EXPECT_FALSE(first->accumulate(ev(other)));
	}
	EXPECT_EQ(first->get_relative(), Vector2(6, 1));
	EXPECT_FALSE(first->accumulate(ev(mouse_button(MouseButton::LEFT))));
}

TEST(InputEventTest, ScreenDragAccumulatesPerFinger) {
	Ref<InputEventScreenDrag> a = Ref<InputEventScreenDrag>::instantiate();
	a->set_relative(Vector2(1, 2));
	Ref<InputEventScreenDrag> b = Ref<InputEventScreenDrag>::instantiate();
	b->set_relative(Vector2(3, 4));
	b->set_position(Vector2(9, 9));
	b->set_velocity(Vector2(5, 5));
	Ref<InputEventScreenDrag> other_finger = Ref<InputEventScreenDrag>::instantiate();
	other_finger->set_index(1);
	EXPECT_FALSE(a->accumulate(ev(other_finger)));
	EXPECT_TRUE(a->accumulate(ev(b)));
	EXPECT_EQ(a->get_relative(), Vector2(4, 6));
	EXPECT_EQ(a->get_position(), Vector2(9, 9));
	EXPECT_EQ(a->get_velocity(), Vector2(5, 5));
}

TEST(InputEventTest, TransformsMakeNewEvents) {
	const Transform2D scale_and_move(Vector2(2, 0), Vector2(0, 2), Vector2(10, 0));
	Ref<InputEventMouseMotion> mm = motion(Vector2(1, 1), Vector2(5, 5));
	mm->set_velocity(Vector2(3, 0));
	mm->set_screen_relative(Vector2(1, 1));
	mm->set_global_position(Vector2(4, 4));
	mm->set_alt_pressed(true);
	mm->set_meta("tag", 7);
	Ref<InputEventMouseMotion> moved = Ref<InputEventMouseMotion>(Object::cast_to<InputEventMouseMotion>(mm->xformed_by(scale_and_move, Vector2(1, 1)).ptr()));
	ASSERT_TRUE(moved.is_valid());
	EXPECT_NE(moved.ptr(), mm.ptr());
	EXPECT_EQ(moved->get_position(), Vector2(22, 12));
	EXPECT_EQ(moved->get_relative(), Vector2(2, 2));
	EXPECT_EQ(moved->get_velocity(), Vector2(6, 0));
	EXPECT_EQ(moved->get_screen_relative(), Vector2(1, 1));
	EXPECT_EQ(moved->get_global_position(), Vector2(4, 4));
	EXPECT_TRUE(moved->is_alt_pressed());
	EXPECT_EQ(int(moved->get_meta("tag")), 7);
	EXPECT_EQ(mm->get_position(), Vector2(5, 5));

	Ref<InputEventPanGesture> pan = Ref<InputEventPanGesture>::instantiate();
	pan->set_position(Vector2(5, 5));
	pan->set_delta(Vector2(3, 4));
	pan->set_device(2);
	Ref<InputEventPanGesture> panned = Ref<InputEventPanGesture>(Object::cast_to<InputEventPanGesture>(pan->xformed_by(scale_and_move, Vector2(1, 1)).ptr()));
	ASSERT_TRUE(panned.is_valid());
	EXPECT_EQ(panned->get_position(), Vector2(22, 12));
	EXPECT_EQ(panned->get_delta(), Vector2(3, 4));
	EXPECT_EQ(panned->get_device(), 2);

	// Classes without a transform of their own give the same event back.
	Ref<InputEventKey> k = key(Key::A);
	EXPECT_EQ(k->xformed_by(scale_and_move).ptr(), k.ptr());
}

TEST(InputEventTest, ActionEventStrengthAndShortcutEvent) {
	Ref<InputEventAction> act = Ref<InputEventAction>::instantiate();
	EXPECT_EQ(act->get_strength(), 1.0f);
	EXPECT_EQ(act->get_event_index(), -1);
	act->set_strength(1.5f);
	EXPECT_EQ(act->get_strength(), 1.0f);
	act->set_strength(-0.2f);
	EXPECT_EQ(act->get_strength(), 0.0f);

	Ref<InputEventShortcut> ies = Ref<InputEventShortcut>::instantiate();
	EXPECT_TRUE(ies->is_pressed());
	ErrorCapture capture;
	EXPECT_EQ(ies->as_text(), "None");
	EXPECT_EQ(ies->to_string(), "None");
	EXPECT_EQ(capture.count(), 2u);
}

TEST(ShortcutTest, MatchesItsEventsExactlyAndItsOwnEvent) {
	Ref<Shortcut> shortcut = Ref<Shortcut>::instantiate();
	EXPECT_EQ(shortcut->get_as_text(), "None");
	Ref<InputEventKey> ctrl_s = key(Key::S);
	ctrl_s->set_ctrl_pressed(true);
	Array events;
	events.push_back(Variant());
	events.push_back(ctrl_s);
	shortcut->set_events(events);
	EXPECT_TRUE(shortcut->has_valid_event());
	EXPECT_EQ(shortcut->get_as_text(), "Ctrl+S");

	Ref<InputEventKey> plain_s = key(Key::S);
	EXPECT_FALSE(shortcut->matches_event(ev(plain_s)));
	plain_s->set_ctrl_pressed(true);
	EXPECT_TRUE(shortcut->matches_event(ev(plain_s)));
	EXPECT_FALSE(shortcut->matches_event(Ref<InputEvent>()));

	Ref<InputEventShortcut> ies = Ref<InputEventShortcut>::instantiate();
	ies->set_shortcut(shortcut);
	EXPECT_TRUE(shortcut->matches_event(ev(ies)));
	EXPECT_EQ(ies->as_text(), "Input Event with Shortcut=Ctrl+S");

	// A shortcut cannot hold a shortcut event.
	ErrorCapture capture;
	Array nested;
	nested.push_back(ies);
	shortcut->set_events(nested);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot set a shortcut event to an instance of InputEventShortcut.");
	EXPECT_EQ(shortcut->get_as_text(), "Ctrl+S");
}

namespace {

// An action map and an Input for one test; events dispatched are recorded.
struct InputWorld {
	InputMap map;
	Input input;
	static inline std::vector<Ref<InputEvent>> *dispatched = nullptr;
	std::vector<Ref<InputEvent>> events;

	static void record(const Ref<InputEvent> &p_event) {
		if (dispatched != nullptr) {
			dispatched->push_back(p_event);
		}
	}

	InputWorld() {
		dispatched = &events;
		input.set_dispatch_callback(record);
	}
	~InputWorld() { dispatched = nullptr; }

	// Parses, then flushes as the display server does once per frame.
	void feed(const Ref<InputEvent> &p_event) {
		input.parse_input_event(p_event);
		input.flush_buffered_events();
	}
	void frame(uint64_t p_process, uint64_t p_physics = 0, bool p_in_physics = false) {
		input.set_frame_counters(p_physics, p_process, p_in_physics);
	}
};

Ref<InputEventKey> key_event(Key p_code, bool p_pressed, bool p_echo = false) {
	Ref<InputEventKey> k = key(p_code, p_pressed);
	k->set_echo(p_echo);
	return k;
}

Ref<InputEventJoypadMotion> pad_axis(int p_device, JoyAxis p_axis, float p_value) {
	Ref<InputEventJoypadMotion> jm = axis_event(p_axis, p_value);
	jm->set_device(p_device);
	return jm;
}

Ref<InputEventJoypadButton> pad_button(int p_device, JoyButton p_button, bool p_pressed) {
	Ref<InputEventJoypadButton> jb = Ref<InputEventJoypadButton>::instantiate();
	jb->set_button_index(p_button);
	jb->set_device(p_device);
	jb->set_pressed(p_pressed);
	return jb;
}

Ref<InputEventAction> action_event(const StringName &p_action, bool p_pressed, float p_strength = 1.0f) {
	Ref<InputEventAction> a = Ref<InputEventAction>::instantiate();
	a->set_action(p_action);
	a->set_pressed(p_pressed);
	a->set_strength(p_strength);
	return a;
}

uint64_t fake_now_us = 0;
uint64_t fake_ticks() {
	return fake_now_us;
}

} // namespace

TEST(InputMapTest, ActionsAndEvents) {
	InputMap map;
	map.add_action("jump");
	EXPECT_FLOAT_EQ(map.action_get_deadzone("jump"), 0.2f);
	map.action_add_event("jump", ev(key(Key::SPACE)));
	map.action_add_event("jump", ev(key(Key::SPACE))); // already bound: nothing
	EXPECT_EQ(map.find_action_events("jump")->size(), 1);
	EXPECT_TRUE(map.action_has_event("jump", ev(key(Key::SPACE))));
	{
		ErrorCapture capture;
		map.add_action("jump", 0.9f);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "InputMap already has action \"jump\".");
		EXPECT_FLOAT_EQ(map.action_get_deadzone("jump"), 0.2f);
	}
	EXPECT_TRUE(map.action_get_events("nothing").is_empty());
	EXPECT_EQ(map.find_action_events("nothing"), nullptr);
	map.action_erase_event("jump", ev(key(Key::SPACE)));
	EXPECT_TRUE(map.find_action_events("jump")->is_empty());

	// Scripts calling add_action with one argument get the float 0.2.
	ClassDB::register_class<InputMap>();
	MethodBind *bind = ClassDB::get_method("InputMap", "add_action");
	ASSERT_NE(bind, nullptr);
	ASSERT_EQ(bind->get_default_arguments().size(), 1);
	EXPECT_EQ(double(bind->get_default_arguments()[0]), 0.20000000298023224);
}

TEST(InputMapTest, DevicesAndEventIndices) {
	InputMap map;
	map.add_action("act");
	Ref<InputEventKey> a_on_2 = key(Key::A);
	a_on_2->set_device(2);
	Ref<InputEventKey> b_any = key(Key::B);
	b_any->set_device(-1);
	map.action_add_event("act", ev(a_on_2));
	map.action_add_event("act", ev(b_any));

	const struct {
		Key code;
		int device;
		int index;
	} cases[] = {
		{ Key::B, 0, 1 }, // the skipped A still counts
		{ Key::A, 2, 0 },
		{ Key::A, 3, -1 },
		{ Key::B, 7, 1 },
	};
	for (const auto &c : cases) {
		Ref<InputEventKey> k = key(c.code);
		k->set_device(c.device);
		EXPECT_EQ(map.event_action_index(ev(k), "act"), c.index) << int(c.code) << " " << c.device;
	}

	// An action event is its action whatever is bound.
	int index = 0;
	float strength = 0;
	EXPECT_TRUE(map.event_get_action_status(ev(action_event("act", true, 0.3f)), "act", true, nullptr, &strength, nullptr, &index));
	EXPECT_FLOAT_EQ(strength, 0.3f);
	EXPECT_EQ(index, 2);
	EXPECT_TRUE(map.event_get_action_status(ev(action_event("act", false, 0.3f)), "act", false, nullptr, &strength));
	EXPECT_EQ(strength, 0.0f);
}

TEST(InputMapTest, MissingActionsSuggestTheClosestName) {
	InputMap map;
	EXPECT_EQ(map.missing_action_message("jump"), "The InputMap action \"jump\" doesn't exist.");
	map.add_action("jumb");
	map.add_action("jamp");
	map.add_action("x");
	const struct {
		const char *asked;
		const char *message;
	} cases[] = {
		{ "jump", "The InputMap action \"jump\" doesn't exist. Did you mean \"jumb\"?" },
		{ "qqqq", "The InputMap action \"qqqq\" doesn't exist." },
		{ "y", "The InputMap action \"y\" doesn't exist." },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(map.missing_action_message(c.asked), String(c.message));
	}
	ErrorCapture capture;
	EXPECT_EQ(map.action_get_deadzone("jump"), 0.0f);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!input_map.has(p_action)\" is true. Returning: 0.0f");
}

TEST(InputMapTest, DescriptionsListKeysOnly) {
	InputMap map;
	map.add_action("pads");
	map.action_add_event("pads", ev(pad_button(-1, JoyButton::A, false)));
	EXPECT_EQ(map.get_action_description("pads"), "Action has no bound inputs");
	map.add_action("keys");
	map.action_add_event("keys", ev(key(Key::A)));
	map.action_add_event("keys", ev(mouse_button(MouseButton::LEFT)));
	map.action_add_event("keys", ev(key(Key::B)));
	EXPECT_EQ(map.get_action_description("keys"), "A or B");
}

TEST(InputActionTest, KeysFrameByFrame) {
	InputWorld w;
	w.map.add_action("jump");
	w.map.action_add_event("jump", ev(key(Key::SPACE)));
	w.map.action_add_event("jump", ev(key(Key::ENTER)));

	const struct {
		uint64_t frame;
		Ref<InputEvent> event; // null: only the frame moves on
		bool pressed;
		bool just_pressed;
		bool just_released;
	} steps[] = {
		{ 1, ev(key_event(Key::SPACE, true)), true, true, false },
		{ 2, Ref<InputEvent>(), true, false, false },
		{ 2, ev(key_event(Key::ENTER, true)), true, false, false }, // already held: no new press
		{ 3, ev(key_event(Key::SPACE, false)), true, false, false },
		{ 4, ev(key_event(Key::ENTER, false)), false, false, true },
		{ 5, Ref<InputEvent>(), false, false, false },
		{ 6, ev(key_event(Key::SPACE, true, true)), true, true, false }, // echoes count for actions
		{ 6, ev(key_event(Key::SPACE, false)), false, true, true },
	};
	int i = 0;
	for (const auto &s : steps) {
		w.frame(s.frame);
		if (s.event.is_valid()) {
			w.feed(s.event);
		}
		EXPECT_EQ(w.input.is_action_pressed("jump"), s.pressed) << i;
		EXPECT_EQ(w.input.is_action_just_pressed("jump"), s.just_pressed) << i;
		EXPECT_EQ(w.input.is_action_just_released("jump"), s.just_released) << i;
		EXPECT_EQ(w.input.get_action_strength("jump"), s.pressed ? 1.0f : 0.0f) << i;
		i++;
	}
	// An echo does not change the held keys.
	EXPECT_FALSE(w.input.is_key_pressed(Key::SPACE));
	w.feed(ev(key_event(Key::SPACE, true, true)));
	EXPECT_FALSE(w.input.is_key_pressed(Key::SPACE));
}

TEST(InputActionTest, LegacyJustPressedNeedsTheActionHeld) {
	InputWorld w;
	w.input.set_legacy_just_pressed_behavior(true);
	w.map.add_action("jump");
	w.map.action_add_event("jump", ev(key(Key::SPACE)));
	w.frame(1);
	w.feed(ev(key_event(Key::SPACE, true)));
	w.feed(ev(key_event(Key::SPACE, false)));
	EXPECT_FALSE(w.input.is_action_just_pressed("jump"));
	EXPECT_TRUE(w.input.is_action_just_released("jump"));
}

TEST(InputActionTest, PhysicsStepsSeeThePressOnce) {
	InputWorld w;
	w.map.add_action("jump");
	w.map.action_add_event("jump", ev(key(Key::SPACE)));
	w.frame(10, 4, false);
	w.feed(ev(key_event(Key::SPACE, true)));
	const struct {
		uint64_t physics;
		bool in_physics;
		bool just_pressed;
	} checks[] = {
		{ 4, false, true }, // the process part of the same frame
		{ 5, true, true },  // the next physics step to begin
		{ 6, true, false },
	};
	for (const auto &c : checks) {
		w.frame(10, c.physics, c.in_physics);
		EXPECT_EQ(w.input.is_action_just_pressed("jump"), c.just_pressed) << c.physics;
	}
}

TEST(InputActionTest, ModifiersAndExactMatches) {
	InputWorld w;
	w.map.add_action("save");
	Ref<InputEventKey> ctrl_s = key(Key::S);
	ctrl_s->set_ctrl_pressed(true);
	w.map.action_add_event("save", ev(ctrl_s));
	w.frame(1);
	Ref<InputEventKey> with_shift = key_event(Key::S, true);
	with_shift->set_ctrl_pressed(true);
	with_shift->set_shift_pressed(true);
	w.feed(ev(with_shift));
	EXPECT_TRUE(w.input.is_action_pressed("save"));
	EXPECT_FALSE(w.input.is_action_pressed("save", true));
	EXPECT_EQ(w.input.get_action_strength("save", true), 0.0f);
	EXPECT_TRUE(w.input.is_action_just_pressed_by_event("save", ev(with_shift)));
	EXPECT_FALSE(w.input.is_action_just_pressed_by_event("save", ev(key_event(Key::S, true))));
	// Letting Ctrl go first still releases.
	w.feed(ev(key_event(Key::S, false)));
	EXPECT_FALSE(w.input.is_action_pressed("save"));
}

TEST(InputActionTest, MouseButtonsAndMotionVelocity) {
	InputWorld w;
	w.input.set_ticks_func(fake_ticks);
	w.map.add_action("fire");
	w.map.action_add_event("fire", ev(mouse_button(MouseButton::LEFT)));
	w.frame(1);
	Ref<InputEventMouseButton> press = mouse_button(MouseButton::LEFT, true);
	press->set_global_position(Vector2(3, 4));
	w.feed(ev(press));
	EXPECT_TRUE(w.input.is_action_just_pressed("fire"));
	EXPECT_TRUE(w.input.is_mouse_button_pressed(MouseButton::LEFT));
	EXPECT_EQ(int64_t(w.input.get_mouse_button_mask()), 1);
	EXPECT_EQ(w.input.get_stored_mouse_position(), Vector2(3, 4));
	{
		ErrorCapture capture;
		EXPECT_FALSE(w.input.is_mouse_button_pressed(MouseButton::NONE));
		EXPECT_EQ(capture.count(), 1u);
	}

	// Velocity: nothing new before 0.1 s of motion, then motion over time.
	fake_now_us = 10000000;
	w.input.set_use_accumulated_input(false);
	const struct {
		uint64_t now_us;
		float dx;
		float velocity_x;
	} samples[] = {
		{ 10000000, 0, 0 }, // after a long pause the sampler starts afresh
		{ 10050000, 5, 0 },
		{ 10100000, 5, 100 },
	};
	for (const auto &s : samples) {
		fake_now_us = s.now_us;
		w.feed(ev(motion(Vector2(s.dx, 0))));
		fake_now_us = s.now_us; // the velocity getter samples too, with no motion
		EXPECT_NEAR(w.input.get_last_mouse_velocity().x, s.velocity_x, 0.01f) << s.now_us;
	}
	fake_now_us += 4000000;
	EXPECT_EQ(w.input.get_last_mouse_velocity(), Vector2());
}

TEST(InputActionTest, AccumulationMergesOnlyTheLastBufferedEvent) {
	InputWorld w;
	w.input.parse_input_event(ev(motion(Vector2(1, 0))));
	w.input.parse_input_event(ev(motion(Vector2(2, 0))));
	w.input.parse_input_event(ev(key_event(Key::A, true)));
	w.input.parse_input_event(ev(motion(Vector2(4, 0))));
	EXPECT_TRUE(w.events.empty());
	w.input.flush_buffered_events();
	ASSERT_EQ(w.events.size(), 3u);
	const InputEventMouseMotion *merged = Object::cast_to<InputEventMouseMotion>(w.events[0].ptr());
	ASSERT_NE(merged, nullptr);
	EXPECT_EQ(merged->get_relative(), Vector2(3, 0));
}

TEST(InputActionTest, JoypadAxesAndButtons) {
	InputWorld w;
	w.map.add_action("right", 0.2f);
	w.map.action_add_event("right", ev(pad_axis(-1, JoyAxis::LEFT_X, 1.0f)));
	w.map.add_action("accept");
	w.map.action_add_event("accept", ev(pad_button(-1, JoyButton::A, false)));
	w.frame(1);
	const struct {
		Ref<InputEvent> event;
		bool pressed;
		float strength;
		float raw_strength;
	} steps[] = {
		{ ev(pad_axis(0, JoyAxis::LEFT_X, 0.1f)), false, 0.0f, 0.1f },  // inside the deadzone
		{ ev(pad_axis(0, JoyAxis::LEFT_X, 0.6f)), true, 0.5f, 0.6f },
		{ ev(pad_axis(1, JoyAxis::LEFT_X, 1.0f)), true, 1.0f, 1.0f },   // a second pad: the maximum
		{ ev(pad_axis(1, JoyAxis::LEFT_X, -1.0f)), true, 0.5f, 0.6f },  // pushed the other way: not its direction
		{ ev(pad_axis(0, JoyAxis::LEFT_X, 0.0f)), false, 0.0f, 0.0f },
	};
	int i = 0;
	for (const auto &s : steps) {
		w.feed(s.event);
		EXPECT_EQ(w.input.is_action_pressed("right"), s.pressed) << i;
		EXPECT_FLOAT_EQ(w.input.get_action_strength("right"), s.strength) << i;
		EXPECT_FLOAT_EQ(w.input.get_action_raw_strength("right"), s.raw_strength) << i;
		i++;
	}
	EXPECT_FLOAT_EQ(w.input.get_joy_axis(1, JoyAxis::LEFT_X), -1.0f);

	w.feed(ev(pad_button(1, JoyButton::A, true)));
	EXPECT_TRUE(w.input.is_joy_button_pressed(1, JoyButton::A));
	EXPECT_FALSE(w.input.is_joy_button_pressed(0, JoyButton::A));
	EXPECT_TRUE(w.input.is_action_pressed("accept"));
	// A pad going away releases what it held, without a just-released frame.
	w.frame(2);
	w.input.release_device_actions(1);
	EXPECT_FALSE(w.input.is_action_pressed("accept"));
	EXPECT_FALSE(w.input.is_action_just_released("accept"));
}

TEST(InputActionTest, JoypadKeysOutOfRangeAreReported) {
	InputWorld w;
	const struct {
		int device;
		int index;
	} cases[] = {
		{ -1, 0 },
		{ 2048, 0 },
		{ 0, 1 << 20 },
		{ 0, -1 },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(Input::joy_key(c.device, c.index), -1) << c.device << " " << c.index;
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(Input::joy_key(2047, 5), int32_t((2047u << 20) | 5u));

	ErrorCapture capture;
	w.feed(ev(pad_button(0, JoyButton(200), true)));
	w.input.store_joy_axis(0, JoyAxis(10), 1.0f);
	w.feed(ev(pad_axis(0, JoyAxis::INVALID, 1.0f)));
	EXPECT_EQ(capture.count(), 3u);
	EXPECT_FALSE(w.input.is_anything_pressed());
}

TEST(InputActionTest, ActionsPressedByCodeAndByActionEvents) {
	InputWorld w;
	w.map.add_action("menu");
	w.frame(1);
	w.input.action_press("menu", 2.0f);
	EXPECT_FLOAT_EQ(w.input.get_action_strength("menu"), 1.0f);
	EXPECT_TRUE(w.input.is_action_just_pressed("menu"));
	w.input.action_press("menu", -1.0f);
	EXPECT_TRUE(w.input.is_action_pressed("menu"));
	EXPECT_FLOAT_EQ(w.input.get_action_strength("menu"), 0.0f);
	w.frame(2);
	w.input.action_release("menu");
	EXPECT_TRUE(w.input.is_action_just_released("menu"));

	w.frame(3);
	w.feed(ev(action_event("menu", true, 0.3f)));
	EXPECT_TRUE(w.input.is_action_just_pressed("menu"));
	EXPECT_FLOAT_EQ(w.input.get_action_strength("menu"), 0.3f);
	w.feed(ev(action_event("menu", false)));
	EXPECT_FALSE(w.input.is_action_pressed("menu"));

	ErrorCapture capture;
	EXPECT_FALSE(w.input.is_action_pressed("menn"));
	w.input.action_press("menn");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!InputMap::get_singleton()->has_action(p_action)\" is true. Returning: false");
	EXPECT_EQ(capture.reports[0].message, "The InputMap action \"menn\" doesn't exist. Did you mean \"menu\"?");
}

TEST(InputActionTest, VectorsWithDeadzones) {
	InputWorld w;
	for (const char *name : { "left", "right", "up", "down" }) {
		w.map.add_action(name, 0.5f);
	}
	const struct {
		float right;
		float down;
		float deadzone;
		Vector2 expected;
	} cases[] = {
		{ 0.5f, 0, 0.2f, Vector2(0.375f, 0) },
		{ 1, 1, 0.2f, Vector2(0.70710677f, 0.70710677f) },
		{ 0.2f, 0, 0.2f, Vector2() },
		{ 0.6f, 0, -1.0f, Vector2(0.2f, 0) }, // -1 takes the actions' own 0.5
		{ 1, 0, -1.0f, Vector2(1, 0) },
	};
	for (const auto &c : cases) {
		w.input.action_release("right");
		w.input.action_release("down");
		w.input.action_press("right", c.right);
		w.input.action_press("down", c.down);
		const Vector2 v = w.input.get_vector("left", "right", "up", "down", c.deadzone);
		EXPECT_NEAR(v.x, c.expected.x, 1e-5f) << c.right << " " << c.down;
		EXPECT_NEAR(v.y, c.expected.y, 1e-5f) << c.right << " " << c.down;
	}
	EXPECT_FLOAT_EQ(w.input.get_axis("left", "right"), 1.0f);
}

TEST(InputActionTest, AFullActionKeepsItsSlotsInRange) {
	InputWorld w;
	w.map.add_action("many");
	for (int i = 0; i < int(Input::MAX_EVENT); i++) {
		w.map.action_add_event("many", ev(pad_button(-1, JoyButton(i), false)));
	}
	w.frame(1);
	// The last bound event fills the last slot; the combined state reads no further.
	w.feed(ev(pad_button(0, JoyButton(Input::MAX_EVENT - 1), true)));
	EXPECT_TRUE(w.input.is_action_pressed("many"));

	// An event bound beyond the slots is refused and not dispatched.
	w.map.action_add_event("many", ev(pad_button(-1, JoyButton(Input::MAX_EVENT), false)));
	w.events.clear();
	ErrorCapture capture;
	w.feed(ev(pad_button(0, JoyButton(Input::MAX_EVENT), true)));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Input singleton does not support more than 32 events assigned to an action.");
	EXPECT_TRUE(w.events.empty());
}

TEST(InputActionTest, ReleaseAllInputs) {
	InputWorld w;
	w.map.add_action("jump");
	w.map.action_add_event("jump", ev(key(Key::SPACE)));
	w.frame(1);
	w.feed(ev(key_event(Key::SPACE, true)));
	w.feed(ev(mouse_button(MouseButton::RIGHT, true)));
	w.frame(2);
	w.input.release_all_inputs();
	EXPECT_FALSE(w.input.is_action_pressed("jump"));
	EXPECT_TRUE(w.input.is_action_just_released("jump"));
	EXPECT_FALSE(w.input.is_key_pressed(Key::SPACE));
	EXPECT_TRUE(w.input.is_mouse_button_pressed(MouseButton::RIGHT));
	// Erasing a held action's events releases it too.
	w.feed(ev(key_event(Key::SPACE, true)));
	w.map.action_erase_events("jump");
	EXPECT_FALSE(w.input.is_action_pressed("jump"));
}

TEST(InputActionTest, TouchEmulatesTheMouseAndGesturesArriveOnce) {
	InputWorld w;
	w.input.set_emulate_mouse_from_touch(true);
	const auto touch = [](int p_index, bool p_pressed) {
		Ref<InputEventScreenTouch> st = Ref<InputEventScreenTouch>::instantiate();
		st->set_index(p_index);
		st->set_pressed(p_pressed);
		st->set_position(Vector2(10, 20));
		return ev(st);
	};
	const struct {
		Ref<InputEvent> event;
		std::vector<InputEventKind> delivered;
	} steps[] = {
		{ touch(0, true), { InputEventKind::MOUSE_BUTTON, InputEventKind::SCREEN_TOUCH } },
		{ touch(1, true), { InputEventKind::SCREEN_TOUCH } },  // a second finger is not the mouse
		{ touch(1, false), { InputEventKind::SCREEN_TOUCH } },
		{ touch(0, false), { InputEventKind::MOUSE_BUTTON, InputEventKind::SCREEN_TOUCH } },
		{ ev(Ref<InputEventMagnifyGesture>::instantiate()), { InputEventKind::MAGNIFY_GESTURE } },
	};
	int i = 0;
	for (const auto &s : steps) {
		w.events.clear();
		w.feed(s.event);
		std::vector<InputEventKind> kinds;
		for (const Ref<InputEvent> &e : w.events) {
			kinds.push_back(e->get_event_kind());
		}
		EXPECT_EQ(kinds, s.delivered) << i;
		i++;
	}
	EXPECT_FALSE(w.input.is_mouse_button_pressed(MouseButton::LEFT));
}

TEST(InputActionTest, EventsFromOtherThreadsWaitForTheFlush) {
	InputWorld w;
	w.map.add_action("note");
	w.input.set_use_accumulated_input(false);
	std::thread other([&w]() {
		w.input.parse_input_event(ev(action_event("note", true)));
	});
	other.join();
	// The action table belongs to the main thread: nothing changed yet.
	EXPECT_FALSE(w.input.is_action_pressed("note"));
	EXPECT_TRUE(w.events.empty());
	w.input.flush_buffered_events();
	EXPECT_TRUE(w.input.is_action_pressed("note"));
	EXPECT_EQ(w.events.size(), 1u);
}

TEST(InputMapTest, BuiltinActions) {
	InputMap map;
	const HashMap<String, List<Ref<InputEvent>>> &table = map.builtin_input_actions();
	ASSERT_EQ(table.size(), 91u);
	int events = 0;
	String previous;
	for (const KeyValue<String, List<Ref<InputEvent>>> &E : table) {
		events += E.value.size();
		// A platform variant comes right after its base.
		if (E.key.ends_with(".macos")) {
			EXPECT_EQ(E.key.trim_suffix(".macos"), previous) << E.key.utf8().get_data();
		}
		previous = E.key;
	}
	EXPECT_EQ(events, 121);
	EXPECT_EQ(table.begin()->key, "ui_accept");
	EXPECT_TRUE(table.has("ui_accessibility_drag_and_drop"));
	EXPECT_TRUE(table.get("ui_text_backspace_all_to_left").is_empty());

	const auto first_key = [&table](const char *p_action) {
		return Ref<InputEventKey>(Object::cast_to<InputEventKey>(table.get(p_action).front()->get().ptr()));
	};
	Ref<InputEventKey> undo = first_key("ui_undo");
	EXPECT_TRUE(undo->is_command_or_control_autoremap());
	EXPECT_TRUE(undo->is_ctrl_pressed());
	EXPECT_FALSE(undo->is_meta_pressed());
	EXPECT_EQ(undo->get_keycode(), Key::Z);
	EXPECT_EQ(undo->get_unicode(), char32_t('Z'));
	EXPECT_EQ(undo->get_physical_keycode(), Key::NONE);
	Ref<InputEventKey> focus_mode = first_key("ui_focus_mode");
	EXPECT_TRUE(focus_mode->is_ctrl_pressed());
	EXPECT_FALSE(focus_mode->is_command_or_control_autoremap());
	Ref<InputEventKey> select_word = first_key("ui_text_select_word_under_caret.macos");
	EXPECT_TRUE(select_word->is_ctrl_pressed());
	EXPECT_TRUE(select_word->is_meta_pressed());
	EXPECT_EQ(first_key("ui_focus_prev")->get_unicode(), char32_t(0));
	EXPECT_EQ(first_key("ui_focus_prev")->get_device(), 0);

	const Ref<InputEvent> &left_axis = table.get("ui_left").back()->get();
	EXPECT_EQ(left_axis->get_event_kind(), InputEventKind::JOYPAD_MOTION);
	EXPECT_TRUE(left_axis->is_pressed());
	EXPECT_EQ(left_axis->get_device(), -1);
	const Ref<InputEvent> &select_pad = table.get("ui_select").front()->get();
	EXPECT_FALSE(select_pad->is_pressed());
	EXPECT_EQ(select_pad->get_device(), -1);

	// Built once: a second call gives the very same events.
	EXPECT_EQ(map.builtin_input_actions().get("ui_undo").front()->get().ptr(), undo.ptr());
}

TEST(InputMappingTest, FixtureLines) {
	Input input;
	const int builtin = input.get_mapping_table().size();
	std::ifstream file("data/input/controller_mappings.txt", std::ios::binary);
	ASSERT_TRUE(file.good());
	const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
	ErrorCapture capture;
	input.parse_mappings(String::utf8(text.c_str()));

	// Malformed fields are reported and skipped; the rest of the line loads.
	const std::vector<std::string> errors = {
		"Condition \"output.length() < 2\" is true. Continuing.",
		"Condition \"input.length() != 4 || input[2] != '.'\" is true. Continuing.",
		"Condition \"true\" is true. Continuing.",
		"Condition \"true\" is true. Continuing.",
	};
	EXPECT_EQ(capture.errors(), errors);
	EXPECT_EQ(capture.reports[0].message, "Invalid output entry \"+:a0\" in mapping:\ng5,Bad Output,+:a0,b:b1");
	EXPECT_EQ(capture.reports[3].message, "Unrecognized input string \"\" in mapping:\ng7,Hats,dpup:h0.1,dpdown:h01,dpleft:x3,dpright:+~");

	const Vector<Input::ControllerMapping> &table = input.get_mapping_table();
	ASSERT_EQ(table.size(), builtin + 10);
	const struct {
		const char *guid;
		const char *name;
		int bindings;
	} entries[] = {
		{ "abc", "Name", 0 },
		{ "g1", "Pad One", 1 },
		{ "g2", "Spaces Pad", 1 },
		{ "g3", "Colons", 1 },
		{ "g4", "Platform", 0 },
		{ "g5", "Bad Output", 1 },
		{ "g6", "Spans", 3 },
		{ "g7", "Hats", 1 },
		{ "g8", "Unknown", 0 },
		{ "g1", "Pad One Again", 1 },
	};
	for (int i = 0; i < 10; i++) {
		const Input::ControllerMapping &m = table[builtin + i];
		EXPECT_EQ(m.guid, entries[i].guid);
		EXPECT_EQ(m.name, entries[i].name);
		EXPECT_EQ(m.bindings.size(), entries[i].bindings) << entries[i].guid;
	}

	const Input::MappingBinding &spaced = table[builtin + 2].bindings[0];
	EXPECT_EQ(spaced.output_kind, Input::KIND_AXIS);
	EXPECT_EQ(spaced.output.axis.axis, JoyAxis::LEFT_X);
	EXPECT_EQ(spaced.input_kind, Input::KIND_AXIS);
	EXPECT_EQ(spaced.input.axis.axis, 0);

	const Vector<Input::MappingBinding> &spans = table[builtin + 6].bindings;
	EXPECT_EQ(spans[0].output.axis.span, Input::SPAN_NEGATIVE);
	EXPECT_EQ(spans[1].output_kind, Input::KIND_BUTTON);
	EXPECT_EQ(spans[1].output.button, JoyButton::A);
	EXPECT_EQ(spans[1].input.button.button, 3);
	EXPECT_EQ(spans[2].input.axis.axis, 1);
	EXPECT_EQ(spans[2].input.axis.span, Input::SPAN_NEGATIVE);
	EXPECT_TRUE(spans[2].input.axis.inverted);

	const Input::MappingBinding &hat = table[builtin + 7].bindings[0];
	EXPECT_EQ(hat.input_kind, Input::KIND_HAT);
	EXPECT_EQ(hat.input.hat.hat_index, 0);
	EXPECT_EQ(hat.input.hat.hat_bit, 1);

	// The first entry of a GUID is the one found; removal takes every one, highest first.
	EXPECT_EQ(input.find_mapping("g1"), builtin + 1);
	EXPECT_EQ(input.find_mapping("g9"), -1);
	const Vector<int> removed = input.remove_mappings("g1");
	ASSERT_EQ(removed.size(), 2);
	EXPECT_EQ(removed[0], builtin + 9);
	EXPECT_EQ(removed[1], builtin + 1);
	EXPECT_EQ(input.find_mapping("g1"), -1);
	EXPECT_EQ(input.get_mapping_table().size(), builtin + 8);
}

TEST(InputMappingTest, BuiltinTableLoads) {
	ErrorCapture capture;
	Input input;
	EXPECT_EQ(capture.count(), 0u);
	const int index = input.find_mapping("030000005e0400002800000000000000");
	ASSERT_GE(index, 0);
	const Input::ControllerMapping &dual_strike = input.get_mapping_table()[index];
	EXPECT_EQ(dual_strike.name, "Microsoft Dual Strike");
	bool found_inverted = false;
	for (const Input::MappingBinding &b : dual_strike.bindings) {
		if (b.output_kind == Input::KIND_AXIS && b.output.axis.axis == JoyAxis::RIGHT_Y) {
			found_inverted = b.input.axis.inverted;
		}
	}
	EXPECT_TRUE(found_inverted);
}
