#include "core/extension/vnextension.h"
#include "core/extension/vnextension_function_loader.h"
#include "core/extension/vnextension_library_loader.h"
#include "core/extension/vnextension_manager.h"
#include "core/extension/vnextension_resource_loader.h"
#include "core/io/config_file.h"
#include "core/object/class_db.h"
#include "core/version.h"

#include "tests/core/extension/test_native_library_fixture.h"
#include "tests/core/io/test_file_access_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_vnextension_loading {

// Every callback of the in-process extension below, in order.
std::vector<std::string> calls;
bool entry_succeeds = true;
bool with_deinitialize = true;

void record_initialize(void *p_userdata, int32_t p_level) {
	calls.push_back(std::string(static_cast<const char *>(p_userdata)) + "+" + std::to_string(p_level));
}
void record_deinitialize(void *p_userdata, int32_t p_level) {
	calls.push_back(std::string(static_cast<const char *>(p_userdata)) + "-" + std::to_string(p_level));
}
void record_startup() {
	calls.push_back("startup");
}
void record_shutdown() {
	calls.push_back("shutdown");
}
void record_frame() {
	calls.push_back("frame");
}

uint8_t recording_entry(VNExtensionInterfaceGetProcAddress p_get_proc_address, void *p_library, VNExtensionInitialization *r_initialization) {
	r_initialization->minimum_level = VNExtension::INITIALIZATION_LEVEL_SERVERS;
	r_initialization->userdata = const_cast<char *>("x");
	r_initialization->initialize = &record_initialize;
	r_initialization->deinitialize = with_deinitialize ? &record_deinitialize : nullptr;
	auto register_callbacks = reinterpret_cast<void (*)(void *, const VNExtensionLoopCallbacks *)>(p_get_proc_address("register_main_loop_callbacks"));
	const VNExtensionLoopCallbacks callbacks = { &record_startup, &record_shutdown, &record_frame };
	register_callbacks(p_library, &callbacks);
	return entry_succeeds ? 1 : 0;
}

// A loader whose library opens with a chosen result.
class ScriptedLoader : public VNExtensionLoader {
	VNCLASS(ScriptedLoader, VNExtensionLoader);

public:
	Error open_result = OK;
	bool open = false;
	int closes = 0;
	Error open_library(const String &) override {
		open = open_result == OK;
		return open_result;
	}
	Error initialize(VNExtensionInterfaceGetProcAddress p_get_proc_address, const Ref<VNExtension> &p_extension, VNExtensionInitialization *r_initialization) override {
		return recording_entry(p_get_proc_address, p_extension.ptr(), r_initialization) ? OK : FAILED;
	}
	void close_library() override {
		open = false;
		closes++;
	}
	bool is_library_open() const override { return open; }
	bool has_library_changed() const override { return false; }
	bool library_exists() const override { return true; }
};

bool has_report(const ErrorCapture &p_capture, const std::string &p_text) {
	for (const ErrorReport &r : p_capture.reports) {
		if (r.error.find(p_text) != std::string::npos || r.message.find(p_text) != std::string::npos) {
			return true;
		}
	}
	return false;
}

class ExtensionLoadingTest : public ::testing::Test {
protected:
	void SetUp() override {
		Object::initialize_class();
		VNExtension::clear_interface_registry();
		VNExtension::setup_interface_registry();
		calls.clear();
		entry_succeeds = true;
		with_deinitialize = true;
	}
	void TearDown() override { VNExtension::clear_interface_registry(); }

	Ref<VNExtension> opened() {
		Ref<VNExtension> extension = Ref<VNExtension>::instantiate();
		Ref<VNExtensionFunctionLoader> loader = Ref<VNExtensionFunctionLoader>::instantiate();
		loader->set_initialization_function(&recording_entry);
		EXPECT_EQ(extension->open_library("libvantor://recording", Ref<VNExtensionLoader>(loader.ptr())), OK);
		return extension;
	}
};

TEST_F(ExtensionLoadingTest, OpeningFailuresAreReportedByKind) {
	const struct {
		Error open_result;
		bool entry_ok;
		Error expected;
		const char *message;
		int closes;
	} cases[] = {
		{ ERR_FILE_NOT_FOUND, true, ERR_FILE_NOT_FOUND, "VNExtension dynamic library not found: 'lib'.", 0 },
		{ ERR_CANT_OPEN, true, ERR_CANT_OPEN, "Can't open VNExtension dynamic library: 'lib'.", 0 },
		{ OK, false, FAILED, nullptr, 1 },
	};
	for (const auto &c : cases) {
		entry_succeeds = c.entry_ok;
		Ref<ScriptedLoader> loader = Ref<ScriptedLoader>::instantiate();
		loader->open_result = c.open_result;
		Ref<VNExtension> extension = Ref<VNExtension>::instantiate();
		ErrorCapture capture;
		EXPECT_EQ(extension->open_library("lib", Ref<VNExtensionLoader>(loader.ptr())), c.expected);
		if (c.message) {
			EXPECT_TRUE(has_report(capture, c.message)) << c.message;
		}
		EXPECT_EQ(loader->closes, c.closes);
		EXPECT_FALSE(extension->is_library_open());
	}

	Ref<VNExtension> extension = Ref<VNExtension>::instantiate();
	ErrorCapture capture;
	EXPECT_EQ(extension->open_library("lib", Ref<VNExtensionLoader>()), FAILED);
	EXPECT_TRUE(has_report(capture, "Can't open VNExtension without a loader."));
	EXPECT_TRUE(extension->get_loader().is_null());
}

TEST_F(ExtensionLoadingTest, LevelsRiseAndFallOneAtATime) {
	Ref<VNExtension> extension = opened();
	EXPECT_EQ(extension->get_level_initialized(), -1);
	EXPECT_EQ(extension->get_minimum_library_initialization_level(), VNExtension::INITIALIZATION_LEVEL_SERVERS);
	extension->initialize_library(VNExtension::INITIALIZATION_LEVEL_CORE);
	extension->initialize_library(VNExtension::INITIALIZATION_LEVEL_SCENE);
	{
		ErrorCapture capture;
		extension->initialize_library(VNExtension::INITIALIZATION_LEVEL_SERVERS);
		EXPECT_TRUE(has_report(capture, "Level '1' must be higher than the current level '2'"));
	}
	extension->deinitialize_library(VNExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(extension->get_level_initialized(), 1);
	{
		ErrorCapture capture;
		extension->deinitialize_library(VNExtension::INITIALIZATION_LEVEL_SCENE);
		EXPECT_TRUE(has_report(capture, "Condition \"p_level > int32_t(level_initialized)\" is true."));
	}
	EXPECT_EQ(calls, (std::vector<std::string>{ "x+0", "x+2", "x-2" }));
}

TEST_F(ExtensionLoadingTest, AMissingCallbackStillMovesTheLevel) {
	with_deinitialize = false;
	Ref<VNExtension> extension = opened();
	extension->initialize_library(VNExtension::INITIALIZATION_LEVEL_CORE);
	ErrorCapture capture;
	extension->deinitialize_library(VNExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_TRUE(has_report(capture, "Parameter \"initialization.deinitialize\" is null."));
	EXPECT_EQ(extension->get_level_initialized(), -1);
}

TEST_F(ExtensionLoadingTest, AnUnopenedLibraryRefusesLevelQueries) {
	Ref<VNExtension> extension = Ref<VNExtension>::instantiate();
	ErrorCapture capture;
	EXPECT_EQ(extension->get_minimum_library_initialization_level(), VNExtension::INITIALIZATION_LEVEL_CORE);
	extension->initialize_library(VNExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(extension->get_level_initialized(), -1);
}

TEST_F(ExtensionLoadingTest, FunctionLoaderNeedsItsSchemeAndFunction) {
	Ref<VNExtensionFunctionLoader> loader = Ref<VNExtensionFunctionLoader>::instantiate();
	ErrorCapture capture;
	EXPECT_EQ(loader->open_library("res://x"), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(loader->open_library("libvantor://x"), ERR_DOES_NOT_EXIST);
	loader->set_initialization_function(&recording_entry);
	EXPECT_EQ(loader->open_library("libvantor://x"), OK);
	EXPECT_TRUE(loader->is_library_open());
	loader->close_library();
	EXPECT_FALSE(loader->is_library_open());
	EXPECT_EQ(capture.count(), 2u);

	// The library path entry has nothing to give for such a library.
	Ref<VNExtension> extension = opened();
	auto get_library_path = reinterpret_cast<void (*)(void *, String *)>(VNExtension::get_proc_address("get_library_path"));
	String path("stale");
	path.~String();
	get_library_path(extension.ptr(), &path);
	EXPECT_TRUE(path.is_empty());
}

// --- Manager ---------------------------------------------------------------------------

class ExtensionManagerTest : public ExtensionLoadingTest {
protected:
	VNExtensionManager manager;
};

TEST_F(ExtensionManagerTest, ALateLoadCatchesUpWithTheEngine) {
	manager.initialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
	manager.initialize_extensions(VNExtension::INITIALIZATION_LEVEL_SERVERS);
	manager.initialize_extensions(VNExtension::INITIALIZATION_LEVEL_SCENE);
	manager.call_startup_callbacks();
	EXPECT_EQ(manager.load_extension_from_function("libvantor://a", &recording_entry), VNExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(calls, (std::vector<std::string>{ "x+0", "x+1", "x+2", "startup" }));
	EXPECT_EQ(manager.get_extension("libvantor://a")->get_path(), "libvantor://a");

	calls.clear();
	manager.call_frame_callbacks();
	manager.call_shutdown_callbacks();
	EXPECT_EQ(manager.unload_extension("libvantor://a"), VNExtensionManager::LOAD_STATUS_OK);
	// No second shut-down call once the engine has made it.
	EXPECT_EQ(calls, (std::vector<std::string>{ "frame", "shutdown", "x-2", "x-1", "x-0" }));
}

TEST_F(ExtensionManagerTest, AnEarlyLoadStartsWithTheEngineOnce) {
	EXPECT_EQ(manager.load_extension_from_function("libvantor://a", &recording_entry), VNExtensionManager::LOAD_STATUS_OK);
	EXPECT_TRUE(calls.empty());
	manager.initialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
	manager.call_startup_callbacks();
	EXPECT_EQ(manager.unload_extension("libvantor://a"), VNExtensionManager::LOAD_STATUS_OK);
	EXPECT_EQ(calls, (std::vector<std::string>{ "x+0", "startup", "shutdown", "x-0" }));
}

TEST_F(ExtensionManagerTest, PathsAreKeptOnceInLoadOrder) {
	const VNExtensionManager::LoadStatus statuses[] = {
		manager.load_extension_from_function("libvantor://a", &recording_entry),
		manager.load_extension_from_function("libvantor://b", &recording_entry),
		manager.load_extension_from_function("libvantor://a", &recording_entry),
		manager.unload_extension("libvantor://a"),
		manager.load_extension_from_function("libvantor://a", &recording_entry),
		manager.unload_extension("libvantor://never"),
	};
	const VNExtensionManager::LoadStatus expected[] = {
		VNExtensionManager::LOAD_STATUS_OK,
		VNExtensionManager::LOAD_STATUS_OK,
		VNExtensionManager::LOAD_STATUS_ALREADY_LOADED,
		VNExtensionManager::LOAD_STATUS_OK,
		VNExtensionManager::LOAD_STATUS_OK,
		VNExtensionManager::LOAD_STATUS_NOT_LOADED,
	};
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(statuses[i], expected[i]) << i;
	}
	const PackedStringArray loaded = manager.get_loaded_extensions();
	ASSERT_EQ(loaded.size(), 2);
	EXPECT_EQ(loaded[0], "libvantor://b");
	EXPECT_EQ(loaded[1], "libvantor://a");
}

TEST_F(ExtensionManagerTest, RefusalsChangeNothing) {
	entry_succeeds = false;
	ErrorCapture capture;
	EXPECT_EQ(manager.load_extension_from_function("libvantor://a", &recording_entry), VNExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_FALSE(manager.is_extension_loaded("libvantor://a"));
	EXPECT_EQ(manager.reload_extension("libvantor://a"), VNExtensionManager::LOAD_STATUS_FAILED);
	EXPECT_TRUE(has_report(capture, "VNExtensions can only be reloaded in an editor build."));
	EXPECT_TRUE(manager.get_extension("libvantor://a").is_null());

	manager.initialize_extensions(VNExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(manager.get_level(), -1);
	manager.initialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
	manager.deinitialize_extensions(VNExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(manager.get_level(), 0);
	EXPECT_TRUE(has_report(capture, "Condition \"int32_t(p_level) - 1 != level\" is true."));
	EXPECT_TRUE(has_report(capture, "Condition \"int32_t(p_level) != level\" is true."));
	// A second manager leaves the first in place.
	VNExtensionManager second;
	EXPECT_EQ(VNExtensionManager::get_singleton(), &manager);
}

// --- Configuration files -------------------------------------------------------------

// Accepts exactly the tags given.
std::vector<std::string> accepted_tags;
bool test_feature(const String &p_tag) {
	for (const std::string &tag : accepted_tags) {
		if (p_tag == String::utf8(tag.c_str())) {
			return true;
		}
	}
	return false;
}

class LibraryChoiceTest : public FileSystemTest {
protected:
	Ref<ConfigFile> config(const char *p_text) {
		Ref<ConfigFile> c = Ref<ConfigFile>::instantiate();
		EXPECT_EQ(c->parse(String::utf8(p_text)), OK);
		return c;
	}
};

TEST_F(LibraryChoiceTest, TheMostSpecificMatchingKeyWins) {
	accepted_tags = { "windows", "arm64" };
	const struct {
		const char *text;
		const char *expected;
	} cases[] = {
		{ "[libraries]\nwindows=\"a.dll\"\nwindows.arm64=\"b.dll\"\n", "res://addons/demo/b.dll" },
		{ "[libraries]\nwindows.arm64=\"b.dll\"\nwindows=\"a.dll\"\n", "res://addons/demo/b.dll" },
		{ "[libraries]\narm64.windows=\"c.dll\"\nwindows.arm64=\"b.dll\"\n", "res://addons/demo/c.dll" },
		{ "[libraries]\nwindows..arm64=\"e.dll\"\n", "" },
		{ "[libraries]\nlinux=\"l.so\"\n", "" },
		{ "[libraries]\nwindows=\"res://bin/lib.dll\"\n", "res://bin/lib.dll" },
		{ "[libraries]\nwindows=\"C:/libs/lib.dll\"\n", "C:/libs/lib.dll" },
		{ "[libraries]\nwindows=\"bin/lib.dll\"\n", "res://addons/demo/bin/lib.dll" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(VNExtensionLibraryLoader::find_extension_library("res://addons/demo/demo.vnextension", config(c.text), &test_feature), String(c.expected)) << c.text;
	}
}

TEST_F(LibraryChoiceTest, AutomaticDetectionScansForTaggedFiles) {
	accepted_tags = { "windows", "template_release", "arm64" };
	std::filesystem::create_directory(root + "/bin");
	for (const char *name : { "libdemo.dll", "libdemo.windows.dll", "libdemo.windows.template_release.arm64.dll", "libdemo.linux.so", "other.windows.arm64.dll" }) {
		write(std::string("bin/") + name, "x");
	}
	const String config_path = path("demo.vnextension");
	EXPECT_EQ(VNExtensionLibraryLoader::find_extension_library(config_path, config("[configuration]\nautodetect_library_prefix=\"bin/libdemo\"\n"), &test_feature),
			path("bin/libdemo.windows.template_release.arm64.dll"));
	// A matching key with an empty path does not stop the detection.
	EXPECT_EQ(VNExtensionLibraryLoader::find_extension_library(config_path, config("[configuration]\nautodetect_library_prefix=\"bin/libdemo\"\n[libraries]\nwindows=\"\"\n"), &test_feature),
			path("bin/libdemo.windows.template_release.arm64.dll"));
	ErrorCapture capture;
	EXPECT_EQ(VNExtensionLibraryLoader::find_extension_library(config_path, config("[configuration]\nautodetect_library_prefix=\"nowhere/lib\"\n"), &test_feature), String());
	EXPECT_TRUE(has_report(capture, "Could not find folder for automatic detection of libraries files. autodetect_library_prefix=\"nowhere/lib\""));
}

// Keys of the explicit table that name no path leave the scan its own
// contest: any file with a matching tag can win it.
TEST_F(LibraryChoiceTest, EmptyTablePathsSetNoBarForScannedFiles) {
	accepted_tags = { "windows", "template_release", "arm64" };
	std::filesystem::create_directory(root + "/bin");
	write("bin/libdemo.windows.dll", "x");
	write("bin/libdemo.linux.arm64.so", "x");
	const struct {
		const char *libraries;
		const char *expected; // under bin/, or empty
	} cases[] = {
		{ "windows=\"\"\n", "libdemo.windows.dll" },
		{ "windows.arm64=\"\"\n", "libdemo.windows.dll" },
		{ "windows.template_release.arm64=\"\"\n", "libdemo.windows.dll" },
		{ "windows=\"x.dll\"\nwindows.arm64=\"\"\n", "libdemo.windows.dll" },
		{ "linux=\"\"\n", "libdemo.windows.dll" },
	};
	for (const auto &c : cases) {
		const std::string text = std::string("[configuration]\nautodetect_library_prefix=\"bin/libdemo\"\n[libraries]\n") + c.libraries;
		EXPECT_EQ(VNExtensionLibraryLoader::find_extension_library(path("demo.vnextension"), config(text.c_str()), &test_feature), path(std::string("bin/") + c.expected)) << text;
	}
}

TEST_F(LibraryChoiceTest, NoLibraryNamesTheSystemAndBuildArchitecture) {
	write("none.vnextension", "[configuration]\nentry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"\n[libraries]\nno_such_system=\"x.so\"\n");
	Ref<VNExtensionLibraryLoader> loader = Ref<VNExtensionLibraryLoader>::instantiate();
	ErrorCapture capture;
	EXPECT_EQ(loader->open_library(path("none.vnextension")), ERR_FILE_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "parse_vnextension_file");
	EXPECT_EQ(capture.reports[0].message, u8("No VNExtension library found for current OS and architecture (testos." VANTOR_ARCHITECTURE_NAME ") in configuration file: " + path("none.vnextension")));
	EXPECT_FALSE(loader->is_library_open());
}

TEST_F(LibraryChoiceTest, OnlyTheFirstMatchingDependencyKeyCounts) {
	accepted_tags = { "windows", "arm64" };
	const Vector<VNExtensionLibraryLoader::DependencyEntry> deps = VNExtensionLibraryLoader::collect_library_dependencies("res://x/a.vnextension",
			config("[dependencies]\nlinux={\"l.so\": \"\"}\nwindows={\"d1.dll\": \"t1\", \"res://d2.dll\": \"t2\"}\narm64={\"late.dll\": \"\"}\n"), &test_feature);
	ASSERT_EQ(deps.size(), 2);
	EXPECT_EQ(deps[0].path, "res://x/d1.dll");
	EXPECT_EQ(deps[0].target, "t1");
	EXPECT_EQ(deps[1].path, "res://d2.dll");
	EXPECT_EQ(VNExtensionLibraryLoader::collect_library_dependencies("res://x/a.vnextension", config("[dependencies]\nwindows={}\n"), &test_feature).size(), 0);
}

TEST_F(LibraryChoiceTest, VersionBoundsAreCheckedBeforeTheLibrary) {
	const struct {
		const char *minimum;
		const char *maximum;
		const char *refusal; // null: accepted up to the library choice
	} cases[] = {
		{ "\"4.1\"", nullptr, nullptr },
		{ "\"4.0.9\"", nullptr, "must be at least 4.1.0" },
		{ "\"3.9\"", nullptr, "must be at least 4.1.0" },
		{ "\"\"", nullptr, "must be at least 4.1.0" },
		{ "\"4.6.4\"", nullptr, "or later" },
		{ "5.0", nullptr, "or later" },
		{ "\"4.1\"", "\"4\"", nullptr },
		{ "\"4.1\"", "\"4.6\"", nullptr },
		{ "\"4.1\"", "\"-1.6.3\"", nullptr },
		{ "\"4.1\"", "\"4.5\"", "Vantor version 4.5 or earlier" },
		{ "\"4.1\"", "\"4.6.2\"", "Vantor version 4.6.2 or earlier" },
	};
	for (const auto &c : cases) {
		std::string text = std::string("[configuration]\nentry_symbol=\"e\"\ncompatibility_minimum=") + c.minimum + "\n";
		if (c.maximum) {
			text += std::string("compatibility_maximum=") + c.maximum + "\n";
		}
		write("v.vnextension", text);
		Ref<VNExtensionLibraryLoader> loader = Ref<VNExtensionLibraryLoader>::instantiate();
		ErrorCapture capture;
		const Error err = loader->open_library(path("v.vnextension"));
		EXPECT_EQ(err, c.refusal ? ERR_INVALID_DATA : ERR_FILE_NOT_FOUND) << text;
		EXPECT_TRUE(has_report(capture, c.refusal ? c.refusal : "No VNExtension library found")) << text;
		EXPECT_EQ(loader->get_entry_symbol(), "e");
	}
	Ref<VNExtensionLibraryLoader> loader = Ref<VNExtensionLibraryLoader>::instantiate();
	write("n.vnextension", "[configuration]\ncompatibility_minimum=\"4.1\"\n");
	ErrorCapture capture;
	EXPECT_EQ(loader->open_library(path("n.vnextension")), ERR_INVALID_DATA);
	EXPECT_TRUE(has_report(capture, "must contain a \"configuration/entry_symbol\" key"));
}

// --- A real library ----------------------------------------------------------------

TEST_F(NativeLibraryTest, AClassFromALibraryBehavesLikeAnEngineClass) {
	const String config_path = describe("test_extension_init");
	ASSERT_EQ(manager->load_extension(config_path), VNExtensionManager::LOAD_STATUS_OK);
	ASSERT_TRUE(ClassDB::class_exists("ExtCounter"));
	EXPECT_EQ(ClassDB::get_parent_class("ExtCounter"), StringName("Object"));
	EXPECT_TRUE(ClassDB::has_signal("ExtCounter", "changed"));
	EXPECT_EQ(manager->get_extension_icon_paths().get("ExtCounter"), path("icons/counter.svg"));

	Object *counter = ClassDB::instantiate("ExtCounter");
	ASSERT_NE(counter, nullptr);
	EXPECT_EQ(counter->get_class(), "ExtCounter");
	Callable::CallError ce;
	EXPECT_EQ(call(counter, "add", { Variant(5) }, ce), Variant(5));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(call(counter, "add", { Variant(7) }, ce), Variant(12));
	// The library checks its arguments and says what was wrong.
	call(counter, "add", { Variant("x") }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::INT));
	call(counter, "add", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// The property goes through the library's setter and getter.
	EXPECT_TRUE(ClassDB::set_property(counter, "value", 40));
	Variant value;
	EXPECT_TRUE(ClassDB::get_property(counter, "value", value));
	EXPECT_EQ(value, Variant(40));

	// Raw-pointer and validated calls reach the same code.
	MethodBind *add = ClassDB::get_method("ExtCounter", "add");
	ASSERT_NE(add, nullptr);
	EXPECT_FALSE(add->is_const());
	EXPECT_EQ(add->argument_type_at(0), Variant::INT);
	int64_t two = 2;
	int64_t result = 0;
	const void *ptr_args[] = { &two };
	add->ptrcall(counter, ptr_args, &result);
	EXPECT_EQ(result, 42);
	Variant three(3);
	const Variant *validated_args[] = { &three };
	Variant validated_result("not an int");
	add->validated_call(counter, validated_args, &validated_result);
	EXPECT_EQ(validated_result, Variant(45));

	MethodBind *get_value = ClassDB::get_method("ExtCounter", "get_value");
	ASSERT_NE(get_value, nullptr);
	EXPECT_TRUE(get_value->is_const());
	MethodBind *frames = ClassDB::get_method("ExtCounter", "frames");
	ASSERT_NE(frames, nullptr);
	EXPECT_TRUE(frames->is_static());
	manager->call_startup_callbacks();
	manager->call_frame_callbacks();
	manager->call_frame_callbacks();
	EXPECT_EQ(call(counter, "frames", {}, ce), Variant(2010));
	memdelete(counter);

	// Unloading takes the class away; loading again brings it back.
	EXPECT_EQ(manager->unload_extension(config_path), VNExtensionManager::LOAD_STATUS_OK);
	EXPECT_FALSE(ClassDB::class_exists("ExtCounter"));
	EXPECT_TRUE(manager->get_extension_icon_paths().is_empty());
	ASSERT_EQ(manager->load_extension(config_path), VNExtensionManager::LOAD_STATUS_OK);
	ASSERT_TRUE(ClassDB::class_exists("ExtCounter"));
	Object *again = ClassDB::instantiate("ExtCounter");
	ASSERT_NE(again, nullptr);
	EXPECT_EQ(call(again, "add", { Variant(1) }, ce), Variant(1));
	memdelete(again);
	EXPECT_EQ(manager->unload_extension(config_path), VNExtensionManager::LOAD_STATUS_OK);
}

TEST_F(NativeLibraryTest, EntryFailuresLeaveNothingLoaded) {
	const struct {
		const char *entry;
		const char *report;
	} cases[] = {
		{ "test_extension_refuse", "VNExtension initialization function 'test_extension_refuse' returned an error." },
		{ "no_such_entry", "VNExtension entry point 'no_such_entry' not found in library" },
	};
	for (const auto &c : cases) {
		const String config_path = describe(c.entry);
		ErrorCapture capture;
		EXPECT_EQ(manager->load_extension(config_path), VNExtensionManager::LOAD_STATUS_FAILED);
		EXPECT_TRUE(has_report(capture, c.report)) << c.entry;
		EXPECT_FALSE(manager->is_extension_loaded(config_path));
	}
}

TEST_F(NativeLibraryTest, AMissingLibraryIsReportedAndNothingElseOpens) {
	write("gone.vnextension", "[configuration]\nentry_symbol=\"e\"\ncompatibility_minimum=\"4.1\"\n[libraries]\nlinux=\"missing.so\"\n");
	Ref<VNExtensionLibraryLoader> loader = Ref<VNExtensionLibraryLoader>::instantiate();
	ErrorCapture capture;
	EXPECT_EQ(loader->open_library(path("gone.vnextension")), ERR_CANT_OPEN);
	EXPECT_TRUE(has_report(capture, "Can't open dynamic library"));
	EXPECT_TRUE(has_report(capture, "missing.so"));
	EXPECT_FALSE(loader->is_library_open());
}

TEST_F(NativeLibraryTest, TheResourceLoaderHandsOutTheManagersObject) {
	VNExtensionResourceLoader loader;
	const String config_path = describe("test_extension_init");
	Error err = OK;
	Ref<Resource> first = loader.load(config_path, String(), &err);
	Ref<Resource> second = loader.load(config_path, String(), &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first, second);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(first.ptr(), manager->get_extension(config_path).ptr());
	first.unref();
	second.unref();
	EXPECT_EQ(manager->unload_extension(config_path), VNExtensionManager::LOAD_STATUS_OK);

	ErrorCapture capture;
	EXPECT_TRUE(loader.load(path("absent.vnextension"), String(), &err).is_null());
	EXPECT_EQ(err, FAILED);

	const struct {
		const char *path;
		const char *type;
	} types[] = { { "res://a.vnextension", "VNExtension" }, { "res://a.VNEXTENSION", "VNExtension" }, { "res://a.vnextension.txt", "" } };
	for (const auto &t : types) {
		EXPECT_EQ(loader.get_resource_type(t.path), String(t.type)) << t.path;
	}
	EXPECT_TRUE(loader.handles_type("VNExtension"));
	EXPECT_FALSE(loader.handles_type("Resource"));
}

} // namespace test_vnextension_loading
