#include "modules/regex/regex.h"

#include "core/extension/module_initialization.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "modules/regex/register_types.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_regex {

class RegExTest : public ::testing::Test {
protected:
	void SetUp() override {
		initialize_regex_module(MODULE_INITIALIZATION_LEVEL_SCENE);
	}
};

// The one report of a failed compile: where it comes from, and a text made
// of the error offset, ": " and PCRE2's message.
void expect_compile_report(const ErrorCapture &p_capture, const char *p_offset, const char *p_message_part) {
	ASSERT_EQ(p_capture.count(), 1u);
	const ErrorReport &report = p_capture.reports[0];
	EXPECT_EQ(report.function, "compile");
	EXPECT_EQ(report.file, "modules/regex/regex");
	EXPECT_EQ(report.line, 200);
	EXPECT_EQ(report.error.rfind(std::string(p_offset) + ": ", 0), 0u) << report.error;
	EXPECT_NE(report.error.find(p_message_part), std::string::npos) << report.error;
}

Variant call_bind(MethodBind *p_bind, Object *p_object, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> args = pointers_to(p_args);
	Callable::CallError ce;
	const Variant result = p_bind->call(p_object, args.data(), int(args.size()), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	return result;
}

// The one-argument form of a bound method.
MethodBind *compat_bind(const char *p_name) {
	MethodBind *current = ClassDB::get_method("RegEx", p_name);
	if (current == nullptr) {
		return nullptr;
	}
	MethodInfo older = method_info_from_bind(current);
	older.arguments.resize(1);
	older.default_arguments.clear();
	return ClassDB::get_method_with_compatibility("RegEx", p_name, older.get_compatibility_hash());
}

} // namespace test_regex

using namespace test_regex;

TEST_F(RegExTest, ANewObjectHasNoPatternAndNoCode) {
	Ref<RegEx> regex = Ref<RegEx>::instantiate();
	EXPECT_FALSE(regex->is_valid());
	EXPECT_EQ(regex->get_pattern(), "");
}

TEST_F(RegExTest, CreateFromStringKeepsThePatternWhetherItCompiles) {
	const struct {
		const char *pattern;
		bool valid;
	} cases[] = {
	    {"", true},
	    {"a+b", true},
	    {"(?<x>a)|(?<x>b)", true}, // duplicate names are allowed
	    {"\u00e9\U0001F600+", true},
	    {"(abc", false},
	    {"a{2,1}", false},
	    {"[z-a]", false},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		Ref<RegEx> regex = RegEx::create_from_string(String::utf8(c.pattern), false);
		ASSERT_TRUE(regex.is_valid()) << c.pattern;
		EXPECT_EQ(regex->is_valid(), c.valid) << c.pattern;
		EXPECT_EQ(regex->get_pattern(), String::utf8(c.pattern)) << c.pattern;
		EXPECT_EQ(regex->get_reference_count(), 1) << c.pattern;
		EXPECT_EQ(capture.count(), 0u) << c.pattern;
	}
}

TEST_F(RegExTest, AFailedCompileReportsOffsetAndMessageWhenAsked) {
	ErrorCapture capture;
	Ref<RegEx> regex = RegEx::create_from_string("(abc");
	ASSERT_TRUE(regex.is_valid());
	EXPECT_FALSE(regex->is_valid());
	expect_compile_report(capture, "4", "missing closing parenthesis");
}

TEST_F(RegExTest, RecompilingDropsTheEarlierCode) {
	Ref<RegEx> regex = RegEx::create_from_string("a");
	ASSERT_TRUE(regex->is_valid());
	{
		ErrorCapture capture;
		EXPECT_EQ(regex->compile("b)", false), FAILED);
		EXPECT_FALSE(regex->is_valid());
		EXPECT_EQ(regex->get_pattern(), "b)");
		EXPECT_EQ(capture.count(), 0u);
	}
	EXPECT_EQ(regex->compile("c"), OK);
	EXPECT_TRUE(regex->is_valid());
	EXPECT_EQ(regex->get_pattern(), "c");
}

TEST_F(RegExTest, BindsBothFormsOfEachEntryPoint) {
	MethodBind *create = ClassDB::get_method("RegEx", "create_from_string");
	MethodBind *compile = ClassDB::get_method("RegEx", "compile");
	ASSERT_NE(create, nullptr);
	ASSERT_NE(compile, nullptr);
	EXPECT_TRUE(create->is_static());
	EXPECT_FALSE(compile->is_static());
	for (MethodBind *bind : {create, compile}) {
		EXPECT_EQ(bind->get_argument_count(), 2);
		ASSERT_EQ(bind->get_default_argument_count(), 1);
		EXPECT_EQ(bind->get_default_args()[0], Variant(true));
	}

	MethodBind *create_compat = compat_bind("create_from_string");
	MethodBind *compile_compat = compat_bind("compile");
	ASSERT_NE(create_compat, nullptr);
	ASSERT_NE(compile_compat, nullptr);
	EXPECT_NE(create_compat, create);
	EXPECT_NE(compile_compat, compile);
	EXPECT_TRUE(create_compat->is_static());
	EXPECT_EQ(create_compat->get_argument_count(), 1);
	EXPECT_EQ(create_compat->get_default_argument_count(), 0);
	EXPECT_EQ(compile_compat->get_default_argument_count(), 0);

	// The one-argument forms always report a bad pattern.
	{
		ErrorCapture capture;
		const Ref<RegEx> made = call_bind(create_compat, nullptr, {"x("});
		ASSERT_TRUE(made.is_valid());
		EXPECT_FALSE(made->is_valid());
		EXPECT_EQ(made->get_pattern(), "x(");
		expect_compile_report(capture, "2", "missing closing parenthesis");
	}
	Ref<RegEx> regex = RegEx::create_from_string("ok");
	{
		ErrorCapture capture;
		EXPECT_EQ(int(call_bind(compile_compat, regex.ptr(), {"["})), int(FAILED));
		EXPECT_FALSE(regex->is_valid());
		expect_compile_report(capture, "1", "missing terminating ]");
	}
	EXPECT_EQ(int(call_bind(compile_compat, regex.ptr(), {"d+"})), int(OK));
	EXPECT_TRUE(regex->is_valid());
	EXPECT_EQ(regex->get_pattern(), "d+");
}
