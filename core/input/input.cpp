#include "core/input/input.h"

Input *Input::singleton = nullptr;

void Input::parse_input_event(const Ref<InputEvent> &p_event) {
	MutexLock lock(mutex);
	if (p_event.is_null()) {
		ERR_PRINT("Required object \"rp_event\" is null.");
		return;
	}
	_parse_input_event_impl(p_event, false);
}

void Input::_parse_input_event_impl(const Ref<InputEvent> &p_event, bool p_is_emulated) {
	VN_UNUSED(p_is_emulated);
	if (dispatch_callback) {
		// Receivers may feed events back in from this or another thread.
		mutex.unlock();
		dispatch_callback(p_event);
		mutex.lock();
	}
}

Input::Input() {
	singleton = this;
}

Input::~Input() {
	if (singleton == this) {
		singleton = nullptr;
	}
}
