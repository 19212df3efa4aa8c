// Script bindings of the input event classes, kept apart from the event
// logic so the binder templates are instantiated in one translation unit.

#include "core/input/input_event.h"
#include "core/object/class_db.h"

namespace {

struct PropertyRow {
	Variant::Type type;
	const char *name;
	const char *setter;
	const char *getter;
	PropertyHint hint = PROPERTY_HINT_NONE;
	const char *hint_string = "";
};

// Registers the rows under p_class in their order, all with the default usage.
void add_properties(const StringName &p_class, const PropertyRow *p_rows, size_t p_count) {
	for (size_t i = 0; i < p_count; i++) {
		const PropertyRow &row = p_rows[i];
		ClassDB::add_property(p_class, PropertyInfo(row.type, row.name, row.hint, row.hint_string), row.setter, row.getter);
	}
}

} // namespace

void InputEvent::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_device", "device"), &InputEvent::set_device);
	ClassDB::bind_method(D_METHOD("get_device"), &InputEvent::get_device);
	ClassDB::bind_method(D_METHOD("is_action", "action", "exact_match"), &InputEvent::is_action, false);
	ClassDB::bind_method(D_METHOD("is_action_pressed", "action", "allow_echo", "exact_match"), &InputEvent::is_action_pressed, false, false);
	ClassDB::bind_method(D_METHOD("is_action_released", "action", "exact_match"), &InputEvent::is_action_released, false);
	ClassDB::bind_method(D_METHOD("get_action_strength", "action", "exact_match"), &InputEvent::get_action_strength, false);
	ClassDB::bind_method(D_METHOD("is_canceled"), &InputEvent::is_canceled);
	ClassDB::bind_method(D_METHOD("is_pressed"), &InputEvent::is_pressed);
	ClassDB::bind_method(D_METHOD("is_released"), &InputEvent::is_released);
	ClassDB::bind_method(D_METHOD("is_echo"), &InputEvent::is_echo);
	ClassDB::bind_method(D_METHOD("as_text"), &InputEvent::as_text);
	ClassDB::bind_method(D_METHOD("is_match", "event", "exact_match"), &InputEvent::is_match, true);
	ClassDB::bind_method(D_METHOD("is_action_type"), &InputEvent::is_action_type);
	ClassDB::bind_method(D_METHOD("accumulate", "with_event"), &InputEvent::accumulate);
	ClassDB::bind_method(D_METHOD("xformed_by", "xform", "local_ofs"), &InputEvent::xformed_by, Vector2());

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "device"), "set_device", "get_device");
	ClassDB::bind_integer_constant(get_class_static(), StringName(), "DEVICE_ID_EMULATION", DEVICE_ID_EMULATION);
}

void InputEventFromWindow::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_window_id", "id"), &InputEventFromWindow::set_window_id);
	ClassDB::bind_method(D_METHOD("get_window_id"), &InputEventFromWindow::get_window_id);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "window_id"), "set_window_id", "get_window_id");
}

void InputEventWithModifiers::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_command_or_control_autoremap", "enable"), &InputEventWithModifiers::set_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_autoremap"), &InputEventWithModifiers::is_command_or_control_autoremap);
	ClassDB::bind_method(D_METHOD("is_command_or_control_pressed"), &InputEventWithModifiers::is_command_or_control_pressed);
	ClassDB::bind_method(D_METHOD("set_alt_pressed", "pressed"), &InputEventWithModifiers::set_alt_pressed);
	ClassDB::bind_method(D_METHOD("is_alt_pressed"), &InputEventWithModifiers::is_alt_pressed);
	ClassDB::bind_method(D_METHOD("set_shift_pressed", "pressed"), &InputEventWithModifiers::set_shift_pressed);
	ClassDB::bind_method(D_METHOD("is_shift_pressed"), &InputEventWithModifiers::is_shift_pressed);
	ClassDB::bind_method(D_METHOD("set_ctrl_pressed", "pressed"), &InputEventWithModifiers::set_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("is_ctrl_pressed"), &InputEventWithModifiers::is_ctrl_pressed);
	ClassDB::bind_method(D_METHOD("set_meta_pressed", "pressed"), &InputEventWithModifiers::set_meta_pressed);
	ClassDB::bind_method(D_METHOD("is_meta_pressed"), &InputEventWithModifiers::is_meta_pressed);
	ClassDB::bind_method(D_METHOD("get_modifiers_mask"), &InputEventWithModifiers::get_modifiers_mask);

	static const PropertyRow rows[] = {
	    {Variant::BOOL, "command_or_control_autoremap", "set_command_or_control_autoremap", "is_command_or_control_autoremap"},
	    {Variant::BOOL, "alt_pressed", "set_alt_pressed", "is_alt_pressed"},
	    {Variant::BOOL, "shift_pressed", "set_shift_pressed", "is_shift_pressed"},
	    {Variant::BOOL, "ctrl_pressed", "set_ctrl_pressed", "is_ctrl_pressed"},
	    {Variant::BOOL, "meta_pressed", "set_meta_pressed", "is_meta_pressed"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventKey::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventKey::set_pressed);
	ClassDB::bind_method(D_METHOD("set_keycode", "keycode"), &InputEventKey::set_keycode);
	ClassDB::bind_method(D_METHOD("get_keycode"), &InputEventKey::get_keycode);
	ClassDB::bind_method(D_METHOD("set_physical_keycode", "physical_keycode"), &InputEventKey::set_physical_keycode);
	ClassDB::bind_method(D_METHOD("get_physical_keycode"), &InputEventKey::get_physical_keycode);
	ClassDB::bind_method(D_METHOD("set_key_label", "key_label"), &InputEventKey::set_key_label);
	ClassDB::bind_method(D_METHOD("get_key_label"), &InputEventKey::get_key_label);
	ClassDB::bind_method(D_METHOD("set_unicode", "unicode"), &InputEventKey::set_unicode);
	ClassDB::bind_method(D_METHOD("get_unicode"), &InputEventKey::get_unicode);
	ClassDB::bind_method(D_METHOD("set_location", "location"), &InputEventKey::set_location);
	ClassDB::bind_method(D_METHOD("get_location"), &InputEventKey::get_location);
	ClassDB::bind_method(D_METHOD("set_echo", "echo"), &InputEventKey::set_echo);
	ClassDB::bind_method(D_METHOD("get_keycode_with_modifiers"), &InputEventKey::get_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_physical_keycode_with_modifiers"), &InputEventKey::get_physical_keycode_with_modifiers);
	ClassDB::bind_method(D_METHOD("get_key_label_with_modifiers"), &InputEventKey::get_key_label_with_modifiers);
	ClassDB::bind_method(D_METHOD("as_text_keycode"), &InputEventKey::as_text_keycode);
	ClassDB::bind_method(D_METHOD("as_text_physical_keycode"), &InputEventKey::as_text_physical_keycode);
	ClassDB::bind_method(D_METHOD("as_text_key_label"), &InputEventKey::as_text_key_label);
	ClassDB::bind_method(D_METHOD("as_text_location"), &InputEventKey::as_text_location);

	static const PropertyRow rows[] = {
	    {Variant::BOOL, "pressed", "set_pressed", "is_pressed"},
	    {Variant::INT, "keycode", "set_keycode", "get_keycode"},
	    {Variant::INT, "physical_keycode", "set_physical_keycode", "get_physical_keycode"},
	    {Variant::INT, "key_label", "set_key_label", "get_key_label"},
	    {Variant::INT, "unicode", "set_unicode", "get_unicode"},
	    {Variant::INT, "location", "set_location", "get_location", PROPERTY_HINT_ENUM, "Unspecified,Left,Right"},
	    {Variant::BOOL, "echo", "set_echo", "is_echo"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventMouse::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_button_mask", "button_mask"), &InputEventMouse::set_button_mask);
	ClassDB::bind_method(D_METHOD("get_button_mask"), &InputEventMouse::get_button_mask);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventMouse::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventMouse::get_position);
	ClassDB::bind_method(D_METHOD("set_global_position", "global_position"), &InputEventMouse::set_global_position);
	ClassDB::bind_method(D_METHOD("get_global_position"), &InputEventMouse::get_global_position);

	static const PropertyRow rows[] = {
	    {Variant::INT, "button_mask", "set_button_mask", "get_button_mask"},
	    {Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px"},
	    {Variant::VECTOR2, "global_position", "set_global_position", "get_global_position", PROPERTY_HINT_NONE, "suffix:px"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventMouseButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_factor", "factor"), &InputEventMouseButton::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &InputEventMouseButton::get_factor);
	ClassDB::bind_method(D_METHOD("set_button_index", "button_index"), &InputEventMouseButton::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventMouseButton::get_button_index);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventMouseButton::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled", "canceled"), &InputEventMouseButton::set_canceled);
	ClassDB::bind_method(D_METHOD("set_double_click", "double_click"), &InputEventMouseButton::set_double_click);
	ClassDB::bind_method(D_METHOD("is_double_click"), &InputEventMouseButton::is_double_click);

	static const PropertyRow rows[] = {
	    {Variant::FLOAT, "factor", "set_factor", "get_factor"},
	    {Variant::INT, "button_index", "set_button_index", "get_button_index"},
	    {Variant::BOOL, "canceled", "set_canceled", "is_canceled"},
	    {Variant::BOOL, "pressed", "set_pressed", "is_pressed"},
	    {Variant::BOOL, "double_click", "set_double_click", "is_double_click"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventMouseMotion::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_tilt", "tilt"), &InputEventMouseMotion::set_tilt);
	ClassDB::bind_method(D_METHOD("get_tilt"), &InputEventMouseMotion::get_tilt);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &InputEventMouseMotion::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventMouseMotion::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pen_inverted", "pen_inverted"), &InputEventMouseMotion::set_pen_inverted);
	ClassDB::bind_method(D_METHOD("get_pen_inverted"), &InputEventMouseMotion::get_pen_inverted);
	ClassDB::bind_method(D_METHOD("set_relative", "relative"), &InputEventMouseMotion::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &InputEventMouseMotion::get_relative);
	ClassDB::bind_method(D_METHOD("set_screen_relative", "relative"), &InputEventMouseMotion::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &InputEventMouseMotion::get_screen_relative);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &InputEventMouseMotion::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventMouseMotion::get_velocity);
	ClassDB::bind_method(D_METHOD("set_screen_velocity", "velocity"), &InputEventMouseMotion::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &InputEventMouseMotion::get_screen_velocity);

	static const PropertyRow rows[] = {
	    {Variant::VECTOR2, "tilt", "set_tilt", "get_tilt"},
	    {Variant::FLOAT, "pressure", "set_pressure", "get_pressure"},
	    {Variant::BOOL, "pen_inverted", "set_pen_inverted", "get_pen_inverted"},
	    {Variant::VECTOR2, "relative", "set_relative", "get_relative", PROPERTY_HINT_NONE, "suffix:px"},
	    {Variant::VECTOR2, "screen_relative", "set_screen_relative", "get_screen_relative", PROPERTY_HINT_NONE, "suffix:px"},
	    {Variant::VECTOR2, "velocity", "set_velocity", "get_velocity", PROPERTY_HINT_NONE, "suffix:px/s"},
	    {Variant::VECTOR2, "screen_velocity", "set_screen_velocity", "get_screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventJoypadMotion::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_axis", "axis"), &InputEventJoypadMotion::set_axis);
	ClassDB::bind_method(D_METHOD("get_axis"), &InputEventJoypadMotion::get_axis);
	ClassDB::bind_method(D_METHOD("set_axis_value", "axis_value"), &InputEventJoypadMotion::set_axis_value);
	ClassDB::bind_method(D_METHOD("get_axis_value"), &InputEventJoypadMotion::get_axis_value);

	static const PropertyRow rows[] = {
	    {Variant::INT, "axis", "set_axis", "get_axis"},
	    {Variant::FLOAT, "axis_value", "set_axis_value", "get_axis_value"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventJoypadButton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_button_index", "button_index"), &InputEventJoypadButton::set_button_index);
	ClassDB::bind_method(D_METHOD("get_button_index"), &InputEventJoypadButton::get_button_index);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &InputEventJoypadButton::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventJoypadButton::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventJoypadButton::set_pressed);

	static const PropertyRow rows[] = {
	    {Variant::INT, "button_index", "set_button_index", "get_button_index"},
	    {Variant::FLOAT, "pressure", "set_pressure", "get_pressure"},
	    {Variant::BOOL, "pressed", "set_pressed", "is_pressed"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventScreenTouch::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_index", "index"), &InputEventScreenTouch::set_index);
	ClassDB::bind_method(D_METHOD("get_index"), &InputEventScreenTouch::get_index);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventScreenTouch::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventScreenTouch::get_position);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventScreenTouch::set_pressed);
	ClassDB::bind_method(D_METHOD("set_canceled", "canceled"), &InputEventScreenTouch::set_canceled);
	ClassDB::bind_method(D_METHOD("set_double_tap", "double_tap"), &InputEventScreenTouch::set_double_tap);
	ClassDB::bind_method(D_METHOD("is_double_tap"), &InputEventScreenTouch::is_double_tap);

	static const PropertyRow rows[] = {
	    {Variant::INT, "index", "set_index", "get_index"},
	    {Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px"},
	    {Variant::BOOL, "canceled", "set_canceled", "is_canceled"},
	    {Variant::BOOL, "pressed", "set_pressed", "is_pressed"},
	    {Variant::BOOL, "double_tap", "set_double_tap", "is_double_tap"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventScreenDrag::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_index", "index"), &InputEventScreenDrag::set_index);
	ClassDB::bind_method(D_METHOD("get_index"), &InputEventScreenDrag::get_index);
	ClassDB::bind_method(D_METHOD("set_tilt", "tilt"), &InputEventScreenDrag::set_tilt);
	ClassDB::bind_method(D_METHOD("get_tilt"), &InputEventScreenDrag::get_tilt);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &InputEventScreenDrag::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventScreenDrag::get_pressure);
	ClassDB::bind_method(D_METHOD("set_pen_inverted", "pen_inverted"), &InputEventScreenDrag::set_pen_inverted);
	ClassDB::bind_method(D_METHOD("get_pen_inverted"), &InputEventScreenDrag::get_pen_inverted);
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventScreenDrag::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventScreenDrag::get_position);
	ClassDB::bind_method(D_METHOD("set_relative", "relative"), &InputEventScreenDrag::set_relative);
	ClassDB::bind_method(D_METHOD("get_relative"), &InputEventScreenDrag::get_relative);
	ClassDB::bind_method(D_METHOD("set_screen_relative", "relative"), &InputEventScreenDrag::set_screen_relative);
	ClassDB::bind_method(D_METHOD("get_screen_relative"), &InputEventScreenDrag::get_screen_relative);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &InputEventScreenDrag::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventScreenDrag::get_velocity);
	ClassDB::bind_method(D_METHOD("set_screen_velocity", "velocity"), &InputEventScreenDrag::set_screen_velocity);
	ClassDB::bind_method(D_METHOD("get_screen_velocity"), &InputEventScreenDrag::get_screen_velocity);

	static const PropertyRow rows[] = {
	    {Variant::INT, "index", "set_index", "get_index"},
	    {Variant::VECTOR2, "tilt", "set_tilt", "get_tilt"},
	    {Variant::FLOAT, "pressure", "set_pressure", "get_pressure"},
	    {Variant::BOOL, "pen_inverted", "set_pen_inverted", "get_pen_inverted"},
	    {Variant::VECTOR2, "position", "set_position", "get_position", PROPERTY_HINT_NONE, "suffix:px"},
	    {Variant::VECTOR2, "relative", "set_relative", "get_relative", PROPERTY_HINT_NONE, "suffix:px"},
	    {Variant::VECTOR2, "screen_relative", "set_screen_relative", "get_screen_relative", PROPERTY_HINT_NONE, "suffix:px"},
	    {Variant::VECTOR2, "velocity", "set_velocity", "get_velocity", PROPERTY_HINT_NONE, "suffix:px/s"},
	    {Variant::VECTOR2, "screen_velocity", "set_screen_velocity", "get_screen_velocity", PROPERTY_HINT_NONE, "suffix:px/s"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventAction::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_action", "action"), &InputEventAction::set_action);
	ClassDB::bind_method(D_METHOD("get_action"), &InputEventAction::get_action);
	ClassDB::bind_method(D_METHOD("set_pressed", "pressed"), &InputEventAction::set_pressed);
	ClassDB::bind_method(D_METHOD("set_strength", "strength"), &InputEventAction::set_strength);
	ClassDB::bind_method(D_METHOD("get_strength"), &InputEventAction::get_strength);
	ClassDB::bind_method(D_METHOD("set_event_index", "index"), &InputEventAction::set_event_index);
	ClassDB::bind_method(D_METHOD("get_event_index"), &InputEventAction::get_event_index);

	static const PropertyRow rows[] = {
	    {Variant::STRING_NAME, "action", "set_action", "get_action", PROPERTY_HINT_INPUT_NAME, "show_builtin,loose_mode"},
	    {Variant::BOOL, "pressed", "set_pressed", "is_pressed"},
	    {Variant::FLOAT, "strength", "set_strength", "get_strength", PROPERTY_HINT_RANGE, "0,1,0.01"},
	    {Variant::INT, "event_index", "set_event_index", "get_event_index", PROPERTY_HINT_RANGE, "-1,31,1"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_position", "position"), &InputEventGesture::set_position);
	ClassDB::bind_method(D_METHOD("get_position"), &InputEventGesture::get_position);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "position", PROPERTY_HINT_NONE, "suffix:px"), "set_position", "get_position");
}

void InputEventMagnifyGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_factor", "factor"), &InputEventMagnifyGesture::set_factor);
	ClassDB::bind_method(D_METHOD("get_factor"), &InputEventMagnifyGesture::get_factor);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::FLOAT, "factor"), "set_factor", "get_factor");
}

void InputEventPanGesture::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_delta", "delta"), &InputEventPanGesture::set_delta);
	ClassDB::bind_method(D_METHOD("get_delta"), &InputEventPanGesture::get_delta);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::VECTOR2, "delta"), "set_delta", "get_delta");
}

void InputEventMIDI::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_channel", "channel"), &InputEventMIDI::set_channel);
	ClassDB::bind_method(D_METHOD("get_channel"), &InputEventMIDI::get_channel);
	ClassDB::bind_method(D_METHOD("set_message", "message"), &InputEventMIDI::set_message);
	ClassDB::bind_method(D_METHOD("get_message"), &InputEventMIDI::get_message);
	ClassDB::bind_method(D_METHOD("set_pitch", "pitch"), &InputEventMIDI::set_pitch);
	ClassDB::bind_method(D_METHOD("get_pitch"), &InputEventMIDI::get_pitch);
	ClassDB::bind_method(D_METHOD("set_velocity", "velocity"), &InputEventMIDI::set_velocity);
	ClassDB::bind_method(D_METHOD("get_velocity"), &InputEventMIDI::get_velocity);
	ClassDB::bind_method(D_METHOD("set_instrument", "instrument"), &InputEventMIDI::set_instrument);
	ClassDB::bind_method(D_METHOD("get_instrument"), &InputEventMIDI::get_instrument);
	ClassDB::bind_method(D_METHOD("set_pressure", "pressure"), &InputEventMIDI::set_pressure);
	ClassDB::bind_method(D_METHOD("get_pressure"), &InputEventMIDI::get_pressure);
	ClassDB::bind_method(D_METHOD("set_controller_number", "controller_number"), &InputEventMIDI::set_controller_number);
	ClassDB::bind_method(D_METHOD("get_controller_number"), &InputEventMIDI::get_controller_number);
	ClassDB::bind_method(D_METHOD("set_controller_value", "controller_value"), &InputEventMIDI::set_controller_value);
	ClassDB::bind_method(D_METHOD("get_controller_value"), &InputEventMIDI::get_controller_value);

	static const PropertyRow rows[] = {
	    {Variant::INT, "channel", "set_channel", "get_channel"},
	    {Variant::INT, "message", "set_message", "get_message"},
	    {Variant::INT, "pitch", "set_pitch", "get_pitch"},
	    {Variant::INT, "velocity", "set_velocity", "get_velocity"},
	    {Variant::INT, "instrument", "set_instrument", "get_instrument"},
	    {Variant::INT, "pressure", "set_pressure", "get_pressure"},
	    {Variant::INT, "controller_number", "set_controller_number", "get_controller_number"},
	    {Variant::INT, "controller_value", "set_controller_value", "get_controller_value"},
	};
	add_properties(get_class_static(), rows, std::size(rows));
}

void InputEventShortcut::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_shortcut", "shortcut"), &InputEventShortcut::set_shortcut);
	ClassDB::bind_method(D_METHOD("get_shortcut"), &InputEventShortcut::get_shortcut);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::OBJECT, "shortcut", PROPERTY_HINT_RESOURCE_TYPE, "Shortcut"), "set_shortcut", "get_shortcut");
}
