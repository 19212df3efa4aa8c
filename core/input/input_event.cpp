#include "core/input/input_event.h"

void InputEvent::set_device(int32_t p_device) {
	device = p_device;
}
