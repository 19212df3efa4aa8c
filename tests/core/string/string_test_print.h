#pragma once

// Lets GoogleTest show a String as UTF-8 text in failure messages.

#include "core/string/ustring.h"

#include <ostream>

inline void PrintTo(const String &p_string, std::ostream *r_os) {
	*r_os << '"' << p_string.utf8().get_data() << '"';
}
