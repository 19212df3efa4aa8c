#include "core/object/script_language.h"

#include "core/object/class_db.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/object/test_script_fixtures.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_script_resource {

using namespace script_test;
using test_object_call::call_method;
using test_object_call::call_ok;

class ScriptResourceTest : public ::testing::Test {
protected:
	Ref<TableScript> script;

	void SetUp() override { script = Ref<TableScript>::instantiate(); }
};

TEST_F(ScriptResourceTest, ScriptsSeeTheApiInItsOrder) {
	List<MethodInfo> methods;
	ClassDB::get_method_list("Script", &methods, true);
	std::vector<String> names;
	for (const MethodInfo &E : methods) {
		names.push_back(E.name);
	}
	const std::vector<String> expected = {"can_instantiate", "instance_has", "has_source_code", "get_source_code", "set_source_code", "reload", "get_base_script", "get_instance_base_type", "get_global_name", "has_script_signal", "get_script_property_list", "get_script_method_list", "get_script_signal_list", "get_script_constant_map", "get_property_default_value", "is_tool", "is_abstract", "get_rpc_config"};
	EXPECT_EQ(names, expected);

	PropertyInfo source;
	ASSERT_TRUE(ClassDB::get_property_info("Script", "source_code", &source, true));
	EXPECT_EQ(source.type, Variant::STRING);
	EXPECT_EQ(source.usage, uint32_t(PROPERTY_USAGE_NONE));
	EXPECT_FALSE(script->editor_can_reload_from_file());
}

TEST_F(ScriptResourceTest, ListsAndMapsComeBackAsVariants) {
	script->methods["run"] = 2;
	script->properties.push_back(PropertyInfo(Variant::INT, "speed"));
	script->signals.push_back(MethodInfo("hit"));
	script->constants["B"] = 2;
	script->constants["A"] = 1;

	struct Case {
		const char *method;
		const char *first_name;
	};
	const Case lists[] = {{"get_script_method_list", "run"}, {"get_script_property_list", "speed"}, {"get_script_signal_list", "hit"}};
	for (const Case &c : lists) {
		const Array list = call_ok(script.ptr(), c.method);
		ASSERT_EQ(list.size(), 1) << c.method;
		EXPECT_EQ(list.get_typed_builtin(), uint32_t(Variant::DICTIONARY)) << c.method;
		EXPECT_EQ(Dictionary(list[0])["name"], Variant(c.first_name)) << c.method;
	}

	const Dictionary constants = call_ok(script.ptr(), "get_script_constant_map");
	ASSERT_EQ(constants.size(), 2);
	EXPECT_EQ(constants.keys()[0], Variant(StringName("B")));
	EXPECT_EQ(constants[StringName("A")], Variant(1));
}

TEST_F(ScriptResourceTest, DefaultsAndRpcConfigAreReadSafely) {
	script->defaults["speed"] = 10;
	EXPECT_EQ(call_ok(script.ptr(), "get_property_default_value", {StringName("speed")}), Variant(10));
	EXPECT_EQ(call_ok(script.ptr(), "get_property_default_value", {StringName("missing")}), Variant());

	Dictionary inner;
	inner["mode"] = 1;
	Dictionary config;
	config["jump"] = inner;
	script->rpc_config = config;
	Dictionary first = call_ok(script.ptr(), "get_rpc_config");
	Dictionary copied_inner = first["jump"];
	copied_inner["mode"] = 2;
	first["jump2"] = 3;
	const Dictionary second = call_ok(script.ptr(), "get_rpc_config");
	EXPECT_EQ(second.size(), 1);
	EXPECT_EQ(Dictionary(second["jump"])["mode"], Variant(1));
	EXPECT_EQ(inner["mode"], Variant(1));

	// The bound "reload" fills in its default argument.
	EXPECT_EQ(call_ok(script.ptr(), "reload"), Variant(int64_t(ERR_UNAVAILABLE)));
}

TEST_F(ScriptResourceTest, ArgumentCountsComeFromTheMethodInfo) {
	script->methods["three"] = 3;
	script->methods["none"] = 0;
	struct Case {
		const char *method;
		int count;
		bool valid;
	};
	const Case cases[] = {{"three", 3, true}, {"none", 0, true}, {"missing", 0, false}};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(script->get_script_method_argument_count(c.method, &valid), c.count) << c.method;
		EXPECT_EQ(valid, c.valid) << c.method;
	}
	EXPECT_EQ(script->get_script_method_argument_count("three"), 3);
}

} // namespace test_script_resource
