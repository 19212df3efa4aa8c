#pragma once

// Log sinks. Everything printed and every error reported ends in the OS
// singleton's CompositeLogger, which fans it out to the loggers it owns.

#include "core/object/script_language.h"
#include "core/os/mutex.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

#include <atomic>

#include <cstdarg>

#if defined(__GNUC__) || defined(__clang__)
#define VN_PRINTF_FORMAT(m_fmt, m_args) __attribute__((format(printf, m_fmt, m_args)))
#else
#define VN_PRINTF_FORMAT(m_fmt, m_args)
#endif

class FileAccess;

// Ordinary messages are flushed as soon as they are written while this is on.
extern std::atomic<bool> flush_stdout_on_print;

class Logger {
public:
	// The same codes as the error reports' types.
	// Fixed width: reports may carry codes outside the four known ones.
	enum ErrorType : int {
		ERROR_TYPE_ERROR,
		ERROR_TYPE_WARNING,
		ERROR_TYPE_SCRIPT,
		ERROR_TYPE_SHADER,
	};

	virtual void logv(const char *p_format, va_list p_list, bool p_err) VN_PRINTF_FORMAT(2, 0) = 0;
	// Two lines at least: "<TYPE>: <details>" then "   at: <function> (<file>:<line>)",
	// then the text of every script backtrace that has frames.
	virtual void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {});

	// A backtrace as the error text shows it: a header line indented by
	// p_base_indent, then one line per frame indented p_frame_indent more.
	// Empty for a backtrace without frames.
	static String format_backtrace(const ScriptBacktrace &p_backtrace, int p_base_indent, int p_frame_indent);

	// Error-side text, written only while error printing is enabled.
	void logf_error(const char *p_format, ...) VN_PRINTF_FORMAT(2, 3);

	virtual ~Logger() {}
};

// Writes to the process's standard output and standard error.
class StdLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override VN_PRINTF_FORMAT(2, 0);
};

// Owns its loggers and forwards every message to each of them in order.
// Loggers may be added while other threads log: each call walks a snapshot
// of the list taken under the lock (loggers are only freed with the
// composite).
class CompositeLogger : public Logger {
	BinaryMutex mutex;
	Vector<Logger *> loggers;

	Vector<Logger *> _snapshot() const;

public:
	void logv(const char *p_format, va_list p_list, bool p_err) override VN_PRINTF_FORMAT(2, 0);
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;

	// Ownership passes to the composite.
	void add_logger(Logger *p_logger);

	explicit CompositeLogger(const Vector<Logger *> &p_loggers);
	~CompositeLogger() override;
};

// Writes to a log file under the user data directory. Each construction keeps
// the previous log as a timestamped backup next to it and prunes the oldest
// backups so at most p_max_files logs remain.
class RotatedFileLogger : public Logger {
	String base_path;
	int max_files = 1;
	Ref<FileAccess> file;
	// Held for each message so threads do not interleave inside the file.
	BinaryMutex mutex;

	String backup_name(const String &p_timestamp) const;
	void clear_old_backups();
	void rotate_file();

public:
	// Colour and style sequences (ESC '[' digits/semicolons letter) removed.
	static String strip_ansi(const String &p_text);
	// Whether p_name is one of this log's backups: the log's base name, a
	// "YYYY-MM-DDTHH.MM.SS" timestamp, then the log's extension.
	bool is_backup_name(const String &p_name) const;

	void logv(const char *p_format, va_list p_list, bool p_err) override VN_PRINTF_FORMAT(2, 0);

	RotatedFileLogger(const String &p_base_path, int p_max_files = 10);
	~RotatedFileLogger() override;
};
