#include "platform/windows/os_windows.h"

#include "core/string/vformat.h"
#include "core/variant/dictionary.h"
#include "drivers/windows/file_access_windows_pipe.h"
#include "drivers/windows/windows_path.h"

#include "platform/windows/win32/win32_console.h"
#include "platform/windows/win32/win32_file.h"
#include "platform/windows/win32/win32_process.h"
#include "platform/windows/win32/win32_system.h"

#include <cstdlib>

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
	const String path = p_path.is_absolute_path() ? make_windows_path(p_path) : p_path;
	// The program name is parsed without escapes: quoted as it stands.
	String line = "\"" + path + "\"";
	for (const String &argument : p_arguments) {
		line += " " + quote(argument);
	}
	return line;
}

// The child's working directory: ours, in short form when long.
static Char16String child_directory() {
	const String current = windows_current_directory();
	Char16String directory = current.utf16();
	if (directory.length() >= 260) {
		const DWORD needed = GetShortPathNameW(wide_text(directory), nullptr, 0);
		Char16String short_form;
		short_form.resize(needed + 1);
		const DWORD length = GetShortPathNameW(wide_text(directory), (LPWSTR)short_form.ptrw(), needed + 1);
		directory = String::utf16(short_form.get_data(), length).utf16();
	}
	return directory;
}

// Output bytes of a child as text: the active code page (UTF-8 here), else UTF-8.
static void append_to_pipe(const char *p_bytes, int p_count, String *r_pipe, BinaryMutex *p_pipe_mutex) {
	String text;
	const int units = MultiByteToWideChar(CP_ACP, 0, p_bytes, p_count, nullptr, 0);
	Char16String wide;
	bool converted = false;
	if (units > 0) {
		wide.resize(units + 1);
		converted = MultiByteToWideChar(CP_ACP, 0, p_bytes, p_count, (LPWSTR)wide.ptrw(), units) > 0;
	}
	text = converted ? String::utf16(wide.get_data(), units) : String::utf8(p_bytes, p_count);
	if (p_pipe_mutex) {
		p_pipe_mutex->lock();
	}
	*r_pipe += text;
	if (p_pipe_mutex) {
		p_pipe_mutex->unlock();
	}
}

Error OS_Windows::execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe, int *r_exitcode, bool read_stderr, BinaryMutex *p_pipe_mutex, bool p_open_console) {
	const String command = build_command_line(p_path, p_arguments);
	Char16String command_wide = command.utf16();
	const Char16String directory = child_directory();

	STARTUPINFOEXW startup = {};
	startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
	HANDLE pipe[2] = {nullptr, nullptr};
	Vector<uint8_t> list_storage;
	bool list_initialized = false;
	if (r_pipe) {
		SECURITY_ATTRIBUTES sa = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
		ERR_FAIL_COND_V(!CreatePipe(&pipe[0], &pipe[1], &sa, 0), ERR_CANT_FORK);
		startup.StartupInfo.dwFlags |= STARTF_USESTDHANDLES;
		startup.StartupInfo.hStdOutput = pipe[1];
		if (read_stderr) {
			startup.StartupInfo.hStdError = pipe[1];
		}
		SIZE_T size = 0;
		InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
		list_storage.resize(size);
		startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.ptrw());
		list_initialized = InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size);
		if (!list_initialized || !UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, &pipe[1], sizeof(HANDLE), nullptr, nullptr)) {
			CloseHandle(pipe[0]);
			CloseHandle(pipe[1]);
			if (list_initialized) {
				DeleteProcThreadAttributeList(startup.lpAttributeList);
			}
			ERR_FAIL_V(ERR_CANT_FORK);
		}
	}
	DWORD flags = NORMAL_PRIORITY_CLASS | (p_open_console ? CREATE_NEW_CONSOLE : CREATE_NO_WINDOW);
	if (r_pipe) {
		flags |= EXTENDED_STARTUPINFO_PRESENT;
	}
	PROCESS_INFORMATION information = {};
	const BOOL ret = CreateProcessW(nullptr, (LPWSTR)command_wide.ptrw(), nullptr, nullptr, r_pipe != nullptr, flags, nullptr, wide_text(directory), &startup.StartupInfo, &information);
	if (ret == 0 && r_pipe) {
		CloseHandle(pipe[0]);
		CloseHandle(pipe[1]);
		DeleteProcThreadAttributeList(startup.lpAttributeList);
	}
	ERR_FAIL_COND_V_MSG(ret == 0, ERR_CANT_FORK, "Could not create child process: " + command);

	if (r_pipe) {
		CloseHandle(pipe[1]);
		// Whole lines are handed on as they arrive; the rest at the end.
		Vector<char> bytes;
		int held = 0;
		for (;;) {
			bytes.resize(held + 4096);
			DWORD read = 0;
			if (!ReadFile(pipe[0], bytes.ptrw() + held, 4096, &read, nullptr) || read == 0) {
				break;
			}
			int last_line_feed = -1;
			for (int i = held + int(read) - 1; i >= held; i--) {
				if (bytes[i] == '\n') {
					last_line_feed = i;
					break;
				}
			}
			held += int(read);
			if (last_line_feed >= 0) {
				append_to_pipe(bytes.ptr(), last_line_feed + 1, r_pipe, p_pipe_mutex);
				const int rest = held - (last_line_feed + 1);
				memmove(bytes.ptrw(), bytes.ptr() + last_line_feed + 1, size_t(rest));
				held = rest;
			}
		}
		if (held > 0) {
			append_to_pipe(bytes.ptr(), held, r_pipe, p_pipe_mutex);
		}
		CloseHandle(pipe[0]);
	}
	WaitForSingleObject(information.hProcess, INFINITE);
	if (r_exitcode) {
		DWORD code = 0;
		GetExitCodeProcess(information.hProcess, &code);
		*r_exitcode = int(code);
	}
	CloseHandle(information.hProcess);
	CloseHandle(information.hThread);
	if (r_pipe) {
		DeleteProcThreadAttributeList(startup.lpAttributeList);
	}
	return OK;
}

Dictionary OS_Windows::execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) {
	Dictionary ret;
	const String command = build_command_line(p_path, p_arguments);
	Char16String command_wide = command.utf16();
	const Char16String directory = child_directory();

	SECURITY_ATTRIBUTES sa = {sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
	HANDLE pipe_in[2] = {nullptr, nullptr};
	HANDLE pipe_out[2] = {nullptr, nullptr};
	HANDLE pipe_err[2] = {nullptr, nullptr};
	auto close_all = [&]() {
		for (HANDLE handle : {pipe_in[0], pipe_in[1], pipe_out[0], pipe_out[1], pipe_err[0], pipe_err[1]}) {
			if (handle) {
				CloseHandle(handle);
			}
		}
	};
	ERR_FAIL_COND_V(!CreatePipe(&pipe_in[0], &pipe_in[1], &sa, 0), ret);
	if (!CreatePipe(&pipe_out[0], &pipe_out[1], &sa, 0) || !CreatePipe(&pipe_err[0], &pipe_err[1], &sa, 0)) {
		close_all();
		ERR_FAIL_V(ret);
	}
	if (!SetHandleInformation(pipe_err[0], 0x1, 0)) {
		close_all();
		ERR_FAIL_V(ret);
	}
	// The parent's ends never reach the child.
	SetHandleInformation(pipe_in[1], HANDLE_FLAG_INHERIT, 0);
	SetHandleInformation(pipe_out[0], HANDLE_FLAG_INHERIT, 0);

	STARTUPINFOEXW startup = {};
	startup.StartupInfo.cb = sizeof(STARTUPINFOEXW);
	startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
	startup.StartupInfo.hStdInput = pipe_in[0];
	startup.StartupInfo.hStdOutput = pipe_out[1];
	startup.StartupInfo.hStdError = pipe_err[1];
	HANDLE child_handles[3] = {pipe_in[0], pipe_out[1], pipe_err[1]};
	SIZE_T size = 0;
	InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
	Vector<uint8_t> list_storage;
	list_storage.resize(size);
	startup.lpAttributeList = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(list_storage.ptrw());
	const bool list_initialized = InitializeProcThreadAttributeList(startup.lpAttributeList, 1, 0, &size);
	if (!list_initialized || !UpdateProcThreadAttribute(startup.lpAttributeList, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, child_handles, sizeof(child_handles), nullptr, nullptr)) {
		close_all();
		if (list_initialized) {
			DeleteProcThreadAttributeList(startup.lpAttributeList);
		}
		ERR_FAIL_V(ret);
	}
	PROCESS_INFORMATION information = {};
	if (!CreateProcessW(nullptr, (LPWSTR)command_wide.ptrw(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW | EXTENDED_STARTUPINFO_PRESENT | NORMAL_PRIORITY_CLASS, nullptr, wide_text(directory), &startup.StartupInfo, &information)) {
		close_all();
		DeleteProcThreadAttributeList(startup.lpAttributeList);
		ERR_FAIL_V_MSG(ret, "Could not create child process: " + command);
	}
	CloseHandle(pipe_in[0]);
	CloseHandle(pipe_out[1]);
	CloseHandle(pipe_err[1]);
	DeleteProcThreadAttributeList(startup.lpAttributeList);

	ProcessEntry entry;
	entry.process = information.hProcess;
	entry.thread = information.hThread;
	entry.pid = int64_t(information.dwProcessId);
	{
		MutexLock lock(process_table_mutex);
		process_table->insert(entry.pid, entry);
	}
	Ref<FileAccessWindowsPipe> main_pipe(memnew(FileAccessWindowsPipe));
	main_pipe->open_existing(pipe_out[0], pipe_in[1], p_blocking);
	Ref<FileAccessWindowsPipe> err_pipe(memnew(FileAccessWindowsPipe));
	err_pipe->open_existing(pipe_err[0], nullptr, p_blocking);
	ret["stdio"] = main_pipe;
	ret["stderr"] = err_pipe;
	ret["pid"] = entry.pid;
	return ret;
}

Error OS_Windows::create_process(const String &p_path, const Vector<String> &p_arguments, int64_t *r_child_id, bool p_open_console) {
	const String command = build_command_line(p_path, p_arguments);
	Char16String command_wide = command.utf16();
	const Char16String directory = child_directory();
	STARTUPINFOW startup = {};
	startup.cb = sizeof(STARTUPINFOW);
	PROCESS_INFORMATION information = {};
	const DWORD flags = p_open_console ? (CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS) : (CREATE_NO_WINDOW | NORMAL_PRIORITY_CLASS);
	const BOOL ret = CreateProcessW(nullptr, (LPWSTR)command_wide.ptrw(), nullptr, nullptr, FALSE, flags, nullptr, wide_text(directory), &startup, &information);
	ERR_FAIL_COND_V_MSG(ret == 0, ERR_CANT_FORK, "Could not create child process: " + command);
	ProcessEntry entry;
	entry.process = information.hProcess;
	entry.thread = information.hThread;
	entry.pid = int64_t(information.dwProcessId);
	if (r_child_id) {
		*r_child_id = entry.pid;
	}
	MutexLock lock(process_table_mutex);
	process_table->insert(entry.pid, entry);
	return OK;
}

Error OS_Windows::create_instance(const Vector<String> &p_arguments, int64_t *r_child_id) {
	return create_process(get_executable_path(), p_arguments, r_child_id, false);
}

Error OS_Windows::open_with_program(const String &p_program, const Vector<String> &p_paths) {
	return create_process(p_program, p_paths, nullptr, false);
}

Error OS_Windows::kill(const int64_t &p_pid) {
	MutexLock lock(process_table_mutex);
	if (process_table && process_table->has(p_pid)) {
		const ProcessEntry entry = (*process_table)[p_pid];
		process_table->erase(p_pid);
		const BOOL ok = TerminateProcess(entry.process, 0);
		CloseHandle(entry.process);
		CloseHandle(entry.thread);
		return ok ? OK : FAILED;
	}
	HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(p_pid));
	if (process == nullptr) {
		return FAILED;
	}
	const BOOL ok = TerminateProcess(process, 0);
	CloseHandle(process);
	return ok ? OK : FAILED;
}

int64_t OS_Windows::get_process_id() const {
	return int64_t(GetCurrentProcessId());
}

bool OS_Windows::is_process_running(const int64_t &p_pid) const {
	MutexLock lock(process_table_mutex);
	if (process_table == nullptr || !process_table->has(p_pid)) {
		return false;
	}
	ProcessEntry &entry = (*process_table)[p_pid];
	if (!entry.running) {
		return false;
	}
	DWORD code = 0;
	if (!GetExitCodeProcess(entry.process, &code)) {
		return false;
	}
	if (code == STILL_ACTIVE) {
		return true;
	}
	entry.exit_code = code;
	entry.running = false;
	return false;
}

int64_t OS_Windows::get_process_exit_code(const int64_t &p_pid) const {
	MutexLock lock(process_table_mutex);
	if (process_table == nullptr || !process_table->has(p_pid)) {
		return -1;
	}
	ProcessEntry &entry = (*process_table)[p_pid];
	if (!entry.running) {
		return int64_t(int32_t(entry.exit_code));
	}
	DWORD code = 0;
	if (!GetExitCodeProcess(entry.process, &code) || code == STILL_ACTIVE) {
		return -1;
	}
	entry.exit_code = code;
	entry.running = false;
	return int64_t(int32_t(code));
}

void OS_Windows::vibrate_handheld(int p_duration_ms, float p_amplitude) {
	(void)p_duration_ms;
	(void)p_amplitude;
}
