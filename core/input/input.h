#pragma once

// The singleton every input event passes through, from any thread: it
// processes each event under its lock and hands it to the dispatch callback.

#include "core/input/input_event.h"
#include "core/os/mutex.h"

class Input {
public:
	typedef void (*DispatchCallback)(const Ref<InputEvent> &p_event);

private:
	static Input *singleton;

	Mutex mutex;
	DispatchCallback dispatch_callback = nullptr;

	void _parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated);

public:
	static Input *get_singleton() { return singleton; }

	void parse_input_event(const Ref<InputEvent> &p_event);
	// Installed by the display server; null means nobody receives events.
	void set_dispatch_callback(DispatchCallback p_callback) { dispatch_callback = p_callback; }

	Input();
	~Input();
};
