#pragma once

// The test OS with real POSIX processes (fork, exec, wait and signals),
// standing in for the platform layer's process operations.

#include "tests/core/os/test_os_fixture.h"

#include "core/os/mutex.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>

#include <map>
#include <mutex>

// A child's pipe as a file: reads come from p_read_fd, writes go to
// p_write_fd; a pipe has no position, length or attributes.
class TestPipeAccess : public FileAccess {
	VNCLASS(TestPipeAccess, FileAccess);

	int read_fd = -1;
	int write_fd = -1;
	mutable Error last_error = OK;

public:
	TestPipeAccess() {}
	TestPipeAccess(int p_read_fd, int p_write_fd, bool p_blocking) :
			read_fd(p_read_fd), write_fd(p_write_fd) {
		if (!p_blocking) {
			for (int fd : { read_fd, write_fd }) {
				if (fd >= 0) {
					fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
				}
			}
		}
	}
	~TestPipeAccess() override { close(); }

	Error open_internal(const String &, int) override { return ERR_UNAVAILABLE; }
	bool is_open() const override { return read_fd >= 0 || write_fd >= 0; }
	void seek(uint64_t) override {}
	void seek_end(int64_t) override {}
	uint64_t get_position() const override { return 0; }
	uint64_t get_length() const override { return 0; }
	bool eof_reached() const override { return last_error == ERR_FILE_EOF; }
	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		const ssize_t got = read_fd >= 0 ? read(read_fd, p_dst, p_length) : -1;
		last_error = got > 0 ? OK : (got == 0 ? ERR_FILE_EOF : ERR_FILE_CANT_READ);
		return got > 0 ? got : 0;
	}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		return write_fd >= 0 && write(write_fd, p_src, p_length) == ssize_t(p_length);
	}
	Error get_error() const override { return last_error; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override {}
	void close() override {
		for (int *fd : { &read_fd, &write_fd }) {
			if (*fd >= 0) {
				::close(*fd);
				*fd = -1;
			}
		}
	}
	bool _file_exists(const String &) override { return false; }
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return -1; }
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return false; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
};

class ProcessTestOS : public TestOS {
	// Exit codes of children already reaped, so a later query still answers.
	mutable std::map<pid_t, int64_t> exit_codes;
	mutable std::mutex exit_codes_mutex;

	// The parent's ends of the pipes a child is started with; -1 for a
	// stream the child inherits.
	struct ChildPipes {
		int in = -1;
		int out = -1;
		int err = -1;
	};

	// Runs p_path with p_arguments in a child, its standard streams on new
	// pipes as asked (stderr into the stdout pipe when p_merge_stderr).
	// -1 when the program cannot be started: a close-on-exec pipe tells the
	// parent whether exec failed.
	static pid_t spawn(const String &p_path, const Vector<String> &p_arguments, bool p_pipe_in, bool p_pipe_out, bool p_pipe_err, bool p_merge_stderr, ChildPipes &r_pipes) {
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

		int in[2] = { -1, -1 }, out[2] = { -1, -1 }, err[2] = { -1, -1 }, status[2] = { -1, -1 };
		const auto close_all = [&]() {
			for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1], status[0], status[1] }) {
				if (fd >= 0) {
					close(fd);
				}
			}
		};
		if ((p_pipe_in && pipe(in) != 0) || (p_pipe_out && pipe(out) != 0) || (p_pipe_err && pipe(err) != 0) || pipe2(status, O_CLOEXEC) != 0) {
			close_all();
			return -1;
		}
		const pid_t pid = fork();
		if (pid == 0) {
			if (p_pipe_in) {
				dup2(in[0], STDIN_FILENO);
			}
			if (p_pipe_out) {
				dup2(out[1], STDOUT_FILENO);
				if (p_merge_stderr) {
					dup2(out[1], STDERR_FILENO);
				}
			}
			if (p_pipe_err) {
				dup2(err[1], STDERR_FILENO);
			}
			for (int fd : { in[0], in[1], out[0], out[1], err[0], err[1], status[0] }) {
				if (fd >= 0) {
					close(fd);
				}
			}
			execvp(argv[0], argv.data());
			const int code = errno;
			ssize_t written = write(status[1], &code, sizeof(code));
			(void)written;
			_exit(127);
		}
		close(status[1]);
		status[1] = -1;
		int exec_error = 0;
		const bool exec_failed = pid > 0 && read(status[0], &exec_error, sizeof(exec_error)) > 0;
		if (pid < 0 || exec_failed) {
			if (exec_failed) {
				waitpid(pid, nullptr, 0);
			}
			close_all();
			return -1;
		}
		close(status[0]);
		r_pipes.in = in[1];
		r_pipes.out = out[0];
		r_pipes.err = err[0];
		for (int fd : { in[0], out[1], err[1] }) {
			if (fd >= 0) {
				close(fd);
			}
		}
		return pid;
	}

	static int64_t code_of(int p_status) { return WIFEXITED(p_status) ? WEXITSTATUS(p_status) : -1; }

public:
	Error execute(const String &p_path, const Vector<String> &p_arguments, String *r_pipe, int *r_exitcode, bool p_read_stderr, BinaryMutex *p_pipe_mutex, bool) override {
		ChildPipes pipes;
		const pid_t pid = spawn(p_path, p_arguments, false, r_pipe != nullptr, false, p_read_stderr, pipes);
		ERR_FAIL_COND_V_MSG(pid < 0, ERR_CANT_FORK, "Could not create child process: " + p_path);
		if (r_pipe) {
			const int fd = pipes.out;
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
		ChildPipes pipes;
		const pid_t pid = spawn(p_path, p_arguments, false, false, false, false, pipes);
		ERR_FAIL_COND_V_MSG(pid < 0, ERR_CANT_FORK, "Could not create child process: " + p_path);
		if (r_child_id) {
			*r_child_id = pid;
		}
		return OK;
	}

	Dictionary execute_with_pipe(const String &p_path, const Vector<String> &p_arguments, bool p_blocking) override {
		ChildPipes pipes;
		const pid_t pid = spawn(p_path, p_arguments, true, true, true, false, pipes);
		ERR_FAIL_COND_V_MSG(pid < 0, Dictionary(), "Could not create child process: " + p_path);
		Dictionary ret;
		ret["stdio"] = Ref<TestPipeAccess>(memnew(TestPipeAccess(pipes.out, pipes.in, p_blocking)));
		ret["stderr"] = Ref<TestPipeAccess>(memnew(TestPipeAccess(pipes.err, -1, p_blocking)));
		ret["pid"] = int64_t(pid);
		return ret;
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
