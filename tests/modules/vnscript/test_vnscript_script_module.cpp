// The script module's registration and the script file loader and saver.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_resource_format.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

using namespace vnscript_test;

namespace {

class OtherLanguage : public ScriptLanguage {
	String name;

public:
	String get_name() const override { return name; }
	String get_type() const override { return name; }
	String get_extension() const override { return name.to_lower(); }
	explicit OtherLanguage(const char *p_name)
	    : name(p_name) {}
};

std::vector<std::string> language_names() {
	std::vector<std::string> names;
	for (int i = 0; i < ScriptServer::get_language_count(); i++) {
		names.push_back(u8(ScriptServer::get_language(i)->get_name()));
	}
	return names;
}

bool loads_extension(const char *p_extension) {
	List<String> extensions;
	ResourceLoader::get_recognized_extensions_for_type("Script", &extensions);
	for (const String &extension : extensions) {
		if (extension == p_extension) {
			return true;
		}
	}
	return false;
}

// The whole file as text.
std::string file_text(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

} // namespace

class VNScriptRegistrationTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
	}
};

TEST_F(VNScriptRegistrationTest, OnlyTheServersLevelActs) {
	for (ModuleInitializationLevel level : {MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SCENE}) {
		initialize_vnscript_module(level);
		EXPECT_EQ(VNScriptLanguage::get_singleton(), nullptr);
		EXPECT_EQ(VNScriptCache::get_singleton(), nullptr);
		uninitialize_vnscript_module(level);
	}
	EXPECT_FALSE(loads_extension("vn"));
}

TEST_F(VNScriptRegistrationTest, RegistersLanguageFormatsAndCacheAndTakesThemDown) {
	OtherLanguage first("First");
	OtherLanguage last("Last");
	ScriptServer::register_language(&first);
	const int languages_before = ScriptServer::get_language_count();

	initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	ScriptServer::register_language(&last);
	ASSERT_NE(VNScriptLanguage::get_singleton(), nullptr);
	EXPECT_NE(VNScriptCache::get_singleton(), nullptr);
	EXPECT_EQ(ScriptServer::get_language_count(), languages_before + 2);
	EXPECT_TRUE(loads_extension("vn"));
	EXPECT_TRUE(loads_extension("vnc"));
	Object *made = ClassDB::instantiate("VNScript");
	ASSERT_NE(Object::cast_to<VNScript>(made), nullptr);
	Ref<VNScript> hold(Object::cast_to<VNScript>(made));
	hold = Ref<VNScript>();

	uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	// The last language takes the removed one's place.
	const std::vector<std::string> names = language_names();
	ASSERT_GE(names.size(), 2u);
	EXPECT_EQ(names[names.size() - 2], "First");
	EXPECT_EQ(names[names.size() - 1], "Last");
	EXPECT_EQ(VNScriptLanguage::get_singleton(), nullptr);
	EXPECT_EQ(VNScriptCache::get_singleton(), nullptr);
	EXPECT_FALSE(loads_extension("vn"));
	ScriptServer::unregister_language(&last);
	ScriptServer::unregister_language(&first);
}

// A second uninitialisation must not free the language or the cache again.
TEST_F(VNScriptRegistrationTest, SecondUninitialisationFreesNothing) {
	initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	ErrorCapture capture;
	uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_format_loader.is_null()\" is true.");
	EXPECT_EQ(capture.reports[1].message, "It's not a reference to a valid ResourceFormatSaver object.");
	// The module comes up again cleanly.
	initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	EXPECT_NE(VNScriptLanguage::get_singleton(), nullptr);
	uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
}

class VNScriptFormatTest : public VNScriptRegistrationTest {
protected:
	void SetUp() override {
		VNScriptRegistrationTest::SetUp();
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
	void TearDown() override {
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
	ResourceFormatLoaderVNScript loader;
	ResourceFormatSaverVNScript saver;
};

TEST_F(VNScriptFormatTest, LoaderAnswersForScriptFilesOnly) {
	List<String> extensions;
	loader.get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(u8(extensions.front()->get()), "vn");
	EXPECT_EQ(u8(extensions.back()->get()), "vnc");
	const struct {
		const char *path;
		const char *type;
	} types[] = {{"res://a.vn", "VNScript"}, {"res://a.VNC", "VNScript"}, {"res://a.Vn", "VNScript"}, {"res://a.gd", ""}, {"res://vn", ""}};
	for (const auto &entry : types) {
		EXPECT_EQ(u8(loader.get_resource_type(entry.path)), entry.type) << entry.path;
	}
	EXPECT_TRUE(loader.handles_type("Script"));
	EXPECT_TRUE(loader.handles_type("VNScript"));
	EXPECT_FALSE(loader.handles_type("Resource"));
	EXPECT_FALSE(loader.handles_type("GDScript"));

	const std::string path = scratch_path("deps.vn");
	write_file(path, std::string("var a = 1\n"));
	List<String> dependencies;
	loader.get_dependencies(String::utf8(path.c_str()), &dependencies);
	EXPECT_TRUE(dependencies.is_empty());
	ErrorCapture capture;
	const std::string missing = scratch_path("no_such.vn");
	loader.get_dependencies(String::utf8(missing.c_str()), &dependencies);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports.back().error, "Condition \"file.is_null()\" is true.");
	EXPECT_EQ(capture.reports.back().message, "Cannot open file '" + missing + "'.");
	std::remove(path.c_str());
}

TEST_F(VNScriptFormatTest, LoadGoesThroughTheCacheAndKeepsBrokenScripts) {
	const std::string path = scratch_path("loaded.vn");
	write_file(path, std::string("var a = \n"));
	const String requested = String::utf8(path.c_str());
	Error err = ERR_BUG;
	// Loading runs without an analyzer here.
	const VNScript::AnalyzeFunction installed = VNScript::analyze_function;
	VNScript::analyze_function = nullptr;
	{
		ErrorCapture capture;
		Ref<Resource> first = loader.load(requested, requested, &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
		ASSERT_TRUE(first.is_valid());
		// It does not parse, yet it loads.
		EXPECT_EQ(err, OK);
		EXPECT_FALSE(Object::cast_to<VNScript>(first.ptr())->is_valid());
		ASSERT_FALSE(capture.reports.empty());
		EXPECT_EQ(capture.reports.back().error, "Failed to load script \"" + path + "\" with error \"Parse error\".");

		// Reuse hands out the cached script without reading the file.
		write_file(path, std::string("var a = 2\n"));
		Ref<Resource> again = loader.load(requested, requested, &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_REUSE);
		EXPECT_EQ(again, first);
		EXPECT_EQ(u8(Object::cast_to<VNScript>(again.ptr())->get_source_code()), "var a = \n");
		// Ignore reads it again into the same object.
		Ref<Resource> fresh = loader.load(requested, requested, &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		EXPECT_EQ(fresh, first);
		EXPECT_EQ(u8(Object::cast_to<VNScript>(fresh.ptr())->get_source_code()), "var a = 2\n");
	}

	const std::string missing = scratch_path("missing_load.vn");
	ErrorCapture capture;
	EXPECT_TRUE(loader.load(String::utf8(missing.c_str()), String::utf8(missing.c_str()), &err).is_null());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);
	VNScript::analyze_function = installed;
	std::remove(path.c_str());
}

TEST_F(VNScriptFormatTest, SaverWritesTheSourceOfScriptsOnly) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_source_code(String::utf8("extends Node\nvar é = 1\n"));
	const std::string path = scratch_path("saved.vn");
	EXPECT_EQ(saver.save(Ref<Resource>(script.ptr()), String::utf8(path.c_str())), OK);
	EXPECT_EQ(file_text(path), "extends Node\nvar é = 1\n");

	Ref<VNScript> empty = Ref<VNScript>::instantiate();
	EXPECT_EQ(saver.save(Ref<Resource>(empty.ptr()), String::utf8(path.c_str())), OK);
	EXPECT_EQ(file_text(path), "");
	std::remove(path.c_str());

	EXPECT_TRUE(saver.recognize(Ref<Resource>(script.ptr())));
	Ref<Resource> other = Ref<Resource>::instantiate();
	EXPECT_FALSE(saver.recognize(other));
	List<String> extensions;
	saver.get_recognized_extensions(other, &extensions);
	EXPECT_TRUE(extensions.is_empty());
	saver.get_recognized_extensions(Ref<Resource>(script.ptr()), &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(u8(extensions.front()->get()), "vn");

	ErrorCapture capture;
	EXPECT_EQ(saver.save(other, String::utf8(path.c_str())), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"sqscr.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	const std::string unwritable = scratch_path("no_dir/x.vn");
	EXPECT_NE(saver.save(Ref<Resource>(script.ptr()), String::utf8(unwritable.c_str())), OK);
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Cannot save VNScript file '" + unwritable + "'.");
}
