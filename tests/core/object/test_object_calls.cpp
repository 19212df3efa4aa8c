// Calls by name on objects and the methods every object offers scripts.

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/script_language.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

#include "tests/core/object/test_object_call.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_object_calls {

using test_object_call::call_method;
using test_object_call::call_ok;
typedef Callable::CallError CE;

// Answers scripts with a domain of its own.
class DomainObject : public Object {
	VNCLASS(DomainObject, Object);

public:
	StringName get_translation_domain() const override { return StringName("own_domain"); }
};

TEST(ObjectCallsTest, ScriptCallFormsCheckTheirMethodNameArgument) {
	Object *object = memnew(Object);
	struct Case {
		const char *form;
		std::vector<Variant> args;
		CE::Error error;
		int argument;
		int expected;
	} cases[] = {
	    {"call", {}, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1},
	    {"call", {5}, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING_NAME},
	    {"call_deferred", {}, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 1},
	    {"call_deferred", {5}, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING_NAME},
	};
	for (const Case &c : cases) {
		const test_object_call::CallResult result = call_method(object, c.form, c.args);
		EXPECT_EQ(result.error.error, c.error) << c.form << " " << c.args.size();
		EXPECT_EQ(result.error.expected, c.expected) << c.form << " " << c.args.size();
		if (c.error == CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT) {
			EXPECT_EQ(result.error.argument, c.argument) << c.form;
		}
		EXPECT_EQ(result.value, Variant()) << c.form;
	}

	// emit_signal answers a bad signal argument with an Error code and a report.
	struct EmitCase {
		std::vector<Variant> args;
		CE::Error error;
		int expected;
	} emit_cases[] = {
	    {{}, CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 1},
	    {{5}, CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, Variant::STRING_NAME},
	};
	for (const EmitCase &c : emit_cases) {
		ErrorCapture capture;
		const test_object_call::CallResult result = call_method(object, "emit_signal", c.args);
		EXPECT_EQ(result.error.error, c.error) << c.args.size();
		EXPECT_EQ(result.error.expected, c.expected) << c.args.size();
		EXPECT_EQ(result.value, Variant(int64_t(ERR_INVALID_PARAMETER)));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "");
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
	}
	EXPECT_EQ(call_ok(object, "emit_signal", {String("nothing_here")}), Variant(int64_t(ERR_UNAVAILABLE)));

	// The name may be a String or a StringName; the rest are the arguments.
	EXPECT_EQ(call_ok(object, "call", {String("is_class"), String("Object")}), Variant(true));
	EXPECT_EQ(call_ok(object, "call", {StringName("get_class")}), Variant("Object"));
	EXPECT_EQ(call_ok(object, "get_meta", {StringName("none"), 3}), Variant(3));
	memdelete(object);
}

TEST(ObjectCallsTest, FreeIsBuiltInAndNeverConst) {
	TestNode *node = memnew(TestNode);
	EXPECT_TRUE(node->has_method("free"));
	bool valid = false;
	EXPECT_EQ(node->get_method_argument_count("free", &valid), 0);
	EXPECT_TRUE(valid);

	CE ce;
	EXPECT_EQ(node->callp_const("free", nullptr, 0, ce), Variant());
	EXPECT_EQ(ce.error, CE::CALL_ERROR_METHOD_NOT_CONST);

	const int destroyed = TestNode::destroyed;
	const ObjectID id = node->get_instance_id();
	node->callp("free", nullptr, 0, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(TestNode::destroyed, destroyed + 1);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

TEST(ObjectCallsTest, CallvPassesTheArrayAndReportsFailures) {
	Object object;
	Array args;
	args.push_back("Object");
	EXPECT_EQ(object.callv("is_class", args), Variant(true));

	ErrorCapture capture;
	EXPECT_EQ(object.callv("no_such_method", args), Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message.rfind("Error calling method from 'callv': ", 0), 0u) << capture.reports[0].message;
}

TEST(ObjectCallsTest, TranslationOffGivesTheMessageOrItsPluralByCount) {
	Object object;
	EXPECT_TRUE(object.can_translate_messages());
	object.set_message_translation(false);
	EXPECT_FALSE(object.can_translate_messages());
	struct Case {
		int n;
		const char *expected;
	} cases[] = {{1, "apple"}, {0, "apples"}, {2, "apples"}, {-1, "apples"}};
	for (const Case &c : cases) {
		EXPECT_EQ(object.tr_n("apple", "apples", c.n), c.expected) << c.n;
	}
	EXPECT_EQ(object.tr("apple"), "apple");
}

TEST(ObjectCallsTest, ScriptsSeeTheOverriddenTranslationDomain) {
	DomainObject::initialize_class();
	DomainObject object;
	EXPECT_EQ(call_ok(&object, "get_translation_domain"), Variant(StringName("own_domain")));
	Object plain;
	call_ok(&plain, "set_translation_domain", {StringName("menus")});
	EXPECT_EQ(call_ok(&plain, "get_translation_domain"), Variant(StringName("menus")));
}

TEST(ObjectCallsTest, MethodListDescribesDefaultsAndVarargArguments) {
	Object::initialize_class();
	List<MethodInfo> methods;
	Object object;
	object.get_method_list(&methods);
	int found = 0;
	for (const MethodInfo &info : methods) {
		if (info.name == "get_meta") {
			ASSERT_EQ(info.default_arguments.size(), 1);
			EXPECT_EQ(info.default_arguments[0], Variant());
			found++;
		} else if (info.name == "connect") {
			ASSERT_EQ(info.default_arguments.size(), 1);
			EXPECT_EQ(info.default_arguments[0], Variant(0));
			found++;
		} else if (info.name == "emit_signal" || info.name == "call" || info.name == "call_deferred") {
			EXPECT_TRUE(info.flags & METHOD_FLAG_VARARG) << u8(info.name);
			ASSERT_EQ(info.arguments.size(), 1) << u8(info.name);
			EXPECT_EQ(info.arguments[0].name, info.name == "emit_signal" ? "signal" : "method");
			EXPECT_EQ(info.arguments[0].type, Variant::STRING_NAME);
			found++;
		}
	}
	EXPECT_EQ(found, 5);
	EXPECT_TRUE(ClassDB::has_signal("Object", "script_changed"));
	EXPECT_TRUE(ClassDB::has_signal("Object", "property_list_changed"));
	EXPECT_EQ(ClassDB::get_integer_constant("Object", "CONNECT_APPEND_SOURCE_OBJECT"), 16);
	EXPECT_EQ(ClassDB::get_integer_constant_enum("Object", "CONNECT_ONE_SHOT"), StringName("ConnectFlags"));
}

// Scripts see every object's methods in one fixed order; the signal
// queries hand back Dictionaries.
TEST(ObjectCallsTest, ObjectPublishesItsMethodsInRegistrationOrder) {
	Object::initialize_class();
	List<MethodInfo> methods;
	ClassDB::get_method_list("Object", &methods, true);
	Vector<String> regular;
	int typed_results = 0;
	for (const MethodInfo &info : methods) {
		regular.push_back(info.name);
		// The lists of descriptions are declared as arrays of Dictionary.
		if (info.return_val.hint == PROPERTY_HINT_ARRAY_TYPE) {
			EXPECT_EQ(info.return_val.type, Variant::ARRAY) << u8(info.name);
			EXPECT_EQ(info.return_val.hint_string, "Dictionary") << u8(info.name);
			typed_results++;
		}
	}
	EXPECT_EQ(typed_results, 5);
	const char *expected[] = { "get_class", "is_class", "set", "get", "set_indexed", "get_indexed",
		"get_property_list", "get_method_list", "property_can_revert", "property_get_revert",
		"notification", "to_string", "get_instance_id", "set_script", "get_script", "set_meta",
		"remove_meta", "get_meta", "has_meta", "get_meta_list", "add_user_signal", "has_user_signal",
		"remove_user_signal", "emit_signal", "call", "call_deferred", "set_deferred", "callv",
		"has_method", "get_method_argument_count", "has_signal", "get_signal_list",
		"get_signal_connection_list", "get_incoming_connections", "connect", "disconnect",
		"is_connected", "has_connections", "set_block_signals", "is_blocking_signals",
		"notify_property_list_changed", "set_message_translation", "can_translate_messages", "tr",
		"tr_n", "get_translation_domain", "set_translation_domain", "is_queued_for_deletion",
		"cancel_free" };
	Vector<String> want;
	for (const char *name : expected) {
		want.push_back(name);
	}
	EXPECT_EQ(regular, want);

	Object source;
	Object target;
	const Callable to_target = callable_mp(&target, &Object::notify_property_list_changed);
	call_ok(&source, "add_user_signal", { Variant("pinged"), Variant(Array()) });
	ASSERT_EQ(source.connect("pinged", to_target), OK);
	const Array signals = call_ok(&source, "get_signal_list", {});
	bool listed = false;
	for (int i = 0; i < signals.size(); i++) {
		listed = listed || Dictionary(signals[i])["name"] == Variant("pinged");
	}
	EXPECT_TRUE(listed);
	const Array outgoing = call_ok(&source, "get_signal_connection_list", { Variant(StringName("pinged")) });
	ASSERT_EQ(outgoing.size(), 1);
	EXPECT_EQ(Dictionary(outgoing[0])["callable"], Variant(to_target));
	const Array incoming = call_ok(&target, "get_incoming_connections", {});
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_EQ(Dictionary(incoming[0])["signal"], Variant(::Signal(&source, "pinged")));
	source.disconnect("pinged", to_target);
	call_ok(&source, "remove_user_signal", { Variant(StringName("pinged")) });
	EXPECT_FALSE(source.has_user_signal("pinged"));
}

// A script whose methods are a fixed table, with an optional base script.
class TableOfMethodsScript : public Script {
	VNCLASS(TableOfMethodsScript, Script);

public:
	StringName static_method;
	StringName method;
	int argument_count = 0;
	Ref<Script> base;

	bool has_static_method(const StringName &p_method) const override { return p_method == static_method; }
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const override {
		const bool known = p_method == method;
		if (r_is_valid) {
			*r_is_valid = known;
		}
		return known ? argument_count : 0;
	}
	Ref<Script> get_base_script() const override { return base; }
};

// A script object answers for its static methods, and for argument counts
// through its chain of base scripts.
TEST(ObjectCallsTest, ScriptObjectsAnswerForTheirOwnMethods) {
	Ref<TableOfMethodsScript> base = Ref<TableOfMethodsScript>(memnew(TableOfMethodsScript));
	base->method = "from_base";
	base->argument_count = 3;
	Ref<TableOfMethodsScript> script = Ref<TableOfMethodsScript>(memnew(TableOfMethodsScript));
	script->static_method = "build";
	script->method = "own";
	script->argument_count = 1;
	script->base = base;

	// Asked as an object (a Script's own has_method is about its instances).
	const Object *object = script.ptr();
	EXPECT_TRUE(object->has_method("build"));
	EXPECT_FALSE(object->has_method("from_base"));
	const struct {
		const char *method;
		int count;
		bool valid;
	} cases[] = { { "own", 1, true }, { "from_base", 3, true }, { "nowhere", 0, false }, { "free", 0, true } };
	for (const auto &c : cases) {
		bool valid = !c.valid;
		EXPECT_EQ(object->get_method_argument_count(c.method, &valid), c.count) << c.method;
		EXPECT_EQ(valid, c.valid) << c.method;
	}
}

TEST(ObjectCallsTest, IndexedAccessByPathAndQueuedDeletionFlag) {
	Object object;
	call_ok(&object, "set_meta", {StringName("spot"), Vector2(1, 2)});
	call_ok(&object, "set_indexed", {NodePath("metadata/spot:y"), 5});
	EXPECT_EQ(object.get_meta("spot"), Variant(Vector2(1, 5)));
	EXPECT_EQ(call_ok(&object, "get_indexed", {NodePath("metadata/spot:x")}), Variant(1.0));
	EXPECT_EQ(call_ok(&object, "is_queued_for_deletion"), Variant(false));
	object._set_queued_for_deletion(true);
	EXPECT_EQ(call_ok(&object, "is_queued_for_deletion"), Variant(true));
}

// Records the signals a script change emits, in order.
class SignalJournal : public Object {
	VNCLASS(SignalJournal, Object);

public:
	std::vector<std::string> seen;
	void list_changed() { seen.push_back("property_list_changed"); }
	void script_changed() { seen.push_back("script_changed"); }

	void watch(Object *p_object) {
		p_object->connect("property_list_changed", callable_mp(this, &SignalJournal::list_changed));
		p_object->connect("script_changed", callable_mp(this, &SignalJournal::script_changed));
	}
};

TEST(ObjectScriptTest, ScriptChangesEmitListThenScriptSignalsOnlyOnChange) {
	Object::initialize_class();
	Ref<TestScript> script = Ref<TestScript>::instantiate();
	Object *object = memnew(Object);
	SignalJournal journal;
	journal.watch(object);
	const std::vector<std::string> both = {"property_list_changed", "script_changed"};

	object->set_script(script);
	EXPECT_EQ(journal.seen, both);
	ASSERT_NE(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get_script(), Variant(script));
	EXPECT_EQ(object->get("script"), Variant(script));

	journal.seen.clear();
	object->set_script(script);
	EXPECT_TRUE(journal.seen.empty());

	// A value that is no object removes the script like Nil.
	object->set_script(5);
	EXPECT_EQ(journal.seen, both);
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get_script(), Variant());

	// A script that cannot make instances leaves the object without one.
	script->instantiable = false;
	object->set_script(script);
	EXPECT_EQ(object->get_script_instance(), nullptr);
	EXPECT_EQ(object->get_script(), Variant());
	memdelete(object);
}

TEST(ObjectScriptTest, ObjectsThatAreNoUsableScriptAreRefused) {
	Ref<TestScript> kept = Ref<TestScript>::instantiate();
	Object object;
	object.set_script(kept);
	ASSERT_NE(object.get_script_instance(), nullptr);

	Ref<TestScript> abstract = Ref<TestScript>::instantiate();
	abstract->abstract = true;
	abstract->set_path("res://base.vn");
	TestNode *node = memnew(TestNode);
	struct Case {
		Variant value;
		const char *error;
		const char *message;
	} cases[] = {
	    {Variant(node), "Condition \"s.is_null()\" is true.", "Cannot set object script. Parameter should be null or a reference to a valid script."},
	    {Variant(abstract), "Condition \"s->is_abstract()\" is true.", "Cannot set object script. Script 'res://base.vn' should not be abstract."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		object.set_script(c.value);
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(object.get_script(), Variant(kept)) << c.message;
	}
	memdelete(node);
	object.set_script(Variant());
}

} // namespace test_object_calls
