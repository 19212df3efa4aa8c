#include "core/extension/vnextension_interface_script.h"
#include "core/object/class_db.h"

#include "tests/core/object/test_script_fixtures.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Script instances a library builds from its callback tables, reached
// through the function table as a library reaches them.
namespace test_vnextension_script {

// What the library side saw, shared by every callback below.
struct Trace {
	std::vector<std::string> calls;
	const void *freed_list = nullptr;
	int64_t freed_count = -1; // -1: freed without a count
	int frees = 0;
	Object *language = nullptr;
	Object *script = nullptr;
};
Trace trace;

void note(const std::string &p_call) {
	trace.calls.push_back(p_call);
}

void notify_legacy(void *, int32_t p_what) {
	note("n" + std::to_string(p_what));
}
void notify(void *, int32_t p_what, uint8_t p_reversed) {
	note("n" + std::to_string(p_what) + (p_reversed ? "r" : "f"));
}
void free_instance(void *) {
	trace.frees++;
}
uint8_t validate(void *, VNExtensionPropertyRecord *p_record) {
	note("validate");
	p_record->type = uint32_t(Variant::STRING);
	return 1;
}
void *language_of(void *) {
	return trace.language;
}
Object *script_of(void *) {
	return trace.script;
}
int64_t library_argument_count(void *, const StringName *, uint8_t *r_valid) {
	*r_valid = 1;
	return 9;
}

// The names the library's records point at, made per test so none outlives
// the name table.
struct LibraryNames {
	StringName properties[2] = {"speed", "label"};
	StringName method = "jump";
	StringName arguments[2] = {"height", "tag"};
};
LibraryNames *names = nullptr;

// Two properties.
const VNExtensionPropertyRecord *list_two(void *, uint32_t *r_count) {
	static VNExtensionPropertyRecord records[2];
	records[0] = {uint32_t(Variant::FLOAT), &names->properties[0], nullptr, 0, nullptr, 6};
	records[1] = {uint32_t(Variant::STRING), &names->properties[1], nullptr, 0, nullptr, 2};
	*r_count = 2;
	return records;
}
void free_list_counted(void *, const VNExtensionPropertyRecord *p_list, uint32_t p_count) {
	trace.freed_list = p_list;
	trace.freed_count = p_count;
}
void free_list_legacy(void *, const VNExtensionPropertyRecord *p_list) {
	trace.freed_list = p_list;
	trace.freed_count = -1;
}

// One method whose two default arguments sit side by side.
const VNExtensionMethodInfoRecord *list_methods(void *, uint32_t *r_count) {
	static VNExtensionPropertyRecord args[2];
	static VNExtensionMethodInfoRecord method;
	static Variant defaults[2];
	args[0] = {uint32_t(Variant::INT), &names->arguments[0], nullptr, 0, nullptr, 6};
	args[1] = {uint32_t(Variant::STRING), &names->arguments[1], nullptr, 0, nullptr, 6};
	defaults[0] = 7;
	defaults[1] = "up";
	method = {};
	method.name = &names->method;
	method.return_value = {uint32_t(Variant::BOOL), nullptr, nullptr, 0, nullptr, 6};
	method.flags = METHOD_FLAG_VIRTUAL;
	method.id = 3;
	method.argument_count = 2;
	method.arguments = args;
	method.default_argument_count = 2;
	method.default_arguments = defaults;
	*r_count = 1;
	return &method;
}
void free_methods(void *, const VNExtensionMethodInfoRecord *p_list, uint32_t p_count) {
	trace.freed_list = p_list;
	trace.freed_count = p_count;
}

class ScriptInstanceEntryTest : public ::testing::Test {
protected:
	Object *owner = nullptr;
	int data = 0;

	void SetUp() override {
		ClassDB::register_class<Object>();
		VNExtension::clear_interface_registry();
		VNExtension::setup_interface_registry();
		trace = Trace();
		names = memnew(LibraryNames);
		owner = memnew(Object);
	}
	void TearDown() override {
		if (owner) {
			memdelete(owner);
		}
		memdelete(names);
		names = nullptr;
		VNExtension::clear_interface_registry();
	}
	template <typename F>
	static F entry(const char *p_name) {
		F fn = reinterpret_cast<F>(VNExtension::get_proc_address(p_name));
		EXPECT_NE(fn, nullptr) << p_name;
		return fn;
	}
	template <typename R>
	ScriptInstance *create(const char *p_entry, const R &p_record) {
		return entry<ScriptInstance *(*)(const R *, void *)>(p_entry)(&p_record, &data);
	}
	void attach(ScriptInstance *p_instance) {
		entry<void (*)(Object *, ScriptInstance *)>("object_set_script_instance")(owner, p_instance);
	}
};

TEST_F(ScriptInstanceEntryTest, VersionOneNotificationsArriveWithTheCodeOnly) {
	VNExtensionScriptInstanceRecord record = {};
	record.notification_func = &notify_legacy;
	attach(create("script_instance_create", record));
	record.notification_func = nullptr; // the instance keeps its own copy
	owner->notification(12, false);
	owner->notification(13, true);
	EXPECT_EQ(trace.calls, (std::vector<std::string>{"n12", "n13"}));
}

TEST_F(ScriptInstanceEntryTest, VersionTwoAndThreePassTheReversedFlag) {
	VNExtensionScriptInstanceRecord2 two = {};
	two.notification_func = &notify;
	ScriptInstance *instance = create("script_instance_create2", two);
	instance->notification(5, true);
	memdelete(instance);
	VNExtensionScriptInstanceRecord3 three = {};
	three.notification_func = &notify;
	instance = create("script_instance_create3", three);
	instance->notification(6, false);
	memdelete(instance);
	EXPECT_EQ(trace.calls, (std::vector<std::string>{"n5r", "n6f"}));
}

TEST_F(ScriptInstanceEntryTest, VersionTwoPropertyValidationIsNeverCalled) {
	VNExtensionScriptInstanceRecord2 two = {};
	two.validate_property_func = &validate;
	ScriptInstance *instance = create("script_instance_create2", two);
	PropertyInfo property(Variant::INT, "speed");
	instance->validate_property(property);
	EXPECT_EQ(property.type, Variant::INT);
	memdelete(instance);

	VNExtensionScriptInstanceRecord3 three = {};
	three.validate_property_func = &validate;
	instance = create("script_instance_create3", three);
	instance->validate_property(property);
	EXPECT_EQ(property.type, Variant::STRING);
	EXPECT_EQ(property.name, "speed");
	memdelete(instance);
	EXPECT_EQ(trace.calls, (std::vector<std::string>{"validate"}));
}

TEST_F(ScriptInstanceEntryTest, PropertyListsAreConvertedAndGivenBackInTheirForm) {
	const struct {
		const char *version;
		int64_t freed_count;
	} cases[] = {{"counted", 2}, {"legacy", -1}};
	for (const auto &c : cases) {
		trace = Trace();
		ScriptInstance *instance = nullptr;
		// A version 3 record must outlive its instance; version 1 is copied.
		VNExtensionScriptInstanceRecord3 record3 = {};
		if (c.freed_count >= 0) {
			record3.get_property_list_func = &list_two;
			record3.free_property_list_func = &free_list_counted;
			instance = create("script_instance_create3", record3);
		} else {
			VNExtensionScriptInstanceRecord record = {};
			record.get_property_list_func = &list_two;
			record.free_property_list_func = &free_list_legacy;
			instance = create("script_instance_create", record);
		}
		List<PropertyInfo> list;
		instance->get_property_list(&list);
		ASSERT_EQ(list.size(), 2) << c.version;
		EXPECT_EQ(list.front()->get().name, "speed") << c.version;
		EXPECT_EQ(list.front()->get().type, Variant::FLOAT) << c.version;
		EXPECT_EQ(list.back()->get().name, "label") << c.version;
		EXPECT_EQ(list.back()->get().usage, 2u) << c.version;
		uint32_t count = 0;
		EXPECT_EQ(trace.freed_list, list_two(nullptr, &count)) << c.version;
		EXPECT_EQ(trace.freed_count, c.freed_count) << c.version;
		memdelete(instance);
	}
}

TEST_F(ScriptInstanceEntryTest, MethodListsCarryArgumentsAndPackedDefaults) {
	VNExtensionScriptInstanceRecord3 record = {};
	record.get_method_list_func = &list_methods;
	record.free_method_list_func = &free_methods;
	ScriptInstance *instance = create("script_instance_create3", record);
	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	ASSERT_EQ(methods.size(), 1);
	const MethodInfo &m = methods.front()->get();
	EXPECT_EQ(m.name, "jump");
	EXPECT_EQ(m.return_val.type, Variant::BOOL);
	EXPECT_EQ(m.flags, uint32_t(METHOD_FLAG_VIRTUAL));
	EXPECT_EQ(m.id, 3);
	ASSERT_EQ(m.arguments.size(), 2);
	EXPECT_EQ(m.arguments[1].name, "tag");
	ASSERT_EQ(m.default_arguments.size(), 2);
	EXPECT_EQ(m.default_arguments[0], Variant(7));
	EXPECT_EQ(m.default_arguments[1], Variant("up"));
	EXPECT_EQ(trace.freed_count, 1);
	memdelete(instance);
}

TEST_F(ScriptInstanceEntryTest, MissingCallbacksGiveTheNeutralAnswers) {
	VNExtensionScriptInstanceRecord3 record = {};
	ScriptInstance *instance = create("script_instance_create3", record);
	bool valid = true;
	EXPECT_EQ(instance->to_string(&valid), "");
	EXPECT_FALSE(valid);
	EXPECT_FALSE(instance->refcount_decremented());
	EXPECT_FALSE(instance->set("x", 1));
	Variant value;
	EXPECT_FALSE(instance->get("x", value));
	valid = true;
	EXPECT_EQ(instance->get_property_type("x", &valid), Variant::NIL);
	EXPECT_TRUE(valid); // left as it was
	Callable::CallError error;
	error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
	EXPECT_EQ(instance->callp("x", nullptr, 0, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);
	EXPECT_TRUE(instance->get_script().is_null());
	EXPECT_EQ(instance->get_language(), nullptr);
	EXPECT_EQ(instance->get_owner(), nullptr);
	EXPECT_FALSE(instance->is_placeholder());
	EXPECT_FALSE(instance->property_can_revert("x"));
	EXPECT_FALSE(instance->property_get_revert("x", value));
	// The fallbacks leave the caller's flag as it was.
	valid = true;
	instance->property_set_fallback("x", 1, &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->property_get_fallback("x", &valid), Variant());
	EXPECT_TRUE(valid);
	memdelete(instance);
	// The object falls back to its own text.
	attach(create("script_instance_create3", record));
	EXPECT_EQ(owner->to_string(), owner->class_to_string());
	EXPECT_FALSE(owner->to_string().is_empty());
	attach(nullptr); // before the record goes
}

TEST_F(ScriptInstanceEntryTest, ArgumentCountsComeFromTheLibraryElseFromTheScriptChain) {
	Ref<script_test::TableScript> base = Ref<script_test::TableScript>::instantiate();
	base->methods["from_base"] = 3;
	base->methods["own"] = 5;
	Ref<script_test::TableScript> script = Ref<script_test::TableScript>::instantiate();
	script->methods["own"] = 1;
	script->base = base;
	trace.script = script.ptr();

	VNExtensionScriptInstanceRecord3 with_script = {};
	with_script.get_script_func = &script_of;
	VNExtensionScriptInstanceRecord3 without_script = {};
	VNExtensionScriptInstanceRecord3 with_callback = with_script;
	with_callback.get_method_argument_count_func = &library_argument_count;
	const struct {
		const VNExtensionScriptInstanceRecord3 *record;
		const char *method;
		int count;
		bool valid;
	} cases[] = {
	    {&with_script, "own", 1, true}, // the script before its base
	    {&with_script, "from_base", 3, true},
	    {&with_script, "nowhere", 0, false},
	    {&without_script, "own", 0, false},
	    {&with_callback, "nowhere", 9, true},
	};
	for (const auto &c : cases) {
		ScriptInstance *instance = create("script_instance_create3", *c.record);
		bool valid = !c.valid;
		EXPECT_EQ(instance->get_method_argument_count(c.method, &valid), c.count) << c.method;
		EXPECT_EQ(valid, c.valid) << c.method;
		memdelete(instance);
	}
}

TEST_F(ScriptInstanceEntryTest, ReplacingAnInstanceFreesTheOldOneOnce) {
	VNExtensionScriptInstanceRecord3 record = {};
	record.free_func = &free_instance;
	ScriptInstance *first = create("script_instance_create3", record);
	attach(first);
	attach(first);
	EXPECT_EQ(trace.frees, 0);
	EXPECT_EQ(owner->get_script_instance(), first);
	ScriptInstance *second = create("script_instance_create3", record);
	attach(second);
	EXPECT_EQ(trace.frees, 1);
	EXPECT_EQ(owner->get_script_instance(), second);
	memdelete(owner);
	owner = nullptr;
	EXPECT_EQ(trace.frees, 2);

	ErrorCapture capture;
	entry<void (*)(Object *, ScriptInstance *)>("object_set_script_instance")(nullptr, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.reports[0].error.find("Parameter \"p_object\" is null."), std::string::npos);
}

TEST_F(ScriptInstanceEntryTest, TheLibrarysDataIsFoundOnlyThroughItsLanguage) {
	script_test::TableScriptLanguage language;
	script_test::TableScriptLanguage other_language;
	trace.language = &language;
	VNExtensionScriptInstanceRecord3 record = {};
	record.get_language_func = &language_of;
	auto get = entry<void *(*)(const Object *, Object *)>("object_get_script_instance");
	EXPECT_EQ(get(owner, &language), nullptr); // no instance yet
	attach(create("script_instance_create3", record));
	const struct {
		const Object *object;
		Object *language;
		void *expected;
	} cases[] = {
	    {owner, &language, &data},
	    {owner, &other_language, nullptr},
	    {nullptr, &language, nullptr},
	    {owner, nullptr, nullptr},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(get(c.object, c.language), c.expected);
	}
	attach(nullptr);
}

TEST_F(ScriptInstanceEntryTest, PlaceholdersAreUpdatedFromArraysAndDictionaries) {
	script_test::TableScriptLanguage language;
	Ref<script_test::TableScript> script = Ref<script_test::TableScript>::instantiate();
	ScriptInstance *placeholder = entry<ScriptInstance *(*)(Object *, Object *, Object *)>("placeholder_script_instance_create")(&language, script.ptr(), owner);
	ASSERT_NE(placeholder, nullptr);
	EXPECT_TRUE(placeholder->is_placeholder());
	EXPECT_EQ(placeholder->get_script(), Ref<Script>(script.ptr()));
	EXPECT_EQ(placeholder->get_language(), &language);

	Array properties;
	properties.push_back(PropertyInfo(Variant::INT, "speed").operator Dictionary());
	properties.push_back(PropertyInfo(Variant::INT, "").operator Dictionary());
	properties.push_back(5); // not a Dictionary: an empty property
	Dictionary values;
	values[StringName("speed")] = 3;
	values[7] = 9; // neither String nor StringName: the empty name
	auto update = entry<void (*)(ScriptInstance *, const Array *, const Dictionary *)>("placeholder_script_instance_update");
	update(placeholder, &properties, &values);
	Variant value;
	EXPECT_TRUE(placeholder->get("speed", value));
	EXPECT_EQ(value, Variant(3));
	EXPECT_TRUE(placeholder->get(StringName(), value));
	EXPECT_EQ(value, Variant(9));
	List<PropertyInfo> list;
	placeholder->get_property_list(&list);
	EXPECT_EQ(list.size(), 3);

	VNExtensionScriptInstanceRecord3 record = {};
	ScriptInstance *not_placeholder = create("script_instance_create3", record);
	ErrorCapture capture;
	update(not_placeholder, &properties, &values);
	update(nullptr, &properties, &values);
	ASSERT_EQ(capture.count(), 2u);
	for (const ErrorReport &report : capture.reports) {
		EXPECT_EQ(report.message, "Unable to update placeholder, expected a PlaceHolderScriptInstance but received an invalid type.");
		EXPECT_NE(report.error.find("Parameter \"placeholder\" is null."), std::string::npos);
	}
	memdelete(not_placeholder);
	memdelete(placeholder);
}

} // namespace test_vnextension_script
