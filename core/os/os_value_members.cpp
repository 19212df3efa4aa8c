// Members of value types whose work is the OS singleton's: seeding a random
// generator from the clock and text in the platform's encodings. They live
// here so the value types' own units need not include the OS.

#include "core/math/random_pcg.h"
#include "core/os/os.h"
#include "core/string/ustring.h"

void PCG32Generator::randomize() {
	const OS *os = OS::get_singleton();
	// The clock is read before the tick counter.
	const double unix_time = os ? os->get_unix_time() : 0.0;
	const uint64_t ticks = os ? os->get_ticks_usec() : 0;
	randomize_from(unix_time, ticks);
}

PackedByteArray String::to_multibyte_char_buffer(const String &p_encoding) const {
	const OS *os = OS::get_singleton();
	return os ? os->string_to_multibyte(p_encoding, *this) : PackedByteArray();
}
