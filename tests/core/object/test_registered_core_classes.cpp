// The core classes that register members: MainLoop and Time, seen through
// the class database and called by name.

#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/time.h"

#include "tests/core/object/test_object_call.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_registered_core_classes {

class RegisteredCoreClassesTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<MainLoop>();
		ClassDB::register_class<Time>();
	}
};

TEST_F(RegisteredCoreClassesTest, MainLoopOffersItsNotificationsAndPermissionSignal) {
	const struct {
		const char *name;
		int64_t value;
	} constants[] = {
		{ "NOTIFICATION_OS_MEMORY_WARNING", 2009 },
		{ "NOTIFICATION_TRANSLATION_CHANGED", 2010 },
		{ "NOTIFICATION_WM_ABOUT", 2011 },
		{ "NOTIFICATION_CRASH", 2012 },
		{ "NOTIFICATION_OS_IME_UPDATE", 2013 },
		{ "NOTIFICATION_APPLICATION_RESUMED", 2014 },
		{ "NOTIFICATION_APPLICATION_PAUSED", 2015 },
		{ "NOTIFICATION_APPLICATION_FOCUS_IN", 2016 },
		{ "NOTIFICATION_APPLICATION_FOCUS_OUT", 2017 },
		{ "NOTIFICATION_TEXT_SERVER_CHANGED", 2018 },
	};
	List<String> names;
	ClassDB::get_integer_constant_list("MainLoop", &names, true);
	ASSERT_EQ(names.size(), 10);
	auto listed = names.begin();
	for (const auto &c : constants) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("MainLoop", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(*listed, c.name);
		++listed;
	}
	List<StringName> enums;
	ClassDB::get_enum_list("MainLoop", &enums, true);
	EXPECT_TRUE(enums.is_empty());

	MethodInfo signal;
	ASSERT_TRUE(ClassDB::get_signal("MainLoop", "on_request_permissions_result", &signal));
	ASSERT_EQ(signal.arguments.size(), 2);
	EXPECT_EQ(signal.arguments[0].name, "permission");
	EXPECT_EQ(signal.arguments[0].type, Variant::STRING);
	EXPECT_EQ(signal.arguments[1].name, "granted");
	EXPECT_EQ(signal.arguments[1].type, Variant::BOOL);

	List<MethodInfo> methods;
	ClassDB::get_method_list("MainLoop", &methods, true);
	EXPECT_TRUE(methods.is_empty());

	Object *loop = ClassDB::instantiate("MainLoop");
	ASSERT_NE(loop, nullptr);
	EXPECT_EQ(loop->get_class(), "MainLoop");
	EXPECT_TRUE(loop->has_signal("on_request_permissions_result"));
	memdelete(loop);
}

TEST_F(RegisteredCoreClassesTest, TimeBindsItsMethodsInOrderAsConstCalls) {
	const char *const expected[] = {
		"get_datetime_dict_from_unix_time",
		"get_date_dict_from_unix_time",
		"get_time_dict_from_unix_time",
		"get_datetime_string_from_unix_time",
		"get_date_string_from_unix_time",
		"get_time_string_from_unix_time",
		"get_datetime_dict_from_datetime_string",
		"get_datetime_string_from_datetime_dict",
		"get_unix_time_from_datetime_dict",
		"get_unix_time_from_datetime_string",
		"get_offset_string_from_offset_minutes",
		"get_datetime_dict_from_system",
		"get_date_dict_from_system",
		"get_time_dict_from_system",
		"get_datetime_string_from_system",
		"get_date_string_from_system",
		"get_time_string_from_system",
		"get_time_zone_from_system",
		"get_unix_time_from_system",
		"get_ticks_msec",
		"get_ticks_usec",
	};
	List<MethodInfo> methods;
	ClassDB::get_method_list("Time", &methods, true);
	ASSERT_EQ(methods.size(), int(std::size(expected)));
	int i = 0;
	for (const MethodInfo &info : methods) {
		EXPECT_EQ(info.name, expected[i]);
		EXPECT_EQ(info.flags, uint32_t(METHOD_FLAGS_DEFAULT | METHOD_FLAG_CONST)) << expected[i];
		i++;
	}
	const MethodBind *system = ClassDB::get_method("Time", "get_datetime_string_from_system");
	EXPECT_EQ(system->get_default_args(), (Vector<Variant>{ false, false }));
	EXPECT_EQ(ClassDB::get_method("Time", "get_unix_time_from_system")->get_argument_type(-1), Variant::FLOAT);
	EXPECT_EQ(ClassDB::get_method("Time", "get_ticks_usec")->get_argument_type(-1), Variant::INT);
}

TEST_F(RegisteredCoreClassesTest, TimeEnumsGroupMonthsAndWeekdays) {
	List<StringName> enums;
	ClassDB::get_enum_list("Time", &enums, true);
	std::vector<std::string> enum_names;
	for (const StringName &name : enums) {
		enum_names.push_back(String(name).utf8().get_data());
	}
	EXPECT_EQ(enum_names, (std::vector<std::string>{ "Month", "Weekday" }));
	List<StringName> months;
	ClassDB::get_enum_constants("Time", "Month", &months);
	ASSERT_EQ(months.size(), 12);
	EXPECT_EQ(months.front()->get(), StringName("MONTH_JANUARY"));
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "MONTH_DECEMBER"), 12);
	EXPECT_EQ(ClassDB::get_integer_constant("Time", "WEEKDAY_SATURDAY"), 6);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Time", "WEEKDAY_SUNDAY"), StringName("Weekday"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("Time", "Month"));
}

TEST_F(RegisteredCoreClassesTest, TimeAnswersCallsByName) {
	Object *time = ClassDB::instantiate("Time");
	ASSERT_NE(time, nullptr);
	const struct {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	} cases[] = {
		{ "get_datetime_string_from_unix_time", { 86400 }, "1970-01-02T00:00:00" },
		{ "get_datetime_string_from_unix_time", { 86400, true }, "1970-01-02 00:00:00" },
		{ "get_offset_string_from_offset_minutes", { -90 }, "-01:30" },
		{ "get_unix_time_from_datetime_string", { "1970-01-01T00:01:00" }, 60 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(test_object_call::call_ok(time, c.method, c.args), c.expected) << c.method;
	}

	// Its property list is its class heading and the script entry.
	List<PropertyInfo> properties;
	time->get_property_list(&properties);
	ASSERT_EQ(properties.size(), 2);
	EXPECT_EQ(properties.front()->get().name, "Time");
	EXPECT_EQ(properties.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	memdelete(time);
}

} // namespace test_registered_core_classes
