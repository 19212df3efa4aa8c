#include "core/input/input_map.h"

#include "core/input/input.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"

InputMap *InputMap::singleton = nullptr;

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
}

void InputMap::erase_action(const StringName &p_action) {
	ERR_FAIL_COND_MSG(!input_map.has(p_action), missing_action_message(p_action));
	input_map.erase(p_action);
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
	int i = 0;
	for (const List<Ref<InputEvent>>::Element *E = p_action.inputs.front(); E; E = E->next()) {
		const InputEvent *stored = E->get().ptr();
		const int32_t stored_device = stored->get_device();
		// Skipped entries still count towards the index.
		if ((stored_device == InputEvent::DEVICE_ID_EMULATION || stored_device == device) && stored->match_for_action(p_event, p_exact_match, p_action.deadzone, r_pressed, r_strength, r_raw_strength)) {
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

	const InputEventAction *input_event_action = Object::cast_to<InputEventAction>(p_event.ptr());
	if (input_event_action != nullptr) {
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
			*r_event_index = own >= 0 ? own : E->inputs.size();
		}
		return input_event_action->get_action() == p_action;
	}
	return _find_event(*E, p_event, p_exact_match, r_pressed, r_strength, r_raw_strength, r_event_index) != nullptr;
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

InputMap::InputMap() {
	ERR_FAIL_COND_MSG(singleton, "Singleton in InputMap already exists.");
	singleton = this;
}

InputMap::~InputMap() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
