#pragma once

// Input events: every device input reaches the engine as one of these,
// reference counted and handed to the Input singleton. The action map asks
// the events it stores whether an incoming event matches them.

#include "core/input/input_enums.h"
#include "core/io/resource.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2.h"
#include "core/input/shortcut.h"
#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"

// A required event argument that is null: reported the way bound methods
// report a missing required object.
#define ERR_FAIL_NULL_EVENT_V_MSG(m_event, m_retval, m_msg) \
	if (unlikely((m_event).is_null())) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Required object \"rp_event\" is null.", m_msg); \
		return m_retval; \
	} else ((void)0)
#define ERR_FAIL_NULL_EVENT_V(m_event, m_retval) ERR_FAIL_NULL_EVENT_V_MSG(m_event, m_retval, "")
#define ERR_FAIL_NULL_EVENT(m_event) ERR_FAIL_NULL_EVENT_V_MSG(m_event, , "")

class InputEvent : public Resource {
	VNCLASS(InputEvent, Resource);

	int32_t device = 0;

protected:
	bool canceled = false;
	bool pressed = false;
	// Set once the event is bound to an action; from then on a change to a
	// field that decides what it matches makes the action index stale.
	bool bound_to_action = false;

	void _match_fields_changed() {
		if (bound_to_action) {
			match_generation.increment();
		}
	}


protected:
	static void _bind_methods();

public:
	// Events that Input makes by emulation; stored in an action, any device.
	static constexpr int DEVICE_ID_EMULATION = -1;
	// Events that Input makes for its own purposes.
	static constexpr int DEVICE_ID_INTERNAL = -2;

	// Bumped whenever a bound event changes what it matches.
	static inline SafeNumeric<uint32_t> match_generation{ 0u };
	void mark_bound_to_action() { bound_to_action = true; }

	void set_device(int32_t p_device);
	int32_t get_device() const { return device; }

	bool is_action(const StringName &p_action, bool p_exact_match = false) const;
	bool is_action_pressed(const StringName &p_action, bool p_allow_echo = false, bool p_exact_match = false) const;
	bool is_action_released(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_strength(const StringName &p_action, bool p_exact_match = false) const;
	float get_action_raw_strength(const StringName &p_action, bool p_exact_match = false) const;

	bool is_canceled() const { return canceled; }
	bool is_pressed() const { return pressed && !canceled; }
	bool is_released() const { return !pressed && !canceled; }

	virtual bool is_echo() const { return false; }
	virtual String as_text() const = 0;
	virtual Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const;
	// this is the event stored in the action; p_event the incoming one.
	virtual bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const;
	virtual bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const;
	virtual bool is_action_type() const { return false; }
	virtual bool accumulate(const Ref<InputEvent> &p_event) {
		VN_UNUSED(p_event);
		return false;
	}
	virtual InputEventKind get_event_kind() const = 0;
};

class InputEventFromWindow : public InputEvent {
	VNCLASS(InputEventFromWindow, InputEvent);

	int64_t window_id = 0;

protected:
	static void _bind_methods();

public:
	void set_window_id(int64_t p_id);
	int64_t get_window_id() const { return window_id; }
};

class InputEventWithModifiers : public InputEventFromWindow {
	VNCLASS(InputEventWithModifiers, InputEventFromWindow);

	bool command_or_control_autoremap = false;
	bool shift_pressed = false;
	bool alt_pressed = false;
	bool meta_pressed = false;
	bool ctrl_pressed = false;

protected:
	void _validate_property(PropertyInfo &p_property) const override;

protected:
	static void _bind_methods();

public:
	void set_command_or_control_autoremap(bool p_enabled);
	bool is_command_or_control_autoremap() const { return command_or_control_autoremap; }
	bool is_command_or_control_pressed() const { return ctrl_pressed; }

	void set_shift_pressed(bool p_pressed);
	bool is_shift_pressed() const { return shift_pressed; }
	void set_alt_pressed(bool p_pressed);
	bool is_alt_pressed() const { return alt_pressed; }
	void set_ctrl_pressed(bool p_pressed);
	bool is_ctrl_pressed() const { return ctrl_pressed; }
	void set_meta_pressed(bool p_pressed);
	bool is_meta_pressed() const { return meta_pressed; }

	// The autoremap flag is folded into the Ctrl bit.
	BitField<KeyModifierMask> get_modifiers_mask() const;
	void copy_modifiers_from(const InputEventWithModifiers *p_other);

	// "Ctrl+Alt+Shift+Windows", the held ones only.
	String as_text() const override;
};

class InputEventKey : public InputEventWithModifiers {
	VNCLASS(InputEventKey, InputEventWithModifiers);

	Key keycode = Key::NONE;
	Key physical_keycode = Key::NONE;
	Key key_label = Key::NONE;
	char32_t unicode = 0;
	KeyLocation location = KeyLocation::UNSPECIFIED;
	bool echo = false;

	// Which code field decides: 1 label, 2 keycode, 3 physical, 0 none.
	int _code_priority() const;
	String _field_text(Key p_field) const;
	// The codes that decide, by priority, are equal (location too, when this one has it).
	bool _codes_match(const InputEventKey *p_key) const;

protected:
	static void _bind_methods();

public:
	int get_code_priority() const { return _code_priority(); }

	void set_pressed(bool p_pressed);

	void set_keycode(Key p_keycode);
	Key get_keycode() const { return keycode; }
	void set_physical_keycode(Key p_keycode);
	Key get_physical_keycode() const { return physical_keycode; }
	void set_key_label(Key p_key_label);
	Key get_key_label() const { return key_label; }
	void set_unicode(char32_t p_unicode);
	char32_t get_unicode() const { return unicode; }
	void set_location(KeyLocation p_location);
	KeyLocation get_location() const { return location; }
	void set_echo(bool p_enable);
	bool is_echo() const override { return echo; }

	Key get_keycode_with_modifiers() const;
	Key get_physical_keycode_with_modifiers() const;
	Key get_key_label_with_modifiers() const;

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventKind get_event_kind() const override { return InputEventKind::KEY; }

	String as_text() const override;
	virtual String as_text_physical_keycode() const;
	virtual String as_text_keycode() const;
	virtual String as_text_key_label() const;
	virtual String as_text_location() const;
	String class_to_string() const override;

	static Ref<InputEventKey> create_reference(Key p_keycode_with_modifier_masks, bool p_physical = false);
};

class InputEventMouse : public InputEventWithModifiers {
	VNCLASS(InputEventMouse, InputEventWithModifiers);

	BitField<MouseButtonMask> button_mask = MouseButtonMask::NONE;
	Vector2 pos;
	Vector2 global_pos;

protected:
	static void _bind_methods();

public:
	void set_button_mask(BitField<MouseButtonMask> p_mask);
	BitField<MouseButtonMask> get_button_mask() const { return button_mask; }
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
	void set_global_position(const Vector2 &p_global_pos) { global_pos = p_global_pos; }
	Vector2 get_global_position() const { return global_pos; }
};

class InputEventMouseButton : public InputEventMouse {
	VNCLASS(InputEventMouseButton, InputEventMouse);

	float factor = 1;
	MouseButton button_index = MouseButton::NONE;
	bool double_click = false;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor) { factor = p_factor; }
	float get_factor() const { return factor; }
	void set_button_index(MouseButton p_index);
	MouseButton get_button_index() const { return button_index; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	void set_double_click(bool p_double_click) { double_click = p_double_click; }
	bool is_double_click() const { return double_click; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventKind get_event_kind() const override { return InputEventKind::MOUSE_BUTTON; }

	String as_text() const override;
	String class_to_string() const override;
};

class InputEventMouseMotion : public InputEventMouse {
	VNCLASS(InputEventMouseMotion, InputEventMouse);

	Vector2 tilt;
	float pressure = 0;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_tilt(const Vector2 &p_tilt) { tilt = p_tilt; }
	Vector2 get_tilt() const { return tilt; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return pen_inverted; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	bool accumulate(const Ref<InputEvent> &p_event) override;
	InputEventKind get_event_kind() const override { return InputEventKind::MOUSE_MOTION; }

	String as_text() const override;
	String class_to_string() const override;
};

class InputEventJoypadMotion : public InputEvent {
	VNCLASS(InputEventJoypadMotion, InputEvent);

	JoyAxis axis = (JoyAxis)0;
	float axis_value = 0;

protected:
	static void _bind_methods();

public:
	// Accepts JoyAxis::INVALID to JoyAxis::MAX inclusive.
	void set_axis(JoyAxis p_axis);
	JoyAxis get_axis() const { return axis; }
	// Also presses the event from a magnitude of 0.5.
	void set_axis_value(float p_value);
	float get_axis_value() const { return axis_value; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventKind get_event_kind() const override { return InputEventKind::JOYPAD_MOTION; }

	String as_text() const override;
	String class_to_string() const override;

	static Ref<InputEventJoypadMotion> create_reference(JoyAxis p_axis, float p_value, int p_device = -1);
};

class InputEventJoypadButton : public InputEvent {
	VNCLASS(InputEventJoypadButton, InputEvent);

	JoyButton button_index = (JoyButton)0;
	float pressure = 0;

protected:
	static void _bind_methods();

public:
	void set_button_index(JoyButton p_index);
	JoyButton get_button_index() const { return button_index; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventKind get_event_kind() const override { return InputEventKind::JOYPAD_BUTTON; }

	String as_text() const override;
	String class_to_string() const override;

	static Ref<InputEventJoypadButton> create_reference(JoyButton p_btn_index, int p_device = -1);
};

class InputEventScreenTouch : public InputEventFromWindow {
	VNCLASS(InputEventScreenTouch, InputEventFromWindow);

	int32_t index = 0;
	Vector2 pos;
	bool double_tap = false;

protected:
	static void _bind_methods();

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	void set_canceled(bool p_canceled) { canceled = p_canceled; }
	void set_double_tap(bool p_double_tap) { double_tap = p_double_tap; }
	bool is_double_tap() const { return double_tap; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	InputEventKind get_event_kind() const override { return InputEventKind::SCREEN_TOUCH; }

	String as_text() const override;
	String class_to_string() const override;
};

class InputEventScreenDrag : public InputEventFromWindow {
	VNCLASS(InputEventScreenDrag, InputEventFromWindow);

	int32_t index = 0;
	Vector2 pos;
	Vector2 relative;
	Vector2 screen_relative;
	Vector2 velocity;
	Vector2 screen_velocity;
	Vector2 tilt;
	float pressure = 0;
	bool pen_inverted = false;

protected:
	static void _bind_methods();

public:
	void set_index(int32_t p_index) { index = p_index; }
	int32_t get_index() const { return index; }
	void set_tilt(const Vector2 &p_tilt) { tilt = p_tilt; }
	Vector2 get_tilt() const { return tilt; }
	void set_pressure(float p_pressure) { pressure = p_pressure; }
	float get_pressure() const { return pressure; }
	void set_pen_inverted(bool p_inverted) { pen_inverted = p_inverted; }
	bool get_pen_inverted() const { return pen_inverted; }
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
	void set_relative(const Vector2 &p_relative) { relative = p_relative; }
	Vector2 get_relative() const { return relative; }
	void set_screen_relative(const Vector2 &p_relative) { screen_relative = p_relative; }
	Vector2 get_screen_relative() const { return screen_relative; }
	void set_velocity(const Vector2 &p_velocity) { velocity = p_velocity; }
	Vector2 get_velocity() const { return velocity; }
	void set_screen_velocity(const Vector2 &p_velocity) { screen_velocity = p_velocity; }
	Vector2 get_screen_velocity() const { return screen_velocity; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	bool accumulate(const Ref<InputEvent> &p_event) override;
	InputEventKind get_event_kind() const override { return InputEventKind::SCREEN_DRAG; }

	String as_text() const override;
	String class_to_string() const override;
};

class InputEventAction : public InputEvent {
	VNCLASS(InputEventAction, InputEvent);

	StringName action;
	float strength = 1.0f;
	int32_t event_index = -1;

protected:
	static void _bind_methods();

public:
	void set_action(const StringName &p_action) { action = p_action; }
	StringName get_action() const { return action; }
	void set_pressed(bool p_pressed) { pressed = p_pressed; }
	// Clamped to 0..1.
	void set_strength(float p_strength);
	float get_strength() const { return strength; }
	void set_event_index(int32_t p_index) { event_index = p_index; }
	int32_t get_event_index() const { return event_index; }

	virtual bool matches_action_name(const StringName &p_name) const { return action == p_name; }

	bool match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const override;
	bool is_match(const Ref<InputEvent> &p_event, bool p_exact_match = true) const override;
	bool is_action_type() const override { return true; }
	InputEventKind get_event_kind() const override { return InputEventKind::ACTION; }

	String as_text() const override;
	String class_to_string() const override;
};

class InputEventGesture : public InputEventWithModifiers {
	VNCLASS(InputEventGesture, InputEventWithModifiers);

	Vector2 pos;

protected:
	// Device, window, modifiers, position and metadata of a transformed copy.
	void _xform_into(InputEventGesture *r_event, const Transform2D &p_xform, const Vector2 &p_local_ofs) const;

protected:
	static void _bind_methods();

public:
	void set_position(const Vector2 &p_pos) { pos = p_pos; }
	Vector2 get_position() const { return pos; }
};

class InputEventMagnifyGesture : public InputEventGesture {
	VNCLASS(InputEventMagnifyGesture, InputEventGesture);

	float factor = 1.0f;

protected:
	static void _bind_methods();

public:
	void set_factor(float p_factor) { factor = p_factor; }
	float get_factor() const { return factor; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	InputEventKind get_event_kind() const override { return InputEventKind::MAGNIFY_GESTURE; }

	String as_text() const override;
	String class_to_string() const override;
};

class InputEventPanGesture : public InputEventGesture {
	VNCLASS(InputEventPanGesture, InputEventGesture);

	Vector2 delta;

protected:
	static void _bind_methods();

public:
	void set_delta(const Vector2 &p_delta) { delta = p_delta; }
	Vector2 get_delta() const { return delta; }

	Ref<InputEvent> xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs = Vector2()) const override;
	InputEventKind get_event_kind() const override { return InputEventKind::PAN_GESTURE; }

	String as_text() const override;
	String class_to_string() const override;
};

// One message from a MIDI input device.
class InputEventMIDI : public InputEvent {
	VNCLASS(InputEventMIDI, InputEvent);

	int32_t channel = 0;
	MIDIMessage message = MIDIMessage::NONE;
	int32_t pitch = 0;
	int32_t velocity = 0;
	int32_t instrument = 0;
	int32_t pressure = 0;
	int32_t controller_number = 0;
	int32_t controller_value = 0;

protected:
	static void _bind_methods();

public:
	void set_channel(int32_t p_channel) { channel = p_channel; }
	int32_t get_channel() const { return channel; }
	void set_message(MIDIMessage p_message) { message = p_message; }
	MIDIMessage get_message() const { return message; }
	void set_pitch(int32_t p_pitch) { pitch = p_pitch; }
	int32_t get_pitch() const { return pitch; }
	void set_velocity(int32_t p_velocity) { velocity = p_velocity; }
	int32_t get_velocity() const { return velocity; }
	void set_instrument(int32_t p_instrument) { instrument = p_instrument; }
	int32_t get_instrument() const { return instrument; }
	void set_pressure(int32_t p_pressure) { pressure = p_pressure; }
	int32_t get_pressure() const { return pressure; }
	void set_controller_number(int32_t p_controller_number) { controller_number = p_controller_number; }
	int32_t get_controller_number() const { return controller_number; }
	void set_controller_value(int32_t p_controller_value) { controller_value = p_controller_value; }
	int32_t get_controller_value() const { return controller_value; }

	InputEventKind get_event_kind() const override { return InputEventKind::MIDI; }

	String as_text() const override;
	String class_to_string() const override;
};

// Stands for its shortcut: Shortcut::matches_event accepts it directly.
class InputEventShortcut : public InputEvent {
	VNCLASS(InputEventShortcut, InputEvent);

	Ref<Shortcut> shortcut;

protected:
	static void _bind_methods();

public:
	void set_shortcut(const Ref<Shortcut> &p_shortcut);
	Ref<Shortcut> get_shortcut();

	InputEventKind get_event_kind() const override { return InputEventKind::SHORTCUT; }

	String as_text() const override;
	String class_to_string() const override;

	InputEventShortcut();
	~InputEventShortcut();
};
