#include "core/input/shortcut.h"

#include "core/input/input_event.h"

namespace {

// The element's event when it holds a live InputEvent, else null.
InputEvent *held_event(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	return Object::cast_to<InputEvent>(p_value.get_validated_object());
}

} // namespace

void Shortcut::set_events(const Array &p_events) {
	for (int i = 0; i < p_events.size(); i++) {
		Ref<InputEventShortcut> ies = Ref<InputEventShortcut>(Object::cast_to<InputEventShortcut>(held_event(p_events[i])));
		ERR_FAIL_COND_MSG(ies.is_valid(), "Cannot set a shortcut event to an instance of InputEventShortcut.");
	}
	events = p_events;
	emit_changed();
}

bool Shortcut::has_valid_event() const {
	for (int i = 0; i < events.size(); i++) {
		if (held_event(events[i]) != nullptr) {
			return true;
		}
	}
	return false;
}

bool Shortcut::matches_event(const Ref<InputEvent> &p_event) const {
	const InputEventShortcut *ies = Object::cast_to<InputEventShortcut>(p_event.ptr());
	if (ies != nullptr && const_cast<InputEventShortcut *>(ies)->get_shortcut().ptr() == this) {
		return true;
	}
	for (int i = 0; i < events.size(); i++) {
		const InputEvent *event = held_event(events[i]);
		if (event != nullptr && event->is_match(p_event, true)) {
			return true;
		}
	}
	return false;
}

String Shortcut::get_as_text() const {
	for (int i = 0; i < events.size(); i++) {
		const InputEvent *event = held_event(events[i]);
		if (event != nullptr) {
			return event->as_text();
		}
	}
	return "None";
}

Ref<Shortcut> Shortcut::create_for_action(const StringName &p_action) {
	Ref<InputEventAction> event = Ref<InputEventAction>::instantiate();
	event->set_action(p_action);
	Ref<Shortcut> shortcut = Ref<Shortcut>::instantiate();
	Array list;
	list.push_back(event);
	shortcut->set_events(list);
	return shortcut;
}
