#pragma once

// One Windows OS object for a whole suite, initialised as start-up does, so
// the Windows back ends are the installed file and directory accessors.

#include "platform/windows/os_windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace windows_test_environment {

inline OS_Windows *os = nullptr;

class WindowsEnvironment : public testing::Environment {
public:
	void SetUp() override {
		os = new OS_Windows(nullptr);
		os->initialize();
	}
	void TearDown() override {
		os->finalize();
		os->finalize_core();
		delete os;
		os = nullptr;
	}
};

// Runs a shell command and returns its standard output.
inline std::string run(const std::string &p_command) {
	std::string out;
	FILE *pipe = popen(p_command.c_str(), "r");
	if (pipe == nullptr) {
		return out;
	}
	char buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		out.append(buffer, n);
	}
	pclose(pipe);
	return out;
}

// A fresh empty directory under /tmp, removed with its contents at scope end.
class TempDir {
public:
	std::string path;
	TempDir() {
		char name[] = "/tmp/vantor_win_XXXXXX";
		path = mkdtemp(name);
	}
	~TempDir() { run("rm -rf '" + path + "'"); }
	std::string file(const std::string &p_name) const { return path + "/" + p_name; }
};

} // namespace windows_test_environment
