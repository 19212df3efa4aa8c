#include "core/variant/variant.h"

#include "tests/core/object/test_objects.h"
#include "tests/core/variant/test_variant_op_forms.h"

#include <gtest/gtest.h>

namespace test_variant_op_format {

using namespace variant_op_forms;

const char *const NOT_ALL_CONVERTED = "not all arguments converted during string formatting";
const char *const NOT_ENOUGH = "not enough arguments for format string";

// A format on the left (a String or a StringName) and the values on the right.
struct Case {
	Variant format, values;
	String text;
};

// Successful formatting: the same String from every form.
void expect_formatted(std::initializer_list<Case> p_cases) {
	for (const Case &c : p_cases) {
		expect_all_forms(Variant::OP_MODULE, c.format, c.values, c.text);
	}
}

// A formatting error: the general form leaves the error text with the flag
// cleared; the validated and raw forms, having no flag, keep the format's
// text and report.
void expect_formatting_error(const Variant &p_format, const Variant &p_values, const String &p_error) {
	SCOPED_TRACE(describe(Variant::OP_MODULE, p_format, p_values));
	expect_failure(Variant::OP_MODULE, p_format, p_values, p_error);

	const struct {
		const char *function;
		Variant (*form)(Variant::Operator, const Variant &, const Variant &);
	} forms[] = {{"validated_evaluate", validated}, {"ptr_evaluate", pointer}};
	for (const auto &f : forms) {
		ErrorCapture capture;
		const Variant kept = f.form(Variant::OP_MODULE, p_format, p_values);
		EXPECT_EQ(kept.get_type(), Variant::STRING) << f.function;
		EXPECT_EQ(String(kept), String(p_format)) << f.function;
		ASSERT_EQ(capture.count(), 1u) << f.function;
		EXPECT_EQ(capture.reports[0].function, f.function);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, ("String formatting error: " + p_error + ".").utf8().get_data());
	}
}

TEST(VariantOpFormatTest, AnArraySuppliesItsElementsAnyOtherValueItself) {
	expect_formatted({
	    {"", Array(), ""},
	    {"plain", Array(), "plain"},
	    {"%d-%d", Array({1, 2}), "1-2"},
	    {"%s", 5, "5"},
	    {"%s", "text", "text"},
	    {"%s", StringName("name"), "name"},
	    {"%s", Array({Array({1, 2})}), "[1, 2]"},
	    {"%s", PackedInt32Array({1, 2}), "[1, 2]"},
	    {"%s", Vector2i(1, 2), "(1, 2)"},
	    {"%s|%s", Array({true, Variant()}), String("true|") + Variant().stringify()},
	    {"%s", Variant(), Variant().stringify()},
	    {StringName("%d%%"), 50, "50%"},
	    {StringName("plain"), Array(), "plain"},
	    {StringName(), Array(), ""},
	});
	Dictionary dictionary;
	dictionary["k"] = 1;
	expect_formatted({{"%s", dictionary, Variant(dictionary).stringify()}});
}

TEST(VariantOpFormatTest, FormattingErrorsDifferByForm) {
	expect_formatting_error("plain", Variant(), NOT_ALL_CONVERTED);
	expect_formatting_error("plain", 1, NOT_ALL_CONVERTED);
	expect_formatting_error("%s", Array({1, 2}), NOT_ALL_CONVERTED);
	expect_formatting_error("%s", Array(), NOT_ENOUGH);
	expect_formatting_error("%s %s", 5, NOT_ENOUGH);
	expect_formatting_error("%s %s", Dictionary(), NOT_ENOUGH);
	expect_formatting_error("abc %", Array(), "incomplete format");
	expect_formatting_error("", 1, NOT_ALL_CONVERTED);
	expect_formatting_error(StringName(), Variant(), NOT_ALL_CONVERTED);
	expect_formatting_error(StringName("plain"), 1, NOT_ALL_CONVERTED);
	expect_formatting_error(StringName("%s %s"), StringName("one"), NOT_ENOUGH);
}

TEST(VariantOpFormatTest, NamesFormatLikeTheirText) {
	const String text("%s:%s");
	for (const Variant &values : {Variant(Array({1, "a"})), Variant(Array({Vector2(), PackedByteArray()}))}) {
		const Variant from_string = general(Variant::OP_MODULE, text, values).value;
		EXPECT_EQ(general(Variant::OP_MODULE, StringName(text), values).value, from_string);
		EXPECT_EQ(general(Variant::OP_MODULE, StringName("%s:%s"), values).value, from_string);
	}
}

TEST(VariantOpFormatTest, TheResultMayBeAnOperand) {
	Variant format = StringName("<%s>");
	bool valid = false;
	Variant::evaluate(Variant::OP_MODULE, format, 7, format, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(format, Variant("<7>"));

	Variant values = Array({"x"});
	Variant::evaluate(Variant::OP_MODULE, "[%s]", values, values, valid);
	EXPECT_EQ(values, Variant("[x]"));

	String in_place("%s!");
	const int64_t number = 3;
	Variant::get_ptr_operator_evaluator(Variant::OP_MODULE, Variant::STRING, Variant::INT)(&in_place, &number, &in_place);
	EXPECT_EQ(in_place, "3!");
}

TEST(VariantOpFormatTest, AFreedObjectFormatsLikeTheNullObject) {
	const Variant null_text = general(Variant::OP_MODULE, "%s", Variant(static_cast<Object *>(nullptr))).value;
	TestNode *node = memnew(TestNode);
	const Variant object = node;
	const Outcome live = general(Variant::OP_MODULE, "%s", object);
	EXPECT_TRUE(live.valid);
	EXPECT_NE(live.value, null_text);
	memdelete(node);
	EXPECT_EQ(general(Variant::OP_MODULE, "%s", object).value, null_text);
	EXPECT_EQ(validated(Variant::OP_MODULE, StringName("%s"), object), null_text);
}

} // namespace test_variant_op_format
