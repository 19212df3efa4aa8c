// The script face of the Engine singleton, called by name with Variants as a
// script calls it.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/object/script_language.h"
#include "core/register_core_types.h"
#include "core/string/print_string.h"
#include "core/version.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/object/test_script_fixtures.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace test_object_call;

namespace test_core_bind_engine {

class CoreBindEngineTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;
	Object *bind = nullptr;

	void SetUp() override {
		register_core_types();
		bind = engine.get_singleton_object("Engine");
		ASSERT_NE(bind, nullptr);
	}
	void TearDown() override { unregister_core_types(); }

	static std::vector<std::string> messages(const ErrorCapture &p_capture) {
		std::vector<std::string> out;
		for (const ErrorReport &report : p_capture.reports) {
			out.push_back(report.message);
		}
		return out;
	}
};

TEST_F(CoreBindEngineTest, EveryMethodIsBoundWithItsConstnessAndArguments) {
	struct Row {
		const char *name;
		bool is_const;
		int arguments, defaults;
	};
	const Row rows[] = {
	    {"set_physics_ticks_per_second", false, 1, 0},
	    {"get_physics_ticks_per_second", true, 0, 0},
	    {"set_max_physics_steps_per_frame", false, 1, 0},
	    {"get_max_physics_steps_per_frame", true, 0, 0},
	    {"set_physics_jitter_fix", false, 1, 0},
	    {"get_physics_jitter_fix", true, 0, 0},
	    {"get_physics_interpolation_fraction", true, 0, 0},
	    {"set_max_fps", false, 1, 0},
	    {"get_max_fps", true, 0, 0},
	    {"set_time_scale", false, 1, 0},
	    {"get_time_scale", false, 0, 0},
	    {"get_frames_drawn", false, 0, 0},
	    {"get_frames_per_second", true, 0, 0},
	    {"get_physics_frames", true, 0, 0},
	    {"get_process_frames", true, 0, 0},
	    {"get_main_loop", true, 0, 0},
	    {"get_version_info", true, 0, 0},
	    {"get_author_info", true, 0, 0},
	    {"get_copyright_info", true, 0, 0},
	    {"get_donor_info", true, 0, 0},
	    {"get_license_info", true, 0, 0},
	    {"get_license_text", true, 0, 0},
	    {"get_architecture_name", true, 0, 0},
	    {"is_in_physics_frame", true, 0, 0},
	    {"has_singleton", true, 1, 0},
	    {"get_singleton", true, 1, 0},
	    {"register_singleton", false, 2, 0},
	    {"unregister_singleton", false, 1, 0},
	    {"get_singleton_list", true, 0, 0},
	    {"register_script_language", false, 1, 0},
	    {"unregister_script_language", false, 1, 0},
	    {"get_script_language_count", false, 0, 0},
	    {"get_script_language", true, 1, 0},
	    {"capture_script_backtraces", true, 1, 1},
	    {"is_editor_hint", true, 0, 0},
	    {"is_embedded_in_editor", true, 0, 0},
	    {"get_write_movie_path", true, 0, 0},
	    {"set_print_to_stdout", false, 1, 0},
	    {"is_printing_to_stdout", true, 0, 0},
	    {"set_print_error_messages", false, 1, 0},
	    {"is_printing_error_messages", true, 0, 0},
	};
	for (const Row &row : rows) {
		MethodBind *method = ClassDB::get_method("Engine", row.name);
		ASSERT_NE(method, nullptr) << row.name;
		EXPECT_EQ(method->is_const(), row.is_const) << row.name;
		EXPECT_EQ(method->get_argument_count(), row.arguments) << row.name;
		EXPECT_EQ(method->get_default_argument_count(), row.defaults) << row.name;
	}
	EXPECT_EQ(ClassDB::get_method("Engine", "capture_script_backtraces")->get_default_arg(0), Variant(false));
	const PropertyInfo copyright = ClassDB::get_method("Engine", "get_copyright_info")->argument_info_at(-1);
	EXPECT_EQ(copyright.type, Variant::ARRAY);
	EXPECT_EQ(copyright.hint_string, "Dictionary");
}

TEST_F(CoreBindEngineTest, PropertiesReachTheEngineThroughTheSetters) {
	struct Case {
		const char *property;
		Variant written, read;
	};
	const Case cases[] = {
	    {"physics_ticks_per_second", 30, 30},
	    {"max_physics_steps_per_frame", 2, 2},
	    {"max_fps", -5, 0},
	    {"max_fps", 75, 75},
	    {"time_scale", -0.5, -0.5},
	    {"physics_jitter_fix", -1.0, 0.0},
	    {"physics_jitter_fix", 0.75, 0.75},
	    {"print_to_stdout", false, false},
	    {"print_error_messages", false, false},
	};
	for (const Case &c : cases) {
		bool valid = false;
		bind->set(c.property, c.written, &valid);
		EXPECT_TRUE(valid) << c.property;
		EXPECT_EQ(bind->get(c.property), c.read) << c.property;
	}
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 30);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 2);
	EXPECT_EQ(engine.get_effective_time_scale(), -0.5);
	EXPECT_EQ(engine.get_physics_jitter_fix(), 0.75);
	EXPECT_FALSE(print_to_stdout_enabled.load());
	EXPECT_FALSE(print_error_messages_enabled.load());
	print_to_stdout_enabled = true;
	print_error_messages_enabled = true;
}

TEST_F(CoreBindEngineTest, RefusedTimingValuesKeepTheEngineAsItWas) {
	ErrorCapture capture;
	call_ok(bind, "set_physics_ticks_per_second", {0});
	call_ok(bind, "set_max_physics_steps_per_frame", {-3});
	EXPECT_EQ(messages(capture), (std::vector<std::string>{
	                                 "Engine iterations per second must be greater than 0.",
	                                 "Maximum number of physics steps per frame must be greater than 0.",
	                             }));
	EXPECT_EQ(call_ok(bind, "get_physics_ticks_per_second"), Variant(60));
	EXPECT_EQ(call_ok(bind, "get_max_physics_steps_per_frame"), Variant(8));
	// A script's 64-bit value is cut to the engine's 32 bits on the way in.
	call_ok(bind, "set_max_fps", {int64_t(0x100000000) + 50});
	EXPECT_EQ(engine.get_max_fps(), 50);
}

TEST_F(CoreBindEngineTest, CountersAndFlagsAreReadFromTheEngine) {
	EXPECT_EQ(call_ok(bind, "get_frames_per_second"), Variant(1.0));
	EXPECT_EQ(call_ok(bind, "get_frames_drawn"), Variant(0));
	engine.increment_frames_drawn();
	EXPECT_EQ(call_ok(bind, "get_frames_drawn"), Variant(1));
	EXPECT_EQ(call_ok(bind, "get_physics_frames"), Variant(0));
	EXPECT_EQ(call_ok(bind, "get_process_frames"), Variant(0));
	EXPECT_EQ(call_ok(bind, "get_physics_interpolation_fraction"), Variant(0.0));
	EXPECT_EQ(call_ok(bind, "is_in_physics_frame"), Variant(false));
	EXPECT_EQ(call_ok(bind, "is_editor_hint"), Variant(false));

	engine.set_embedded_in_editor(true);
	engine.set_write_movie_path("/tmp/out.avi");
	EXPECT_EQ(call_ok(bind, "is_embedded_in_editor"), Variant(true));
	EXPECT_EQ(call_ok(bind, "get_write_movie_path"), Variant("/tmp/out.avi"));

	// A frozen time scale reads as 0 for scripts; the engine keeps its own.
	call_ok(bind, "set_time_scale", {2.0});
	engine.set_freeze_time_scale(true);
	EXPECT_EQ(call_ok(bind, "get_time_scale"), Variant(0.0));
	EXPECT_EQ(engine.get_time_scale(), 2.0);
	engine.set_freeze_time_scale(false);
	EXPECT_EQ(call_ok(bind, "get_time_scale"), Variant(2.0));
	EXPECT_EQ(call_ok(bind, "get_main_loop").get_validated_object(), nullptr);
}

TEST_F(CoreBindEngineTest, BuildInformationHasTheEngineShapes) {
	const Dictionary version = call_ok(bind, "get_version_info");
	EXPECT_EQ(version["string"], Variant("4.6.3-stable (official)"));
	EXPECT_EQ(version["hex"], Variant(VANTOR_VERSION_HEX));
	EXPECT_EQ(call_ok(bind, "get_architecture_name"), Variant(VANTOR_ARCHITECTURE_NAME));

	const Array copyright = call_ok(bind, "get_copyright_info");
	EXPECT_TRUE(copyright.is_typed());
	EXPECT_EQ(copyright.get_typed_builtin(), Variant::DICTIONARY);
	EXPECT_EQ(copyright.size(), engine.get_copyright_info().size());
	const Dictionary licenses = call_ok(bind, "get_license_info");
	EXPECT_EQ(licenses.size(), 19);
	EXPECT_EQ(call_ok(bind, "get_license_text"), Variant(engine.get_license_text()));
	EXPECT_EQ(Dictionary(call_ok(bind, "get_author_info")).size(), 4);
	EXPECT_EQ(Dictionary(call_ok(bind, "get_donor_info")).size(), 8);
}

TEST_F(CoreBindEngineTest, ScriptSingletonsComeAfterTheEnginesOwn) {
	Object target;
	const Vector<String> before = call_ok(bind, "get_singleton_list");
	ASSERT_GE(before.size(), 2);
	EXPECT_EQ(before[0], "Engine");

	call_ok(bind, "register_singleton", {StringName("First"), &target});
	call_ok(bind, "register_singleton", {StringName("Nothing"), Variant()}); // a null object is accepted
	const Vector<String> after = call_ok(bind, "get_singleton_list");
	ASSERT_EQ(after.size(), before.size() + 2);
	EXPECT_EQ(after[after.size() - 2], "First");
	EXPECT_EQ(after[after.size() - 1], "Nothing");
	EXPECT_TRUE(engine.is_singleton_user_created("First"));
	EXPECT_FALSE(engine.is_singleton_user_created("Engine"));
	EXPECT_EQ(call_ok(bind, "has_singleton", {StringName("Nothing")}), Variant(true));

	ErrorCapture capture;
	call_ok(bind, "unregister_singleton", {StringName("Engine")});
	EXPECT_EQ(call_ok(bind, "get_singleton", {StringName("Gone")}).get_validated_object(), nullptr);
	EXPECT_EQ(messages(capture), (std::vector<std::string>{
	                                 "Attempt to remove non-user created singleton: 'Engine'.",
	                                 "Failed to retrieve non-existent singleton 'Gone'.",
	                             }));
	EXPECT_EQ(capture.reports[0].error, "Condition \"!::Engine::get_singleton()->is_singleton_user_created(p_name)\" is true.");
	call_ok(bind, "unregister_singleton", {StringName("First")});
	call_ok(bind, "unregister_singleton", {StringName("Nothing")});
	EXPECT_EQ(Vector<String>(call_ok(bind, "get_singleton_list")), before);
}

TEST_F(CoreBindEngineTest, UnregisteringALanguageMovesTheLastIntoItsPlace) {
	script_test::TableScriptLanguage languages[3];
	const char *names[] = {"First", "Second", "Third"};
	const int64_t base = int64_t(call_ok(bind, "get_script_language_count"));
	for (int i = 0; i < 3; i++) {
		languages[i].name = names[i];
		languages[i].type = String(names[i]) + "Script";
		languages[i].extension = String(names[i]).to_lower();
		EXPECT_EQ(call_ok(bind, "register_script_language", {&languages[i]}), Variant(int64_t(OK))) << names[i];
	}
	EXPECT_EQ(call_ok(bind, "register_script_language", {&languages[1]}), Variant(int64_t(ERR_ALREADY_EXISTS)));
	EXPECT_EQ(call_ok(bind, "unregister_script_language", {&languages[0]}), Variant(int64_t(OK)));
	EXPECT_EQ(call_ok(bind, "unregister_script_language", {&languages[0]}), Variant(int64_t(ERR_DOES_NOT_EXIST)));
	ASSERT_EQ(call_ok(bind, "get_script_language_count"), Variant(base + 2));
	EXPECT_EQ(call_ok(bind, "get_script_language", {base}).get_validated_object(), &languages[2]);
	EXPECT_EQ(call_ok(bind, "get_script_language", {base + 1}).get_validated_object(), &languages[1]);

	// Without initialised languages there is nothing to capture.
	const Array backtraces = call_ok(bind, "capture_script_backtraces");
	EXPECT_TRUE(backtraces.is_empty());
	EXPECT_EQ(String(backtraces.get_typed_class_name()), "ScriptBacktrace");
	for (int i = 1; i < 3; i++) {
		EXPECT_EQ(call_ok(bind, "unregister_script_language", {&languages[i]}), Variant(int64_t(OK)));
	}
}

} // namespace test_core_bind_engine
