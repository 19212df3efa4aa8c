#pragma once

// The interface through which the engine talks to the platform's window
// system. Exactly one display server exists while the engine runs; a
// platform server derives from this class.

#include "core/object/object.h"

class DisplayServer : public Object {
	VNCLASS(DisplayServer, Object);

	static DisplayServer *singleton;

	static void _drop_window_events();

public:
	static DisplayServer *get_singleton() { return singleton; }

	// Turns pending window-system messages into window and input events; the
	// run loop calls it once before every frame.
	virtual void process_events() = 0;
	// Processes pending window events and discards the input they carry, so
	// windows stay responsive while the engine waits (a debugger break).
	virtual void force_process_and_drop_events() {}

	DisplayServer();
	~DisplayServer() override;
};
