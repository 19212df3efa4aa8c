#pragma once

// The one error-reporting path of the engine: check macros compose their
// sentence at build time, so a check that passes costs one comparison.

#include "core/typedefs.h"

#include <atomic>

class String;

enum ErrorHandlerType {
	ERR_HANDLER_ERROR = 0,
	ERR_HANDLER_WARNING = 1,
	ERR_HANDLER_SCRIPT = 2,
	ERR_HANDLER_SHADER = 3,
};

typedef void (*ErrorHandlerFunc)(void *p_userdata, const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, int p_type);

struct ErrorHandlerEntry {
	ErrorHandlerFunc handler = nullptr;
	void *userdata = nullptr;
	ErrorHandlerEntry *next = nullptr;
};

// The OS base's error printing (loggers with script backtraces). Returns false
// when no OS singleton exists, so the report takes the fallback text.
typedef bool (*ErrorOSRouteFunc)(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify, int p_type);
extern ErrorOSRouteFunc error_os_route;

// Set by start-up once the OS loggers may be used, cleared first at clean-up.
extern std::atomic<bool> output_routing_ready;

// The engine's one process-wide recursive lock (handler lists, extension
// registration, ...). Usable from static initialisation to process exit: the
// object is empty and its mutex is created on first use and never destroyed.
class GlobalLock {
public:
	void lock() const;
	void unlock() const;
	bool try_lock() const;
};
extern GlobalLock global_lock;

void register_error_handler(ErrorHandlerEntry *p_entry);
void unregister_error_handler(ErrorHandlerEntry *p_entry);

void report_error(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, int p_type = ERR_HANDLER_ERROR);
void report_error_brief(const char *p_function, const char *p_file, int p_line, const char *p_error, bool p_editor_notify = false, int p_type = ERR_HANDLER_ERROR);
void report_error_brief_string(const char *p_function, const char *p_file, int p_line, const String &p_error, bool p_editor_notify = false, int p_type = ERR_HANDLER_ERROR);
void report_error_message_string(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, int p_type = ERR_HANDLER_ERROR);
void report_error_strings(const char *p_function, const char *p_file, int p_line, const String &p_error, const String &p_message, bool p_editor_notify = false, int p_type = ERR_HANDLER_ERROR);
void report_index_error(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message = "", bool p_editor_notify = false, bool p_fatal = false);
void report_index_error_message_string(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false);
void flush_standard_output();

// Message overloads so the _MSG forms accept C text and String alike.
inline void _report_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const char *p_message, bool p_editor_notify = false, int p_type = ERR_HANDLER_ERROR) {
	report_error(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
}
inline void _report_msg(const char *p_function, const char *p_file, int p_line, const char *p_error, const String &p_message, bool p_editor_notify = false, int p_type = ERR_HANDLER_ERROR) {
	report_error_message_string(p_function, p_file, p_line, p_error, p_message, p_editor_notify, p_type);
}
inline void _report_index_msg(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const char *p_message, bool p_editor_notify = false, bool p_fatal = false) {
	report_index_error(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}
inline void _report_index_msg(const char *p_function, const char *p_file, int p_line, int64_t p_index, int64_t p_size, const char *p_index_str, const char *p_size_str, const String &p_message, bool p_editor_notify = false, bool p_fatal = false) {
	report_index_error_message_string(p_function, p_file, p_line, p_index, p_size, p_index_str, p_size_str, p_message, p_editor_notify, p_fatal);
}
// Warnings and explicit errors carry the author's text itself.
inline void _report_text(const char *p_function, const char *p_file, int p_line, const char *p_text, bool p_editor_notify, int p_type) {
	report_error_brief(p_function, p_file, p_line, p_text, p_editor_notify, p_type);
}
inline void _report_text(const char *p_function, const char *p_file, int p_line, const String &p_text, bool p_editor_notify, int p_type) {
	report_error_brief_string(p_function, p_file, p_line, p_text, p_editor_notify, p_type);
}

// Ends the process at once, abnormally; no engine code runs after it.
#define GENERATE_TRAP() __builtin_trap()

#define _ERR_FATAL_END() \
	do {                 \
		flush_standard_output(); \
		GENERATE_TRAP(); \
	} while (0)

// --- Index checks ---------------------------------------------------------

#define ERR_FAIL_INDEX(m_index, m_size) \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return; \
	} else ((void)0)

#define ERR_FAIL_INDEX_MSG(m_index, m_size, m_msg) \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) { \
		_report_index_msg(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return; \
	} else ((void)0)

#define ERR_FAIL_INDEX_V(m_index, m_size, m_retval) \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval; \
	} else ((void)0)

#define ERR_FAIL_INDEX_V_MSG(m_index, m_size, m_retval, m_msg) \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) { \
		_report_index_msg(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), m_msg); \
		return m_retval; \
	} else ((void)0)

// Unsigned index: only the upper bound is tested.
#define ERR_FAIL_UNSIGNED_INDEX(m_index, m_size) \
	if (unlikely((m_index) >= (m_size))) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return; \
	} else ((void)0)

#define ERR_FAIL_UNSIGNED_INDEX_V(m_index, m_size, m_retval) \
	if (unlikely((m_index) >= (m_size))) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size)); \
		return m_retval; \
	} else ((void)0)

#define CRASH_BAD_INDEX(m_index, m_size) \
	if (unlikely((m_index) < 0 || (m_index) >= (m_size))) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		_ERR_FATAL_END(); \
	} else ((void)0)

#define CRASH_BAD_UNSIGNED_INDEX(m_index, m_size) \
	if (unlikely((m_index) >= (m_size))) { \
		report_index_error(FUNCTION_STR, __FILE__, __LINE__, m_index, m_size, _STR(m_index), _STR(m_size), "", false, true); \
		_ERR_FATAL_END(); \
	} else ((void)0)

// --- Null checks ------------------------------------------------------------

#define ERR_FAIL_NULL(m_param) \
	if (unlikely(m_param == nullptr)) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return; \
	} else ((void)0)

#define ERR_FAIL_NULL_MSG(m_param, m_msg) \
	if (unlikely(m_param == nullptr)) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return; \
	} else ((void)0)

#define ERR_FAIL_NULL_V(m_param, m_retval) \
	if (unlikely(m_param == nullptr)) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null."); \
		return m_retval; \
	} else ((void)0)

#define ERR_FAIL_NULL_V_MSG(m_param, m_retval, m_msg) \
	if (unlikely(m_param == nullptr)) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Parameter \"" _STR(m_param) "\" is null.", m_msg); \
		return m_retval; \
	} else ((void)0)

// --- Condition checks -------------------------------------------------------

#define ERR_FAIL_COND(m_cond) \
	if (unlikely(m_cond)) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true."); \
		return; \
	} else ((void)0)

#define ERR_FAIL_COND_MSG(m_cond, m_msg) \
	if (unlikely(m_cond)) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		return; \
	} else ((void)0)

#define ERR_FAIL_COND_V(m_cond, m_retval) \
	if (unlikely(m_cond)) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval)); \
		return m_retval; \
	} else ((void)0)

#define ERR_FAIL_COND_V_MSG(m_cond, m_retval, m_msg) \
	if (unlikely(m_cond)) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " _STR(m_retval), m_msg); \
		return m_retval; \
	} else ((void)0)

#define ERR_CONTINUE(m_cond) \
	if (unlikely(m_cond)) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing."); \
		continue; \
	} else ((void)0)

#define ERR_CONTINUE_MSG(m_cond, m_msg) \
	if (unlikely(m_cond)) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Continuing.", m_msg); \
		continue; \
	} else ((void)0)

#define ERR_BREAK(m_cond) \
	if (unlikely(m_cond)) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking."); \
		break; \
	} else ((void)0)

#define ERR_BREAK_MSG(m_cond, m_msg) \
	if (unlikely(m_cond)) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Breaking.", m_msg); \
		break; \
	} else ((void)0)

#define CRASH_COND(m_cond) \
	if (unlikely(m_cond)) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true."); \
		_ERR_FATAL_END(); \
	} else ((void)0)

#define CRASH_COND_MSG(m_cond, m_msg) \
	if (unlikely(m_cond)) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Condition \"" _STR(m_cond) "\" is true.", m_msg); \
		_ERR_FATAL_END(); \
	} else ((void)0)

// --- Unconditional failures -------------------------------------------------

#define ERR_FAIL() \
	if (true) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed."); \
		return; \
	} else ((void)0)

#define ERR_FAIL_MSG(m_msg) \
	if (true) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed.", m_msg); \
		return; \
	} else ((void)0)

#define ERR_FAIL_V(m_retval) \
	if (true) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval)); \
		return m_retval; \
	} else ((void)0)

#define ERR_FAIL_V_MSG(m_retval, m_msg) \
	if (true) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: " _STR(m_retval), m_msg); \
		return m_retval; \
	} else ((void)0)

#define CRASH_NOW() \
	if (true) { \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed."); \
		_ERR_FATAL_END(); \
	} else ((void)0)

#define CRASH_NOW_MSG(m_msg) \
	if (true) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "FATAL: Method/function failed.", m_msg); \
		_ERR_FATAL_END(); \
	} else ((void)0)

// --- Explicit errors and warnings (the author's text) ----------------------

#define ERR_PRINT(m_msg) _report_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_ERROR)
#define ERR_PRINT_ED(m_msg) _report_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERR_HANDLER_ERROR)
#define WARN_PRINT(m_msg) _report_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, false, ERR_HANDLER_WARNING)
#define WARN_PRINT_ED(m_msg) _report_text(FUNCTION_STR, __FILE__, __LINE__, m_msg, true, ERR_HANDLER_WARNING)

#define ERR_PRINT_ONCE(m_msg) \
	if (true) { \
		static bool _first_print = true; \
		if (_first_print) { \
			ERR_PRINT(m_msg); \
			_first_print = false; \
		} \
	} else ((void)0)

#define WARN_PRINT_ONCE(m_msg) \
	if (true) { \
		static bool _first_print = true; \
		if (_first_print) { \
			WARN_PRINT(m_msg); \
			_first_print = false; \
		} \
	} else ((void)0)

#define WARN_DEPRECATED_MSG(m_msg) WARN_PRINT_ONCE(m_msg)

#ifdef VANTOR_EXPENSIVE_CHECKS
#define DEV_ASSERT(m_cond) CRASH_COND(!(m_cond))
#else
#define DEV_ASSERT(m_cond) ((void)0)
#endif
