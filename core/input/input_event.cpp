#include "core/input/input_event.h"

#include "core/input/input_map.h"
#include "core/object/property_info.h"
#include "core/string/vformat.h"

namespace {

String tr(const char *p_text) {
	return runtime_translate(String(p_text));
}

String itos(int64_t p_value) {
	return String::itos(p_value);
}

const char *bool_text(bool p_value) {
	return p_value ? "true" : "false";
}

// Indexed by MouseButton, 1 to 9.
const char *const mouse_button_descriptions[] = {
	"Left Mouse Button",
	"Right Mouse Button",
	"Middle Mouse Button",
	"Mouse Wheel Up",
	"Mouse Wheel Down",
	"Mouse Wheel Left",
	"Mouse Wheel Right",
	"Mouse Thumb Button 1",
	"Mouse Thumb Button 2",
};

const char *const joy_axis_descriptions[int(JoyAxis::MAX)] = {
	"Left Stick X-Axis, Joystick 0 X-Axis",
	"Left Stick Y-Axis, Joystick 0 Y-Axis",
	"Right Stick X-Axis, Joystick 1 X-Axis",
	"Right Stick Y-Axis, Joystick 1 Y-Axis",
	"Joystick 2 X-Axis, Left Trigger, Sony L2, Xbox LT",
	"Joystick 2 Y-Axis, Right Trigger, Sony R2, Xbox RT",
	"Joystick 3 X-Axis",
	"Joystick 3 Y-Axis",
	"Joystick 4 X-Axis",
	"Joystick 4 Y-Axis",
};

const char *const joy_button_descriptions[int(JoyButton::SDL_MAX)] = {
	"Bottom Action, Sony Cross, Xbox A, Nintendo B",
	"Right Action, Sony Circle, Xbox B, Nintendo A",
	"Left Action, Sony Square, Xbox X, Nintendo Y",
	"Top Action, Sony Triangle, Xbox Y, Nintendo X",
	"Back, Sony Select, Xbox Back, Nintendo -",
	"Guide, Sony PS, Xbox Home",
	"Start, Xbox Menu, Nintendo +",
	"Left Stick, Sony L3, Xbox L/LS",
	"Right Stick, Sony R3, Xbox R/RS",
	"Left Shoulder, Sony L1, Xbox LB",
	"Right Shoulder, Sony R1, Xbox RB",
	"D-pad Up",
	"D-pad Down",
	"D-pad Left",
	"D-pad Right",
	"Xbox Share, PS5 Microphone, Nintendo Capture",
	"Xbox Paddle 1",
	"Xbox Paddle 2",
	"Xbox Paddle 3",
	"Xbox Paddle 4",
	"PS4/5 Touchpad",
};

// The event as the class of that kind, else null. Cheaper than a cast by
// class, which the action map does for every bound event.
template <typename T>
const T *event_as(const Ref<InputEvent> &p_event, InputEventKind p_kind) {
	const InputEvent *event = p_event.ptr();
	return (event != nullptr && event->get_event_kind() == p_kind) ? static_cast<const T *>(event) : nullptr;
}

// Pressed, strength and raw strength of a digital control that matched.
void write_digital_match(bool p_pressed, bool *r_pressed, float *r_strength, float *r_raw_strength) {
	const float strength = p_pressed ? 1.0f : 0.0f;
	if (r_pressed != nullptr) {
		*r_pressed = p_pressed;
	}
	if (r_strength != nullptr) {
		*r_strength = strength;
	}
	if (r_raw_strength != nullptr) {
		*r_raw_strength = strength;
	}
}

// Held modifiers must include the stored ones on a press; exact asks equal masks.
bool modifiers_match(const InputEventWithModifiers *p_stored, const InputEventWithModifiers *p_incoming, bool p_exact_match) {
	const int64_t action_mask = p_stored->get_modifiers_mask();
	const int64_t event_mask = p_incoming->get_modifiers_mask();
	if (p_incoming->is_pressed() && (action_mask & event_mask) != action_mask) {
		return false;
	}
	return !p_exact_match || action_mask == event_mask;
}

} // namespace

// --- InputEvent ---

void InputEvent::set_device(int32_t p_device) {
	device = p_device;
	emit_changed();
}

bool InputEvent::is_action(const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	return InputMap::get_singleton()->event_is_action(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match);
}

bool InputEvent::is_action_pressed(const StringName &p_action, bool p_allow_echo, bool p_exact_match) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	bool pressed_state = false;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && pressed_state && (p_allow_echo || !is_echo());
}

bool InputEvent::is_action_released(const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	bool pressed_state = false;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, &pressed_state, nullptr, nullptr);
	return valid && !pressed_state;
}

float InputEvent::get_action_strength(const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), 0.0f);
	float strength = 0.0f;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, &strength, nullptr);
	return valid ? strength : 0.0f;
}

float InputEvent::get_action_raw_strength(const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_NULL_V(InputMap::get_singleton(), 0.0f);
	float raw_strength = 0.0f;
	const bool valid = InputMap::get_singleton()->event_get_action_status(Ref<InputEvent>(const_cast<InputEvent *>(this)), p_action, p_exact_match, nullptr, nullptr, &raw_strength);
	return valid ? raw_strength : 0.0f;
}

Ref<InputEvent> InputEvent::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	VN_UNUSED(p_xform);
	VN_UNUSED(p_local_ofs);
	return Ref<InputEvent>(const_cast<InputEvent *>(this));
}

bool InputEvent::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	VN_UNUSED(p_event);
	VN_UNUSED(p_exact_match);
	VN_UNUSED(p_deadzone);
	VN_UNUSED(r_pressed);
	VN_UNUSED(r_strength);
	VN_UNUSED(r_raw_strength);
	return false;
}

bool InputEvent::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	VN_UNUSED(p_event);
	VN_UNUSED(p_exact_match);
	return false;
}

// --- InputEventFromWindow ---

void InputEventFromWindow::set_window_id(int64_t p_id) {
	window_id = p_id;
	emit_changed();
}

// --- InputEventWithModifiers ---

void InputEventWithModifiers::set_command_or_control_autoremap(bool p_enabled) {
	if (command_or_control_autoremap == p_enabled) {
		return;
	}
	command_or_control_autoremap = p_enabled;
	// On this platform the command-or-control key is Control.
	ctrl_pressed = p_enabled;
	meta_pressed = false;
	notify_property_list_changed();
	emit_changed();
}

void InputEventWithModifiers::set_shift_pressed(bool p_pressed) {
	shift_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_alt_pressed(bool p_pressed) {
	alt_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_ctrl_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Control directly!");
	ctrl_pressed = p_pressed;
	emit_changed();
}

void InputEventWithModifiers::set_meta_pressed(bool p_pressed) {
	ERR_FAIL_COND_MSG(command_or_control_autoremap, "Command or Control autoremapping is enabled, cannot set Meta directly!");
	meta_pressed = p_pressed;
	emit_changed();
}

BitField<KeyModifierMask> InputEventWithModifiers::get_modifiers_mask() const {
	int64_t mask = 0;
	if (ctrl_pressed || command_or_control_autoremap) {
		mask |= int64_t(KeyModifierMask::CTRL);
	}
	if (shift_pressed) {
		mask |= int64_t(KeyModifierMask::SHIFT);
	}
	if (alt_pressed) {
		mask |= int64_t(KeyModifierMask::ALT);
	}
	if (meta_pressed) {
		mask |= int64_t(KeyModifierMask::META);
	}
	return mask;
}

void InputEventWithModifiers::copy_modifiers_from(const InputEventWithModifiers *p_other) {
	set_alt_pressed(p_other->is_alt_pressed());
	set_shift_pressed(p_other->is_shift_pressed());
	set_ctrl_pressed(p_other->is_ctrl_pressed());
	set_meta_pressed(p_other->is_meta_pressed());
}

String InputEventWithModifiers::as_text() const {
	String text;
	const auto add = [&text](bool p_held, const char *p_name) {
		if (p_held) {
			text += text.is_empty() ? String(p_name) : String("+") + p_name;
		}
	};
	add(ctrl_pressed, "Ctrl");
	add(alt_pressed, "Alt");
	add(shift_pressed, "Shift");
	add(meta_pressed, "Windows");
	return text;
}

void InputEventWithModifiers::_validate_property(PropertyInfo &p_property) const {
	if (command_or_control_autoremap) {
		// Ctrl follows the autoremap flag, so neither it nor Meta is saved or shown.
		if (p_property.name == "meta_pressed" || p_property.name == "ctrl_pressed") {
			p_property.usage ^= PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR;
		}
	} else if (p_property.name == "command_or_control_autoremap") {
		p_property.usage ^= PROPERTY_USAGE_STORAGE;
	}
}

// --- InputEventKey ---

void InputEventKey::set_pressed(bool p_pressed) {
	pressed = p_pressed;
	emit_changed();
}

void InputEventKey::set_keycode(Key p_keycode) {
	keycode = p_keycode;
	_match_fields_changed();
	emit_changed();
}

void InputEventKey::set_physical_keycode(Key p_keycode) {
	physical_keycode = p_keycode;
	_match_fields_changed();
	emit_changed();
}

void InputEventKey::set_key_label(Key p_key_label) {
	key_label = p_key_label;
	_match_fields_changed();
	emit_changed();
}

void InputEventKey::set_unicode(char32_t p_unicode) {
	unicode = p_unicode;
	emit_changed();
}

void InputEventKey::set_location(KeyLocation p_location) {
	location = p_location;
	emit_changed();
}

void InputEventKey::set_echo(bool p_enable) {
	echo = p_enable;
	emit_changed();
}

Key InputEventKey::get_keycode_with_modifiers() const {
	return Key(int64_t(keycode) | get_modifiers_mask());
}

Key InputEventKey::get_physical_keycode_with_modifiers() const {
	return Key(int64_t(physical_keycode) | get_modifiers_mask());
}

Key InputEventKey::get_key_label_with_modifiers() const {
	return Key(int64_t(key_label) | get_modifiers_mask());
}

int InputEventKey::_code_priority() const {
	if (keycode == Key::NONE && physical_keycode == Key::NONE && key_label != Key::NONE) {
		return 1;
	}
	if (keycode != Key::NONE) {
		return 2;
	}
	if (physical_keycode != Key::NONE) {
		return 3;
	}
	return 0;
}

namespace {

String with_modifiers(const String &p_mods, const String &p_text) {
	if (p_text.is_empty() || p_mods.is_empty()) {
		return p_text;
	}
	return p_mods + "+" + p_text;
}

String unset_text() {
	return "(" + tr("unset") + ")";
}

} // namespace

String InputEventKey::_field_text(Key p_field) const {
	const String text = p_field != Key::NONE ? keycode_get_string(p_field) : unset_text();
	return with_modifiers(InputEventWithModifiers::as_text(), text);
}

String InputEventKey::as_text_physical_keycode() const {
	return _field_text(physical_keycode);
}

String InputEventKey::as_text_keycode() const {
	return _field_text(keycode);
}

String InputEventKey::as_text_key_label() const {
	return _field_text(key_label);
}

String InputEventKey::as_text_location() const {
	switch (location) {
		case KeyLocation::LEFT:
			return "left";
		case KeyLocation::RIGHT:
			return "right";
		default:
			return String();
	}
}

String InputEventKey::as_text() const {
	String text;
	switch (_code_priority()) {
		case 1:
			text = keycode_get_string(key_label) + " - Unicode";
			break;
		case 2:
			text = keycode_get_string(keycode);
			break;
		case 3:
			text = keycode_get_string(physical_keycode);
			if ((uint32_t(physical_keycode) & uint32_t(Key::SPECIAL)) == 0) {
				text += " - " + tr("Physical");
			}
			break;
		default:
			text = unset_text();
			break;
	}
	return with_modifiers(InputEventWithModifiers::as_text(), text);
}

String InputEventKey::class_to_string() const {
	String loc = as_text_location();
	if (loc.is_empty()) {
		loc = "unspecified";
	}
	const char *physical = "false";
	String kc;
	if (keycode == Key::NONE && physical_keycode == Key::NONE && unicode != 0) {
		kc = "U+" + String::num_uint64(uint64_t(unicode), 16) + " (" + String(unicode) + ")";
	} else if (keycode != Key::NONE) {
		kc = itos(int64_t(keycode)) + " (" + keycode_get_string(keycode) + ")";
	} else if (physical_keycode != Key::NONE) {
		kc = itos(int64_t(physical_keycode)) + " (" + keycode_get_string(physical_keycode) + ")";
		physical = "true";
	} else {
		kc = unset_text();
	}
	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	return vformat("InputEventKey: keycode=%s, mods=%s, physical=%s, location=%s, pressed=%s, echo=%s", kc, mods, physical, loc, bool_text(is_pressed()), bool_text(is_echo()));
}

bool InputEventKey::_codes_match(const InputEventKey *p_key) const {
	switch (_code_priority()) {
		case 1:
			return key_label == p_key->key_label;
		case 2:
			return keycode == p_key->keycode;
		case 3:
			return physical_keycode == p_key->physical_keycode && (location == KeyLocation::UNSPECIFIED || location == p_key->location);
		default:
			return false;
	}
}

bool InputEventKey::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	VN_UNUSED(p_deadzone);
	const InputEventKey *key = event_as<InputEventKey>(p_event, InputEventKind::KEY);
	if (key == nullptr) {
		return false;
	}
	const bool match = _codes_match(key);
	// A release is not tested against the modifiers: letting go of them first still releases.
	if (!match || !modifiers_match(this, key, p_exact_match)) {
		return false;
	}
	write_digital_match(key->is_pressed(), r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventKey::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventKey *key = event_as<InputEventKey>(p_event, InputEventKind::KEY);
	if (key == nullptr) {
		return false;
	}
	return _codes_match(key) && (!p_exact_match || get_modifiers_mask() == key->get_modifiers_mask());
}

Ref<InputEventKey> InputEventKey::create_reference(Key p_keycode_with_modifier_masks, bool p_physical) {
	Ref<InputEventKey> ie = Ref<InputEventKey>::instantiate();
	const uint32_t full = uint32_t(p_keycode_with_modifier_masks);
	const Key code = Key(full & uint32_t(KeyModifierMask::CODE_MASK));
	if (p_physical) {
		ie->set_physical_keycode(code);
	} else {
		ie->set_keycode(code);
	}
	const uint32_t cp = uint32_t(code);
	if (cp < 0xD800 || (cp >= 0xE000 && cp <= 0x10FFFF)) {
		ie->set_unicode(char32_t(cp));
	}
	const auto has = [full](KeyModifierMask p_mask) { return (full & uint32_t(p_mask)) != 0; };
	if (has(KeyModifierMask::SHIFT)) {
		ie->set_shift_pressed(true);
	}
	if (has(KeyModifierMask::ALT)) {
		ie->set_alt_pressed(true);
	}
	if (has(KeyModifierMask::CMD_OR_CTRL)) {
		ie->set_command_or_control_autoremap(true);
		if (has(KeyModifierMask::CTRL) || has(KeyModifierMask::META)) {
			WARN_PRINT("Invalid Key Modifiers: Command or Control autoremapping is enabled, Meta and Control values are ignored!");
		}
	} else {
		if (has(KeyModifierMask::CTRL)) {
			ie->set_ctrl_pressed(true);
		}
		if (has(KeyModifierMask::META)) {
			ie->set_meta_pressed(true);
		}
	}
	return ie;
}

// --- InputEventMouse ---

void InputEventMouse::set_button_mask(BitField<MouseButtonMask> p_mask) {
	button_mask = p_mask;
	emit_changed();
}

// --- InputEventMouseButton ---

void InputEventMouseButton::set_button_index(MouseButton p_index) {
	button_index = p_index;
	_match_fields_changed();
	emit_changed();
}

Ref<InputEvent> InputEventMouseButton::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseButton> mb = Ref<InputEventMouseButton>::instantiate();
	mb->set_device(get_device());
	mb->set_window_id(get_window_id());
	mb->copy_modifiers_from(this);
	mb->set_position(p_xform.xform(get_position() + p_local_ofs));
	mb->set_global_position(get_global_position());
	mb->set_button_mask(get_button_mask());
	mb->set_pressed(pressed);
	mb->set_canceled(canceled);
	mb->set_double_click(double_click);
	mb->set_factor(factor);
	mb->set_button_index(button_index);
	mb->merge_meta_from(this);
	return Ref<InputEvent>(mb.ptr());
}

bool InputEventMouseButton::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	VN_UNUSED(p_deadzone);
	const InputEventMouseButton *mb = event_as<InputEventMouseButton>(p_event, InputEventKind::MOUSE_BUTTON);
	if (mb == nullptr || button_index != mb->button_index || !modifiers_match(this, mb, p_exact_match)) {
		return false;
	}
	write_digital_match(mb->is_pressed(), r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventMouseButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventMouseButton *mb = event_as<InputEventMouseButton>(p_event, InputEventKind::MOUSE_BUTTON);
	if (mb == nullptr || button_index != mb->button_index) {
		return false;
	}
	return !p_exact_match || get_modifiers_mask() == mb->get_modifiers_mask();
}

String InputEventMouseButton::as_text() const {
	String text = InputEventWithModifiers::as_text();
	if (!text.is_empty()) {
		text += "+";
	}
	const int index = int(button_index);
	if (index >= 1 && index <= 9) {
		text += tr(mouse_button_descriptions[index - 1]);
	} else {
		text += tr("Button") + " #" + itos(index);
	}
	if (double_click) {
		text += " (" + tr("Double Click") + ")";
	}
	return text;
}

String InputEventMouseButton::class_to_string() const {
	const int index = int(button_index);
	String button_text = itos(index);
	if (index >= 1 && index <= 9) {
		button_text += vformat(" (%s)", mouse_button_descriptions[index - 1]);
	}
	String mods = InputEventWithModifiers::as_text();
	if (mods.is_empty()) {
		mods = "none";
	}
	const String first = vformat("button_index=%s, mods=%s", button_text, mods);
	return vformat("InputEventMouseButton: %s, pressed=%s, canceled=%s, position=(%s), button_mask=%d, double_click=%s", first, bool_text(is_pressed()), bool_text(is_canceled()), String(get_position()), int64_t(get_button_mask()), bool_text(double_click));
}

// --- InputEventMouseMotion ---

Ref<InputEvent> InputEventMouseMotion::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMouseMotion> mm = Ref<InputEventMouseMotion>::instantiate();
	mm->set_device(get_device());
	mm->set_window_id(get_window_id());
	mm->copy_modifiers_from(this);
	mm->set_position(p_xform.xform(get_position() + p_local_ofs));
	mm->set_pressure(pressure);
	mm->set_pen_inverted(pen_inverted);
	mm->set_tilt(tilt);
	mm->set_global_position(get_global_position());
	mm->set_button_mask(get_button_mask());
	mm->set_relative(p_xform.basis_xform(relative));
	mm->set_screen_relative(screen_relative);
	mm->set_velocity(p_xform.basis_xform(velocity));
	mm->set_screen_velocity(screen_velocity);
	mm->merge_meta_from(this);
	return Ref<InputEvent>(mm.ptr());
}

bool InputEventMouseMotion::accumulate(const Ref<InputEvent> &p_event) {
	InputEventMouseMotion *motion = Object::cast_to<InputEventMouseMotion>(p_event.ptr());
	if (motion == nullptr) {
		return false;
	}
	if (get_window_id() != motion->get_window_id() || is_canceled() != motion->is_canceled() || is_pressed() != motion->is_pressed()) {
		return false;
	}
	if (int64_t(get_button_mask()) != int64_t(motion->get_button_mask())) {
		return false;
	}
	if (is_shift_pressed() != motion->is_shift_pressed() || is_ctrl_pressed() != motion->is_ctrl_pressed() || is_alt_pressed() != motion->is_alt_pressed() || is_meta_pressed() != motion->is_meta_pressed()) {
		return false;
	}
	set_position(motion->get_position());
	set_global_position(motion->get_global_position());
	velocity = motion->velocity;
	screen_velocity = motion->screen_velocity;
	relative += motion->relative;
	screen_relative += motion->screen_relative;
	return true;
}

String InputEventMouseMotion::as_text() const {
	return vformat(tr("Mouse motion at position (%s) with velocity (%s)"), String(get_position()), String(velocity));
}

String InputEventMouseMotion::class_to_string() const {
	const int64_t mask = get_button_mask();
	String mask_text = itos(mask);
	// Listed left, middle, right, then the thumb buttons.
	static const MouseButton order[] = { MouseButton::LEFT, MouseButton::MIDDLE, MouseButton::RIGHT, MouseButton::XBUTTON1, MouseButton::XBUTTON2 };
	for (MouseButton button : order) {
		if (mask & (int64_t(1) << (int(button) - 1))) {
			mask_text += vformat(" (%s)", mouse_button_descriptions[int(button) - 1]);
		}
	}
	const String first = vformat("button_mask=%s, position=(%s), relative=(%s)", mask_text, String(get_position()), String(relative));
	return vformat("InputEventMouseMotion: %s, velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", first, String(velocity), pressure, String(tilt), pen_inverted);
}

// --- InputEventJoypadMotion ---

void InputEventJoypadMotion::set_axis(JoyAxis p_axis) {
	ERR_FAIL_COND(p_axis < JoyAxis::INVALID || p_axis > JoyAxis::MAX);
	axis = p_axis;
	_match_fields_changed();
	emit_changed();
}

void InputEventJoypadMotion::set_axis_value(float p_value) {
	axis_value = p_value;
	pressed = Math::abs(axis_value) >= 0.5f;
	emit_changed();
}

bool InputEventJoypadMotion::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	const InputEventJoypadMotion *jm = event_as<InputEventJoypadMotion>(p_event, InputEventKind::JOYPAD_MOTION);
	if (jm == nullptr || axis != jm->axis) {
		return false;
	}
	if (p_exact_match && ((axis_value < 0) != (jm->axis_value < 0))) {
		return false;
	}
	const float value = Math::abs(jm->axis_value);
	const bool same_direction = jm->axis_value == 0 || ((axis_value < 0) == (jm->axis_value < 0));
	const bool pressed_state = same_direction && value >= p_deadzone;
	float strength = 0.0f;
	if (pressed_state) {
		if (p_deadzone == 1.0f) {
			strength = 1.0f;
		} else {
			strength = CLAMP((value - p_deadzone) / (1.0f - p_deadzone), 0.0f, 1.0f);
		}
	}
	if (r_pressed != nullptr) {
		*r_pressed = pressed_state;
	}
	if (r_strength != nullptr) {
		*r_strength = strength;
	}
	if (r_raw_strength != nullptr) {
		*r_raw_strength = same_direction ? value : 0.0f;
	}
	return true;
}

bool InputEventJoypadMotion::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	const InputEventJoypadMotion *jm = event_as<InputEventJoypadMotion>(p_event, InputEventKind::JOYPAD_MOTION);
	if (jm == nullptr || axis != jm->axis) {
		return false;
	}
	return !p_exact_match || ((axis_value < 0) == (jm->axis_value < 0));
}

String InputEventJoypadMotion::as_text() const {
	const int index = int(axis);
	const String desc = (index >= 0 && index < int(JoyAxis::MAX)) ? String(joy_axis_descriptions[index]) : tr("Unknown Joypad Axis");
	return vformat(tr("Joypad Motion on Axis %d (%s) with Value %.2f"), index, desc, axis_value);
}

String InputEventJoypadMotion::class_to_string() const {
	return vformat("InputEventJoypadMotion: axis=%d, axis_value=%.2f", int(axis), axis_value);
}

Ref<InputEventJoypadMotion> InputEventJoypadMotion::create_reference(JoyAxis p_axis, float p_value, int p_device) {
	Ref<InputEventJoypadMotion> ie = Ref<InputEventJoypadMotion>::instantiate();
	ie->set_axis(p_axis);
	ie->set_axis_value(p_value);
	ie->set_device(p_device);
	return ie;
}

// --- InputEventJoypadButton ---

void InputEventJoypadButton::set_button_index(JoyButton p_index) {
	button_index = p_index;
	_match_fields_changed();
	emit_changed();
}

bool InputEventJoypadButton::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	VN_UNUSED(p_exact_match);
	VN_UNUSED(p_deadzone);
	const InputEventJoypadButton *jb = event_as<InputEventJoypadButton>(p_event, InputEventKind::JOYPAD_BUTTON);
	if (jb == nullptr || button_index != jb->button_index) {
		return false;
	}
	write_digital_match(jb->is_pressed(), r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventJoypadButton::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	VN_UNUSED(p_exact_match);
	const InputEventJoypadButton *jb = event_as<InputEventJoypadButton>(p_event, InputEventKind::JOYPAD_BUTTON);
	return jb != nullptr && button_index == jb->button_index;
}

String InputEventJoypadButton::as_text() const {
	const int index = int(button_index);
	String text = vformat(tr("Joypad Button %d"), index);
	if (index >= 0 && index < int(JoyButton::SDL_MAX)) {
		text += vformat(" (%s)", joy_button_descriptions[index]);
	}
	if (pressure != 0) {
		text += ", " + tr("Pressure:") + " " + String(Variant(pressure));
	}
	return text;
}

String InputEventJoypadButton::class_to_string() const {
	return vformat("InputEventJoypadButton: button_index=%d, pressed=%s, pressure=%.2f", int(button_index), bool_text(is_pressed()), pressure);
}

Ref<InputEventJoypadButton> InputEventJoypadButton::create_reference(JoyButton p_btn_index, int p_device) {
	Ref<InputEventJoypadButton> ie = Ref<InputEventJoypadButton>::instantiate();
	ie->set_button_index(p_btn_index);
	ie->set_device(p_device);
	return ie;
}

// --- InputEventScreenTouch ---

Ref<InputEvent> InputEventScreenTouch::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenTouch> st = Ref<InputEventScreenTouch>::instantiate();
	st->set_device(get_device());
	st->set_window_id(get_window_id());
	st->set_index(index);
	st->set_position(p_xform.xform(pos + p_local_ofs));
	st->set_canceled(canceled);
	st->set_pressed(pressed);
	st->set_double_tap(double_tap);
	st->merge_meta_from(this);
	return Ref<InputEvent>(st.ptr());
}

String InputEventScreenTouch::as_text() const {
	const String status = canceled ? tr("canceled") : (pressed ? tr("touched") : tr("released"));
	return vformat(tr("Screen %s at (%s) with %s touch points"), status, String(pos), itos(index));
}

String InputEventScreenTouch::class_to_string() const {
	return vformat("InputEventScreenTouch: index=%d, pressed=%s, canceled=%s, position=(%s), double_tap=%s", index, bool_text(pressed), bool_text(canceled), String(pos), bool_text(double_tap));
}

// --- InputEventScreenDrag ---

Ref<InputEvent> InputEventScreenDrag::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventScreenDrag> sd = Ref<InputEventScreenDrag>::instantiate();
	sd->set_device(get_device());
	sd->set_window_id(get_window_id());
	sd->set_index(index);
	sd->set_pressure(pressure);
	sd->set_pen_inverted(pen_inverted);
	sd->set_tilt(tilt);
	sd->set_position(p_xform.xform(pos + p_local_ofs));
	sd->set_relative(p_xform.basis_xform(relative));
	sd->set_screen_relative(screen_relative);
	sd->set_velocity(p_xform.basis_xform(velocity));
	sd->set_screen_velocity(screen_velocity);
	sd->merge_meta_from(this);
	return Ref<InputEvent>(sd.ptr());
}

bool InputEventScreenDrag::accumulate(const Ref<InputEvent> &p_event) {
	const InputEventScreenDrag *drag = Object::cast_to<InputEventScreenDrag>(p_event.ptr());
	if (drag == nullptr || drag->index != index) {
		return false;
	}
	pos = drag->pos;
	velocity = drag->velocity;
	screen_velocity = drag->screen_velocity;
	relative += drag->relative;
	screen_relative += drag->screen_relative;
	return true;
}

String InputEventScreenDrag::as_text() const {
	return vformat(tr("Screen dragged with %s touch points at position (%s) with velocity of (%s)"), itos(index), String(pos), String(velocity));
}

String InputEventScreenDrag::class_to_string() const {
	return vformat("InputEventScreenDrag: index=%d, position=(%s), relative=(%s), velocity=(%s), pressure=%.2f, tilt=(%s), pen_inverted=(%s)", index, String(pos), String(relative), String(velocity), pressure, String(tilt), pen_inverted);
}

// --- InputEventAction ---

void InputEventAction::set_strength(float p_strength) {
	strength = CLAMP(p_strength, 0.0f, 1.0f);
}

bool InputEventAction::match_for_action(const Ref<InputEvent> &p_event, bool p_exact_match, float p_deadzone, bool *r_pressed, float *r_strength, float *r_raw_strength) const {
	VN_UNUSED(p_exact_match);
	VN_UNUSED(p_deadzone);
	const InputEventAction *act = event_as<InputEventAction>(p_event, InputEventKind::ACTION);
	if (act == nullptr || act->action != action) {
		return false;
	}
	write_digital_match(act->is_pressed(), r_pressed, r_strength, r_raw_strength);
	return true;
}

bool InputEventAction::is_match(const Ref<InputEvent> &p_event, bool p_exact_match) const {
	if (p_event.is_null()) {
		return false;
	}
	ERR_FAIL_NULL_V(InputMap::get_singleton(), false);
	return InputMap::get_singleton()->event_is_action(p_event, action, p_exact_match);
}

String InputEventAction::as_text() const {
	const InputMap *map = InputMap::get_singleton();
	const List<Ref<InputEvent>> *events = map ? map->find_action_events(action) : nullptr;
	if (events == nullptr) {
		return String();
	}
	for (const Ref<InputEvent> &event : *events) {
		if (event.is_valid()) {
			return event->as_text();
		}
	}
	return String();
}

String InputEventAction::class_to_string() const {
	return vformat("InputEventAction: action=\"%s\", pressed=%s", String(action), bool_text(is_pressed()));
}

// --- Gestures ---

void InputEventGesture::_xform_into(InputEventGesture *r_event, const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	r_event->set_device(get_device());
	r_event->set_window_id(get_window_id());
	r_event->copy_modifiers_from(this);
	r_event->set_position(p_xform.xform(pos + p_local_ofs));
}

Ref<InputEvent> InputEventMagnifyGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventMagnifyGesture> ev = Ref<InputEventMagnifyGesture>::instantiate();
	_xform_into(ev.ptr(), p_xform, p_local_ofs);
	ev->set_factor(factor);
	ev->merge_meta_from(this);
	return Ref<InputEvent>(ev.ptr());
}

String InputEventMagnifyGesture::as_text() const {
	return vformat(tr("Magnify Gesture at (%s) with factor %s"), String(get_position()), String::num(factor, -1));
}

String InputEventMagnifyGesture::class_to_string() const {
	return vformat("InputEventMagnifyGesture: factor=%.2f, position=(%s)", factor, String(get_position()));
}

Ref<InputEvent> InputEventPanGesture::xformed_by(const Transform2D &p_xform, const Vector2 &p_local_ofs) const {
	Ref<InputEventPanGesture> ev = Ref<InputEventPanGesture>::instantiate();
	_xform_into(ev.ptr(), p_xform, p_local_ofs);
	ev->set_delta(delta);
	ev->merge_meta_from(this);
	return Ref<InputEvent>(ev.ptr());
}

String InputEventPanGesture::as_text() const {
	return vformat(tr("Pan Gesture at (%s) with delta (%s)"), String(get_position()), String(delta));
}

String InputEventPanGesture::class_to_string() const {
	return vformat("InputEventPanGesture: delta=(%s), position=(%s)", String(delta), String(get_position()));
}

// --- InputEventMIDI ---

String InputEventMIDI::as_text() const {
	return vformat(tr("MIDI Input on Channel=%s Message=%s"), itos(channel), itos(int64_t(message)));
}

String InputEventMIDI::class_to_string() const {
	String text;
	switch (message) {
		case MIDIMessage::NOTE_OFF:
			text = vformat("Note Off: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
			break;
		case MIDIMessage::NOTE_ON:
			text = vformat("Note On: channel=%d, pitch=%d, velocity=%d", channel, pitch, velocity);
			break;
		case MIDIMessage::CONTROL_CHANGE:
			text = vformat("Control Change: channel=%d, controller_number=%d, controller_value=%d", channel, controller_number, controller_value);
			break;
		case MIDIMessage::CHANNEL_PRESSURE:
			text = vformat("Channel Pressure: channel=%d, pressure=%d", channel, pressure);
			break;
		case MIDIMessage::PITCH_BEND:
			text = vformat("Pitch Bend: channel=%d, pitch=%d", channel, pitch);
			break;
		default:
			text = vformat("channel=%d, message=%d, pitch=%d, velocity=%d, pressure=%d, controller_number=%d, controller_value=%d, instrument=%d", channel, int64_t(message), pitch, velocity, pressure, controller_number, controller_value, instrument);
			break;
	}
	return "InputEventMIDI: " + text;
}

// --- InputEventShortcut ---

void InputEventShortcut::set_shortcut(const Ref<Shortcut> &p_shortcut) {
	shortcut = p_shortcut;
	emit_changed();
}

Ref<Shortcut> InputEventShortcut::get_shortcut() {
	return shortcut;
}

String InputEventShortcut::as_text() const {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat(tr("Input Event with Shortcut=%s"), shortcut->get_as_text());
}

String InputEventShortcut::class_to_string() const {
	ERR_FAIL_COND_V(shortcut.is_null(), "None");
	return vformat("InputEventShortcut: shortcut=%s", shortcut->get_as_text());
}

InputEventShortcut::InputEventShortcut() {
	// A shortcut event stands for a press of its shortcut.
	pressed = true;
}

InputEventShortcut::~InputEventShortcut() {
}
