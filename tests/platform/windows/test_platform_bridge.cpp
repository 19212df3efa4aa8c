#include "platform/windows/api/api.h"
#include "platform/windows/api/java_class_wrapper.h"
#include "platform/windows/api/javascript_bridge.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_platform_bridge {

Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	r_error = Callable::CallError();
	return p_object->callp(p_method, pointers.data(), int(pointers.size()), r_error);
}

// A null reference comes back from a bound method as an Object Variant holding null.
bool is_null_object(const Variant &p_value) {
	return p_value.get_type() == Variant::OBJECT && p_value.get_validated_object() == nullptr;
}

// Registration runs once per process, as in start-up; every check shares it.
class PlatformBridgeTest : public testing::Test {
protected:
	static std::unique_ptr<Engine> engine;
	static void SetUpTestSuite() {
		if (!Engine::get_singleton()) {
			engine.reset(new Engine);
		}
		register_java_bridge_api();
		register_web_bridge_api();
	}
	static void TearDownTestSuite() {
		unregister_java_bridge_api();
		unregister_web_bridge_api();
		Engine::get_singleton()->remove_singleton("JavaClassWrapper");
		Engine::get_singleton()->remove_singleton("JavaScriptBridge");
		engine.reset();
	}
};
std::unique_ptr<Engine> PlatformBridgeTest::engine;

TEST_F(PlatformBridgeTest, SingletonsAndClassesAreRegistered) {
	EXPECT_TRUE(Engine::get_singleton()->has_singleton("JavaClassWrapper"));
	EXPECT_TRUE(Engine::get_singleton()->has_singleton("JavaScriptBridge"));
	EXPECT_EQ(Engine::get_singleton()->get_singleton_object("JavaClassWrapper"), JavaClassWrapper::get_singleton());
	EXPECT_EQ(Engine::get_singleton()->get_singleton_object("JavaScriptBridge"), JavaScriptBridge::get_singleton());
	for (const char *name : {"JNISingleton", "JavaClass", "JavaObject", "JavaClassWrapper"}) {
		EXPECT_TRUE(ClassDB::can_instantiate(name)) << name;
	}
	for (const char *name : {"JavaScriptObject", "JavaScriptBridge"}) {
		EXPECT_TRUE(ClassDB::class_exists(name)) << name;
		EXPECT_FALSE(ClassDB::can_instantiate(name)) << name;
		EXPECT_EQ(ClassDB::instantiate(name), nullptr) << name;
	}
	EXPECT_TRUE(ClassDB::has_signal("JavaScriptBridge", "pwa_update_available"));
}

TEST_F(PlatformBridgeTest, WebBridgeAnswersNothingIsAvailable) {
	Object *bridge = Engine::get_singleton()->get_singleton_object("JavaScriptBridge");
	Callable::CallError error;
	for (const Variant &flag : {Variant(false), Variant(true)}) {
		EXPECT_EQ(call(bridge, "eval", {"1 + 1", flag}, error).get_type(), Variant::NIL);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	}
	EXPECT_EQ(call(bridge, "eval", {"x"}, error).get_type(), Variant::NIL); // the default flag
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(int(call(bridge, "pwa_update", {}, error)), int(ERR_UNAVAILABLE));
	EXPECT_FALSE(bool(call(bridge, "pwa_needs_update", {}, error)));
	call(bridge, "download_buffer", {PackedByteArray(), "a.bin"}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(PackedByteArray(call(bridge, "js_buffer_to_packed_byte_array", {Variant()}, error)).is_empty());
	EXPECT_TRUE(is_null_object(call(bridge, "get_interface", {"console"}, error)));
	EXPECT_TRUE(is_null_object(call(bridge, "create_callback", {Callable()}, error)));
}

TEST_F(PlatformBridgeTest, CreateObjectChecksItsFirstArgument) {
	Object *bridge = Engine::get_singleton()->get_singleton_object("JavaScriptBridge");
	struct Case {
		std::initializer_list<Variant> args;
		Callable::CallError::Error error;
		int argument, expected;
	};
	const Case cases[] = {
	    {{}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1},
	    {{5}, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, int(Variant::STRING)},
	    {{"Array", 1, 2}, Callable::CallError::CALL_OK, 0, 0},
	    {{StringName("Object")}, Callable::CallError::CALL_OK, 0, 0},
	};
	for (const Case &c : cases) {
		Callable::CallError error;
		const Variant result = call(bridge, "create_object", c.args, error);
		EXPECT_EQ(result.get_type(), Variant::OBJECT);
		EXPECT_EQ(result.get_validated_object(), nullptr);
		EXPECT_EQ(error.error, c.error);
		if (c.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(error.argument, c.argument);
			EXPECT_EQ(error.expected, c.expected);
		}
	}
}

TEST_F(PlatformBridgeTest, JavaObjectsAnswerEmptyAndSwallowEveryCall) {
	Object *wrapper = Engine::get_singleton()->get_singleton_object("JavaClassWrapper");
	Callable::CallError error;
	EXPECT_TRUE(is_null_object(call(wrapper, "wrap", {"java.lang.String"}, error)));
	EXPECT_TRUE(is_null_object(call(wrapper, "get_exception", {}, error)));

	Ref<JavaClass> java_class(Object::cast_to<JavaClass>(ClassDB::instantiate("JavaClass")));
	ASSERT_TRUE(java_class.is_valid());
	EXPECT_TRUE(java_class->get_java_class_name().is_empty());
	const Array methods = java_class->get_java_method_list();
	EXPECT_TRUE(methods.is_empty());
	EXPECT_EQ(methods.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	// Every name, its own bound methods' included, answers Nil without an error.
	for (const char *name : {"anything", "get_java_class_name", "has_java_method"}) {
		EXPECT_EQ(call(java_class.ptr(), name, {1}, error).get_type(), Variant::NIL) << name;
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << name;
	}

	Object *jni = ClassDB::instantiate("JNISingleton");
	ASSERT_NE(jni, nullptr);
	EXPECT_FALSE(bool(call(jni, "has_java_method", {StringName("foo")}, error)));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	call(jni, "missing_method", {}, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	memdelete(jni);
}

TEST_F(PlatformBridgeTest, WrapperSingletonNeverOutlivesItsObject) {
	JavaClassWrapper *registered = JavaClassWrapper::get_singleton();
	JavaClassWrapper *extra = memnew(JavaClassWrapper);
	EXPECT_EQ(JavaClassWrapper::get_singleton(), extra); // the newest wrapper
	memdelete(extra);
	EXPECT_EQ(JavaClassWrapper::get_singleton(), nullptr);
	JavaClassWrapper::singleton = registered;

	ErrorCapture capture;
	JavaScriptBridge *second = memnew(JavaScriptBridge);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!singleton_claim(singleton, this)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "JavaScriptBridge singleton already exists.");
	EXPECT_NE(JavaScriptBridge::get_singleton(), second);
	memdelete(second);
	EXPECT_NE(JavaScriptBridge::get_singleton(), nullptr);
}

} // namespace test_platform_bridge
