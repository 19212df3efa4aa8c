#include "core/object/script_instance.h"

#include "core/object/class_db.h"
#include "tests/core/object/test_script_fixtures.h"
#include "tests/core/variant/test_callable_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_script_instance {

using namespace script_test;

// Carries a placeholder and counts its "property_list_changed" signals.
class PlaceholderOwner : public Object {
	VNCLASS(PlaceholderOwner, Object);

protected:
	static void _bind_methods() { ClassDB::add_signal(get_class_static(), MethodInfo("property_list_changed")); }

public:
	int list_changes = 0;
};

// The engine's node class is not in this layer; its name is what counts.
class Node : public Object {
	VNCLASS(Node, Object);
};

class PlaceholderTest : public ::testing::Test {
protected:
	TableScriptLanguage language;
	Ref<TableScript> script;
	PlaceholderOwner *owner = nullptr;
	PlaceHolderScriptInstance *placeholder = nullptr;

	void SetUp() override {
		script = Ref<TableScript>::instantiate();
		script->defaults["speed"] = 10;
		script->constants["LIMIT"] = "high";
		owner = memnew(PlaceholderOwner);
		int *changes = &owner->list_changes;
		owner->connect("property_list_changed", callable_test::function_callable([changes](const Variant **, int, Callable::CallError &) -> Variant {
			               (*changes)++;
			               return Variant();
		               }));
		placeholder = memnew(PlaceHolderScriptInstance(&language, script.ptr(), owner));
		owner->set_script_instance(placeholder);
		placeholder->update(List<PropertyInfo>(), HashMap<StringName, Variant>());
		owner->list_changes = 0;
	}
	void TearDown() override { memdelete(owner); }

	Variant read(const StringName &p_name) {
		Variant value;
		EXPECT_TRUE(placeholder->get(p_name, value)) << String(p_name).utf8().get_data();
		return value;
	}
	std::vector<String> property_names() {
		List<PropertyInfo> list;
		placeholder->get_property_list(&list);
		std::vector<String> names;
		for (const PropertyInfo &E : list) {
			names.push_back(E.name);
		}
		return names;
	}
	static List<PropertyInfo> declared(std::initializer_list<PropertyInfo> p_properties) {
		List<PropertyInfo> list;
		for (const PropertyInfo &E : p_properties) {
			list.push_back(E);
		}
		return list;
	}
};

TEST_F(PlaceholderTest, KeepsOnlyValuesThatDifferFromTheDefaults) {
	// Setting the default stores nothing.
	EXPECT_TRUE(placeholder->set("speed", 10));
	bool valid = true;
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_FALSE(valid);

	EXPECT_TRUE(placeholder->set("speed", 5));
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(read("speed"), Variant(5));

	// Back at the default: the stored value goes, reads give the default.
	EXPECT_TRUE(placeholder->set("speed", 10));
	EXPECT_EQ(placeholder->get_property_type("speed", &valid), Variant::NIL);
	EXPECT_EQ(read("speed"), Variant(10));

	// Not a script property.
	EXPECT_FALSE(placeholder->set("unknown", 1));
	Variant value;
	EXPECT_FALSE(placeholder->get("unknown", value));

	// Constants read and type like properties.
	EXPECT_EQ(read("LIMIT"), Variant("high"));
	EXPECT_EQ(placeholder->get_property_type("LIMIT", &valid), Variant::STRING);
	EXPECT_TRUE(valid);
}

TEST_F(PlaceholderTest, RefusesCallsButKnowsTheMethodsOfItsScriptChain) {
	Ref<TableScript> base;
	base = Ref<TableScript>::instantiate();
	base->methods["jump"] = 0;
	script->methods["run"] = 2;
	script->base = base;

	const Variant arg = 1;
	const Variant *args[1] = {&arg};
	Callable::CallError error;
	EXPECT_EQ(placeholder->callp("run", args, 1, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	error.error = Callable::CallError::CALL_OK;
	placeholder->call_const("run", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	EXPECT_TRUE(placeholder->has_method("run"));
	EXPECT_TRUE(placeholder->has_method("jump"));
	EXPECT_FALSE(placeholder->has_method("fly"));
	bool valid = true;
	EXPECT_EQ(placeholder->get_method_argument_count("run", &valid), 0);
	EXPECT_FALSE(valid);
	List<MethodInfo> methods;
	placeholder->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	EXPECT_EQ(methods.front()->get().name, "run");

	// In fallback mode it knows no methods at all.
	script->fallback = true;
	EXPECT_FALSE(placeholder->has_method("run"));
	methods.clear();
	placeholder->get_method_list(&methods);
	EXPECT_TRUE(methods.is_empty());
}

TEST_F(PlaceholderTest, FallbackModeStoresWhateverIsAssigned) {
	script->fallback = true;
	EXPECT_FALSE(placeholder->set("speed", 3));

	bool valid = true;
	placeholder->property_set_fallback("extra", 3, &valid);
	EXPECT_FALSE(valid);
	placeholder->property_set_fallback("extra", "text", &valid);
	Node *node = memnew(Node);
	placeholder->property_set_fallback("target", node, nullptr);
	placeholder->property_set_fallback("other", owner, nullptr);

	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	ASSERT_EQ(list.size(), 3);
	struct Expected {
		const char *name;
		Variant::Type type;
		int hint;
	};
	const Expected expected[] = {{"extra", Variant::INT, PROPERTY_HINT_NONE}, {"target", Variant::OBJECT, 34}, {"other", Variant::OBJECT, PROPERTY_HINT_NONE}};
	int i = 0;
	for (const PropertyInfo &E : list) {
		EXPECT_EQ(E.name, expected[i].name);
		EXPECT_EQ(E.type, expected[i].type);
		EXPECT_EQ(int(E.hint), expected[i].hint);
		EXPECT_EQ(E.usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_SCRIPT_VARIABLE));
		i++;
	}

	EXPECT_EQ(placeholder->property_get_fallback("extra", &valid), Variant("text"));
	EXPECT_TRUE(valid);
	EXPECT_EQ(placeholder->property_get_fallback("LIMIT", &valid), Variant("high"));
	EXPECT_TRUE(valid);
	EXPECT_EQ(placeholder->property_get_fallback("missing", &valid), Variant());
	EXPECT_FALSE(valid);
	// The stored value answers a plain read too; the defaults do not.
	EXPECT_EQ(read("extra"), Variant("text"));
	Variant value;
	EXPECT_FALSE(placeholder->get("speed", value));

	// Outside fallback mode the fallback store is closed.
	script->fallback = false;
	placeholder->property_set_fallback("late", 1, &valid);
	EXPECT_EQ(placeholder->property_get_fallback("extra", &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_EQ(list.size(), 3);
	memdelete(node);
}

TEST_F(PlaceholderTest, UpdateTakesTheDeclaredPropertiesAndDropsStaleValues) {
	script->defaults["name"] = "";
	script->defaults["gone"] = 0;
	ASSERT_TRUE(placeholder->set("speed", 5));
	ASSERT_TRUE(placeholder->set("name", "Bob"));
	ASSERT_TRUE(placeholder->set("gone", 1));

	HashMap<StringName, Variant> given;
	given["speed"] = 7;
	given["name"] = "Ann";
	given["fresh"] = 2;
	script->constants["LIMIT"] = "low";
	placeholder->update(declared({
	                        PropertyInfo(Variant::NIL, "Stats", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CATEGORY),
	                        PropertyInfo(Variant::INT, "speed"),
	                        // Declared with another type now.
	                        PropertyInfo(Variant::INT, "name"),
	                        PropertyInfo(Variant::INT, "fresh"),
	                    }),
	                    given);

	EXPECT_EQ(property_names(), std::vector<String>({"Stats", "speed", "name", "fresh"}));
	// Kept: the type still fits.
	EXPECT_EQ(read("speed"), Variant(5));
	// Replaced by the given value: the type changed.
	EXPECT_EQ(read("name"), Variant("Ann"));
	// Newly declared.
	EXPECT_EQ(read("fresh"), Variant(2));
	// No longer declared.
	bool valid = true;
	placeholder->get_property_type("gone", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(read("LIMIT"), Variant("low"));
	EXPECT_EQ(owner->list_changes, 1);

	// A value equal to its default is dropped.
	script->defaults["speed"] = 5;
	placeholder->update(declared({PropertyInfo(Variant::INT, "speed")}), HashMap<StringName, Variant>());
	placeholder->get_property_type("speed", &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(owner->list_changes, 2);
}

TEST_F(PlaceholderTest, OnlyTheOwnersCurrentInstanceAnnouncesAnUpdate) {
	PlaceHolderScriptInstance detached(&language, script.ptr(), owner);
	detached.update(declared({PropertyInfo(Variant::INT, "speed")}), HashMap<StringName, Variant>());
	EXPECT_EQ(owner->list_changes, 0);
	placeholder->update(declared({PropertyInfo(Variant::INT, "speed")}), HashMap<StringName, Variant>());
	EXPECT_EQ(owner->list_changes, 1);
}

TEST_F(PlaceholderTest, AnswersForItselfAndTellsTheScriptWhenItGoes) {
	EXPECT_TRUE(placeholder->is_placeholder());
	EXPECT_EQ(placeholder->get_owner(), owner);
	EXPECT_EQ(placeholder->get_language(), &language);
	EXPECT_EQ(placeholder->get_script().ptr(), script.ptr());
	EXPECT_EQ(placeholder->get_rpc_config(), Variant());
	EXPECT_TRUE(placeholder->refcount_decremented());
	bool valid = true;
	EXPECT_EQ(placeholder->to_string(&valid), String());
	EXPECT_FALSE(valid);
	Variant revert = 4;
	EXPECT_FALSE(placeholder->property_can_revert("speed"));
	EXPECT_FALSE(placeholder->property_get_revert("speed", revert));
	EXPECT_EQ(revert, Variant(4));

	ScriptInstance *gone = placeholder;
	owner->set_script_instance(nullptr);
	ASSERT_EQ(script->erased_placeholders.size(), 1u);
	EXPECT_EQ(script->erased_placeholders[0], gone);
}

// An instance with a fixed property list, for the base class's defaults.
class ListedInstance : public ScriptInstance {
public:
	List<PropertyInfo> list;
	HashMap<StringName, Variant> readable;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &p_name, Variant &r_ret) const override {
		const Variant *value = readable.getptr(p_name);
		if (value) {
			r_ret = *value;
		}
		return value != nullptr;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		for (const PropertyInfo &E : list) {
			p_properties->push_back(E);
		}
	}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
};

TEST(ScriptInstanceTest, PropertyStateHoldsStoredPropertiesThatCanBeRead) {
	ListedInstance instance;
	instance.list.push_back(PropertyInfo(Variant::INT, "stored"));
	instance.list.push_back(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
	instance.list.push_back(PropertyInfo(Variant::INT, "unreadable"));
	instance.list.push_back(PropertyInfo(Variant::INT, "also_stored", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
	instance.readable["stored"] = 1;
	instance.readable["shown"] = 2;
	instance.readable["also_stored"] = 3;

	List<std::pair<StringName, Variant>> state;
	state.push_back({StringName("before"), 0});
	instance.get_property_state(state);
	std::vector<std::pair<String, Variant>> got;
	for (const std::pair<StringName, Variant> &E : state) {
		got.push_back({E.first, E.second});
	}
	const std::vector<std::pair<String, Variant>> expected = {{"before", 0}, {"stored", 1}, {"also_stored", 3}};
	EXPECT_EQ(got, expected);

	// The fallback store of a plain instance takes nothing.
	bool valid = true;
	instance.property_set_fallback("x", 1, &valid);
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(instance.property_get_fallback("x", &valid), Variant());
	EXPECT_FALSE(valid);
	EXPECT_FALSE(instance.is_placeholder());
	EXPECT_EQ(instance.get_language(), nullptr);
}

} // namespace test_script_instance
