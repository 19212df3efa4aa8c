#pragma once

// A list of input events that trigger one user-interface command.

#include "core/io/resource.h"
#include "core/variant/array.h"

class InputEvent;

class Shortcut : public Resource {
	VNCLASS(Shortcut, Resource);

	// Shared with whoever set it; elements that are no live InputEvent are skipped.
	Array events;

public:
	// Refuses an array holding an InputEventShortcut.
	void set_events(const Array &p_events);
	Array get_events() const { return events; }

	bool has_valid_event() const;
	// An InputEventShortcut carrying this very shortcut, or an exact match of one of the events.
	bool matches_event(const Ref<InputEvent> &p_event) const;
	// The first event's text, "None" without one.
	String get_as_text() const;

	static Ref<Shortcut> create_for_action(const StringName &p_action);
};
