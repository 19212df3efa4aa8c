#pragma once

// Shared test helpers: capture error reports through a handler instead of
// death tests, so checks that fail are observable.

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <iterator>
#include <mutex>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

// Failed expectations print Strings as quoted UTF-8.
inline void PrintTo(const String &p_str, std::ostream *p_os) {
	*p_os << '"' << p_str.utf8().get_data() << '"';
}
inline void PrintTo(const StringName &p_name, std::ostream *p_os) {
	PrintTo(String(p_name), p_os);
}

// A String as UTF-8, for comparing with literals and for messages.
inline std::string u8(const String &p_string) {
	return p_string.utf8().get_data();
}

// An engine Vector's elements as a std::vector, which gtest prints.
template <typename T>
std::vector<T> to_std(const Vector<T> &p_values) {
	return std::vector<T>(p_values.ptr(), p_values.ptr() + p_values.size());
}

// Pointers to each of p_values, in order, for the entry points that take an
// argument array. The values must outlive the pointers.
template <typename Values>
auto pointers_to(const Values &p_values) {
	std::vector<const std::remove_cvref_t<decltype(*std::begin(p_values))> *> pointers;
	for (const auto &value : p_values) {
		pointers.push_back(&value);
	}
	return pointers;
}

struct ErrorReport {
	std::string function, file, error, message;
	int line = 0;
	int type = -1;
};

typedef ErrorReport CapturedReport;

// Registers a handler for its lifetime and turns routing on, so every report
// raised meanwhile is recorded (the fallback text still goes to stderr).
class ErrorCapture {
	ErrorHandlerEntry entry;
	bool was_ready;
	mutable std::mutex mutex; // reports may come from other threads

public:
	std::vector<ErrorReport> reports;

	ErrorCapture() {
		entry.handler = [](void *p_ud, const char *p_fn, const char *p_file, int p_line, const char *p_err, const char *p_msg, bool, int p_type) {
			ErrorCapture *self = static_cast<ErrorCapture *>(p_ud);
			std::lock_guard<std::mutex> lock(self->mutex);
			self->reports.push_back({ p_fn ? p_fn : "", p_file ? p_file : "", p_err, p_msg, p_line, p_type });
		};
		entry.userdata = this;
		was_ready = output_routing_ready.exchange(true);
		register_error_handler(&entry);
	}
	~ErrorCapture() {
		unregister_error_handler(&entry);
		output_routing_ready = was_ready;
	}
	ErrorCapture(const ErrorCapture &) = delete;
	ErrorCapture &operator=(const ErrorCapture &) = delete;

	size_t count() const {
		std::lock_guard<std::mutex> lock(mutex);
		return reports.size();
	}
	// The error texts in order, for comparing with a list.
	std::vector<std::string> errors() const {
		std::vector<std::string> out;
		for (const ErrorReport &r : reports) {
			out.push_back(r.error);
		}
		return out;
	}
};

// Registers a print handler for its lifetime and turns routing on, so every
// printed line is recorded with its error flag.
class PrintLineCapture {
	PrintHandlerEntry entry;
	bool was_ready;
	mutable std::mutex mutex;

public:
	struct Line {
		std::string text;
		bool error = false;
	};
	std::vector<Line> lines;

	PrintLineCapture() {
		entry.handler = [](void *p_ud, const String &p_text, bool p_error, bool) {
			PrintLineCapture *self = static_cast<PrintLineCapture *>(p_ud);
			std::lock_guard<std::mutex> lock(self->mutex);
			self->lines.push_back({ p_text.utf8().get_data(), p_error });
		};
		entry.userdata = this;
		was_ready = output_routing_ready.exchange(true);
		add_print_handler(&entry);
	}
	~PrintLineCapture() {
		remove_print_handler(&entry);
		output_routing_ready = was_ready;
	}
	PrintLineCapture(const PrintLineCapture &) = delete;
	PrintLineCapture &operator=(const PrintLineCapture &) = delete;
};

// Answers the verbose query with p_verbose for its lifetime, and puts the
// previous answer back even when a fatal check ends the test early.
class VerboseOverride {
	PrintVerboseQueryFunc previous;

public:
	explicit VerboseOverride(bool p_verbose = true) {
		previous = print_verbose_query;
		print_verbose_query = p_verbose ? +[] { return true; } : +[] { return false; };
	}
	~VerboseOverride() { print_verbose_query = previous; }
	VerboseOverride(const VerboseOverride &) = delete;
	VerboseOverride &operator=(const VerboseOverride &) = delete;
};
