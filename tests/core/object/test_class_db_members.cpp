#include "core/object/class_db.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_class_db_members {

template <typename T>
std::vector<std::string> texts(const List<T> &p_list) {
	std::vector<std::string> out;
	for (const T &item : p_list) {
		out.push_back(String(item).utf8().get_data());
	}
	return out;
}

class ClassDBMembersTest : public ::testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<DBGrandchild>(); }
};

// A class whose own record refuses to be asked about.
class DBUnbound : public Object {
	VNCLASS(DBUnbound, Object);

public:
	int64_t value() const { return 1; }
};

TEST_F(ClassDBMembersTest, BindingRefusesDuplicatesAndUnknownOwners) {
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::bind_method(D_METHOD("get_speed"), &DBBase::weigh), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Method already bound 'DBBase::get_speed'.");
		EXPECT_EQ(ClassDB::get_method_argument_count("DBBase", "get_speed"), 0);
	}
	{
		// The owner's class never initialised: not registered.
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::bind_method(D_METHOD("value"), &DBUnbound::value), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.reports[0].message, "Couldn't bind method 'value' for instance 'DBUnbound'.");
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(ClassDB::bind_methodfi(METHOD_FLAGS_DEFAULT, nullptr, false, "nothing", nullptr, 0), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Parameter \"p_bind\" is null.");
	}
}

TEST_F(ClassDBMembersTest, CompatibilityBindsStayApartFromTheMethodTable) {
	MethodBind *current = ClassDB::get_method("DBBase", "get_speed");
	ASSERT_NE(current, nullptr);
	MethodBind *older = ClassDB::bind_compatibility_method(D_METHOD("get_speed"), &DBBase::third);
	ASSERT_NE(older, nullptr);
	EXPECT_EQ(ClassDB::get_method("DBBase", "get_speed"), current);

	bool exists = false;
	bool deprecated = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("DBChild", "get_speed", current->get_compatibility_hash(), &exists, &deprecated), current);
	EXPECT_TRUE(exists);
	EXPECT_FALSE(deprecated);
	EXPECT_EQ(ClassDB::get_method_with_compatibility("DBChild", "get_speed", older->get_compatibility_hash(), &exists, &deprecated), older);
	EXPECT_TRUE(deprecated);

	exists = false;
	EXPECT_EQ(ClassDB::get_method_with_compatibility("DBChild", "no_such_method", 1, &exists), nullptr);
	EXPECT_FALSE(exists);
}

TEST_F(ClassDBMembersTest, MethodQueriesSearchAncestorsUnlessAskedNotTo) {
	EXPECT_EQ(ClassDB::get_method("DBGrandchild", "get_speed"), ClassDB::get_method("DBBase", "get_speed"));
	EXPECT_NE(ClassDB::get_method("DBGrandchild", "shout"), nullptr);
	EXPECT_EQ(ClassDB::get_method("DBBase", "shout"), nullptr);
	EXPECT_EQ(ClassDB::get_method("NoSuchClass", "shout"), nullptr);
	EXPECT_TRUE(ClassDB::has_method("DBChild", "get_speed"));
	EXPECT_FALSE(ClassDB::has_method("DBChild", "get_speed", true));
	EXPECT_TRUE(ClassDB::has_method("DBChild", "shout", true));

	bool valid = false;
	EXPECT_EQ(ClassDB::get_method_argument_count("DBChild", "weigh", &valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(ClassDB::get_method_argument_count("DBChild", "weigh", &valid, true), 0);
	EXPECT_FALSE(valid);

	List<MethodInfo> methods;
	ClassDB::get_method_list("DBChild", &methods);
	std::vector<std::string> names;
	for (const MethodInfo &info : methods) {
		names.push_back(info.name.utf8().get_data());
	}
	ASSERT_GE(names.size(), 3u);
	EXPECT_EQ(names[0], "shout");
	EXPECT_EQ(names[1], "set_speed");
	EXPECT_EQ(names[2], "get_speed");

	MethodInfo info;
	ASSERT_TRUE(ClassDB::get_method_info("DBChild", "weigh", &info));
	EXPECT_EQ(info.default_arguments.size(), 2);
	EXPECT_FALSE(ClassDB::get_method_info("DBChild", "weigh", &info, true));
}

TEST_F(ClassDBMembersTest, MethodFlagsChangeOnlyInTheDeclaringClass) {
	ClassDB::set_method_flags("DBChild", "shout", METHOD_FLAG_NORMAL | METHOD_FLAG_EDITOR);
	EXPECT_EQ(ClassDB::get_method("DBChild", "shout")->get_flags(), uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_EDITOR | METHOD_FLAG_CONST));
	ErrorCapture capture;
	ClassDB::set_method_flags("DBChild", "get_speed", METHOD_FLAG_EDITOR);
	ClassDB::set_method_flags("NoSuchClass", "get_speed", METHOD_FLAG_EDITOR);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Condition \"!check->method_map.has(p_method)\" is true.", "Parameter \"check\" is null." }));
	ClassDB::set_method_flags("DBChild", "shout", METHOD_FLAGS_DEFAULT);
}

TEST_F(ClassDBMembersTest, ConstantsAndEnumsAcrossTheChain) {
	bool success = false;
	EXPECT_EQ(ClassDB::get_integer_constant("DBGrandchild", "MODE_ON", &success), 1);
	EXPECT_TRUE(success);
	EXPECT_EQ(ClassDB::get_integer_constant("DBGrandchild", "MODE_OFF", &success), 0);
	EXPECT_TRUE(success);
	EXPECT_EQ(ClassDB::get_integer_constant("DBGrandchild", "NO_SUCH", &success), 0);
	EXPECT_FALSE(success);

	EXPECT_TRUE(ClassDB::has_integer_constant("DBChild", "MODE_ON"));
	EXPECT_FALSE(ClassDB::has_integer_constant("DBChild", "MODE_ON", true));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("DBChild", "MODE_ON"), StringName("Mode"));
	EXPECT_EQ(ClassDB::get_integer_constant_enum("DBChild", "FLAG_A"), StringName("Flags"));
	EXPECT_TRUE(ClassDB::has_enum("DBChild", "Flags"));
	EXPECT_FALSE(ClassDB::has_enum("DBChild", "DBBase.Flags"));

	List<StringName> constants;
	ClassDB::get_enum_constants("DBChild", "Mode", &constants);
	EXPECT_EQ(texts(constants), (std::vector<std::string>{ "MODE_LOUD", "MODE_OFF", "MODE_ON" }));
	constants.clear();
	ClassDB::get_enum_constants("DBChild", "Mode", &constants, true);
	EXPECT_EQ(texts(constants), (std::vector<std::string>{ "MODE_LOUD" }));

	List<String> names;
	ClassDB::get_integer_constant_list("DBBase", &names);
	// Object's own constants close the chain.
	EXPECT_EQ(texts(names), (std::vector<std::string>{ "MODE_OFF", "MODE_ON", "FLAG_A", "NOTIFICATION_POSTINITIALIZE", "NOTIFICATION_PREDELETE", "NOTIFICATION_EXTENSION_RELOADED", "CONNECT_DEFERRED", "CONNECT_PERSIST", "CONNECT_ONE_SHOT", "CONNECT_REFERENCE_COUNTED", "CONNECT_APPEND_SOURCE_OBJECT" }));

	EXPECT_TRUE(ClassDB::is_enum_bitfield("DBChild", "Flags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("DBChild", "Flags", true));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("DBChild", "Mode"));
}

TEST_F(ClassDBMembersTest, ConstantsBindOnceAndEnumsTakeTheLastBitfieldFlag) {
	DBAddedOnly::initialize_class();
	ClassDB::bind_integer_constant("DBAddedOnly", "Bits", "BIT_ONE", 1, false);
	ClassDB::bind_integer_constant("DBAddedOnly", "Bits", "BIT_TWO", 2, true);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("DBAddedOnly", "Bits"));

	ErrorCapture capture;
	ClassDB::bind_integer_constant("DBAddedOnly", "Other", "BIT_ONE", 5, false);
	ClassDB::bind_integer_constant("NoSuchClass", "", "X", 5);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Method/function failed.", "Parameter \"type\" is null." }));
	EXPECT_EQ(ClassDB::get_integer_constant("DBAddedOnly", "BIT_ONE"), 1);
	EXPECT_FALSE(ClassDB::has_enum("DBAddedOnly", "Other"));
}

TEST_F(ClassDBMembersTest, SignalsAreListedClassFirstAndReplacedInPlace) {
	List<MethodInfo> signals;
	ClassDB::get_signal_list("DBChild", &signals);
	std::vector<std::string> names;
	for (const MethodInfo &info : signals) {
		names.push_back(info.name.utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "shouted", "hit", "script_changed", "property_list_changed" }));
	EXPECT_TRUE(ClassDB::has_signal("DBChild", "hit"));
	EXPECT_FALSE(ClassDB::has_signal("DBChild", "hit", true));

	MethodInfo hit;
	ASSERT_TRUE(ClassDB::get_signal("DBGrandchild", "hit", &hit));
	ASSERT_EQ(hit.arguments.size(), 1);
	EXPECT_EQ(hit.arguments[0].name, "damage");

	DBAddedOnly::initialize_class();
	ClassDB::add_signal("DBAddedOnly", MethodInfo("first"));
	ClassDB::add_signal("DBAddedOnly", MethodInfo("second"));
	ClassDB::add_signal("DBAddedOnly", MethodInfo("first", PropertyInfo(Variant::BOOL, "flag")));
	signals.clear();
	ClassDB::get_signal_list("DBAddedOnly", &signals, true);
	ASSERT_EQ(signals.size(), 2);
	EXPECT_EQ(signals.front()->get().name, "first");
	EXPECT_EQ(signals.front()->get().arguments.size(), 1);

	ErrorCapture capture;
	EXPECT_FALSE(ClassDB::has_signal("NoSuchClass", "hit"));
	EXPECT_EQ(capture.count(), 0u);
	ClassDB::get_signal_list("NoSuchClass", &signals);
	ClassDB::add_signal("NoSuchClass", MethodInfo("x"));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Parameter \"type\" is null.", "Parameter \"type\" is null." }));
}

// Its property validation marks every entry it sees.
class DBValidator : public Object {
	VNCLASS(DBValidator, Object);

protected:
	void _validate_property(PropertyInfo &p_property) const override { p_property.hint_string = "seen"; }
};

TEST_F(ClassDBMembersTest, PropertyListsValidateEachEntry) {
	DBValidator *validator = memnew(DBValidator);
	List<PropertyInfo> list;
	list.push_back(PropertyInfo(Variant::BOOL, "kept"));
	ClassDB::get_property_list("DBChild", &list, false, validator);
	std::vector<std::string> names;
	for (const PropertyInfo &info : list) {
		names.push_back(info.name.utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "kept", "speed", "slot_3", "read_only", "write_only" }));
	EXPECT_EQ(list.back()->get().hint_string, "seen");
	EXPECT_EQ(list.front()->get().hint_string, "");

	PropertyInfo info;
	EXPECT_TRUE(ClassDB::get_property_info("DBChild", "speed", &info, false, validator));
	EXPECT_EQ(info.hint_string, "seen");
	EXPECT_FALSE(ClassDB::get_property_info("DBChild", "speed", &info, true));
	memdelete(validator);

	EXPECT_EQ(ClassDB::get_property_setter("DBGrandchild", "speed"), StringName("set_speed"));
	EXPECT_EQ(ClassDB::get_property_getter("DBGrandchild", "speed"), StringName("get_speed"));
	EXPECT_TRUE(ClassDB::has_property("DBGrandchild", "speed"));
	EXPECT_FALSE(ClassDB::has_property("DBGrandchild", "speed", true));
}

TEST_F(ClassDBMembersTest, GroupsCarryTheirDepthInTheHint) {
	DBAddedOnly::initialize_class();
	ClassDB::add_property_group("DBAddedOnly", "Motion", "motion_", 2);
	ClassDB::add_property_subgroup("DBAddedOnly", "Limits", "limit_", 0);
	List<PropertyInfo> list;
	ClassDB::get_property_list("DBAddedOnly", &list, true);
	ASSERT_GE(list.size(), 2);
	const PropertyInfo &group = list.back()->prev()->get();
	EXPECT_EQ(group.hint_string, "motion_,2");
	EXPECT_EQ(group.usage, uint32_t(PROPERTY_USAGE_GROUP));
	EXPECT_EQ(list.back()->get().hint_string, "limit_");
	EXPECT_EQ(list.back()->get().usage, uint32_t(PROPERTY_USAGE_SUBGROUP));

	ErrorCapture capture;
	ClassDB::add_property("NoSuchClass", PropertyInfo(Variant::INT, "x"), "set_x", "get_x");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"type\" is null.");
}

TEST_F(ClassDBMembersTest, PropertiesAreReadAndWrittenThroughTheirAccessors) {
	DBChild *object = memnew(DBChild);
	bool valid = false;
	EXPECT_TRUE(ClassDB::set_property(object, "speed", 12, &valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->speed, 12);
	Variant value;
	EXPECT_TRUE(ClassDB::get_property(object, "speed", value));
	EXPECT_EQ(value, Variant(12));

	// Indexed: the index travels first.
	EXPECT_TRUE(ClassDB::set_property(object, "slot_3", 8, &valid));
	EXPECT_EQ(object->last_args, (Vector<Variant>{ 3, 8 }));
	EXPECT_TRUE(ClassDB::get_property(object, "slot_3", value));
	EXPECT_EQ(value, Variant(30));

	// No setter: handled but not valid; no getter: handled, result untouched.
	valid = true;
	EXPECT_TRUE(ClassDB::set_property(object, "read_only", 1, &valid));
	EXPECT_FALSE(valid);
	value = "untouched";
	EXPECT_TRUE(ClassDB::get_property(object, "write_only", value));
	EXPECT_EQ(value, Variant("untouched"));

	// Reads find other members too; writes find only properties.
	EXPECT_TRUE(ClassDB::get_property(object, "MODE_ON", value));
	EXPECT_EQ(value, Variant(1));
	EXPECT_TRUE(ClassDB::get_property(object, "shout", value));
	EXPECT_EQ(value, Variant(Callable(object, "shout")));
	EXPECT_TRUE(ClassDB::get_property(object, "hit", value));
	EXPECT_EQ(value, Variant(Signal(object, "hit")));
	EXPECT_TRUE(ClassDB::get_property(object, "free", value));
	EXPECT_EQ(value, Variant(Callable(object, "free")));
	for (const char *name : { "MODE_ON", "shout", "hit", "nothing" }) {
		EXPECT_FALSE(ClassDB::set_property(object, name, 1)) << name;
	}
	memdelete(object);

	ErrorCapture capture;
	EXPECT_FALSE(ClassDB::set_property(nullptr, "speed", 1));
	EXPECT_FALSE(ClassDB::get_property(nullptr, "speed", value));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{ "Parameter \"p_object\" is null.", "Parameter \"p_object\" is null." }));
}

TEST_F(ClassDBMembersTest, RecordedDefaultsAreKeptPerClass) {
	bool valid = true;
	ClassDB::get_property_default_value("DBChild", "speed", &valid);
	EXPECT_FALSE(valid);
	ClassDB::set_property_default_value("DBChild", "speed", 4);
	ClassDB::set_property_default_value("DBChild", "speed", 5);
	EXPECT_EQ(ClassDB::get_property_default_value("DBChild", "speed", &valid), Variant(5));
	EXPECT_TRUE(valid);
	ClassDB::get_property_default_value("DBBase", "speed", &valid);
	EXPECT_FALSE(valid);
	// Only a report value: new objects start from their own state.
	DBChild *object = memnew(DBChild);
	EXPECT_EQ(object->speed, 0);
	memdelete(object);
}

} // namespace test_class_db_members
