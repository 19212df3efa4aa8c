#include "core/input/input.h"
#include "core/input/input_event.h"
#include "core/input/input_map.h"
#include "core/input/shortcut.h"
#include "core/object/callable_method_pointer.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <thread>
#include <functional>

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
