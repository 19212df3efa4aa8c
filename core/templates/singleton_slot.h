#pragma once

// The one rule for process-wide singleton pointers: an object installs itself
// as its class says (replacing, or only when the slot is empty), but clears
// the slot only while it still points to that object. A second instance that
// dies must never leave the engine without its server.

// Replaces whatever the slot held.
template <typename Slot, typename Self>
inline void singleton_set(Slot *&r_slot, Self *p_self) {
	r_slot = p_self;
}

// Takes the slot only when it is empty; false when another object holds it.
template <typename Slot, typename Self>
inline bool singleton_claim(Slot *&r_slot, Self *p_self) {
	if (r_slot != nullptr) {
		return false;
	}
	r_slot = p_self;
	return true;
}

// Empties the slot when, and only when, it points to p_self.
template <typename Slot, typename Self>
inline void singleton_clear(Slot *&r_slot, const Self *p_self) {
	if (r_slot == p_self) {
		r_slot = nullptr;
	}
}
