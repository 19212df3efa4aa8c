#include "platform/windows/windows_terminal_logger.h"

#include "core/os/os.h"
#include "core/string/print_string.h"
#include "platform/windows/win32/win32_console.h"
#include "platform/windows/win32/win32_file.h"

#include <cstdio>
#include <cstdlib>

void WindowsTerminalLogger::logv(const char *p_format, va_list p_list, bool p_err) {
	if (!(p_err ? print_error_messages_enabled : print_to_stdout_enabled)) {
		return;
	}
	char buffer[1024];
	va_list copy;
	va_copy(copy, p_list);
	const int length = vsnprintf(buffer, sizeof(buffer), p_format, p_list);
	String text;
	if (length >= int(sizeof(buffer))) {
		char *large = static_cast<char *>(malloc(size_t(length) + 1));
		if (large) {
			vsnprintf(large, size_t(length) + 1, p_format, copy);
			text = String::utf8(large, length);
			free(large);
		}
	} else if (length > 0) {
		text = String::utf8(buffer, length);
	}
	va_end(copy);
	// Every line ends in exactly one "\r\n".
	const CharString out = text.replace("\r\n", "\n").replace("\n", "\r\n").utf8();
	if (out.length() == 0) {
		return;
	}
	DWORD written = 0;
	WriteFile(GetStdHandle(p_err ? STD_ERROR_HANDLE : STD_OUTPUT_HANDLE), out.get_data(), DWORD(out.length()), &written, nullptr);
}

void WindowsTerminalLogger::log_error(const char *p_function, const char *p_file, int p_line, const char *p_code, const char *p_rationale, bool p_editor_notify, ErrorType p_type, const Vector<Ref<ScriptBacktrace>> &p_script_backtraces) {
	if (!print_error_messages_enabled) {
		return;
	}
	HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
	const bool is_console = OS::get_singleton() && OS::get_singleton()->get_stdout_type() == OS::STD_HANDLE_CONSOLE;
	CONSOLE_SCREEN_BUFFER_INFO info;
	if (!is_console || console == nullptr || console == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(console, &info)) {
		Logger::log_error(p_function, p_file, p_line, p_code, p_rationale, p_editor_notify, p_type, p_script_backtraces);
		return;
	}
	const WORD background = info.wAttributes & 0xF0;
	const char *label = "UNKNOWN ERROR";
	WORD label_attribute = FOREGROUND_RED | FOREGROUND_INTENSITY;
	WORD message_attribute = FOREGROUND_RED;
	const char *indent = "           ";
	switch (p_type) {
	case ERROR_TYPE_ERROR:
		label = "ERROR";
		indent = "   ";
		break;
	case ERROR_TYPE_WARNING:
		label = "WARNING";
		label_attribute = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY;
		message_attribute = FOREGROUND_RED | FOREGROUND_GREEN;
		indent = "     ";
		break;
	case ERROR_TYPE_SCRIPT:
		label = "SCRIPT ERROR";
		label_attribute = FOREGROUND_RED | FOREGROUND_BLUE | FOREGROUND_INTENSITY;
		message_attribute = FOREGROUND_RED | FOREGROUND_BLUE;
		indent = "          ";
		break;
	case ERROR_TYPE_SHADER:
		label = "SHADER ERROR";
		label_attribute = FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY;
		message_attribute = FOREGROUND_GREEN | FOREGROUND_BLUE;
		indent = "          ";
		break;
	default:
		break;
	}
	const bool has_rationale = p_rationale && p_rationale[0];
	SetConsoleTextAttribute(console, label_attribute | background);
	logf_error("%s:", label);
	SetConsoleTextAttribute(console, message_attribute | background);
	logf_error(" %s\n", has_rationale ? p_rationale : (p_code ? p_code : ""));
	SetConsoleTextAttribute(console, FOREGROUND_INTENSITY);
	if (has_rationale) {
		logf_error("%sat: (%s:%i)\n", indent, p_file ? p_file : "", p_line);
	} else {
		logf_error("%sat: %s (%s:%i)\n", indent, p_function ? p_function : "", p_file ? p_file : "", p_line);
	}
	for (const Ref<ScriptBacktrace> &backtrace : p_script_backtraces) {
		if (backtrace.is_valid() && backtrace->get_frame_count() > 0) {
			logf_error("%s\n", format_backtrace(*backtrace.ptr(), int(strlen(indent)), 4).utf8().get_data());
		}
	}
	SetConsoleTextAttribute(console, info.wAttributes);
}
