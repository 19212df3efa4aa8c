#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/string/ustring.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace math_text_tests {

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

TEST(MathTextTest, VectorsWriteIntegralRealsWithATrailingZero) {
	struct Case {
		String text;
		const char *expected;
	} cases[] = {
	    {Vector2(1, 2), "(1.0, 2.0)"},
	    {Vector2(-0.0f, 0.5f), "(0.0, 0.5)"},
	    {Vector2(kNaN, -kInf), "(nan, -inf)"},
	    {Vector2::UP, "(0.0, -1.0)"},
	    {Vector2(0.1f, 1234.5678f), "(0.1, 1234.568)"},
	    {Vector2(1234567.5f, 2.5f), "(1234568, 2.5)"},
	    {Vector2(1e20f, 0), "(100000002004087734272.0, 0.0)"},
	    // 2^63 is integral but outside int64: it must not print as INT64_MAX.
	    {Vector2(9223372036854775808.0f, 0), "(9223372036854775808.0, 0.0)"},
	    {Vector2(-9223372036854775808.0f, 0), "(-9223372036854775808.0, 0.0)"},
	    {Vector2i(-3, 7), "(-3, 7)"},
	    {Vector2i::MIN, "(-2147483648, -2147483648)"},
	    {Vector3(1, 0.5f, -0.0f), "(1.0, 0.5, 0.0)"},
	    {Vector3i(-3, 0, 7), "(-3, 0, 7)"},
	    {Vector4(1, 2, 3, 4), "(1.0, 2.0, 3.0, 4.0)"},
	    {Vector4i(1, -2, 3, 4), "(1, -2, 3, 4)"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.text, c.expected);
	}
}

TEST(MathTextTest, CompoundForms) {
	struct Case {
		String text;
		const char *expected;
	} cases[] = {
	    {Rect2(0, 0, 10, 5.5f), "[P: (0.0, 0.0), S: (10.0, 5.5)]"},
	    {Rect2(1, 2, 3, 4), "[P: (1.0, 2.0), S: (3.0, 4.0)]"},
	    {Rect2i(1, 2, 3, 4), "[P: (1, 2), S: (3, 4)]"},
	    {Transform2D(), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]"},
	    {Basis(), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]"},
	    {Basis::from_scale(Vector3(1, 2, 3)), "[X: (1.0, 0.0, 0.0), Y: (0.0, 2.0, 0.0), Z: (0.0, 0.0, 3.0)]"},
	    {Transform3D(Basis(), Vector3(1, 2, 3)), "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0), O: (1.0, 2.0, 3.0)]"},
	    {Quaternion(), "(0, 0, 0, 1)"},
	    {Quaternion(0.5f, 0.5f, 0.5f, 0.5f), "(0.5, 0.5, 0.5, 0.5)"},
	    {Quaternion(-0.0f, kNaN, 0, 1), "(0, nan, 0, 1)"},
	    {Plane(Vector3(0, 1, 0), 5), "[N: (0.0, 1.0, 0.0), D: 5]"},
	    {Plane(Vector3(0, 1, 0), 2.5f), "[N: (0.0, 1.0, 0.0), D: 2.5]"},
	    {Plane(Vector3(0, 1, 0), -0.5f), "[N: (0.0, 1.0, 0.0), D: -0.5]"},
	    {AABB(Vector3(1, 2, 3), Vector3(4, 5, 6)), "[P: (1.0, 2.0, 3.0), S: (4.0, 5.0, 6.0)]"},
	    {Projection(), "[X: (1.0, 0.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0, 0.0), Z: (0.0, 0.0, 1.0, 0.0), W: (0.0, 0.0, 0.0, 1.0)]"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.text, c.expected);
	}
}

} // namespace math_text_tests
