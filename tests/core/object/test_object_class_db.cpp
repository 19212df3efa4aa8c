#include "core/object/class_db.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_object_class_db {

class ObjectClassDBTest : public ::testing::Test {
protected:
	DBChild *object = nullptr;
	StubScriptInstance *script = nullptr;

	void SetUp() override { object = memnew(DBChild); }
	void TearDown() override {
		if (object) {
			memdelete(object);
		}
	}

	void attach_script() {
		script = memnew(StubScriptInstance);
		object->set_script_instance(script);
	}

	Variant call(const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError &r_error) {
		const test_object_call::CallResult result = test_object_call::call_method(object, p_method, p_args);
		r_error = result.error;
		return result.value;
	}
};

TEST_F(ObjectClassDBTest, CallsReachBoundMethodsOfTheClassChain) {
	Callable::CallError ce;
	EXPECT_EQ(call("shout", {}, ce), Variant("child"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	call("set_speed", { 9 }, ce);
	EXPECT_EQ(object->speed, 9);
	EXPECT_EQ(call("weigh", { 1 }, ce), Variant(1 + 7000 + 9000000));

	EXPECT_EQ(call("no_such_method", {}, ce), Variant());
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	EXPECT_TRUE(object->has_method("weigh"));
	EXPECT_TRUE(object->has_method("free"));
	EXPECT_FALSE(object->has_method("no_such_method"));
	bool valid = false;
	EXPECT_EQ(object->get_method_argument_count("weigh", &valid), 3);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->get_method_argument_count("no_such_method", &valid), 0);
	EXPECT_FALSE(valid);
}

// Through a const receiver only methods bound as const run; the Variant's
// const call reaches objects the same way.
TEST_F(ObjectClassDBTest, ConstCallsRunOnlyConstMethods) {
	const Variant receiver(object);
	const Variant one(1);
	const Variant *args[] = { &one };
	struct Case {
		const char *method;
		int argcount;
		Callable::CallError::Error error;
		Variant result;
	} cases[] = {
		{ "get_speed", 0, Callable::CallError::CALL_OK, Variant(0) },
		{ "weigh", 1, Callable::CallError::CALL_OK, Variant(1 + 7000 + 9000000) },
		{ "set_speed", 1, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST, Variant() },
		{ "free", 0, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST, Variant() },
		{ "no_such_method", 0, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, Variant() },
	};
	for (const Case &c : cases) {
		Callable::CallError ce;
		Variant ret;
		receiver.call_const(StringName(c.method), args, c.argcount, ret, ce);
		EXPECT_EQ(ce.error, c.error) << c.method;
		EXPECT_EQ(ret, c.result) << c.method;
		EXPECT_EQ(object->call_const(StringName(c.method), args, c.argcount, ce), c.result) << c.method;
		EXPECT_EQ(ce.error, c.error) << c.method;
	}
	// Nothing ran that changes the object, and it is still alive.
	EXPECT_EQ(object->speed, 0);
	EXPECT_NE(ObjectDB::get_instance(object->get_instance_id()), nullptr);
}

TEST_F(ObjectClassDBTest, TheScriptAnswersFirstUnlessItLacksTheMethod) {
	attach_script();
	script->answers.push_back({ "shout", Variant("script"), Callable::CallError::CALL_OK });
	script->answers.push_back({ "set_speed", Variant(), Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS });
	script->answers.push_back({ "scripted", Variant(1), Callable::CallError::CALL_OK });

	Callable::CallError ce;
	EXPECT_EQ(call("shout", {}, ce), Variant("script"));
	// A failed script call is the answer: the class's method does not run.
	call("set_speed", { 4 }, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(object->speed, 0);
	// Missing in the script: the class's method runs.
	EXPECT_EQ(call("get_speed", {}, ce), Variant(0));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(script->calls, (Vector<StringName>{ "shout", "set_speed", "get_speed" }));

	EXPECT_TRUE(object->has_method("scripted"));
}

TEST_F(ObjectClassDBTest, FreeDeletesPlainObjectsOnly) {
	TestNode::destroyed = 0;
	TestNode *node = memnew(TestNode);
	const ObjectID id = node->get_instance_id();
	Callable::CallError ce;
	node->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(TestNode::destroyed, 1);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);

	Ref<TestResource> resource = Ref<TestResource>::instantiate();
	ErrorCapture capture;
	resource->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Can't free a RefCounted object.");
	EXPECT_EQ(resource->get_reference_count(), 1);
}

TEST_F(ObjectClassDBTest, PropertiesGoThroughTheScriptThenTheRegisteredAccessors) {
	bool valid = false;
	object->set("speed", 21, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(object->speed, 21);
	EXPECT_EQ(object->get("speed", &valid), Variant(21));
	EXPECT_TRUE(valid);
	object->set("read_only", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(object->get("MODE_LOUD"), Variant(2));
	object->get("missing", &valid);
	EXPECT_FALSE(valid);

	attach_script();
	script->values.insert("speed", 100);
	EXPECT_EQ(object->get("speed"), Variant(100));
	object->set("speed", 5, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(script->values["speed"], Variant(5));
	EXPECT_EQ(object->speed, 21);
}

TEST_F(ObjectClassDBTest, PropertyListHasEachClassHeadingAndItsProperties) {
	attach_script();
	script->values.insert("scripted", true);
	List<PropertyInfo> list;
	object->get_property_list(&list);
	std::vector<std::string> names;
	for (const PropertyInfo &info : list) {
		names.push_back(info.name.utf8().get_data());
	}
	EXPECT_EQ(names, (std::vector<std::string>{ "DBBase", "speed", "slot_3", "read_only", "write_only", "DBChild", "script", "scripted" }));
	EXPECT_EQ(list.front()->get().usage, uint32_t(PROPERTY_USAGE_CATEGORY));
	EXPECT_EQ(list.front()->get().hint_string, "DBBase");

	list.clear();
	object->get_property_list(&list, true);
	EXPECT_EQ(list.front()->get().name, "scripted");
}

TEST_F(ObjectClassDBTest, DeclaredSignalsCanBeConnectedAndEmitted) {
	EXPECT_TRUE(object->has_signal("hit"));
	EXPECT_FALSE(object->has_signal("missing"));
	EXPECT_EQ(object->connect("hit", Callable(object, "set_speed")), OK);
	EXPECT_EQ(object->emit_signal("hit", 77), OK);
	EXPECT_EQ(object->speed, 77);
	EXPECT_TRUE(object->is_connected("hit", Callable(object, "set_speed")));

	ErrorCapture capture;
	EXPECT_EQ(object->connect("missing", Callable(object, "set_speed")), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
}

TEST_F(ObjectClassDBTest, TheScriptSeesNotificationsAndGoesWithTheObject) {
	attach_script();
	object->notification(42);
	object->notification(43, true);
	EXPECT_EQ(script->calls, (Vector<StringName>{ "notification 42", "notification 43" }));
	EXPECT_EQ(StubScriptInstance::alive, 1);
	memdelete(object);
	object = nullptr;
	EXPECT_EQ(StubScriptInstance::alive, 0);
}

// --- Overridable hooks ----------------------------------------------------------------

class DBHooked : public Object {
	VNCLASS(DBHooked, Object);

public:
	VNVIRTUAL(_compute, int64_t(int64_t, const String &))
	VNVIRTUAL_CONST(_flag, bool())
	VNVIRTUAL_REQUIRED(_must, void())
};

struct FakeExtension {
	static inline int by_hash_asked = 0;
	static inline int by_name_asked = 0;
	static inline uint32_t last_hash = 0;
	static inline StringName last_name;
	static inline bool answer = true;

	// Result: the int argument times the text's length.
	static void compute(void *p_instance, const void **p_args, void *r_ret) {
		*static_cast<int64_t *>(p_instance) += 1;
		*static_cast<int64_t *>(r_ret) = *static_cast<const int64_t *>(p_args[0]) * static_cast<const String *>(p_args[1])->length();
	}
	static void *by_hash(void *, const StringName *p_name, uint32_t p_hash) {
		by_hash_asked++;
		last_hash = p_hash;
		last_name = *p_name;
		return answer ? reinterpret_cast<void *>(&compute) : nullptr;
	}
	static void *by_name(void *, const StringName *p_name) {
		by_name_asked++;
		last_name = *p_name;
		return reinterpret_cast<void *>(&compute);
	}
	static void with_data(void *p_instance, const StringName *p_name, void *p_data, const void **p_args, void *r_ret) {
		last_name = *p_name;
		reinterpret_cast<ObjectExtension::VirtualCall>(p_data)(p_instance, p_args, r_ret);
		*static_cast<int64_t *>(r_ret) += 1000;
	}
	static void reset() {
		by_hash_asked = 0;
		by_name_asked = 0;
		answer = true;
		last_name = StringName();
	}
};

class VirtualHookTest : public ::testing::Test {
protected:
	DBHooked *object = nullptr;
	int64_t extension_calls = 0;

	void SetUp() override {
		FakeExtension::reset();
		object = memnew(DBHooked);
	}
	void TearDown() override {
		memdelete(object);
		FakeExtension::reset(); // no name may outlive the name table
	}
};

TEST_F(VirtualHookTest, WithoutOverrideTheDefaultRunsAndRequiredHooksReportOnce) {
	int64_t result = -1;
	EXPECT_FALSE(object->_vnvirtual__compute_call(int64_t(3), String("ab"), result));
	EXPECT_EQ(result, -1);

	ErrorCapture capture;
	EXPECT_FALSE(object->_vnvirtual__must_call());
	EXPECT_FALSE(object->_vnvirtual__must_call());
	DBHooked *other = memnew(DBHooked);
	EXPECT_FALSE(other->_vnvirtual__must_call());
	memdelete(other);
	ASSERT_LE(capture.count(), 1u); // once per process: an earlier run may have reported
	if (capture.count() == 1) {
		EXPECT_EQ(capture.reports[0].function, "_vnvirtual__must_call");
		EXPECT_EQ(capture.reports[0].error, "Required virtual method DBHooked::_must must be overridden before calling.");
	}
}

TEST_F(VirtualHookTest, TheScriptAnswersFirstWithItsConvertedResult) {
	StubScriptInstance *script = memnew(StubScriptInstance);
	script->answers.push_back({ "_compute", Variant("42"), Callable::CallError::CALL_OK });
	script->answers.push_back({ "_flag", Variant(), Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS });
	object->set_script_instance(script);
	ObjectExtension extension;
	extension.get_virtual_by_hash = &FakeExtension::by_hash;
	object->_set_extension(&extension, &extension_calls);

	int64_t result = 0;
	EXPECT_TRUE(object->_vnvirtual__compute_call(int64_t(3), String("ab"), result));
	EXPECT_EQ(result, 42);
	EXPECT_EQ(script->call_args[0], (Vector<Variant>{ 3, "ab" }));
	EXPECT_EQ(FakeExtension::by_hash_asked, 0);

	// A failing script call falls through to the extension, which is asked
	// (and has no override).
	bool flag = false;
	FakeExtension::answer = false;
	EXPECT_FALSE(object->_vnvirtual__flag_call(flag));
	EXPECT_EQ(FakeExtension::by_hash_asked, 1);
	EXPECT_EQ(FakeExtension::last_name, StringName("_flag"));
	object->_set_extension(nullptr, nullptr);
}

TEST_F(VirtualHookTest, TheExtensionOverrideIsResolvedOncePerObject) {
	ObjectExtension extension;
	extension.get_virtual_by_hash = &FakeExtension::by_hash;
	object->_set_extension(&extension, &extension_calls);

	for (int i = 0; i < 3; i++) {
		int64_t result = 0;
		EXPECT_TRUE(object->_vnvirtual__compute_call(int64_t(5), String("abc"), result));
		EXPECT_EQ(result, 15);
	}
	EXPECT_EQ(extension_calls, 3);
	EXPECT_EQ(FakeExtension::by_hash_asked, 1);
	EXPECT_EQ(FakeExtension::last_hash, VirtualHook<int64_t(int64_t, const String &)>::method_info("_compute", false, false).get_compatibility_hash());

	// None is remembered as well.
	FakeExtension::answer = false;
	bool flag = true;
	EXPECT_FALSE(object->_vnvirtual__flag_call(flag));
	EXPECT_FALSE(object->_vnvirtual__flag_call(flag));
	EXPECT_EQ(FakeExtension::by_hash_asked, 2);
	EXPECT_EQ(object->_vnvirtual__flag, UINTPTR_MAX);
	object->_set_extension(nullptr, nullptr);
}

TEST_F(VirtualHookTest, CallDataGoesThroughTheExtensionsDispatcher) {
	ObjectExtension extension;
	extension.get_virtual_call_data_by_hash = &FakeExtension::by_hash;
	extension.call_virtual_with_data = &FakeExtension::with_data;
	object->_set_extension(&extension, &extension_calls);
	int64_t result = 0;
	EXPECT_TRUE(object->_vnvirtual__compute_call(int64_t(2), String("abcd"), result));
	EXPECT_EQ(result, 1008);
	EXPECT_EQ(FakeExtension::last_name, StringName("_compute"));
	object->_set_extension(nullptr, nullptr);
}

TEST_F(VirtualHookTest, NameOnlyExtensionsAreNotBoundToChangedSignatures) {
	DBHooked::initialize_class();
	ObjectExtension extension;
	extension.get_virtual_by_name = &FakeExtension::by_name;
	object->_set_extension(&extension, &extension_calls);

	int64_t result = 0;
	EXPECT_TRUE(object->_vnvirtual__compute_call(int64_t(2), String("a"), result));
	EXPECT_EQ(FakeExtension::by_name_asked, 1);

	ClassDB::add_virtual_compatibility_method("DBHooked", MethodInfo("_flag"));
	EXPECT_EQ(ClassDB::get_virtual_compat_hashes("DBHooked", "_flag").size(), 1);
	bool flag = false;
	EXPECT_FALSE(object->_vnvirtual__flag_call(flag));
	EXPECT_EQ(FakeExtension::by_name_asked, 1);
	object->_set_extension(nullptr, nullptr);
}

} // namespace test_object_class_db
