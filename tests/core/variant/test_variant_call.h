#pragma once

// Helpers of the built-in method tests: calls by name with argument lists,
// and printing of Variants in failures.

#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "tests/core/variant/test_variant_op_forms.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

namespace test_variant_call {

inline std::string describe(const Variant &p_value) {
	return std::string(Variant::get_type_name(p_value.get_type()).utf8().get_data()) + "(" + p_value.stringify().utf8().get_data() + ")";
}

inline Variant call_with(const Variant &p_base, const StringName &p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Variant base = p_base;
	Variant ret;
	base.callp(p_method, pointers.data(), int(pointers.size()), ret, r_error);
	return ret;
}

// The general call through Variant::callp; without r_error the call must
// succeed.
inline Variant call(const Variant &p_base, const StringName &p_method, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr) {
	Callable::CallError error;
	const Variant ret = call_with(p_base, p_method, std::vector<Variant>(p_args), error);
	if (r_error) {
		*r_error = error;
	} else {
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << String(p_method).utf8().get_data();
	}
	return ret;
}

inline Variant call_static_with(Variant::Type p_type, const StringName &p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Variant ret;
	Variant::call_static(p_type, p_method, pointers.data(), int(pointers.size()), ret, r_error);
	return ret;
}

inline Variant call_static(Variant::Type p_type, const StringName &p_method, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr) {
	Callable::CallError error;
	const Variant ret = call_static_with(p_type, p_method, std::vector<Variant>(p_args), error);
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

// Where the pointer form reads or writes a value of the declared type: the
// payload, which a value of that type holds.
inline void *native_pointer(Variant &p_value, Variant::Type p_declared) {
	if (p_declared == Variant::NIL) {
		return &p_value; // any Variant travels as itself
	}
	void *payload = const_cast<void *>(variant_op_forms::payload(p_value));
	EXPECT_NE(payload, nullptr) << "no native form for " << Variant::get_type_name(p_declared).utf8().get_data();
	return payload;
}

// Checked, validated and pointer calls of every method of the receiver's
// type give the same result from the same arguments and leave the receiver
// alone. p_sample makes an argument of a declared type.
typedef Variant (*SampleArgument)(Variant::Type p_type);

inline void check_call_forms_agree(const Variant &p_receiver, SampleArgument p_sample) {
	const Variant::Type type = p_receiver.get_type();
	for (const StringName &name : builtin_method_names[type]) {
		const BuiltinMethodInfo &method = *builtin_method_info[type].getptr(name);
		const std::string where = describe(p_receiver) + "." + String(name).utf8().get_data();

		std::vector<Variant> args;
		for (int i = 0; i < method.argument_count; i++) {
			args.push_back(p_sample(method.get_argument_type(i)));
		}
		std::vector<const Variant *> arg_pointers;
		std::vector<const void *> native_args;
		for (int i = 0; i < method.argument_count; i++) {
			arg_pointers.push_back(&args[i]);
			native_args.push_back(native_pointer(args[i], method.get_argument_type(i)));
		}

		Variant base = p_receiver;
		Variant *base_pointer = method.is_static ? nullptr : &base;
		Variant checked;
		Callable::CallError error;
		method.call(base_pointer, arg_pointers.data(), int(args.size()), checked, method.default_arguments, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
		ASSERT_TRUE(method.has_return_type) << where;
		EXPECT_EQ(checked.get_type(), method.return_type) << where;

		Variant validated = Variant::default_of(method.return_type);
		method.validated_call(base_pointer, arg_pointers.data(), int(args.size()), &validated);
		EXPECT_TRUE(same_value(validated, checked)) << where;

		Variant pointed = Variant::default_of(method.return_type);
		void *native_base = method.is_static ? nullptr : native_pointer(base, type);
		method.ptrcall(native_base, native_args.data(), native_pointer(pointed, method.return_type), int(args.size()));
		EXPECT_TRUE(same_value(pointed, checked)) << where;

		EXPECT_TRUE(same_value(base, p_receiver)) << where << " changed its receiver";
	}
}

// One String method call: the receiver, the arguments, the expected result
// and how many error reports it makes. Unless string_only is set, the same
// call on a StringName of the receiver must give the same result.
struct StringMethodCase {
	String receiver;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
	int reports = 0;
	bool string_only = false;
};

inline void run_string_cases(const std::vector<StringMethodCase> &p_cases) {
	for (const StringMethodCase &c : p_cases) {
		std::vector<Variant> receivers = {Variant(c.receiver)};
		if (!c.string_only) {
			receivers.push_back(Variant(StringName(c.receiver)));
		}
		for (const Variant &receiver : receivers) {
			ErrorCapture capture;
			Callable::CallError error;
			const Variant result = call_with(receiver, c.method, c.args, error);
			const std::string where = describe(receiver) + "." + c.method;
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
			EXPECT_TRUE(same_value(result, c.expected)) << where;
			EXPECT_EQ(capture.count(), size_t(c.reports)) << where;
		}
	}
}

} // namespace test_variant_call
