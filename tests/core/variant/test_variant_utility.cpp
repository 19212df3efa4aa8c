#include "core/variant/variant_utility.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace test_variant_utility {

struct CallResult {
	Variant ret;
	Callable::CallError error;
};

CallResult call(const char *p_name, std::initializer_list<Variant> p_args) {
	std::vector<const Variant *> argp = pointers_to(p_args);
	CallResult result;
	result.ret = String("untouched");
	Variant::call_utility_function(p_name, &result.ret, argp.data(), int(argp.size()), result.error);
	return result;
}

TEST(VariantUtilityTest, QueriesAnswerUnknownNamesNeutrally) {
	EXPECT_FALSE(Variant::has_utility_function("no_such_function"));
	EXPECT_FALSE(Variant::is_utility_function_vararg("no_such_function"));
	EXPECT_EQ(Variant::get_utility_function_argument_count("no_such_function"), 0);

	Callable::CallError error;
	error.argument = 7;
	error.expected = 7;
	Variant ret = 5;
	Variant::call_utility_function("no_such_function", &ret, nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(error.argument, 0);
	EXPECT_EQ(error.expected, 0);
	EXPECT_EQ(int(ret), 5);
}

TEST(VariantUtilityTest, RegistrationRecordsCountsAndVarargs) {
	struct Case {
		const char *name;
		int argcount;
		bool vararg;
	} cases[] = {
	    {"sin", 1, false},
	    {"pow", 2, false},
	    {"abs", 1, false},
	    {"max", 2, true},
	    {"min", 2, true},
	    {"str", 1, true},
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(Variant::has_utility_function(c.name)) << c.name;
		EXPECT_EQ(Variant::get_utility_function_argument_count(c.name), c.argcount) << c.name;
		EXPECT_EQ(Variant::is_utility_function_vararg(c.name), c.vararg) << c.name;
	}
}

TEST(VariantUtilityTest, FixedCountsAreCheckedBeforeTheCall) {
	CallResult none = call("sin", {});
	EXPECT_EQ(none.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(none.error.expected, 1);
	EXPECT_EQ(String(none.ret), "untouched");

	CallResult two = call("sin", {1, 2});
	EXPECT_EQ(two.error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_EQ(two.error.expected, 1);
	EXPECT_EQ(String(two.ret), "untouched");
}

TEST(VariantUtilityTest, FloatFunctionsConvertTheirArguments) {
	struct Case {
		const char *name;
		Variant a, b;
		double expected;
	} cases[] = {
	    {"sin", 0.5, Variant(), std::sin(0.5)},
	    {"sin", String("0.5abc"), Variant(), std::sin(0.5)},
	    {"sin", String(), Variant(), 0.0},
	    {"sin", Array(), Variant(), 0.0},
	    {"cos", 0, Variant(), 1.0},
	    {"tan", true, Variant(), std::tan(1.0)},
	    {"sqrt", 2, Variant(), std::sqrt(2.0)},
	    {"pow", 2, 10, 1024.0},
	    {"pow", 2.0, 0.5, std::sqrt(2.0)},
	};
	for (const Case &c : cases) {
		const CallResult r = c.b.get_type() == Variant::NIL && String(c.name) != "pow" ? call(c.name, {c.a}) : call(c.name, {c.a, c.b});
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK) << c.name;
		ASSERT_EQ(r.ret.get_type(), Variant::FLOAT) << c.name;
		EXPECT_EQ(double(r.ret), c.expected) << c.name;
	}
	EXPECT_TRUE(std::isnan(double(call("sqrt", {-1}).ret)));
}

TEST(VariantUtilityTest, AbsKeepsTheTypeOfItsArgument) {
	const int64_t min64 = std::numeric_limits<int64_t>::min();
	const int32_t min32 = std::numeric_limits<int32_t>::min();
	struct Case {
		Variant x;
		Variant expected;
	} cases[] = {
	    {-5, 5},
	    {min64, min64}, // two's complement: the most negative value stays
	    {-2.5, 2.5},
	    {Vector2(-1, 2), Vector2(1, 2)},
	    {Vector3(-1, -2, 3), Vector3(1, 2, 3)},
	    {Vector4(-1, 2, -3, 0), Vector4(1, 2, 3, 0)},
	    {Vector2i(min32, -3), Vector2i(min32, 3)},
	    {Vector3i(-1, 0, 1), Vector3i(1, 0, 1)},
	    {Vector4i(-4, 4, -4, 4), Vector4i(4, 4, 4, 4)},
	};
	for (const Case &c : cases) {
		const CallResult r = call("abs", {c.x});
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(r.ret.get_type(), c.x.get_type());
		EXPECT_EQ(r.ret, c.expected) << c.x.stringify().utf8().get_data();
	}
	const CallResult zero = call("abs", {-0.0});
	EXPECT_FALSE(std::signbit(double(zero.ret)));
}

TEST(VariantUtilityTest, AbsRefusesOtherTypesWithAMessage) {
	for (const Variant &x : {Variant(true), Variant(String("3")), Variant()}) {
		const CallResult r = call("abs", {x});
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
		EXPECT_EQ(r.error.argument, 0);
		EXPECT_EQ(r.error.expected, Variant::NIL);
		const String message = r.ret;
		EXPECT_EQ(message, "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".");
		EXPECT_EQ(message.length(), 108);
	}
}

TEST(VariantUtilityTest, MaxAndMinKeepTheWinningArgumentsType) {
	struct Case {
		const char *name;
		std::initializer_list<Variant> args;
		Variant expected;
	} cases[] = {
	    {"max", {1, 2.5}, 2.5},
	    {"max", {3, 2.5}, 3},
	    {"max", {2, 2.0}, 2}, // the earliest of equal values
	    {"min", {2.0, 2}, 2.0},
	    {"max", {1, 5, 3}, 5},
	    {"min", {4, -2, 7, -2.0}, -2},
	    {"max", {1, std::nan("")}, 1},
	};
	for (const Case &c : cases) {
		const CallResult r = call(c.name, c.args);
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(r.ret.get_type(), c.expected.get_type());
		EXPECT_EQ(r.ret, c.expected);
	}
	EXPECT_TRUE(std::isnan(double(call("max", {std::nan(""), 1}).ret)));
}

TEST(VariantUtilityTest, MaxAndMinReportBadArguments) {
	const CallResult one = call("max", {1});
	EXPECT_EQ(one.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(one.error.expected, 2);
	EXPECT_EQ(one.ret.get_type(), Variant::NIL);

	const CallResult text = call("max", {1, String("2")});
	EXPECT_EQ(text.error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(text.error.argument, 1);
	EXPECT_EQ(text.error.expected, Variant::FLOAT);

	const CallResult vectors = call("min", {Vector2(), Vector2()});
	EXPECT_EQ(vectors.error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(vectors.error.argument, 0);
}

TEST(VariantUtilityTest, StrJoinsTextFormsAndNeedsOneArgument) {
	const CallResult r = call("str", {1, 2.5, Variant()});
	EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(r.ret), "12.5<null>");

	const CallResult none = call("str", {});
	EXPECT_EQ(none.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(none.error.expected, 1);
	EXPECT_EQ(none.ret.get_type(), Variant::STRING);
	EXPECT_TRUE(String(none.ret).is_empty());
}

void dummy_call(Variant *r_ret, const Variant **, int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	*r_ret = 1;
}

TEST(VariantUtilityTest, RegistrationRefusesDuplicatesAndMismatchedNames) {
	UtilityFunctionBinding binding;
	binding.call = dummy_call;
	binding.argcount = 1;
	binding.returns_value = true;

	ErrorCapture capture;
	register_utility_function("sin", {"x"}, binding);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"utility_function_table.has(sname)\" is true.");
	// The first binding stays.
	EXPECT_DOUBLE_EQ(double(call("sin", {0.5}).ret), std::sin(0.5));

	register_utility_function("_test_two_names", {"a", "b"}, binding);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"argnames.size() != bfi.argcount\" is true.");
	EXPECT_EQ(capture.reports[1].message, "Wrong number of arguments binding utility function: 'test_two_names'.");
	EXPECT_FALSE(Variant::has_utility_function("test_two_names"));
}

} // namespace test_variant_utility
