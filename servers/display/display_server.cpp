#include "servers/display/display_server.h"

#include "core/debugger/remote_debugger.h"

DisplayServer *DisplayServer::singleton = nullptr;

void DisplayServer::_drop_window_events() {
	if (singleton) {
		singleton->force_process_and_drop_events();
	}
}

DisplayServer::DisplayServer() {
	singleton = this;
	RemoteDebugger::set_drop_window_events_func(&DisplayServer::_drop_window_events);
}

DisplayServer::~DisplayServer() {
	if (singleton == this) {
		singleton = nullptr;
		RemoteDebugger::set_drop_window_events_func(nullptr);
	}
}
