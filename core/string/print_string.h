#pragma once

// Plain text output of the engine: lines to standard output and standard
// error, raw text, and rich lines whose markup becomes ANSI sequences. Each
// goes to the OS singleton's output and to the registered print handlers, or
// straight to the C runtime's streams while output routing is not ready.
// These take text only, so the value types can print; the forms that take
// any values are in core/variant/variant_print.h.

#include "core/string/ustring.h"

#include <atomic>

typedef void (*PrintHandlerFunc)(void *p_userdata, const String &p_string, bool p_error, bool p_rich);

struct PrintHandlerEntry {
	PrintHandlerFunc handler = nullptr;
	void *userdata = nullptr;
	PrintHandlerEntry *next = nullptr;
};

// The OS singleton's output functions (OS::print, OS::printerr,
// OS::print_rich), installed by the OS base while the singleton exists. The
// text is UTF-8 and already ends as it should be printed.
enum PrintOSStream {
	PRINT_OS_STDOUT,
	PRINT_OS_STDERR,
	PRINT_OS_RICH,
};
typedef void (*PrintOSRouteFunc)(PrintOSStream p_stream, const char *p_text);
extern PrintOSRouteFunc print_os_route;
// OS::is_stdout_verbose, installed alongside.
typedef bool (*PrintVerboseQueryFunc)();
extern PrintVerboseQueryFunc print_verbose_query;

// Switches of the script-facing properties print_to_stdout and
// print_error_messages; both on at process start.
extern std::atomic<bool> print_to_stdout_enabled;
extern std::atomic<bool> print_error_messages_enabled;

void print_text_line(const String &p_string);
void print_error_text(const String &p_string);
// No line end is added (except by the fallback before routing is ready).
void print_raw_text(const String &p_string);
// The OS gets the markup as ANSI sequences, the handlers the text as it is.
void print_rich_text_line(const String &p_string);

void add_print_handler(PrintHandlerEntry *p_handler);
void remove_print_handler(const PrintHandlerEntry *p_handler);

// The OS singleton's verbose flag; false while there is none.
bool is_print_verbose_enabled();

inline void print_line(const String &p_string) {
	print_text_line(p_string);
}

inline void print_error(const String &p_string) {
	print_error_text(p_string);
}

#define print_verbose(...)                \
	if (is_print_verbose_enabled()) {     \
		print_line(__VA_ARGS__);          \
	} else                                \
		((void)0)
