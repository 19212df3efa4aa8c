#pragma once

// A project folder for scene format tests: res:// is a scratch folder, the
// binary format is registered beside the text one, and files are the
// machine's own.

#include "core/config/project_settings.h"
#include "core/io/resource_format_binary.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

class SceneProjectTest : public testing::Test {
protected:
	std::string root;
	TestOS os;
	ProjectSettings *settings = nullptr;
	Ref<ResourceFormatLoader> binary_loader;
	Ref<ResourceFormatSaver> binary_saver;

	void SetUp() override {
		char pattern[] = "/tmp/vantor_scene_XXXXXX";
		root = mkdtemp(pattern);
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
		}
		for (int kind = 0; kind < DirAccess::ACCESS_MAX; kind++) {
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
		// Core's start-up makes Resource creatable by name.
		ClassDB::register_class<Resource>();
		settings = memnew(ProjectSettings);
		settings->set_resource_path(String::utf8(root.c_str()));
		binary_loader = Ref<ResourceFormatLoader>(memnew(ResourceFormatLoaderBinary));
		binary_saver = Ref<ResourceFormatSaver>(memnew(ResourceFormatSaverBinary));
		ResourceLoader::add_resource_format_loader(binary_loader);
		ResourceSaver::add_resource_format_saver(binary_saver);
	}
	void TearDown() override {
		ResourceLoader::remove_resource_format_loader(binary_loader);
		ResourceSaver::remove_resource_format_saver(binary_saver);
		memdelete(settings);
		std::error_code ec;
		std::filesystem::remove_all(root, ec);
	}
	void write(const std::string &p_name, const std::string &p_bytes) const {
		std::ofstream(root + "/" + p_name, std::ios::binary) << p_bytes;
	}
	static std::string data(const std::string &p_name) {
		std::ifstream in(std::string(VANTOR_TEST_DATA_DIR) + "/scenes/" + p_name, std::ios::binary);
		std::stringstream text;
		text << in.rdbuf();
		return text.str();
	}
	// The fixture project: main.tscn and child.scn, made from child.tscn by
	// the binary saver.
	void make_fixture_project() {
		write("main.tscn", data("main.tscn"));
		write("child.tscn", data("child.tscn"));
		Ref<Resource> child = ResourceLoader::load("res://child.tscn");
		ASSERT_TRUE(child.is_valid());
		ASSERT_EQ(ResourceSaver::save(child, "res://child.scn"), OK);
	}
};
