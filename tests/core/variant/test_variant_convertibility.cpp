#include "core/variant/variant.h"

#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_variant_convertibility {

TEST(VariantConvertibilityTest, LooseAndStrictTables) {
	struct Case {
		Variant::Type from, to;
		bool loose, strict;
	};
	const Case cases[] = {
	    {Variant::STRING, Variant::BOOL, true, false},
	    {Variant::STRING_NAME, Variant::STRING, true, true},
	    {Variant::INT, Variant::STRING, true, false},
	    {Variant::NIL, Variant::OBJECT, true, true},
	    {Variant::NIL, Variant::INT, false, false},
	    {Variant::INT, Variant::NIL, true, true},
	    {Variant::OBJECT, Variant::STRING, false, false},
	    {Variant::VECTOR2, Variant::VECTOR3, false, false},
	    {Variant::FLOAT, Variant::INT, true, true},
	    {Variant::INT, Variant::COLOR, true, true},
	    {Variant::PROJECTION, Variant::TRANSFORM3D, true, true},
	    {Variant::TRANSFORM3D, Variant::PROJECTION, true, true},
	    {Variant::PACKED_BYTE_ARRAY, Variant::ARRAY, true, true},
	    {Variant::ARRAY, Variant::PACKED_VECTOR4_ARRAY, true, true},
	    {Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, false, false},
	    {Variant::OBJECT, Variant::RID, true, true},
	    {Variant::DICTIONARY, Variant::DICTIONARY, true, true},
	    {Variant::INT, Variant::DICTIONARY, false, false},
	    {Variant::STRING, Variant::NODE_PATH, true, true},
	    {Variant::VARIANT_MAX, Variant::INT, false, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::can_convert(c.from, c.to), c.loose) << c.from << " -> " << c.to;
		EXPECT_EQ(Variant::can_convert_strict(c.from, c.to), c.strict) << c.from << " -> " << c.to;
	}
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		// Nil converts only to Object.
		EXPECT_EQ(Variant::can_convert(Variant::Type(t), Variant::STRING), t != Variant::OBJECT && t != Variant::NIL) << t;
	}
}

TEST(VariantConvertibilityTest, TruthValue) {
	struct Case {
		Variant value;
		bool truth;
	};
	const Case cases[] = {
	    {Variant(Color(0, 0, 0, 1)), false},
	    {Variant(Color(0, 0, 0, 0)), true},
	    {Variant(Transform2D()), false},
	    {Variant(-0.0), false},
	    {Variant(std::numeric_limits<double>::quiet_NaN()), true},
	    {Variant(Array()), false},
	    {Variant(" "), true},
	    {Variant(""), false},
	    {Variant(Quaternion()), false},
	    {Variant(Plane()), false},
	    {Variant(Plane(0, 0, 0, 1)), true},
	    {Variant(AABB()), false},
	    {Variant(Basis()), false},
	    {Variant(Projection()), false},
	    {Variant(RID()), false},
	    {Variant(StringName("a")), true},
	    {Variant(NodePath()), false},
	    {Variant(Callable()), false},
	    {Variant(Signal()), false},
	    {Variant(PackedByteArray({0})), true},
	    {Variant(), false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.booleanize(), c.truth) << c.value.stringify().utf8().get_data();
		EXPECT_EQ(bool(c.value), c.truth);
	}
}

TEST(VariantConvertibilityTest, ComparisonOperators) {
	// Different types order by type code without looking at values.
	EXPECT_TRUE(Variant(5) < Variant(1.0));
	EXPECT_FALSE(Variant(1.0) < Variant(5));
	EXPECT_TRUE(Variant(1) < Variant(2));
	const double nan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_TRUE(Variant(nan) == Variant(nan));
	EXPECT_TRUE(Variant(nan) != Variant(nan));
	EXPECT_TRUE(Variant(1) != Variant(1.0));
	EXPECT_FALSE(Variant("a") != Variant("a"));
	// Types without an operator compare as "not different".
	EXPECT_FALSE(Variant(Dictionary()) < Variant(Dictionary()));
}

} // namespace test_variant_convertibility
