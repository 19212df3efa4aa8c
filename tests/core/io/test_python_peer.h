#pragma once

// Runs a python3 peer for a network test: starts it with its arguments,
// reads its lines with a bounded wait, and ends it when the test is done.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

class PythonPeer {
	pid_t pid = -1;
	int out_fd = -1;
	int in_fd = -1;
	std::string pending;

public:
	static constexpr int WAIT_MS = 10000;

	// p_script is a path from the tests folder, or "-c" with code in p_args.
	PythonPeer(const std::string &p_script, const std::vector<std::string> &p_args) {
		int out_pipe[2];
		int in_pipe[2];
		if (pipe(out_pipe) != 0 || pipe(in_pipe) != 0) {
			return;
		}
		posix_spawn_file_actions_t actions;
		posix_spawn_file_actions_init(&actions);
		posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
		posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
		posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
		posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
		std::vector<std::string> words = { "python3", p_script };
		words.insert(words.end(), p_args.begin(), p_args.end());
		std::vector<char *> argv;
		for (std::string &word : words) {
			argv.push_back(word.data());
		}
		argv.push_back(nullptr);
		if (posix_spawnp(&pid, "python3", &actions, nullptr, argv.data(), environ) != 0) {
			pid = -1;
		}
		posix_spawn_file_actions_destroy(&actions);
		close(out_pipe[1]);
		close(in_pipe[0]);
		out_fd = out_pipe[0];
		in_fd = in_pipe[1];
	}

	bool started() const { return pid > 0; }

	// The next line the peer prints, without its newline; empty when the
	// peer ends or stays silent for the whole wait.
	std::string read_line() {
		while (true) {
			const size_t newline = pending.find('\n');
			if (newline != std::string::npos) {
				std::string line = pending.substr(0, newline);
				pending.erase(0, newline + 1);
				return line;
			}
			pollfd pfd = { out_fd, POLLIN, 0 };
			if (::poll(&pfd, 1, WAIT_MS) != 1) {
				return std::string();
			}
			char buf[65536];
			const ssize_t got = ::read(out_fd, buf, sizeof(buf));
			if (got <= 0) {
				std::string rest = pending;
				pending.clear();
				return rest;
			}
			pending.append(buf, size_t(got));
		}
	}

	// Everything the peer prints until it exits (bounded by the wait).
	std::string read_all() {
		std::string out = pending;
		pending.clear();
		while (true) {
			pollfd pfd = { out_fd, POLLIN, 0 };
			if (::poll(&pfd, 1, WAIT_MS) != 1) {
				return out;
			}
			char buf[65536];
			const ssize_t got = ::read(out_fd, buf, sizeof(buf));
			if (got <= 0) {
				return out;
			}
			out.append(buf, size_t(got));
		}
	}

	void write_input(const std::string &p_bytes) {
		size_t done = 0;
		while (done < p_bytes.size()) {
			const ssize_t n = ::write(in_fd, p_bytes.data() + done, p_bytes.size() - done);
			if (n <= 0) {
				break;
			}
			done += size_t(n);
		}
		close(in_fd);
		in_fd = -1;
	}

	~PythonPeer() {
		if (in_fd >= 0) {
			close(in_fd);
		}
		if (pid > 0) {
			kill(pid, SIGKILL);
			waitpid(pid, nullptr, 0);
		}
		if (out_fd >= 0) {
			close(out_fd);
		}
	}
};
