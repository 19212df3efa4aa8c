// Script instances on hand-built class chains: creation and initialiser
// order, member access with type admission, setters and getters, hooks,
// notifications, the text form; the script object's own members and static
// calls; and the defaults of the script instance interface.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_test_assembler.h"
#include "tests/test_utils.h"

#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <functional>

using namespace vnscript_test;

namespace {

// A function of p_script built by p_body; member functions enter its table.
VNScriptFunction *add_function(const Ref<VNScript> &p_script, const char *p_name, int p_argc, const std::function<void(Assembler &)> &p_body, int p_stack = 4, bool p_static = false, bool p_member = true) {
	Assembler a(p_name, p_argc);
	p_body(a);
	// The frame holds the fixed slots and every argument.
	VNScriptFunction *function = a.finish(MAX(p_stack, F::FIXED_ADDRESSES_MAX + p_argc + 1));
	function->_script = p_script.ptr();
	function->is_static = p_static;
	function->method_info.name = p_name;
	if (p_member) {
		p_script->add_function(function);
	}
	return function;
}

VNScript::MemberInfo member_info(int p_index, const char *p_name, Variant::Type p_type = Variant::NIL) {
	VNScript::MemberInfo info;
	info.index = p_index;
	info.property_info = PropertyInfo(p_type, p_name);
	if (p_type != Variant::NIL) {
		info.data_type = VNScriptDataType::make_builtin(p_type);
	}
	return info;
}

// A valid class with an implicit initialiser running p_implicit.
Ref<VNScript> make_class(const Ref<VNScript> &p_base, const std::function<void(Assembler &)> &p_implicit) {
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_base(p_base);
	script->set_valid(true);
	VNScriptFunction *implicit = add_function(script, "@implicit_new", 0, p_implicit, 4, false, false);
	script->set_implicit_functions(implicit, nullptr, nullptr);
	return script;
}

Variant member_value(Object *p_object, const char *p_name) {
	Variant value;
	p_object->get_script_instance()->get(p_name, value);
	return value;
}

} // namespace

class VNScriptInstanceTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		// The engine base of the chain must be creatable by name.
		if (!ClassDB::is_class_exposed("RefCounted")) {
			ClassDB::register_class<RefCounted>();
		}
		// A (root, on RefCounted) <- B <- C; each declares one member.
		a = make_class(Ref<VNScript>(), [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(0), p.k("A ran")}); });
		a->set_native(Ref<VNScriptNativeClass>(memnew(VNScriptNativeClass("RefCounted"))));
		b = make_class(a, [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(1), member(0)}); });
		c = make_class(b, [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(2), member(1)}); });
		a->add_member("a", member_info(0, "a"), true);
		for (const Ref<VNScript> &script : {b, c}) {
			script->add_member("a", member_info(0, "a"), false);
		}
		b->add_member("b", member_info(1, "b"), true);
		c->add_member("b", member_info(1, "b"), false);
		c->add_member("c", member_info(2, "c", Variant::INT), true);
	}
	void TearDown() override {
		a = Ref<VNScript>();
		b = Ref<VNScript>();
		c = Ref<VNScript>();
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}

	Ref<VNScript> a, b, c;
};

TEST_F(VNScriptInstanceTest, NewRunsImplicitInitialisersBaseFirstThenNearestInit) {
	// B's _init takes the argument; A's would overwrite "a" if it ran.
	add_function(b, "_init", 1, [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(0), stack_slot(3)}); });
	add_function(a, "_init", 0, [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(0), p.k("A init")}); });
	c->add_member("c", member_info(2, "c"), true);

	const Variant argument = "from new";
	const Variant *args[1] = {&argument};
	Callable::CallError error;
	const Variant made = c->_new(args, 1, error);
	ASSERT_EQ(error.error, Callable::CallError::CALL_OK);
	Object *object = made.get_validated_object();
	ASSERT_NE(object, nullptr);
	EXPECT_TRUE(object->is_ref_counted());
	EXPECT_EQ(member_value(object, "a"), argument);
	// b and c copied what the class before them wrote: A ran before B, B before C.
	EXPECT_EQ(member_value(object, "b"), Variant("A ran"));
	EXPECT_EQ(member_value(object, "c"), Variant("A ran"));
	EXPECT_TRUE(c->instance_has(object));

	// A negative count runs the implicit initialisers only.
	const Variant implicit_only = c->_new(nullptr, -1, error);
	EXPECT_EQ(member_value(implicit_only.get_validated_object(), "a"), Variant("A ran"));
}

TEST_F(VNScriptInstanceTest, CreationFailuresLeaveNoInstance) {
	// _init wants no argument: a call with one fails.
	add_function(c, "_init", 0, [](Assembler &) {});
	RefCounted *owner = memnew(RefCounted);
	Ref<RefCounted> hold(owner);
	const Variant argument = 1;
	const Variant *args[1] = {&argument};
	Callable::CallError error;
	{
		ErrorCapture capture;
		EXPECT_EQ(c->_create_instance(args, 1, owner, error), nullptr);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.reports[0].message.rfind("Error constructing a VNScriptInstance: ", 0), 0u);
		EXPECT_NE(capture.reports[0].message.find("_init"), std::string::npos);
	}
	EXPECT_EQ(owner->get_script_instance(), nullptr);
	EXPECT_FALSE(c->instance_has(owner));

	// An object of another engine class is refused.
	Object plain;
	{
		ErrorCapture capture;
		EXPECT_EQ(c->instance_create(&plain), nullptr);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Script inherits from native type 'RefCounted', so it can't be assigned to an object of type 'Object'.");
	}
	// An invalid script makes nothing.
	c->set_valid(false);
	{
		ErrorCapture capture;
		EXPECT_EQ(c->instance_create(owner), nullptr);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Script is invalid!");
		EXPECT_EQ(c->_new(nullptr, 0, error), Variant());
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	}
}

TEST_F(VNScriptInstanceTest, SetAdmitsConvertibleValuesAndRoutesAccessors) {
	Ref<RefCounted> owner = Ref<RefCounted>::instantiate();
	ASSERT_NE(c->instance_create(owner.ptr()), nullptr);
	ScriptInstance *instance = owner->get_script_instance();

	const struct {
		Variant value;
		bool taken;
		Variant stored;
	} cases[] = {
	    {int64_t(4), true, int64_t(4)},
	    {2.75, true, int64_t(2)},
	    {Array(), false, int64_t(2)},
	    {"9", true, int64_t(9)},
	};
	for (const auto &entry : cases) {
		EXPECT_EQ(instance->set("c", entry.value), entry.taken) << u8(entry.value.stringify());
		Variant stored;
		EXPECT_TRUE(instance->get("c", stored));
		EXPECT_EQ(stored.get_type(), Variant::INT);
		EXPECT_EQ(stored, entry.stored);
	}
	bool valid = false;
	EXPECT_EQ(instance->get_property_type("c", &valid), Variant::INT);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->get_property_type("nothing", &valid), Variant::NIL);
	EXPECT_FALSE(valid);

	// A getter answers reads, even when it fails (Nil).
	add_function(c, "get_b", 0, [](Assembler &p) { p.op({F::OPCODE_RETURN, p.k("from getter")}); });
	VNScript::MemberInfo with_getter = member_info(1, "b");
	with_getter.getter = "get_b";
	c->add_member("b", with_getter, false);
	Variant read;
	EXPECT_TRUE(instance->get("b", read));
	EXPECT_EQ(read, Variant("from getter"));
	// An invalid script bypasses accessors.
	c->set_valid(false);
	EXPECT_TRUE(instance->get("b", read));
	EXPECT_EQ(read, Variant("A ran"));
	c->set_valid(true);

	// A constant is not assignable without a _set that takes it.
	a->set_constant("LIMIT", 10);
	EXPECT_FALSE(instance->set("LIMIT", 3));
	EXPECT_TRUE(instance->get("LIMIT", read));
	EXPECT_EQ(read, Variant(10));
	add_function(a, "_set", 2, [](Assembler &p) { p.op({F::OPCODE_RETURN, p.k(true)}); });
	EXPECT_TRUE(instance->set("LIMIT", 3));
}

TEST_F(VNScriptInstanceTest, NotificationsVisitEveryClassInChainOrder) {
	// A's handler marks "a"; B's copies "a" into "b": "b" shows who ran first.
	add_function(a, "_notification", 1, [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(0), p.k("A heard")}); });
	add_function(b, "_notification", 1, [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(1), member(0)}); });
	Ref<RefCounted> owner = Ref<RefCounted>::instantiate();
	ASSERT_NE(b->instance_create(owner.ptr()), nullptr);
	VNScriptInstance *instance = static_cast<VNScriptInstance *>(owner->get_script_instance());

	instance->members.write[0] = Variant();
	instance->notification(1, false);
	EXPECT_EQ(instance->members[1], Variant("A heard"));

	instance->members.write[0] = Variant();
	instance->notification(1, true);
	EXPECT_EQ(instance->members[1], Variant());
	EXPECT_EQ(instance->members[0], Variant("A heard"));
}

TEST_F(VNScriptInstanceTest, ReadyRunsImplicitReadyBaseFirstAndCallsFindTheNearestFunction) {
	VNScriptFunction *a_ready = add_function(
	    a, "@implicit_ready", 0, [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(0), p.k("A ready")}); }, 4, false, false);
	VNScriptFunction *b_ready = add_function(
	    b, "@implicit_ready", 0, [](Assembler &p) { p.op({F::OPCODE_ASSIGN, member(1), member(0)}); }, 4, false, false);
	a->set_implicit_functions(a->get_implicit_initializer(), a_ready, nullptr);
	b->set_implicit_functions(b->get_implicit_initializer(), b_ready, nullptr);
	Ref<RefCounted> owner = Ref<RefCounted>::instantiate();
	ASSERT_NE(b->instance_create(owner.ptr()), nullptr);
	ScriptInstance *instance = owner->get_script_instance();

	Callable::CallError error;
	EXPECT_EQ(instance->callp("_ready", nullptr, 0, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_EQ(member_value(owner.ptr(), "b"), Variant("A ready"));

	add_function(a, "answer", 0, [](Assembler &p) { p.op({F::OPCODE_RETURN, p.k(42)}); });
	EXPECT_TRUE(instance->has_method("answer"));
	bool valid = false;
	EXPECT_EQ(instance->get_method_argument_count("answer", &valid), 0);
	EXPECT_TRUE(valid);
	EXPECT_EQ(instance->callp("answer", nullptr, 0, error), Variant(42));
	List<MethodInfo> methods;
	instance->get_method_list(&methods);
	EXPECT_EQ(methods.size(), 1);
	// The defaults of the interface: call_const forwards, fallbacks refuse.
	EXPECT_EQ(instance->call_const("answer", nullptr, 0, error), Variant(42));
	EXPECT_FALSE(instance->is_placeholder());
	instance->property_set_fallback("x", 1, &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(instance->property_get_fallback("x", nullptr), Variant());
}

TEST_F(VNScriptInstanceTest, TextFormAndPropertyListHooks) {
	Ref<RefCounted> owner = Ref<RefCounted>::instantiate();
	add_function(c, "_to_string", 0, [](Assembler &p) { p.op({F::OPCODE_RETURN, p.k(5)}); });
	ASSERT_NE(c->instance_create(owner.ptr()), nullptr);
	ScriptInstance *instance = owner->get_script_instance();
	{
		ErrorCapture capture;
		bool valid = true;
		EXPECT_EQ(u8(instance->to_string(&valid)), "");
		EXPECT_FALSE(valid);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: String()");
		EXPECT_EQ(capture.reports[0].message, "Wrong type for _to_string, must be a String.");
	}

	// B's hook gives one good entry and three it must skip.
	Array entries;
	Dictionary good;
	good["name"] = "dynamic";
	good["type"] = int64_t(Variant::INT);
	Dictionary unnamed_stored;
	unnamed_stored["name"] = "";
	unnamed_stored["type"] = int64_t(2);
	Dictionary bad_type;
	bad_type["name"] = "odd";
	bad_type["type"] = int64_t(39);
	Dictionary no_type;
	no_type["name"] = "untyped";
	entries.push_back(good);
	entries.push_back(unnamed_stored);
	entries.push_back(bad_type);
	entries.push_back(no_type);
	add_function(b, "_get_property_list", 0, [&](Assembler &p) { p.op({F::OPCODE_RETURN, p.k(entries)}); });
	List<PropertyInfo> properties;
	{
		ErrorCapture capture;
		instance->get_property_list(&properties);
		EXPECT_EQ(capture.reports.size(), 3u);
	}
	std::vector<std::string> names;
	for (const PropertyInfo &property : properties) {
		names.push_back(u8(property.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{"c", "b", "dynamic", "a"}));

	// A hook that answers with something other than an Array ends the list.
	add_function(a, "_get_property_list", 0, [](Assembler &p) { p.op({F::OPCODE_RETURN, p.k(Dictionary())}); });
	properties.clear();
	ErrorCapture capture;
	instance->get_property_list(&properties);
	EXPECT_EQ(properties.size(), 3);
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports.back().message, "Wrong type for _get_property_list, must be an array of dictionaries.");
	EXPECT_EQ(capture.reports.back().function, "get_property_list");
}

TEST_F(VNScriptInstanceTest, ScriptObjectMembersAndStaticCalls) {
	a->set_constant("SHARED", 1);
	c->set_constant("SHARED", 3);
	b->set_constant("FROM_B", 2);
	Variant value;
	EXPECT_TRUE(c->get("SHARED").booleanize());
	EXPECT_EQ(c->get("SHARED"), Variant(3));
	EXPECT_EQ(c->get("FROM_B"), Variant(2));

	VNScript::MemberInfo float_static = member_info(0, "ratio", Variant::FLOAT);
	b->add_static_variable("ratio", float_static, 0.5);
	bool valid = false;
	c->set("ratio", int64_t(3), &valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(b->get_static_variables()[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(double(b->get_static_variables()[0]), 3.0);
	c->set("ratio", Array(), &valid);
	EXPECT_FALSE(valid);
	EXPECT_EQ(double(b->get_static_variables()[0]), 3.0);

	add_function(
	    a, "twice", 1, [](Assembler &p) { p.op({F::OPCODE_RETURN, stack_slot(3)}); }, 4, true);
	add_function(a, "on_instance", 0, [](Assembler &) {});
	EXPECT_FALSE(c->has_method("twice"));
	EXPECT_TRUE(a->has_static_method("twice"));
	EXPECT_FALSE(a->has_static_method("on_instance"));
	Callable::CallError error;
	const Variant argument = 7;
	const Variant *args[1] = {&argument};
	EXPECT_EQ(c->callp("twice", args, 1, error), Variant(7));
	{
		ErrorCapture capture;
		EXPECT_EQ(c->callp("on_instance", nullptr, 0, error), Variant());
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Can't call non-static function 'on_instance' in script.");
	}
	// A static function is a Callable value; a non-static one is no property.
	EXPECT_EQ(c->get("twice", &valid).get_type(), Variant::CALLABLE);
	c->get("on_instance", &valid);
	EXPECT_FALSE(valid);

	c->get_constants(nullptr);
	c->get_members(nullptr);
	HashMap<StringName, bool> members;
	c->get_members(&members);
	EXPECT_EQ(members.size(), 1);
	EXPECT_TRUE(members.has("c"));
	List<PropertyInfo> properties;
	c->get_script_property_list(&properties);
	EXPECT_EQ(properties.size(), 3);
	EXPECT_EQ(u8(properties.front()->get().name), "c");
	EXPECT_EQ(c->get_instance_base_type(), StringName("RefCounted"));
	b->set_valid(false);
	EXPECT_EQ(c->get_instance_base_type(), StringName());
	EXPECT_TRUE(c->inherits_script(Ref<Script>(a.ptr())));
	EXPECT_FALSE(a->inherits_script(Ref<Script>(c.ptr())));
	EXPECT_FALSE(c->inherits_script(Ref<Script>()));
}

TEST_F(VNScriptInstanceTest, InnerClassesByQualifiedName) {
	Ref<VNScript> outer = Ref<VNScript>::instantiate();
	outer->set_path_cache("res://outer.vn");
	Ref<VNScript> first = Ref<VNScript>::instantiate();
	Ref<VNScript> second = Ref<VNScript>::instantiate();
	outer->add_subclass("First", first);
	first->add_subclass("Second", second);
	EXPECT_EQ(outer->find_inner_class("::First::Second"), second.ptr());
	EXPECT_EQ(outer->find_inner_class("res://outer.vn::First"), first.ptr());
	EXPECT_EQ(outer->find_inner_class("First::Second"), second.ptr());
	EXPECT_EQ(second->find_inner_class("First"), first.ptr());
	EXPECT_EQ(outer->find_inner_class("::First::Missing"), nullptr);
}

TEST_F(VNScriptInstanceTest, DestroyingTheOwnerLeavesTheInstanceSet) {
	Object *object = nullptr;
	{
		Callable::CallError error;
		const Variant made = c->_new(nullptr, 0, error);
		object = made.get_validated_object();
		EXPECT_TRUE(c->instance_has(object));
	}
	// The Variant was the last reference: the object and its instance are gone.
	EXPECT_FALSE(c->instance_has(object));
}

namespace {

// An instance of no particular language, to see the interface's defaults.
class DefaultsInstance : public ScriptInstance {
public:
	Ref<Script> script;
	HashMap<StringName, Variant> values;
	bool set(const StringName &p_name, const Variant &p_value) override {
		values[p_name] = p_value;
		return true;
	}
	bool get(const StringName &p_name, Variant &r_ret) const override {
		if (!values.has(p_name)) {
			return false;
		}
		r_ret = *values.getptr(p_name);
		return true;
	}
	void get_property_list(List<PropertyInfo> *p_properties) const override {
		p_properties->push_back(PropertyInfo(Variant::INT, "stored", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		p_properties->push_back(PropertyInfo(Variant::INT, "missing", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE));
		p_properties->push_back(PropertyInfo(Variant::INT, "shown", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_EDITOR));
	}
	bool has_method(const StringName &) const override { return false; }
	Variant callp(const StringName &, const Variant **, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return script; }
};

} // namespace

TEST_F(VNScriptInstanceTest, InterfaceDefaultsReadStoredPropertiesAndTheScriptsRpcConfig) {
	DefaultsInstance instance;
	instance.values["stored"] = 1;
	instance.values["shown"] = 2;
	List<std::pair<StringName, Variant>> state;
	instance.get_property_state(state);
	ASSERT_EQ(state.size(), 1);
	EXPECT_EQ(state.front()->get().first, StringName("stored"));

	Callable::CallError error;
	instance.call_const("nothing", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	EXPECT_EQ(instance.get_rpc_config(), Variant());
	c->get_rpc_config_dictionary()["sync"] = Dictionary();
	instance.script = Ref<Script>(c.ptr());
	const Dictionary config = instance.get_rpc_config();
	EXPECT_TRUE(config.has("sync"));
}
