#include "core/object/class_db.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_class_db {

class ClassDBRegistryTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<DBChild>();
		ClassDB::register_class<DBGrandchild>();
		ClassDB::register_abstract_class<DBAbstract>();
		DBAddedOnly::initialize_class();
	}
};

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

TEST_F(ClassDBRegistryTest, AncestryFollowsTheRegisteredParents) {
	const struct {
		const char *cls;
		const char *ancestor;
		bool expected;
	} cases[] = {
		{ "DBGrandchild", "DBGrandchild", true },
		{ "DBGrandchild", "DBChild", true },
		{ "DBGrandchild", "DBBase", true },
		{ "DBGrandchild", "Object", true },
		{ "DBBase", "DBChild", false },
		{ "DBChild", "DBAbstract", false },
		{ "NoSuchClass", "NoSuchClass", false },
		{ "NoSuchClass", "Object", false },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(ClassDB::is_parent_class(StringName(c.cls), StringName(c.ancestor)), c.expected) << c.cls << " " << c.ancestor;
	}
	EXPECT_EQ(ClassDB::get_parent_class("DBChild"), StringName("DBBase"));
	EXPECT_EQ(ClassDB::get_parent_class_nocheck("Object"), StringName());

	Vector<StringName> chain;
	chain.push_back("kept");
	ASSERT_TRUE(ClassDB::get_inheritance_chain_nocheck("DBGrandchild", chain));
	EXPECT_EQ(chain, (Vector<StringName>{ "kept", "DBGrandchild", "DBChild", "DBBase", "Object" }));
	EXPECT_FALSE(ClassDB::get_inheritance_chain_nocheck("NoSuchClass", chain));
	EXPECT_EQ(chain.size(), 5);
}

TEST_F(ClassDBRegistryTest, UnknownClassesAreReportedByTheCheckedQueries) {
	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_parent_class("NoSuchClass"), StringName());
	EXPECT_EQ(ClassDB::get_api_type("NoSuchClass"), ClassDB::API_NONE);
	EXPECT_EQ(ClassDB::get_vntype("NoSuchClass"), nullptr);
	EXPECT_EQ(ClassDB::get_parent_class_nocheck("NoSuchClass"), StringName());
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"ti\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Cannot get class 'NoSuchClass'.");
	EXPECT_EQ(capture.reports[1].message, "Cannot get class 'NoSuchClass'.");
	EXPECT_EQ(capture.reports[2].error, "Parameter \"type\" is null.");

	EXPECT_EQ(ClassDB::get_vntype("DBChild"), DBChild::get_type_record_static());
	EXPECT_EQ(ClassDB::get_api_type("DBChild"), ClassDB::API_CORE);
}

TEST_F(ClassDBRegistryTest, ClassListsAppendWithoutDisturbingEarlierEntries) {
	LocalVector<StringName> list;
	list.push_back("zzz");
	ClassDB::get_class_list(list);
	ASSERT_GT(list.size(), 5u);
	EXPECT_EQ(list[0], StringName("zzz"));
	for (uint32_t i = 2; i < list.size(); i++) {
		EXPECT_LT(String(list[i - 1]), String(list[i]));
	}

	LocalVector<StringName> inheriters;
	ClassDB::get_inheriters_from_class("DBBase", inheriters);
	std::vector<std::string> names;
	for (const StringName &name : inheriters) {
		names.push_back(String(name).utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "DBChild", "DBGrandchild" }));
}

TEST_F(ClassDBRegistryTest, AddingAClassTwiceKeepsTheFirstRecord) {
	ErrorCapture capture;
	ClassDB::_add_class(DBChild::get_type_record_static(), Object::get_type_record_static());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"classes.has(name)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Class 'DBChild' already exists.");
	EXPECT_EQ(ClassDB::get_parent_class("DBChild"), StringName("DBBase"));
	EXPECT_NE(ClassDB::get_method("DBChild", "shout"), nullptr);
}

TEST_F(ClassDBRegistryTest, InstantiateCreatesOnlyRegisteredClasses) {
	const struct {
		const char *cls;
		const char *created; // null: refused
		const char *error;
		const char *message;
	} cases[] = {
		{ "DBGrandchild", "DBGrandchild", nullptr, nullptr },
		{ "NoSuchClass", nullptr, "Parameter \"ti\" is null.", "Cannot get class 'NoSuchClass'." },
		{ "DBAbstract", nullptr, "Parameter \"ti->creation_func\" is null.", "Class 'DBAbstract' or its base class cannot be instantiated." },
		{ "DBAddedOnly", nullptr, "Condition \"!ti->exposed\" is true. Returning: nullptr", "Class 'DBAddedOnly' isn't exposed." },
	};
	for (const auto &c : cases) {
		{
			// An unknown name is reported here too.
			ErrorCapture quiet;
			EXPECT_EQ(ClassDB::can_instantiate(StringName(c.cls)), c.created != nullptr) << c.cls;
		}
		ErrorCapture capture;
		Object *object = ClassDB::instantiate(StringName(c.cls));
		if (c.created) {
			ASSERT_NE(object, nullptr) << c.cls;
			EXPECT_EQ(object->get_class(), c.created);
			EXPECT_EQ(capture.count(), 0u);
			memdelete(object);
			continue;
		}
		EXPECT_EQ(object, nullptr) << c.cls;
		ASSERT_EQ(capture.count(), 1u) << c.cls;
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
}

// Records the notifications a created object receives.
class DBNotified : public Object {
	VNCLASS(DBNotified, Object);

public:
	static inline int postinitialized = 0;

protected:
	void _notification_in_chain(int p_what) override {
		if (p_what == NOTIFICATION_POSTINITIALIZE) {
			postinitialized++;
		}
	}
};

TEST_F(ClassDBRegistryTest, CreationWithoutPostinitLeavesTheNotificationToTheCaller) {
	ClassDB::register_class<DBNotified>();
	DBNotified::postinitialized = 0;
	Object *plain = ClassDB::instantiate_without_postinit("DBNotified");
	ASSERT_NE(plain, nullptr);
	EXPECT_EQ(DBNotified::postinitialized, 0);
	EXPECT_EQ(plain->get_class_name(), StringName("DBNotified"));
	Object *full = ClassDB::instantiate("DBNotified");
	EXPECT_EQ(DBNotified::postinitialized, 1);
	memdelete(plain);
	memdelete(full);
}

TEST_F(ClassDBRegistryTest, OldClassNamesCreateTheirReplacement) {
	ClassDB::add_compatibility_class("DBOldName", "DBChild");
	ClassDB::add_compatibility_class("DBAbstract", "DBChild");
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("DBOldName"), StringName("DBChild"));
	// A registered class keeps its own name even with a remap.
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("DBAbstract"), StringName("DBAbstract"));
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("DBNeverSeen"), StringName("DBNeverSeen"));

	for (const char *name : { "DBOldName", "DBAbstract" }) {
		ErrorCapture capture;
		Object *object = ClassDB::instantiate(StringName(name));
		ASSERT_NE(object, nullptr) << name;
		EXPECT_EQ(object->get_class(), "DBChild");
		EXPECT_EQ(capture.count(), 0u);
		memdelete(object);
	}
}

TEST_F(ClassDBRegistryTest, AResourceExtensionStaysWithTheFirstClassToClaimIt) {
	EXPECT_FALSE(ClassDB::is_resource_extension("dbext"));
	ClassDB::add_resource_base_extension("dbext", "DBChild");
	ClassDB::add_resource_base_extension("dbext", "DBBase");
	ClassDB::add_resource_base_extension("dbother", "DBBase");
	EXPECT_TRUE(ClassDB::is_resource_extension("dbext"));
	List<String> extensions;
	ClassDB::get_resource_base_extensions(&extensions);
	int claimed = 0;
	for (const String &extension : extensions) {
		claimed += extension == "dbext" || extension == "dbother";
	}
	EXPECT_EQ(claimed, 2);
}

TEST_F(ClassDBRegistryTest, ReadLockIsReentrantPerThread) {
	ClassDB::Lock outer(ClassDB::Lock::READ);
	EXPECT_TRUE(ClassDB::class_exists("DBChild"));
	EXPECT_TRUE(ClassDB::is_parent_class("DBChild", "Object"));
	ClassDB::Lock inner(ClassDB::Lock::READ);
	EXPECT_NE(ClassDB::get_method("DBChild", "get_speed"), nullptr);
}

TEST_F(ClassDBRegistryTest, WriterMayReadAndWriteAgain) {
	ClassDB::Lock outer(ClassDB::Lock::WRITE);
	ClassDB::add_compatibility_class("DBWrittenUnderLock", "DBChild");
	EXPECT_EQ(ClassDB::get_compatibility_remapped_class("DBWrittenUnderLock"), StringName("DBChild"));
}

TEST(ClassDBDeathTest, WritingWhileHoldingTheReadLockStops) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
			{
				ClassDB::Lock lock(ClassDB::Lock::READ);
				ClassDB::add_compatibility_class("DBNever", "Object");
			},
			"Lock can't be upgraded from read to write.");
}

} // namespace test_class_db
