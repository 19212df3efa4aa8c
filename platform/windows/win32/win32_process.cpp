#include "platform/windows/win32/win32_process.h"
#include "platform/windows/win32/win32_console.h"
#include "platform/windows/win32/win32_internal.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <vector>

extern char **environ;

using namespace win32;

struct PROC_THREAD_ATTRIBUTE_LIST {
	std::vector<HANDLE> handles;
	bool initialized = false;
};

namespace {

struct ProcessObject : Object {
	pid_t pid = 0;
	bool child = false; // only children can be waited for
	bool ended = false;
	DWORD exit_code = STILL_ACTIVE;
	bool terminated = false; // ended by TerminateProcess with this code
	DWORD terminate_code = 0;

	ProcessObject()
	    : Object(KIND_PROCESS) {}

	// Collects the child's status without blocking, or blocking when asked.
	void poll(bool p_block) {
		if (ended) {
			return;
		}
		if (!child) {
			if (::kill(pid, 0) != 0 && errno == ESRCH) {
				ended = true;
				exit_code = terminated ? terminate_code : 0;
			}
			return;
		}
		int status = 0;
		pid_t result;
		do {
			result = waitpid(pid, &status, p_block ? 0 : WNOHANG);
		} while (result < 0 && errno == EINTR);
		if (result == pid) {
			ended = true;
			if (terminated) {
				exit_code = terminate_code;
			} else if (WIFEXITED(status)) {
				exit_code = DWORD(WEXITSTATUS(status));
			} else {
				exit_code = 0xC0000000u | DWORD(WTERMSIG(status)); // killed by a signal
			}
		} else if (result < 0) {
			ended = true; // reaped elsewhere: the code is lost
			exit_code = 0;
		}
	}

	DWORD wait(DWORD p_milliseconds) override {
		if (p_milliseconds == INFINITE) {
			poll(true);
			return WAIT_OBJECT_0;
		}
		timespec start;
		clock_gettime(CLOCK_MONOTONIC, &start);
		for (;;) {
			poll(false);
			if (ended) {
				return WAIT_OBJECT_0;
			}
			timespec now;
			clock_gettime(CLOCK_MONOTONIC, &now);
			const int64_t elapsed = (now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000;
			if (elapsed >= int64_t(p_milliseconds)) {
				return WAIT_TIMEOUT;
			}
			timespec pause = {0, 1000000};
			nanosleep(&pause, nullptr);
		}
	}
};

// The thread handle CreateProcessW hands out: nothing to do but close.
struct ThreadObject : Object {
	ThreadObject()
	    : Object(KIND_EVENT) {}
};

int object_fd(HANDLE p_handle) {
	if (p_handle == nullptr || p_handle == INVALID_HANDLE_VALUE) {
		return -1;
	}
	return static_cast<Object *>(p_handle)->fd;
}

} // namespace

BOOL CreatePipe(HANDLE *r_read, HANDLE *r_write, SECURITY_ATTRIBUTES *p_security, DWORD p_size) {
	(void)p_size;
	int fds[2];
	if (pipe2(fds, O_CLOEXEC) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	const bool inherit = p_security && p_security->bInheritHandle;
	Object *read_end = new Object(Object::KIND_PIPE);
	read_end->fd = fds[0];
	read_end->inheritable = inherit;
	Object *write_end = new Object(Object::KIND_PIPE);
	write_end->fd = fds[1];
	write_end->inheritable = inherit;
	*r_read = to_handle(read_end);
	*r_write = to_handle(write_end);
	return TRUE;
}

BOOL InitializeProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST r_list, DWORD p_count, DWORD p_flags, SIZE_T *r_size) {
	(void)p_count;
	if (p_flags != 0 || r_size == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	if (r_list == nullptr || *r_size < sizeof(PROC_THREAD_ATTRIBUTE_LIST)) {
		*r_size = sizeof(PROC_THREAD_ATTRIBUTE_LIST);
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return FALSE;
	}
	new (r_list) PROC_THREAD_ATTRIBUTE_LIST();
	r_list->initialized = true;
	return TRUE;
}

BOOL UpdateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST p_list, DWORD p_flags, ULONG_PTR p_attribute, LPVOID p_value, SIZE_T p_size, LPVOID r_previous, SIZE_T *r_return_size) {
	(void)p_flags;
	(void)r_previous;
	(void)r_return_size;
	if (p_list == nullptr || !p_list->initialized || p_attribute != PROC_THREAD_ATTRIBUTE_HANDLE_LIST || p_value == nullptr || p_size % sizeof(HANDLE) != 0) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	const HANDLE *handles = static_cast<const HANDLE *>(p_value);
	p_list->handles.assign(handles, handles + p_size / sizeof(HANDLE));
	return TRUE;
}

void DeleteProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST p_list) {
	if (p_list && p_list->initialized) {
		p_list->~PROC_THREAD_ATTRIBUTE_LIST();
	}
}

BOOL CreateProcessW(LPCWSTR p_application, LPWSTR p_command_line, SECURITY_ATTRIBUTES *p_process_security, SECURITY_ATTRIBUTES *p_thread_security, BOOL p_inherit_handles, DWORD p_flags, LPVOID p_environment, LPCWSTR p_directory, STARTUPINFOW *p_startup, PROCESS_INFORMATION *r_information) {
	(void)p_process_security;
	(void)p_thread_security;
	(void)p_environment; // the parent's environment
	if (p_command_line == nullptr || p_startup == nullptr || r_information == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	int count = 0;
	LPWSTR *wide_argv = CommandLineToArgvW(p_command_line, &count);
	if (wide_argv == nullptr || count < 1) {
		LocalFree(wide_argv);
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	std::vector<std::string> args;
	for (int i = 0; i < count; i++) {
		args.push_back(utf16_to_utf8(wide_argv[i]));
	}
	LocalFree(wide_argv);
	std::string program;
	if (!to_posix_path(p_application ? p_application : utf8_to_utf16(args[0]).c_str(), program)) {
		return FALSE;
	}

	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	if (p_startup->dwFlags & STARTF_USESTDHANDLES) {
		const LPPROC_THREAD_ATTRIBUTE_LIST list = (p_flags & EXTENDED_STARTUPINFO_PRESENT) ? reinterpret_cast<STARTUPINFOEXW *>(p_startup)->lpAttributeList : nullptr;
		const HANDLE std_handles[3] = {p_startup->hStdInput, p_startup->hStdOutput, p_startup->hStdError};
		for (int i = 0; i < 3; i++) {
			const int fd = object_fd(std_handles[i]);
			bool allowed = fd >= 0 && p_inherit_handles && static_cast<Object *>(std_handles[i])->inheritable;
			if (allowed && list) {
				allowed = false;
				for (HANDLE listed : list->handles) {
					allowed = allowed || listed == std_handles[i];
				}
			}
			if (allowed) {
				posix_spawn_file_actions_adddup2(&actions, fd, i);
			} else {
				// A handle the child may not have: the stream is empty.
				posix_spawn_file_actions_addopen(&actions, i, "/dev/null", i == 0 ? O_RDONLY : O_WRONLY, 0);
			}
		}
	}
	// Descriptors the layer never handed over stay closed to the child, even
	// ones a library opened without close-on-exec.
	posix_spawn_file_actions_addclosefrom_np(&actions, 3);
	std::string directory;
	if (p_directory) {
		if (!to_posix_path(p_directory, directory)) {
			posix_spawn_file_actions_destroy(&actions);
			return FALSE;
		}
		posix_spawn_file_actions_addchdir_np(&actions, directory.c_str());
	}
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	// The child starts with default signal handling, whatever the parent set.
	sigset_t defaults;
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGINT);
	sigaddset(&defaults, SIGPIPE);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

	std::vector<char *> argv;
	for (std::string &arg : args) {
		argv.push_back(arg.data());
	}
	argv.push_back(nullptr);
	pid_t pid = 0;
	const bool search = program.find('/') == std::string::npos;
	const int result = search ? posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ) : posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	if (result != 0) {
		set_error_from_errno(result);
		return FALSE;
	}
	ProcessObject *process = new ProcessObject;
	process->pid = pid;
	process->child = true;
	r_information->hProcess = to_handle(process);
	r_information->hThread = to_handle(new ThreadObject);
	r_information->dwProcessId = DWORD(pid);
	r_information->dwThreadId = DWORD(pid);
	return TRUE;
}

BOOL GetExitCodeProcess(HANDLE p_process, LPDWORD r_code) {
	if (p_process == (HANDLE)(intptr_t)-1 && r_code) {
		*r_code = STILL_ACTIVE; // the running process itself
		return TRUE;
	}
	ProcessObject *process = static_cast<ProcessObject *>(from_handle(p_process, Object::KIND_PROCESS));
	if (process == nullptr || r_code == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	process->poll(false);
	*r_code = process->ended ? process->exit_code : STILL_ACTIVE;
	return TRUE;
}

BOOL TerminateProcess(HANDLE p_process, UINT p_code) {
	ProcessObject *process = static_cast<ProcessObject *>(from_handle(p_process, Object::KIND_PROCESS));
	if (process == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	process->poll(false);
	if (process->ended) {
		SetLastError(ERROR_ACCESS_DENIED); // as Windows answers for an ended process
		return FALSE;
	}
	if (::kill(process->pid, SIGKILL) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	process->terminated = true;
	process->terminate_code = p_code;
	return TRUE;
}

HANDLE OpenProcess(DWORD p_access, BOOL p_inherit, DWORD p_process_id) {
	(void)p_access;
	(void)p_inherit;
	if (p_process_id == 0 || (::kill(pid_t(p_process_id), 0) != 0 && errno == ESRCH)) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	ProcessObject *process = new ProcessObject;
	process->pid = pid_t(p_process_id);
	return to_handle(process);
}

DWORD GetShortPathNameW(LPCWSTR p_long, LPWSTR r_short, DWORD p_capacity) {
	// No 8.3 names here: the short form is the path itself.
	return copy_out(std::u16string(p_long ? p_long : u""), r_short, p_capacity);
}
