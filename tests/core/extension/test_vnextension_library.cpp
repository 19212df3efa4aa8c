// The C test library reaches strings, arrays, Variant calls, engine method
// binds and custom callables through the function table alone; these tests
// call its methods as engine code would and check what comes back.

#include "core/object/method_bind.h"
#include "core/variant/callable.h"

#include "tests/core/extension/test_native_library_fixture.h"
#include "tests/test_utils.h"

namespace test_vnextension_library {

Array array_of(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &v : p_values) {
		array.push_back(v);
	}
	return array;
}

class NativeLibraryFamiliesTest : public NativeLibraryTest {
protected:
	String config_path;
	Object *counter = nullptr;

	void SetUp() override {
		NativeLibraryTest::SetUp();
		config_path = describe("test_extension_init");
		ASSERT_EQ(manager->load_extension(config_path), VNExtensionManager::LOAD_STATUS_OK);
		counter = ClassDB::instantiate("ExtCounter");
		ASSERT_NE(counter, nullptr);
	}
	void TearDown() override {
		if (counter) {
			memdelete(counter);
		}
		if (manager->is_extension_loaded(config_path)) {
			EXPECT_EQ(manager->unload_extension(config_path), VNExtensionManager::LOAD_STATUS_OK);
		}
		NativeLibraryTest::TearDown();
	}

	Variant call(const char *p_method, const Vector<Variant> &p_args, Callable::CallError &r_error) {
		return NativeLibraryTest::call(counter, p_method, p_args, r_error);
	}
	// A call expected to succeed.
	Variant call_ok(const char *p_method, const Vector<Variant> &p_args) {
		Callable::CallError ce;
		const Variant result = call(p_method, p_args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
		return result;
	}
	static uint32_t hash_of(const char *p_class, const char *p_method) {
		MethodBind *bind = ClassDB::get_method(p_class, p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		return bind ? bind->get_hash() : 0;
	}
};

TEST_F(NativeLibraryFamiliesTest, TextSurvivesTheTripThroughUtf8) {
	const struct {
		const char *name;
		const char *greeting;
	} cases[] = {
		{ "World", "Hello, World!" },
		{ "", "Hello, !" },
		{ "Zoë", "Hello, Zoë!" },
		{ "世界 🌍", "Hello, 世界 🌍!" },
	};
	MethodBind *greet = ClassDB::get_method("ExtCounter", "greet");
	ASSERT_NE(greet, nullptr);
	EXPECT_EQ(greet->get_argument_type(0), Variant::STRING);
	for (const auto &c : cases) {
		const String name = String::utf8(c.name);
		const String expected = String::utf8(c.greeting);
		EXPECT_EQ(call_ok("greet", { name }), Variant(expected)) << c.name;

		// The raw-pointer form takes and fills live Strings.
		const void *args[] = { &name };
		String result("overwritten");
		greet->ptrcall(counter, args, &result);
		EXPECT_EQ(result, expected) << c.name;
	}

	Callable::CallError ce;
	call("greet", { Variant(3) }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(ce.expected, int(Variant::STRING));
}

TEST_F(NativeLibraryFamiliesTest, ArraysAreWalkedElementByElement) {
	const struct {
		Array values;
		int64_t sum;
	} sums[] = {
		{ Array(), 0 },
		{ array_of({ 7 }), 7 },
		{ array_of({ 1, 2, 3 }), 6 },
		{ array_of({ -5, 5, int64_t(1) << 40 }), int64_t(1) << 40 },
	};
	for (const auto &c : sums) {
		EXPECT_EQ(call_ok("sum", { c.values }), Variant(c.sum)) << c.sum;
	}

	// A wrong element or a wrong argument is a call error, not a crash.
	const struct {
		Variant argument;
		int expected;
	} refusals[] = { { array_of({ 1, "two" }), Variant::INT }, { Variant(4), Variant::ARRAY } };
	for (const auto &r : refusals) {
		Callable::CallError ce;
		const Variant result = call("sum", { r.argument }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
		EXPECT_EQ(ce.argument, 0);
		EXPECT_EQ(ce.expected, r.expected);
		EXPECT_EQ(result.get_type(), Variant::NIL);
	}
}

TEST_F(NativeLibraryFamiliesTest, VariantMethodsAreCalledByName) {
	const struct {
		Variant target;
		const char *method;
		Variant result;
	} cases[] = {
		{ String::utf8("héllo"), "length", 5 },
		{ String("abc"), "to_upper", String("ABC") },
		{ counter, "get_class", String("ExtCounter") },
		{ counter, "get_value", 0 },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(call_ok("call_on", { c.target, StringName(c.method) }), c.result) << c.method;
	}

	// The engine's call error reaches the caller through the library.
	Callable::CallError ce;
	const Variant result = call("call_on", { Variant(5), StringName("no_such_method") }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(result.get_type(), Variant::NIL);
}

TEST_F(NativeLibraryFamiliesTest, EngineMethodsAreFoundByHashAndCalled) {
	const struct {
		const char *class_name;
		const char *method;
		Array args;
		Variant result;
	} cases[] = {
		{ "Object", "get_class", Array(), String("ExtCounter") },
		{ "Object", "is_class", array_of({ "Object" }), true },
		{ "Object", "is_class", array_of({ "Node" }), false },
		// Inherited methods are found under the derived class's name.
		{ "ExtCounter", "get_class", Array(), String("ExtCounter") },
	};
	for (const auto &c : cases) {
		const int64_t hash = hash_of("Object", c.method);
		EXPECT_EQ(call_ok("bound_call", { counter, StringName(c.class_name), StringName(c.method), hash, c.args }), c.result) << c.method;
	}

	// The bind's own call error comes back.
	Callable::CallError ce;
	call("bound_call", { counter, StringName("Object"), StringName("is_class"), hash_of("Object", "is_class"), Array() }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// A hash that matches no bind is reported, and the library says so.
	{
		ErrorCapture capture;
		call("bound_call", { counter, StringName("Object"), StringName("get_class"), int64_t(hash_of("Object", "get_class")) + 1, Array() }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.reports[0].error.find("Method 'Object.get_class' has changed"), std::string::npos);
	}

	// Raw-pointer calls write the bind's result straight into the library's value.
	EXPECT_EQ(call_ok("bound_int", { counter, StringName("Object"), StringName("get_instance_id"), hash_of("Object", "get_instance_id") }),
			Variant(int64_t(uint64_t(counter->get_instance_id()))));
}

// The validated form hands the library raw values taken from inside the
// Variants; the library's adapter must come to the same answers.
TEST_F(NativeLibraryFamiliesTest, ValidatedCallsMatchVariantCalls) {
	const struct {
		const char *method;
		Vector<Variant> args;
	} cases[] = {
		{ "greet", { String::utf8("Ünïcødé") } },
		{ "sum", { array_of({ 4, 5, 6 }) } },
		{ "bound_int", { counter, StringName("Object"), StringName("get_instance_id"), hash_of("Object", "get_instance_id") } },
		{ "get_value", {} },
	};
	for (const auto &c : cases) {
		MethodBind *bind = ClassDB::get_method("ExtCounter", c.method);
		ASSERT_NE(bind, nullptr) << c.method;
		Vector<const Variant *> args;
		for (const Variant &arg : c.args) {
			args.push_back(&arg);
		}
		Variant validated("stale");
		bind->validated_call(counter, const_cast<const Variant **>(args.ptr()), &validated);
		const Variant expected = call_ok(c.method, c.args);
		EXPECT_EQ(validated, expected) << c.method;
		EXPECT_NE(expected.get_type(), Variant::NIL) << c.method;
	}
}

TEST_F(NativeLibraryFamiliesTest, CustomCallablesRunLibraryCodeAndFreeItsData) {
	const int64_t freed_before = call_ok("adders_freed", {});
	{
		const Variant made = call_ok("make_adder", { 3 });
		ASSERT_EQ(made.get_type(), Variant::CALLABLE);
		const Callable add_three = made;
		EXPECT_TRUE(add_three.is_valid());
		EXPECT_TRUE(add_three.is_custom());

		const struct {
			Variant argument;
			Variant result;
		} calls[] = { { 4, 7 }, { -3, 0 }, { int64_t(1) << 50, (int64_t(1) << 50) + 3 } };
		for (const auto &c : calls) {
			const Variant *args[] = { &c.argument };
			Variant result("stale");
			Callable::CallError ce;
			add_three.callp(args, 1, result, ce);
			EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
			EXPECT_EQ(result, c.result);
		}

		Variant text("x");
		const Variant *args[] = { &text };
		Variant result;
		Callable::CallError ce;
		add_three.callp(args, 1, result, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
		EXPECT_EQ(ce.expected, int(Variant::INT));
		add_three.callp(nullptr, 0, result, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

		// The library finds its own data again, and only in its own callables.
		const struct {
			Callable callable;
			int64_t amount;
		} owners[] = { { add_three, 3 }, { Callable(counter, "add"), -1 }, { Callable(), -1 } };
		for (const auto &o : owners) {
			EXPECT_EQ(call_ok("adder_amount", { o.callable }), Variant(o.amount)) << o.amount;
		}

		// Copies share one callable: nothing is freed while one is alive.
		const Variant other = call_ok("make_adder", { 10 });
		EXPECT_NE(Callable(other), add_three);
		EXPECT_EQ(Callable(other).call(1), Variant(11));
		EXPECT_EQ(call_ok("adders_freed", {}), Variant(freed_before));
	}
	EXPECT_EQ(call_ok("adders_freed", {}), Variant(freed_before + 2));
}

TEST_F(NativeLibraryFamiliesTest, LevelsRiseUpwardAndFallDownward) {
	memdelete(counter); // the class goes away with the core level
	counter = nullptr;
	MethodBind *levels = ClassDB::get_method("ExtCounter", "levels");
	ASSERT_NE(levels, nullptr);
	Callable::CallError ce;
	// Loaded with the engine at the core level, the library caught up to it.
	EXPECT_EQ(levels->call(nullptr, nullptr, 0, ce), Variant("+0"));

	manager->initialize_extensions(VNExtension::INITIALIZATION_LEVEL_SERVERS);
	manager->initialize_extensions(VNExtension::INITIALIZATION_LEVEL_SCENE);
	EXPECT_EQ(levels->call(nullptr, nullptr, 0, ce), Variant("+1+2"));
	manager->deinitialize_extensions(VNExtension::INITIALIZATION_LEVEL_SCENE);
	manager->deinitialize_extensions(VNExtension::INITIALIZATION_LEVEL_SERVERS);
	EXPECT_EQ(levels->call(nullptr, nullptr, 0, ce), Variant("-2-1"));

	// Lowering core takes the class away; raising it again brings it back,
	// and the library remembers both steps.
	manager->deinitialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(ClassDB::class_exists("ExtCounter"));
	manager->initialize_extensions(VNExtension::INITIALIZATION_LEVEL_CORE);
	ASSERT_TRUE(ClassDB::class_exists("ExtCounter"));
	levels = ClassDB::get_method("ExtCounter", "levels");
	ASSERT_NE(levels, nullptr);
	EXPECT_EQ(levels->call(nullptr, nullptr, 0, ce), Variant("-0+0"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
}

} // namespace test_vnextension_library
