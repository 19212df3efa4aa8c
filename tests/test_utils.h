#pragma once

// Captures error reports for the lifetime of a scope, so tests check report
// texts instead of reading the console.

#include "core/error/error_macros.h"

#include <mutex>
#include <string>
#include <vector>

struct CapturedReport {
	std::string function, error, message;
	int type = -1;
};

class ErrorCapture {
	ErrorHandlerEntry entry;
	bool was_ready = false;
	mutable std::mutex mutex; // reports may come from other threads

public:
	std::vector<CapturedReport> reports;

	ErrorCapture() {
		entry.handler = [](void *p_ud, const char *p_fn, const char *, int, const char *p_err, const char *p_msg, bool, int p_type) {
			ErrorCapture *self = static_cast<ErrorCapture *>(p_ud);
			std::lock_guard<std::mutex> lock(self->mutex);
			self->reports.push_back({ p_fn, p_err, p_msg, p_type });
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
};
