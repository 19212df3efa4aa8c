#pragma once

// Runs one operation through the three evaluator forms of the operator
// table, so a test states the expected value once and every form is held
// to it.

#include "core/object/object.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace variant_op_forms {

// The bare payload of a Variant, as the raw-pointer evaluators take it.
inline const void *payload(const Variant &p_value) {
	const void *result = nullptr;
	variant_visit_type(p_value.get_type(), [&]<typename T>() {
		if constexpr (std::is_same_v<T, Object *>) {
			result = &VariantInternal::get_obj(p_value).obj;
		} else if constexpr (!std::is_same_v<T, VariantNil>) {
			result = &VariantInternal::get<T>(p_value);
		}
	});
	return result;
}

struct Outcome {
	Variant value;
	bool valid = false;
};

inline Outcome general(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Outcome outcome;
	Variant::evaluate(p_op, p_a, p_b, outcome.value, outcome.valid);
	return outcome;
}

// The validated and raw forms get a result that already holds the return
// type, as their callers prepare it.
inline Variant validated(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result = Variant::default_of(Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()));
	Variant::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type())(&p_a, &p_b, &result);
	return result;
}

inline Variant pointer(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	Variant result = Variant::default_of(Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()));
	Variant::get_ptr_operator_evaluator(p_op, p_a.get_type(), p_b.get_type())(payload(p_a), payload(p_b), const_cast<void *>(payload(result)));
	return result;
}

// Same type and the same value, NaN matching NaN.
inline ::testing::AssertionResult same(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() == p_expected.get_type() && p_actual.hash_compare(p_expected, 0, true)) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << Variant::get_type_name(p_actual.get_type()).utf8().get_data() << " "
	                                     << p_actual.stringify().utf8().get_data() << ", expected "
	                                     << Variant::get_type_name(p_expected.get_type()).utf8().get_data() << " "
	                                     << p_expected.stringify().utf8().get_data();
}

inline std::string describe(Variant::Operator p_op, const Variant &p_a, const Variant &p_b) {
	return (p_a.stringify() + " " + Variant::get_operator_name(p_op) + " " + p_b.stringify()).utf8().get_data();
}

// All three forms give p_expected, the general one with a true flag.
inline void expect_all_forms(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, const Variant &p_expected) {
	SCOPED_TRACE(describe(p_op, p_a, p_b));
	ASSERT_EQ(Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type()), p_expected.get_type());
	const Outcome outcome = general(p_op, p_a, p_b);
	EXPECT_TRUE(outcome.valid);
	EXPECT_TRUE(same(outcome.value, p_expected)) << "general";
	EXPECT_TRUE(same(validated(p_op, p_a, p_b), p_expected)) << "validated";
	EXPECT_TRUE(same(pointer(p_op, p_a, p_b), p_expected)) << "pointer";
}

struct Case {
	Variant a, b, expected;
};

inline void expect_cases(Variant::Operator p_op, std::initializer_list<Case> p_cases) {
	for (const Case &c : p_cases) {
		expect_all_forms(p_op, c.a, c.b, c.expected);
	}
}

// The general form's silent failure: flag false and the reason in the result.
inline void expect_failure(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, const String &p_reason) {
	SCOPED_TRACE(describe(p_op, p_a, p_b));
	ErrorCapture capture;
	Variant result = 7;
	bool valid = true;
	Variant::evaluate(p_op, p_a, p_b, result, valid);
	EXPECT_FALSE(valid);
	ASSERT_EQ(result.get_type(), Variant::STRING);
	EXPECT_EQ(String(result), p_reason);
	EXPECT_EQ(capture.count(), 0u);
}

} // namespace variant_op_forms
