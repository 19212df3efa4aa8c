#include "core/io/logger.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"

#include <cstdio>
#include <cstring>
#include <set>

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
	if (!p_err && flush_stdout_on_print) {
		fflush(stdout);
	}
}

Vector<Logger *> CompositeLogger::_snapshot() const {
	MutexLock lock(mutex);
	return loggers;
}

void CompositeLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (p_err ? !print_error_messages_enabled : !print_to_stdout_enabled) {
		return;
	}
	for (Logger *logger : _snapshot()) {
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
	for (Logger *logger : _snapshot()) {
		logger->log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
	}
}

void CompositeLogger::add_logger(Logger *p_logger) {
	ERR_FAIL_NULL(p_logger);
	MutexLock lock(mutex);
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

std::atomic<bool> flush_stdout_on_print(true);

String RotatedFileLogger::strip_ansi(const String &p_text) {
	const int len = p_text.length();
	const char32_t *src = p_text.ptr();
	String out;
	int copied_from = 0;
	for (int i = 0; i < len; i++) {
		if (src[i] != 27 || i + 1 >= len || src[i + 1] != '[') {
			continue;
		}
		int j = i + 2;
		while (j < len && ((src[j] >= '0' && src[j] <= '9') || src[j] == ';')) {
			j++;
		}
		if (j < len && ((src[j] >= 'a' && src[j] <= 'z') || (src[j] >= 'A' && src[j] <= 'Z'))) {
			out += p_text.substr(copied_from, i - copied_from);
			copied_from = j + 1;
			i = j;
		}
	}
	if (copied_from == 0) {
		return p_text;
	}
	return out + p_text.substr(copied_from);
}

String RotatedFileLogger::backup_name(const String &p_timestamp) const {
	const String ext = base_path.get_extension();
	String name = base_path.get_basename() + p_timestamp;
	if (!ext.is_empty()) {
		name += "." + ext;
	}
	return name;
}

bool RotatedFileLogger::is_backup_name(const String &p_name) const {
	// Only names this logger makes are pruned; other files that happen to
	// share the prefix belong to someone else.
	static const char *shape = "dddd-dd-ddTdd.dd.dd";
	const String prefix = base_path.get_file().get_basename();
	const String ext = base_path.get_extension();
	const int stamp_len = int(strlen(shape));
	const int suffix_len = ext.is_empty() ? 0 : ext.length() + 1;
	if (p_name.length() != prefix.length() + stamp_len + suffix_len || !p_name.begins_with(prefix)) {
		return false;
	}
	if (suffix_len && p_name.substr(p_name.length() - suffix_len) != "." + ext) {
		return false;
	}
	for (int i = 0; i < stamp_len; i++) {
		const char32_t c = p_name[prefix.length() + i];
		if (shape[i] == 'd' ? (c < '0' || c > '9') : c != char32_t(shape[i])) {
			return false;
		}
	}
	return true;
}

void RotatedFileLogger::clear_old_backups() {
	const int keep = max_files - 1;
	Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
	if (da.is_null()) {
		return;
	}
	std::set<String> backups;
	if (da->list_dir_begin() != OK) {
		return;
	}
	for (String name = da->get_next(); !name.is_empty(); name = da->get_next()) {
		if (!da->current_is_dir() && is_backup_name(name)) {
			backups.insert(name);
		}
	}
	da->list_dir_end();
	// Timestamps sort like dates: the oldest come first.
	int excess = int(backups.size()) - keep;
	for (const String &name : backups) {
		if (excess-- <= 0) {
			break;
		}
		da->remove(name);
	}
}

void RotatedFileLogger::rotate_file() {
	file.unref();
	if (!FileAccess::file_exists(base_path)) {
		Ref<DirAccess> da = DirAccess::create(DirAccess::ACCESS_USERDATA);
		if (da.is_valid()) {
			da->make_dir_recursive(base_path.get_base_dir());
		}
	} else if (max_files > 1) {
		const OS::DateTime now = OS::get_singleton()->get_datetime();
		char stamp[64];
		// ':' is not allowed in file names everywhere.
		snprintf(stamp, sizeof(stamp), "%04d-%02d-%02dT%02d.%02d.%02d", int(now.year), int(now.month), int(now.day), int(now.hour), int(now.minute), int(now.second));
		const String timestamp = stamp;
		Ref<DirAccess> da = DirAccess::open(base_path.get_base_dir());
		if (da.is_valid()) {
			da->copy(base_path, backup_name(timestamp));
		}
		clear_old_backups();
	}
	file = FileAccess::open(base_path, FileAccess::WRITE);
}

void RotatedFileLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (p_err ? !print_error_messages_enabled : !print_to_stdout_enabled) {
		return;
	}
	MutexLock lock(mutex);
	if (file.is_null()) {
		return;
	}
	constexpr int static_buf_size = 512;
	char static_buf[static_buf_size];
	char *buf = static_buf;
	va_list list_copy;
	va_copy(list_copy, p_list);
	const int len = vsnprintf(buf, static_buf_size, p_format, p_list);
	if (len >= static_buf_size) {
		buf = (char *)Memory::alloc_static(size_t(len) + 1);
		vsnprintf(buf, size_t(len) + 1, p_format, list_copy);
	}
	va_end(list_copy);
	if (len > 0) {
		file->store_string(strip_ansi(String::utf8(buf, len)));
	}
	if (buf != static_buf) {
		Memory::free_static(buf);
	}
	if (p_err || flush_stdout_on_print) {
		file->flush();
	}
}

RotatedFileLogger::RotatedFileLogger(const String &p_base_path, int p_max_files)
    : base_path(p_base_path.simplify_path()), max_files(p_max_files > 0 ? p_max_files : 1) {
	rotate_file();
}

RotatedFileLogger::~RotatedFileLogger() = default;
