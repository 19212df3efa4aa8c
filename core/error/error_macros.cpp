#include "core/error/error_macros.h"

#include "core/string/ustring.h"

#include <cstdio>
#include <mutex>
#include <new>

std::atomic<bool> output_routing_ready{ false };

static thread_local bool error_report_in_progress = false;
static ErrorHandlerEntry *error_handler_list = nullptr;

// Never destroyed, so reports raised during static destruction still lock.
static std::recursive_mutex &global_lock_mutex() {
	alignas(std::recursive_mutex) static unsigned char storage[sizeof(std::recursive_mutex)];
	static std::recursive_mutex *mutex = ::new (storage) std::recursive_mutex;
	return *mutex;
}

GlobalLock global_lock;

void GlobalLock::lock() const {
	global_lock_mutex().lock();
}

void GlobalLock::unlock() const {
	global_lock_mutex().unlock();
}

bool GlobalLock::try_lock() const {
	return global_lock_mutex().try_lock();
}

static const char *error_type_name(int p_type) {
	switch ((unsigned)p_type) {
		case ERR_HANDLER_ERROR:
			return "ERROR";
		case ERR_HANDLER_WARNING:
			return "WARNING";
		case ERR_HANDLER_SCRIPT:
			return "SCRIPT ERROR";
		case ERR_HANDLER_SHADER:
			return "SHADER ERROR";
		default:
			return "UNKNOWN ERROR";
	}
}

static void print_fallback(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, int p_type) {
	const char *text = (p_message && p_message[0]) ? p_message : p_error;
	fprintf(stderr, "%s: %s\n", error_type_name(p_type), text ? text : "");
	if (p_function && p_file) {
		fprintf(stderr, "   at: %s (%s:%i)\n", p_function, p_file, p_line);
	}
}

// Installed by the OS base once it exists; null until then.
ErrorOSRouteFunc error_os_route = nullptr;

void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, int p_type) {
	if (!output_routing_ready.load(std::memory_order_acquire)) {
		print_fallback(p_function, p_file, p_line, p_error, p_message, p_type);
		return;
	}
	if (error_report_in_progress) {
		fputs("While attempting to print an error, another error was printed:\n", stderr);
		print_fallback(p_function, p_file, p_line, p_error, p_message, p_type);
		return;
	}
	error_report_in_progress = true;

	if (error_os_route == nullptr || !error_os_route(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type)) {
		print_fallback(p_function, p_file, p_line, p_error, p_message, p_type);
	}

	{
		std::lock_guard<GlobalLock> lock(global_lock);
		for (ErrorHandlerEntry *e = error_handler_list; e; e = e->next) {
			e->handler(e->userdata, p_function, p_file, p_line, p_error, p_message ? p_message : "", p_editor_notify, p_type);
		}
	}

	error_report_in_progress = false;
}

void report_error_brief(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify, int p_type) {
	report_error(p_function, p_file, p_line, p_error, "", p_editor_notify, p_type);
}

// The String forms pass their text on as UTF-8 for the duration of the call.
void report_error_brief_string(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify, int p_type) {
	report_error(p_function, p_file, p_line, p_error.utf8().get_data(), "", p_editor_notify, p_type);
}

void report_error_message_string(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify, int p_type) {
	report_error(p_function, p_file, p_line, p_error, p_message.utf8().get_data(), p_editor_notify, p_type);
}

void report_error_strings(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify, int p_type) {
	report_error(p_function, p_file, p_line, p_error.utf8().get_data(), p_message.utf8().get_data(), p_editor_notify, p_type);
}

static String error_compose_index_text(int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, bool p_fatal) {
	String err = p_fatal ? "FATAL: Index " : "Index ";
	err += p_index_str;
	err += " = ";
	err += String::num_int64(p_index);
	err += " is out of bounds (";
	err += p_size_str;
	err += " = ";
	err += String::num_int64(p_size);
	err += ").";
	return err;
}

void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify, bool p_fatal) {
	const String err = error_compose_index_text(p_index, p_size, p_index_str, p_size_str, p_fatal);
	report_error(p_function, p_file, p_line, err.utf8().get_data(), p_message, p_editor_notify, ERR_HANDLER_ERROR);
}

void report_index_error_message_string(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify, bool p_fatal) {
	const String err = error_compose_index_text(p_index, p_size, p_index_str, p_size_str, p_fatal);
	report_error(p_function, p_file, p_line, err.utf8().get_data(), p_message.utf8().get_data(), p_editor_notify, ERR_HANDLER_ERROR);
}

static void unlink_error_handler(ErrorHandlerEntry *p_entry) {
	ErrorHandlerEntry *prev = nullptr;
	for (ErrorHandlerEntry *e = error_handler_list; e; prev = e, e = e->next) {
		if (e == p_entry) {
			if (prev) {
				prev->next = e->next;
			} else {
				error_handler_list = e->next;
			}
			return;
		}
	}
}

// One critical section: two threads registering one entry can never link it twice.
void register_error_handler(ErrorHandlerEntry *p_entry) {
	std::lock_guard<GlobalLock> lock(global_lock);
	unlink_error_handler(p_entry);
	p_entry->next = error_handler_list;
	error_handler_list = p_entry;
}

void unregister_error_handler(ErrorHandlerEntry *p_entry) {
	std::lock_guard<GlobalLock> lock(global_lock);
	unlink_error_handler(p_entry);
}

void flush_standard_output() {
	fflush(stdout);
}
