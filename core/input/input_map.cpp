#include "core/input/input_map.h"

#include "core/input/input.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

InputMap *InputMap::singleton = nullptr;

namespace {

// One default binding of a built-in action.
struct BuiltinEvent {
	enum Kind {
		KEY, // code: the key with its modifier mask bits
		JOY_BUTTON,
		JOY_AXIS, // value: the axis value
	};
	Kind kind;
	uint32_t code;
	float value;
};

struct BuiltinEntry {
	const char *name; // ".macos" entries stand in for their base on that platform
	uint16_t first;
	uint16_t count;
};

const BuiltinEvent builtin_events[] = {
	{ BuiltinEvent::KEY, uint32_t(Key::ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::KP_ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::SPACE), 0 },
	{ BuiltinEvent::JOY_BUTTON, uint32_t(JoyButton::Y), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::SPACE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::ESCAPE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::ESCAPE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::META) | uint32_t(Key::W), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::ESCAPE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::TAB), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::TAB), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::LEFT), 0 },
	{ BuiltinEvent::JOY_BUTTON, uint32_t(JoyButton::DPAD_LEFT), 0 },
	{ BuiltinEvent::JOY_AXIS, uint32_t(JoyAxis::LEFT_X), -1.0f },
	{ BuiltinEvent::KEY, uint32_t(Key::RIGHT), 0 },
	{ BuiltinEvent::JOY_BUTTON, uint32_t(JoyButton::DPAD_RIGHT), 0 },
	{ BuiltinEvent::JOY_AXIS, uint32_t(JoyAxis::LEFT_X), +1.0f },
	{ BuiltinEvent::KEY, uint32_t(Key::UP), 0 },
	{ BuiltinEvent::JOY_BUTTON, uint32_t(JoyButton::DPAD_UP), 0 },
	{ BuiltinEvent::JOY_AXIS, uint32_t(JoyAxis::LEFT_Y), -1.0f },
	{ BuiltinEvent::KEY, uint32_t(Key::DOWN), 0 },
	{ BuiltinEvent::JOY_BUTTON, uint32_t(JoyButton::DPAD_DOWN), 0 },
	{ BuiltinEvent::JOY_AXIS, uint32_t(JoyAxis::LEFT_Y), +1.0f },
	{ BuiltinEvent::KEY, uint32_t(Key::PAGEUP), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::PAGEDOWN), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::HOME), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::END), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::X), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::KEY_DELETE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::C), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::INSERT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CTRL) | uint32_t(Key::M), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::V), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::INSERT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::Z), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::Z), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::Y), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CTRL) | uint32_t(Key::SPACE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::TAB), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::KP_ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::TAB), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::KP_ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::KP_ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::KP_ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::KP_ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::TAB), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::TAB), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::BACKSPACE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::BACKSPACE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::BACKSPACE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::ALT) | uint32_t(Key::BACKSPACE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::BACKSPACE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::KEY_DELETE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::KEY_DELETE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::ALT) | uint32_t(Key::KEY_DELETE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::KEY_DELETE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::LEFT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::LEFT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::ALT) | uint32_t(Key::LEFT), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::RIGHT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::RIGHT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::ALT) | uint32_t(Key::RIGHT), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::UP), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::DOWN), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::HOME), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CTRL) | uint32_t(Key::A), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::LEFT), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::HOME), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::END), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CTRL) | uint32_t(Key::E), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::RIGHT), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::END), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::PAGEUP), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::PAGEDOWN), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::HOME), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::UP), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::HOME), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::END), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::DOWN), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::END), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::DOWN), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::L), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::UP), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::O), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::UP), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::ALT) | uint32_t(Key::UP), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::DOWN), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::ALT) | uint32_t(Key::DOWN), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::A), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::ALT) | uint32_t(Key::G), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CTRL) | uint32_t(KeyModifierMask::META) | uint32_t(Key::G), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::D), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(KeyModifierMask::ALT) | uint32_t(Key::D), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::ESCAPE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::INSERT), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::MENU), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::KP_ENTER), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CTRL) | uint32_t(KeyModifierMask::SHIFT) | uint32_t(Key::U), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::D), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::KEY_DELETE), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::LEFT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::ALT) | uint32_t(Key::LEFT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::RIGHT), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::ALT) | uint32_t(Key::RIGHT), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::KEY_DELETE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::BACKSPACE), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::F5), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::H), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::F), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::L), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::G), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::L), 0 },
	{ BuiltinEvent::KEY, uint32_t(KeyModifierMask::CMD_OR_CTRL) | uint32_t(Key::QUOTELEFT), 0 },
	{ BuiltinEvent::JOY_BUTTON, uint32_t(JoyButton::X), 0 },
	{ BuiltinEvent::KEY, uint32_t(Key::KEY_DELETE), 0 },
};

const BuiltinEntry builtin_entries[] = {
	{ "ui_accept", 0, 3 },
	{ "ui_select", 3, 2 },
	{ "ui_cancel", 5, 1 },
	{ "ui_close_dialog", 6, 1 },
	{ "ui_close_dialog.macos", 7, 2 },
	{ "ui_focus_next", 9, 1 },
	{ "ui_focus_prev", 10, 1 },
	{ "ui_left", 11, 3 },
	{ "ui_right", 14, 3 },
	{ "ui_up", 17, 3 },
	{ "ui_down", 20, 3 },
	{ "ui_page_up", 23, 1 },
	{ "ui_page_down", 24, 1 },
	{ "ui_home", 25, 1 },
	{ "ui_end", 26, 1 },
	{ "ui_accessibility_drag_and_drop", 27, 0 },
	{ "ui_cut", 27, 2 },
	{ "ui_copy", 29, 2 },
	{ "ui_focus_mode", 31, 1 },
	{ "ui_paste", 32, 2 },
	{ "ui_undo", 34, 1 },
	{ "ui_redo", 35, 2 },
	{ "ui_text_completion_query", 37, 1 },
	{ "ui_text_completion_accept", 38, 3 },
	{ "ui_text_completion_replace", 41, 3 },
	{ "ui_text_newline", 44, 2 },
	{ "ui_text_newline_blank", 46, 2 },
	{ "ui_text_newline_above", 48, 2 },
	{ "ui_text_indent", 50, 1 },
	{ "ui_text_dedent", 51, 1 },
	{ "ui_text_backspace", 52, 2 },
	{ "ui_text_backspace_word", 54, 1 },
	{ "ui_text_backspace_word.macos", 55, 1 },
	{ "ui_text_backspace_all_to_left", 56, 0 },
	{ "ui_text_backspace_all_to_left.macos", 56, 1 },
	{ "ui_text_delete", 57, 1 },
	{ "ui_text_delete_word", 58, 1 },
	{ "ui_text_delete_word.macos", 59, 1 },
	{ "ui_text_delete_all_to_right", 60, 0 },
	{ "ui_text_delete_all_to_right.macos", 60, 1 },
	{ "ui_text_caret_left", 61, 1 },
	{ "ui_text_caret_word_left", 62, 1 },
	{ "ui_text_caret_word_left.macos", 63, 1 },
	{ "ui_text_caret_right", 64, 1 },
	{ "ui_text_caret_word_right", 65, 1 },
	{ "ui_text_caret_word_right.macos", 66, 1 },
	{ "ui_text_caret_up", 67, 1 },
	{ "ui_text_caret_down", 68, 1 },
	{ "ui_text_caret_line_start", 69, 1 },
	{ "ui_text_caret_line_start.macos", 70, 3 },
	{ "ui_text_caret_line_end", 73, 1 },
	{ "ui_text_caret_line_end.macos", 74, 3 },
	{ "ui_text_caret_page_up", 77, 1 },
	{ "ui_text_caret_page_down", 78, 1 },
	{ "ui_text_caret_document_start", 79, 1 },
	{ "ui_text_caret_document_start.macos", 80, 2 },
	{ "ui_text_caret_document_end", 82, 1 },
	{ "ui_text_caret_document_end.macos", 83, 2 },
	{ "ui_text_caret_add_below", 85, 1 },
	{ "ui_text_caret_add_below.macos", 86, 1 },
	{ "ui_text_caret_add_above", 87, 1 },
	{ "ui_text_caret_add_above.macos", 88, 1 },
	{ "ui_text_scroll_up", 89, 1 },
	{ "ui_text_scroll_up.macos", 90, 1 },
	{ "ui_text_scroll_down", 91, 1 },
	{ "ui_text_scroll_down.macos", 92, 1 },
	{ "ui_text_select_all", 93, 1 },
	{ "ui_text_select_word_under_caret", 94, 1 },
	{ "ui_text_select_word_under_caret.macos", 95, 1 },
	{ "ui_text_add_selection_for_next_occurrence", 96, 1 },
	{ "ui_text_skip_selection_for_next_occurrence", 97, 1 },
	{ "ui_text_clear_carets_and_selection", 98, 1 },
	{ "ui_text_toggle_insert_mode", 99, 1 },
	{ "ui_menu", 100, 1 },
	{ "ui_text_submit", 101, 2 },
	{ "ui_unicode_start", 103, 1 },
	{ "ui_graph_duplicate", 104, 1 },
	{ "ui_graph_delete", 105, 1 },
	{ "ui_graph_follow_left", 106, 1 },
	{ "ui_graph_follow_left.macos", 107, 1 },
	{ "ui_graph_follow_right", 108, 1 },
	{ "ui_graph_follow_right.macos", 109, 1 },
	{ "ui_filedialog_delete", 110, 1 },
	{ "ui_filedialog_up_one_level", 111, 1 },
	{ "ui_filedialog_refresh", 112, 1 },
	{ "ui_filedialog_show_hidden", 113, 1 },
	{ "ui_filedialog_find", 114, 1 },
	{ "ui_filedialog_focus_path", 115, 1 },
	{ "ui_filedialog_focus_path.macos", 116, 2 },
	{ "ui_swap_input_direction", 118, 1 },
	{ "ui_colorpicker_delete_preset", 119, 2 },
};

} // namespace

void InputMap::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_action", "action"), &InputMap::has_action);
	ClassDB::bind_method(D_METHOD("get_actions"), &InputMap::get_actions);
	ClassDB::bind_method(D_METHOD("add_action", "action", "deadzone"), &InputMap::add_action, DEFAULT_DEADZONE);
	ClassDB::bind_method(D_METHOD("erase_action", "action"), &InputMap::erase_action);
	ClassDB::bind_method(D_METHOD("get_action_description", "action"), &InputMap::get_action_description);
	ClassDB::bind_method(D_METHOD("action_set_deadzone", "action", "deadzone"), &InputMap::action_set_deadzone);
	ClassDB::bind_method(D_METHOD("action_get_deadzone", "action"), &InputMap::action_get_deadzone);
	ClassDB::bind_method(D_METHOD("action_add_event", "action", "event"), &InputMap::action_add_event);
	ClassDB::bind_method(D_METHOD("action_has_event", "action", "event"), &InputMap::action_has_event);
	ClassDB::bind_method(D_METHOD("action_erase_event", "action", "event"), &InputMap::action_erase_event);
	ClassDB::bind_method(D_METHOD("action_erase_events", "action"), &InputMap::action_erase_events);
	ClassDB::bind_method(D_METHOD("action_get_events", "action"), &InputMap::_action_get_events);
	ClassDB::bind_method(D_METHOD("event_is_action", "event", "action", "exact_match"), &InputMap::event_is_action, false);
	// Scripts bound to the older signature keep its default deadzone.
	ClassDB::bind_compatibility_method(D_METHOD("add_action", "action", "deadzone"), &InputMap::add_action, DEFAULT_DEADZONE_COMPAT);
	ClassDB::add_signal(get_class_static(), MethodInfo("project_settings_loaded"));
}

bool InputMap::has_action(const StringName &p_action) const {
	return input_map.has(p_action);
}

String InputMap::missing_action_message(const StringName &p_action) const {
	const String asked = p_action;
	float closest_similarity = 0.0f;
	const StringName *closest_action = nullptr;
	for (const KeyValue<StringName, Action> &entry : input_map) {
		const float similarity = String(entry.key).similarity(asked);
		if (similarity > closest_similarity) {
			closest_similarity = similarity;
			closest_action = &entry.key;
		}
	}
	String message = vformat("The InputMap action \"%s\" doesn't exist.", asked);
	if (closest_action != nullptr && double(closest_similarity) >= 0.4) {
		message += vformat(" Did you mean \"%s\"?", String(*closest_action));
	}
	return message;
}

void InputMap::add_action(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(input_map.has(p_action), vformat("InputMap already has action \"%s\".", String(p_action)));
	Action action;
	action.deadzone = p_deadzone;
	input_map.insert(p_action, action);
	_bindings_changed();
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	input_map.erase(p_action);
	_bindings_changed();
}

TypedArray<StringName> InputMap::_get_actions() {
	TypedArray<StringName> actions;
	for (const KeyValue<StringName, Action> &entry : input_map) {
		actions.push_back(entry.key);
	}
	return actions;
}

TypedArray<StringName> InputMap::get_actions() {
	return _get_actions();
}

const List<Ref<InputEvent>>::Element *InputMap::_find_event(const Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	ERR_FAIL_COND_V(p_event.is_null(), nullptr);
	const int32_t device = p_event->get_device();
	// Only an event of the incoming event's own class can match it.
	const InputEventKind kind = p_event->get_event_kind();
	int i = 0;
	for (const List<Ref<InputEvent>>::Element *E = p_action.inputs.front(); E; E = E->next()) {
		const InputEvent *stored = E->get().ptr();
		const int32_t stored_device = stored->get_device();
		// Skipped entries still count towards the index.
		if ((stored_device == InputEvent::DEVICE_ID_EMULATION || stored_device == device) && stored->get_event_kind() == kind && stored->match_for_action(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
			if (r_event_index != nullptr) {
				*r_event_index = i;
			}
			return E;
		}
		i++;
	}
	return nullptr;
}

float InputMap::action_get_deadzone(const StringName &p_action) {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), 0.0f, missing_action_message(p_action));
	Action *action = input_map.getptr(p_action);
	return action->deadzone;
}

void InputMap::action_set_deadzone(const StringName &p_action, float p_deadzone) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	Action *action = input_map.getptr(p_action);
	action->deadzone = p_deadzone;
}

void InputMap::action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_NULL_EVENT_V_MSG(p_event, , "It's not a reference to a valid InputEvent object.");
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	Action *action = input_map.getptr(p_action);
	if (_find_event(*action, p_event, true)) {
		return; // Already bound.
	}
	action->inputs.push_back(p_event);
	p_event->mark_bound_to_action();
	_bindings_changed();
}

bool InputMap::action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_NULL_EVENT_V(p_event, false);
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), false, missing_action_message(p_action));
	Action *action = input_map.getptr(p_action);
	return _find_event(*action, p_event, true) != nullptr;
}

void InputMap::action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event) {
	ERR_FAIL_NULL_EVENT(p_event);
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	Action *action = input_map.getptr(p_action);
	const List<Ref<InputEvent>>::Element *E = _find_event(*action, p_event, true);
	if (E == nullptr) {
		return;
	}
	action->inputs.erase(const_cast<List<Ref<InputEvent>>::Element *>(E));
	_bindings_changed();
	Input *input = Input::get_singleton();
	if (input != nullptr && input->is_action_pressed(p_action)) {
		input->action_release(p_action);
	}
}

void InputMap::action_erase_events(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	Action *action = input_map.getptr(p_action);
	Input *input = Input::get_singleton();
	if (input != nullptr && input->is_action_pressed(p_action)) {
		input->action_release(p_action);
	}
	action->inputs.clear();
	_bindings_changed();
}

Array InputMap::_action_get_events(const StringName &p_action) {
	Array result;
	const List<Ref<InputEvent>> *events = find_action_events(p_action);
	if (events != nullptr) {
		for (const Ref<InputEvent> &event : *events) {
			result.push_back(event);
		}
	}
	return result;
}

const List<Ref<InputEvent>> *InputMap::find_action_events(const StringName &p_action) const {
	const Action *action = input_map.getptr(p_action);
	return action ? &action->inputs : nullptr;
}

bool InputMap::event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	ERR_FAIL_NULL_EVENT_V(p_event, false);
	return event_get_action_status(p_event, p_action, p_exact_match);
}

int InputMap::event_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match) const {
	int index = -1;
	const bool valid = event_get_action_status(p_event, p_action, p_exact_match, nullptr, nullptr, nullptr, &index);
	return valid ? index : -1;
}

bool InputMap::event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	const Action *E = input_map.getptr(p_action);
	ERR_FAIL_COND_V_MSG(!E, false, missing_action_message(p_action));
	return entry_get_action_status(p_action, *E, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index);
}

bool InputMap::entry_get_action_status(const StringName &p_action, const Action &p_entry, const Ref<InputEvent> &p_event, bool p_exact_match, bool *r_pressed, float *r_strength, float *r_raw_strength, int *r_event_index) const {
	if (p_event.is_valid() && p_event->get_event_kind() == InputEventKind::ACTION) {
		const InputEventAction *input_event_action = static_cast<const InputEventAction *>(p_event.ptr());
		// An action event is its action, whatever is bound to it.
		const bool pressed = input_event_action->is_pressed();
		const float strength = pressed ? input_event_action->get_strength() : 0.0f;
		if (r_pressed != nullptr) {
			*r_pressed = pressed;
		}
		if (r_strength != nullptr) {
			*r_strength = strength;
		}
		if (r_raw_strength != nullptr) {
			*r_raw_strength = strength;
		}
		if (r_event_index != nullptr) {
			const int32_t own = input_event_action->get_event_index();
			*r_event_index = own >= 0 ? own : p_entry.inputs.size();
		}
		return input_event_action->get_action() == p_action;
	}
	return _find_event(p_entry, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
}

String InputMap::get_action_description(const StringName &p_action) const {
	ERR_FAIL_COND_V_MSG(!input_map.has(p_action), String(), missing_action_message(p_action));
	const Action *action = input_map.getptr(p_action);
	String text;
	for (const Ref<InputEvent> &event : action->inputs) {
		if (Object::cast_to<InputEventKey>(event.ptr()) == nullptr) {
			continue;
		}
		if (!text.is_empty()) {
			text += runtime_translate(" or ");
		}
		text += event->as_text();
	}
	if (text.is_empty()) {
		text = runtime_translate("Action has no bound inputs");
	}
	return text;
}

const HashMap<String, List<Ref<InputEvent>>> &InputMap::builtin_input_actions() {
	if (!default_builtin_cache.is_empty()) {
		return default_builtin_cache;
	}
	for (const BuiltinEntry &entry : builtin_entries) {
		List<Ref<InputEvent>> events;
		for (uint32_t i = entry.first; i < uint32_t(entry.first + entry.count); i++) {
			const BuiltinEvent &e = builtin_events[i];
			switch (e.kind) {
				case BuiltinEvent::KEY:
					events.push_back(Ref<InputEvent>(InputEventKey::create_reference(Key(e.code)).ptr()));
					break;
				case BuiltinEvent::JOY_BUTTON:
					events.push_back(Ref<InputEvent>(InputEventJoypadButton::create_reference(JoyButton(e.code)).ptr()));
					break;
				case BuiltinEvent::JOY_AXIS:
					events.push_back(Ref<InputEvent>(InputEventJoypadMotion::create_reference(JoyAxis(e.code), e.value).ptr()));
					break;
			}
		}
		default_builtin_cache.insert(String(entry.name), events);
	}
	return default_builtin_cache;
}

InputMap::InputMap() {
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
	singleton = this;
}

InputMap::~InputMap() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

// --- Match index ---

namespace {

enum MatchField : uint64_t {
	FIELD_ANY, // every event of the kind may match
	FIELD_CODE, // button index or axis
	FIELD_KEYCODE,
	FIELD_PHYSICAL,
	FIELD_LABEL,
};

constexpr uint64_t match_key(InputEventKind p_kind, MatchField p_field, uint32_t p_code = 0) {
	return (uint64_t(p_kind) << 40) | (uint64_t(p_field) << 32) | p_code;
}

// The one code a bound event matches on; false when it matches nothing.
bool bound_match_key(const InputEvent *p_event, uint64_t &r_key) {
	const InputEventKind kind = p_event->get_event_kind();
	switch (kind) {
		case InputEventKind::KEY: {
			const InputEventKey *k = static_cast<const InputEventKey *>(p_event);
			switch (k->get_code_priority()) {
				case 1:
					r_key = match_key(kind, FIELD_LABEL, uint32_t(k->get_key_label()));
					return true;
				case 2:
					r_key = match_key(kind, FIELD_KEYCODE, uint32_t(k->get_keycode()));
					return true;
				case 3:
					r_key = match_key(kind, FIELD_PHYSICAL, uint32_t(k->get_physical_keycode()));
					return true;
				default:
					return false;
			}
		}
		case InputEventKind::MOUSE_BUTTON:
			r_key = match_key(kind, FIELD_CODE, uint32_t(static_cast<const InputEventMouseButton *>(p_event)->get_button_index()));
			return true;
		case InputEventKind::JOYPAD_BUTTON:
			r_key = match_key(kind, FIELD_CODE, uint32_t(static_cast<const InputEventJoypadButton *>(p_event)->get_button_index()));
			return true;
		case InputEventKind::JOYPAD_MOTION:
			r_key = match_key(kind, FIELD_CODE, uint32_t(static_cast<const InputEventJoypadMotion *>(p_event)->get_axis()));
			return true;
		default:
			r_key = match_key(kind, FIELD_ANY);
			return true;
	}
}

} // namespace

void InputMap::_rebuild_match_index() const {
	match_index.clear();
	indexed_actions.clear();
	for (const KeyValue<StringName, Action> &entry : input_map) {
		const uint32_t position = indexed_actions.size();
		indexed_actions.push_back(&entry);
		for (const Ref<InputEvent> &event : entry.value.inputs) {
			uint64_t key = 0;
			if (!bound_match_key(event.ptr(), key)) {
				continue;
			}
			Vector<uint32_t> *positions = match_index.getptr(key);
			if (positions == nullptr) {
				positions = &match_index.insert(key, Vector<uint32_t>())->value;
			}
			if (positions->is_empty() || (*positions)[positions->size() - 1] != position) {
				positions->push_back(position);
			}
		}
	}
	match_index_stale = false;
	match_index_generation = InputEvent::match_generation.get();
}

void InputMap::get_candidate_actions(const Ref<InputEvent> &p_event, LocalVector<const KeyValue<StringName, Action> *> &r_candidates) const {
	r_candidates.clear();
	ERR_FAIL_NULL_EVENT(p_event);
	if (!match_index_enabled) {
		for (const KeyValue<StringName, Action> &entry : input_map) {
			r_candidates.push_back(&entry);
		}
		return;
	}
	const InputEventKind kind = p_event->get_event_kind();
	if (kind == InputEventKind::ACTION) {
		// An action event is its action, whatever is bound to it.
		const HashMap<StringName, Action>::ConstIterator found = input_map.find(static_cast<const InputEventAction *>(p_event.ptr())->get_action());
		if (found != input_map.end()) {
			r_candidates.push_back(&*found);
		}
		return;
	}
	if (match_index_stale || match_index_generation != InputEvent::match_generation.get()) {
		_rebuild_match_index();
	}

	// The keys an incoming event may be matched on: a key by any of its three codes.
	uint64_t keys[4];
	uint32_t key_count = 0;
	keys[key_count++] = match_key(kind, FIELD_ANY);
	if (kind == InputEventKind::KEY) {
		const InputEventKey *k = static_cast<const InputEventKey *>(p_event.ptr());
		keys[key_count++] = match_key(kind, FIELD_KEYCODE, uint32_t(k->get_keycode()));
		keys[key_count++] = match_key(kind, FIELD_PHYSICAL, uint32_t(k->get_physical_keycode()));
		keys[key_count++] = match_key(kind, FIELD_LABEL, uint32_t(k->get_key_label()));
	} else {
		uint64_t key = 0;
		if (bound_match_key(p_event.ptr(), key) && key != keys[0]) {
			keys[key_count++] = key;
		}
	}

	const Vector<uint32_t> *lists[4];
	uint32_t list_count = 0;
	for (uint32_t i = 0; i < key_count; i++) {
		const Vector<uint32_t> *positions = match_index.getptr(keys[i]);
		if (positions != nullptr) {
			lists[list_count++] = positions;
		}
	}
	if (list_count == 1) {
		for (uint32_t position : *lists[0]) {
			r_candidates.push_back(indexed_actions[position]);
		}
		return;
	}
	// Several lists: merged back into table order, each action once.
	LocalVector<uint32_t> merged;
	for (uint32_t i = 0; i < list_count; i++) {
		for (uint32_t position : *lists[i]) {
			merged.push_back(position);
		}
	}
	// Insertion sort: the lists hold a few actions at most.
	for (uint32_t i = 1; i < merged.size(); i++) {
		const uint32_t value = merged[i];
		uint32_t j = i;
		for (; j > 0 && merged[j - 1] > value; j--) {
			merged[j] = merged[j - 1];
		}
		merged[j] = value;
	}
	for (uint32_t i = 0; i < merged.size(); i++) {
		if (i == 0 || merged[i] != merged[i - 1]) {
			r_candidates.push_back(indexed_actions[merged[i]]);
		}
	}
}
