#include "core/object/script_language.h"

#include "core/config/project_settings.h"
#include "core/os/thread.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>

namespace test_script_server {

// Counts its per-thread hooks and reports a fixed call stack.
class CountingLanguage : public ScriptLanguage {
	VNCLASS(CountingLanguage, ScriptLanguage);

public:
	String name;
	std::atomic<int> entered{0};
	std::atomic<int> exited{0};

	String type;
	int init_count = 0;

	String get_name() const override { return name; }
	String get_type() const override { return type.is_empty() ? name + "Script" : type; }
	String get_extension() const override { return name.to_lower(); }
	void init() override { init_count++; }
	void thread_enter() override { entered++; }
	void thread_exit() override { exited++; }
	Vector<StackInfo> debug_get_current_stack_info() override {
		StackInfo frame;
		frame.file = "res://" + get_extension() + ".txt";
		frame.func = "_ready";
		frame.line = 12;
		return {frame};
	}
};

// Registers languages for one test and leaves the server as it found it.
class ScriptServerTest : public ::testing::Test {
protected:
	Vector<CountingLanguage *> languages;

	CountingLanguage *add(const char *p_name) {
		CountingLanguage *language = memnew(CountingLanguage);
		language->name = p_name;
		languages.push_back(language);
		return language;
	}
	void TearDown() override {
		ScriptServer::finish_languages();
		Thread::set_script_hooks({});
		for (CountingLanguage *language : languages) {
			ScriptServer::unregister_language(language);
			memdelete(language);
		}
	}
};

TEST_F(ScriptServerTest, BacktracesNeedLanguagesThatAreSetUp) {
	EXPECT_TRUE(ScriptServer::capture_script_backtraces().is_empty());
	ASSERT_EQ(ScriptServer::register_language(add("Alpha")), OK);
	ASSERT_EQ(ScriptServer::register_language(add("Beta")), OK);
	EXPECT_TRUE(ScriptServer::capture_script_backtraces().is_empty());

	ScriptServer::init_languages();
	const Vector<Ref<ScriptBacktrace>> traces = ScriptServer::capture_script_backtraces(false);
	ASSERT_EQ(traces.size(), 2);
	EXPECT_EQ(traces[0]->get_language_name(), "Alpha");
	EXPECT_EQ(traces[1]->get_language_name(), "Beta");
	ASSERT_EQ(traces[1]->get_frame_count(), 1);
	EXPECT_EQ(traces[1]->get_frame_file(0), "res://beta.txt");
	EXPECT_EQ(traces[1]->get_frame_line(0), 12);

	ScriptServer::finish_languages();
	EXPECT_TRUE(ScriptServer::capture_script_backtraces().is_empty());
}

TEST_F(ScriptServerTest, RegistrationRefusesNullAndDuplicates) {
	ASSERT_EQ(ScriptServer::register_language(add("Alpha")), OK);
	const int count = ScriptServer::get_language_count();
	CountingLanguage *twin = add("Alpha");
	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::register_language(nullptr), ERR_INVALID_PARAMETER);
	EXPECT_EQ(ScriptServer::register_language(twin), ERR_ALREADY_EXISTS);
	EXPECT_EQ(ScriptServer::get_language(count), nullptr);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_language\" is null.");
	EXPECT_EQ(capture.reports[1].message, "A script language with extension 'alpha' is already registered.");
	EXPECT_EQ(ScriptServer::get_language_count(), count);
	EXPECT_EQ(ScriptServer::unregister_language(twin), ERR_DOES_NOT_EXIST);
}

TEST_F(ScriptServerTest, EngineThreadsEnterAndExitOnceLanguagesAreSetUp) {
	CountingLanguage *language = add("Alpha");
	ASSERT_EQ(ScriptServer::register_language(language), OK);
	ScriptServer::init_languages();

	Thread thread;
	thread.start([](void *) {}, nullptr);
	thread.wait_to_finish();
	EXPECT_EQ(language->entered, 1);
	EXPECT_EQ(language->exited, 1);

	// Entering twice on one thread counts once; leaving without having
	// entered does nothing.
	ScriptServer::thread_enter();
	ScriptServer::thread_enter();
	EXPECT_EQ(language->entered, 2);
	ScriptServer::thread_exit();
	ScriptServer::thread_exit();
	EXPECT_EQ(language->exited, 2);
}

TEST_F(ScriptServerTest, SixteenLanguagesFitAndTheSeventeenthIsRefused) {
	const int start = ScriptServer::get_language_count();
	for (int i = start; i < 16; i++) {
		ASSERT_EQ(ScriptServer::register_language(add(("Lang" + String::num_int64(i)).utf8().get_data())), OK);
	}
	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::register_language(add("Extra")), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"_language_count >= MAX_LANGUAGES\" is true. Returning: ERR_UNAVAILABLE");
	EXPECT_EQ(capture.reports[0].message, "Script languages limit has been reach, cannot register more.");
	EXPECT_EQ(ScriptServer::get_language_count(), 16);
}

TEST_F(ScriptServerTest, ALanguageOfAnotherNameButTheSameTypeIsRefused) {
	ASSERT_EQ(ScriptServer::register_language(add("Alpha")), OK);
	CountingLanguage *same_type = add("Beta");
	same_type->type = "AlphaScript";
	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::register_language(same_type), ERR_ALREADY_EXISTS);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"other_language->get_type() == p_language->get_type()\" is true. Returning: ERR_ALREADY_EXISTS");
	EXPECT_EQ(capture.reports[0].message, "A script language with type 'AlphaScript' is already registered.");
}

TEST_F(ScriptServerTest, UnregisteringMovesTheLastLanguageIntoTheGap) {
	const int start = ScriptServer::get_language_count();
	CountingLanguage *first = add("First");
	CountingLanguage *second = add("Second");
	CountingLanguage *third = add("Third");
	for (CountingLanguage *language : {first, second, third}) {
		ASSERT_EQ(ScriptServer::register_language(language), OK);
	}
	EXPECT_EQ(ScriptServer::unregister_language(first), OK);
	EXPECT_EQ(ScriptServer::get_language(start), third);
	EXPECT_EQ(ScriptServer::get_language(start + 1), second);
	EXPECT_EQ(ScriptServer::get_language_count(), start + 2);
}

TEST_F(ScriptServerTest, EachLanguageIsSetUpOnceWheneverItArrives) {
	CountingLanguage *early = add("Early");
	ASSERT_EQ(ScriptServer::register_language(early), OK);
	EXPECT_EQ(early->init_count, 0);
	ScriptServer::init_languages();
	EXPECT_EQ(early->init_count, 1);
	CountingLanguage *late = add("Late");
	ASSERT_EQ(ScriptServer::register_language(late), OK);
	EXPECT_EQ(late->init_count, 1);
	EXPECT_EQ(early->init_count, 1);
}

TEST_F(ScriptServerTest, GlobalClassesRefuseCyclesAndWalkToTheirNativeBase) {
	ErrorCapture capture;
	ScriptServer::add_global_class("A", "A", "Table", "res://a.tbl", false, false);
	EXPECT_FALSE(ScriptServer::is_global_class("A"));
	ScriptServer::add_global_class("B", "Node", "Table", "res://b.tbl", false, false);
	ScriptServer::add_global_class("Node", "B", "Table", "res://node.tbl", false, false);
	EXPECT_FALSE(ScriptServer::is_global_class("Node"));
	ASSERT_EQ(capture.count(), 2u);
	for (const ErrorReport &report : capture.reports) {
		EXPECT_EQ(report.message, "Cyclic inheritance in script class.");
	}
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class)\" is true.");

	ScriptServer::add_global_class("A", "B", "Table", "res://a.tbl", false, false);
	ScriptServer::add_global_class("C", "A", "Table", "res://c.tbl", false, false);
	EXPECT_EQ(ScriptServer::get_global_class_native_base("C"), StringName("Node"));
	EXPECT_EQ(ScriptServer::get_global_class_path("C"), "res://c.tbl");

	// Another path replaces the record.
	ScriptServer::add_global_class("C", "A", "Table", "res://c2.tbl", true, false);
	EXPECT_EQ(ScriptServer::get_global_class_path("C"), "res://c2.tbl");

	ErrorCapture missing;
	EXPECT_EQ(ScriptServer::get_global_class_path("Z"), "");
	EXPECT_EQ(ScriptServer::get_global_class_native_base("Z"), StringName());
	ASSERT_EQ(missing.count(), 2u);
	EXPECT_EQ(missing.reports[0].error, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
	EXPECT_EQ(missing.reports[1].error, "Condition \"!global_classes.has(p_class)\" is true. Returning: String()");
}

TEST_F(ScriptServerTest, ALoopClosedByReaddingAClassEndsTheBaseWalk) {
	ScriptServer::add_global_class("A", "B", "Table", "res://a.tbl", false, false);
	ScriptServer::add_global_class("B", "Node", "Table", "res://b.tbl", false, false);
	// A's base is B, whose native base is Node, not A: the add check passes.
	ScriptServer::add_global_class("B", "A", "Table", "res://b.tbl", false, false);
	ErrorCapture capture;
	EXPECT_EQ(ScriptServer::get_global_class_native_base("A"), StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cyclic inheritance in script class 'A'.");
}

TEST_F(ScriptServerTest, TheClassListAppendsSortedNamesAfterWhatItHeld) {
	LocalVector<StringName> names;
	names.push_back("Z");
	ScriptServer::get_global_class_list(names);
	ASSERT_EQ(names.size(), 1u);
	ScriptServer::add_global_class("b", "Node", "Table", "res://b.tbl", false, false);
	ScriptServer::add_global_class("A", "Node", "Table", "res://a.tbl", false, false);
	ScriptServer::get_global_class_list(names);
	ASSERT_EQ(names.size(), 3u);
	EXPECT_EQ(names[0], StringName("Z"));
	EXPECT_EQ(names[1], StringName("A"));
	EXPECT_EQ(names[2], StringName("b"));
}

TEST_F(ScriptServerTest, SetUpReadsTheOlderClassListOnceAndDropsIt) {
	ProjectSettings settings;
	auto entry = [](const Variant &p_class, const Variant &p_path, bool p_complete) {
		Dictionary d;
		d["class"] = p_class;
		d["language"] = "Table";
		d["path"] = p_path;
		d["base"] = StringName("Node");
		d["is_abstract"] = 0;
		if (p_complete) {
			d["is_tool"] = 1;
		}
		return d;
	};
	Array list;
	list.push_back(entry("Kept", "res://kept.tbl", true));
	list.push_back(entry("NoTool", "res://no_tool.tbl", false));
	list.push_back(entry(StringName("Numbered"), 42, true));
	list.push_back(7);
	settings.set_setting("_global_script_classes", list);
	ScriptServer::add_global_class("Stale", "Node", "Table", "res://stale.tbl", false, false);

	ScriptServer::init_languages();
	EXPECT_FALSE(settings.has_setting("_global_script_classes"));
	EXPECT_FALSE(ScriptServer::is_global_class("Stale"));
	EXPECT_FALSE(ScriptServer::is_global_class("NoTool"));
	EXPECT_EQ(ScriptServer::get_global_class_path("Kept"), "res://kept.tbl");
	EXPECT_EQ(ScriptServer::get_global_class_path("Numbered"), "42");
	EXPECT_EQ(ScriptServer::get_global_class_native_base("Kept"), StringName("Node"));

	ScriptServer::finish_languages();
	EXPECT_FALSE(ScriptServer::is_global_class("Kept"));
}

} // namespace test_script_server
