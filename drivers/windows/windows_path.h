#pragma once

// Path forms shared by the Windows back ends.

#include "core/string/ustring.h"

// The process's current directory as the system reports it (backslashes,
// a drive, possibly the long-path prefix).
String windows_current_directory();
// p_path (engine form, "/" or "\") made absolute against the current
// directory, simplified, with backslashes and the "\\?\" long-path prefix;
// network shares and already prefixed paths keep their two backslashes.
String windows_long_path(const String &p_path, const String &p_base = String());
// A system path in engine form: no "\\?\", "/" separators.
String windows_to_engine_path(const String &p_path);
// The UTF-16 text for a system call; an empty String gives "" rather than null.
inline const char16_t *wide_text(const Char16String &p_text) {
	return p_text.length() ? p_text.get_data() : u"";
}
