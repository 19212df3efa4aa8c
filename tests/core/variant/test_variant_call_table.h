#pragma once

// Checks a type's whole method table against a list of rows: order, flags,
// result and argument types and defaults as the method list describes them,
// and the same facts as calls by name observe them.

#include "tests/core/variant/test_variant_call.h"

#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_variant_call {

struct MethodRow {
	const char *name;
	std::vector<Variant::Type> args;
	std::vector<Variant> defaults;
	Variant::Type ret; // NIL: any Variant
	bool is_static = false;
};

// A valid argument of each declared type, accepted without a report.
inline Variant sample_of(Variant::Type p_type) {
	switch (p_type) {
	case Variant::BOOL:
		return true;
	case Variant::INT:
		return 2;
	case Variant::FLOAT:
		return 0.25;
	case Variant::STRING:
		return "#ff8000";
	case Variant::VECTOR3:
		return Vector3(1, 2, 3);
	case Variant::PLANE:
		return Plane(0, 0, 1, 1);
	case Variant::QUATERNION:
		return Quaternion(0, 0.6f, 0, 0.8f);
	case Variant::COLOR:
		return Color(1, 0.5f, 0, 1);
	default:
		ADD_FAILURE() << "no sample for " << Variant::get_type_name(p_type).utf8().get_data();
		return Variant();
	}
}

inline void check_method_info(const MethodInfo &p_info, const MethodRow &p_row) {
	const std::string where = p_row.name;
	EXPECT_EQ(p_info.name, String(p_row.name));
	EXPECT_EQ(p_info.flags, uint32_t(METHOD_FLAG_NORMAL | (p_row.is_static ? METHOD_FLAG_STATIC : METHOD_FLAG_CONST))) << where;
	EXPECT_EQ(p_info.return_val.type, p_row.ret) << where;
	EXPECT_EQ(p_info.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT | (p_row.ret == Variant::NIL ? PROPERTY_USAGE_NIL_IS_VARIANT : 0))) << where;
	ASSERT_EQ(size_t(p_info.arguments.size()), p_row.args.size()) << where;
	for (size_t i = 0; i < p_row.args.size(); i++) {
		EXPECT_EQ(p_info.arguments[i].type, p_row.args[i]) << where << " argument " << i;
	}
	ASSERT_EQ(size_t(p_info.default_arguments.size()), p_row.defaults.size()) << where;
	for (size_t i = 0; i < p_row.defaults.size(); i++) {
		EXPECT_TRUE(same_value(p_info.default_arguments[i], p_row.defaults[i])) << where << " default " << i;
	}
}

// The general call of a method: on the receiver, or on the receiver's type
// for a static method.
inline Variant call_any(const Variant &p_receiver, const StringName &p_method, const std::vector<Variant> &p_args, Callable::CallError &r_error) {
	const BuiltinMethodInfo *method = builtin_method_info[p_receiver.get_type()].getptr(p_method);
	if (method == nullptr || !method->is_static) {
		return call_with(p_receiver, p_method, p_args, r_error);
	}
	return call_static_with(p_receiver.get_type(), p_method, p_args, r_error);
}

// One call with its exact expected result and its number of reports.
struct MethodCase {
	Variant receiver;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
	int reports = 0;
};

inline void run_cases(const std::vector<MethodCase> &p_cases) {
	for (const MethodCase &c : p_cases) {
		const std::string where = describe(c.receiver) + "." + c.method;
		ErrorCapture capture;
		Callable::CallError error;
		const Variant result = call_any(c.receiver, c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
		EXPECT_TRUE(same_value(result, c.expected)) << where;
		EXPECT_EQ(capture.count(), size_t(c.reports)) << where;
	}
}

// The validated and pointer forms of a method agree with its general call.
// p_prepared is what the result slot holds before the validated call;
// static methods get no base.
template <typename Base, typename Result, typename... Args>
void check_direct_forms(const Base &p_base, const StringName &p_method, const Variant &p_prepared, const Args &...p_args) {
	const Variant::Type type = Variant(p_base).get_type();
	const std::string where = String(p_method).utf8().get_data();
	const BuiltinMethodInfo *method = builtin_method_info[type].getptr(p_method);
	ASSERT_NE(method, nullptr) << where;
	const std::vector<Variant> variant_args = {Variant(p_args)...};
	Callable::CallError error;
	const Variant checked = call_any(p_base, p_method, variant_args, error);
	ASSERT_EQ(error.error, Callable::CallError::CALL_OK) << where;

	std::vector<const Variant *> pointers = pointers_to(variant_args);
	Variant base = p_base;
	Variant validated = p_prepared;
	Variant::ValidatedBuiltInMethod validated_call = Variant::get_validated_builtin_method(type, p_method);
	ASSERT_NE(validated_call, nullptr) << where;
	validated_call(method->is_static ? nullptr : &base, pointers.data(), int(pointers.size()), &validated);
	EXPECT_TRUE(same_value(validated, checked)) << where;

	const Variant::PTRBuiltInMethod ptrcall = Variant::get_ptr_builtin_method_with_compatibility(type, p_method, Variant::get_builtin_method_hash(type, p_method));
	ASSERT_NE(ptrcall, nullptr) << where;
	Base native_base = p_base;
	const void *native_args[] = {&p_args..., nullptr};
	Result native_result{};
	ptrcall(method->is_static ? nullptr : &native_base, native_args, &native_result, int(sizeof...(Args)));
	EXPECT_TRUE(same_value(Variant(native_result), checked)) << where;
}

// The first p_count sample arguments of a row, with pointers to them.
struct SampleArgs {
	std::vector<Variant> values;
	mutable std::vector<const Variant *> pointers; // the call entries take them non-const

	SampleArgs(const MethodRow &p_row, size_t p_count) {
		for (size_t i = 0; i < p_count; i++) {
			values.push_back(sample_of(p_row.args[i]));
		}
		for (const Variant &value : values) {
			pointers.push_back(&value);
		}
	}
	SampleArgs(const SampleArgs &) = delete; // the pointers point into values
	int count() const { return int(pointers.size()); }
};

// Calls the row's method with p_args: through the static call for a static
// row, else on p_receiver.
inline Callable::CallError call_row(const Variant &p_receiver, const MethodRow &p_row, const SampleArgs &p_args, Variant &r_ret) {
	Callable::CallError error;
	if (p_row.is_static) {
		Variant::call_static(p_receiver.get_type(), p_row.name, p_args.pointers.data(), p_args.count(), r_ret, error);
	} else {
		Variant base = p_receiver;
		base.callp(p_row.name, p_args.pointers.data(), p_args.count(), r_ret, error);
		EXPECT_TRUE(same_value(base, p_receiver)) << p_row.name << " changed its receiver";
	}
	return error;
}

inline void check_calls(const Variant &p_receiver, const MethodRow &p_row) {
	const std::string where = p_row.name;
	const size_t required = p_row.args.size() - p_row.defaults.size();
	ErrorCapture capture;

	// The defaults fill in for the trailing arguments left out.
	Variant ret;
	EXPECT_EQ(call_row(p_receiver, p_row, SampleArgs(p_row, required), ret).error, Callable::CallError::CALL_OK) << where;
	if (p_row.ret != Variant::NIL) {
		EXPECT_EQ(ret.get_type(), p_row.ret) << where;
	}
	if (required > 0) {
		const Callable::CallError error = call_row(p_receiver, p_row, SampleArgs(p_row, required - 1), ret);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << where;
		EXPECT_EQ(error.expected, int(p_row.args.size())) << where;
	}

	// Static rows need no receiver and are not const; the others need one.
	const SampleArgs all(p_row, p_row.args.size());
	Callable::CallError error;
	p_receiver.call_const(p_row.name, all.pointers.data(), all.count(), ret, error);
	EXPECT_EQ(error.error, p_row.is_static ? Callable::CallError::CALL_ERROR_METHOD_NOT_CONST : Callable::CallError::CALL_OK) << where;
	if (!p_row.is_static) {
		Variant::call_static(p_receiver.get_type(), p_row.name, all.pointers.data(), all.count(), ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL) << where;
	}
	EXPECT_EQ(capture.count(), 0u) << where;
}

// The receiver's method list holds exactly the rows, in order.
inline void check_method_table(const Variant &p_receiver, const std::vector<MethodRow> &p_rows) {
	List<MethodInfo> list;
	p_receiver.get_method_list(&list);
	ASSERT_EQ(size_t(list.size()), p_rows.size());
	size_t i = 0;
	for (const MethodInfo &info : list) {
		check_method_info(info, p_rows[i]);
		check_calls(p_receiver, p_rows[i]);
		i++;
	}
}

} // namespace test_variant_call
