#pragma once

// Calls a global utility function in each of its forms, for the utility
// function tests.

#include "core/variant/variant_utility.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

struct UtilityCallResult {
	Variant ret;
	Callable::CallError error;
};

// By name through the registry; the result starts as a marker String.
inline UtilityCallResult call_utility(const char *p_name, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> argp = pointers_to(p_args);
	UtilityCallResult result;
	result.ret = String("untouched");
	Variant::call_utility_function(p_name, &result.ret, argp.data(), int(argp.size()), result.error);
	return result;
}

inline Variant call_utility_validated(const char *p_name, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> argp = pointers_to(p_args);
	Variant ret;
	Variant::ValidatedUtilityFunction f = Variant::get_validated_utility_function(p_name);
	EXPECT_NE(f, nullptr) << p_name;
	if (f) {
		f(&ret, argp.data(), int(argp.size()));
	}
	return ret;
}

// Same type and value; NaN matches NaN and the sign of a zero counts.
inline ::testing::AssertionResult same_result(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() != p_expected.get_type()) {
		return ::testing::AssertionFailure() << "type " << u8(Variant::get_type_name(p_actual.get_type())) << " (" << u8(p_actual.stringify()) << "), expected " << u8(Variant::get_type_name(p_expected.get_type()));
	}
	if (p_actual.get_type() == Variant::FLOAT) {
		const double a = p_actual;
		const double e = p_expected;
		if ((std::isnan(a) && std::isnan(e)) || (a == e && std::signbit(a) == std::signbit(e))) {
			return ::testing::AssertionSuccess();
		}
		return ::testing::AssertionFailure() << std::hexfloat << a << " expected " << e;
	}
	if (p_actual == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << u8(p_actual.stringify()) << " expected " << u8(p_expected.stringify());
}

// One call by name and the value it must give with no call error.
struct UtilityCase {
	const char *name;
	std::vector<Variant> args;
	Variant expected;
};

inline void expect_utility_cases(const std::vector<UtilityCase> &p_cases) {
	for (const UtilityCase &c : p_cases) {
		std::string what = c.name;
		for (const Variant &arg : c.args) {
			what += " " + u8(arg.stringify());
		}
		const UtilityCallResult r = call_utility(c.name, c.args);
		EXPECT_EQ(r.error.error, Callable::CallError::CALL_OK) << what;
		EXPECT_TRUE(same_result(r.ret, c.expected)) << what;
		// The validated form computes the same.
		EXPECT_TRUE(same_result(call_utility_validated(c.name, c.args), c.expected)) << what << " (validated)";
	}
}
