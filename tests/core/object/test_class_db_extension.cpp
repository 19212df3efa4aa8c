#include "core/object/class_db.h"
#include "core/object/object.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_class_db_extension {

// An engine class only added: unexposed, no creation function.
class ExtHiddenRoot : public Object {
	VNCLASS(ExtHiddenRoot, Object);
};

class ExtHiddenMiddle : public ExtHiddenRoot {
	VNCLASS(ExtHiddenMiddle, ExtHiddenRoot);
};

// Counts how often the extension's creation callback ran.
static int created = 0;
static Object *create_base(void *p_userdata, bool p_notify) {
	VN_UNUSED(p_notify);
	created += int(reinterpret_cast<intptr_t>(p_userdata));
	return memnew(DBBase);
}

// An extension's own class: a record and type record that live as long as
// the test.
struct ExtClass {
	ExtensionClassRecord record;
	VNType type;

	ExtClass(const char *p_name, const char *p_parent) :
			type(ClassDB::get_vntype(p_parent), StringName(p_name)) {
		record.class_name = p_name;
		record.parent_class_name = p_parent;
		record.vntype = &type;
		record.create_instance = &create_base;
		record.class_userdata = reinterpret_cast<void *>(intptr_t(1));
	}
};

class ClassDBExtensionTest : public ::testing::Test {
protected:
	Vector<StringName> registered;

	void SetUp() override {
		ClassDB::register_class<DBBase>();
		ClassDB::register_abstract_class<DBAbstract>();
		ExtHiddenMiddle::initialize_class();
		created = 0;
	}
	void TearDown() override {
		// Children first.
		for (int i = registered.size() - 1; i >= 0; i--) {
			ClassDB::unregister_extension_class(registered[i]);
		}
	}
	void add(const ExtClass &p_class) {
		ClassDB::register_extension_class(&p_class.record);
		if (ClassDB::class_exists(p_class.record.class_name)) {
			registered.push_back(p_class.record.class_name);
		}
	}
};

TEST_F(ClassDBExtensionTest, ConcreteClassesTakeTheNearestEngineCreator) {
	ExtClass first("ExtFirst", "DBBase");
	ExtClass second("ExtSecond", "ExtFirst");
	second.record.is_editor_class = true;
	add(first);
	add(second);

	EXPECT_EQ(ClassDB::get_parent_class("ExtSecond"), StringName("ExtFirst"));
	EXPECT_TRUE(ClassDB::is_parent_class("ExtSecond", "DBBase"));
	EXPECT_EQ(ClassDB::get_api_type("ExtFirst"), ClassDB::API_EXTENSION);
	EXPECT_EQ(ClassDB::get_api_type("ExtSecond"), ClassDB::API_EDITOR_EXTENSION);
	EXPECT_EQ(ClassDB::get_vntype("ExtSecond"), &second.type);
	EXPECT_TRUE(ClassDB::can_instantiate("ExtSecond"));

	// Created through the extension's callback with its userdata.
	Object *object = ClassDB::instantiate("ExtSecond");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(created, 1);
	memdelete(object);
}

TEST_F(ClassDBExtensionTest, AbstractEngineParentsNeedAbstractExtensions) {
	ExtClass concrete("ExtOnAbstract", "DBAbstract");
	{
		ErrorCapture capture;
		add(concrete);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Parameter \"concrete_ancestor->creation_func\" is null.");
		EXPECT_EQ(capture.reports[0].message, "Extension class 'ExtOnAbstract' cannot extend native abstract class 'DBAbstract'.");
		EXPECT_FALSE(ClassDB::class_exists("ExtOnAbstract"));
	}
	concrete.record.is_abstract = true;
	add(concrete);
	EXPECT_TRUE(ClassDB::class_exists("ExtOnAbstract"));
	EXPECT_TRUE(ClassDB::is_abstract("ExtOnAbstract") == false); // its callbacks can still create
	EXPECT_FALSE(ClassDB::can_instantiate("ExtOnAbstract"));
}

TEST_F(ClassDBExtensionTest, RegistrationRefusesTakenNamesAndUnknownParents) {
	const struct {
		const char *name;
		const char *parent;
		const char *message;
	} cases[] = {
		{ "DBBase", "Object", "Class already registered: 'DBBase'." },
		{ "ExtOrphan", "NoSuchParent", "Parent class name for extension class not found: 'NoSuchParent'." },
	};
	for (const auto &c : cases) {
		ExtensionClassRecord record;
		record.class_name = c.name;
		record.parent_class_name = c.parent;
		ErrorCapture capture;
		ClassDB::register_extension_class(&record);
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
	EXPECT_FALSE(ClassDB::class_exists("ExtOrphan"));
	EXPECT_EQ(ClassDB::get_parent_class("DBBase"), StringName("Object"));
}

TEST_F(ClassDBExtensionTest, AnExposedClassExposesItsHiddenAncestors) {
	ExtClass hidden("ExtHiddenLeaf", "ExtHiddenMiddle");
	hidden.record.is_abstract = true;
	hidden.record.is_exposed = false;
	add(hidden);
	EXPECT_FALSE(ClassDB::is_class_exposed("ExtHiddenMiddle"));

	ExtClass shown("ExtShownLeaf", "ExtHiddenLeaf");
	shown.record.is_abstract = true;
	add(shown);
	for (const char *name : { "ExtShownLeaf", "ExtHiddenLeaf", "ExtHiddenMiddle", "ExtHiddenRoot" }) {
		EXPECT_TRUE(ClassDB::is_class_exposed(name)) << name;
	}
}

TEST_F(ClassDBExtensionTest, LegacyUnexposedClassesAreStillCreatedByName) {
	ExtClass legacy("ExtLegacy", "DBBase");
	legacy.record.is_exposed = false;
	legacy.record.legacy_unexposed = true;
	legacy.record.create_instance = nullptr;
	legacy.record.create_instance_legacy = [](void *) -> Object * {
		created += 10;
		return memnew(DBBase);
	};
	add(legacy);
	EXPECT_TRUE(ClassDB::can_instantiate("ExtLegacy"));
	Object *object = ClassDB::instantiate("ExtLegacy");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(created, 10);
	memdelete(object);

	// Without either callback the class cannot be created.
	legacy.record.create_instance_legacy = nullptr;
	EXPECT_FALSE(ClassDB::can_instantiate("ExtLegacy"));
	EXPECT_TRUE(ClassDB::is_abstract("ExtLegacy") == false); // an engine creator remains
}

// A bind that says when it is deleted.
class CountedBind : public MethodBindFixed<false, false, void> {
public:
	static inline int deleted = 0;
	~CountedBind() override { deleted++; }
};

TEST_F(ClassDBExtensionTest, UnregisteringFreesTheBindsOnlyWhenAsked) {
	for (bool free_binds : { true, false }) {
		ExtClass ext("ExtWithBinds", "DBBase");
		ClassDB::register_extension_class(&ext.record);
		CountedBind *bind = memnew(CountedBind);
		bind->set_name("poke");
		ClassDB::bind_method_custom("ExtWithBinds", bind);
		EXPECT_NE(ClassDB::get_method("ExtWithBinds", "poke"), nullptr);

		CountedBind::deleted = 0;
		ClassDB::unregister_extension_class("ExtWithBinds", free_binds);
		EXPECT_FALSE(ClassDB::class_exists("ExtWithBinds"));
		// A lookup remembered from before the class went is not answered.
		EXPECT_EQ(ClassDB::get_method("ExtWithBinds", "poke"), nullptr);
		EXPECT_EQ(CountedBind::deleted, free_binds ? 1 : 0);
		if (!free_binds) {
			memdelete(bind);
		}
	}
	ErrorCapture capture;
	ClassDB::unregister_extension_class("ExtWithBinds");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"c\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Class 'ExtWithBinds' does not exist.");
}

TEST_F(ClassDBExtensionTest, ExtensionInstancesAttachOnlyForExtensionClasses) {
	ExtClass ext("ExtAttached", "DBBase");
	add(ext);
	DBBase *object = memnew(DBBase);
	int instance = 0;
	ClassDB::set_object_extension_instance(object, "ExtAttached", &instance);
	EXPECT_EQ(object->get_extension(), &ext.record);
	EXPECT_EQ(object->get_extension_instance(), &instance);
	EXPECT_EQ(object->get_class_name(), StringName("ExtAttached"));
	memdelete(object);

	const struct {
		const char *cls;
		const char *message;
	} cases[] = {
		{ "NoSuchClass", "Cannot get class 'NoSuchClass'." },
		{ "DBBase", "Class 'DBBase' has no native extension." },
	};
	for (const auto &c : cases) {
		DBBase *plain = memnew(DBBase);
		ErrorCapture capture;
		ClassDB::set_object_extension_instance(plain, c.cls, &instance);
		EXPECT_EQ(plain->get_extension(), nullptr) << c.cls;
		ASSERT_EQ(capture.count(), 1u) << c.cls;
		EXPECT_EQ(capture.reports[0].message, c.message);
		memdelete(plain);
	}
}

TEST(ClassDBNativeStructTest, SizesAreKeptByName) {
	ClassDB::register_native_struct("TestFrame", "float left;float right", 8);
	ClassDB::register_native_struct("TestFrame", "double left;double right", 16);
	EXPECT_EQ(ClassDB::get_native_struct_size("TestFrame"), 16u);
	EXPECT_EQ(ClassDB::get_native_struct_code("TestFrame"), "double left;double right");

	ErrorCapture capture;
	EXPECT_EQ(ClassDB::get_native_struct_size("NoSuchStruct"), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!native_structs.has(p_name)\" is true. Returning: 0");
}

TEST(ClassDBExtensionDeathTest, RegisteringWhileReadingStops) {
	// Registration takes the registry's write lock: from a thread that only
	// reads, that is the fatal upgrade, never a silent unguarded write.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_DEATH(
		{
		    ClassDB::register_class<DBBase>();
		    ExtensionClassRecord record;
		    record.class_name = "ExtWhileReading";
		    record.parent_class_name = "DBBase";
		    record.is_abstract = true;
		    ClassDB::Lock lock(ClassDB::Lock::READ);
		    ClassDB::register_extension_class(&record);
	    },
	    "Lock can't be upgraded from read to write.");
}

} // namespace test_class_db_extension
