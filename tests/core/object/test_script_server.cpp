#include "core/object/script_language.h"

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
	std::atomic<int> entered{ 0 };
	std::atomic<int> exited{ 0 };

	String get_name() const override { return name; }
	String get_type() const override { return name + "Script"; }
	String get_extension() const override { return name.to_lower(); }
	void thread_enter() override { entered++; }
	void thread_exit() override { exited++; }
	Vector<StackInfo> debug_get_current_stack_info() override {
		StackInfo frame;
		frame.file = "res://" + get_extension() + ".txt";
		frame.func = "_ready";
		frame.line = 12;
		return { frame };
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

} // namespace test_script_server
