#pragma once

// The start-up stages over the test OS: a scratch folder holding the
// executable's place and the project, the clock in the test's hands, and
// every line the OS prints recorded.

#include "main/main.h"
#include "main/main_state.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"

#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/os/test_dynamic_library_os.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace main_test {

// Owns the main loop it is given, as a platform OS does, and works in a real
// current directory so the project folder is found from it.
class MainTestOS : public DynamicLibraryOS<TestOS> {
	MainLoop *loop = nullptr;

public:
	std::vector<std::string> alerts;
	int finalize_core_calls = 0;

	void set_main_loop(MainLoop *p_main_loop) override { loop = p_main_loop; }
	MainLoop *get_main_loop() const override { return loop; }
	void delete_main_loop() override {
		if (loop) {
			memdelete(loop);
			loop = nullptr;
		}
	}
	void finalize_core() override { finalize_core_calls++; }
	void alert(const String &p_alert, const String &) override { alerts.push_back(u8(p_alert)); }
	Error set_cwd(const String &p_cwd) override { return chdir(p_cwd.utf8().get_data()) == 0 ? OK : ERR_CANT_OPEN; }
	String get_cwd() const override { return String::utf8(std::filesystem::current_path().string().c_str()); }
};

class MainTest : public ::testing::Test {
protected:
	MainTestOS os;
	std::string root;
	std::filesystem::path saved_cwd;
	std::vector<RecordingLogger::Line> printed;

	void SetUp() override {
		saved_cwd = std::filesystem::current_path();
		char pattern[] = "/tmp/vantor_main_XXXXXX";
		root = mkdtemp(pattern);
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
		os.add_logger(memnew(RecordingLogger(&printed)));
		os.set_cmdline((root + "/vantor").c_str(), Vector<String>(), Vector<String>());
		os.take_clock(1000000);
	}
	void TearDown() override {
		std::filesystem::current_path(saved_cwd);
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
	}

	void write(const std::string &p_name, const std::string &p_bytes) const {
		std::filesystem::create_directories(std::filesystem::path(root + "/" + p_name).parent_path());
		std::ofstream(root + "/" + p_name, std::ios::binary) << p_bytes;
	}
	// A project with a main scene, so the first stage can finish.
	void write_project(const std::string &p_extra = std::string()) const {
		// The physics servers the engine has: no fallback warning.
		write("project.vantor", "config_version=5\n[physics]\n2d/physics_engine=\"Dummy\"\n3d/physics_engine=\"Dummy\"\n[application]\nrun/main_scene=\"res://main.tscn\"\n" + p_extra);
	}

	// The first stage over p_args, with or without the second.
	Error setup(const std::vector<std::string> &p_args, bool p_second_phase = true) {
		std::vector<std::string> copies = p_args;
		std::vector<char *> argv;
		for (std::string &arg : copies) {
			argv.push_back(arg.data());
		}
		argv.push_back(nullptr);
		const std::string exec = root + "/vantor";
		return Main::setup(exec.c_str(), int(p_args.size()), argv.data(), p_second_phase);
	}

	// Everything printed to standard output since the test began.
	std::string stdout_text() const {
		std::string text;
		for (const RecordingLogger::Line &line : printed) {
			if (!line.error) {
				text += line.text;
			}
		}
		return text;
	}
	void advance_usec(uint64_t p_usec) { os.controlled_ticks_usec += p_usec; }
};

} // namespace main_test
