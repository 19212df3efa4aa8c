#include "core/variant/variant.h"

#include "tests/core/variant/test_variant_op_forms.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_variant_op_arithmetic {

using namespace variant_op_forms;

const int64_t INT64_MAX_ = std::numeric_limits<int64_t>::max();
const int64_t INT64_MIN_ = std::numeric_limits<int64_t>::min();
const double NaN = std::numeric_limits<double>::quiet_NaN();
const double INF = std::numeric_limits<double>::infinity();

TEST(VariantOpArithmeticTest, AdditionAndSubtractionWrapAndKeepTheirPrecision) {
	expect_cases(Variant::OP_ADD, {
	                                  {INT64_MAX_, 1, INT64_MIN_},
	                                  {int64_t(1) << 53, 0.5, 9007199254740992.0},
	                                  {int64_t((1LL << 53) + 1), 0.0, 9007199254740992.0},
	                                  {0.1, 0.2, 0.30000000000000004},
	                                  {1.5, 2, 3.5},
	                                  {Vector2(0.1f, 0), Vector2(0.2f, 0), Vector2(0.1f + 0.2f, 0)},
	                                  {Vector2i(2147483647, 0), Vector2i(1, 0), Vector2i(-2147483647 - 1, 0)},
	                                  {Vector3i(1, 2, 3), Vector3i(-1, -2, -3), Vector3i()},
	                                  {Vector4(1, 2, 3, 4), Vector4(1, 1, 1, 1), Vector4(2, 3, 4, 5)},
	                                  {Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(2, 2, 2, 2)},
	                                  {Quaternion(1, 0, 0, 1), Quaternion(0, 1, 0, 1), Quaternion(1, 1, 0, 2)},
	                              });
	expect_cases(Variant::OP_SUBTRACT, {
	                                       {INT64_MIN_, 1, INT64_MAX_},
	                                       {1, 0.25, 0.75},
	                                       {Vector4i(0, 0, 0, -2147483647 - 1), Vector4i(0, 0, 0, 1), Vector4i(0, 0, 0, 2147483647)},
	                                       {Color(1, 1, 1, 1), Color(0.5, 0.5, 0.5, 2), Color(0.5, 0.5, 0.5, -1)},
	                                   });
	// Single precision: the float nearest 0.1 plus the one nearest 0.2.
	const Variant sum = general(Variant::OP_ADD, Vector2(0.1f, 0), Vector2(0.2f, 0)).value;
	EXPECT_EQ(double(Vector2(sum).x), 0.30000001192092896);
}

TEST(VariantOpArithmeticTest, OnlyRegisteredPairsAddUp) {
	const Variant::Type invalid[][2] = {
	    {Variant::INT, Variant::STRING},
	    {Variant::STRING, Variant::INT},
	    {Variant::VECTOR2, Variant::VECTOR2I},
	    {Variant::VECTOR2, Variant::VECTOR3},
	    {Variant::INT, Variant::VECTOR2},
	    {Variant::BOOL, Variant::BOOL},
	    {Variant::TRANSFORM2D, Variant::TRANSFORM2D},
	    {Variant::ARRAY, Variant::PACKED_INT32_ARRAY},
	    {Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY},
	};
	for (const auto &pair : invalid) {
		EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_ADD, pair[0], pair[1]), Variant::NIL) << pair[0] << " " << pair[1];
	}
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_SUBTRACT, Variant::STRING, Variant::STRING), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_SUBTRACT, Variant::ARRAY, Variant::ARRAY), Variant::NIL);
}

TEST(VariantOpArithmeticTest, TextConcatenationGivesAString) {
	expect_cases(Variant::OP_ADD, {
	                                  {String("ab"), String("cd"), String("abcd")},
	                                  {String("ab"), StringName("cd"), String("abcd")},
	                                  {StringName("ab"), String("cd"), String("abcd")},
	                                  {StringName("ab"), StringName("cd"), String("abcd")},
	                                  {StringName(), StringName(), String()},
	                                  {String(), String("x"), String("x")},
	                              });
}

TEST(VariantOpArithmeticTest, ArrayConcatenationIsShallowAndKeepsCommonTyping) {
	const Variant nested = Array({1});
	const Array left({nested, 2});
	const Variant sum = general(Variant::OP_ADD, left, Array({3})).value;
	expect_all_forms(Variant::OP_ADD, left, Array({3}), Array({nested, 2, 3}));
	// The nested array is shared with the operand.
	Array(Array(sum)[0]).push_back(5);
	EXPECT_EQ(Array(nested).size(), 2);

	// Added to itself: the elements twice, the operand unchanged.
	expect_all_forms(Variant::OP_ADD, left, left, Array({nested, 2, nested, 2}));
	EXPECT_EQ(left.size(), 2);

	Array ints_a;
	ints_a.set_typed(Variant::INT, StringName(), Variant());
	ints_a.push_back(1);
	Array ints_b;
	ints_b.set_typed(Variant::INT, StringName(), Variant());
	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	struct TypingCase {
		Array a, b;
		bool typed_int;
	};
	const TypingCase typing[] = {
	    {ints_a, ints_b, true},
	    {ints_a, Array(), false},
	    {Array(), ints_a, false},
	    {ints_a, floats, false},
	};
	for (const TypingCase &c : typing) {
		for (const Variant &result : {general(Variant::OP_ADD, c.a, c.b).value, validated(Variant::OP_ADD, c.a, c.b), pointer(Variant::OP_ADD, c.a, c.b)}) {
			const Array array = result;
			EXPECT_EQ(array.is_typed(), c.typed_int);
			EXPECT_EQ(array.get_typed_builtin(), c.typed_int ? uint32_t(Variant::INT) : uint32_t(Variant::NIL));
			EXPECT_FALSE(array.is_shared_with(c.a));
		}
	}

	Array read_only({1});
	read_only.make_read_only();
	const Array joined = general(Variant::OP_ADD, read_only, read_only).value;
	EXPECT_FALSE(joined.is_read_only());
	EXPECT_EQ(joined, Array({1, 1}));
}

TEST(VariantOpArithmeticTest, PackedConcatenationNeverChangesTheOperands) {
	expect_cases(Variant::OP_ADD, {
	                                  {PackedByteArray({1, 2}), PackedByteArray({3}), PackedByteArray({1, 2, 3})},
	                                  {PackedInt32Array(), PackedInt32Array(), PackedInt32Array()},
	                                  {PackedInt64Array(), PackedInt64Array({5}), PackedInt64Array({5})},
	                                  {PackedFloat32Array({1}), PackedFloat32Array(), PackedFloat32Array({1})},
	                                  {PackedFloat64Array({1}), PackedFloat64Array({2}), PackedFloat64Array({1, 2})},
	                                  {PackedStringArray({"a"}), PackedStringArray({"b"}), PackedStringArray({"a", "b"})},
	                                  {PackedVector2Array({Vector2(1, 2)}), PackedVector2Array({Vector2(3, 4)}), PackedVector2Array({Vector2(1, 2), Vector2(3, 4)})},
	                                  {PackedVector3Array({Vector3(1, 2, 3)}), PackedVector3Array(), PackedVector3Array({Vector3(1, 2, 3)})},
	                                  {PackedColorArray(), PackedColorArray({Color(1, 0, 0)}), PackedColorArray({Color(1, 0, 0)})},
	                                  {PackedVector4Array({Vector4()}), PackedVector4Array({Vector4(1, 1, 1, 1)}), PackedVector4Array({Vector4(), Vector4(1, 1, 1, 1)})},
	                              });

	const PackedInt32Array left({1, 2});
	const Variant sum = general(Variant::OP_ADD, left, left).value;
	EXPECT_EQ(PackedInt32Array(sum), PackedInt32Array({1, 2, 1, 2}));
	EXPECT_EQ(left.size(), 2);
	// With nothing to append the result shares the left buffer until a write.
	const PackedInt32Array same_buffer = general(Variant::OP_ADD, left, PackedInt32Array()).value;
	EXPECT_EQ(same_buffer.ptr(), left.ptr());
}

TEST(VariantOpArithmeticTest, AppendArrayOfAVectorToItselfDoublesIt) {
	PackedStringArray names({"a", "b"});
	names.append_array(names);
	EXPECT_EQ(names, PackedStringArray({"a", "b", "a", "b"}));
}

TEST(VariantOpArithmeticTest, PowerClampsIntegerResults) {
	expect_cases(Variant::OP_POWER, {
	                                    {2, -1, 0},
	                                    {-2, -1, 0},
	                                    {1, -5, 1},
	                                    {-1, -3, -1},
	                                    {2, -2000, 0},
	                                    {0, -1, INT64_MAX_},
	                                    {0, 0, 1},
	                                    {2, 63, INT64_MAX_},
	                                    {10, 19, INT64_MAX_},
	                                    {-2, 63, INT64_MIN_},
	                                    {-10, 19, INT64_MIN_},
	                                    {int64_t((1LL << 53) + 1), 1, int64_t(1LL << 53)},
	                                    {7, 2, 49},
	                                    {7, 2.0, 49.0},
	                                    {7.0, 2, 49.0},
	                                    {9.0, 0.5, 3.0},
	                                    {0.0, -1.0, INF},
	                                });
}

TEST(VariantOpArithmeticTest, NegationAndUnaryPlus) {
	expect_cases(Variant::OP_NEGATE, {
	                                     {INT64_MIN_, Variant(), INT64_MIN_},
	                                     {5, Variant(), -5},
	                                     {Vector2i(-2147483647 - 1, 5), Variant(), Vector2i(-2147483647 - 1, -5)},
	                                     {Vector3(0, 1, -2), Variant(), Vector3(-0.0f, -1, 2)},
	                                     {Vector4i(1, 2, 3, 4), Variant(), Vector4i(-1, -2, -3, -4)},
	                                     {Color(0.25, 0.5, 1, 1), Variant(), Color(0.75, 0.5, 0, 0)},
	                                     {Color(2, 0, 0, 1), Variant(), Color(-1, 1, 1, 0)},
	                                     {Plane(Vector3(0, 1, 0), 5), Variant(), Plane(Vector3(-0.0f, -1, -0.0f), -5)},
	                                     {Quaternion(), Variant(), Quaternion(-0.0f, -0.0f, -0.0f, -1)},
	                                 });
	const Variant zero = general(Variant::OP_NEGATE, 0.0, Variant()).value;
	EXPECT_TRUE(std::signbit(double(zero)));
	const Variant vector = pointer(Variant::OP_NEGATE, Vector3(0, 1, -2), Variant());
	EXPECT_TRUE(std::signbit(Vector3(vector).x));

	// Unary plus returns the very bits: NaN payload and -0.0 included.
	const Vector4 odd(float(NaN), -0.0f, 1, INFINITY);
	for (const Variant &result : {general(Variant::OP_POSITIVE, odd, Variant()).value, validated(Variant::OP_POSITIVE, odd, Variant()), pointer(Variant::OP_POSITIVE, odd, Variant())}) {
		EXPECT_EQ(memcmp(&VariantInternal::get<Vector4>(result), &odd, sizeof(Vector4)), 0);
	}
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_NEGATE, Variant::INT, Variant::INT), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_NEGATE, Variant::RECT2, Variant::NIL), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_POSITIVE, Variant::STRING, Variant::NIL), Variant::NIL);
}

TEST(VariantOpArithmeticTest, ShiftsUseTheLowSixBitsOfTheCount) {
	expect_cases(Variant::OP_SHIFT_LEFT, {
	                                         {1, 64, 1},
	                                         {1, 63, INT64_MIN_},
	                                         {1, -1, INT64_MIN_},
	                                         {3, 1, 6},
	                                     });
	expect_cases(Variant::OP_SHIFT_RIGHT, {
	                                          {5, 65, 2},
	                                          {1, -1, 0},
	                                          {-1, 200, -1},
	                                          {-8, 1, -4},
	                                          {-1, 63, -1},
	                                      });
}

TEST(VariantOpArithmeticTest, BitwiseOperatorsWorkOnTheTwosComplementPattern) {
	expect_cases(Variant::OP_BIT_NEGATE, {{0, Variant(), -1}, {5, Variant(), -6}});
	expect_cases(Variant::OP_BIT_AND, {{-1, 255, 255}, {6, 3, 2}});
	expect_cases(Variant::OP_BIT_OR, {{6, 3, 7}, {INT64_MIN_, 1, INT64_MIN_ + 1}});
	expect_cases(Variant::OP_BIT_XOR, {{6, 3, 5}, {-1, 0, -1}});
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_BIT_AND, Variant::BOOL, Variant::BOOL), Variant::NIL);
	EXPECT_EQ(Variant::get_operator_return_type(Variant::OP_SHIFT_LEFT, Variant::VECTOR2I, Variant::INT), Variant::NIL);
}

} // namespace test_variant_op_arithmetic
