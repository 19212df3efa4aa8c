#include "core/object/script_language_extension.h"

#include "core/io/resource.h"
#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace test_script_language_extension {

// A language whose hooks a stub script answers: each test lists the hooks
// and their answers.
class ScriptLanguageExtensionTest : public ::testing::Test {
protected:
	ScriptLanguageExtension *language = nullptr;
	StubScriptInstance *script = nullptr;

	void SetUp() override {
		language = memnew(ScriptLanguageExtension);
		script = memnew(StubScriptInstance);
		language->set_script_instance(script);
	}
	void TearDown() override {
		language->_set_extension(nullptr, nullptr);
		memdelete(language);
	}
	void answer(const char *p_hook, const Variant &p_result) {
		script->answers.push_back({StringName(p_hook), p_result});
	}
	// The first error text reported.
	static std::string first_error(const ErrorCapture &p_capture) {
		return p_capture.reports.empty() ? std::string() : p_capture.reports[0].error;
	}
};

Dictionary dict(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary result;
	for (const std::pair<Variant, Variant> &entry : p_entries) {
		result[entry.first] = entry.second;
	}
	return result;
}

Array array(std::initializer_list<Variant> p_values) {
	Array result;
	for (const Variant &value : p_values) {
		result.push_back(value);
	}
	return result;
}

// The extension side: one native implementation per hook name, resolved by
// hash; records how the profiling hook was called.
struct TestLanguageExtension {
	static inline int64_t reported_count = 0;
	static inline int64_t seen_max = 0;

	static void profiling(void *, const void **p_args, void *r_ret) {
		seen_max = *static_cast<const int64_t *>(p_args[1]);
		*static_cast<int64_t *>(r_ret) = reported_count;
	}
	static void instance(void *p_instance, const void **, void *r_ret) {
		*static_cast<void **>(r_ret) = p_instance;
	}
	static void name(void *, const void **, void *r_ret) {
		*static_cast<String *>(r_ret) = "FromExtension";
	}
	static void *by_hash(void *, const StringName *p_name, uint32_t) {
		if (*p_name == StringName("_profiling_get_accumulated_data") || *p_name == StringName("_profiling_get_frame_data")) {
			return reinterpret_cast<void *>(&profiling);
		}
		if (*p_name == StringName("_debug_get_stack_level_instance")) {
			return reinterpret_cast<void *>(&instance);
		}
		if (*p_name == StringName("_get_name")) {
			return reinterpret_cast<void *>(&name);
		}
		return nullptr;
	}
};

void check_bare_language_reports(ScriptLanguageExtension *language);

} // namespace test_script_language_extension

using namespace test_script_language_extension;

// "Once" is once per process: an earlier test that reached these hooks would
// have used up the reports, so the checks run in a fresh copy of this program.
static const char *const BARE_LANGUAGE_CHILD = "VANTOR_BARE_LANGUAGE_CHILD";

TEST_F(ScriptLanguageExtensionTest, ABareLanguageReportsEachRequiredHookOnceAndAnswersItsDefault) {
	if (getenv(BARE_LANGUAGE_CHILD) != nullptr) {
		check_bare_language_reports(language);
		return;
	}
	const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
	const pid_t pid = fork();
	ASSERT_GE(pid, 0);
	if (pid == 0) {
		setenv(BARE_LANGUAGE_CHILD, "1", 1);
		execl(self.c_str(), self.c_str(), "--gtest_filter=ScriptLanguageExtensionTest.ABareLanguageReportsEachRequiredHookOnceAndAnswersItsDefault", static_cast<char *>(nullptr));
		_exit(127);
	}
	int status = 0;
	ASSERT_EQ(waitpid(pid, &status, 0), pid);
	ASSERT_TRUE(WIFEXITED(status));
	EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are printed above";
}

namespace test_script_language_extension {

void check_bare_language_reports(ScriptLanguageExtension *language) {
	language->set_script_instance(nullptr);
	ErrorCapture capture;
	EXPECT_EQ(language->get_name(), "");
	EXPECT_EQ(language->get_name(), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_vnvirtual__get_name_call");
	EXPECT_EQ(capture.reports[0].error, "Required virtual method ScriptLanguageExtension::_get_name must be overridden before calling.");
	EXPECT_NE(capture.reports[0].file.find("core/object/script_language_extension.h"), std::string::npos);

	// Optional hooks fall back silently.
	EXPECT_TRUE(language->get_doc_comment_delimiters().is_empty());
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_EQ(capture.count(), 1u);

	// Nobody opening a script is a failure; the text is emptied every time.
	EXPECT_EQ(language->open_in_external_editor(Ref<Script>(), 1, 2), ERR_UNAVAILABLE);
	String code = "x";
	language->auto_indent_code(code, 0, 1);
	EXPECT_EQ(code, "");
	code = "y";
	language->auto_indent_code(code, 0, 1);
	EXPECT_EQ(code, "");
	EXPECT_EQ(language->profiling_get_frame_data(nullptr, 0), 0);
	EXPECT_EQ(capture.count(), 4u);
}

} // namespace test_script_language_extension

TEST_F(ScriptLanguageExtensionTest, ScriptAnswersAreConvertedToTheOperationsTypes) {
	answer("_get_type", 42);
	answer("_get_reserved_words", array({"if", "while"}));
	answer("_find_function", "7");
	answer("_debug_get_stack_level_line", 7.9);
	answer("_is_control_flow_keyword", "yes");
	answer("_auto_indent_code", 42);
	answer("_preferred_file_name_casing", 4);
	EXPECT_EQ(language->get_type(), "42");
	EXPECT_EQ(language->get_reserved_words(), (Vector<String>{"if", "while"}));
	EXPECT_EQ(language->find_function("f", "code"), 7);
	EXPECT_EQ(language->debug_get_stack_level_line(0), 7);
	EXPECT_TRUE(language->is_control_flow_keyword("if"));
	EXPECT_EQ(script->call_args[4], (Vector<Variant>{"if"}));
	String code = "text";
	language->auto_indent_code(code, 2, 5);
	EXPECT_EQ(code, "42");
	EXPECT_EQ(script->call_args[5], (Vector<Variant>{"text", 2, 5}));
	EXPECT_EQ(language->preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_CAMEL_CASE);
}

TEST_F(ScriptLanguageExtensionTest, NativePointersFromAScriptAreRefusedButAnExtensionsArePassedOn) {
	answer("_debug_get_stack_level_instance", int64_t(0x1234));
	ErrorCapture capture;
	EXPECT_EQ(language->debug_get_stack_level_instance(0), nullptr);
	EXPECT_EQ(capture.count(), 1u);

	language->set_script_instance(nullptr);
	ObjectExtension extension;
	extension.get_virtual_by_hash = &TestLanguageExtension::by_hash;
	int native_instance = 0;
	language->_set_extension(&extension, &native_instance);
	EXPECT_EQ(static_cast<void *>(language->debug_get_stack_level_instance(0)), static_cast<void *>(&native_instance));
	EXPECT_EQ(language->get_name(), "FromExtension");
}

TEST_F(ScriptLanguageExtensionTest, ProfilingCountsClampToTheBufferGiven) {
	language->set_script_instance(nullptr);
	ObjectExtension extension;
	extension.get_virtual_by_hash = &TestLanguageExtension::by_hash;
	language->_set_extension(&extension, nullptr);
	ScriptLanguageExtensionProfilingInfo records[4];
	struct Case {
		int64_t reported;
		int max;
		int expected;
	};
	const Case cases[] = {{3, 4, 3}, {100, 4, 4}, {-5, 4, 0}, {2, 0, 0}};
	for (const Case &c : cases) {
		TestLanguageExtension::reported_count = c.reported;
		EXPECT_EQ(language->profiling_get_accumulated_data(records, c.max), c.expected) << c.reported;
		EXPECT_EQ(language->profiling_get_frame_data(records, c.max), c.expected) << c.reported;
		EXPECT_EQ(TestLanguageExtension::seen_max, c.max);
	}
}

TEST_F(ScriptLanguageExtensionTest, TemplatesWithoutAKeyAreReportedAndDropped) {
	const Dictionary full = dict({{"inherit", "Node"}, {"name", "a"}, {"description", "d"}, {"content", "c"}, {"id", 3}, {"origin", 1}});
	Dictionary partial = full.duplicate();
	partial.erase("origin");
	Dictionary second = full.duplicate();
	second["name"] = "b";
	answer("_get_built_in_templates", array({full, partial, second}));
	ErrorCapture capture;
	const Vector<ScriptLanguage::ScriptTemplate> templates = language->get_built_in_templates("Node");
	ASSERT_EQ(templates.size(), 2);
	EXPECT_EQ(templates[0].inherit, "Node");
	EXPECT_EQ(templates[0].id, 3);
	EXPECT_EQ(templates[0].origin, 1);
	EXPECT_EQ(templates[1].name, "b");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "get_built_in_templates");
	EXPECT_EQ(first_error(capture), "Condition \"!d.has(\"origin\")\" is true. Continuing.");
}

TEST_F(ScriptLanguageExtensionTest, ValidationFillsOnlyTheOutputsItIsGiven) {
	struct Case {
		Dictionary reply;
		bool valid;
		int functions, errors, warnings, safe_lines;
		int reports;
	};
	const Dictionary error_without_path = dict({{"line", 2}, {"column", 3}, {"message", "bad"}});
	const Dictionary error_without_message = dict({{"line", 2}, {"column", 3}});
	const Dictionary warning = dict({{"start_line", 1}, {"end_line", 2}, {"code", 5}, {"string_code", "W"}, {"message", "m"}});
	const Case cases[] = {
	    {dict({{"valid", true}}), true, 0, 0, 0, 0, 0},
	    {dict({{"errors", array({error_without_path})}}), false, 0, 0, 0, 0, 0},
	    {dict({{"valid", 0}}), false, 0, 0, 0, 0, 0},
	    {dict({{"valid", "yes"}}), true, 0, 0, 0, 0, 0},
	    {dict({{"valid", true}, {"functions", array({"f", "g"})}, {"errors", array({error_without_path, error_without_message, 7})}, {"warnings", array({warning})}, {"safe_lines", array({3, 4})}}), true, 2, 1, 1, 2, 2},
	};
	for (const Case &c : cases) {
		script->answers.clear();
		answer("_validate", c.reply);
		List<String> functions;
		List<ScriptLanguage::ScriptError> errors;
		List<ScriptLanguage::ScriptWarning> warnings;
		HashMap<int, bool> safe_lines;
		ErrorCapture capture;
		EXPECT_EQ(language->validate("code", "res://a", &functions, &errors, &warnings, &safe_lines), c.valid);
		EXPECT_EQ(functions.size(), c.functions);
		EXPECT_EQ(errors.size(), c.errors);
		EXPECT_EQ(warnings.size(), c.warnings);
		EXPECT_EQ(safe_lines.size(), uint32_t(c.safe_lines));
		EXPECT_EQ(int(capture.count()), c.reports);
		if (c.errors == 1) {
			EXPECT_EQ(errors.front()->get().path, "");
			EXPECT_EQ(errors.front()->get().column, 3);
			EXPECT_EQ(warnings.front()->get().string_code, "W");
			EXPECT_EQ(capture.reports[0].error, "Condition \"!err.has(\"message\")\" is true. Continuing.");
			EXPECT_EQ(capture.reports[1].error, "Condition \"!err.has(\"line\")\" is true. Continuing.");
		}
	}
	// The hook learns which outputs are wanted.
	script->answers.clear();
	answer("_validate", dict({{"valid", true}}));
	List<String> functions;
	language->validate("code", "p", &functions);
	EXPECT_EQ(script->call_args[script->call_args.size() - 1], (Vector<Variant>{"code", "p", true, false, false, false}));
}

TEST_F(ScriptLanguageExtensionTest, CompletionOptionsAreConvertedOneByOne) {
	const Dictionary good = dict({{"kind", 1}, {"display", "d"}, {"insert_text", "i"}, {"font_color", Color(1, 0, 0)}, {"icon", 5}, {"default_value", 2}, {"location", 512}, {"matches", array({0, 3, 5, 2})}});
	Dictionary odd = good.duplicate();
	odd["matches"] = array({1, 2, 3});
	Dictionary no_icon = good.duplicate();
	no_icon.erase("icon");
	Dictionary no_matches = good.duplicate();
	no_matches["matches"] = Array();
	no_matches["display"] = "last";
	answer("_complete_code", dict({{"result", 31}, {"force", true}, {"call_hint", "hint"}, {"options", array({good, no_icon, odd, no_matches})}}));

	List<ScriptLanguage::CodeCompletionOption> options;
	options.push_back(ScriptLanguage::CodeCompletionOption());
	bool force = false;
	String hint;
	ErrorCapture capture;
	EXPECT_EQ(int(language->complete_code("c", "p", nullptr, &options, force, hint)), 31);
	EXPECT_TRUE(force);
	EXPECT_EQ(hint, "hint");
	ASSERT_EQ(options.size(), 3);
	const ScriptLanguage::CodeCompletionOption &first = options.front()->next()->get();
	const ScriptLanguage::CodeCompletionOption &last = options.back()->get();
	EXPECT_EQ(first.kind, 1);
	EXPECT_EQ(first.location, 512);
	EXPECT_TRUE(first.icon.is_null());
	EXPECT_EQ(first.font_color, Color(1, 0, 0));
	ASSERT_EQ(first.matches.size(), 2);
	EXPECT_EQ(first.matches[1], std::make_pair(5, 2));
	EXPECT_EQ(last.display, "last");
	EXPECT_TRUE(last.matches.is_empty());
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"!op.has(\"icon\")\" is true. Continuing.", "Condition \"matches.size() & 1\" is true. Continuing."}));
}

TEST_F(ScriptLanguageExtensionTest, CompletionWithoutRequiredKeys) {
	struct Case {
		Dictionary reply;
		Error result;
		bool force;
		const char *report;
	};
	const Case cases[] = {
	    {dict({{"result", 0}, {"force", false}, {"call_hint", ""}}), OK, false, nullptr},
	    {dict({{"force", true}, {"call_hint", ""}}), ERR_UNAVAILABLE, true, nullptr},
	    {dict({{"result", 0}, {"call_hint", ""}}), ERR_UNAVAILABLE, true, "Condition \"!ret.has(\"force\")\" is true. Returning: ERR_UNAVAILABLE"},
	    {dict({{"result", 0}, {"force", false}}), ERR_UNAVAILABLE, false, "Condition \"!ret.has(\"call_hint\")\" is true. Returning: ERR_UNAVAILABLE"},
	};
	for (const Case &c : cases) {
		script->answers.clear();
		answer("_complete_code", c.reply);
		bool force = true;
		String hint = "kept";
		ErrorCapture capture;
		EXPECT_EQ(language->complete_code("c", "p", nullptr, nullptr, force, hint), c.result);
		EXPECT_EQ(force, c.force);
		EXPECT_EQ(first_error(capture), c.report ? c.report : "");
	}
}

TEST_F(ScriptLanguageExtensionTest, LookupFillsEveryFieldOrFailsWithoutTouchingTheRecord) {
	answer("_lookup_code", dict({{"result", 0}, {"type", 1}}));
	ScriptLanguage::SymbolLookupResult result;
	result.class_name = "old";
	result.location = 9;
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), OK);
	EXPECT_EQ(result.type, 1);
	EXPECT_EQ(result.class_name, "");
	EXPECT_FALSE(result.is_deprecated);
	EXPECT_TRUE(result.script.is_null());
	EXPECT_EQ(result.location, -1);

	script->answers.clear();
	answer("_lookup_code", dict({{"result", 0}, {"class_name", "new"}}));
	result.class_name = "kept";
	ErrorCapture capture;
	EXPECT_EQ(language->lookup_code("c", "s", "p", nullptr, result), ERR_UNAVAILABLE);
	EXPECT_EQ(result.class_name, "kept");
	EXPECT_EQ(first_error(capture), "Condition \"!ret.has(\"type\")\" is true. Returning: ERR_UNAVAILABLE");
}

TEST_F(ScriptLanguageExtensionTest, DebuggerListsAppendNamesAndValuesIndependently) {
	answer("_debug_get_stack_level_locals", dict({{"locals", array({"a", "b"})}, {"values", array({1})}}));
	answer("_debug_get_globals", dict({{"values", array({5})}}));
	answer("_debug_get_stack_level_members", array({1, 2}));
	List<String> names;
	List<Variant> values;
	language->debug_get_stack_level_locals(0, &names, &values);
	EXPECT_EQ(names.size(), 2);
	EXPECT_EQ(values.size(), 1);
	language->debug_get_stack_level_locals(0, &names, nullptr);
	EXPECT_EQ(names.size(), 4);
	language->debug_get_globals(&names, &values);
	EXPECT_EQ(names.size(), 4);
	EXPECT_EQ(values.size(), 2);
	ErrorCapture capture;
	language->debug_get_stack_level_members(0, &names, &values);
	EXPECT_EQ(names.size(), 4);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(script->call_args[0], (Vector<Variant>{0, -1, -1}));
}

TEST_F(ScriptLanguageExtensionTest, StackFramesWithoutAKeyAreReportedAndDropped) {
	answer("_debug_get_current_stack_info", array({dict({{"file", "a"}, {"func", "f"}, {"line", 3}}), dict({{"file", "b"}})}));
	ErrorCapture capture;
	const Vector<ScriptLanguage::StackFrameInfo> frames = language->debug_get_current_stack_info();
	ASSERT_EQ(frames.size(), 1);
	EXPECT_EQ(frames[0].file, "a");
	EXPECT_EQ(frames[0].func, "f");
	EXPECT_EQ(frames[0].line, 3);
	EXPECT_EQ(first_error(capture), "Condition \"!d.has(\"func\")\" is true. Continuing.");
}

TEST_F(ScriptLanguageExtensionTest, PublicConstantsAreReadAsASequence) {
	struct Case {
		Dictionary reply;
		std::vector<std::string> names;
		int reports;
	};
	const Case cases[] = {
	    {dict({{0, dict({{"name", "PI"}, {"value", 3.14}})}, {1, dict({{"name", "TAU"}, {"value", 6.28}})}}), {"PI", "TAU"}, 0},
	    {dict({{"PI", 3.14}}), {}, 1},
	    {dict({{0, dict({{"name", "A"}})}, {1, dict({{"name", "B"}, {"value", 2}})}}), {"B"}, 1},
	};
	for (const Case &c : cases) {
		script->answers.clear();
		answer("_get_public_constants", c.reply);
		List<ScriptLanguage::NamedValue> constants;
		ErrorCapture capture;
		language->get_public_constants(&constants);
		std::vector<std::string> names;
		for (const ScriptLanguage::NamedValue &constant : constants) {
			names.push_back(constant.name.utf8().get_data());
		}
		EXPECT_EQ(names, c.names);
		EXPECT_EQ(int(capture.count()), c.reports);
	}
}

TEST_F(ScriptLanguageExtensionTest, PublicFunctionsAndGlobalClassNames) {
	answer("_get_public_functions", array({dict({{"name", "f"}, {"args", array({dict({{"name", "x"}, {"type", int(Variant::INT)}})})}})}));
	answer("_get_global_class_name", dict({{"name", "Player"}, {"is_tool", 1}}));
	answer("_get_recognized_extensions", PackedStringArray());
	List<MethodInfo> functions;
	language->get_public_functions(&functions);
	ASSERT_EQ(functions.size(), 1);
	EXPECT_EQ(functions.front()->get().name, "f");
	EXPECT_EQ(functions.front()->get().arguments[0].type, Variant::INT);

	String base = "base", icon = "icon";
	bool is_abstract = true, is_tool = false;
	EXPECT_EQ(language->get_global_class_name("res://p", &base, &icon, &is_abstract, &is_tool), "Player");
	EXPECT_TRUE(is_tool);
	EXPECT_EQ(base, "base");
	EXPECT_EQ(icon, "icon");
	EXPECT_TRUE(is_abstract);

	List<String> extensions;
	extensions.push_back("kept");
	language->get_recognized_extensions(&extensions);
	EXPECT_EQ(extensions.size(), 1);

	script->answers.clear();
	answer("_get_global_class_name", dict({{"base_type", "Node"}}));
	EXPECT_EQ(language->get_global_class_name("res://p", &base), "");
	EXPECT_EQ(base, "base");
}

TEST_F(ScriptLanguageExtensionTest, CreateScriptKeepsOnlyScripts) {
	Object *other = memnew(Object);
	answer("_create_script", other);
	EXPECT_EQ(language->create_script(), nullptr);
	memdelete(other);
}

TEST_F(ScriptLanguageExtensionTest, BacktracesCaptureVariablesAndFormatTheStack) {
	answer("_get_name", "MyLang");
	answer("_debug_get_current_stack_info", array({dict({{"file", "res://a.vn"}, {"func", "_ready"}, {"line", 7}}), dict({{"file", ""}, {"func", "update"}, {"line", 9}})}));
	answer("_debug_get_globals", dict({{"globals", array({"g"})}, {"values", array({1, 2})}}));
	answer("_debug_get_stack_level_locals", dict({{"locals", array({"l"})}, {"values", array({"v"})}}));
	answer("_debug_get_stack_level_members", dict({{"members", array({"m", "n"})}, {"values", array({3})}}));

	const Ref<ScriptBacktrace> with = memnew(ScriptBacktrace(language, true));
	EXPECT_EQ(with->format(), "MyLang backtrace (most recent call first):\n    [0] _ready (res://a.vn:7)\n    [1] update");
	EXPECT_EQ(with->format(2, 0), "  MyLang backtrace (most recent call first):\n  [0] _ready (res://a.vn:7)\n  [1] update");
	EXPECT_EQ(with->get_global_variable_count(), 1);
	EXPECT_EQ(with->get_global_variable_value(0), Variant(1));
	EXPECT_EQ(with->get_local_variable_name(1, 0), "l");
	EXPECT_EQ(with->get_member_variable_count(0), 2);
	EXPECT_EQ(with->get_member_variable_value(0, 1), Variant());

	ErrorCapture capture;
	EXPECT_EQ(with->get_local_variable_value(0, 5), Variant(String()));
	EXPECT_EQ(with->get_frame_line(-1), -1);
	EXPECT_EQ(with->get_frame_function(2), "");
	EXPECT_EQ(capture.count(), 3u);

	const Ref<ScriptBacktrace> without = memnew(ScriptBacktrace(language, false));
	EXPECT_EQ(without->get_frame_count(), 2);
	EXPECT_EQ(without->get_global_variable_count(), 0);
	EXPECT_EQ(without->get_local_variable_count(0), 0);

	const Ref<ScriptBacktrace> empty = memnew(ScriptBacktrace);
	EXPECT_TRUE(empty->is_empty());
	EXPECT_EQ(empty->format(), "");
	EXPECT_EQ(empty->to_string(), "");
}

TEST(ScriptLanguageExtensionClass, RegistersItsEnumsAndAnswersItsClassChain) {
	ScriptLanguageExtension::initialize_class();
	EXPECT_TRUE(ClassDB::is_parent_class("ScriptLanguageExtension", "ScriptLanguage"));
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "LOCATION_OTHER"), 1024);
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguageExtension", "CODE_COMPLETION_KIND_MAX"), 10);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("ScriptLanguageExtension", "LOOKUP_RESULT_LOCAL_VARIABLE"), StringName("LookupResultType"));
	EXPECT_EQ(ClassDB::get_integer_constant("ScriptLanguage", "SCRIPT_NAME_CASING_KEBAB_CASE"), 3);
	ScriptLanguageExtension *language = memnew(ScriptLanguageExtension);
	EXPECT_TRUE(language->is_class("ScriptLanguage"));
	EXPECT_TRUE(language->is_class("Object"));
	memdelete(language);
}

// --- ScriptExtension ----------------------------------------------------------------

namespace test_script_language_extension {

class ScriptExtensionTest : public ::testing::Test {
protected:
	Ref<ScriptExtension> script_resource;
	StubScriptInstance *script = nullptr;

	void SetUp() override {
		script_resource = Ref<ScriptExtension>(memnew(ScriptExtension));
		script = memnew(StubScriptInstance);
		script_resource->set_script_instance(script);
	}
	void answer(const char *p_hook, const Variant &p_result) {
		script->answers.push_back({StringName(p_hook), p_result});
	}
};

} // namespace test_script_language_extension

TEST_F(ScriptExtensionTest, ABareScriptReportsRequiredHooksOnceAndFailsToReload) {
	script_resource->set_script_instance(nullptr);
	ErrorCapture capture;
	EXPECT_FALSE(script_resource->can_instantiate());
	EXPECT_FALSE(script_resource->can_instantiate());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Required virtual method ScriptExtension::_can_instantiate must be overridden before calling.");
	// Optional hooks are silent.
	script_resource->placeholder_erased(nullptr);
	EXPECT_FALSE(script_resource->is_abstract());
	EXPECT_EQ(capture.count(), 1u);
	// Nobody reloading is not success.
	EXPECT_EQ(script_resource->reload(), ERR_UNAVAILABLE);
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_TRUE(script_resource->is_class("Resource"));
	EXPECT_TRUE(script_resource->is_class("RefCounted"));
	// Scripts see a "Script"; the type record keeps its own name.
	EXPECT_EQ(script_resource->get_class(), "Script");
	Callable::CallError call_error;
	EXPECT_EQ(script_resource->callp("get_class", nullptr, 0, call_error), Variant("Script"));
	EXPECT_EQ(call_error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(script_resource->get_class_name(), StringName("ScriptExtension"));
}

TEST_F(ScriptExtensionTest, MethodArgumentCountsFallBackToTheMethodDescription) {
	answer("_get_script_method_argument_count", 3);
	bool valid = false;
	EXPECT_EQ(script_resource->get_script_method_argument_count("f", &valid), 3);
	EXPECT_TRUE(valid);

	script->answers.clear();
	answer("_get_script_method_argument_count", "3");
	answer("_get_method_info", dict({{"name", "f"}, {"args", array({Dictionary(), Dictionary()})}}));
	valid = false;
	EXPECT_EQ(script_resource->get_script_method_argument_count("f", &valid), 2);
	EXPECT_TRUE(valid);

	script->answers.clear();
	answer("_get_script_method_argument_count", Variant());
	answer("_get_method_info", 5);
	EXPECT_EQ(script_resource->get_script_method_argument_count("f", &valid), 0);
	EXPECT_FALSE(valid);
}

TEST_F(ScriptExtensionTest, DefaultValuesAskTheSecondHookOnlyAfterTheFirstSaysYes) {
	answer("_has_property_default_value", false);
	Variant value = 7;
	EXPECT_FALSE(script_resource->get_property_default_value("p", value));
	EXPECT_EQ(value, Variant(7));
	EXPECT_EQ(script->calls.size(), 1);

	script->answers.clear();
	answer("_has_property_default_value", true);
	answer("_get_property_default_value", "d");
	EXPECT_TRUE(script_resource->get_property_default_value("p", value));
	EXPECT_EQ(value, Variant("d"));
}

TEST_F(ScriptExtensionTest, ListsMapsAndSetsAreAppendedTo) {
	answer("_get_constants", dict({{"A", 1}, {"B", 2}, {5, 3}}));
	answer("_get_script_method_list", array({dict({{"name", "m"}}), 4}));
	answer("_get_members", array({"x", StringName("y")}));
	HashMap<StringName, Variant> constants;
	constants["A"] = 0;
	script_resource->get_constants(&constants);
	EXPECT_EQ(constants.size(), 3u);
	EXPECT_EQ(constants["A"], Variant(1));
	EXPECT_EQ(constants[StringName()], Variant(3));

	List<MethodInfo> methods;
	methods.push_back(MethodInfo("first"));
	script_resource->get_script_method_list(&methods);
	ASSERT_EQ(methods.size(), 3);
	EXPECT_EQ(methods.front()->next()->get().name, "m");
	EXPECT_EQ(methods.back()->get().name, "");

	HashMap<StringName, bool> members;
	script_resource->get_members(&members);
	EXPECT_TRUE(members.has("x"));
	EXPECT_TRUE(members.has("y"));
}

TEST_F(ScriptExtensionTest, AScriptCannotHandBackAnInstancePointer) {
	answer("_instance_create", int64_t(0x4000));
	answer("_get_language", memnew(Object));
	ErrorCapture capture;
	EXPECT_EQ(script_resource->instance_create(nullptr), nullptr);
	EXPECT_EQ(capture.count(), 1u);
	Object *not_a_language = script->answers[1].result;
	EXPECT_EQ(script_resource->get_language(), nullptr);
	memdelete(not_a_language);
}

TEST(ScriptBacktraceClass, OffersItsReadersToScripts) {
	ScriptBacktrace::initialize_class();
	EXPECT_TRUE(ClassDB::is_parent_class("ScriptBacktrace", "RefCounted"));
	for (const char *method : {"get_language_name", "is_empty", "get_frame_line", "get_member_variable_value", "format"}) {
		EXPECT_TRUE(ClassDB::has_method("ScriptBacktrace", method)) << method;
	}
	const Ref<ScriptBacktrace> empty = memnew(ScriptBacktrace);
	Callable::CallError error;
	const Variant text = empty->callp("format", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(text, Variant(String()));
}
