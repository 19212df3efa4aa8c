#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_object {

TEST(ObjectTest, ReusedSlotGetsANewValidatorAndTheOldIdFindsNothing) {
	TestNode *first = memnew(TestNode);
	const ObjectID first_id = first->get_instance_id();
	EXPECT_EQ(ObjectDB::get_instance(first_id), first);
	EXPECT_FALSE(first_id.is_ref_counted());
	memdelete(first);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);

	TestNode *second = memnew(TestNode);
	const ObjectID second_id = second->get_instance_id();
	EXPECT_EQ(uint64_t(second_id) & ObjectDB::SLOT_MASK, uint64_t(first_id) & ObjectDB::SLOT_MASK);
	EXPECT_GT(uint64_t(second_id) >> 24, uint64_t(first_id) >> 24);
	EXPECT_EQ(ObjectDB::get_instance(first_id), nullptr);
	EXPECT_EQ(ObjectDB::get_instance(second_id), second);
	memdelete(second);
}

TEST(ObjectTest, RefCountedIdsCarryTheTopBit) {
	Ref<TestResource> resource = Ref<TestResource>::instantiate();
	EXPECT_TRUE(resource->get_instance_id().is_ref_counted());
	EXPECT_EQ(ObjectDB::get_instance(resource->get_instance_id()), resource.ptr());
}

TEST(ObjectTest, LookupBeyondTheTableIsReported) {
	ErrorCapture capture;
	EXPECT_EQ(ObjectDB::get_instance(ObjectID(uint64_t(1) << 24 | ObjectDB::SLOT_MASK)), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
	EXPECT_EQ(capture.reports[0].function, "get_instance");
}

TEST(ObjectTest, ClassNamesAndAncestry) {
	TestSprite *sprite = memnew(TestSprite);
	EXPECT_EQ(String(sprite->get_class_name()), "TestSprite");
	EXPECT_TRUE(sprite->is_class("TestNode"));
	EXPECT_TRUE(sprite->is_class("Object"));
	EXPECT_FALSE(sprite->is_class("RefCounted"));
	EXPECT_TRUE(ClassDB::is_parent_class("TestSprite", "TestNode"));
	EXPECT_FALSE(ClassDB::is_parent_class("TestNode", "TestSprite"));
	EXPECT_FALSE(ClassDB::is_parent_class("NoSuchClass", "Object"));
	EXPECT_EQ(Object::cast_to<TestNode>(sprite), sprite);
	EXPECT_EQ(Object::cast_to<TestResource>(sprite), nullptr);
	EXPECT_EQ(sprite->to_string(), "<TestSprite#" + String::itos(int64_t(uint64_t(sprite->get_instance_id()))) + ">");
	memdelete(sprite);
}

TEST(RefCountedTest, HoldersCountReferencesAndTheLastOneDeletes) {
	TestResource::destroyed = 0;
	TestResource *raw = memnew(TestResource);
	EXPECT_EQ(raw->get_reference_count(), 1);
	{
		Ref<TestResource> first(raw);
		EXPECT_EQ(raw->get_reference_count(), 1);
		{
			Ref<TestResource> second = first;
			EXPECT_EQ(raw->get_reference_count(), 2);
			// Another holder made from the raw pointer takes one more.
			Ref<TestResource> third(raw);
			EXPECT_EQ(raw->get_reference_count(), 3);
		}
		EXPECT_EQ(raw->get_reference_count(), 1);
		EXPECT_EQ(TestResource::destroyed, 0);
	}
	EXPECT_EQ(TestResource::destroyed, 1);
}

TEST(RefCountedTest, ADyingObjectCannotBeReferencedAgain) {
	TestResource *raw = memnew(TestResource);
	raw->keep_alive = true;
	TestResource::destroyed = 0;
	{
		Ref<TestResource> holder(raw);
	}
	// The pre-deletion step refused: the object lives with a count of 0.
	EXPECT_EQ(TestResource::destroyed, 0);
	EXPECT_EQ(raw->get_reference_count(), 0);
	EXPECT_FALSE(raw->reference());
	EXPECT_FALSE(raw->init_ref());
	EXPECT_FALSE(raw->unreference());
	EXPECT_EQ(raw->get_reference_count(), 0);
	Ref<TestResource> again(raw);
	EXPECT_TRUE(again.is_null());
	raw->keep_alive = false;
	memdelete(raw);
	EXPECT_EQ(TestResource::destroyed, 1);
}

TEST(RefCountedTest, RefFromVariantKeepsOnlyLiveObjectsOfItsClass) {
	Ref<TestResource> resource = Ref<TestResource>::instantiate();
	const Variant value = resource;
	EXPECT_EQ(resource->get_reference_count(), 2);
	Ref<TestResource> from_variant = value;
	EXPECT_EQ(from_variant, resource);
	EXPECT_EQ(resource->get_reference_count(), 3);
	Ref<RefCounted> base = value;
	EXPECT_TRUE(base.is_valid());
	Ref<TestResource> from_int = Variant(5);
	EXPECT_TRUE(from_int.is_null());

	TestNode *node = memnew(TestNode);
	Ref<RefCounted> from_node = Variant(node);
	EXPECT_TRUE(from_node.is_null());
	memdelete(node);
}

} // namespace test_object

TEST(ClassTypeRecordTest, AncestryNamesRunFromTheClassToTheRoot) {
	StringName object_name("Object");
	const VNType object(nullptr, std::move(object_name));
	EXPECT_EQ(object_name, StringName()); // the reference moved into the record
	EXPECT_EQ(object.parent, nullptr);
	ASSERT_EQ(object.ancestry_names.size(), 1);
	EXPECT_EQ(object.ancestry_names[0], StringName("Object"));

	const VNType node(&object, StringName("Node"));
	const VNType node3d(&node, StringName("Node3D"));
	EXPECT_EQ(node3d.parent, &node);
	EXPECT_EQ(node3d.name, StringName("Node3D"));
	ASSERT_EQ(node3d.ancestry_names.size(), 3);
	EXPECT_EQ(node3d.ancestry_names[0], StringName("Node3D"));
	EXPECT_EQ(node3d.ancestry_names[1], StringName("Node"));
	EXPECT_EQ(node3d.ancestry_names[2], StringName("Object"));
}
