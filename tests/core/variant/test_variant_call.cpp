#include "tests/core/variant/test_variant_call.h"

#include "core/object/object.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_variant_call {

// The method tables are part of a running engine.
class BuiltinMethodEnvironment : public testing::Environment {
public:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::_register_variant_methods();
	}
	// Constants hold pooled values and names; free them before the pools
	// report what is left at exit.
	void TearDown() override { Variant::_unregister_variant_methods(); }
};

testing::Environment *const builtin_method_environment = testing::AddGlobalTestEnvironment(new BuiltinMethodEnvironment);

void erase_method(Variant::Type p_type, const StringName &p_name) {
	builtin_method_info[p_type].erase(p_name);
	for (List<StringName>::Element *E = builtin_method_names[p_type].front(); E; E = E->next()) {
		if (E->get() == p_name) {
			builtin_method_names[p_type].erase(E);
			return;
		}
	}
}

// Registers records on a type for one test and removes them after.
class ScratchMethods {
	Variant::Type type;
	Vector<StringName> names;

public:
	explicit ScratchMethods(Variant::Type p_type)
	    : type(p_type) {}
	template <typename T>
	void add(const char *p_name, const BuiltinMethodInfo &p_info) {
		register_builtin_method<T>(StringName(p_name), p_info);
		names.push_back(StringName(p_name));
	}
	~ScratchMethods() {
		for (const StringName &name : names) {
			erase_method(type, name);
		}
	}
};

// --- Registry ------------------------------------------------------------------

std::vector<std::string> method_names(Variant::Type p_type) {
	std::vector<std::string> names;
	for (const StringName &name : builtin_method_names[p_type]) {
		names.push_back(String(name).utf8().get_data());
	}
	return names;
}

TEST(BuiltinMethodRegistryTest, StringAndStringNameTablesHaveTheirSizeAndOrder) {
	const std::vector<std::string> string_names = method_names(Variant::STRING);
	const std::vector<std::string> name_names = method_names(Variant::STRING_NAME);
	ASSERT_EQ(string_names.size(), 116u);
	ASSERT_EQ(name_names.size(), 110u);

	EXPECT_EQ(string_names.front(), "casecmp_to");
	EXPECT_EQ(string_names[10], "get_slice_count");
	EXPECT_EQ(string_names[11], "find");
	EXPECT_EQ(string_names[59], "hash");
	EXPECT_EQ(string_names[103], "to_ascii_buffer");
	const std::vector<std::string> statics = {"num_scientific", "num", "num_int64", "num_uint64", "chr", "humanize_size"};
	EXPECT_EQ(std::vector<std::string>(string_names.end() - 6, string_names.end()), statics);
	EXPECT_EQ(name_names.back(), "hash");

	// StringName's order is String's without hash and the statics, then its
	// own hash.
	std::vector<std::string> expected;
	for (size_t i = 0; i < string_names.size() - statics.size(); i++) {
		if (string_names[i] != "hash") {
			expected.push_back(string_names[i]);
		}
	}
	expected.push_back("hash");
	EXPECT_EQ(name_names, expected);
}

TEST(BuiltinMethodRegistryTest, NameListsFollowTableEntriesForEveryType) {
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		const BuiltinMethodMap &table = builtin_method_info[t];
		ASSERT_EQ(uint32_t(builtin_method_names[t].size()), table.size()) << t;
		const List<StringName>::Element *name = builtin_method_names[t].front();
		for (const KeyValue<StringName, BuiltinMethodInfo> &E : table) {
			ASSERT_NE(name, nullptr);
			EXPECT_EQ(E.key, name->get()) << t;
			name = name->next();
		}
	}
}

// The handle, transform and container types register 183 methods in one
// run; Array and the packed arrays 327 and 20 older signatures in the next.
TEST(BuiltinMethodRegistryTest, ContainerAndHandleRunsRegisterTheirCounts) {
	const auto names = [](std::initializer_list<Variant::Type> p_types) {
		size_t count = 0;
		for (Variant::Type type : p_types) {
			count += size_t(builtin_method_names[type].size());
		}
		return count;
	};
	EXPECT_EQ(names({Variant::RID, Variant::NODE_PATH, Variant::CALLABLE, Variant::SIGNAL, Variant::TRANSFORM2D, Variant::BASIS, Variant::AABB, Variant::TRANSFORM3D, Variant::PROJECTION, Variant::DICTIONARY}), 183u);
	const std::initializer_list<Variant::Type> second = {Variant::ARRAY, Variant::PACKED_BYTE_ARRAY, Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY, Variant::PACKED_FLOAT32_ARRAY, Variant::PACKED_FLOAT64_ARRAY, Variant::PACKED_STRING_ARRAY, Variant::PACKED_VECTOR2_ARRAY, Variant::PACKED_VECTOR3_ARRAY, Variant::PACKED_COLOR_ARRAY, Variant::PACKED_VECTOR4_ARRAY};
	EXPECT_EQ(names(second), 327u);
	size_t compat = 0;
	for (Variant::Type type : second) {
		for (const KeyValue<StringName, Vector<BuiltinMethodInfo>> &E : builtin_compat_method_info[type]) {
			compat += size_t(E.value.size());
		}
		if (type != Variant::ARRAY) {
			// get and set open every packed array's list.
			ASSERT_GE(builtin_method_names[type].size(), 2);
			EXPECT_EQ(builtin_method_names[type].front()->get(), StringName("get")) << type;
			EXPECT_EQ(builtin_method_names[type].front()->next()->get(), StringName("set")) << type;
		}
	}
	EXPECT_EQ(compat, 20u);
}

TEST(BuiltinMethodRegistryTest, ValueTypesWithoutMethodsAndTheEmptyNameFindNothing) {
	for (Variant::Type type : {Variant::NIL, Variant::BOOL, Variant::INT, Variant::FLOAT, Variant::OBJECT}) {
		EXPECT_EQ(builtin_method_info[type].size(), 0u) << type;
		EXPECT_FALSE(Variant::has_builtin_method(type, "length"));
	}
	for (int t = 0; t < Variant::VARIANT_MAX; t++) {
		EXPECT_FALSE(Variant::has_builtin_method(Variant::Type(t), StringName()));
	}
}

TEST(BuiltinMethodRegistryTest, SecondRegistrationOfANameIsReportedAndIgnored) {
	const BuiltinMethodInfo original = *builtin_method_info[Variant::STRING].getptr("length");
	BuiltinMethodInfo other = make_builtin_method_info<&String::to_upper>();
	ErrorCapture capture;
	register_builtin_method<BuiltinType<Variant::STRING>>(StringName("length"), other);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"builtin_method_info[T::get_base_type()].has(name)\" is true.");
	EXPECT_EQ(capture.reports[0].function, "register_builtin_method");
	EXPECT_EQ(builtin_method_info[Variant::STRING].getptr("length")->call, original.call);
	EXPECT_EQ(builtin_method_names[Variant::STRING].size(), 116);
}

TEST(BuiltinMethodRegistryTest, CompatibilityRecordNeedsTheMethodAndIsFoundOnlyByHash) {
	BuiltinMethodInfo record = make_builtin_method_info<&String::length>();
	record.is_const = false;
	{
		ErrorCapture capture;
		register_builtin_compat_method<BuiltinType<Variant::STRING>>(StringName("no_such_method"), record);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!builtin_method_info[T::get_base_type()].has(name)\" is true.");
		EXPECT_FALSE(builtin_compat_method_info[Variant::STRING].has("no_such_method"));
	}

	register_builtin_compat_method<BuiltinType<Variant::STRING>>(StringName("length"), record);
	const uint32_t regular = Variant::get_builtin_method_hash(Variant::STRING, "length");
	EXPECT_NE(record.signature_hash(), regular); // the const flag is part of it
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", regular), builtin_method_info[Variant::STRING].getptr("length")->ptrcall);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", record.signature_hash()), record.ptrcall);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", regular + 1), nullptr);
	EXPECT_EQ(builtin_method_names[Variant::STRING].size(), 116); // not listed

	List<MethodInfo> list;
	Variant("x").get_method_list(&list);
	EXPECT_EQ(list.size(), 116);
	builtin_compat_method_info[Variant::STRING].erase("length");
}

TEST(BuiltinMethodRegistryTest, CompatibilityRecordsOfOneNameKeepTheirOrder) {
	BuiltinMethodInfo not_const = make_builtin_method_info<&String::length>();
	not_const.is_const = false;
	BuiltinMethodInfo not_const_again = not_const;
	not_const_again.ptrcall = builtin_method_info[Variant::STRING].getptr("to_upper")->ptrcall;
	BuiltinMethodInfo vararg = not_const;
	vararg.is_vararg = true;
	for (const BuiltinMethodInfo *record : {&not_const, &vararg, &not_const_again}) {
		register_builtin_compat_method<BuiltinType<Variant::STRING>>(StringName("length"), *record);
	}
	const Vector<BuiltinMethodInfo> &list = *builtin_compat_method_info[Variant::STRING].getptr("length");
	ASSERT_EQ(list.size(), 3);
	EXPECT_FALSE(list[0].is_vararg);
	EXPECT_TRUE(list[1].is_vararg);
	EXPECT_EQ(list[2].ptrcall, not_const_again.ptrcall);
	// The first record of a hash wins.
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", not_const.signature_hash()), not_const.ptrcall);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", vararg.signature_hash()), vararg.ptrcall);
	// Other types' tables stay apart.
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING_NAME, "length", not_const.signature_hash()), nullptr);
	builtin_compat_method_info[Variant::STRING].erase("length");
}

TEST(BuiltinMethodRegistryTest, TablesAreRebuiltAfterTearDown) {
	Variant::_unregister_variant_methods();
	EXPECT_EQ(builtin_method_info, nullptr);
	Variant::_register_variant_methods();
	EXPECT_EQ(builtin_method_names[Variant::STRING].size(), 116);
	EXPECT_TRUE(Variant::has_constant(Variant::VECTOR3, "ZERO"));
	EXPECT_TRUE(same_value(call("abc", "length", {}), 3));
}

// --- Calls ----------------------------------------------------------------------

TEST(BuiltinMethodCallTest, DefaultsFillMissingTrailingArgumentsAndExtrasAreIgnored) {
	struct Case {
		std::initializer_list<Variant> args;
		const char *expected;
	};
	const Case cases[] = {
	    {{1}, "bcde"},
	    {{1, 2}, "bc"},
	    {{1, 2, 3}, "bc"},
	    {{3, 10}, "de"},
	};
	for (const Case &c : cases) {
		EXPECT_TRUE(same_value(call("abcde", "substr", c.args), c.expected));
	}
	EXPECT_TRUE(same_value(call("aaaa", "count", {"a", 1}), 3));
}

TEST(BuiltinMethodCallTest, TooFewArgumentsAreRefusedWithoutRunning) {
	Callable::CallError error;
	Variant base = "abc";
	Variant ret = "untouched";
	base.callp("find", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);
	EXPECT_TRUE(same_value(ret, "untouched"));

	error = Callable::CallError();
	base.call_const("substr", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 2);

	error = Callable::CallError();
	Variant::call_static(Variant::STRING, "num_int64", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 3);
	EXPECT_TRUE(same_value(ret, "untouched"));
}

TEST(BuiltinMethodCallTest, ArgumentsConvertToTheDeclaredTypes) {
	EXPECT_TRUE(same_value(call("5", "casecmp_to", {5}), 0));
	EXPECT_TRUE(same_value(call("a5b", "find", {5}), 1));
	EXPECT_TRUE(same_value(call("abcdef", "substr", {2.9, "2"}), "cd"));
	EXPECT_TRUE(same_value(call("abcdef", "substr", {-0.9}), "abcdef"));
	EXPECT_TRUE(same_value(call("abcdef", "substr", {Vector2(1, 1)}), "abcdef"));
	EXPECT_TRUE(same_value(call("abc", "xml_escape", {Array()}), "abc"));
	EXPECT_TRUE(same_value(call("a'b", "xml_escape", {"x"}), "a&apos;b"));
	// Ints of 32-bit parameters keep their low 32 bits.
	EXPECT_TRUE(same_value(call("ab", "lpad", {(int64_t(1) << 32) + 5}), "   ab"));
	EXPECT_TRUE(same_value(call_static(Variant::STRING, "chr", {(int64_t(1) << 32) + 65}), "A"));
	// 64-bit parameters keep all of them.
	EXPECT_TRUE(same_value(call_static(Variant::STRING, "num_int64", {int64_t(1) << 40}), "1099511627776"));
	EXPECT_TRUE(same_value(call("x", "join", {Array({1, 2})}), "1x2"));
	EXPECT_TRUE(same_value(call("1,2", "split", {5}), PackedStringArray({"1,2"})));
}

TEST(BuiltinMethodCallTest, UnknownMethodsAndTypesLeaveTheResultAlone) {
	Callable::CallError error;
	Variant ret = 7;
	Variant base = 3;
	base.callp("length", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_TRUE(same_value(ret, 7));

	Variant text = "abc";
	text.callp("no_such_method", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	EXPECT_TRUE(same_value(ret, 7));
}

TEST(BuiltinMethodCallTest, StaticCallsNeedStaticMethodsAndAValidType) {
	EXPECT_TRUE(same_value(call_static(Variant::STRING, "num", {2.5}), "2.5"));

	Callable::CallError error;
	call_static(Variant::STRING, "length", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);

	ErrorCapture capture;
	call_static(Variant::VARIANT_MAX, "num", {1}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).");

	// A static method ignores a receiver it is called on.
	EXPECT_TRUE(same_value(call("ignored", "num", {2.5}), "2.5"));
}

TEST(BuiltinMethodCallTest, ConstCallsRefuseMethodsThatChangeTheReceiver) {
	Variant base = "abc";
	Variant ret;
	Callable::CallError error;
	const Variant arg = 1;
	const Variant *args[] = {&arg};
	base.call_const("substr", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same_value(ret, "bc"));

	base.call_const("num", args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
}

// A method that changes its receiver, and a vararg one, on a spare type.
void append_x(String &r_self) {
	r_self += "x";
}
Variant count_args(const String &p_self, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_args);
	r_error.error = Callable::CallError::CALL_OK;
	return p_self.length() * 100 + p_argcount;
}

TEST(BuiltinMethodCallTest, MutatingAndVarargMethodsFollowTheirFlags) {
	ScratchMethods scratch(Variant::STRING);
	scratch.add<BuiltinType<Variant::STRING>>("test_append_x", make_builtin_method_info<&append_x>());
	bind_builtin_vararg_method<String, &count_args>("test_count_args");

	Variant base = "ab";
	Variant ret = 5;
	Callable::CallError error;
	base.callp("test_append_x", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same_value(base, "abx"));
	EXPECT_EQ(ret.get_type(), Variant::NIL); // no result: Nil

	base.call_const("test_append_x", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_TRUE(same_value(base, "abx"));

	EXPECT_TRUE(same_value(call("ab", "test_count_args", {}), 200));
	EXPECT_TRUE(same_value(call("ab", "test_count_args", {1, "x", Vector2()}), 203));
	EXPECT_TRUE(Variant::is_builtin_method_vararg(Variant::STRING, "test_count_args"));
	const MethodInfo info = Variant::get_builtin_method_info(Variant::STRING, "test_count_args");
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST | METHOD_FLAG_VARARG));
	EXPECT_EQ(info.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_EQ(info.arguments.size(), 0);

	// The pointer form takes Variants for the arguments.
	const Variant a = 1, b = 2;
	const void *ptr_args[] = {&a, &b};
	String self = "abc";
	Variant result;
	Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "test_count_args", Variant::get_builtin_method_hash(Variant::STRING, "test_count_args"))(&self, ptr_args, &result, 2);
	EXPECT_TRUE(same_value(result, 302));

	erase_method(Variant::STRING, "test_count_args");
}

TEST(BuiltinMethodCallTest, ObjectReceiversAreCalledThroughTheObject) {
	TestResource *resource = memnew(TestResource);
	resource->rid = 42;
	Variant holder = resource;
	EXPECT_TRUE(same_value(call(holder, "get_rid", {}), RID::from_uint64(42)));
	Callable::CallError error;
	call(holder, "unknown", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	TestNode *node = memnew(TestNode);
	Variant node_value = node;
	EXPECT_TRUE(node_value.has_method("free"));
	EXPECT_FALSE(node_value.has_method("length"));
	memdelete(node);
	EXPECT_FALSE(node_value.has_method("free"));
	Variant ret = 1;
	node_value.callp("free", nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_TRUE(same_value(ret, 1));

	EXPECT_FALSE(Variant(5).has_method("length"));
	EXPECT_TRUE(Variant("x").has_method("length"));
	EXPECT_TRUE(Variant(StringName("x")).has_method("length"));
	EXPECT_FALSE(Variant(StringName("x")).has_method("num"));
}

TEST(BuiltinMethodCallTest, StringNameFormsUseTheTextAndLeaveTheNameAlone) {
	const StringName name("Hello");
	Variant base = name;
	EXPECT_TRUE(same_value(call(base, "to_upper", {}), "HELLO"));
	EXPECT_TRUE(same_value(call(base, "length", {}), 5));
	EXPECT_TRUE(same_value(base, StringName("Hello")));
	EXPECT_TRUE(same_value(call(StringName(), "length", {}), 0));
	EXPECT_TRUE(same_value(call(StringName(), "is_empty", {}), true));
	EXPECT_TRUE(same_value(call(StringName("abc"), "hash", {}), call("abc", "hash", {})));
	EXPECT_TRUE(same_value(call(StringName(), "hash", {}), 5381));
}

// --- Queries ------------------------------------------------------------------------

TEST(BuiltinMethodQueryTest, MethodInfoDescribesTheRecord) {
	const MethodInfo substr = Variant::get_builtin_method_info(Variant::STRING, "substr");
	EXPECT_EQ(substr.name, "substr");
	EXPECT_EQ(substr.return_val.type, Variant::STRING);
	EXPECT_EQ(substr.return_val.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(substr.flags, 5u);
	ASSERT_EQ(substr.arguments.size(), 2);
	EXPECT_EQ(substr.arguments[0].type, Variant::INT);
	EXPECT_EQ(substr.arguments[0].name, "arg1");
	EXPECT_EQ(substr.arguments[1].name, "arg2");
	EXPECT_EQ(substr.arguments[1].usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	ASSERT_EQ(substr.default_arguments.size(), 1);
	EXPECT_TRUE(same_value(substr.default_arguments[0], -1));

	EXPECT_EQ(Variant::get_builtin_method_info(Variant::STRING, "num").flags, 33u);

	// A Variant-typed argument is marked as "any value".
	const MethodInfo format = Variant::get_builtin_method_info(Variant::STRING, "format");
	EXPECT_EQ(format.arguments[0].type, Variant::NIL);
	EXPECT_EQ(format.arguments[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
}

TEST(BuiltinMethodQueryTest, ArgumentTypesAndCountsComeFromTheRecord) {
	EXPECT_EQ(Variant::get_builtin_method_argument_count(Variant::STRING, "count"), 3);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "count", 0), Variant::STRING);
	EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "count", 2), Variant::INT);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING, "split"), Variant::PACKED_STRING_ARRAY);
	EXPECT_EQ(Variant::get_builtin_method_return_type(Variant::STRING_NAME, "to_upper"), Variant::STRING);
	EXPECT_FALSE(Variant::is_builtin_method_vararg(Variant::STRING, "count"));

	const BuiltinMethodInfo &record = *builtin_method_info[Variant::STRING].getptr("count");
	EXPECT_EQ(record.get_argument_type(-1), Variant::NIL);
	EXPECT_EQ(record.get_argument_type(3), Variant::NIL);

	for (int index : {-1, 3}) {
		ErrorCapture capture;
		EXPECT_EQ(Variant::get_builtin_method_argument_type(Variant::STRING, "count", index), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Index p_argument = " + std::to_string(index) + " is out of bounds (method->argument_count = 3).");
	}
}

TEST(BuiltinMethodQueryTest, BadTypesAndAbsentMethodsAreReported) {
	const StringName absent("no_such_method");
	struct Case {
		const char *what;
		std::function<void(Variant::Type, const StringName &)> query;
		bool reports_absent;
	};
	const Case cases[] = {
	    {"has", [](Variant::Type t, const StringName &n) { EXPECT_FALSE(Variant::has_builtin_method(t, n)); }, false},
	    {"validated", [](Variant::Type t, const StringName &n) { EXPECT_EQ(Variant::get_validated_builtin_method(t, n), nullptr); }, true},
	    {"ptr", [](Variant::Type t, const StringName &n) { EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(t, n, 0), nullptr); }, false},
	    {"info", [](Variant::Type t, const StringName &n) { EXPECT_EQ(Variant::get_builtin_method_info(t, n).name, ""); }, true},
	    {"count", [](Variant::Type t, const StringName &n) { EXPECT_EQ(Variant::get_builtin_method_argument_count(t, n), 0); }, true},
	    {"type", [](Variant::Type t, const StringName &n) { EXPECT_EQ(Variant::get_builtin_method_argument_type(t, n, 0), Variant::NIL); }, true},
	    {"return", [](Variant::Type t, const StringName &n) { EXPECT_EQ(Variant::get_builtin_method_return_type(t, n), Variant::NIL); }, true},
	    {"vararg", [](Variant::Type t, const StringName &n) { EXPECT_FALSE(Variant::is_builtin_method_vararg(t, n)); }, true},
	    {"hash", [](Variant::Type t, const StringName &n) { EXPECT_EQ(Variant::get_builtin_method_hash(t, n), 0u); }, true},
	};
	for (const Case &c : cases) {
		{
			ErrorCapture capture;
			c.query(Variant::VARIANT_MAX, "length");
			ASSERT_EQ(capture.count(), 1u) << c.what;
			EXPECT_EQ(capture.reports[0].error, "Index p_type = 39 is out of bounds (Variant::VARIANT_MAX = 39).") << c.what;
		}
		{
			ErrorCapture capture;
			c.query(Variant::STRING, absent);
			EXPECT_EQ(capture.count(), c.reports_absent ? 1u : 0u) << c.what;
			if (c.reports_absent && capture.count() == 1) {
				EXPECT_EQ(capture.reports[0].error, "Parameter \"method\" is null.") << c.what;
			}
		}
	}
}

TEST(BuiltinMethodQueryTest, SignatureHashFollowsTheSignatureNotTheName) {
	const uint32_t upper = Variant::get_builtin_method_hash(Variant::STRING, "to_upper");
	EXPECT_EQ(upper, Variant::get_builtin_method_hash(Variant::STRING, "to_upper"));
	EXPECT_EQ(upper, Variant::get_builtin_method_hash(Variant::STRING, "to_lower"));
	EXPECT_EQ(upper, Variant::get_builtin_method_hash(Variant::STRING_NAME, "to_upper"));
	// Return type, argument count, argument types and the static flag count.
	EXPECT_NE(upper, Variant::get_builtin_method_hash(Variant::STRING, "length"));
	EXPECT_NE(Variant::get_builtin_method_hash(Variant::STRING, "left"), Variant::get_builtin_method_hash(Variant::STRING, "get_slice_count"));
	EXPECT_NE(Variant::get_builtin_method_hash(Variant::STRING, "chr"), Variant::get_builtin_method_hash(Variant::STRING, "left"));
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::STRING, "find"), Variant::get_builtin_method_hash(Variant::STRING, "rfind"));

	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "to_upper", upper), builtin_method_info[Variant::STRING].getptr("to_upper")->ptrcall);
}

TEST(BuiltinMethodQueryTest, MethodListsFollowRegistrationOrder) {
	List<MethodInfo> list;
	Variant(5).get_method_list(&list);
	EXPECT_EQ(list.size(), 0);

	MethodInfo kept;
	kept.name = "kept";
	list.push_back(kept);
	Variant(StringName("x")).get_method_list(&list);
	ASSERT_EQ(list.size(), 111);
	const List<MethodInfo>::Element *E = list.front();
	EXPECT_EQ(E->get().name, "kept");
	for (const StringName &name : builtin_method_names[Variant::STRING_NAME]) {
		E = E->next();
		EXPECT_EQ(E->get().name, String(name));
	}
	EXPECT_EQ(list.back()->get().name, "hash");
}

} // namespace test_variant_call
