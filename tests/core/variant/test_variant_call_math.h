#pragma once

// Helpers of the math-type method tests: the expected signature of every
// method of a type, the three call forms on math values, and results
// compared component by component.

#include "tests/core/variant/test_variant_call.h"

#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/plane.h"
#include "core/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace test_variant_call {

// Short type names for signature tables; bring them in with a using
// directive inside the test that needs them.
namespace math_signature_types {
constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type V2 = Variant::VECTOR2;
constexpr Variant::Type V2I = Variant::VECTOR2I;
constexpr Variant::Type R2 = Variant::RECT2;
constexpr Variant::Type R2I = Variant::RECT2I;
constexpr Variant::Type V3 = Variant::VECTOR3;
constexpr Variant::Type V3I = Variant::VECTOR3I;
constexpr Variant::Type V4 = Variant::VECTOR4;
constexpr Variant::Type V4I = Variant::VECTOR4I;
} // namespace math_signature_types

inline const float MATH_NAN = std::numeric_limits<float>::quiet_NaN();
inline const float MATH_INF = std::numeric_limits<float>::infinity();

// One row of a type's method table, in registration order.
struct MethodSignatureRow {
	const char *name;
	Variant::Type return_type;
	std::vector<Variant::Type> arguments;
	std::vector<Variant> defaults = {};
	bool is_static = false;
};

// The method list of p_sample's type is exactly p_rows: names, order,
// flags, result, argument types and defaults. Each record's pointer call is
// found by its signature hash.
inline void check_method_table(const Variant &p_sample, const std::vector<MethodSignatureRow> &p_rows) {
	const Variant::Type type = p_sample.get_type();
	List<MethodInfo> list;
	p_sample.get_method_list(&list);
	ASSERT_EQ(size_t(list.size()), p_rows.size());
	size_t i = 0;
	for (const MethodInfo &info : list) {
		const MethodSignatureRow &row = p_rows[i++];
		SCOPED_TRACE(std::string(Variant::get_type_name(type).utf8().get_data()) + "." + row.name);
		EXPECT_EQ(info.name, String(row.name));
		EXPECT_EQ(info.return_val.type, row.return_type);
		EXPECT_EQ(info.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | (row.is_static ? METHOD_FLAG_STATIC : METHOD_FLAG_CONST)));
		ASSERT_EQ(size_t(info.arguments.size()), row.arguments.size());
		for (size_t a = 0; a < row.arguments.size(); a++) {
			EXPECT_EQ(info.arguments[a].type, row.arguments[a]) << "argument " << a;
		}
		ASSERT_EQ(size_t(info.default_arguments.size()), row.defaults.size());
		for (size_t d = 0; d < row.defaults.size(); d++) {
			EXPECT_TRUE(same_value(info.default_arguments[d], row.defaults[d]));
		}

		const BuiltinMethodInfo *record = builtin_method_info[type].getptr(row.name);
		ASSERT_NE(record, nullptr);
		EXPECT_FALSE(record->is_vararg);
		EXPECT_EQ(record->get_argument_type(-1), Variant::NIL);
		EXPECT_EQ(record->get_argument_type(record->argument_count), Variant::NIL);
		const uint32_t hash = Variant::get_builtin_method_hash(type, row.name);
		EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, row.name, hash), record->ptrcall);
	}
}

// An argument of each declared type that keeps every method's result finite.
inline Variant math_sample_argument(Variant::Type p_type) {
	switch (p_type) {
	case Variant::BOOL:
		return true;
	case Variant::INT:
		return 3;
	case Variant::FLOAT:
		return 0.75;
	case Variant::VECTOR2:
		return Vector2(0.25, 0.75);
	case Variant::VECTOR2I:
		return Vector2i(5, -3);
	case Variant::RECT2:
		return Rect2(1.0f, -1.0f, 4.0f, 3.5f);
	case Variant::RECT2I:
		return Rect2i(2, -1, 6, 5);
	case Variant::VECTOR3:
		return Vector3(-0.5, 4, 2);
	case Variant::VECTOR3I:
		return Vector3i(2, -3, 4);
	case Variant::VECTOR4:
		return Vector4(1, -2, 3, 0.5);
	case Variant::VECTOR4I:
		return Vector4i(3, -1, 2, 5);
	default:
		ADD_FAILURE() << "no sample for " << Variant::get_type_name(p_type).utf8().get_data();
		return Variant();
	}
}

inline void check_math_forms_agree(const Variant &p_receiver) {
	check_call_forms_agree(p_receiver, &math_sample_argument);
}

// The numbers a math result is made of, in storage order.
inline std::vector<double> math_components(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
	case Variant::INT:
	case Variant::FLOAT:
		return {double(p_value)};
	case Variant::VECTOR2: {
		const Vector2 v = p_value;
		return {v.x, v.y};
	}
	case Variant::VECTOR2I: {
		const Vector2i v = p_value;
		return {double(v.x), double(v.y)};
	}
	case Variant::RECT2: {
		const Rect2 r = p_value;
		return {r.position.x, r.position.y, r.size.x, r.size.y};
	}
	case Variant::RECT2I: {
		const Rect2i r = p_value;
		return {double(r.position.x), double(r.position.y), double(r.size.x), double(r.size.y)};
	}
	case Variant::VECTOR3: {
		const Vector3 v = p_value;
		return {v.x, v.y, v.z};
	}
	case Variant::VECTOR3I: {
		const Vector3i v = p_value;
		return {double(v.x), double(v.y), double(v.z)};
	}
	case Variant::VECTOR4: {
		const Vector4 v = p_value;
		return {v.x, v.y, v.z, v.w};
	}
	case Variant::VECTOR4I: {
		const Vector4i v = p_value;
		return {double(v.x), double(v.y), double(v.z), double(v.w)};
	}
	case Variant::PLANE: {
		const Plane p = p_value;
		return {p.normal.x, p.normal.y, p.normal.z, p.d};
	}
	case Variant::QUATERNION: {
		const Quaternion q = p_value;
		return {q.x, q.y, q.z, q.w};
	}
	case Variant::COLOR: {
		const Color c = p_value;
		return {c.r, c.g, c.b, c.a};
	}
	case Variant::NIL:
		return {};
	case Variant::BASIS: {
		const Basis b = p_value;
		std::vector<double> values;
		for (int i = 0; i < 3; i++) {
			for (int j = 0; j < 3; j++) {
				values.push_back(b[i][j]);
			}
		}
		return values;
	}
	default:
		ADD_FAILURE() << "no components for " << describe(p_value);
		return {};
	}
}

// Same type; each component within p_tolerance, or with p_tolerance 0 the
// same number with the same sign (NaN matching NaN).
inline ::testing::AssertionResult same_components(const Variant &p_actual, const Variant &p_expected, double p_tolerance) {
	if (p_actual.get_type() != p_expected.get_type()) {
		return ::testing::AssertionFailure() << describe(p_actual) << " is not " << describe(p_expected);
	}
	const std::vector<double> actual = math_components(p_actual);
	const std::vector<double> expected = math_components(p_expected);
	for (size_t i = 0; i < actual.size() && i < expected.size(); i++) {
		const double a = actual[i], e = expected[i];
		const bool same = p_tolerance > 0 ? std::fabs(a - e) <= p_tolerance
		                                  : (std::isnan(a) ? std::isnan(e) : (a == e && std::signbit(a) == std::signbit(e)));
		if (!same) {
			return ::testing::AssertionFailure() << describe(p_actual) << " is not " << describe(p_expected) << " (component " << i << ")";
		}
	}
	return ::testing::AssertionSuccess();
}

// One call of a math method: the general call (on the type for a static
// method) succeeds, reports nothing and gives the expected result; when
// every argument already has its declared type and none is left out, the
// validated and pointer forms give that result too.
struct MathMethodCase {
	Variant receiver;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
	double tolerance = 0;
};

inline bool math_args_are_declared(const BuiltinMethodInfo &p_method, const std::vector<Variant> &p_args) {
	if (int(p_args.size()) != p_method.argument_count) {
		return false;
	}
	for (size_t i = 0; i < p_args.size(); i++) {
		const Variant::Type declared = p_method.get_argument_type(int(i));
		if (declared != Variant::NIL && p_args[i].get_type() != declared) {
			return false;
		}
	}
	return true;
}

inline void check_math_direct_forms(const MathMethodCase &p_case, const BuiltinMethodInfo &p_method, const std::string &p_where) {
	std::vector<Variant> args = p_case.args;
	std::vector<const Variant *> pointers;
	std::vector<const void *> native_args;
	for (int i = 0; i < p_method.argument_count; i++) {
		pointers.push_back(&args[i]);
		native_args.push_back(native_pointer(args[i], p_method.get_argument_type(i)));
	}
	Variant base = p_case.receiver;

	Variant validated = Variant::default_of(p_method.return_type);
	p_method.validated_call(p_method.is_static ? nullptr : &base, pointers.data(), int(args.size()), &validated);
	EXPECT_TRUE(same_components(validated, p_case.expected, p_case.tolerance)) << p_where << " (validated)";

	Variant pointed = Variant::default_of(p_method.return_type);
	void *native_base = p_method.is_static ? nullptr : native_pointer(base, base.get_type());
	p_method.ptrcall(native_base, native_args.data(), native_pointer(pointed, p_method.return_type), int(args.size()));
	EXPECT_TRUE(same_components(pointed, p_case.expected, p_case.tolerance)) << p_where << " (pointer)";
}

inline void run_math_cases(const std::vector<MathMethodCase> &p_cases) {
	for (const MathMethodCase &c : p_cases) {
		const std::string where = describe(c.receiver) + "." + c.method + " case " + std::to_string(&c - p_cases.data());
		const BuiltinMethodInfo *method = builtin_method_info[c.receiver.get_type()].getptr(c.method);
		ASSERT_NE(method, nullptr) << where;
		ErrorCapture capture;
		Callable::CallError error;
		const Variant result = method->is_static ? call_static_with(c.receiver.get_type(), c.method, c.args, error) : call_with(c.receiver, c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
		EXPECT_TRUE(same_components(result, c.expected, c.tolerance)) << where;
		if (math_args_are_declared(*method, c.args)) {
			check_math_direct_forms(c, *method, where);
		}
		EXPECT_EQ(capture.count(), 0u) << where;
	}
}

} // namespace test_variant_call
