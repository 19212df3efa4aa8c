#pragma once

// Standard output and error of the Windows executable: UTF-8 with Windows
// line ends; error reports coloured when standard output is a console.

#include "core/io/logger.h"

class WindowsTerminalLogger : public Logger {
public:
	void logv(const char *p_format, va_list p_list, bool p_err) override VN_PRINTF_FORMAT(2, 0);
	void log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify = false, ErrorType p_type = ERROR_TYPE_ERROR, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces = {}) override;
	~WindowsTerminalLogger() override {}
};
