// Start-up registration of the script-visible math classes: each is known
// under RefCounted, exposed and created by name, the old graph class name
// still resolves, and shut-down leaves no object behind.

#include "core/register_core_types.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

#include <gtest/gtest.h>

namespace test_math_registration {

TEST(MathRegistrationTest, StartUpRegistersTheMathClassesForCreationByName) {
	const int objects_before = ObjectDB::get_object_count();
	register_core_types();

	const struct {
		const char *name;
		const char *created;
	} classes[] = {
		{ "RandomNumberGenerator", "RandomNumberGenerator" },
		{ "TriangleMesh", "TriangleMesh" },
		{ "AStar3D", "AStar3D" },
		{ "AStar2D", "AStar2D" },
		{ "AStarGrid2D", "AStarGrid2D" },
		{ "Expression", "Expression" },
		{ "AStar", "AStar3D" },
	};
	for (const auto &c : classes) {
		SCOPED_TRACE(c.name);
		// An old name is created through its remap, but only the class that
		// replaced it answers can_instantiate.
		EXPECT_TRUE(ClassDB::can_instantiate(c.created));
		EXPECT_EQ(ClassDB::get_compatibility_remapped_class(c.name), StringName(c.created));
		EXPECT_EQ(ClassDB::get_parent_class(c.created), StringName("RefCounted"));
		EXPECT_EQ(ClassDB::get_api_type(c.created), ClassDB::API_CORE);
		Ref<RefCounted> object(Object::cast_to<RefCounted>(ClassDB::instantiate(c.name)));
		ASSERT_TRUE(object.is_valid());
		EXPECT_EQ(object->get_class(), c.created);
		// Its methods are reachable by name.
		List<MethodInfo> methods;
		ClassDB::get_method_list(c.created, &methods, true);
		EXPECT_FALSE(methods.is_empty());
		EXPECT_TRUE(object->has_method(methods.front()->get().name));
	}
	// The old name is only an alias, not a class of its own.
	EXPECT_FALSE(ClassDB::class_exists("AStar"));

	unregister_core_types();
	EXPECT_EQ(ObjectDB::get_object_count(), objects_before);
}

} // namespace test_math_registration
