// String operations added for the script-facing methods.

#include "core/string/ustring.h"

bool String::contains(const String &p_string) const {
	return find(p_string) != -1;
}

bool String::containsn(const String &p_string) const {
	return findn(p_string) != -1;
}
