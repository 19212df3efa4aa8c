#pragma once

// The test OS with real POSIX processes (fork, exec, wait and signals),
// standing in for the platform layer's process operations.

#include "tests/core/os/test_os_fixture.h"

#include "core/os/mutex.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <map>
#include <mutex>

class ProcessTestOS : public TestOS {
	// Exit codes of children already reaped, so a later query still answers.
	mutable std::map<pid_t, int64_t> exit_codes;
	mutable std::mutex exit_codes_mutex;

	// Runs p_path with p_arguments in a child; its stdout (and stderr when
	// p_merge_stderr) goes to r_read_fd when that is wanted. -1 on failure.
	static pid_t spawn(const String &p_path, const Vector<String> &p_arguments, int *r_read_fd, bool p_merge_stderr) {
		std::vector<CharString> strings;
		strings.push_back(p_path.utf8());
		for (const String &argument : p_arguments) {
			strings.push_back(argument.utf8());
		}
		std::vector<char *> argv;
		for (CharString &s : strings) {
			argv.push_back(const_cast<char *>(s.get_data()));
		}
		argv.push_back(nullptr);

		int fds[2] = { -1, -1 };
		if (r_read_fd && pipe(fds) != 0) {
			return -1;
		}
		const pid_t pid = fork();
		if (pid == 0) {
			if (r_read_fd) {
				dup2(fds[1], STDOUT_FILENO);
				if (p_merge_stderr) {
					dup2(fds[1], STDERR_FILENO);
				}
				close(fds[0]);
				close(fds[1]);
			}
			execvp(argv[0], argv.data());
			_exit(127);
		}
		if (r_read_fd) {
			close(fds[1]);
			if (pid < 0) {
				close(fds[0]);
			} else {
				*r_read_fd = fds[0];
			}
		}
		return pid;
	}

	static int64_t code_of(int p_status) { return WIFEXITED(p_status) ? WEXITSTATUS(p_status) : -1; }

public:
	Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, BinaryMutex *p_pipe_mutex, bool) override {
		int fd = -1;
		const pid_t pid = spawn(p_path, p_arguments, r_pipe ? &fd : nullptr, p_read_stderr);
		if (pid < 0) {
			return ERR_CANT_FORK;
		}
		if (r_pipe) {
			std::string bytes;
			char buffer[4096];
			ssize_t got;
			while ((got = read(fd, buffer, sizeof(buffer))) > 0) {
				bytes.append(buffer, size_t(got));
			}
			close(fd);
			if (p_pipe_mutex) {
				p_pipe_mutex->lock();
			}
			*r_pipe += String::utf8(bytes.c_str(), int(bytes.size()));
			if (p_pipe_mutex) {
				p_pipe_mutex->unlock();
			}
		}
		int status = 0;
		waitpid(pid, &status, 0);
		if (r_exitcode) {
			*r_exitcode = int(code_of(status));
		}
		return OK;
	}

	Error create_process(const String &p_path, const Vector<String> &p_arguments, int64_t *r_child_id, bool) override {
		const pid_t pid = spawn(p_path, p_arguments, nullptr, false);
		if (pid < 0) {
			return ERR_CANT_FORK;
		}
		if (r_child_id) {
			*r_child_id = pid;
		}
		return OK;
	}

	// SIGKILL ends the child at once, so the reaping wait is short.
	Error kill(const int64_t &p_pid) override {
		if (::kill(pid_t(p_pid), SIGKILL) != 0) {
			return FAILED;
		}
		int status = 0;
		if (waitpid(pid_t(p_pid), &status, 0) == pid_t(p_pid)) {
			std::lock_guard<std::mutex> lock(exit_codes_mutex);
			exit_codes[pid_t(p_pid)] = code_of(status);
		}
		return OK;
	}

	bool is_process_running(const int64_t &p_pid) const override {
		{
			std::lock_guard<std::mutex> lock(exit_codes_mutex);
			if (exit_codes.count(pid_t(p_pid))) {
				return false;
			}
		}
		int status = 0;
		const pid_t result = waitpid(pid_t(p_pid), &status, WNOHANG);
		if (result == 0) {
			return true;
		}
		if (result == pid_t(p_pid)) {
			std::lock_guard<std::mutex> lock(exit_codes_mutex);
			exit_codes[pid_t(p_pid)] = code_of(status);
		}
		return false;
	}

	int64_t get_process_exit_code(const int64_t &p_pid) const override {
		if (is_process_running(p_pid)) {
			return -1;
		}
		std::lock_guard<std::mutex> lock(exit_codes_mutex);
		const auto found = exit_codes.find(pid_t(p_pid));
		return found == exit_codes.end() ? -1 : found->second;
	}
};
