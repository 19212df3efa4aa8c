#pragma once

// A scratch folder that stands for the OS temporary directory and the user
// data directory, with the POSIX accessors installed for every kind.

#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class ScratchOS : public TestOS {
public:
	String temp_dir;
	String get_temp_dir() const override { return temp_dir; }
};

class FileSystemTest : public ::testing::Test {
protected:
	std::string root; // the scratch folder, removed afterwards
	ScratchOS os;

	void SetUp() override {
		char pattern[] = "/tmp/vantor_fa_XXXXXX";
		const char *made = mkdtemp(pattern);
		ASSERT_NE(made, nullptr);
		root = made;
		std::filesystem::create_directory(root + "/tmp");
		os.temp_dir = String::utf8((root + "/tmp").c_str());
		os.data_path = String::utf8(root.c_str());
		std::filesystem::create_directories(u8(os.get_user_data_dir()));
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
		}
		for (int kind = 0; kind < DirAccess::ACCESS_MAX; kind++) {
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
	}
	void TearDown() override {
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
	}

	String path(const std::string &p_name) const { return String::utf8((root + "/" + p_name).c_str()); }
	std::string user_dir() const { return u8(os.get_user_data_dir()); }

	void write(const std::string &p_name, const std::string &p_bytes) const {
		std::ofstream(root + "/" + p_name, std::ios::binary) << p_bytes;
	}
	std::string read(const std::string &p_name) const {
		std::ifstream in(root + "/" + p_name, std::ios::binary);
		std::stringstream bytes;
		bytes << in.rdbuf();
		return bytes.str();
	}
	bool on_disk(const std::string &p_name) const { return std::filesystem::exists(root + "/" + p_name); }
	// Names in the temporary folder.
	std::vector<std::string> temp_entries() const {
		std::vector<std::string> names;
		for (const auto &entry : std::filesystem::directory_iterator(root + "/tmp")) {
			names.push_back(entry.path().filename().string());
		}
		return names;
	}
};
