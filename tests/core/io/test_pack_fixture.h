#pragma once

// Packs made by tests/data/pack/make_packs.py (struct and openssl, not the
// engine's writer), a scratch folder, the POSIX accessors and a fresh pack
// registry per test.

#include "core/config/project_settings.h"
#include "core/io/file_access_pack.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// Finds the section "pck" of the PE image at the executable path, as the
// Windows layer does for the running executable.
class PackOS : public TestOS {
public:
	String executable;
	uint64_t get_embedded_pck_offset() const override {
		std::ifstream in(u8(executable), std::ios::binary);
		auto u32 = [&in](uint64_t p_at) {
			uint32_t v = 0;
			in.seekg(std::streamoff(p_at));
			in.read(reinterpret_cast<char *>(&v), 4);
			return in ? v : 0u;
		};
		const uint32_t pe = u32(60);
		if (!in || u32(pe) != 0x00004550) {
			return 0;
		}
		const uint32_t sections = u32(pe + 6) & 0xFFFF;
		const uint32_t optional = u32(pe + 20) & 0xFFFF;
		for (uint32_t i = 0; i < sections; i++) {
			const uint64_t rec = pe + 24 + optional + 40 * i;
			char name[8] = {};
			in.seekg(std::streamoff(rec));
			in.read(name, 8);
			if (std::string(name, 4) == std::string("pck\0", 4)) {
				return u32(rec + 20);
			}
		}
		return 0;
	}
};

class PackTest : public ::testing::Test {
protected:
	static inline std::string packs; // the generated fixtures, shared by the suite

	std::string root;
	PackOS os;
	ProjectSettings settings;
	PackRegistry *registry = nullptr;

	static std::string hex_key() {
		const Vector<uint8_t> key = PackRegistry::get_pack_key();
		return u8(String::hex_encode_buffer(key.ptr(), key.size()));
	}

	static void SetUpTestSuite() {
		char pattern[] = "/tmp/vantor_packs_XXXXXX";
		packs = mkdtemp(pattern);
		const std::string command = "python3 data/pack/make_packs.py " + packs + " " + hex_key();
		ASSERT_EQ(std::system(command.c_str()), 0) << command;
	}
	static void TearDownTestSuite() {
		std::error_code ec;
		std::filesystem::remove_all(packs, ec);
	}

	void SetUp() override {
		char pattern[] = "/tmp/vantor_pk_XXXXXX";
		root = mkdtemp(pattern);
		os.data_path = String::utf8(root.c_str());
		settings.set_resource_path(String::utf8(root.c_str()));
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
		}
		for (int kind = 0; kind < DirAccess::ACCESS_MAX; kind++) {
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
		registry = memnew(PackRegistry);
	}
	void TearDown() override {
		memdelete(registry);
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
	}

	static String pack(const std::string &p_name) { return String::utf8((packs + "/" + p_name).c_str()); }
	String scratch(const std::string &p_name) const { return String::utf8((root + "/" + p_name).c_str()); }
	void write(const std::string &p_name, const std::string &p_bytes) const {
		std::filesystem::create_directories(std::filesystem::path(root + "/" + p_name).parent_path());
		std::ofstream(root + "/" + p_name, std::ios::binary) << p_bytes;
	}
	static std::string read_all(const String &p_path) {
		const PackedByteArray bytes = FileAccess::get_file_as_bytes(p_path);
		return std::string(reinterpret_cast<const char *>(bytes.ptr()), bytes.size());
	}
	static std::string bytes_0_to_39() {
		std::string s;
		for (int i = 0; i < 40; i++) {
			s += char(i);
		}
		return s;
	}
};
