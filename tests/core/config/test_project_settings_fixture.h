#pragma once

// Settings files and small projects made by
// tests/data/project_settings/make_fixtures.py (struct alone, not the
// engine's writers), a scratch folder, the POSIX accessors and a store that
// a test can replace to read back what it saved.

#include "core/config/project_settings.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Accepts a set number of bytes, then fails every write: a full disk.
class FailingFileAccess : public TestFileAccess {
public:
	static inline int64_t budget = -1; // -1: no limit

	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		if (budget >= 0 && int64_t(p_length) > budget) {
			budget = 0;
			return false;
		}
		if (budget >= 0) {
			budget -= int64_t(p_length);
		}
		return TestFileAccess::store_buffer(p_src, p_length);
	}
};

// Answers a chosen executable path; empty by default.
class SettingsOS : public TestOS {
public:
	String executable;
	String get_executable_path() const override { return executable; }
};

class SettingsFilesTest : public ::testing::Test {
protected:
	static inline std::string fixtures; // generated once for the suite

	std::string root;
	SettingsOS os;
	ProjectSettings *settings = nullptr;

	static void SetUpTestSuite() {
		char pattern[] = "/tmp/vantor_psfx_XXXXXX";
		fixtures = mkdtemp(pattern);
		const std::string command = "python3 data/project_settings/make_fixtures.py " + fixtures;
		ASSERT_EQ(std::system(command.c_str()), 0) << command;
	}
	static void TearDownTestSuite() {
		std::error_code ec;
		std::filesystem::remove_all(fixtures, ec);
	}

	void SetUp() override {
		char pattern[] = "/tmp/vantor_ps_XXXXXX";
		root = mkdtemp(pattern);
		os.data_path = String::utf8(root.c_str());
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<FailingFileAccess>(FileAccess::AccessType(kind));
		}
		for (int kind = 0; kind < DirAccess::ACCESS_MAX; kind++) {
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
		FailingFileAccess::budget = -1;
		renew();
	}
	void TearDown() override {
		memdelete(settings);
		FailingFileAccess::budget = -1;
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
	}

	// A fresh store with only the defaults, res:// at the scratch folder.
	void renew() {
		if (settings) {
			memdelete(settings);
		}
		settings = memnew(ProjectSettings);
		settings->set_resource_path(String::utf8(root.c_str()));
	}

	static String fixture(const std::string &p_name) { return String::utf8((fixtures + "/" + p_name).c_str()); }
	String scratch(const std::string &p_name) const { return String::utf8((root + "/" + p_name).c_str()); }
	bool scratch_exists(const std::string &p_name) const { return std::filesystem::exists(root + "/" + p_name); }
	void write(const std::string &p_name, const std::string &p_bytes) const {
		std::filesystem::create_directories(std::filesystem::path(root + "/" + p_name).parent_path());
		std::ofstream(root + "/" + p_name, std::ios::binary) << p_bytes;
	}
	std::string read(const std::string &p_name) const {
		std::ifstream in(root + "/" + p_name, std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
};
