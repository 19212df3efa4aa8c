#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "tests/core/variant/test_variant_construct_env.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_variant_construct {

typedef Callable::CallError CE;

// --- The table ----------------------------------------------------------------------

TEST_F(VariantConstructTest, EveryTypeHasItsRowsInOrder) {
	const int counts[Variant::VARIANT_MAX] = { 2, 4, 5, 5, 4, 4, 4, 5, 5, 4, 4, 5, 4, 4, 7, 6, 3, 5, 5, 4, 7, 3, 3, 2, 3, 3, 3, 3, 13, 3, 3, 3, 3, 3, 3, 3, 3, 3, 3 };
	int total = 0;
	for (int type = 0; type < Variant::VARIANT_MAX; type++) {
		EXPECT_EQ(Variant::get_constructor_count(Variant::Type(type)), counts[type]) << type;
		total += Variant::get_constructor_count(Variant::Type(type));
		// Index 0 is always the no-argument row.
		EXPECT_EQ(Variant::get_constructor_argument_count(Variant::Type(type), 0), 0);
	}
	EXPECT_EQ(total, 159);
}

TEST_F(VariantConstructTest, ArgumentTypeQueries) {
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::CALLABLE, 2, 5), Variant::STRING_NAME);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::CALLABLE, 2, 0), Variant::OBJECT);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::INT, 4, 0), Variant::STRING);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::INT, 4, 3), Variant::STRING);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::INT, 1, 0), Variant::INT);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::INT, 1, 1), Variant::NIL);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 3, 2), Variant::NIL);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::OBJECT, 1, 7), Variant::OBJECT);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::DICTIONARY, 2, 6), Variant::NIL);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::DICTIONARY, 2, 5), Variant::STRING_NAME);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::ARRAY, 3, 5), Variant::PACKED_BYTE_ARRAY);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::PACKED_COLOR_ARRAY, 2, 1), Variant::ARRAY);
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::PACKED_COLOR_ARRAY, 1, 1), Variant::NIL);
	EXPECT_EQ(Variant::get_constructor_argument_name(Variant::TRANSFORM2D, 3, 2), "skew");

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_constructor_argument_type(Variant::VECTOR2, 4, 0), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_constructor_count(Variant::Type(39)), -1);
	EXPECT_EQ(Variant::get_validated_constructor(Variant::INT, -1), nullptr);
	EXPECT_EQ(Variant::get_ptr_constructor(Variant::Type(39), 0), nullptr);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].function, "get_constructor_argument_type");
	EXPECT_EQ(capture.reports[0].error, "Index p_constructor = 4 is out of bounds ((int)construct_data[p_type].size() = 4).");
	EXPECT_EQ(capture.reports[1].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST_F(VariantConstructTest, ConstructorListAppendsOneMethodPerRow) {
	List<MethodInfo> list;
	MethodInfo first;
	first.name = "kept";
	list.push_back(first);
	Variant::get_constructor_list(Variant::RECT2, &list);
	ASSERT_EQ(list.size(), 6);
	EXPECT_EQ(list.front()->get().name, "kept");
	const MethodInfo &last = list.back()->get();
	EXPECT_EQ(last.name, "Rect2");
	EXPECT_EQ(last.return_val.type, Variant::RECT2);
	EXPECT_EQ(last.flags, uint32_t(METHOD_FLAGS_DEFAULT));
	ASSERT_EQ(last.arguments.size(), 4);
	const char *names[] = { "x", "y", "width", "height" };
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(last.arguments[i].name, names[i]);
		EXPECT_EQ(last.arguments[i].type, Variant::FLOAT);
	}
	EXPECT_EQ(list.front()->next()->get().arguments.size(), 0);
}

TEST_F(VariantConstructTest, NamesOfTheWrongCountAreRefused) {
	const int before = Variant::get_constructor_count(Variant::VECTOR2);
	ErrorCapture capture;
	add_constructor<VariantConstructor<&variant_construct_copy<Vector2>>>(Vector<String>());
	EXPECT_EQ(Variant::get_constructor_count(Variant::VECTOR2), before);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "add_constructor");
	EXPECT_EQ(capture.reports[0].error, "Condition \"arg_names.size() != T::get_argument_count()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Argument names size mismatch for 'Vector2'.");
}

// --- Selection -------------------------------------------------------------------------

TEST_F(VariantConstructTest, ABadTypeIsAFailedCallNotASilentSuccess) {
	ErrorCapture capture;
	const Construction c = construct_call(Variant::Type(39), {}, "kept");
	EXPECT_EQ(c.error.error, CE::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(c.value, Variant("kept"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
}

TEST_F(VariantConstructTest, NoArgumentsSelectTheDefaultRow) {
	const Variant defaults[] = { Variant(), false, 0, 0.0, String(), Vector2(), Transform2D(), Quaternion(), Color(0, 0, 0, 1), Projection(), StringName(), RID(), Callable(), Signal(), Dictionary(), Array(), PackedByteArray() };
	for (const Variant &expected : defaults) {
		Variant result = 42;
		Callable::CallError error;
		error.error = CE::CALL_ERROR_TOO_MANY_ARGUMENTS;
		Variant::construct(expected.get_type(), result, nullptr, 0, error);
		EXPECT_EQ(error.error, CE::CALL_OK);
		EXPECT_EQ(result.get_type(), expected.get_type());
		EXPECT_EQ(result, expected) << Variant::get_type_name(expected.get_type()).utf8().get_data();
	}
	const Construction object = construct_call(Variant::OBJECT, {});
	EXPECT_EQ(object.value.get_type(), Variant::OBJECT);
	EXPECT_TRUE(object.value.is_null());
}

TEST_F(VariantConstructTest, TheFirstStrictlyMatchingRowWins) {
	struct Case {
		Variant::Type type;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::INT, { 2.5 }, 2 },
		{ Variant::INT, { true }, 1 },
		{ Variant::INT, { "42" }, 42 },
		{ Variant::INT, { StringName("17") }, 17 },
		{ Variant::FLOAT, { double(int64_t(1) << 53) + 0.0 }, double(int64_t(1) << 53) },
		{ Variant::FLOAT, { (int64_t(1) << 53) + 1 }, double(int64_t(1) << 53) },
		{ Variant::BOOL, { 0.0 }, false },
		{ Variant::BOOL, { 0.5 }, true },
		{ Variant::STRING, { NodePath("/root/a:b") }, "/root/a:b" },
		{ Variant::STRING, { StringName("n") }, "n" },
		{ Variant::VECTOR2, { Vector2i(1, 2) }, Vector2(1, 2) },
		{ Variant::VECTOR2, { (int64_t(1) << 24) + 1, 1 }, Vector2(16777216, 1) },
		{ Variant::VECTOR2I, { 3.9, true }, Vector2i(3, 1) },
		{ Variant::VECTOR2I, { 3e9, 0 }, Vector2i(int32_t(int64_t(3e9) - (int64_t(1) << 32)), 0) },
		{ Variant::RECT2, { Vector2i(1, 2), Vector2i(3, 4) }, Rect2(1, 2, 3, 4) },
		{ Variant::RECT2I, { Rect2(0.5, 1.5, 2.5, 2.5) }, Rect2i(0, 1, 2, 2) },
		{ Variant::VECTOR3I, { 1.9, true, 7 }, Vector3i(1, 1, 7) },
		{ Variant::VECTOR3, { 1, 2, 3 }, Vector3(1, 2, 3) },
		{ Variant::VECTOR3, { Vector3i(1, 2, 3) }, Vector3(1, 2, 3) },
		{ Variant::PLANE, { Vector3(0, 2, 0), 3 }, Plane(0, 2, 0, 3) },
		{ Variant::PLANE, { Vector3(0, 2, 0), Vector3i(1, 3, 5) }, Plane(0, 2, 0, 6) },
		{ Variant::QUATERNION, { Vector3(0, 0, 0), 1.0 }, Quaternion(0, 0, 0, 0) },
		{ Variant::QUATERNION, { Vector3(1, 0, 0), Vector3(2, 0, 0) }, Quaternion() },
		{ Variant::COLOR, { "red" }, Color(1, 0, 0) },
		{ Variant::COLOR, { StringName("#ff0000") }, Color(1, 0, 0) },
		{ Variant::COLOR, { int64_t(0xFF0000FF) }, Color(1, 0, 0) },
		{ Variant::TRANSFORM2D, { Transform3D(Basis(1, 2, 3, 4, 5, 6, 7, 8, 9), Vector3(10, 11, 12)) }, Transform2D(1, 4, 2, 5, 10, 11) },
		{ Variant::TRANSFORM3D, { Basis(2, 0, 0, 0, 2, 0, 0, 0, 2) }, Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3()) },
		{ Variant::TRANSFORM3D, { Transform2D(1, 2, 3, 4, 5, 6) }, Transform3D(Basis(1, 3, 0, 2, 4, 0, 0, 0, 1), Vector3(5, 6, 0)) },
		{ Variant::PROJECTION, { Basis(1, 2, 3, 4, 5, 6, 7, 8, 9) }, Projection(Vector4(1, 4, 7, 0), Vector4(2, 5, 8, 0), Vector4(3, 6, 9, 0), Vector4(0, 0, 0, 1)) },
		{ Variant::ARRAY, { PackedInt32Array({ -1 }) }, Array({ -1 }) },
		{ Variant::PACKED_BYTE_ARRAY, { Array({ 300 }) }, PackedByteArray({ 44 }) },
	};
	for (const Case &c : cases) {
		const auto [result, error] = construct_call(c.type, c.args);
		EXPECT_EQ(error.error, CE::CALL_OK) << c.expected.stringify().utf8().get_data();
		EXPECT_EQ(result, c.expected) << c.expected.stringify().utf8().get_data() << " got " << result.stringify().utf8().get_data();
		EXPECT_EQ(result.get_type(), c.expected.get_type());
	}
}

TEST_F(VariantConstructTest, RefusalsLeaveTheResultAlone) {
	struct Case {
		Variant::Type type;
		std::vector<Variant> args;
		CE::Error error;
		int argument;
		Variant::Type expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2, { 1, 2, 3 }, CE::CALL_ERROR_METHOD_NOT_FOUND, 0, Variant::NIL },
		{ Variant::BOOL, { "true" }, CE::CALL_ERROR_METHOD_NOT_FOUND, 0, Variant::NIL },
		{ Variant::INT, { NodePath("a") }, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING },
		{ Variant::FLOAT, { NodePath("a") }, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING },
		{ Variant::NIL, { 5 }, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::NIL },
		{ Variant::PACKED_BYTE_ARRAY, { PackedInt32Array() }, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::ARRAY },
		{ Variant::PACKED_BYTE_ARRAY, { Variant() }, CE::CALL_ERROR_METHOD_NOT_FOUND, 0, Variant::NIL },
		{ Variant::CALLABLE, { 5, "m" }, CE::CALL_ERROR_METHOD_NOT_FOUND, 0, Variant::NIL },
	};
	for (const Case &c : cases) {
		const auto [result, error] = construct_call(c.type, c.args, "kept");
		EXPECT_EQ(error.error, c.error) << c.type;
		EXPECT_EQ(result, Variant("kept")) << c.type;
		if (c.error == CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT) {
			EXPECT_EQ(error.argument, c.argument);
			EXPECT_EQ(error.expected, c.expected);
		}
	}
}

// Rows that parse text or check argument types write no call error on
// success; construct never resets it either.
TEST_F(VariantConstructTest, ConstructLeavesTheCallErrorToTheCaller) {
	const Variant text = "12";
	const Variant *args[] = { &text };
	Variant result;
	Callable::CallError error;
	error.error = CE::CALL_ERROR_TOO_FEW_ARGUMENTS;
	Variant::construct(Variant::INT, result, args, 1, error);
	EXPECT_EQ(result, Variant(12));
	EXPECT_EQ(error.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
	Variant::construct(Variant::VECTOR2, result, nullptr, 0, error);
	EXPECT_EQ(error.error, CE::CALL_OK);
}

// --- Rows of the scalars, text and 2D types ----------------------------------------------------

TEST_F(VariantConstructTest, NumberRowsAndTheirReductions) {
	struct Case {
		Variant::Type type;
		int index;
		Variant arg;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::INT, 2, 2.9, 2 },
		{ Variant::INT, 2, -2.9, -2 },
		{ Variant::INT, 2, NAN, 0 },
		{ Variant::INT, 2, 1e19, INT64_MAX },
		{ Variant::INT, 2, -1e19, INT64_MIN },
		{ Variant::INT, 3, true, 1 },
		{ Variant::INT, 4, "", 0 },
		{ Variant::INT, 4, "abc", 0 },
		{ Variant::INT, 4, ".5", 0 },
		{ Variant::INT, 4, "12abc", 12 },
		{ Variant::INT, 4, "3.99", 3 },
		{ Variant::INT, 4, "--7", 7 },
		{ Variant::FLOAT, 2, (int64_t(1) << 53) + 1, double(int64_t(1) << 53) },
		{ Variant::FLOAT, 3, true, 1.0 },
		{ Variant::FLOAT, 4, "", 0.0 },
		{ Variant::FLOAT, 4, "  -1.5", -1.5 },
		{ Variant::FLOAT, 4, "2.5e3", 2500.0 },
		{ Variant::FLOAT, 4, "0x10", 0.0 },
		{ Variant::BOOL, 2, -1, true },
		{ Variant::BOOL, 3, NAN, true },
		{ Variant::BOOL, 3, -0.0, false },
		{ Variant::STRING, 2, StringName("name"), "name" },
		{ Variant::STRING, 3, NodePath("/root/a:b"), "/root/a:b" },
	};
	for (const Case &c : cases) {
		const Variant built = construct_validated(c.type, c.index, { c.arg }, Vector2());
		EXPECT_EQ(built, c.expected) << c.arg.stringify().utf8().get_data();
		EXPECT_EQ(built.get_type(), c.expected.get_type());
	}
	const int64_t wide = construct_ptr<int64_t>(Variant::INT, 2, { &static_cast<const double &>(2.9) });
	EXPECT_EQ(wide, 2);
	const String text = "-7";
	EXPECT_EQ(construct_ptr<int64_t>(Variant::INT, 4, { &text }), -7);
	const uint8_t raw_true = 1;
	EXPECT_EQ(construct_ptr<double>(Variant::FLOAT, 3, { &raw_true }), 1.0);

	ErrorCapture capture;
	construct_validated(Variant::FLOAT, 4, { "1e600" });
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Exponent too high");
}

TEST_F(VariantConstructTest, NilRows) {
	ErrorCapture capture;
	Variant target = 5;
	Variant::get_ptr_constructor(Variant::NIL, 0)(&target, nullptr);
	EXPECT_EQ(target, Variant(5));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "ptr_construct");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
	EXPECT_EQ(capture.reports[0].message, "Cannot ptrcall nil constructor");

	const Construction from_nil = construct_call(Variant::NIL, { Variant() }, 3);
	EXPECT_EQ(from_nil.error.error, CE::CALL_OK);
	EXPECT_EQ(from_nil.value, Variant());
}

TEST_F(VariantConstructTest, VectorAndRectangleRows) {
	struct Case {
		Variant::Type type;
		int index;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
		{ Variant::VECTOR2I, 2, { Vector2(2.7, -2.7) }, Vector2i(2, -2) },
		{ Variant::VECTOR2I, 2, { Vector2(1e10, NAN) }, Vector2i(INT32_MAX, 0) },
		{ Variant::VECTOR2I, 3, { int64_t(4294967297), int64_t(-4294967297) }, Vector2i(1, -1) },
		{ Variant::VECTOR2I, 3, { int64_t(2147483648), 0 }, Vector2i(INT32_MIN, 0) },
		{ Variant::VECTOR2, 2, { Vector2i(16777217, 1) }, Vector2(16777216, 1) },
		{ Variant::RECT2I, 2, { Rect2(0.5, 1.5, 2.5, 2.5) }, Rect2i(0, 1, 2, 2) },
		{ Variant::RECT2, 4, { 1.0, 2.0, -3.0, 4.0 }, Rect2(1, 2, -3, 4) },
		{ Variant::RECT2I, 4, { int64_t(4294967297), 0, -3, 4 }, Rect2i(1, 0, -3, 4) },
		{ Variant::VECTOR3I, 2, { Vector3(1.9, -1.9, 0.5) }, Vector3i(1, -1, 0) },
		{ Variant::VECTOR3I, 3, { int64_t(4294967297), -1, int64_t(2147483648) }, Vector3i(1, -1, INT32_MIN) },
		{ Variant::VECTOR3I, 2, { Vector3(3e9, 0, 0) }, Vector3i(INT32_MAX, 0, 0) },
		{ Variant::VECTOR3, 2, { Vector3i(16777217, 0, 0) }, Vector3(16777216, 0, 0) },
		{ Variant::VECTOR4I, 2, { Vector4(-1.5, 2.5, 0, 9) }, Vector4i(-1, 2, 0, 9) },
		{ Variant::VECTOR4, 3, { 0.1, 0.0, 0.0, 1.0 }, Vector4(0.1f, 0, 0, 1) },
	};
	for (const Case &c : cases) {
		const Variant built = construct_validated(c.type, c.index, c.args);
		EXPECT_EQ(built, c.expected) << c.expected.stringify().utf8().get_data() << " got " << built.stringify().utf8().get_data();
	}
	const double x = 0.1, y = 3;
	const Vector2 raw = construct_ptr<Vector2>(Variant::VECTOR2, 3, { &x, &y });
	EXPECT_EQ(raw, Vector2(0.1f, 3));
}

// --- Rows of the 3D and 4D vectors, Transform2D, Plane and Quaternion ---------------------------

TEST_F(VariantConstructTest, TransformAndPlaneRows) {
	EXPECT_EQ(construct_validated(Variant::TRANSFORM2D, 2, { 0.0, Vector2(3, 4) }), Variant(Transform2D(1, 0, 0, 1, 3, 4)));
	const float r = 0.5f;
	const Transform2D skewless = construct_validated(Variant::TRANSFORM2D, 3, { 0.5, Vector2(2, 3), 0.0, Vector2() });
	EXPECT_EQ(skewless.x, Vector2(cosf(r) * 2, sinf(r) * 2));
	EXPECT_EQ(skewless.y, Vector2(-(sinf(r) * 3), cosf(r) * 3));
	EXPECT_EQ(construct_validated(Variant::TRANSFORM2D, 4, { Vector2(1, 2), Vector2(3, 4), Vector2(5, 6) }), Variant(Transform2D(1, 2, 3, 4, 5, 6)));

	EXPECT_EQ(construct_validated(Variant::PLANE, 4, { Vector3(0, 2, 0), Vector3(1, 3, 5) }), Variant(Plane(0, 2, 0, 6)));
	EXPECT_EQ(construct_validated(Variant::PLANE, 5, { Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }), Variant(Plane(0, 0, -1, 0)));
	EXPECT_EQ(construct_validated(Variant::PLANE, 5, { Vector3(0, 0, 0), Vector3(1, 1, 1), Vector3(2, 2, 2) }), Variant(Plane()));
	EXPECT_EQ(construct_validated(Variant::PLANE, 5, { Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(0, 2, 2) }), Variant(Plane()));
	EXPECT_EQ(construct_validated(Variant::PLANE, 2, { Vector3(0, 3, 0) }), Variant(Plane(0, 3, 0, 0)));
	EXPECT_EQ(construct_validated(Variant::PLANE, 6, { 1.0, 2.0, 3.0, 4.0 }), Variant(Plane(1, 2, 3, 4)));
}

TEST_F(VariantConstructTest, QuaternionRows) {
	const float pi = float(Math::PI);
	EXPECT_EQ(construct_validated(Variant::QUATERNION, 3, { Vector3(), 1.0 }), Variant(Quaternion(0, 0, 0, 0)));
	EXPECT_EQ(construct_validated(Variant::QUATERNION, 3, { Vector3(0, 0, 2), double(Math::PI) }), Variant(Quaternion(0, 0, sinf(pi * 0.5f), cosf(pi * 0.5f))));
	EXPECT_EQ(construct_validated(Variant::QUATERNION, 5, { 0.0, 0.0, 0.0, 2.0 }), Variant(Quaternion(0, 0, 0, 2)));
	EXPECT_EQ(construct_validated(Variant::QUATERNION, 2, { Basis() }), Variant(Quaternion()));

	struct Arc {
		Vector3 from, to;
		Quaternion expected;
	};
	const Arc arcs[] = {
		{ Vector3(1, 0, 0), Vector3(2, 0, 0), Quaternion(0, 0, 0, 1) },
		{ Vector3(1, 0, 0), Vector3(0, 1, 0), Quaternion(0, 0, 0.70710683f, 0.70710683f) },
		{ Vector3(1, 0, 0), Vector3(-1, 0, 0), Quaternion(0, 0, 1, 0) },
		{ Vector3(0, 1, 0), Vector3(0, -1, 0), Quaternion(0, 0, -1, 0) },
		{ Vector3(0, 0, 1), Vector3(0, 0, -1), Quaternion(0, 1, 0, 0) },
		{ Vector3(1, 1, 0), Vector3(-1, -1, 0), Quaternion(0, 0, 1, 0) },
		{ Vector3(0, 0, 0), Vector3(1, 0, 0), Quaternion(0, 0, 0, 0.99999994f) },
	};
	for (const Arc &arc : arcs) {
		const Quaternion q = construct_ptr<Quaternion>(Variant::QUATERNION, 4, { &arc.from, &arc.to });
		EXPECT_EQ(q, arc.expected) << arc.from.x << " " << arc.to.x;
	}
}

} // namespace test_variant_construct
