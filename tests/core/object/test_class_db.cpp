#include "core/object/class_db.h"

#include "tests/core/object/test_objects.h"

#include <gtest/gtest.h>

namespace test_class_db {

TEST(ClassDBTest, CleanupForgetsClassesUntilTheirNextUse) {
	TestSprite *sprite = memnew(TestSprite);
	EXPECT_TRUE(ClassDB::class_exists(StringName("TestSprite")));
	memdelete(sprite);

	ClassDB::cleanup();
	EXPECT_FALSE(ClassDB::class_exists(StringName("TestSprite")));
	EXPECT_FALSE(ClassDB::class_exists(StringName("Object")));

	// The next object of the class makes its record again, ancestors too.
	sprite = memnew(TestSprite);
	EXPECT_EQ(sprite->get_class_name(), StringName("TestSprite"));
	EXPECT_TRUE(sprite->is_class("TestNode"));
	EXPECT_TRUE(ClassDB::is_parent_class(StringName("TestSprite"), StringName("Object")));
	memdelete(sprite);
}

} // namespace test_class_db
