// Object properties by name: the order of the answering layers, metadata
// and its "metadata/" mirror, nested access, property lists and reverts.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/script_instance.h"
#include "core/templates/list.h"

#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_object_properties {

class PropBase : public Object {
	VNCLASS(PropBase, Object);

public:
	Vector2 position;
	std::vector<std::string> *log = nullptr;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) override {
		if (log) {
			log->push_back("base set " + u8(p_name));
		}
		if (p_name == StringName("position")) {
			position = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		if (log) {
			log->push_back("base get " + u8(p_name));
		}
		if (p_name == StringName("position")) {
			r_ret = position;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const override { p_list->push_back(PropertyInfo(Variant::VECTOR2, "position")); }
	bool _property_can_revert(const StringName &p_name) const { return p_name == StringName("position"); }
	bool _property_get_revert(const StringName &p_name, Variant &r_ret) const {
		if (p_name == StringName("position")) {
			r_ret = Vector2(1, 2);
			return true;
		}
		return false;
	}
};

class PropLeaf : public PropBase {
	VNCLASS(PropLeaf, PropBase);

public:
	int level = 0;

protected:
	bool _set(const StringName &p_name, const Variant &p_value) override {
		if (log) {
			log->push_back("leaf set " + u8(p_name));
		}
		if (p_name == StringName("level")) {
			level = p_value;
			return true;
		}
		return false;
	}
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		if (log) {
			log->push_back("leaf get " + u8(p_name));
		}
		if (p_name == StringName("level")) {
			r_ret = level;
			return true;
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const override { p_list->push_back(PropertyInfo(Variant::INT, "level")); }
	void _validate_property(PropertyInfo &p_property) const override {
		if (p_property.name == "level") {
			p_property.hint_string = "checked by leaf";
		}
	}
};

// Counts emissions of "property_list_changed".
class ListChangeCounter : public Object {
	VNCLASS(ListChangeCounter, Object);

public:
	int changes = 0;
	void changed() { changes++; }
};

class ObjectPropertiesTest : public ::testing::Test {
protected:
	PropLeaf *object = nullptr;
	ListChangeCounter counter;

	void SetUp() override {
		ClassDB::register_class<PropLeaf>();
		object = memnew(PropLeaf);
		object->connect("property_list_changed", callable_mp(&counter, &ListChangeCounter::changed));
	}
	void TearDown() override { memdelete(object); }

	std::vector<std::string> listed_names(bool p_reversed = false) {
		List<PropertyInfo> list;
		object->get_property_list(&list, p_reversed);
		std::vector<std::string> names;
		for (const PropertyInfo &info : list) {
			names.push_back(u8(info.name));
		}
		return names;
	}
};

TEST_F(ObjectPropertiesTest, SettersRunParentFirstAndGettersOwnClassFirst) {
	std::vector<std::string> log;
	object->log = &log;
	bool valid = false;
	object->set("level", 4, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get("level", &valid), Variant(4));
	EXPECT_TRUE(valid);
	object->set("position", Vector2(3, 4), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(log, (std::vector<std::string>{"base set level", "leaf set level", "leaf get level", "base set position"}));

	log.clear();
	EXPECT_EQ(object->get("nothing", &valid), Variant());
	EXPECT_FALSE(valid);
	object->set("nothing", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(log, (std::vector<std::string>{"leaf get nothing", "base get nothing", "base set nothing", "leaf set nothing"}));
	object->log = nullptr;
}

TEST_F(ObjectPropertiesTest, MetadataNamesMustBeIdentifiers) {
	const char *const refused[] = {"", "1st", "two words", "dash-ed", "dot.ted"};
	for (const char *name : refused) {
		ErrorCapture capture;
		object->set_meta(StringName(name), 1);
		EXPECT_FALSE(object->has_meta(StringName(name))) << name;
		ASSERT_EQ(capture.count(), 1u) << name;
		EXPECT_EQ(capture.reports[0].error, "Condition \"!p_name.operator String().is_valid_ascii_identifier()\" is true.");
		EXPECT_EQ(capture.reports[0].message, "Invalid metadata identifier: '" + std::string(name) + "'.");
	}
	EXPECT_EQ(counter.changes, 0);
}

TEST_F(ObjectPropertiesTest, MetadataChangesSignalOnlyForVisibleNewOrRemovedEntries) {
	struct Step {
		const char *name;
		Variant value;
		int changes_after;
	} steps[] = {
	    {"_hidden", 1, 0},       // underscore names are not listed as changes
	    {"shown", 1, 1},         // new entry
	    {"shown", 2, 1},         // new value for an existing entry
	    {"shown", Variant(), 2}, // removal
	    {"shown", Variant(), 2}, // removing what is not there
	    {"_hidden", Variant(), 2},
	};
	for (const Step &step : steps) {
		object->set_meta(StringName(step.name), step.value);
		EXPECT_EQ(counter.changes, step.changes_after) << step.name;
	}
	EXPECT_FALSE(object->has_meta("shown"));
	EXPECT_FALSE(object->has_meta("_hidden"));
}

TEST_F(ObjectPropertiesTest, MetadataPropertiesMirrorTheEntries) {
	bool valid = false;
	object->set("metadata/speed", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_meta("speed"), Variant(5));
	EXPECT_EQ(object->get("metadata/speed", &valid), Variant(5));
	EXPECT_TRUE(valid);

	// Through the property a Nil value is stored and the entry kept.
	object->set("metadata/speed", Variant(), &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(object->has_meta("speed"));
	EXPECT_EQ(object->get("metadata/speed", &valid), Variant());
	EXPECT_TRUE(valid);

	{
		ErrorCapture capture;
		object->set("metadata/9lives", 1, &valid);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_FALSE(object->has_meta("9lives"));

	object->remove_meta("speed");
	EXPECT_FALSE(object->has_meta("speed"));
	object->get("metadata/speed", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(ObjectPropertiesTest, MissingMetadataGivesTheDefaultOrAReport) {
	{
		ErrorCapture capture;
		EXPECT_EQ(object->get_meta("absent", 0), Variant(0));
		EXPECT_EQ(capture.count(), 0u);
	}
	ErrorCapture capture;
	EXPECT_EQ(object->get_meta("absent"), Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message, "The object does not have any 'meta' values with the key 'absent'.");
}

TEST_F(ObjectPropertiesTest, PropertyListsRunTheClassChainThenScriptThenMetadataInInsertionOrder) {
	object->set_meta("b", 1);
	object->set_meta("a", 2);
	object->set_meta("b", Variant());
	object->set_meta("b", 3);
	EXPECT_EQ(listed_names(), (std::vector<std::string>{"PropBase", "position", "PropLeaf", "level", "script", "metadata/a", "metadata/b"}));
	EXPECT_EQ(listed_names(true), (std::vector<std::string>{"PropLeaf", "level", "PropBase", "position", "script", "metadata/a", "metadata/b"}));

	List<StringName> meta;
	object->get_meta_list(&meta);
	ASSERT_EQ(meta.size(), 2);
	EXPECT_EQ(meta.front()->get(), StringName("a"));

	List<PropertyInfo> list;
	object->get_property_list(&list);
	for (const PropertyInfo &info : list) {
		if (info.name == "script") {
			EXPECT_EQ(info.hint, PROPERTY_HINT_RESOURCE_TYPE);
			EXPECT_EQ(info.hint_string, "Script");
			EXPECT_EQ(info.usage, 1048582u);
		} else if (info.name == "metadata/a") {
			EXPECT_EQ(info.type, Variant::INT);
			EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		}
	}
}

TEST_F(ObjectPropertiesTest, MergedMetadataOverwritesAndAppends) {
	PropLeaf *source = memnew(PropLeaf);
	object->set_meta("kept", 1);
	object->set_meta("shared", 1);
	source->set_meta("shared", 2);
	source->set_meta("added", 3);
	object->merge_meta_from(source);
	List<StringName> names;
	object->get_meta_list(&names);
	std::vector<std::string> listed;
	for (const StringName &name : names) {
		listed.push_back(u8(name) + "=" + u8(String(object->get_meta(name))));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{"kept=1", "shared=2", "added=3"}));
	memdelete(source);
}

TEST_F(ObjectPropertiesTest, IndexedAccessWritesNestedValuesBack) {
	object->position = Vector2(1, 2);
	bool valid = false;
	object->set_indexed({StringName("position"), StringName("x")}, 7.5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->position, Vector2(7.5, 2));
	EXPECT_EQ(object->get_indexed({StringName("position"), StringName("y")}, &valid), Variant(2.0));
	EXPECT_TRUE(valid);

	struct Case {
		Vector<StringName> names;
	} failing[] = {
	    {{}},
	    {{StringName("position"), StringName("w")}},
	    {{StringName("nothing"), StringName("x")}},
	};
	for (const Case &c : failing) {
		valid = true;
		object->set_indexed(c.names, 1, &valid);
		EXPECT_FALSE(valid) << c.names.size();
		valid = true;
		object->get_indexed(c.names, &valid);
		EXPECT_FALSE(valid) << c.names.size();
	}
	EXPECT_EQ(object->position, Vector2(7.5, 2));
}

// A script instance that gives revert values of its own.
class RevertingInstance : public InertScriptInstance {
public:
	bool property_can_revert(const StringName &p_name) const override { return p_name == StringName("level"); }
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override {
		if (p_name != StringName("level")) {
			return false;
		}
		r_ret = 9;
		return true;
	}
};

TEST_F(ObjectPropertiesTest, TheScriptInstanceAnswersRevertsFirst) {
	object->set_script_instance(memnew(RevertingInstance));
	EXPECT_TRUE(object->property_can_revert("level"));
	EXPECT_EQ(object->property_get_revert("level"), Variant(9));
	// What the script leaves alone still comes from the class chain.
	EXPECT_EQ(object->property_get_revert("position"), Variant(Vector2(1, 2)));
	object->set_script_instance(nullptr);
}

TEST_F(ObjectPropertiesTest, RevertAndValidationFollowTheClassChain) {
	EXPECT_TRUE(object->property_can_revert("position"));
	EXPECT_FALSE(object->property_can_revert("level"));
	EXPECT_EQ(object->property_get_revert("position"), Variant(Vector2(1, 2)));
	EXPECT_EQ(object->property_get_revert("level"), Variant());

	PropertyInfo level(Variant::INT, "level");
	object->validate_property(level);
	EXPECT_EQ(level.hint_string, "checked by leaf");
}

TEST_F(ObjectPropertiesTest, KeysOtherThanNamesFindNothing) {
	bool valid = true;
	EXPECT_EQ(object->get_by_key(5, &valid), Variant());
	EXPECT_FALSE(valid);
	object->set_by_key(StringName("level"), 9, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_by_key(String("level"), &valid), Variant(9));
	EXPECT_TRUE(valid);
	// "script" is always a property, Nil without a script.
	EXPECT_EQ(object->get("script", &valid), Variant());
	EXPECT_TRUE(valid);
}

} // namespace test_object_properties
