#include "core/string/print_string.h"

#include "core/error/error_macros.h"
#include "core/math/color.h"

#include <cstdio>
#include <mutex>

PrintOSRouteFunc print_os_route = nullptr;
PrintVerboseQueryFunc print_verbose_query = nullptr;

std::atomic<bool> print_to_stdout_enabled{ true };
std::atomic<bool> print_error_messages_enabled{ true };

// Set while this thread routes a print, so output raised by a logger or a
// handler cannot recurse.
static thread_local bool print_in_progress = false;
static PrintHandlerEntry *print_handler_list = nullptr;

namespace print_string_rich {

// Colour names of the markup and their SGR parameters; a background
// parameter is the foreground one plus 10 for the basic colours.
struct NamedColor {
	const char *name;
	const char *fg;
	const char *bg;
};
static const NamedColor named_colors[] = {
	{ "black", "30", "40" },
	{ "red", "91", "101" },
	{ "green", "92", "102" },
	{ "lime", "92", "102" },
	{ "yellow", "93", "103" },
	{ "blue", "94", "104" },
	{ "magenta", "95", "105" },
	{ "pink", "38;5;218", "48;5;218" },
	{ "purple", "38;5;98", "48;5;98" },
	{ "cyan", "96", "106" },
	{ "white", "97", "107" },
	{ "orange", "38;5;208", "48;5;208" },
	{ "gray", "90", "100" },
};

enum ColorTarget {
	COLOR_FG,
	COLOR_BG,
	COLOR_FG_BG,
};

struct SimpleTag {
	const char *tag;
	const char *output;
};
static const SimpleTag simple_tags[] = {
	{ "b", "\x1b[1m" },
	{ "/b", "\x1b[22m" },
	{ "i", "\x1b[3m" },
	{ "/i", "\x1b[23m" },
	{ "u", "\x1b[4m" },
	{ "/u", "\x1b[24m" },
	{ "s", "\x1b[9m" },
	{ "/s", "\x1b[29m" },
	{ "indent", "    " },
	{ "/indent", "" },
	{ "code", "\x1b[2m" },
	{ "/code", "\x1b[22m" },
	{ "url", "" },
	{ "/url", "" },
	{ "center", "\n\t\t\t" },
	{ "/center", "" },
	{ "right", "\n\t\t\t\t\t\t" },
	{ "/right", "" },
	{ "/color", "\x1b[39m" },
	{ "/bgcolor", "\x1b[49m" },
	{ "/fgcolor", "\x1b[39;49m" },
};

struct ColorTag {
	const char *prefix;
	ColorTarget target;
};
static const ColorTag color_tags[] = {
	{ "color=", COLOR_FG },
	{ "bgcolor=", COLOR_BG },
	{ "fgcolor=", COLOR_FG_BG },
};

static String color_sequence(const String &p_name, ColorTarget p_target) {
	for (const NamedColor &nc : named_colors) {
		if (p_name == nc.name) {
			switch (p_target) {
				case COLOR_FG:
					return String("\x1b[") + nc.fg + "m";
				case COLOR_BG:
					return String("\x1b[") + nc.bg + "m";
				case COLOR_FG_BG:
					return String("\x1b[") + nc.fg + ";" + nc.bg + "m";
			}
		}
	}
	const Color c = Color::from_string(p_name, Color(0, 0, 0, 1));
	// Truncated toward zero, as a "%d" conversion of the product.
	const int r = int(c.r * 255.0f);
	const int g = int(c.g * 255.0f);
	const int b = int(c.b * 255.0f);
	char buf[64];
	switch (p_target) {
		case COLOR_FG:
			snprintf(buf, sizeof(buf), "\x1b[38;2;%d;%d;%dm", r, g, b);
			break;
		case COLOR_BG:
			snprintf(buf, sizeof(buf), "\x1b[48;2;%d;%d;%dm", r, g, b);
			break;
		case COLOR_FG_BG:
			snprintf(buf, sizeof(buf), "\x1b[38;2;%d;%d;%d;48;2;%d;%d;%dm", r, g, b, r, g, b);
			break;
	}
	return String(buf);
}

// Appends the output of a known tag; false for any other text.
static bool append_tag(const String &p_tag, String &r_out) {
	for (const SimpleTag &t : simple_tags) {
		if (p_tag == t.tag) {
			r_out += t.output;
			return true;
		}
	}
	for (const ColorTag &t : color_tags) {
		if (p_tag.begins_with(t.prefix)) {
			r_out += color_sequence(p_tag.substr(String::Size(strlen(t.prefix))), t.target);
			return true;
		}
	}
	return false;
}

// The markup as ANSI sequences; an unknown tag stays as text.
static String to_ansi(const String &p_string) {
	typedef String::Size Size;
	const Size len = p_string.length();
	String out;
	Size pos = 0;
	while (pos <= len) {
		Size open = p_string.find_char('[', pos);
		if (open < 0) {
			open = len;
		}
		const String plain = p_string.substr(pos, open - pos);
		if (open == len) {
			out += plain;
			break;
		}
		const Size close = p_string.find_char(']', open + 1);
		if (close < 0) {
			out += plain;
			out += p_string.substr(open);
			break;
		}
		out += plain;
		pos = close + 1;
		if (!append_tag(p_string.substr(open + 1, close - open - 1), out)) {
			// Scanning resumes inside the bracket, so its text prints as is.
			out += "[";
			pos = open + 1;
		}
	}
	out += "\x1b[0m";
	return out;
}

} // namespace print_string_rich

namespace print_string_route {

static void print_fallback(const String &p_string, FILE *p_stream, bool p_guard_line) {
	if (p_guard_line) {
		fputs("While attempting to print an error, another error was printed:\n", p_stream);
	}
	fprintf(p_stream, "%s\n", p_string.utf8().get_data());
}

// What differs between the four printing functions.
struct PrintKind {
	PrintOSStream os_stream;
	bool line_end;
	FILE *guard_stream; // where a re-entrant print goes
	bool call_handlers;
	bool error;
	bool rich;
};

// p_os_text is what the OS prints; the handlers get p_string.
static void route(const PrintKind &p_kind, const String &p_string, const String &p_os_text) {
	if (!output_routing_ready.load(std::memory_order_acquire)) {
		fprintf(stdout, "%s\n", p_os_text.utf8().get_data());
		return;
	}
	if (print_in_progress) {
		print_fallback(p_os_text, p_kind.guard_stream, true);
		return;
	}
	print_in_progress = true;

	const CharString text = p_kind.line_end ? (p_os_text + "\n").utf8() : p_os_text.utf8();
	if (print_os_route) {
		print_os_route(p_kind.os_stream, text.get_data());
	} else {
		// No OS singleton: its standard streams directly.
		fputs(text.get_data(), p_kind.os_stream == PRINT_OS_STDERR ? stderr : stdout);
	}

	if (p_kind.call_handlers) {
		std::lock_guard<GlobalLock> lock(global_lock);
		for (PrintHandlerEntry *l = print_handler_list; l; l = l->next) {
			l->handler(l->userdata, p_string, p_kind.error, p_kind.rich);
		}
	}

	print_in_progress = false;
}

} // namespace print_string_route

using namespace print_string_route;

void print_text_line(const String &p_string) {
	if (!print_to_stdout_enabled.load(std::memory_order_relaxed)) {
		return;
	}
	route({ PRINT_OS_STDOUT, true, stdout, true, false, false }, p_string, p_string);
}

void print_error_text(const String &p_string) {
	if (!print_error_messages_enabled.load(std::memory_order_relaxed)) {
		return;
	}
	route({ PRINT_OS_STDERR, true, stderr, true, true, false }, p_string, p_string);
}

void print_raw_text(const String &p_string) {
	route({ PRINT_OS_STDOUT, false, stderr, false, false, false }, p_string, p_string);
}

void print_rich_text_line(const String &p_string) {
	if (!print_to_stdout_enabled.load(std::memory_order_relaxed)) {
		return;
	}
	route({ PRINT_OS_RICH, true, stdout, true, false, true }, p_string, print_string_rich::to_ansi(p_string));
}

void add_print_handler(PrintHandlerEntry *p_handler) {
	std::lock_guard<GlobalLock> lock(global_lock);
	p_handler->next = print_handler_list;
	print_handler_list = p_handler;
}

void remove_print_handler(const PrintHandlerEntry *p_handler) {
	PrintHandlerEntry *prev = nullptr;
	PrintHandlerEntry *l = nullptr;
	{
		std::lock_guard<GlobalLock> lock(global_lock);
		for (l = print_handler_list; l; prev = l, l = l->next) {
			if (l == p_handler) {
				if (prev) {
					prev->next = l->next;
				} else {
					print_handler_list = l->next;
				}
				break;
			}
		}
	}
	ERR_FAIL_NULL(l);
}

bool is_print_verbose_enabled() {
	return print_verbose_query != nullptr && print_verbose_query();
}
