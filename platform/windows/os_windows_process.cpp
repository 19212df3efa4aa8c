#include "platform/windows/os_windows.h"

#include "core/variant/dictionary.h"

#include "platform/windows/win32/win32_system.h"

String OS_Windows::build_command_line(const String &p_path, const Vector<String> &p_arguments) {
	// Quoted so that CommandLineToArgvW gives back each argument unchanged:
	// backslashes double only before a quote or the closing quote, embedded
	// quotes are escaped and an empty argument stays as "".
	auto quote = [](const String &p_arg) {
		bool needs_quotes = p_arg.is_empty();
		for (int i = 0; i < p_arg.length() && !needs_quotes; i++) {
			const char32_t c = p_arg[i];
			needs_quotes = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '"';
		}
		if (!needs_quotes) {
			return p_arg;
		}
		String out = "\"";
		int backslashes = 0;
		for (int i = 0; i < p_arg.length(); i++) {
			const char32_t c = p_arg[i];
			if (c == '\\') {
				backslashes++;
				continue;
			}
			out += String("\\").repeat(c == '"' ? backslashes * 2 + 1 : backslashes);
			backslashes = 0;
			out += String(c);
		}
		out += String("\\").repeat(backslashes * 2);
		return out + "\"";
	};
	String line = "\"" + p_path.replace("/", "\\") + "\"";
	for (const String &argument : p_arguments) {
		line += " " + quote(argument);
	}
	return line;
}

Error OS_Windows::execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe, int *r_exitcode, bool read_stderr, BinaryMutex *p_pipe_mutex, bool p_open_console) {
	(void)p_path;
	(void)p_arguments;
	(void)r_pipe;
	(void)r_exitcode;
	(void)read_stderr;
	(void)p_pipe_mutex;
	(void)p_open_console;
	return ERR_UNAVAILABLE;
}

Error OS_Windows::create_process(const String &p_path, const Vector<String> &p_arguments, int64_t *r_child_id, bool p_open_console) {
	(void)p_path;
	(void)p_arguments;
	(void)r_child_id;
	(void)p_open_console;
	return ERR_UNAVAILABLE;
}

Error OS_Windows::create_instance(const Vector<String> &p_arguments, int64_t *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

Error OS_Windows::open_with_program(const String &p_program, const Vector<String> &p_paths) {
	return create_process(p_program, p_paths, nullptr, false);
}

Error OS_Windows::kill(const int64_t &p_pid) {
	(void)p_pid;
	return ERR_UNAVAILABLE;
}

int64_t OS_Windows::get_process_id() const {
	return int64_t(GetCurrentProcessId());
}

bool OS_Windows::is_process_running(const int64_t &p_pid) const {
	(void)p_pid;
	return false;
}

int64_t OS_Windows::get_process_exit_code(const int64_t &p_pid) const {
	(void)p_pid;
	return -1;
}
