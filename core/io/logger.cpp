#include "core/io/logger.h"

#include "core/os/memory.h"
#include "core/string/print_string.h"

#include <cstdio>

static const char *logger_error_type_name(int p_type) {
	switch (p_type) {
	case Logger::ERROR_TYPE_ERROR:
		return "ERROR";
	case Logger::ERROR_TYPE_WARNING:
		return "WARNING";
	case Logger::ERROR_TYPE_SCRIPT:
		return "SCRIPT ERROR";
	case Logger::ERROR_TYPE_SHADER:
		return "SHADER ERROR";
	default:
		return "UNKNOWN ERROR";
	}
}

String Logger::format_backtrace(const ScriptBacktrace &p_backtrace, int p_base_indent, int p_frame_indent) {
	const int frame_count = p_backtrace.get_frame_count();
	if (frame_count == 0) {
		return String();
	}
	const String header_indent = String(" ").repeat(p_base_indent);
	const String frame_indent = header_indent + String(" ").repeat(p_frame_indent);
	String text = header_indent + p_backtrace.get_language_name() + " backtrace (most recent call first):";
	for (int i = 0; i < frame_count; i++) {
		text += "\n" + frame_indent + "[" + String::num_int64(i) + "] " + p_backtrace.get_frame_function(i);
		const String file = p_backtrace.get_frame_file(i);
		if (!file.is_empty()) {
			text += " (" + file + ":" + String::num_int64(p_backtrace.get_frame_line(i)) + ")";
		}
	}
	return text;
}

void Logger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	VN_UNUSED(p_editor_notify);
	if (!print_error_messages_enabled) {
		return;
	}
	const char *details = (p_rationale && p_rationale[0]) ? p_rationale : p_code;
	logf_error("%s: %s\n", logger_error_type_name(p_type), details ? details : "");
	logf_error("   at: %s (%s:%i)\n", p_function ? p_function : "", p_file ? p_file : "", p_line);
	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_null() || backtrace->get_frame_count() == 0) {
			continue;
		}
		logf_error("%s\n", format_backtrace(*backtrace.ptr(), 3, 4).utf8().get_data());
	}
}

void Logger::logf_error(const char *p_format, ...) {
	if (!print_error_messages_enabled) {
		return;
	}
	va_list list;
	va_start(list, p_format);
	logv(p_format, list, true);
	va_end(list);
}

void StdLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	// One formatted write per message, so threads do not split each other's text.
	vfprintf(p_err ? stderr : stdout, p_format, p_list);
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (p_err ? !print_error_messages_enabled : !print_to_stdout_enabled) {
		return;
	}
	for (Logger *logger : loggers) {
		// Each logger consumes its own copy of the arguments.
		va_list list;
		va_copy(list, p_list);
		logger->logv(p_format, list, p_err);
		va_end(list);
	}
}

void CompositeLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!print_error_messages_enabled) {
		return;
	}
	for (Logger *logger : loggers) {
		logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

void CompositeLogger::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	loggers.push_back(p_logger);
}

CompositeLogger::CompositeLogger(const Vector<Logger *> &p_loggers)
    : loggers(p_loggers) {
}

CompositeLogger::~CompositeLogger() {
	for (Logger *logger : loggers) {
		memdelete(logger);
	}
}
