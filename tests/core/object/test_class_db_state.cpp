#include "core/object/class_db.h"
#include "core/object/script_language.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_class_db_state {

// A property whose value a fresh instance reports, one whose default is
// recorded, and a count of the instances made.
class DBDefaults : public Object {
	VNCLASS(DBDefaults, Object);

public:
	static inline int made = 0;
	int64_t level = 3;
	int64_t recorded = 7;

	DBDefaults() { made++; }
	void set_level(int64_t p_level) { level = p_level; }
	int64_t get_level() const { return level; }
	void set_recorded(int64_t p_recorded) { recorded = p_recorded; }
	int64_t get_recorded() const { return recorded; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_level"), &DBDefaults::set_level);
		ClassDB::bind_method(D_METHOD("get_level"), &DBDefaults::get_level);
		ClassDB::bind_method(D_METHOD("set_recorded"), &DBDefaults::set_recorded);
		ClassDB::bind_method(D_METHOD("get_recorded"), &DBDefaults::get_recorded);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "level"), "set_level", "get_level");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "recorded"), "set_recorded", "get_recorded");
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "hidden", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_level", "get_level");
		ClassDB::set_property_default_value(get_class_static(), "recorded", 99);
	}
};

// Meant to be extended first: never swept.
class DBVirtualDefaults : public DBDefaults {
	VNCLASS(DBVirtualDefaults, DBDefaults);
};

// Its own factory makes an implementing subclass.
class DBCustomFactory : public Object {
	VNCLASS(DBCustomFactory, Object);

public:
	static Object *_create_custom_instance(bool p_notify_postinitialize);
};

class DBCustomImpl : public DBCustomFactory {
	VNCLASS(DBCustomImpl, DBCustomFactory);
};

Object *DBCustomFactory::_create_custom_instance(bool p_notify_postinitialize) {
	DBCustomImpl *object = memnew(DBCustomImpl);
	VN_UNUSED(p_notify_postinitialize);
	return object;
}

class ClassDBStateTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<DBDefaults>();
		ClassDB::register_class<DBVirtualDefaults>(true);
		ClassDB::register_abstract_class<DBAbstract>();
		ClassDB::register_custom_instance_class<DBCustomFactory>();
		DBAddedOnly::initialize_class();
	}
};

TEST_F(ClassDBStateTest, ClassStatesFollowTheRegistration) {
	const struct {
		const char *cls;
		bool enabled, exposed, is_virtual, can_instantiate, is_abstract;
	} cases[] = {
		{ "DBDefaults", true, true, false, true, false },
		{ "DBVirtualDefaults", true, true, true, true, false },
		{ "DBAbstract", true, true, false, false, true },
		{ "DBAddedOnly", true, false, false, false, true },
		{ "DBCustomFactory", true, true, false, true, false },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.cls);
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::is_class_enabled(c.cls), c.enabled);
		EXPECT_EQ(ClassDB::is_class_exposed(c.cls), c.exposed);
		EXPECT_EQ(ClassDB::is_virtual(c.cls), c.is_virtual);
		EXPECT_EQ(ClassDB::can_instantiate(c.cls), c.can_instantiate);
		EXPECT_EQ(ClassDB::is_abstract(c.cls), c.is_abstract);
		EXPECT_EQ(capture.count(), 0u);
	}
}

// A script that says whether it compiled and whether it is abstract.
class DBGlobalScript : public Script {
	VNCLASS(DBGlobalScript, Script);

public:
	bool valid = true;
	bool abstract = false;
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return abstract; }
};

// Global script classes are answered from their loaded script, not the
// class table, and are never reported as unknown.
TEST_F(ClassDBStateTest, GlobalScriptClassesAnswerFromTheirScript) {
	struct Case {
		const char *name;
		bool valid, abstract;
		bool is_virtual, can_instantiate, is_abstract;
	} cases[] = {
		{ "DBGlobalConcrete", true, false, false, true, false },
		{ "DBGlobalAbstract", true, true, true, false, true },
		{ "DBGlobalBroken", false, true, false, false, false },
	};
	Vector<Ref<DBGlobalScript>> scripts; // kept cached while the class is asked about
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		Ref<DBGlobalScript> script = Ref<DBGlobalScript>(memnew(DBGlobalScript));
		script->valid = c.valid;
		script->abstract = c.abstract;
		const String path = String("res://") + c.name + ".probe";
		script->set_path(path);
		scripts.push_back(script);
		ScriptServer::add_global_class(c.name, "Object", "Probe", path, c.abstract, false);
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::is_virtual(c.name), c.is_virtual);
		EXPECT_EQ(ClassDB::can_instantiate(c.name), c.can_instantiate);
		EXPECT_EQ(ClassDB::is_abstract(c.name), c.is_abstract);
		EXPECT_EQ(capture.count(), 0u);
	}
	// A global class whose file holds no script answers false everywhere.
	ScriptServer::add_global_class("DBGlobalMissing", "Object", "Probe", "res://DBGlobalMissing.absent", false, false);
	ErrorCapture capture;
	EXPECT_FALSE(ClassDB::can_instantiate("DBGlobalMissing"));
	EXPECT_FALSE(ClassDB::is_abstract("DBGlobalMissing"));
}

TEST_F(ClassDBStateTest, UnknownAndRemappedNamesAreReported) {
	ClassDB::add_compatibility_class("DBOldDefaults", "DBDefaults");
	const struct {
		const char *name;
		bool (*query)(const StringName &);
		bool expected;
		size_t reports;
	} cases[] = {
		{ "is_class_enabled", &ClassDB::is_class_enabled, true, 0 },
		{ "is_class_exposed", &ClassDB::is_class_exposed, false, 1 },
		{ "is_virtual", &ClassDB::is_virtual, false, 1 },
		{ "can_instantiate", &ClassDB::can_instantiate, false, 1 },
		{ "is_abstract", &ClassDB::is_abstract, false, 1 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		{
			// An old name answers only where the remap applies.
			ErrorCapture capture;
			EXPECT_EQ(c.query("DBOldDefaults"), c.expected);
			ASSERT_EQ(capture.count(), c.reports);
			if (c.reports) {
				EXPECT_EQ(capture.reports[0].message, "Cannot get class 'DBOldDefaults'.");
			}
		}
		ErrorCapture capture;
		EXPECT_FALSE(c.query("NoSuchClass"));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Cannot get class 'NoSuchClass'.");
	}
	// Creation by name still goes through the remap.
	Object *object = ClassDB::instantiate("DBOldDefaults");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class(), "DBDefaults");
	memdelete(object);
}

TEST_F(ClassDBStateTest, CustomInstanceClassesUseTheirOwnFactory) {
	Object *object = ClassDB::instantiate("DBCustomFactory");
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class(), "DBCustomImpl");
	memdelete(object);
}

TEST_F(ClassDBStateTest, DefaultsAreCompletedOnceFromAnInstance) {
	// No global clear here: other classes' recorded defaults are registered
	// once per process and later tests read them.
	ClassDB::set_property_default_value("DBDefaults", "recorded", 99);
	DBDefaults::made = 0;
	const struct {
		const char *cls;
		const char *property;
		bool valid;
		Variant value;
	} cases[] = {
		{ "DBDefaults", "level", true, 3 },
		{ "DBDefaults", "recorded", true, 99 }, // recorded beats the instance's 7
		{ "DBDefaults", "hidden", false, Variant() }, // neither stored nor edited
		{ "DBDefaults", "missing", false, Variant() },
		{ "DBVirtualDefaults", "level", false, Variant() },
	};
	for (const auto &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(ClassDB::class_get_property_default_value(c.cls, c.property, &valid), c.value) << c.cls << " " << c.property;
		EXPECT_EQ(valid, c.valid) << c.cls << " " << c.property;
	}
	// One temporary instance for the whole class; none for the virtual one.
	EXPECT_EQ(DBDefaults::made, 1);
}

TEST_F(ClassDBStateTest, ResourceExtensionsOfAClassIncludeItsRelatives) {
	ClassDB::register_resource_extension("dbstate_own", "DBDefaults");
	ClassDB::register_resource_extension("dbstate_base", "Object");
	ClassDB::register_resource_extension("dbstate_child", "DBVirtualDefaults");
	ClassDB::register_resource_extension("dbstate_other", "DBAbstract");
	ClassDB::register_resource_extension("dbstate_own", "DBAbstract");
	EXPECT_TRUE(ClassDB::has_resource_extension("dbstate_own"));

	List<String> extensions;
	ClassDB::get_resource_extensions_for_class("DBDefaults", &extensions);
	std::vector<std::string> ours;
	for (const String &extension : extensions) {
		if (extension.begins_with("dbstate_")) {
			ours.push_back(extension.utf8().get_data());
		}
	}
	EXPECT_EQ(ours, (std::vector<std::string>{ "dbstate_own", "dbstate_base", "dbstate_child" }));
}

} // namespace test_class_db_state
