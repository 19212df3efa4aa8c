#include "tests/fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// Every committed seed and crash reproducer goes through its target again,
// so a reader fault the fuzzer found stays fixed under the sanitizer build.
// Each target replays in a child process of its own with a time limit: a
// crash or a hang names the target and the file, and the other targets
// still run.

namespace {

constexpr const char *REPLAY_VARIABLE = "VANTOR_FUZZ_REPLAY_TARGET";
constexpr const char *CHILD_TEST = "FuzzCorpusTest.ReplaysTheTargetNamedByTheEnvironment";
constexpr int TIME_LIMIT_SECONDS = 300;

void say(const std::string &p_line) {
	const std::string line = p_line + "\n";
	// Unbuffered: the line must be out before a crash of the next input.
	(void)!write(STDOUT_FILENO, line.data(), line.size());
}

struct ChildResult {
	bool timed_out = false;
	int status = 0;
	std::string output;
};

ChildResult replay_in_child(const char *p_target) {
	ChildResult result;
	int pipe_fds[2];
	if (pipe(pipe_fds) != 0) {
		result.output = "no pipe";
		result.status = -1;
		return result;
	}
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
	posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
	posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);

	std::vector<std::string> env_strings;
	for (char **e = environ; *e; e++) {
		if (strncmp(*e, "GTEST_", 6) != 0 && strncmp(*e, REPLAY_VARIABLE, strlen(REPLAY_VARIABLE)) != 0) {
			env_strings.emplace_back(*e);
		}
	}
	env_strings.push_back(std::string(REPLAY_VARIABLE) + "=" + p_target);
	std::vector<char *> env;
	for (std::string &s : env_strings) {
		env.push_back(s.data());
	}
	env.push_back(nullptr);
	std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
	std::string filter = std::string("--gtest_filter=") + CHILD_TEST;
	char *argv[] = {self.data(), filter.data(), nullptr};

	pid_t pid = 0;
	const int spawned = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, env.data());
	posix_spawn_file_actions_destroy(&actions);
	close(pipe_fds[1]);
	if (spawned != 0) {
		close(pipe_fds[0]);
		result.output = "could not start the child";
		result.status = -1;
		return result;
	}

	const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TIME_LIMIT_SECONDS);
	char buffer[4096];
	while (true) {
		const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
		if (left <= 0) {
			result.timed_out = true;
			kill(pid, SIGKILL);
			break;
		}
		pollfd fd = {pipe_fds[0], POLLIN, 0};
		if (poll(&fd, 1, int(std::min<long long>(left, 1000))) <= 0) {
			continue;
		}
		const ssize_t n = read(pipe_fds[0], buffer, sizeof(buffer));
		if (n <= 0) {
			break; // the child closed its output: it is ending
		}
		result.output.append(buffer, size_t(n));
	}
	close(pipe_fds[0]);
	waitpid(pid, &result.status, 0);
	return result;
}

// The last input a child started, from its "replaying: <path>" lines.
std::string last_input(const std::string &p_output) {
	const std::string mark = "replaying: ";
	const size_t at = p_output.rfind(mark);
	if (at == std::string::npos) {
		return "(before the first input)";
	}
	const size_t end = p_output.find('\n', at);
	return p_output.substr(at + mark.size(), end == std::string::npos ? std::string::npos : end - at - mark.size());
}

} // namespace

TEST(FuzzCorpusTest, EveryTargetReplaysItsCorpusCleanly) {
	if (getenv(REPLAY_VARIABLE) != nullptr) {
		GTEST_SKIP() << "inside a replay child";
	}
	size_t ran = 0;
	for (size_t t = 0; t < fuzz::target_count(); t++) {
		const char *name = fuzz::targets()[t].name;
		const ChildResult child = replay_in_child(name);
		const std::string tail = child.output.size() > 4000 ? child.output.substr(child.output.size() - 4000) : child.output;
		if (child.timed_out) {
			ADD_FAILURE() << "fuzz target " << name << " hung (over " << TIME_LIMIT_SECONDS << " s) on " << last_input(child.output) << "\n"
			              << tail;
			continue;
		}
		if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0) {
			ADD_FAILURE() << "fuzz target " << name << " failed on " << last_input(child.output) << " ("
			              << (WIFSIGNALED(child.status) ? "signal " + std::to_string(WTERMSIG(child.status)) : "exit " + std::to_string(WEXITSTATUS(child.status)))
			              << ")\n"
			              << tail;
			continue;
		}
		const std::string done = std::string("replayed target ") + name + ":";
		const size_t at = child.output.find(done);
		if (at == std::string::npos) {
			ADD_FAILURE() << "fuzz target " << name << " did not run\n"
			              << tail;
			continue;
		}
		EXPECT_GT(atoi(child.output.c_str() + at + done.size()), 0) << "no corpus files for " << name;
		ran++;
	}
	EXPECT_EQ(ran, fuzz::target_count());
}

// The child's half: replays one target's corpus, each file announced before
// it runs, then the empty input.
TEST(FuzzCorpusTest, ReplaysTheTargetNamedByTheEnvironment) {
	const char *name = getenv(REPLAY_VARIABLE);
	if (name == nullptr) {
		GTEST_SKIP() << "run by EveryTargetReplaysItsCorpusCleanly in a child process";
	}
	const fuzz::Target *target = fuzz::find_target(name);
	ASSERT_NE(target, nullptr) << name;
	fuzz::setup_files();
	fuzz::ScopedSilence silence;
	const std::filesystem::path folder = std::filesystem::path("fuzz/corpus") / target->name;
	ASSERT_TRUE(std::filesystem::is_directory(folder)) << "no corpus for " << target->name;
	std::vector<std::filesystem::path> files;
	for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(folder)) {
		if (entry.is_regular_file()) {
			files.push_back(entry.path());
		}
	}
	std::sort(files.begin(), files.end());
	for (const std::filesystem::path &path : files) {
		say("replaying: " + path.string());
		std::ifstream in(path, std::ios::binary);
		const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
		target->run(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
	}
	say("replaying: (the empty input)");
	target->run(nullptr, 0);
	say("replayed target " + std::string(target->name) + ": " + std::to_string(files.size()));
}
