#pragma once

// The table of named input actions: each has a deadzone and the events
// bound to it. Input walks it for every event; it takes no lock of its own.

#include "core/input/input_event.h"
#include "core/object/object.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/typed_array.h"

class InputMap : public Object {
	VNCLASS(InputMap, Object);

public:
	struct Action {
		float deadzone = 0;
		List<Ref<InputEvent>> inputs;
	};

	static constexpr float DEFAULT_DEADZONE = 0.2f;
	// Scripts bound to the older signature of add_action get this one.
	static constexpr float DEFAULT_DEADZONE_COMPAT = 0.5f;

private:
	static InputMap *singleton;

	// Insertion-ordered: Input visits the actions in the order they were added.
	HashMap<StringName, Action> input_map;
	HashMap<String, List<Ref<InputEvent>>> default_builtin_cache;

	// From the code an event matches on (kind, field, code) to the actions
	// binding an event with that code, as positions in the action table.
	// Rebuilt on first use after the table or a bound event changed.
	mutable HashMap<uint64_t, Vector<uint32_t>> match_index;
	mutable LocalVector<const KeyValue<StringName, Action> *> indexed_actions;
	mutable bool match_index_stale = true;
	mutable uint32_t match_index_generation = 0;
	bool match_index_enabled = true;

	void _rebuild_match_index() const;
	void _bindings_changed() { match_index_stale = true; }

	const List<Ref<InputEvent>>::Element *_find_event(const Action &p_action, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	Array _action_get_events(const StringName &p_action);
	TypedArray<StringName> _get_actions();

protected:
	static void _bind_methods();

public:
	static InputMap *get_singleton() { return singleton; }

	bool has_action(const StringName &p_action) const;
	TypedArray<StringName> get_actions();
	void add_action(const StringName &p_action, float p_deadzone = DEFAULT_DEADZONE);
	void erase_action(const StringName &p_action);

	float action_get_deadzone(const StringName &p_action);
	void action_set_deadzone(const StringName &p_action, float p_deadzone);
	void action_add_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	bool action_has_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_event(const StringName &p_action, const Ref<InputEvent> &p_event);
	void action_erase_events(const StringName &p_action);

	// The stored events; an empty array for a missing action.
	Array action_get_events(const StringName &p_action) { return _action_get_events(p_action); }
	// The list itself, null for a missing action; no report.
	const List<Ref<InputEvent>> *find_action_events(const StringName &p_action) const;

	bool event_is_action(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	int event_action_index(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false) const;
	bool event_get_action_status(const Ref<InputEvent> &p_event, const StringName &p_action, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;

	const HashMap<StringName, Action> &get_action_entries() const { return input_map; }
	// The entries whose bound events may match p_event (a superset of those
	// that do), in table order; an action event gives its own action.
	void get_candidate_actions(const Ref<InputEvent> &p_event, LocalVector<const KeyValue<StringName, Action> *> &r_candidates) const;
	// Off: every entry is a candidate (the plain walk).
	void set_match_index_enabled(bool p_enabled) { match_index_enabled = p_enabled; }
	// The status against one entry of get_action_entries, without looking it up again.
	bool entry_get_action_status(const StringName &p_action, const Action &p_entry, const Ref<InputEvent> &p_event, bool p_exact_match = false, bool *r_pressed = nullptr, float *r_strength = nullptr, float *r_raw_strength = nullptr, int *r_event_index = nullptr) const;
	String missing_action_message(const StringName &p_action) const;
	String get_action_description(const StringName &p_action) const;

	// The default bindings of the engine's ui_ actions, built on first use;
	// the default project settings turn each entry into an "input/" setting.
	const HashMap<String, List<Ref<InputEvent>>> &builtin_input_actions();

	InputMap();
	~InputMap();
};
