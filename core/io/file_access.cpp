#include "core/io/file_access.h"

uint8_t FileAccess::get_8() const {
	uint8_t byte = 0;
	get_buffer(&byte, 1);
	return byte;
}
