// Scripts from source through reload, instances and calls: the runtime and
// the compiler together.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_function_state.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_language.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/test_utils.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

Variant call_method(Object *p_object, const char *p_method, std::vector<Variant> p_args = {}) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Callable::CallError error;
	const Variant result = p_object->callp(p_method, pointers.data(), int(pointers.size()), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

} // namespace

class VNScriptSourceRuntimeTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		if (!ClassDB::is_class_exposed("RefCounted")) {
			ClassDB::register_class<RefCounted>();
		}
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		VNScriptLanguage::get_singleton()->init();
	}
	void TearDown() override {
		VNScriptLanguage::get_singleton()->finish();
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}

	Ref<VNScript> compile(const char *p_source) {
		Ref<VNScript> script = Ref<VNScript>::instantiate();
		script->set_source_code(String::utf8(p_source));
		const Error err = script->reload(true);
		EXPECT_EQ(err, OK) << p_source;
		return script;
	}
};

TEST_F(VNScriptSourceRuntimeTest, NewRunsInitAndStaticStateAndFunctionsAnswer) {
	Ref<VNScript> script = compile(
	    "extends RefCounted\n"
	    "const LIMIT = 3\n"
	    "static var made = 0\n"
	    "var hp = 10\n"
	    "func _init(v):\n"
	    "\thp = v\n"
	    "\tmade += 1\n"
	    "static func twice(x):\n"
	    "\treturn x * 2\n"
	    "func heal(n):\n"
	    "\thp += n\n"
	    "\treturn hp\n");
	ASSERT_TRUE(script->is_valid());
	const Variant five = 5;
	const Variant *args[1] = {&five};
	Callable::CallError error;
	const Variant made = script->_new(args, 1, error);
	ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
	Object *object = made.get_validated_object();
	ASSERT_NE(object, nullptr);
	EXPECT_EQ(object->get("hp"), Variant(5));
	EXPECT_EQ(call_method(object, "heal", {2}), Variant(7));
	EXPECT_EQ(script->get("made"), Variant(1));
	EXPECT_EQ(script->get("LIMIT"), Variant(3));
	EXPECT_EQ(script->callp("twice", args, 1, error), Variant(10));
	EXPECT_TRUE(script->instance_has(object));
}

TEST_F(VNScriptSourceRuntimeTest, AwaitAndLambdasRunFromSource) {
	Ref<VNScript> script = compile(
	    "extends RefCounted\n"
	    "signal fired(value)\n"
	    "func wait_it():\n"
	    "\tvar v = await fired\n"
	    "\treturn v + 1\n"
	    "func make_adder(n):\n"
	    "\treturn func(x): return x + n\n");
	ASSERT_TRUE(script->is_valid());
	Callable::CallError error;
	const Variant made = script->_new(nullptr, 0, error);
	Object *object = made.get_validated_object();
	ASSERT_NE(object, nullptr);

	const Callable adder = call_method(object, "make_adder", {10});
	EXPECT_EQ(adder.call<Variant>(5), Variant(15));

	const Variant state_value = call_method(object, "wait_it");
	Ref<VNScriptFunctionState> state(Object::cast_to<VNScriptFunctionState>(state_value.get_validated_object()));
	ASSERT_TRUE(state.is_valid());
	Variant completed;
	object->emit_signal("fired", 41);
	EXPECT_FALSE(state->is_valid());
}
