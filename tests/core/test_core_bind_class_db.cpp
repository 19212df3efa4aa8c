// The script face of the class database, called by name with Variants as a
// script calls it.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/register_core_types.h"
#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

using namespace test_object_call;

namespace test_core_bind_class_db {

std::vector<std::string> texts(const PackedStringArray &p_list) {
	std::vector<std::string> out;
	for (const String &item : p_list) {
		out.push_back(item.utf8().get_data());
	}
	return out;
}

class CoreBindClassDBTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;
	Object *db = nullptr;

	void SetUp() override {
		register_core_types();
		ClassDB::register_class<DBGrandchild>();
		db = ::Engine::get_singleton()->get_singleton_object("ClassDB");
		ASSERT_NE(db, nullptr);
	}
	void TearDown() override { unregister_core_types(); }

	Variant call(const char *p_method, const std::vector<Variant> &p_args = {}) { return call_ok(db, p_method, p_args); }
	std::vector<std::string> names(const char *p_method, const std::vector<Variant> &p_args) { return texts(PackedStringArray(call(p_method, p_args))); }
};

TEST_F(CoreBindClassDBTest, PublishedAsASingletonOfItsOwnScriptClass) {
	EXPECT_EQ(db, CoreBind::Special::ClassDB::get_singleton());
	EXPECT_EQ(db->get_class(), "ClassDB");
	EXPECT_EQ(String(ClassDB::get_parent_class("ClassDB")), "Object");
}

TEST_F(CoreBindClassDBTest, ClassListIsSortedByCodePointAndComplete) {
	const PackedStringArray list = call("get_class_list");
	LocalVector<StringName> registered;
	ClassDB::get_class_list(registered);
	ASSERT_EQ(int64_t(registered.size()), list.size());
	for (int64_t i = 1; i < list.size(); i++) {
		EXPECT_LT(list[i - 1], list[i]) << "entry " << i;
	}
	const int64_t aes = list.find("AESContext");
	const int64_t astar = list.find("AStar2D");
	if (aes >= 0 && astar >= 0) {
		EXPECT_LT(aes, astar); // "E" before "S": no case folding.
	}
	EXPECT_GE(list.find("DBGrandchild"), 0);
}

TEST_F(CoreBindClassDBTest, InheritanceQueries) {
	EXPECT_EQ(names("get_inheriters_from_class", {"DBBase"}), (std::vector<std::string>{"DBChild", "DBGrandchild"}));
	EXPECT_TRUE(names("get_inheriters_from_class", {"NoSuchClass"}).empty());
	EXPECT_EQ(call("get_parent_class", {"DBGrandchild"}), Variant(StringName("DBChild")));
	EXPECT_EQ(call("get_parent_class", {StringName("DBChild")}), Variant(StringName("DBBase")));
	{
		ErrorCapture capture;
		EXPECT_EQ(call("get_parent_class", {"Object"}), Variant(StringName()));
		EXPECT_EQ(capture.count(), 0u);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(call("get_parent_class", {"NoSuchClass"}), Variant(StringName()));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Cannot get class 'NoSuchClass'.");
	}
	struct Case {
		Variant cls, inherits;
		bool expected;
	};
	const Case cases[] = {
	    {"DBGrandchild", "DBBase", true},
	    {"DBBase", "DBBase", true},
	    {StringName("DBChild"), "Object", true},
	    {"DBBase", "DBChild", false},
	    {"NoSuchClass", "Object", false},
	    {42, "Object", false}, // not a name: the empty name, which no class has
	};
	for (const Case &c : cases) {
		EXPECT_EQ(bool(call("is_parent_class", {c.cls, c.inherits})), c.expected) << String(c.cls).utf8().get_data();
	}
	EXPECT_TRUE(bool(call("class_exists", {"DBChild"})));
	EXPECT_FALSE(bool(call("class_exists", {"dbchild"})));
}

TEST_F(CoreBindClassDBTest, ApiTypeAndEnabledState) {
	EXPECT_EQ(int64_t(call("class_get_api_type", {"Object"})), 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(int64_t(call("class_get_api_type", {"NoSuchClass"})), 4);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_TRUE(bool(call("is_class_enabled", {"DBBase"})));
	{
		ErrorCapture capture;
		EXPECT_FALSE(bool(call("is_class_enabled", {"NoSuchClass"})));
		EXPECT_EQ(capture.count(), 1u);
	}
	const PropertyInfo result = ClassDB::get_method("ClassDB", "class_get_api_type")->argument_info_at(-1);
	EXPECT_EQ(String(result.class_name), "ClassDB.APIType");
	EXPECT_EQ(result.usage, 65542u);
	EXPECT_EQ(names("class_get_enum_constants", {"ClassDB", "APIType"}), (std::vector<std::string>{"API_CORE", "API_EDITOR", "API_EXTENSION", "API_EDITOR_EXTENSION", "API_NONE"}));
	EXPECT_EQ(names("class_get_enum_list", {"ClassDB", true}), (std::vector<std::string>{"APIType"}));
}

TEST_F(CoreBindClassDBTest, InstantiateHandsOutCountedReferencesAndPlainObjects) {
	const Variant counted = call("instantiate", {"RefCounted"});
	RefCounted *ref = Object::cast_to<RefCounted>(counted.get_validated_object());
	ASSERT_NE(ref, nullptr);
	EXPECT_EQ(ref->get_reference_count(), 1);
	const ObjectID id = ref->get_instance_id();
	{
		const Variant copy = counted;
		EXPECT_EQ(ref->get_reference_count(), 2);
	}
	EXPECT_EQ(ref->get_reference_count(), 1);

	const Variant plain = call("instantiate", {"DBGrandchild"});
	Object *object = plain.get_validated_object();
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get_class(), "DBGrandchild");
	memdelete(object);

	ErrorCapture capture;
	EXPECT_EQ(call("instantiate", {"NoSuchClass"}).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_NE(ObjectDB::get_instance(id), nullptr);
}

TEST_F(CoreBindClassDBTest, TheLastReferenceFreesAnInstantiatedCountedObject) {
	ObjectID id;
	{
		const Variant counted = call("instantiate", {"RefCounted"});
		id = counted.get_validated_object()->get_instance_id();
		EXPECT_NE(ObjectDB::get_instance(id), nullptr);
	}
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST_F(CoreBindClassDBTest, SignalsAreSearchedUpTheChain) {
	EXPECT_TRUE(bool(call("class_has_signal", {"DBChild", "hit"})));
	EXPECT_FALSE(bool(call("class_has_signal", {"DBBase", "shouted"})));
	const Dictionary hit = call("class_get_signal", {"DBGrandchild", "hit"});
	EXPECT_EQ(hit["name"], Variant("hit"));
	const Array args = hit["args"];
	ASSERT_EQ(args.size(), 1);
	EXPECT_EQ(Dictionary(args[0])["name"], Variant("damage"));
	EXPECT_EQ(int64_t(Dictionary(args[0])["type"]), int64_t(Variant::INT));
	EXPECT_EQ(int64_t(hit["id"]), 0);
	EXPECT_TRUE(Dictionary(call("class_get_signal", {"DBChild", "nothing"})).is_empty());

	auto signal_names = [&](bool p_no_inheritance) {
		std::vector<std::string> out;
		const Array list = call("class_get_signal_list", {"DBChild", p_no_inheritance});
		for (int64_t i = 0; i < list.size(); i++) {
			out.push_back(String(Dictionary(list[i])["name"]).utf8().get_data());
		}
		return out;
	};
	EXPECT_EQ(signal_names(true), (std::vector<std::string>{"shouted"}));
	const std::vector<std::string> all = signal_names(false);
	ASSERT_GE(all.size(), 2u);
	EXPECT_EQ(all[0], "shouted");
	EXPECT_EQ(all[1], "hit");
}

TEST_F(CoreBindClassDBTest, PropertiesThroughTheRegisteredAccessors) {
	const Array own = call("class_get_property_list", {"DBBase", true});
	ASSERT_EQ(own.size(), 4);
	const Dictionary speed = own[0];
	const Array keys = speed.keys();
	ASSERT_EQ(keys.size(), 6);
	const char *const expected_keys[] = {"name", "class_name", "type", "hint", "hint_string", "usage"};
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(keys[i], Variant(expected_keys[i])) << i;
	}
	EXPECT_EQ(speed["name"], Variant("speed"));
	EXPECT_TRUE(Array(call("class_get_property_list", {"NoSuchClass"})).is_empty());
	const Array inherited = call("class_get_property_list", {"DBChild"});
	ASSERT_EQ(inherited.size(), 4); // the parent's, Object has none
	EXPECT_EQ(Dictionary(inherited[3])["name"], Variant("write_only"));
	EXPECT_TRUE(Array(call("class_get_property_list", {"DBChild", true})).is_empty());

	EXPECT_EQ(call("class_get_property_getter", {"DBGrandchild", "speed"}), Variant(StringName("get_speed")));
	EXPECT_EQ(call("class_get_property_setter", {"DBGrandchild", "speed"}), Variant(StringName("set_speed")));
	EXPECT_EQ(call("class_get_property_setter", {"DBBase", "read_only"}), Variant(StringName()));

	DBChild *object = memnew(DBChild);
	object->speed = 5;
	struct Get {
		const char *name;
		Variant expected;
	};
	const Get gets[] = {
	    {"speed", int64_t(5)},
	    {"slot_3", int64_t(30)}, // the index goes to the getter
	    {"MODE_ON", int64_t(1)},
	    {"shout", Callable(object, "shout")},
	    {"hit", Signal(object, "hit")},
	    {"nothing", Variant()},
	};
	for (const Get &g : gets) {
		EXPECT_EQ(call("class_get_property", {object, g.name}), g.expected) << g.name;
	}

	struct Set {
		const char *name;
		int64_t expected_error;
	};
	const Set sets[] = {
	    {"speed", OK},
	    {"read_only", ERR_INVALID_DATA},
	    {"shout", ERR_UNAVAILABLE},
	    {"MODE_ON", ERR_UNAVAILABLE},
	};
	for (const Set &s : sets) {
		object->speed = 5;
		EXPECT_EQ(int64_t(call("class_set_property", {object, s.name, int64_t(9)})), s.expected_error) << s.name;
		EXPECT_EQ(object->speed, s.expected_error == OK ? 9 : 5) << s.name;
	}
	EXPECT_EQ(int64_t(call("class_set_property", {object, "slot_3", int64_t(4)})), OK);
	EXPECT_EQ(object->last_args, (Vector<Variant>{int64_t(3), int64_t(4)}));
	memdelete(object);

	ErrorCapture capture;
	EXPECT_EQ(int64_t(call("class_set_property", {Variant(), "speed", 1})), ERR_UNAVAILABLE);
	EXPECT_EQ(call("class_get_property", {Variant(), "speed"}).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(CoreBindClassDBTest, DefaultValuesComeFromATemporaryInstance) {
	const Variant speed = call("class_get_property_default_value", {"DBGrandchild", "speed"});
	EXPECT_EQ(speed.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(speed), 0);
	EXPECT_EQ(call("class_get_property_default_value", {"DBGrandchild", "nothing"}).get_type(), Variant::NIL);
	// Only added, never made by name: no instance to read defaults from.
	EXPECT_EQ(call("class_get_property_default_value", {"DBBase", "speed"}).get_type(), Variant::NIL);
}

TEST_F(CoreBindClassDBTest, MethodQueries) {
	struct Case {
		const char *cls, *method;
		bool no_inheritance;
		bool has;
		int64_t argument_count;
	};
	const Case cases[] = {
	    {"DBChild", "weigh", false, true, 3},
	    {"DBChild", "weigh", true, false, 0},
	    {"DBChild", "shout", true, true, 0},
	    {"ClassDB", "class_call_static", false, true, 2},
	    {"DBChild", "nothing", false, false, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(bool(call("class_has_method", {c.cls, c.method, c.no_inheritance})), c.has) << c.method;
		EXPECT_EQ(int64_t(call("class_get_method_argument_count", {c.cls, c.method, c.no_inheritance})), c.argument_count) << c.method;
	}

	const Array own = call("class_get_method_list", {"ClassDB", true});
	ASSERT_EQ(own.size(), 30);
	const char *const first[] = {"get_class_list", "get_inheriters_from_class", "get_parent_class", "class_exists"};
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(Dictionary(own[i])["name"], Variant(first[i])) << i;
	}
	EXPECT_EQ(Dictionary(own[29])["name"], Variant("is_class_enabled"));
	const Dictionary list = own[10];
	EXPECT_EQ(list["name"], Variant("class_get_signal_list"));
	EXPECT_EQ(int64_t(list["flags"]), 1 | 4);
	EXPECT_EQ(Array(list["default_args"]), Array{false});
	const Dictionary list_return = list["return"];
	EXPECT_EQ(int64_t(list_return["hint"]), 31);
	EXPECT_EQ(list_return["hint_string"], Variant("Dictionary"));
	const Dictionary call_static = own[20];
	EXPECT_EQ(call_static["name"], Variant("class_call_static"));
	EXPECT_EQ(int64_t(call_static["flags"]), 17);
	EXPECT_EQ(int64_t(Dictionary(call_static["return"])["usage"]), 131078);
	const Array static_args = call_static["args"];
	ASSERT_EQ(static_args.size(), 2);
	EXPECT_EQ(Dictionary(static_args[1])["name"], Variant("method"));

	const Dictionary weigh = Array(call("class_get_method_list", {"DBBase", true}))[2];
	EXPECT_EQ(weigh["name"], Variant("weigh"));
	EXPECT_EQ(Array(weigh["default_args"]), (Array{7, 9}));
	EXPECT_GT(int64_t(weigh["id"]), 0);
}

TEST_F(CoreBindClassDBTest, StaticCallsCheckTheirArgumentsAndTheMethod) {
	CallResult result = call_method(db, "class_call_static", {"DBChild", "twice", int64_t(21)});
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(result.value, Variant(int64_t(42)));

	struct Refused {
		std::vector<Variant> args;
		Callable::CallError::Error error;
	};
	const Refused refused[] = {
	    {{}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS},
	    {{"DBBase"}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS},
	    {{1, "twice"}, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {{"DBBase", Variant()}, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	};
	for (const Refused &r : refused) {
		ErrorCapture capture;
		result = call_method(db, "class_call_static", r.args);
		EXPECT_EQ(result.error.error, r.error);
		EXPECT_EQ(result.value.get_type(), Variant::NIL);
		EXPECT_EQ(capture.count(), 0u);
	}

	struct Reported {
		const char *method;
		const char *error, *message;
	};
	const Reported reported[] = {
	    {"nothing", "Parameter \"bind\" is null.", "Cannot find static method."},
	    {"shout", "Condition \"!bind->is_static()\" is true. Returning: Variant::NIL", "Method is not static."},
	};
	for (const Reported &r : reported) {
		ErrorCapture capture;
		result = call_method(db, "class_call_static", {"DBChild", r.method});
		EXPECT_EQ(result.value.get_type(), Variant::NIL) << r.method;
		ASSERT_EQ(capture.count(), 1u) << r.method;
		EXPECT_EQ(capture.reports[0].error, r.error);
		EXPECT_EQ(capture.reports[0].message, r.message);
	}
}

TEST_F(CoreBindClassDBTest, ConstantsAndEnumsWalkTheChain) {
	EXPECT_EQ(names("class_get_integer_constant_list", {"DBChild", true}), (std::vector<std::string>{"MODE_LOUD"}));
	const std::vector<std::string> all = names("class_get_integer_constant_list", {"DBChild"});
	ASSERT_GE(all.size(), 4u);
	EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + 4), (std::vector<std::string>{"MODE_LOUD", "MODE_OFF", "MODE_ON", "FLAG_A"}));

	EXPECT_TRUE(bool(call("class_has_integer_constant", {"DBGrandchild", "MODE_ON"})));
	EXPECT_EQ(int64_t(call("class_get_integer_constant", {"DBGrandchild", "MODE_ON"})), 1);
	{
		ErrorCapture capture;
		EXPECT_FALSE(bool(call("class_has_integer_constant", {"DBChild", "MISSING"})));
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(int64_t(call("class_get_integer_constant", {"DBChild", "MISSING"})), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!found\" is true. Returning: 0");
	}

	EXPECT_EQ(names("class_get_enum_constants", {"DBChild", "Mode"}), (std::vector<std::string>{"MODE_LOUD", "MODE_OFF", "MODE_ON"}));
	EXPECT_EQ(names("class_get_enum_constants", {"DBChild", "Mode", true}), (std::vector<std::string>{"MODE_LOUD"}));
	EXPECT_TRUE(bool(call("class_has_enum", {"DBGrandchild", "Mode"})));
	EXPECT_FALSE(bool(call("class_has_enum", {"DBGrandchild", "Mode", true})));
	EXPECT_EQ(call("class_get_integer_constant_enum", {"DBGrandchild", "MODE_ON"}), Variant(StringName("Mode")));
	EXPECT_EQ(call("class_get_integer_constant_enum", {"DBChild", "MODE_ON", true}), Variant(StringName()));
	EXPECT_TRUE(bool(call("is_class_enum_bitfield", {"DBChild", "Flags"})));
	EXPECT_FALSE(bool(call("is_class_enum_bitfield", {"DBChild", "Flags", true})));
	EXPECT_FALSE(bool(call("is_class_enum_bitfield", {"DBChild", "Mode"})));

	const std::vector<std::string> enums = names("class_get_enum_list", {"ClassDB"});
	ASSERT_FALSE(enums.empty());
	EXPECT_EQ(enums[0], "APIType");
}

TEST_F(CoreBindClassDBTest, CanInstantiateFollowsTheDatabase) {
	EXPECT_TRUE(bool(call("can_instantiate", {"DBGrandchild"})));
	EXPECT_FALSE(bool(call("can_instantiate", {"DBChild"})));
	ErrorCapture capture;
	EXPECT_FALSE(bool(call("can_instantiate", {"NoSuchClass"})));
	EXPECT_EQ(capture.count(), 1u);
}

} // namespace test_core_bind_class_db
