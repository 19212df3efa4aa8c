#pragma once

#include "core/string/ustring.h"

// Finds the system's thread-description call and makes it the thread
// library's naming hook.
void install_thread_naming();
// Names the calling thread; ERR_INVALID_PARAMETER when the system cannot.
Error set_current_thread_name(const String &p_name);
