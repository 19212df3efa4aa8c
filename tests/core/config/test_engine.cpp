#include "core/config/engine.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/version.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace test_engine {

std::vector<std::string> listed_names(const Engine &p_engine) {
	List<Engine::Singleton> singletons;
	p_engine.get_singletons(&singletons);
	std::vector<std::string> names;
	for (const Engine::Singleton &singleton : singletons) {
		names.push_back(String(singleton.name).utf8().get_data());
	}
	return names;
}

// Two plain objects to register, freed with the fixture.
class EngineSingletonsTest : public ::testing::Test {
protected:
	Engine engine;
	Object *first = memnew(Object);
	Object *second = memnew(Object);

	void TearDown() override {
		memdelete(first);
		memdelete(second);
	}
};

TEST_F(EngineSingletonsTest, RegisteredObjectsAreFoundByNameAndListedInOrder) {
	EXPECT_EQ(Engine::get_singleton(), &engine);
	engine.add_singleton(Engine::Singleton("Alpha", first, "AlphaClass"));
	engine.add_singleton(Engine::Singleton("Beta", second));
	EXPECT_TRUE(engine.has_singleton("Alpha"));
	EXPECT_EQ(engine.get_singleton_object("Alpha"), first);
	EXPECT_EQ(engine.get_singleton_object("Beta"), second);
	EXPECT_EQ(listed_names(engine), (std::vector<std::string>{"Alpha", "Beta"}));

	List<Engine::Singleton> records;
	engine.get_singletons(&records);
	EXPECT_EQ(records.front()->get().class_name, StringName("AlphaClass"));
	EXPECT_FALSE(records.front()->get().user_created);
	EXPECT_FALSE(records.front()->get().editor_only);
}

TEST_F(EngineSingletonsTest, ASecondRegistrationOfANameIsRefusedAndTheFirstStays) {
	engine.add_singleton(Engine::Singleton("Alpha", first));
	ErrorCapture capture;
	engine.add_singleton(Engine::Singleton("Alpha", second));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Can't register singleton 'Alpha' because it already exists.");
	EXPECT_EQ(engine.get_singleton_object("Alpha"), first);
	EXPECT_EQ(listed_names(engine), std::vector<std::string>{"Alpha"});
}

TEST_F(EngineSingletonsTest, RemovedNamesAreGoneAndMayReturnLast) {
	engine.add_singleton(Engine::Singleton("Alpha", first));
	engine.add_singleton(Engine::Singleton("Beta", second));
	engine.remove_singleton("Alpha");
	EXPECT_FALSE(engine.has_singleton("Alpha"));
	EXPECT_EQ(listed_names(engine), std::vector<std::string>{"Beta"});

	ErrorCapture capture;
	EXPECT_EQ(engine.get_singleton_object("Alpha"), nullptr);
	engine.remove_singleton("Alpha");
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "Condition \"!E\" is true. Returning: nullptr",
	                                "Condition \"!singleton_ptrs.has(p_name)\" is true.",
	                            }));
	EXPECT_EQ(capture.reports[0].message, "Failed to retrieve non-existent singleton 'Alpha'.");

	engine.add_singleton(Engine::Singleton("Alpha", first));
	EXPECT_EQ(listed_names(engine), (std::vector<std::string>{"Beta", "Alpha"}));
}

TEST_F(EngineSingletonsTest, FlagQueriesReadTheRecordAndReportUnknownNames) {
	Engine::Singleton scripted("Scripted", first);
	scripted.user_created = true;
	Engine::Singleton editor("EditorOnly", second);
	editor.editor_only = true;
	engine.add_singleton(scripted);
	engine.add_singleton(editor);
	struct Case {
		const char *name;
		bool user_created, editor_only;
	};
	const Case cases[] = {{"Scripted", true, false}, {"EditorOnly", false, true}};
	for (const Case &c : cases) {
		EXPECT_EQ(engine.is_singleton_user_created(c.name), c.user_created) << c.name;
		EXPECT_EQ(engine.is_singleton_editor_only(c.name), c.editor_only) << c.name;
	}
	ErrorCapture capture;
	EXPECT_FALSE(engine.is_singleton_user_created("Missing"));
	EXPECT_FALSE(engine.is_singleton_editor_only("Missing"));
	EXPECT_FALSE(engine.has_singleton("Missing"));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false",
	                                "Condition \"!singleton_ptrs.has(p_name)\" is true. Returning: false",
	                            }));
}

// The values the setters change, read back together.
struct Timing {
	int ticks = 60, effective_ticks = 60;
	int steps = 8, effective_steps = 8;
	double jitter_fix = 0.5;
	int max_fps = 0;
	int latency = 0;
	double time_scale = 1.0, effective_time_scale = 1.0;

	static Timing of(const Engine &p_engine) {
		Timing t;
		t.ticks = p_engine.get_physics_ticks_per_second();
		t.effective_ticks = p_engine.get_effective_physics_ticks_per_second();
		t.steps = p_engine.get_max_physics_steps_per_frame();
		t.effective_steps = p_engine.get_effective_max_physics_steps_per_frame();
		t.jitter_fix = p_engine.get_physics_jitter_fix();
		t.max_fps = p_engine.get_max_fps();
		t.latency = p_engine.get_audio_output_latency();
		t.time_scale = p_engine.get_time_scale();
		t.effective_time_scale = p_engine.get_effective_time_scale();
		return t;
	}
	bool operator==(const Timing &) const = default;
};

std::ostream &operator<<(std::ostream &p_os, const Timing &p_t) {
	return p_os << "ticks " << p_t.ticks << "/" << p_t.effective_ticks << ", steps " << p_t.steps << "/" << p_t.effective_steps
	            << ", jitter " << p_t.jitter_fix << ", fps " << p_t.max_fps << ", latency " << p_t.latency
	            << ", scale " << p_t.time_scale << "/" << p_t.effective_time_scale;
}

TEST(EngineTimingTest, AFreshEngineStartsFromTheDocumentedValues) {
	Engine engine;
	EXPECT_EQ(Timing::of(engine), Timing());
	EXPECT_EQ(engine.get_frames_per_second(), 1.0);
	EXPECT_EQ(engine.get_gpu_index(), -1);
	EXPECT_EQ(engine.get_frames_drawn(), 0u);
	EXPECT_EQ(engine.get_process_frames(), 0u);
	EXPECT_EQ(engine.get_physics_frames(), 0u);
	EXPECT_EQ(engine.get_frame_delay(), 0u);
	EXPECT_FALSE(engine.is_in_physics_frame());
	EXPECT_FALSE(engine.is_embedded_in_editor());
	EXPECT_FALSE(engine.is_validation_layers_enabled());
	EXPECT_TRUE(engine.is_print_header_enabled());
	EXPECT_TRUE(engine.get_write_movie_path().is_empty());
	EXPECT_TRUE(engine.get_shader_cache_path().is_empty());
	engine.increment_frames_drawn();
	engine.increment_frames_drawn();
	EXPECT_EQ(engine.get_frames_drawn(), 2u);
}

TEST(EngineTimingTest, SettersRefuseOrClampAsDocumented) {
	const std::string ticks_error = "Condition \"p_ips <= 0\" is true.";
	const std::string steps_error = "Condition \"p_max_physics_steps <= 0\" is true.";
	const std::string ticks_message = "Engine iterations per second must be greater than 0.";
	const std::string steps_message = "Maximum number of physics steps per frame must be greater than 0.";
	struct Case {
		const char *label;
		std::function<void(Engine &)> apply;
		std::function<void(Timing &)> expect; // applied to the defaults
		std::string error, message;           // empty: no report
	};
	const Case cases[] = {
	    {"ticks 0", [](Engine &e) { e.set_physics_ticks_per_second(0); }, [](Timing &) {}, ticks_error, ticks_message},
	    {"ticks -5", [](Engine &e) { e.set_physics_ticks_per_second(-5); }, [](Timing &) {}, ticks_error, ticks_message},
	    {"ticks 120", [](Engine &e) { e.set_physics_ticks_per_second(120); }, [](Timing &t) { t.ticks = t.effective_ticks = 120; }, "", ""},
	    {"ticks 1", [](Engine &e) { e.set_physics_ticks_per_second(1); }, [](Timing &t) { t.ticks = t.effective_ticks = 1; }, "", ""},
	    {"steps -1", [](Engine &e) { e.set_max_physics_steps_per_frame(-1); }, [](Timing &) {}, steps_error, steps_message},
	    {"steps 0", [](Engine &e) { e.set_max_physics_steps_per_frame(0); }, [](Timing &) {}, steps_error, steps_message},
	    {"steps 3", [](Engine &e) { e.set_max_physics_steps_per_frame(3); }, [](Timing &t) { t.steps = t.effective_steps = 3; }, "", ""},
	    {"fps -30", [](Engine &e) { e.set_max_fps(-30); }, [](Timing &t) { t.max_fps = 0; }, "", ""},
	    {"fps 144", [](Engine &e) { e.set_max_fps(144); }, [](Timing &t) { t.max_fps = 144; }, "", ""},
	    {"latency 0", [](Engine &e) { e.set_audio_output_latency(0); }, [](Timing &t) { t.latency = 1; }, "", ""},
	    {"latency 1", [](Engine &e) { e.set_audio_output_latency(1); }, [](Timing &t) { t.latency = 1; }, "", ""},
	    {"latency -7", [](Engine &e) { e.set_audio_output_latency(-7); }, [](Timing &t) { t.latency = 1; }, "", ""},
	    {"latency 15", [](Engine &e) { e.set_audio_output_latency(15); }, [](Timing &t) { t.latency = 15; }, "", ""},
	    {"jitter -0.25", [](Engine &e) { e.set_physics_jitter_fix(-0.25); }, [](Timing &t) { t.jitter_fix = 0; }, "", ""},
	    {"jitter 2", [](Engine &e) { e.set_physics_jitter_fix(2); }, [](Timing &t) { t.jitter_fix = 2; }, "", ""},
	    {"scale 0", [](Engine &e) { e.set_time_scale(0); }, [](Timing &t) { t.time_scale = t.effective_time_scale = 0; }, "", ""},
	    {"scale -2", [](Engine &e) { e.set_time_scale(-2); }, [](Timing &t) { t.time_scale = t.effective_time_scale = -2; }, "", ""},
	    {"scale 0.25", [](Engine &e) { e.set_time_scale(0.25); }, [](Timing &t) { t.time_scale = t.effective_time_scale = 0.25; }, "", ""},
	};
	for (const Case &c : cases) {
		Engine engine;
		ErrorCapture capture;
		c.apply(engine);
		Timing expected;
		c.expect(expected);
		EXPECT_EQ(Timing::of(engine), expected) << c.label;
		if (c.error.empty()) {
			EXPECT_EQ(capture.count(), 0u) << c.label;
		} else {
			ASSERT_EQ(capture.count(), 1u) << c.label;
			EXPECT_EQ(capture.reports[0].error, c.error) << c.label;
			EXPECT_EQ(capture.reports[0].message, c.message) << c.label;
		}
	}
}

TEST(EngineTimingTest, ARefusedSetterKeepsTheEarlierValue) {
	Engine engine;
	engine.set_physics_ticks_per_second(90);
	engine.set_max_physics_steps_per_frame(4);
	ErrorCapture capture;
	engine.set_physics_ticks_per_second(0);
	engine.set_max_physics_steps_per_frame(0);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(engine.get_physics_ticks_per_second(), 90);
	EXPECT_EQ(engine.get_effective_physics_ticks_per_second(), 90);
	EXPECT_EQ(engine.get_max_physics_steps_per_frame(), 4);
	EXPECT_EQ(engine.get_effective_max_physics_steps_per_frame(), 4);
}

TEST(EngineTimingTest, HeadersPrintOnlyWhileBothSwitchesAreOn) {
	Engine engine;
	struct Case {
		bool header_enabled, stdout_enabled;
		std::vector<std::string> printed;
	};
	const Case cases[] = {
	    {true, true, {"plain", "[b]rich[/b]"}}, // handlers get the markup as it is
	    {false, true, {}},
	    {true, false, {}},
	};
	for (const Case &c : cases) {
		engine.set_print_header_enabled(c.header_enabled);
		engine.set_print_to_stdout(c.stdout_enabled);
		std::vector<std::string> printed;
		{
			PrintLineCapture capture;
			engine.print_header("plain");
			engine.print_header_rich("[b]rich[/b]");
			for (const PrintLineCapture::Line &line : capture.lines) {
				printed.push_back(line.text);
			}
		}
		engine.set_print_to_stdout(true);
		EXPECT_EQ(printed, c.printed) << c.header_enabled << c.stdout_enabled;
	}
	EXPECT_TRUE(engine.is_printing_to_stdout());
	engine.set_print_error_messages(false);
	EXPECT_FALSE(print_error_messages_enabled.load());
	EXPECT_FALSE(engine.is_printing_error_messages());
	engine.set_print_error_messages(true);
}

TEST(EngineVersionTest, VersionInfoListsItsEntriesInOrder) {
	Engine engine;
	Dictionary info = engine.get_version_info();
	const Array keys = info.keys();
	const Array expected = {"major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string"};
	EXPECT_EQ(keys, expected);
	EXPECT_EQ(int64_t(info["hex"]), int64_t(info["major"]) * 65536 + int64_t(info["minor"]) * 256 + int64_t(info["patch"]));
	EXPECT_EQ(info["string"], Variant("4.6.3-stable (official)"));
	EXPECT_EQ(info["hash"], Variant("unknown")); // no revision in this build
	EXPECT_EQ(String(VANTOR_VERSION_FULL_NAME), "Vantor Engine v4.6.3.stable.official");

	info["major"] = 99; // each call builds a new dictionary
	EXPECT_EQ(engine.get_version_info()["major"], Variant(4));
	EXPECT_FALSE(engine.get_architecture_name().is_empty());
}

TEST(EngineVersionTest, TheVersionStringLeavesOutAZeroPatch) {
	struct Case {
		Variant patch;
		const char *text;
	};
	const Case cases[] = {
	    {3, "4.6.3-stable (official)"},
	    {0, "4.6-stable (official)"},
	    {"2", "4.6.2-stable (official)"},
	    {"0", "4.6-stable (official)"},
	    {Variant(), "4.6-stable (official)"}, // not a number: counts as 0
	};
	for (const Case &c : cases) {
		Dictionary info = Engine().get_version_info();
		info["patch"] = c.patch;
		EXPECT_EQ(Engine::compose_version_string(info), c.text) << c.text;
	}
}

TEST(EngineCreditsTest, NameListsKeepTheirKeysInOrderEvenWhenEmpty) {
	Engine engine;
	struct Case {
		Dictionary info;
		std::vector<const char *> keys;
	};
	const Case cases[] = {
	    {engine.get_author_info(), {"lead_developers", "project_managers", "founders", "developers"}},
	    {engine.get_donor_info(), {"patrons", "platinum_sponsors", "gold_sponsors", "silver_sponsors", "diamond_members", "titanium_members", "platinum_members", "gold_members"}},
	};
	for (const Case &c : cases) {
		const Array keys = c.info.keys();
		ASSERT_EQ(size_t(keys.size()), c.keys.size());
		for (size_t i = 0; i < c.keys.size(); i++) {
			EXPECT_EQ(keys[i], Variant(c.keys[i]));
			EXPECT_EQ(c.info[keys[i]].get_type(), Variant::ARRAY) << c.keys[i];
		}
	}
	const Array leads = engine.get_author_info()["lead_developers"];
	ASSERT_FALSE(leads.is_empty());
	EXPECT_EQ(leads[0].get_type(), Variant::STRING);
	EXPECT_TRUE(Array(engine.get_donor_info()["patrons"]).is_empty());
}

TEST(EngineCreditsTest, LicencesComeInTableOrderWithTheirTextsIntact) {
	Engine engine;
	const Dictionary licenses = engine.get_license_info();
	const Array expected = {"Apache-2.0", "BSD-2-clause", "BSD-3-clause", "BSL-1.0", "CC0-1.0", "CC-BY-4.0", "Expat", "glslang", "FTL", "HarfBuzz",
	                        "IJG", "MPL-2.0", "MIT-0", "OFL-1.1", "Unicode", "Unlicense", "WOL", "X11", "Zlib"};
	EXPECT_EQ(licenses.keys(), expected);
	for (const Variant &text : licenses.values()) {
		EXPECT_GT(String(text).length(), 100);
	}
	// Decoded as UTF-8: the copyright sign is one character.
	EXPECT_NE(String(licenses["FTL"]).find(String::utf8("copyright \xc2\xa9")), -1);
	EXPECT_NE(String(licenses["Apache-2.0"]).find("Apache License"), -1);
	EXPECT_NE(String(licenses["BSL-1.0"]).find("Boost Software License"), -1);
	EXPECT_NE(engine.get_license_text().find("Vantor Engine contributors"), -1);
}

TEST(EngineCreditsTest, ComponentsAreTypedDictionariesWithArrayParts) {
	Engine engine;
	const Array components = engine.get_copyright_info();
	ASSERT_GT(components.size(), 1);
	EXPECT_TRUE(components.is_typed());
	EXPECT_EQ(components.get_typed_builtin(), Variant::DICTIONARY);
	const Dictionary licenses = engine.get_license_info();
	const Array part_keys = {"files", "copyright", "license"};
	for (const Variant &component : components) {
		const Dictionary dict = component;
		EXPECT_EQ(dict.keys(), Array({"name", "parts"}));
		const Array parts = dict["parts"];
		ASSERT_FALSE(parts.is_empty()) << u8(dict["name"]);
		for (const Variant &part : parts) {
			const Dictionary part_dict = part;
			EXPECT_EQ(part_dict.keys(), part_keys);
			EXPECT_EQ(part_dict["files"].get_type(), Variant::ARRAY);
			EXPECT_EQ(part_dict["copyright"].get_type(), Variant::ARRAY);
			EXPECT_FALSE(Array(part_dict["copyright"]).is_empty());
			// Every licence a part names is in the licence table.
			for (const String &word : String(part_dict["license"]).split(" ")) {
				EXPECT_TRUE(word == "and" || word == "or" || licenses.has(word)) << u8(word);
			}
		}
	}
	const Dictionary first = components[0];
	EXPECT_EQ(first["name"], Variant("Vantor Engine"));
	EXPECT_EQ(Dictionary(Array(first["parts"])[0])["license"], Variant("Expat"));
	EXPECT_EQ(Array(Dictionary(Array(first["parts"])[0])["files"]), Array({"*"}));
}

TEST(EngineCreditsTest, EachCallBuildsNewContainers) {
	Engine engine;
	Dictionary authors = engine.get_author_info();
	Array(authors["lead_developers"]).push_back("Someone");
	authors.erase("founders");
	Array components = engine.get_copyright_info();
	Dictionary first = components[0];
	first["name"] = "Changed";
	Dictionary licenses = engine.get_license_info();
	licenses["Zlib"] = "";

	EXPECT_EQ(engine.get_author_info().size(), 4);
	EXPECT_EQ(Array(engine.get_author_info()["lead_developers"]).size(), Array(authors["lead_developers"]).size() - 1);
	EXPECT_EQ(Dictionary(engine.get_copyright_info()[0])["name"], Variant("Vantor Engine"));
	EXPECT_FALSE(String(engine.get_license_info()["Zlib"]).is_empty());
}

} // namespace test_engine
