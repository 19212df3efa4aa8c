// Reloading scripts: the reports of each failing stage, one reload at a
// time across threads, static initialisation and its failures, static
// defaults, and the path helpers.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_parser.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_test_assembler.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace vnscript_test;

namespace {

// An analyzer stand-in whose outcome each test chooses.
struct TestAnalysis {
	static inline std::vector<std::pair<std::string, int>> errors;
	static inline std::mutex gate_mutex;
	static inline std::condition_variable gate_changed;
	static inline bool gate_closed = false;
	static inline std::atomic<int> entered{0};

	static Error analyze(VNScriptParser *p_parser) {
		entered++;
		{
			std::unique_lock<std::mutex> lock(gate_mutex);
			gate_changed.wait(lock, []() { return !gate_closed; });
		}
		for (const std::pair<std::string, int> &error : errors) {
			p_parser->push_error(String::utf8(error.first.c_str()));
		}
		return errors.empty() ? OK : ERR_PARSE_ERROR;
	}
	static void set_gate(bool p_closed) {
		{
			std::lock_guard<std::mutex> lock(gate_mutex);
			gate_closed = p_closed;
		}
		gate_changed.notify_all();
	}
};

// The script-error reports of a capture, as (function, file, text).
std::vector<std::string> script_reports(const ErrorCapture &p_capture) {
	std::vector<std::string> texts;
	for (const ErrorReport &report : p_capture.reports) {
		if (report.type == ERR_HANDLER_SCRIPT) {
			texts.push_back(report.function + "|" + report.file + "|" + report.error + report.message);
		}
	}
	return texts;
}

} // namespace

class VNScriptReloadTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		TestAnalysis::errors.clear();
		TestAnalysis::entered = 0;
		TestAnalysis::set_gate(false);
		VNScript::analyze_function = TestAnalysis::analyze;
	}
	void TearDown() override {
		VNScript::analyze_function = nullptr;
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

TEST_F(VNScriptReloadTest, ParseErrorReportsOnlyTheFirstAsBuiltIn) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_source_code("func (:\nfunc )\n");
	// A file-less script still has its own path, so reports name it; an
	// empty path is reported as built-in.
	script->set_path_cache("");
	ErrorCapture capture;
	EXPECT_EQ(script->reload(true), ERR_PARSE_ERROR);
	const std::vector<std::string> reports = script_reports(capture);
	ASSERT_EQ(reports.size(), 1u);
	EXPECT_EQ(reports[0].rfind("VNScript::reload|built-in|Parse Error: ", 0), 0u) << reports[0];
	EXPECT_FALSE(script->is_valid());
	EXPECT_EQ(TestAnalysis::entered.load(), 0);
}

TEST_F(VNScriptReloadTest, AnalysisErrorsAreAllReportedInOrder) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_source_code("var a = 1\n");
	script->set_path_cache("res://analysis.vn");
	TestAnalysis::errors = {{"first problem", 0}, {"second problem", 0}};
	ErrorCapture capture;
	EXPECT_EQ(script->reload(true), ERR_PARSE_ERROR);
	const std::vector<std::string> reports = script_reports(capture);
	ASSERT_EQ(reports.size(), 2u);
	EXPECT_EQ(reports[0], "VNScript::reload|res://analysis.vn|Parse Error: first problem");
	EXPECT_EQ(reports[1], "VNScript::reload|res://analysis.vn|Parse Error: second problem");
	EXPECT_FALSE(script->is_valid());

	// A failed reload does not block the next one.
	TestAnalysis::errors.clear();
	ErrorCapture second;
	const Error again = script->reload(true);
	EXPECT_NE(again, ERR_PARSE_ERROR);
}

TEST_F(VNScriptReloadTest, ReloadWithInstancesNeedsKeepState) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_valid(true);
	VNScriptFunction *implicit = Assembler("@implicit_new").finish(3);
	implicit->_script = script.ptr();
	script->set_implicit_functions(implicit, nullptr, nullptr);
	Object owner;
	ASSERT_NE(script->instance_create(&owner), nullptr);

	ErrorCapture capture;
	EXPECT_EQ(script->reload(false), ERR_ALREADY_IN_USE);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(capture.reports[0].message, "Cannot reload script while instances exist.");
	owner.set_script_instance(nullptr);
}

// A second thread reloading the same script must wait for the running
// reload and answer with its result, not return at once with the script
// still uncompiled.
TEST_F(VNScriptReloadTest, ConcurrentReloadWaitsForTheRunningOne) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_source_code("var a = 1\n");
	TestAnalysis::errors = {{"still wrong", 0}};
	TestAnalysis::set_gate(true);

	ErrorCapture capture;
	std::atomic<int> first_result{-1};
	std::atomic<int> second_result{-1};
	std::thread first([&]() { first_result = script->reload(true); });
	while (TestAnalysis::entered.load() == 0) {
		std::this_thread::yield();
	}
	std::thread second([&]() { second_result = script->reload(true); });
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	// The first reload is still held in its analysis.
	EXPECT_EQ(second_result.load(), -1);

	TestAnalysis::set_gate(false);
	first.join();
	second.join();
	EXPECT_EQ(first_result.load(), int(ERR_PARSE_ERROR));
	EXPECT_EQ(second_result.load(), int(ERR_PARSE_ERROR));
	// One analysis ran: the waiter took the running reload's result.
	EXPECT_EQ(TestAnalysis::entered.load(), 1);
}

TEST_F(VNScriptReloadTest, NestedReloadOnTheSameThreadDoesNothing) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_source_code("var a = 1\n");
	static Ref<VNScript> nested_target;
	static Error nested_result;
	nested_target = script;
	nested_result = ERR_BUG;
	VNScript::analyze_function = [](VNScriptParser *) -> Error {
		nested_result = nested_target->reload(true);
		return ERR_PARSE_ERROR;
	};
	ErrorCapture capture;
	EXPECT_EQ(script->reload(true), ERR_PARSE_ERROR);
	EXPECT_EQ(nested_result, OK);
	nested_target = Ref<VNScript>();
}

TEST_F(VNScriptReloadTest, StaticInitialiserFailuresAreReported) {
	Ref<VNScript> outer = Ref<VNScript>::instantiate();
	Ref<VNScript> inner = Ref<VNScript>::instantiate();
	outer->add_subclass("Inner", inner);
	outer->add_static_variable("counter", VNScript::MemberInfo(), Variant());

	// The outer static initialiser assigns to a member without an
	// instance: a run-time error that ends it without a call error.
	Assembler failing("@static_initializer");
	failing.op({F::OPCODE_ASSIGN, member(0), failing.k(1)});
	VNScriptFunction *outer_init = failing.finish(3);
	outer_init->_script = outer.ptr();
	outer->set_static_initializer(outer_init);

	// The inner one runs even while the outer class is invalid.
	Assembler fine("@static_initializer");
	fine.op({F::OPCODE_RETURN, fine.k(7)});
	VNScriptFunction *inner_init = fine.finish(3);
	inner_init->_script = inner.ptr();
	inner->set_static_initializer(inner_init);
	inner->set_valid(true);

	{
		ErrorCapture capture;
		EXPECT_EQ(outer->run_static_init(), OK);
		EXPECT_TRUE(capture.reports.empty());
	}

	outer->set_valid(true);
	ErrorCapture capture;
	EXPECT_EQ(outer->run_static_init(), ERR_CANT_CREATE);
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports.back().message, "Static initialization of script '" + u8(outer->get_script_path()) + "' failed.");
}

TEST_F(VNScriptReloadTest, StaticDefaultsFollowDeclaredTypes) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	VNScript::MemberInfo typed_dictionary;
	typed_dictionary.data_type = VNScriptDataType::make_builtin(Variant::DICTIONARY);
	typed_dictionary.data_type.container_element_types.push_back(VNScriptDataType::make_builtin(Variant::STRING));
	VNScript::MemberInfo typed_array;
	typed_array.data_type = VNScriptDataType::make_builtin(Variant::ARRAY);
	typed_array.data_type.container_element_types.push_back(VNScriptDataType::make_builtin(Variant::INT));
	VNScript::MemberInfo plain_int;
	plain_int.data_type = VNScriptDataType::make_builtin(Variant::INT);
	VNScript::MemberInfo untyped;
	script->add_static_variable("names", typed_dictionary, Variant());
	script->add_static_variable("numbers", typed_array, Variant());
	script->add_static_variable("count", plain_int, Variant());
	script->add_static_variable("anything", untyped, "kept");

	script->init_static_defaults();
	const Vector<Variant> &values = script->get_static_variables();
	const Dictionary names = values[0];
	EXPECT_TRUE(names.is_typed_key());
	EXPECT_EQ(names.get_typed_key_builtin(), uint32_t(Variant::STRING));
	EXPECT_FALSE(names.is_typed_value());
	const Array numbers = values[1];
	EXPECT_EQ(numbers.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(values[2].get_type(), Variant::INT);
	EXPECT_EQ(values[3], Variant("kept"));
}

TEST_F(VNScriptReloadTest, PathHelpers) {
	const struct {
		const char *path;
		const char *canonical;
	} cases[] = {
	    {"res://a/b.vnc", "res://a/b.vn"},
	    {"res://a/b.vn", "res://a/b.vn"},
	    {"res://a.vnc/b", "res://a.vnc/b"},
	    {"res://a/b.VNC", "res://a/b.VNC"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(VNScript::canonical_script_path(c.path)), c.canonical) << c.path;
	}

	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_path_cache("res://scene.tscn::3");
	script->set_name("Enemy");
	EXPECT_EQ(u8(script->debug_path()), "Enemy(res://scene.tscn::3)");
	Ref<VNScript> file_script = Ref<VNScript>::instantiate();
	file_script->set_path_cache("res://enemy.vn");
	file_script->set_name("Enemy");
	EXPECT_EQ(u8(file_script->debug_path()), "res://enemy.vn");
}

TEST_F(VNScriptReloadTest, LoadSourceCodeReadsOnlyRealFiles) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_source_code("kept");
	EXPECT_EQ(script->load_source_code(""), OK);
	EXPECT_EQ(script->load_source_code("vnscript://12.vn"), OK);
	EXPECT_EQ(u8(script->get_source_code()), "kept");

	const std::string bad = scratch_path("bad_utf8.vn");
	write_file(bad, std::string("var a = \"\xff\xfe\"\n"));
	{
		ErrorCapture capture;
		EXPECT_EQ(script->load_source_code(String::utf8(bad.c_str())), ERR_INVALID_DATA);
		ASSERT_FALSE(capture.reports.empty());
		EXPECT_EQ(capture.reports.back().message, "Script '" + bad + "' contains invalid unicode (UTF-8), so it was not loaded. Please ensure that scripts are saved in valid UTF-8 unicode.");
		EXPECT_EQ(u8(script->get_source_code()), "kept");
	}

	const std::string good = scratch_path("good.vn");
	write_file(good, std::string("var a = 1\n"));
	EXPECT_EQ(script->load_source_code(String::utf8(good.c_str())), OK);
	EXPECT_EQ(u8(script->get_source_code()), "var a = 1\n");
	EXPECT_TRUE(script->is_path_valid());
	std::remove(bad.c_str());
	std::remove(good.c_str());
}
