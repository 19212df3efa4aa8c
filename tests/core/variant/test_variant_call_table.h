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
