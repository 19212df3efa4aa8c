#include "tests/core/variant/test_variant_call.h"

#include "core/math/color_names.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_variant_call {

Variant constant(Variant::Type p_type, const char *p_name) {
	bool valid = false;
	const Variant value = Variant::get_constant_value(p_type, p_name, &valid);
	EXPECT_TRUE(valid) << p_name;
	return value;
}

TEST(BuiltinConstantTest, VectorConstantsFollowEachSpacesConventions) {
	const float inf = std::numeric_limits<float>::infinity();
	struct Case {
		Variant::Type type;
		const char *name;
		Variant value;
	};
	const Case cases[] = {
	    {Variant::VECTOR2, "UP", Vector2(0, -1)},
	    {Variant::VECTOR2, "DOWN", Vector2(0, 1)},
	    {Variant::VECTOR2, "LEFT", Vector2(-1, 0)},
	    {Variant::VECTOR2, "INF", Vector2(inf, inf)},
	    {Variant::VECTOR2I, "UP", Vector2i(0, -1)},
	    {Variant::VECTOR2I, "MIN", Vector2i(INT32_MIN, INT32_MIN)},
	    {Variant::VECTOR2I, "MAX", Vector2i(INT32_MAX, INT32_MAX)},
	    {Variant::VECTOR3, "UP", Vector3(0, 1, 0)},
	    {Variant::VECTOR3, "DOWN", Vector3(0, -1, 0)},
	    {Variant::VECTOR3, "FORWARD", Vector3(0, 0, -1)},
	    {Variant::VECTOR3, "BACK", Vector3(0, 0, 1)},
	    {Variant::VECTOR3, "MODEL_FRONT", Vector3(0, 0, 1)},
	    {Variant::VECTOR3, "MODEL_LEFT", Vector3(1, 0, 0)},
	    {Variant::VECTOR3, "MODEL_REAR", Vector3(0, 0, -1)},
	    {Variant::VECTOR3, "ONE", Vector3(1, 1, 1)},
	    {Variant::VECTOR3I, "FORWARD", Vector3i(0, 0, -1)},
	    {Variant::VECTOR3I, "MAX", Vector3i(INT32_MAX, INT32_MAX, INT32_MAX)},
	    {Variant::VECTOR4, "INF", Vector4(inf, inf, inf, inf)},
	    {Variant::VECTOR4, "ZERO", Vector4(0, 0, 0, 0)},
	    {Variant::VECTOR4I, "MIN", Vector4i(INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN)},
	    {Variant::PLANE, "PLANE_XZ", Plane(0, 1, 0, 0)},
	    {Variant::QUATERNION, "IDENTITY", Quaternion(0, 0, 0, 1)},
	    {Variant::TRANSFORM2D, "FLIP_Y", Transform2D(Vector2(1, 0), Vector2(0, -1), Vector2())},
	    {Variant::BASIS, "FLIP_X", Basis(Vector3(-1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1))},
	    {Variant::TRANSFORM3D, "FLIP_Z", Transform3D(Basis(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, -1)), Vector3())},
	    {Variant::PROJECTION, "ZERO", Projection(Vector4(), Vector4(), Vector4(), Vector4())},
	    {Variant::PROJECTION, "IDENTITY", Projection()},
	    {Variant::COLOR, "REBECCA_PURPLE", Color::hex(0x663399FF)},
	    {Variant::COLOR, "TRANSPARENT", Color(1, 1, 1, 0)},
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(same_value(constant(c.type, c.name), c.value)) << Variant::get_type_name(c.type).utf8().get_data() << "." << c.name;
	}
	// Vector3i has no model-space directions and Vector4 no directions at all.
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3I, "MODEL_FRONT"));
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR4, "UP"));
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR2, "MIN"));
}

TEST(BuiltinConstantTest, ColorHasEveryNamedColourAndNoEnums) {
	int count = 0;
	for (int i = 0; i < ColorNames::COUNT; i++) {
		count += Variant::has_constant(Variant::COLOR, ColorNames::table[i].name);
		EXPECT_TRUE(same_value(constant(Variant::COLOR, ColorNames::table[i].name), ColorNames::table[i].color));
	}
	EXPECT_EQ(count, 146);
	EXPECT_FALSE(Variant::has_enum(Variant::COLOR, "Axis"));
}

TEST(BuiltinConstantTest, AbsentConstantsAndBadTypes) {
	EXPECT_TRUE(Variant::has_constant(Variant::VECTOR3, "ZERO"));
	EXPECT_FALSE(Variant::has_constant(Variant::VECTOR3, "AXIS_X")); // an enum value, not a constant
	EXPECT_FALSE(Variant::has_constant(Variant::INT, "ZERO"));

	bool valid = true;
	EXPECT_TRUE(same_value(Variant::get_constant_value(Variant::VECTOR3, "NOPE", &valid), -1));
	EXPECT_FALSE(valid);

	ErrorCapture capture;
	valid = true;
	EXPECT_TRUE(same_value(Variant::get_constant_value(Variant::VARIANT_MAX, "ZERO", &valid), 0));
	EXPECT_FALSE(valid);
	EXPECT_FALSE(Variant::has_constant(Variant::VARIANT_MAX, "ZERO"));
	EXPECT_FALSE(Variant::has_enum(Variant::VARIANT_MAX, "Axis"));
	EXPECT_EQ(Variant::get_enum_value(Variant::VARIANT_MAX, "Axis", "AXIS_X"), -1);
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VARIANT_MAX, "AXIS_X"), StringName());
	List<StringName> values;
	Variant::get_enumerations_for_enum(Variant::VARIANT_MAX, "Axis", &values);
	EXPECT_EQ(values.size(), 0);
	ASSERT_EQ(capture.count(), 6u);
	for (const ErrorReport &report : capture.reports) {
		EXPECT_EQ(report.error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");
	}
}

TEST(BuiltinConstantTest, EnumsBelongToTheirTypes) {
	bool valid = false;
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_Z", &valid), 2);
	EXPECT_TRUE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Axis", "AXIS_W", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR3, "Planes", "PLANE_FAR", &valid), -1);
	EXPECT_FALSE(valid);
	EXPECT_EQ(Variant::get_enum_value(Variant::PROJECTION, "Planes", "PLANE_TOP"), 3);
	EXPECT_EQ(Variant::get_enum_value(Variant::PROJECTION, "Planes", "PLANE_RIGHT"), 4);
	EXPECT_EQ(Variant::get_enum_value(Variant::VECTOR2I, "Axis", "AXIS_Y"), 1);

	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::PROJECTION, "PLANE_BOTTOM"), StringName("Planes"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR2, "AXIS_X"), StringName("Axis"));
	EXPECT_EQ(Variant::get_enum_for_enumeration(Variant::VECTOR2, "AXIS_Z"), StringName());
	EXPECT_TRUE(Variant::has_enum(Variant::VECTOR4I, "Axis"));
	EXPECT_FALSE(Variant::has_enum(Variant::STRING, "Axis"));

	List<StringName> values;
	values.push_back(StringName("kept"));
	Variant::get_enumerations_for_enum(Variant::VECTOR4, "Axis", &values);
	Variant::get_enumerations_for_enum(Variant::VECTOR4, "Nope", &values);
	ASSERT_EQ(values.size(), 5);
	const char *expected[] = {"kept", "AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W"};
	int i = 0;
	for (const StringName &value : values) {
		EXPECT_EQ(value, StringName(expected[i++]));
	}
}

} // namespace test_variant_call
