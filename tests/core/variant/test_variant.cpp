#include "core/variant/variant.h"

#include "core/object/ref_counted.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_pools.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_variant {

TEST(VariantTest, TypeNamesAndCodes) {
	EXPECT_EQ(Variant::get_type_name(Variant::STRING_NAME), "StringName");
	EXPECT_EQ(Variant::get_type_name(Variant::PACKED_VECTOR4_ARRAY), "PackedVector4Array");
	EXPECT_EQ(Variant::get_type_name(Variant::NIL), "Nil");
	EXPECT_EQ(variant_type_name(Variant::VARIANT_MAX), "");
	EXPECT_EQ(variant_type_name(Variant::Type(-1)), "");

	EXPECT_EQ(Variant::get_type_by_name("Transform3D"), Variant::TRANSFORM3D);
	EXPECT_EQ(Variant::get_type_by_name("transform3d"), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name(""), Variant::VARIANT_MAX);
	EXPECT_EQ(Variant::get_type_by_name("Nil"), Variant::NIL);
	// Every name maps back to its code.
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		EXPECT_EQ(Variant::get_type_by_name(Variant::get_type_name(Variant::Type(i))), i);
	}
	EXPECT_EQ(Variant::VARIANT_MAX, 39);
	EXPECT_EQ(Variant::TRANSFORM3D, 18);
	EXPECT_EQ(Variant::OBJECT, 24);
}

TEST(VariantTest, NeedsDeinitMarksExactlyTheOwningTypes) {
	const int owning[] = {4, 11, 16, 17, 18, 19, 21, 22, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38};
	int expected[Variant::VARIANT_MAX] = {};
	for (int code : owning) {
		expected[code] = 1;
	}
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		EXPECT_EQ(Variant::needs_deinit[i], expected[i]) << i;
	}
}

TEST(VariantTest, DefaultIsNilAndAllZero) {
	const Variant value;
	EXPECT_EQ(value.get_type(), Variant::NIL);
	unsigned char bytes[sizeof(Variant)];
	memcpy(bytes, static_cast<const void *>(&value), sizeof(Variant));
	for (size_t i = 8; i < sizeof(Variant); i++) {
		EXPECT_EQ(bytes[i], 0) << i;
	}
	EXPECT_EQ(value.stringify(), "<null>");
}

TEST(VariantTest, IntegerConstructorsExtendBySignedness) {
	struct Case {
		Variant value;
		int64_t expected;
	};
	const Case cases[] = {
	    {Variant(uint64_t(UINT64_MAX)), -1},
	    {Variant(uint16_t(65535)), 65535},
	    {Variant(int8_t(-1)), -1},
	    {Variant(uint8_t(255)), 255},
	    {Variant(int32_t(INT32_MIN)), INT32_MIN},
	    {Variant(uint32_t(UINT32_MAX)), int64_t(UINT32_MAX)},
	    {Variant(ObjectID(uint64_t(1) << 63)), INT64_MIN},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.value.get_type(), Variant::INT);
		EXPECT_EQ(int64_t(c.value), c.expected);
	}
	EXPECT_EQ(Variant(1.5f).get_type(), Variant::FLOAT);
	EXPECT_EQ(double(Variant(0.1f)), double(0.1f));
	EXPECT_EQ(Variant(static_cast<const char *>(nullptr)).get_type(), Variant::STRING);
	EXPECT_EQ(String(Variant(static_cast<const char *>(nullptr))), "");
	EXPECT_EQ(String(Variant("caf\xE9")), String(U"caf\u00E9"));
}

// Slots of a pool currently handed out.
template <typename Pool>
uint32_t slots_in_use(const Pool &p_pool) {
	return p_pool.get_pages_allocated() * p_pool.get_page_size() - p_pool.get_allocs_available();
}

TEST(VariantTest, PooledValuesAreCopiedIntoBlocksOfTheirOwn) {
	const auto &small = Variant::Pools::_bucket_small;
	const uint32_t in_use = slots_in_use(small);
	{
		Variant a = Transform2D(1, 2, 3, 4, 5, 6);
		Variant b = a;
		EXPECT_EQ(slots_in_use(small), in_use + 2);
		Transform2D changed = b;
		changed.origin = Vector2(10, 20);
		b = changed;
		EXPECT_EQ(Transform2D(a).origin, Vector2(5, 6));
		EXPECT_EQ(Transform2D(b).origin, Vector2(10, 20));
		EXPECT_NE(&VariantInternal::get<Transform2D>(a), &VariantInternal::get<Transform2D>(b));
		Variant box = AABB(Vector3(1, 2, 3), Vector3(4, 5, 6));
		EXPECT_EQ(slots_in_use(small), in_use + 3);
		box = Variant(7);
		EXPECT_EQ(slots_in_use(small), in_use + 2);
	}
	EXPECT_EQ(slots_in_use(small), in_use);
	const uint32_t large_in_use = slots_in_use(Variant::Pools::_bucket_large);
	{
		const Variant projection = Projection();
		EXPECT_EQ(slots_in_use(Variant::Pools::_bucket_large), large_in_use + 1);
	}
	EXPECT_EQ(slots_in_use(Variant::Pools::_bucket_large), large_in_use);
}

TEST(VariantTest, AssigningPooledValuesReusesTheTargetBlock) {
	Variant target = Basis(1, 2, 3, 4, 5, 6, 7, 8, 9);
	const Variant source = Basis(9, 8, 7, 6, 5, 4, 3, 2, 1);
	const Basis *block = &VariantInternal::get<Basis>(target);
	const uint32_t available = Variant::Pools::_bucket_medium.get_allocs_available();
	target = source;
	EXPECT_EQ(&VariantInternal::get<Basis>(target), block);
	EXPECT_EQ(Variant::Pools::_bucket_medium.get_allocs_available(), available);
	EXPECT_EQ(Basis(target), Basis(9, 8, 7, 6, 5, 4, 3, 2, 1));
}

TEST(VariantTest, PackedArraysShareTheirHolder) {
	PackedInt32Array ints;
	ints.push_back(7);
	const Variant packed = ints;
	Variant target = String("text");
	target = packed;
	EXPECT_EQ(target.get_type(), Variant::PACKED_INT32_ARRAY);
	Variant::PackedArrayRefBase *holder = VariantInternal::get_packed_array_ref(packed);
	EXPECT_EQ(VariantInternal::get_packed_array_ref(target), holder);
	EXPECT_EQ(holder->refcount.load(), 2u);
	// Assigning the same holder again changes nothing.
	target = packed;
	EXPECT_EQ(holder->refcount.load(), 2u);
	target.clear();
	EXPECT_EQ(holder->refcount.load(), 1u);
}

TEST(VariantTest, LastPackedStringArrayReleasesItsStrings) {
	String text = "shared text";
	{
		PackedStringArray strings;
		strings.push_back(text);
		Variant value = strings;
		strings.clear();
		EXPECT_EQ(text.refcount(), 2u);
	}
	EXPECT_EQ(text.refcount(), 1u);
}

TEST(VariantTest, ObjectValuesHoldRefCountedObjectsAlive) {
	TestResource::destroyed = 0;
	TestResource *raw = memnew(TestResource);
	Variant value;
	{
		Ref<TestResource> external(raw);
		value = Variant(raw);
		EXPECT_EQ(raw->get_reference_count(), 2);
		Variant same = value;
		same = value;
		EXPECT_EQ(raw->get_reference_count(), 3);
		// Assigning a value holding the same object changes no count.
		Variant other = Variant(raw);
		EXPECT_EQ(raw->get_reference_count(), 4);
		other = same;
		EXPECT_EQ(raw->get_reference_count(), 4);
	}
	EXPECT_EQ(TestResource::destroyed, 0);
	EXPECT_EQ(raw->get_reference_count(), 1);
	value.clear();
	EXPECT_EQ(TestResource::destroyed, 1);
}

TEST(VariantTest, PlainObjectValuesDoNotKeepTheObject) {
	TestNode *node = memnew(TestNode);
	const Variant value = node;
	EXPECT_EQ(value.get_validated_object(), node);
	memdelete(node);
	EXPECT_EQ(value.get_validated_object(), nullptr);
	bool freed = false;
	EXPECT_EQ(value.get_validated_object_with_check(freed), nullptr);
	EXPECT_TRUE(freed);
	EXPECT_FALSE(value.is_null());
	EXPECT_TRUE(value.is_zero());
	EXPECT_EQ(value.stringify(), "<Freed Object>");
	EXPECT_EQ(Variant(static_cast<Object *>(nullptr)).stringify(), "<Object#null>");
}

TEST(VariantTest, SettingAnObjectAtAFreedObjectsAddressTakesTheNewId) {
	TestNode *gone = memnew(TestNode);
	const ObjectID gone_id = gone->get_instance_id();
	memdelete(gone);
	TestNode *node = memnew(TestNode);
	Variant value = node;
	// What a value still holding the freed object looks like once its
	// address is reused.
	VariantInternal::get_obj(value).id = gone_id;
	VariantArg<Object *>::store(&value, node);
	EXPECT_EQ(VariantInternal::get_obj(value).id, node->get_instance_id());
	EXPECT_EQ(value.get_validated_object(), node);
	memdelete(node);
}

TEST(VariantTest, MovingTransfersThePayload) {
	Variant source = String("moved");
	Variant target = std::move(source);
	EXPECT_EQ(source.get_type(), Variant::NIL);
	EXPECT_EQ(String(target), "moved");
	target = std::move(target);
	EXPECT_EQ(String(target), "moved");
	Variant other = Basis();
	other = std::move(target);
	EXPECT_EQ(other.get_type(), Variant::STRING);
}

TEST(VariantTest, ZeroGivesTheTypeDefault) {
	Variant color = Color(1, 0.5, 0.25, 0.5);
	color.zero();
	EXPECT_EQ(Color(color), Color(0, 0, 0, 1));
	Variant integer = 42;
	integer.zero();
	EXPECT_EQ(integer.get_type(), Variant::INT);
	EXPECT_EQ(int(integer), 0);
	Variant transform = Transform3D(Basis(2, 0, 0, 0, 2, 0, 0, 0, 2), Vector3(1, 2, 3));
	transform.zero();
	EXPECT_EQ(Transform3D(transform), Transform3D());
	Array shared;
	shared.push_back(1);
	Variant array = shared;
	array.zero();
	EXPECT_EQ(array.get_type(), Variant::ARRAY);
	EXPECT_TRUE(Array(array).is_empty());
	EXPECT_EQ(shared.size(), 1);
	Variant nil;
	nil.zero();
	EXPECT_EQ(nil.get_type(), Variant::NIL);
}

TEST(VariantTest, ContainerConstructorsBuildElementByElement) {
	Vector<Plane> planes;
	planes.push_back(Plane(Vector3(0, 1, 0), 2));
	const Array from_planes = Variant(planes);
	ASSERT_EQ(from_planes.size(), 1);
	EXPECT_EQ(from_planes[0].get_type(), Variant::PLANE);

	Vector<Face3> faces;
	faces.push_back(Face3(Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)));
	faces.push_back(Face3(Vector3(2, 0, 0), Vector3(0, 2, 0), Vector3(0, 0, 2)));
	const PackedVector3Array points = Variant(faces);
	ASSERT_EQ(points.size(), 6);
	EXPECT_EQ(points[1], Vector3(0, 1, 0));
	EXPECT_EQ(points[5], Vector3(0, 0, 2));

	Vector<StringName> names;
	names.push_back(StringName("a"));
	names.push_back(StringName());
	const PackedStringArray strings = Variant(names);
	ASSERT_EQ(strings.size(), 2);
	EXPECT_EQ(strings[0], "a");
	EXPECT_EQ(strings[1], "");
}

} // namespace test_variant
