#pragma once

// Helpers of the transform-type method tests (Transform2D, Basis, AABB,
// Transform3D, Projection): the whole method table checked row by row,
// sample arguments of every declared type, and calls whose results are
// compared exactly or component by component within a tolerance.

// Sample arguments, signature types and components of the simpler math
// types come from the math helpers.
#include "tests/core/variant/test_variant_call_math.h"
#include "tests/core/variant/test_variant_call_table.h"

#include "core/math/aabb.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test_variant_call {

namespace xform_types {
using namespace math_signature_types;
constexpr Variant::Type T2 = Variant::TRANSFORM2D;
constexpr Variant::Type BA = Variant::BASIS;
constexpr Variant::Type BOX = Variant::AABB;
constexpr Variant::Type T3 = Variant::TRANSFORM3D;
constexpr Variant::Type PR = Variant::PROJECTION;
constexpr Variant::Type ANY = Variant::NIL;

inline const Vector3 YAXIS(0, 1, 0);
inline const Vector3 ZAXIS(0, 0, 1);
} // namespace xform_types

// The method list of the receiver's type is exactly p_rows, in order; each
// record's argument-type function answers Nil outside its arguments and its
// pointer call is found by its signature hash.
inline void check_xform_table(const Variant &p_receiver, const std::vector<MethodRow> &p_rows) {
	const Variant::Type type = p_receiver.get_type();
	List<MethodInfo> list;
	p_receiver.get_method_list(&list);
	ASSERT_EQ(size_t(list.size()), p_rows.size());
	size_t i = 0;
	for (const MethodInfo &info : list) {
		const MethodRow &row = p_rows[i++];
		check_method_info(info, row);
		const BuiltinMethodInfo *record = builtin_method_info[type].getptr(row.name);
		ASSERT_NE(record, nullptr) << row.name;
		EXPECT_FALSE(record->is_vararg) << row.name;
		EXPECT_TRUE(record->argument_names.is_empty()) << row.name;
		EXPECT_EQ(record->get_argument_type(-1), Variant::NIL) << row.name;
		EXPECT_EQ(record->get_argument_type(record->argument_count), Variant::NIL) << row.name;
		const uint32_t hash = Variant::get_builtin_method_hash(type, row.name);
		EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, row.name, hash), record->ptrcall) << row.name;
	}
}

// A finite argument of each declared type.
inline Variant xform_sample_argument(Variant::Type p_type) {
	switch (p_type) {
	case Variant::PLANE:
		return Plane(0, 1, 0, 0.5f);
	case Variant::TRANSFORM2D:
		return Transform2D(0.5f, Vector2(1, -2));
	case Variant::AABB:
		return AABB(Vector3(-1, 0, 1), Vector3(2, 3, 4));
	case Variant::BASIS:
		return Basis(Vector3(0, 1, 0), 0.5f);
	case Variant::TRANSFORM3D:
		return Transform3D(Basis(Vector3(1, 0, 0), 0.25f), Vector3(1, 2, 3));
	default:
		return math_sample_argument(p_type);
	}
}

// The numbers a value is made of, in storage order.
inline std::vector<double> xform_components(const Variant &p_value) {
	std::vector<double> values;
	const auto add = [&values](std::initializer_list<real_t> p_list) {
		for (real_t v : p_list) {
			values.push_back(v);
		}
	};
	switch (p_value.get_type()) {
	case Variant::PLANE: {
		const Plane p = p_value;
		add({p.normal.x, p.normal.y, p.normal.z, p.d});
	} break;
	case Variant::QUATERNION: {
		const Quaternion q = p_value;
		add({q.x, q.y, q.z, q.w});
	} break;
	case Variant::TRANSFORM2D: {
		const Transform2D t = p_value;
		add({t.x.x, t.x.y, t.y.x, t.y.y, t.origin.x, t.origin.y});
	} break;
	case Variant::AABB: {
		const AABB b = p_value;
		add({b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z});
	} break;
	case Variant::TRANSFORM3D: {
		const Transform3D t = p_value;
		for (const Vector3 &row : t.basis.rows) {
			add({row.x, row.y, row.z});
		}
		add({t.origin.x, t.origin.y, t.origin.z});
	} break;
	case Variant::PROJECTION: {
		const Projection p = p_value;
		for (const Vector4 &column : p.columns) {
			add({column.x, column.y, column.z, column.w});
		}
	} break;
	default:
		return math_components(p_value);
	}
	return values;
}

// Same type; with p_tolerance 0 the same value (Variant equality), else
// every component within p_tolerance.
inline ::testing::AssertionResult close_value(const Variant &p_actual, const Variant &p_expected, double p_tolerance) {
	if (p_tolerance == 0) {
		return same_value(p_actual, p_expected);
	}
	const std::vector<double> actual = xform_components(p_actual);
	const std::vector<double> expected = xform_components(p_expected);
	if (p_actual.get_type() != p_expected.get_type() || actual.empty() || actual.size() != expected.size()) {
		return ::testing::AssertionFailure() << describe(p_actual) << " is not " << describe(p_expected);
	}
	for (size_t i = 0; i < actual.size(); i++) {
		if (!(std::fabs(actual[i] - expected[i]) <= p_tolerance)) {
			return ::testing::AssertionFailure() << describe(p_actual) << " is not " << describe(p_expected) << " (component " << i << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

// One call by name (on the type for a static method): it succeeds, makes
// p_reports error reports and gives the expected result.
struct XformCase {
	Variant receiver;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
	double tolerance = 0;
	int reports = 0;
};

inline void run_xform_cases(const std::vector<XformCase> &p_cases) {
	for (const XformCase &c : p_cases) {
		const std::string where = describe(c.receiver) + "." + c.method + " case " + std::to_string(&c - p_cases.data());
		ErrorCapture capture;
		Callable::CallError error;
		const Variant result = call_any(c.receiver, c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
		EXPECT_TRUE(close_value(result, c.expected, c.tolerance)) << where;
		EXPECT_EQ(capture.count(), size_t(c.reports)) << where;
	}
}

// Every method of the receiver's type gives the same result through its
// general, validated and pointer calls (reports of degenerate samples
// aside).
inline void check_xform_forms_agree(const Variant &p_receiver) {
	ErrorCapture capture;
	check_call_forms_agree(p_receiver, &xform_sample_argument);
}

} // namespace test_variant_call
