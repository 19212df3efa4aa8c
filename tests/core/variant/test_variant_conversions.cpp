#include "core/variant/variant.h"

#include "core/variant/packed_array_convert.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace test_variant_conversions {

const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(VariantConversionTest, FloatsToIntegersTruncateClampAndZeroNaN) {
	EXPECT_EQ(int(Variant(3.9)), 3);
	EXPECT_EQ(int(Variant(-3.9)), -3);
	EXPECT_EQ(int(Variant(1e20)), INT32_MAX);
	EXPECT_EQ(int(Variant(-1e20)), INT32_MIN);
	EXPECT_EQ(int(Variant(NaN)), 0);
	EXPECT_EQ(int64_t(Variant(1e20)), INT64_MAX);
	EXPECT_EQ(int64_t(Variant(-1e20)), INT64_MIN);
	EXPECT_EQ(int64_t(Variant(NaN)), 0);
	EXPECT_EQ(uint32_t(Variant(-5.0)), 0u);
	EXPECT_EQ(uint32_t(Variant(1e12)), UINT32_MAX);
	EXPECT_EQ(uint64_t(Variant(-5.0)), 0u);
	EXPECT_EQ(uint64_t(Variant(NaN)), 0u);
	EXPECT_EQ(uint16_t(Variant(-1.0)), 65535);
	EXPECT_EQ(uint8_t(Variant(300.0)), 44);
	EXPECT_EQ(int16_t(Variant(70000.0)), int16_t(70000 & 0xFFFF));
	EXPECT_EQ(char32_t(Variant(65)), U'A');
}

TEST(VariantConversionTest, IntegersFromOtherTypes) {
	EXPECT_EQ(int(Variant(String("12.7"))), 12);
	EXPECT_EQ(int(Variant(String("-42"))), -42);
	EXPECT_EQ(int(Variant(String("abc"))), 0);
	EXPECT_EQ(int(Variant(String())), 0);
	EXPECT_EQ(int(Variant(int64_t(4294967297LL))), 1);
	EXPECT_EQ(int(Variant(true)), 1);
	EXPECT_EQ(int(Variant(Vector2(1, 1))), 0);
	EXPECT_EQ(double(Variant(String())), 0.0);
	EXPECT_EQ(double(Variant(Vector2(1, 1))), 0.0);
	EXPECT_EQ(double(Variant(String("2.5"))), 2.5);
	EXPECT_EQ(float(Variant(int64_t(16777217))), 16777216.0f);
	EXPECT_EQ(uint64_t(ObjectID(Variant(int64_t(-1)))), UINT64_MAX);
}

TEST(VariantConversionTest, NamesAndPaths) {
	EXPECT_EQ(StringName(Variant(5)), StringName());
	EXPECT_EQ(StringName(Variant(String("n"))), StringName("n"));
	const NodePath path = Variant(String("/root/Main"));
	EXPECT_EQ(String(path), "/root/Main");
	EXPECT_EQ(NodePath(Variant(3)), NodePath());
}

TEST(VariantConversionTest, RidsComeFromTheObjectsMethod) {
	EXPECT_EQ(RID(Variant(RID::from_uint64(9))).get_id(), 9u);
	Ref<TestResource> resource = Ref<TestResource>::instantiate();
	resource->rid = 77;
	EXPECT_EQ(RID(Variant(resource)).get_id(), 77u);
	TestNode *node = memnew(TestNode);
	// No "get_rid" method: the call reports its error in the record only.
	EXPECT_EQ(RID(Variant(node)).get_id(), 0u);
	memdelete(node);
	EXPECT_EQ(RID(Variant(5)).get_id(), 0u);
}

TEST(VariantConversionTest, ContainersAreSharedOrNew) {
	const Variant nil;
	const Dictionary first = nil;
	const Dictionary second = nil;
	EXPECT_NE(first.id(), second.id());

	PackedInt32Array ints({1, 2});
	const Variant value = ints;
	PackedInt32Array out = value;
	out.set(0, 10);
	EXPECT_EQ(PackedInt32Array(value)[0], 1);
	EXPECT_EQ(out[0], 10);
}

TEST(VariantConversionTest, VectorsBetweenKinds) {
	EXPECT_EQ(Vector2i(Variant(Vector2(1.9, -1.9))), Vector2i(1, -1));
	EXPECT_EQ(Vector2i(Variant(Vector3i(16777217, 3, 9))), Vector2i(16777216, 3));
	EXPECT_EQ(Vector3i(Variant(Vector4i(16777217, 1, 2, 3))), Vector3i(16777217, 1, 2));
	EXPECT_EQ(Vector4(Variant(Vector2i(3, 4))), Vector4(3, 4, 0, 0));
	EXPECT_EQ(Vector3(Variant(Vector2(1, 2))), Vector3(1, 2, 0));
	EXPECT_EQ(Vector2(Variant(Rect2(1, 2, 3, 4))), Vector2());
	EXPECT_EQ(Rect2i(Variant(Rect2(1.5, -2.5, 3.9, 4))), Rect2i(1, -2, 3, 4));
}

TEST(VariantConversionTest, TransformsBetweenKinds) {
	const Transform3D from_2d = Variant(Transform2D(1, 2, 3, 4, 5, 6));
	EXPECT_EQ(from_2d.origin, Vector3(5, 6, 0));
	EXPECT_EQ(from_2d.basis.rows[2], Vector3(0, 0, 1));
	EXPECT_EQ(from_2d.basis.rows[0], Vector3(1, 3, 0));
	EXPECT_EQ(Basis(Variant(Quaternion(0, 0, 0, 2))), Basis());
	EXPECT_EQ(Quaternion(Variant(5)), Quaternion());
	const Projection projection = Variant(Transform3D(Basis(), Vector3(1, 2, 3)));
	EXPECT_EQ(projection.columns[3], Vector4(1, 2, 3, 1));
	const Transform2D back = Variant(Transform3D(Basis(1, 2, 0, 3, 4, 0, 0, 0, 1), Vector3(7, 8, 9)));
	EXPECT_EQ(back, Transform2D(1, 3, 2, 4, 7, 8));
}

TEST(VariantConversionTest, ColorsFromIntegers) {
	EXPECT_EQ(Color(Variant(int64_t(0xFF0000FF))), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant(int64_t(0xFF0000FFLL + (1LL << 32)))), Color(1, 0, 0, 1));
	EXPECT_EQ(Color(Variant(Vector2())), Color(0, 0, 0, 1));
}

TEST(VariantConversionTest, PackedArraysConvertElementByElement) {
	const PackedByteArray bytes = convert_array_from_variant<PackedByteArray>(Variant(PackedFloat64Array({2.9, -2.9, 300.0})));
	EXPECT_EQ(bytes, PackedByteArray({2, 254, 44}));

	const Array mixed({true, 7, "12", 3.7, Vector2(1, 2), Variant()});
	EXPECT_EQ(convert_array_from_variant<PackedInt32Array>(Variant(mixed)), PackedInt32Array({1, 7, 12, 3, 0, 0}));
	EXPECT_EQ(convert_array_from_variant<PackedFloat64Array>(Variant(Array({"1.5", "", "abc"}))), PackedFloat64Array({1.5, 0, 0}));
	EXPECT_EQ(convert_array_from_variant<PackedInt32Array>(Variant(Array({int64_t(4294967297LL)}))), PackedInt32Array({1}));
	EXPECT_EQ(convert_array_from_variant<PackedVector2Array>(Variant(PackedFloat32Array({0.5f}))), PackedVector2Array({Vector2()}));
	EXPECT_EQ(convert_array_from_variant<PackedColorArray>(Variant(PackedFloat32Array({0.5f}))), PackedColorArray({Color(0, 0, 0, 1)}));
	EXPECT_EQ(convert_array_from_variant<PackedVector2Array>(Variant(PackedVector3Array({Vector3(1, 2, 3)}))), PackedVector2Array({Vector2(1, 2)}));
	EXPECT_EQ(convert_array_from_variant<PackedVector4Array>(Variant(PackedVector3Array({Vector3(1, 2, 3)}))), PackedVector4Array({Vector4(1, 2, 3, 0)}));
	EXPECT_EQ(convert_array_from_variant<PackedStringArray>(Variant(PackedInt32Array({5}))), PackedStringArray({"5"}));

	const PackedFloat32Array empty_floats = convert_array_from_variant<PackedFloat32Array>(Variant(PackedInt32Array()));
	EXPECT_EQ(empty_floats.ptr(), nullptr);
	EXPECT_TRUE(convert_array_from_variant<PackedInt32Array>(Variant("1, 2")).is_empty());
	EXPECT_TRUE(convert_array_from_variant<PackedInt32Array>(Variant(Dictionary())).is_empty());

	const Array widened = Variant(PackedFloat32Array({0.1f}));
	EXPECT_EQ(widened[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(widened[0]), double(0.1f));
	const Array from_bytes = Variant(PackedByteArray({200}));
	EXPECT_EQ(from_bytes[0].get_type(), Variant::INT);
	EXPECT_EQ(int(from_bytes[0]), 200);
}

TEST(VariantConversionTest, VectorsReadThroughTheArray) {
	const Plane plane(Vector3(0, 1, 0), 3);
	const Vector<Plane> planes = Variant(Array({plane, 1}));
	ASSERT_EQ(planes.size(), 2);
	EXPECT_EQ(planes[0], plane);
	EXPECT_EQ(planes[1], Plane(0, 0, 0, 0));
	const Vector<Plane> from_points = Variant(PackedVector3Array({Vector3(1, 2, 3)}));
	EXPECT_EQ(from_points, Vector<Plane>({Plane(0, 0, 0, 0)}));
	const Vector<RID> rids = Variant(Array({RID::from_uint64(4), "x"}));
	EXPECT_EQ(rids[0].get_id(), 4u);
	EXPECT_EQ(rids[1].get_id(), 0u);
	const Vector<Variant> values = Variant(PackedInt32Array({8}));
	ASSERT_EQ(values.size(), 1);
	EXPECT_EQ(values[0].get_type(), Variant::INT);
	EXPECT_TRUE(Vector<Variant>(Variant(5)).is_empty());
}

TEST(VariantConversionTest, ArrayToArrayGivesADistinctUntypedArray) {
	Array source({1, 2});
	source.make_read_only();
	Array converted = convert_array_from_variant<Array>(Variant(source));
	EXPECT_FALSE(converted.is_read_only());
	EXPECT_FALSE(converted.is_shared_with(source));
	converted.push_back(3);
	EXPECT_EQ(source.size(), 2);
	EXPECT_EQ(converted.size(), 3);
}

} // namespace test_variant_conversions
