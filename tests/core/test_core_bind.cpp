// The script faces of the core services, called by name with Variants as a
// script calls them.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/io/json.h"
#include "core/io/marshalls.h"
#include "core/io/resource_uid.h"
#include "core/object/callable_method_pointer.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "core/version.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace test_object_call;

namespace test_core_bind {

class CoreBindTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;

	void SetUp() override { register_core_types(); }
	void TearDown() override { unregister_core_types(); }

	static Object *singleton(const char *p_name) { return ::Engine::get_singleton()->get_singleton_object(p_name); }

	// The description of argument p_index (-1: the result) of a bound method.
	static PropertyInfo argument_info(const char *p_class, const char *p_method, int p_index) {
		MethodBind *bind = ClassDB::get_method(p_class, p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		return bind ? bind->argument_info_at(p_index) : PropertyInfo();
	}

	static bool has_message(const ErrorCapture &p_capture, const std::string &p_message) {
		for (const ErrorReport &report : p_capture.reports) {
			if (report.message == p_message) {
				return true;
			}
		}
		return false;
	}
};

// -- registration --

TEST_F(CoreBindTest, EverySingletonIsPublishedUnderItsClassName) {
	for (const char *name : {"Engine", "OS", "ResourceLoader", "ResourceSaver", "Marshalls"}) {
		Object *object = singleton(name);
		ASSERT_NE(object, nullptr) << name;
		EXPECT_EQ(object->get_class(), name);
		EXPECT_TRUE(ClassDB::can_instantiate(name)) << name;
	}
	EXPECT_EQ(singleton("OS"), CoreBind::OS::get_singleton());
	EXPECT_TRUE(ClassDB::is_virtual("Logger"));
}

TEST_F(CoreBindTest, AnInstanceMadeByNameBecomesTheSingletonUntilDestroyed) {
	Object *made = ClassDB::instantiate("OS");
	ASSERT_NE(made, nullptr);
	EXPECT_EQ(CoreBind::OS::get_singleton(), made);
	EXPECT_NE(singleton("OS"), made);
	memdelete(made);
	EXPECT_EQ(CoreBind::OS::get_singleton(), nullptr);
}

TEST_F(CoreBindTest, EnumArgumentsCarryTheirTypeNames) {
	struct Case {
		const char *cls, *method;
		int index;
		const char *type_name;
		uint32_t usage;
	};
	const Case cases[] = {
	    {"ResourceLoader", "load", 2, "ResourceLoader.CacheMode", 65542},
	    {"OS", "get_system_dir", 0, "OS.SystemDir", 65542},
	    {"OS", "get_stdin_type", -1, "OS.StdHandleType", 65542},
	    {"OS", "find_keycode_from_string", -1, "Key", 65542},
	};
	for (const Case &c : cases) {
		const PropertyInfo info = argument_info(c.cls, c.method, c.index);
		EXPECT_EQ(info.type, Variant::INT) << c.method;
		EXPECT_EQ(String(info.class_name), c.type_name) << c.method;
		EXPECT_EQ(info.usage, c.usage) << c.method;
	}
	struct Constant {
		const char *cls, *enum_name, *name;
		int64_t value;
	};
	const Constant constants[] = {
	    {"ResourceLoader", "ThreadLoadStatus", "THREAD_LOAD_LOADED", 3},
	    {"ResourceLoader", "CacheMode", "CACHE_MODE_REPLACE_DEEP", 4},
	    {"ResourceSaver", "SaverFlags", "FLAG_REPLACE_SUBRESOURCE_PATHS", 64},
	    {"ResourceSaver", "SaverFlags", "FLAG_CHANGE_PATH", 4},
	    {"OS", "SystemDir", "SYSTEM_DIR_RINGTONES", 7},
	    {"OS", "StdHandleType", "STD_HANDLE_UNKNOWN", 4},
	    {"OS", "RenderingDriver", "RENDERING_DRIVER_METAL", 3},
	    {"Logger", "ErrorType", "ERROR_TYPE_SHADER", 3},
	};
	for (const Constant &c : constants) {
		EXPECT_EQ(ClassDB::get_integer_constant(c.cls, c.name), c.value) << c.name;
		EXPECT_EQ(String(ClassDB::get_integer_constant_enum(c.cls, c.name)), c.enum_name) << c.name;
	}
	EXPECT_TRUE(ClassDB::is_enum_bitfield("ResourceSaver", "SaverFlags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("OS", "SystemDir"));
}

// -- ResourceLoader --

class ExtensionLoader : public ResourceFormatLoader {
	VNCLASS(ExtensionLoader, ResourceFormatLoader);

public:
	void get_recognized_extensions(List<String> *p_extensions) const override { p_extensions->push_back("cbx"); }
	bool handles_type(const String &p_type) const override { return p_type == "Resource"; }
};

TEST_F(CoreBindTest, LoadingAMissingFileNamesThePathAsWritten) {
	Object *loader = singleton("ResourceLoader");
	ErrorCapture capture;
	const Variant result = call_ok(loader, "load", {"missing/file.tres"});
	EXPECT_EQ(result.get_validated_object(), nullptr);
	EXPECT_TRUE(has_message(capture, "Error loading resource: 'missing/file.tres'.")) << capture.count();
}

TEST_F(CoreBindTest, ExtensionsForATypeKeepEveryLoadersEntryInOrder) {
	Object *loader = singleton("ResourceLoader");
	Ref<ExtensionLoader> first = memnew(ExtensionLoader);
	Ref<ExtensionLoader> second = memnew(ExtensionLoader);
	const Vector<String> before = call_ok(loader, "get_recognized_extensions_for_type", {"Resource"});
	call_ok(loader, "add_resource_format_loader", {first});
	call_ok(loader, "add_resource_format_loader", {second, true});
	const Vector<String> with_both = call_ok(loader, "get_recognized_extensions_for_type", {"Resource"});
	EXPECT_EQ(with_both.size(), before.size() + 2);
	EXPECT_EQ(with_both.count("cbx"), 2);
	EXPECT_EQ(with_both[0], "cbx"); // the one added at the front answers first
	call_ok(loader, "remove_resource_format_loader", {first});
	call_ok(loader, "remove_resource_format_loader", {second});
	EXPECT_EQ(Vector<String>(call_ok(loader, "get_recognized_extensions_for_type", {"Resource"})), before);
}

TEST_F(CoreBindTest, ResourceUidsComeFromTheRegistryAfterThePathIsResolved) {
	Object *loader = singleton("ResourceLoader");
	// Without the reverse cache the registry cannot name a path's UID.
	EXPECT_EQ(int64_t(call_ok(loader, "get_resource_uid", {"res://scene.tscn"})), -1);
	ResourceUID::get_singleton()->set_use_reverse_cache(true);
	ResourceUID::get_singleton()->add_id(1234, "res://scene.tscn");
	struct Case {
		const char *path;
		int64_t uid;
	};
	const Case cases[] = {
	    {"res://scene.tscn", 1234},
	    {"scene.tscn", 1234},
	    {"res://./scene.tscn", 1234},
	    {"res://other.tscn", -1},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(int64_t(call_ok(loader, "get_resource_uid", {c.path})), c.uid) << c.path;
	}
	EXPECT_EQ(int64_t(call_ok(loader, "get_resource_uid", {ResourceUID::id_to_text(1234)})), 1234);
}

TEST_F(CoreBindTest, TheCacheIsAskedUnderTheResolvedPath) {
	Object *loader = singleton("ResourceLoader");
	Ref<Resource> cached = memnew(Resource);
	cached->set_path("res://cached.tres");
	EXPECT_TRUE(bool(call_ok(loader, "has_cached", {"cached.tres"})));
	EXPECT_EQ(call_ok(loader, "get_cached_ref", {"res://cached.tres"}).get_validated_object(), cached.ptr());
	EXPECT_FALSE(bool(call_ok(loader, "has_cached", {"res://absent.tres"})));
	EXPECT_EQ(call_ok(loader, "get_cached_ref", {"res://absent.tres"}).get_validated_object(), nullptr);
}

TEST_F(CoreBindTest, TheSaverNeverHandsOutAUidForAPath) {
	Object *saver = singleton("ResourceSaver");
	EXPECT_EQ(int64_t(call_ok(saver, "get_resource_id_for_path", {"res://a.tres"})), -1);
	EXPECT_EQ(int64_t(call_ok(saver, "get_resource_id_for_path", {"res://a.tres", true})), -1);
}

TEST_F(CoreBindTest, TheSaverForwardsToTheEngineSaverList) {
	Object *saver = singleton("ResourceSaver");
	Ref<JSON> json = Ref<JSON>::instantiate();
	Array values;
	values.push_back(1);
	values.push_back(2);
	json->set_data(values);
	const Variant as_resource = Ref<Resource>(json.ptr());

	// The JSON saver is in the list: its extension is listed, in list order.
	const PackedStringArray extensions = call_ok(saver, "get_recognized_extensions", {as_resource});
	EXPECT_TRUE(extensions.has("json"));

	for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
		FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
	}
	char dir[] = "/tmp/vantor_saver_XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	const String path = String::utf8(dir) + "/a.json";
	EXPECT_EQ(int64_t(call_ok(saver, "save", {as_resource, path})), int64_t(OK));
	std::ifstream in((std::string(dir) + "/a.json").c_str());
	EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "[\n\t1,\n\t2\n]");
	std::filesystem::remove_all(dir);

	ErrorCapture capture;
	EXPECT_EQ(int64_t(call_ok(saver, "save", {as_resource})), int64_t(ERR_INVALID_PARAMETER)); // no path anywhere
	EXPECT_TRUE(call_ok(saver, "get_recognized_extensions", {Variant()}).operator PackedStringArray().is_empty());
	EXPECT_TRUE(has_message(capture, "It's not a reference to a valid Resource object."));
}

// -- OS: system information --

static long getconf_long(const char *p_name) {
	std::string command = std::string("getconf ") + p_name;
	FILE *pipe = popen(command.c_str(), "r");
	if (pipe == nullptr) {
		return -1;
	}
	long value = -1;
	if (fscanf(pipe, "%ld", &value) != 1) {
		value = -1;
	}
	pclose(pipe);
	return value;
}

TEST_F(CoreBindTest, ProcessorCountMatchesTheSystem) {
	const long online = getconf_long("_NPROCESSORS_ONLN");
	ASSERT_GT(online, 0);
	EXPECT_EQ(int64_t(call_ok(singleton("OS"), "get_processor_count")), online);
}

TEST_F(CoreBindTest, FixedAnswersOfThisRuntime) {
	Object *bind = singleton("OS");
	struct Case {
		const char *method;
		Variant expected;
	};
	const Case cases[] = {
	    {"get_static_memory_usage", int64_t(0)},
	    {"get_static_memory_peak_usage", int64_t(0)},
	    {"is_debug_build", false},
	    {"is_sandboxed", false},
	    {"request_permissions", true},
	    {"get_main_thread_id", int64_t(1)},
	    {"get_name", "TestOS"},
	    {"get_model_name", "GenericDevice"},
	    {"is_userfs_persistent", true},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(call_ok(bind, c.method), c.expected) << c.method;
	}
	EXPECT_TRUE(bool(call_ok(bind, "request_permission", {"any"})));
	EXPECT_EQ(Vector<String>(call_ok(bind, "get_granted_permissions")).size(), 0);
	const Array keys = Dictionary(call_ok(bind, "get_memory_info")).keys();
	ASSERT_EQ(keys.size(), 4);
	const char *const order[] = {"physical", "free", "available", "stack"};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(keys[i], Variant(order[i]));
	}
}

TEST_F(CoreBindTest, ThreadIdsAreStablePerThreadAndDistinctAcrossThreads) {
	Object *bind = singleton("OS");
	const uint64_t mine = uint64_t(call_ok(bind, "get_thread_caller_id"));
	EXPECT_EQ(uint64_t(call_ok(bind, "get_thread_caller_id")), mine);
	uint64_t other = 0, other_main = 0;
	std::thread worker([&] {
		other = uint64_t(call_method(bind, "get_thread_caller_id", {}).value);
		other_main = uint64_t(call_method(bind, "get_main_thread_id", {}).value);
	});
	worker.join();
	EXPECT_NE(other, mine);
	EXPECT_GE(other, 2u);
	EXPECT_EQ(other_main, 1u);
}

TEST_F(CoreBindTest, EntropyHasTheAskedSizeAndANegativeSizeIsRefused) {
	Object *bind = singleton("OS");
	EXPECT_EQ(PackedByteArray(call_ok(bind, "get_entropy", {0})).size(), 0);
	const PackedByteArray bytes = call_ok(bind, "get_entropy", {16});
	ASSERT_EQ(bytes.size(), 16);
	EXPECT_EQ(bytes[1], uint8_t(131 + 7)); // what the platform filled in
	ErrorCapture capture;
	EXPECT_EQ(PackedByteArray(call_ok(bind, "get_entropy", {-4})).size(), 0);
	EXPECT_EQ(capture.count(), 1u);
}

TEST_F(CoreBindTest, DelaysRefuseNegativeValuesAndLongOnesAreNotCutShort) {
	Object *bind = singleton("OS");
	os.take_clock(0);
	{
		ErrorCapture capture;
		call_ok(bind, "delay_usec", {-1});
		call_ok(bind, "delay_msec", {-7});
		EXPECT_TRUE(has_message(capture, "Can't sleep for -1 microseconds. The delay provided must be greater than or equal to 0 microseconds."));
		EXPECT_TRUE(has_message(capture, "Can't sleep for -7 milliseconds. The delay provided must be greater than or equal to 0 milliseconds."));
		EXPECT_TRUE(os.delays.empty());
	}
	struct Case {
		const char *method;
		int64_t argument;
		uint64_t waited_usec;
	};
	const Case cases[] = {
	    {"delay_usec", 0, 0},
	    {"delay_usec", 999, 999},
	    {"delay_msec", 5, 5000},
	    {"delay_msec", 4294967, 4294967000ull},
	    // Beyond what one platform delay can take.
	    {"delay_msec", 5000000, 5000000000ull},
	    {"delay_msec", 2147483647, 2147483647000ull},
	};
	for (const Case &c : cases) {
		os.delays.clear();
		const uint64_t before = os.get_ticks_usec();
		call_ok(bind, c.method, {c.argument});
		EXPECT_EQ(os.get_ticks_usec() - before, c.waited_usec) << c.method << " " << c.argument;
		EXPECT_FALSE(os.delays.empty());
	}
}

TEST_F(CoreBindTest, FeatureAnswersAreCachedPerTag) {
	Object *bind = singleton("OS");
	struct Case {
		const char *tag;
		bool expected;
	};
	const Case cases[] = {
	    {"threads", true}, {"nothreads", false}, {"64", true}, {"arm64", true}, {"pc", true}, {"testos", true}, {"TestOS", false}, {"no_such_tag", false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(bool(call_ok(bind, "has_feature", {c.tag})), c.expected) << c.tag;
	}
	EXPECT_FALSE(bool(call_ok(bind, "has_feature", {"movie"})));
	os.set_writing_movie(true);
	EXPECT_TRUE(os.has_feature("movie"));
	EXPECT_FALSE(bool(call_ok(bind, "has_feature", {"movie"}))); // the first answer stays
	os.set_writing_movie(false);
}

TEST_F(CoreBindTest, FeatureCacheIsFilledSafelyFromManyThreads) {
	CoreBind::OS *bind = CoreBind::OS::get_singleton();
	std::atomic<int> wrong{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < 300; i++) {
				// Each thread asks new tags and tags the others ask.
				const String tag = "tag_" + String::num_int64((i * 7 + t) % 200);
				if (bind->has_feature(tag) || !bind->has_feature("threads")) {
					wrong.fetch_add(1);
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong.load(), 0);
}

TEST_F(CoreBindTest, LocaleLanguageIsTheLanguagePart) {
	EXPECT_EQ(call_ok(singleton("OS"), "get_locale_language"), Variant("en"));
}

TEST_F(CoreBindTest, PropertiesReachThePlatformStateAndCarryTheirDefaults) {
	Object *bind = singleton("OS");
	bind->set("low_processor_usage_mode_sleep_usec", 1234);
	EXPECT_EQ(os.get_low_processor_usage_mode_sleep_usec(), 1234);
	EXPECT_EQ(int64_t(call_ok(bind, "get_low_processor_usage_mode_sleep_usec")), 1234);
	bind->set("delta_smoothing", true);
	EXPECT_TRUE(os.is_delta_smoothing_enabled());
	bool valid = false;
	EXPECT_EQ(ClassDB::get_property_default_value("OS", "low_processor_usage_mode_sleep_usec", &valid), Variant(6900));
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_property_default_value("OS", "low_processor_usage_mode", &valid), Variant(false));
	EXPECT_TRUE(valid);
	ClassDB::get_property_default_value("OS", "delta_smoothing", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(CoreBindTest, KeyFunctionsUseTheKeyboardTables) {
	Object *bind = singleton("OS");
	const int64_t code = int64_t(call_ok(bind, "find_keycode_from_string", {"Ctrl+Shift+A"}));
	EXPECT_EQ(Key(code), Key::A | KeyModifierMask::CTRL | KeyModifierMask::SHIFT);
	EXPECT_EQ(call_ok(bind, "get_keycode_string", {code}), Variant(keycode_get_string(Key(code))));
	EXPECT_TRUE(bool(call_ok(bind, "is_keycode_unicode", {int64_t('a')})));
	EXPECT_FALSE(bool(call_ok(bind, "is_keycode_unicode", {int64_t(Key::ESCAPE)})));
}

// -- OS: processes, environment and the shell --

TEST_F(CoreBindTest, ExecuteWritesOneOutputEntryOnlyIntoTheCallersArray) {
	Object *bind = singleton("OS");
	// The test platform cannot run programs: -1, and an empty output entry.
	Array output;
	output.push_back(7);
	EXPECT_EQ(int64_t(call_ok(bind, "execute", {"/bin/sh", Vector<String>({"-c", "true"}), output})), -1);
	ASSERT_EQ(output.size(), 2);
	EXPECT_EQ(output[1], Variant(String()));
	EXPECT_EQ(int64_t(call_ok(bind, "execute", {"/bin/sh", Vector<String>()})), -1);
	const Array default_output = ClassDB::get_method("OS", "execute")->get_default_arg(2);
	EXPECT_TRUE(default_output.is_empty());
}

TEST_F(CoreBindTest, ProcessIdsCrossAs32BitIntegers) {
	Object *bind = singleton("OS");
	EXPECT_EQ(int64_t(call_ok(bind, "create_process", {"/bin/true", Vector<String>({"x"})})), -1); // the test platform leaves the id unset
	ASSERT_EQ(os.process_calls.size(), 1u);
	EXPECT_EQ(os.process_calls[0].path, "/bin/true");
	EXPECT_EQ(int64_t(call_ok(bind, "get_process_exit_code", {int64_t(0x100000005)})), -1);
}

TEST_F(CoreBindTest, ShellWarnsAboutEnginePathsAndOpensThemAnyway) {
	Object *bind = singleton("OS");
	struct Case {
		const char *uri;
		const char *protocol; // null: no warning
	};
	const Case cases[] = {
	    {"res://icon.png", "res://"},
	    {"user://save.dat", "user://"},
	    {"https://example.org", nullptr},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(int64_t(call_ok(bind, "shell_open", {c.uri})), int64_t(OK));
		if (c.protocol) {
			ASSERT_EQ(capture.count(), 1u) << c.uri;
			EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_WARNING));
			const ErrorReport &report = capture.reports[0];
			EXPECT_NE((report.error + report.message).find(std::string("\"") + c.protocol + "\" protocol"), std::string::npos);
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.uri;
		}
		EXPECT_EQ(os.shell_opens.back(), c.uri);
	}
}

TEST_F(CoreBindTest, EnvironmentAndRestartStateAreThePlatforms) {
	Object *bind = singleton("OS");
	call_ok(bind, "set_environment", {"VANTOR_BIND_TEST", "value"});
	EXPECT_TRUE(bool(call_ok(bind, "has_environment", {"VANTOR_BIND_TEST"})));
	EXPECT_EQ(call_ok(bind, "get_environment", {"VANTOR_BIND_TEST"}), Variant("value"));
	call_ok(bind, "unset_environment", {"VANTOR_BIND_TEST"});
	EXPECT_FALSE(bool(call_ok(bind, "has_environment", {"VANTOR_BIND_TEST"})));

	call_ok(bind, "set_restart_on_exit", {true});
	EXPECT_TRUE(bool(call_ok(bind, "is_restart_on_exit_set")));
	EXPECT_EQ(Vector<String>(call_ok(bind, "get_restart_on_exit_arguments")).size(), 0);
	call_ok(bind, "set_restart_on_exit", {false, Vector<String>({"--a"})});
	EXPECT_FALSE(os.is_restart_on_exit_set());
}

// -- Engine --

TEST_F(CoreBindTest, SingletonNamesMustBeFreeIdentifiers) {
	Object *bind = singleton("Engine");
	Object target;
	struct Case {
		const char *name;
		bool accepted;
	};
	const Case cases[] = {
	    {"Valid_Name2", true}, {"_under", true}, {"", false}, {"2fast", false}, {"with-hyphen", false}, {"caf\xc3\xa9", false},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const String name = String::utf8(c.name);
		call_ok(bind, "register_singleton", {StringName(name), &target});
		EXPECT_EQ(engine.has_singleton(name), c.accepted) << c.name;
		if (!c.accepted) {
			EXPECT_TRUE(has_message(capture, u8(vformat("Singleton name is not a valid identifier: '%s'.", name)))) << c.name;
		}
	}
	ErrorCapture capture;
	call_ok(bind, "register_singleton", {StringName("Engine"), &target});
	EXPECT_TRUE(has_message(capture, "Singleton already registered: 'Engine'."));
	EXPECT_EQ(engine.get_singleton_object("Engine"), bind);
}

TEST_F(CoreBindTest, OnlyScriptRegisteredSingletonsCanBeRemoved) {
	Object *bind = singleton("Engine");
	Object target;
	{
		ErrorCapture capture;
		call_ok(bind, "unregister_singleton", {StringName("OS")});
		call_ok(bind, "unregister_singleton", {StringName("Nowhere")});
		EXPECT_TRUE(has_message(capture, "Attempt to remove non-user created singleton: 'OS'."));
		EXPECT_TRUE(has_message(capture, "Attempt to remove unregistered singleton: 'Nowhere'."));
		EXPECT_TRUE(engine.has_singleton("OS"));
	}
	call_ok(bind, "register_singleton", {StringName("Mine"), &target});
	Vector<String> names = call_ok(bind, "get_singleton_list");
	ASSERT_FALSE(names.is_empty());
	EXPECT_EQ(names[names.size() - 1], "Mine");
	EXPECT_EQ(call_ok(bind, "get_singleton", {StringName("Mine")}).get_validated_object(), &target);
	call_ok(bind, "unregister_singleton", {StringName("Mine")});
	EXPECT_FALSE(bool(call_ok(bind, "has_singleton", {StringName("Mine")})));
	names = call_ok(bind, "get_singleton_list");
	EXPECT_EQ(names.find("Mine"), -1);
}

TEST_F(CoreBindTest, PrintSwitchesAreTheProcessWideOnes) {
	Object *bind = singleton("Engine");
	bind->set("print_to_stdout", false);
	EXPECT_FALSE(print_to_stdout_enabled.load());
	EXPECT_FALSE(bool(call_ok(bind, "is_printing_to_stdout")));
	bind->set("print_to_stdout", true);
	call_ok(bind, "set_print_error_messages", {false});
	EXPECT_FALSE(print_error_messages_enabled.load());
	call_ok(bind, "set_print_error_messages", {true});
	EXPECT_TRUE(print_error_messages_enabled.load());
	EXPECT_FALSE(bool(call_ok(bind, "is_editor_hint")));
	EXPECT_EQ(call_ok(bind, "get_architecture_name"), Variant(VANTOR_ARCHITECTURE_NAME));
}

TEST_F(CoreBindTest, ScriptLanguagesOutOfRangeGiveNullAndBacktracesAreTyped) {
	Object *bind = singleton("Engine");
	const int64_t count = int64_t(call_ok(bind, "get_script_language_count"));
	ErrorCapture capture;
	EXPECT_EQ(call_ok(bind, "get_script_language", {-1}).get_validated_object(), nullptr);
	EXPECT_EQ(call_ok(bind, "get_script_language", {count}).get_validated_object(), nullptr);
	EXPECT_EQ(capture.count(), 2u);
	const Array backtraces = call_ok(bind, "capture_script_backtraces");
	EXPECT_TRUE(backtraces.is_typed());
	EXPECT_EQ(String(backtraces.get_typed_class_name()), "ScriptBacktrace");
}

// -- Marshalls --

TEST_F(CoreBindTest, Base64FormsMatchTheStandardEncoding) {
	Object *bind = singleton("Marshalls");
	// Expected texts from Python's base64 module.
	struct Case {
		std::vector<uint8_t> bytes;
		const char *text;
	};
	const Case cases[] = {
	    {{0x00}, "AA=="},
	    {{0x00, 0xff}, "AP8="},
	    {{0x00, 0xff, 0x10}, "AP8Q"},
	    {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, "AAECAwQFBgcICQ=="},
	};
	for (const Case &c : cases) {
		PackedByteArray bytes;
		for (uint8_t b : c.bytes) {
			bytes.push_back(b);
		}
		EXPECT_EQ(call_ok(bind, "raw_to_base64", {bytes}), Variant(c.text));
		EXPECT_EQ(PackedByteArray(call_ok(bind, "base64_to_raw", {c.text})), bytes) << c.text;
	}
	const String text = String::utf8("h\xc3\xa9llo w\xc3\xb6rld \xe2\x9c\x93");
	EXPECT_EQ(call_ok(bind, "utf8_to_base64", {text}), Variant("aMOpbGxvIHfDtnJsZCDinJM="));
	EXPECT_EQ(call_ok(bind, "base64_to_utf8", {"aMOpbGxvIHfDtnJsZCDinJM="}), Variant(text));
	// The text stops at a zero byte; line breaks are skipped.
	EXPECT_EQ(call_ok(bind, "base64_to_utf8", {"YWIAY2Q="}), Variant("ab"));
	EXPECT_EQ(PackedByteArray(call_ok(bind, "base64_to_raw", {"AAECAwQF\r\nBgcICQ=="})).size(), 10);
}

TEST_F(CoreBindTest, Base64MisuseGivesNeutralResults) {
	Object *bind = singleton("Marshalls");
	{
		ErrorCapture capture;
		EXPECT_EQ(call_ok(bind, "utf8_to_base64", {""}), Variant(""));
		EXPECT_EQ(PackedByteArray(call_ok(bind, "base64_to_raw", {""})).size(), 0);
		EXPECT_EQ(capture.count(), 0u);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(call_ok(bind, "raw_to_base64", {PackedByteArray()}), Variant(""));
		EXPECT_EQ(capture.count(), 1u);
	}
	for (const char *bad : {"AP8", "AP 8=", "A=P8", "AP8*"}) {
		ErrorCapture capture;
		EXPECT_EQ(PackedByteArray(call_ok(bind, "base64_to_raw", {bad})).size(), 0) << bad;
		EXPECT_EQ(call_ok(bind, "base64_to_utf8", {bad}), Variant("")) << bad;
		EXPECT_EQ(call_ok(bind, "base64_to_variant", {bad}), Variant()) << bad;
		EXPECT_EQ(capture.count(), 3u) << bad;
	}
	ErrorCapture capture;
	EXPECT_EQ(call_ok(bind, "base64_to_variant", {""}), Variant());
	EXPECT_TRUE(has_message(capture, "Error when trying to decode Variant."));
}

TEST_F(CoreBindTest, VariantsTravelAsBase64OfTheirBinaryEncoding) {
	Object *bind = singleton("Marshalls");
	Dictionary dictionary;
	dictionary["key"] = Vector2(1.5, -2);
	Array array;
	array.push_back(7);
	array.push_back("seven");
	const Variant values[] = {Variant(), true, int64_t(42), int64_t(1) << 40, 2.5, "text", Vector3(1, 2, 3), Color(0.1f, 0.2f, 0.3f, 1), dictionary, array};
	for (const Variant &value : values) {
		const String text = call_ok(bind, "variant_to_base64", {value});
		EXPECT_EQ(text.length() % 4, 0);
		PackedByteArray expected;
		ASSERT_EQ(encode_variant_to_bytes(value, expected), OK);
		EXPECT_EQ(PackedByteArray(call_ok(bind, "base64_to_raw", {text})), expected) << u8(value.stringify());
		EXPECT_EQ(call_ok(bind, "base64_to_variant", {text}), value) << u8(value.stringify());
	}
}

// -- Mutex and Semaphore --

TEST_F(CoreBindTest, ScriptMutexIsRecursiveAndExcludesOtherThreads) {
	Ref<RefCounted> mutex(Object::cast_to<RefCounted>(ClassDB::instantiate("Mutex")));
	ASSERT_TRUE(mutex.is_valid());
	call_ok(mutex.ptr(), "lock");
	EXPECT_TRUE(bool(call_ok(mutex.ptr(), "try_lock")));
	bool other_entered = true;
	std::thread([&] { other_entered = bool(call_method(mutex.ptr(), "try_lock", {}).value); }).join();
	EXPECT_FALSE(other_entered);
	call_ok(mutex.ptr(), "unlock");
	call_ok(mutex.ptr(), "unlock");
	std::thread([&] {
		other_entered = bool(call_method(mutex.ptr(), "try_lock", {}).value);
		call_method(mutex.ptr(), "unlock", {});
	}).join();
	EXPECT_TRUE(other_entered);
}

TEST_F(CoreBindTest, ScriptSemaphoreCountsPosts) {
	Ref<RefCounted> semaphore(Object::cast_to<RefCounted>(ClassDB::instantiate("Semaphore")));
	ASSERT_TRUE(semaphore.is_valid());
	EXPECT_FALSE(bool(call_ok(semaphore.ptr(), "try_wait")));
	{
		ErrorCapture capture;
		call_ok(semaphore.ptr(), "post", {0});
		call_ok(semaphore.ptr(), "post", {-5});
		EXPECT_EQ(capture.count(), 2u);
		EXPECT_FALSE(bool(call_ok(semaphore.ptr(), "try_wait")));
	}
	call_ok(semaphore.ptr(), "post", {3});
	call_ok(semaphore.ptr(), "post");
	std::vector<std::thread> waiters;
	for (int i = 0; i < 4; i++) {
		waiters.emplace_back([&] { call_method(semaphore.ptr(), "wait", {}); });
	}
	for (std::thread &waiter : waiters) {
		waiter.join();
	}
	EXPECT_FALSE(bool(call_ok(semaphore.ptr(), "try_wait")));
}

} // namespace test_core_bind

namespace test_core_bind {

// -- Thread --

class ThreadWork : public Object {
	VNCLASS(ThreadWork, Object);

public:
	std::atomic<bool> release{false};
	std::atomic<uint64_t> ran_on{0};

	int64_t answer() {
		ran_on = ::Thread::get_caller_id();
		while (!release.load()) {
			std::this_thread::yield();
		}
		return 42;
	}
	int64_t needs_argument(int64_t p_value) { return p_value; }
};

TEST_F(CoreBindTest, ScriptThreadRunsItsCallableAndHandsBackTheResult) {
	ThreadWork work;
	Ref<RefCounted> thread(Object::cast_to<RefCounted>(ClassDB::instantiate("Thread")));
	ASSERT_TRUE(thread.is_valid());
	EXPECT_EQ(call_ok(thread.ptr(), "get_id"), Variant("0"));
	EXPECT_EQ(int64_t(call_ok(thread.ptr(), "start", {callable_mp(&work, &ThreadWork::answer)})), int64_t(OK));
	EXPECT_TRUE(bool(call_ok(thread.ptr(), "is_started")));
	EXPECT_TRUE(bool(call_ok(thread.ptr(), "is_alive")));
	{
		ErrorCapture capture;
		EXPECT_EQ(int64_t(call_ok(thread.ptr(), "start", {callable_mp(&work, &ThreadWork::answer)})), int64_t(ERR_ALREADY_IN_USE));
		EXPECT_TRUE(has_message(capture, "Thread already started."));
	}
	work.release = true;
	EXPECT_EQ(call_ok(thread.ptr(), "wait_to_finish"), Variant(int64_t(42)));
	EXPECT_EQ(String(call_ok(thread.ptr(), "get_id")), "0");
	EXPECT_FALSE(bool(call_ok(thread.ptr(), "is_started")));
	EXPECT_FALSE(bool(call_ok(thread.ptr(), "is_alive")));
	EXPECT_NE(work.ran_on.load(), ::Thread::get_caller_id());
	ErrorCapture capture;
	EXPECT_EQ(call_ok(thread.ptr(), "wait_to_finish"), Variant());
	EXPECT_TRUE(has_message(capture, "Thread must have been started to wait for its completion."));
}

TEST_F(CoreBindTest, ScriptThreadRefusesBadStartsAndReportsFailedCalls) {
	ThreadWork work;
	Ref<RefCounted> thread(Object::cast_to<RefCounted>(ClassDB::instantiate("Thread")));
	for (int64_t priority : {int64_t(-1), int64_t(3)}) {
		ErrorCapture capture;
		EXPECT_EQ(int64_t(call_ok(thread.ptr(), "start", {callable_mp(&work, &ThreadWork::answer), priority})), int64_t(ERR_INVALID_PARAMETER));
		EXPECT_FALSE(bool(call_ok(thread.ptr(), "is_started")));
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(int64_t(call_ok(thread.ptr(), "start", {Callable()})), int64_t(ERR_INVALID_PARAMETER));
	}
	ErrorCapture capture;
	EXPECT_EQ(int64_t(call_ok(thread.ptr(), "start", {callable_mp(&work, &ThreadWork::needs_argument)})), int64_t(OK));
	EXPECT_EQ(call_ok(thread.ptr(), "wait_to_finish"), Variant());
	EXPECT_FALSE(bool(call_ok(thread.ptr(), "is_alive")));
	bool reported = false;
	for (const ErrorReport &report : capture.reports) {
		reported = reported || (report.error + report.message).find("Could not call function") != std::string::npos;
	}
	EXPECT_TRUE(reported);
	EXPECT_TRUE(bool(call_ok(thread.ptr(), "is_main_thread")) == ::Thread::is_main_thread());
}

} // namespace test_core_bind
