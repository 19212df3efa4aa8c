#pragma once

// Helpers of the built-in method tests: calls by name with argument lists,
// and printing of Variants in failures.

#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace test_variant_call {

inline std::string describe(const Variant &p_value) {
	return std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data()) + "(" + p_value.stringify().utf8().get_data() + ")";
}

// The general call through Variant::callp; r_error receives the call error.
inline Variant call(const Variant &p_base, const StringName &p_method, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant base = p_base;
	Variant ret;
	Callable::CallError error;
	base.callp(p_method, pointers.data(), int(pointers.size()), ret, error);
	if (r_error) {
		*r_error = error;
	} else {
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << String(p_method).utf8().get_data();
	}
	return ret;
}

inline Variant call_static(Variant::Type p_type, const StringName &p_method, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Variant ret;
	Callable::CallError error;
	Variant::call_static(p_type, p_method, pointers.data(), int(pointers.size()), ret, error);
	if (r_error) {
		*r_error = error;
	} else {
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << String(p_method).utf8().get_data();
	}
	return ret;
}

// Same type and equal value (floats exactly).
inline ::testing::AssertionResult same_value(const Variant &p_actual, const Variant &p_expected) {
	if (p_actual.get_type() == p_expected.get_type() && p_actual == p_expected) {
		return ::testing::AssertionSuccess();
	}
	return ::testing::AssertionFailure() << describe(p_actual) << " is not " << describe(p_expected);
}

} // namespace test_variant_call
