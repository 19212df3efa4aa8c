// Built-in methods of RID, NodePath, Callable and Signal: their records as
// extensions see them, and what each call form does with its arguments and
// its result.

#include "core/object/message_queue.h"
#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/dictionary.h"
#include "tests/core/variant/test_callable_objects.h"
#include "tests/core/variant/test_variant_call.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace test_variant_call {

using namespace callable_test;

// --- Records -------------------------------------------------------------------

// One method's record: flags as letters (c const, s static, v vararg), the
// result type (-1: none) and the declared types of the fixed arguments.
struct RecordRow {
	const char *name;
	const char *flags;
	int result;
	std::vector<Variant::Type> args;
	int defaults = 0;
	std::vector<const char *> names = {};
};

void check_records(Variant::Type p_type, const std::vector<RecordRow> &p_rows) {
	std::vector<std::string> expected_names;
	for (const RecordRow &row : p_rows) {
		expected_names.push_back(row.name);
	}
	std::vector<std::string> names;
	for (const StringName &name : builtin_method_names[p_type]) {
		names.push_back(String(name).utf8().get_data());
	}
	ASSERT_EQ(names, expected_names) << Variant::get_type_name(p_type).utf8().get_data();

	for (const RecordRow &row : p_rows) {
		const BuiltinMethodInfo &m = *builtin_method_info[p_type].getptr(StringName(row.name));
		const std::string flags = row.flags;
		SCOPED_TRACE(row.name);
		EXPECT_EQ(m.is_const, flags.find('c') != std::string::npos);
		EXPECT_EQ(m.is_static, flags.find('s') != std::string::npos);
		EXPECT_EQ(m.is_vararg, flags.find('v') != std::string::npos);
		EXPECT_EQ(m.has_return_type, row.result >= 0);
		EXPECT_EQ(int(m.return_type), row.result >= 0 ? row.result : 0);
		ASSERT_EQ(m.argument_count, int(row.args.size()));
		for (int i = 0; i < m.argument_count; i++) {
			EXPECT_EQ(m.get_argument_type(i), row.args[i]) << i;
		}
		EXPECT_EQ(int(m.default_arguments.size()), row.defaults);
		ASSERT_EQ(m.argument_names.size(), int64_t(row.names.size()));
		for (size_t i = 0; i < row.names.size(); i++) {
			EXPECT_EQ(m.argument_names[i], row.names[i]);
		}
	}
}

TEST(BuiltinHandleMethodsTest, RecordsFollowTheScriptFacingSignatures) {
	const int NONE = -1;
	check_records(Variant::RID, {
	                                {"is_valid", "c", Variant::BOOL, {}},
	                                {"get_id", "c", Variant::INT, {}},
	                            });
	check_records(Variant::NODE_PATH, {
	                                      {"is_absolute", "c", Variant::BOOL, {}},
	                                      {"get_name_count", "c", Variant::INT, {}},
	                                      {"get_name", "c", Variant::STRING_NAME, {Variant::INT}},
	                                      {"get_subname_count", "c", Variant::INT, {}},
	                                      {"hash", "c", Variant::INT, {}},
	                                      {"get_subname", "c", Variant::STRING_NAME, {Variant::INT}},
	                                      {"get_concatenated_names", "c", Variant::STRING_NAME, {}},
	                                      {"get_concatenated_subnames", "c", Variant::STRING_NAME, {}},
	                                      {"slice", "c", Variant::NODE_PATH, {Variant::INT, Variant::INT}, 1},
	                                      {"get_as_property_path", "c", Variant::NODE_PATH, {}},
	                                      {"is_empty", "c", Variant::BOOL, {}},
	                                  });

	check_records(Variant::CALLABLE, {
	                                     {"create", "s", Variant::CALLABLE, {Variant::NIL, Variant::STRING_NAME}},
	                                     {"callv", "c", Variant::NIL, {Variant::ARRAY}},
	                                     {"is_null", "c", Variant::BOOL, {}},
	                                     {"is_custom", "c", Variant::BOOL, {}},
	                                     {"is_standard", "c", Variant::BOOL, {}},
	                                     {"is_valid", "c", Variant::BOOL, {}},
	                                     {"get_object", "c", Variant::OBJECT, {}},
	                                     {"get_object_id", "c", Variant::INT, {}},
	                                     {"get_method", "c", Variant::STRING_NAME, {}},
	                                     {"get_argument_count", "c", Variant::INT, {}},
	                                     {"get_bound_arguments_count", "c", Variant::INT, {}},
	                                     {"get_bound_arguments", "c", Variant::ARRAY, {}},
	                                     {"get_unbound_arguments_count", "c", Variant::INT, {}},
	                                     {"hash", "c", Variant::INT, {}},
	                                     {"bindv", "", Variant::CALLABLE, {Variant::ARRAY}},
	                                     {"unbind", "c", Variant::CALLABLE, {Variant::INT}},
	                                     {"call", "cv", Variant::NIL, {}},
	                                     {"call_deferred", "cv", NONE, {}},
	                                     {"rpc", "cv", NONE, {}},
	                                     {"rpc_id", "cv", NONE, {Variant::INT}, 0, {"peer_id"}},
	                                     {"bind", "cv", Variant::CALLABLE, {}},
	                                 });
	const BuiltinMethodInfo &rpc_id = *builtin_method_info[Variant::CALLABLE].getptr("rpc_id");
	for (int i : {-1, 1, 5}) {
		EXPECT_EQ(rpc_id.get_argument_type(i), Variant::INT) << "every extra argument of rpc_id is an int";
	}

	check_records(Variant::SIGNAL, {
	                                   {"is_null", "c", Variant::BOOL, {}},
	                                   {"get_object", "c", Variant::OBJECT, {}},
	                                   {"get_object_id", "c", Variant::INT, {}},
	                                   {"get_name", "c", Variant::STRING_NAME, {}},
	                                   {"connect", "", Variant::INT, {Variant::CALLABLE, Variant::INT}, 1},
	                                   {"disconnect", "", NONE, {Variant::CALLABLE}},
	                                   {"is_connected", "c", Variant::BOOL, {Variant::CALLABLE}},
	                                   {"get_connections", "c", Variant::ARRAY, {}},
	                                   {"has_connections", "c", Variant::BOOL, {}},
	                                   {"emit", "cv", NONE, {}},
	                               });

	const MethodInfo info = Variant::get_builtin_method_info(Variant::CALLABLE, "bind");
	EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_CONST | METHOD_FLAG_VARARG));
	EXPECT_EQ(info.return_val.type, Variant::CALLABLE);
	// Descriptions number the arguments; only the vararg fixed one is there.
	const MethodInfo rpc_info = Variant::get_builtin_method_info(Variant::CALLABLE, "rpc_id");
	ASSERT_EQ(rpc_info.arguments.size(), 1);
	EXPECT_EQ(rpc_info.arguments[0].name, "arg1");
	EXPECT_EQ(rpc_info.arguments[0].type, Variant::INT);
	const MethodInfo create_info = Variant::get_builtin_method_info(Variant::CALLABLE, "create");
	EXPECT_EQ(create_info.flags, uint32_t(METHOD_FLAG_NORMAL | METHOD_FLAG_STATIC));
	EXPECT_EQ(create_info.arguments[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_EQ(create_info.arguments[1].type, Variant::STRING_NAME);
}

TEST(BuiltinHandleMethodsTest, DefaultsAreSixtyFourBitInts) {
	const BuiltinMethodInfo &slice = *builtin_method_info[Variant::NODE_PATH].getptr("slice");
	EXPECT_TRUE(same_value(slice.default_arguments[0], int64_t(2147483647)));
	const BuiltinMethodInfo &connect = *builtin_method_info[Variant::SIGNAL].getptr("connect");
	EXPECT_TRUE(same_value(connect.default_arguments[0], int64_t(0)));
}

// Extensions find a method by a hash of its signature; these are the
// values published for the packed arrays' duplicate and bsearch, current
// (const) and older (not const).
TEST(BuiltinHandleMethodsTest, SignatureHashesMatchThePublishedValues) {
	BuiltinMethodInfo duplicate;
	duplicate.is_const = true;
	duplicate.has_return_type = true;
	duplicate.return_type = Variant::PACKED_BYTE_ARRAY;
	duplicate.get_argument_type = &BuiltinArgumentTypes<>::get;
	EXPECT_EQ(duplicate.signature_hash(), 247621236u);
	duplicate.is_const = false;
	EXPECT_EQ(duplicate.signature_hash(), 851781288u);

	BuiltinMethodInfo bsearch;
	bsearch.is_const = true;
	bsearch.has_return_type = true;
	bsearch.return_type = Variant::INT;
	bsearch.argument_count = 2;
	bsearch.get_argument_type = &BuiltinArgumentTypes<int64_t, bool>::get;
	EXPECT_EQ(bsearch.signature_hash(), 954237325u);
	bsearch.is_const = false;
	EXPECT_EQ(bsearch.signature_hash(), 3380005890u);

	// bindv is registered as not const: the const signature finds nothing.
	const uint32_t bindv = Variant::get_builtin_method_hash(Variant::CALLABLE, "bindv");
	BuiltinMethodInfo as_const = *builtin_method_info[Variant::CALLABLE].getptr("bindv");
	as_const.is_const = true;
	EXPECT_NE(as_const.signature_hash(), bindv);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(Variant::CALLABLE, "bindv", as_const.signature_hash()), nullptr);
	EXPECT_NE(Variant::get_ptr_builtin_method_with_compatibility(Variant::CALLABLE, "bindv", bindv), nullptr);
}

// --- RID and NodePath ---------------------------------------------------------

Variant sample_int(Variant::Type p_type) {
	return p_type == Variant::INT ? Variant(1) : Variant();
}

TEST(BuiltinHandleMethodsTest, RidAndNodePathFormsAgree) {
	for (const Variant &receiver : {Variant(RID()), Variant(RID::from_uint64((uint64_t(1) << 63) | 5))}) {
		check_call_forms_agree(receiver, &sample_int);
	}
	ErrorCapture capture; // index 1 is past some of these paths
	for (const char *path : {"/root/Main:position:x", "a", ":x", ""}) {
		check_call_forms_agree(NodePath(path), &sample_int);
	}
}

TEST(BuiltinHandleMethodsTest, RidReadsItsWholeId) {
	EXPECT_TRUE(same_value(call(RID(), "is_valid", {}), false));
	EXPECT_TRUE(same_value(call(RID(), "get_id", {}), 0));
	const RID high = RID::from_uint64(uint64_t(1) << 63);
	EXPECT_TRUE(same_value(call(high, "is_valid", {}), true));
	EXPECT_TRUE(same_value(call(high, "get_id", {}), int64_t(uint64_t(1) << 63)));
}

TEST(BuiltinHandleMethodsTest, NodePathMethodsOnAPathWithSubnames) {
	const NodePath path("/root/Main:position:x");
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
	    {"is_absolute", {}, true},
	    {"get_name_count", {}, 2},
	    {"get_subname_count", {}, 2},
	    {"get_name", {1}, StringName("Main")},
	    {"get_subname", {"1"}, StringName("x")},
	    {"get_concatenated_names", {}, StringName("root/Main")},
	    {"get_concatenated_subnames", {}, StringName("position:x")},
	    {"slice", {1}, NodePath("Main:position:x")},
	    {"slice", {0, 1}, NodePath("/root")},
	    {"slice", {0, 1, 99}, NodePath("/root")},
	    {"slice", {-1}, NodePath(":x")},
	    // A float beyond 32 bits saturates: the whole path, not a wrap.
	    {"slice", {0, 1e20}, path},
	    {"slice", {-1e20, 2.9}, NodePath("/root/Main")},
	    {"get_as_property_path", {}, NodePath(":root/Main:position:x")},
	    {"is_empty", {}, false},
	};
	for (const Case &c : cases) {
		Callable::CallError error;
		EXPECT_TRUE(same_value(call_with(path, c.method, c.args, error), c.expected)) << c.method;
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << c.method;
	}

	const int64_t hash = call(path, "hash", {});
	EXPECT_GE(hash, 0);
	EXPECT_EQ(hash, int64_t(path.hash()));
	EXPECT_NE(int64_t(call(NodePath("/a"), "hash", {})), int64_t(call(NodePath("a"), "hash", {})));
}

TEST(BuiltinHandleMethodsTest, EmptyNodePathAnswersZeroesAndReportsNames) {
	const NodePath empty;
	EXPECT_TRUE(same_value(call(empty, "is_empty", {}), true));
	EXPECT_TRUE(same_value(call(empty, "is_absolute", {}), false));
	EXPECT_TRUE(same_value(call(empty, "get_name_count", {}), 0));
	EXPECT_TRUE(same_value(call(empty, "hash", {}), 0));
	EXPECT_TRUE(same_value(call(empty, "get_as_property_path", {}), NodePath()));

	ErrorCapture capture;
	EXPECT_TRUE(same_value(call(empty, "get_name", {0}), StringName()));
	EXPECT_TRUE(same_value(call(NodePath("a/b"), "get_name", {-1}), StringName()));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"data\" is null.");
	EXPECT_EQ(capture.reports[1].error, "Index p_idx = -1 is out of bounds (data->path.size() = 2).");
}

// --- Callable -----------------------------------------------------------------

TEST(BuiltinHandleMethodsTest, NullAndCreatedCallables) {
	const Callable null_callable;
	struct Case {
		const char *method;
		Variant expected;
	};
	const Case null_cases[] = {
	    {"is_null", true},
	    {"is_custom", false},
	    {"is_standard", false},
	    {"is_valid", false},
	    {"get_object_id", 0},
	    {"get_method", StringName()},
	    {"get_argument_count", 0},
	    {"get_bound_arguments_count", 0},
	    {"get_unbound_arguments_count", 0},
	    {"get_bound_arguments", Array()},
	};
	for (const Case &c : null_cases) {
		EXPECT_TRUE(same_value(call(null_callable, c.method, {}), c.expected)) << c.method;
	}
	const Variant object = call(null_callable, "get_object", {});
	EXPECT_EQ(object.get_type(), Variant::OBJECT);
	EXPECT_EQ(object.get_validated_object(), nullptr);

	const Variant standard = call_static(Variant::CALLABLE, "create", {Variant(), "m"});
	EXPECT_TRUE(same_value(call(standard, "is_standard", {}), true));
	EXPECT_TRUE(same_value(call(standard, "get_object_id", {}), 0));
	EXPECT_TRUE(same_value(call(standard, "get_method", {}), StringName("m")));

	const Variant custom = call_static(Variant::CALLABLE, "create", {5, "abs"});
	EXPECT_TRUE(same_value(call(custom, "is_custom", {}), true));
	EXPECT_TRUE(same_value(call(custom, "get_method", {}), StringName("abs")));

	ErrorCapture capture;
	EXPECT_TRUE(same_value(call_static(Variant::CALLABLE, "create", {5, ""}), Callable()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_method == StringName()\" is true. Returning: Callable()");

	// Static: refused on a value through the const path.
	Callable::CallError error;
	Variant ret;
	const Variant nil, name = "m";
	const Variant *args[] = {&nil, &name};
	standard.call_const("create", args, 2, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
}

TEST_F(CallTargetTest, CallableCallsReachTheTargetAndHandOnErrors) {
	const Callable two = method("two");
	EXPECT_TRUE(same_value(call(two, "call", {"a", "b"}), 2));
	EXPECT_TRUE(same_value(call(two, "callv", {Array({1, 2})}), 2));
	EXPECT_TRUE(same_value(call(two, "get_argument_count", {}), 2));
	EXPECT_TRUE(same_value(call(two, "get_object", {}), Variant(target)));
	EXPECT_GE(int64_t(call(two, "hash", {})), 0);

	// The target's own call error comes back through call, not callv.
	Callable::CallError error;
	EXPECT_TRUE(same_value(call(two, "call", {1}, &error), Variant()));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_TRUE(same_value(call(two, "callv", {Array({1})}, &error), Variant()));
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);

	const Variant bound = call(two, "bind", {7});
	EXPECT_TRUE(same_value(call(bound, "get_bound_arguments", {}), Array({7})));
	EXPECT_TRUE(same_value(call(bound, "call", {6}), 2));
	EXPECT_TRUE(same_value(call(call(two, "bind", {}), "is_custom", {}), true));
	EXPECT_TRUE(same_value(call(two, "bindv", {Array()}), two));
	EXPECT_TRUE(same_value(call(call(two, "bindv", {Array({1})}), "get_bound_arguments_count", {}), 1));
	EXPECT_TRUE(same_value(call(call(two, "unbind", {2}), "get_unbound_arguments_count", {}), 2));
	ASSERT_EQ(target->calls.size(), 3u);
	EXPECT_EQ(target->calls[2], Array({"two", 6, 7}));

	const ObjectID id = target->get_instance_id();
	memdelete(target);
	target = nullptr;
	EXPECT_TRUE(same_value(call(two, "get_object_id", {}), int64_t(uint64_t(id))));
	EXPECT_TRUE(same_value(call(two, "is_valid", {}), false));
	EXPECT_TRUE(same_value(call(two, "get_argument_count", {}), 0));
	error = Callable::CallError();
	EXPECT_TRUE(same_value(call(two, "call", {1, 2}, &error), Variant()));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

// The first argument of rpc_id is the peer: given, and exactly an int.
TEST_F(CallTargetTest, RpcIdChecksItsPeerArgument) {
	const Callable m = method("m");
	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int argument;
		int expected;
	};
	const Case refused[] = {
	    {{}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, -7, 1},
	    {{1.0}, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::INT},
	    {{"1"}, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::INT},
	};
	for (const Case &c : refused) {
		Callable::CallError error;
		error.argument = -7;
		Variant ret = "untouched";
		std::vector<const Variant *> pointers = pointers_to(c.args);
		Variant base = m;
		base.callp("rpc_id", pointers.data(), int(pointers.size()), ret, error);
		EXPECT_EQ(error.error, c.error);
		EXPECT_EQ(error.argument, c.argument);
		EXPECT_EQ(error.expected, c.expected);
		EXPECT_TRUE(same_value(ret, "untouched"));

		// The other forms refuse silently.
		const BuiltinMethodInfo &rpc_id = *builtin_method_info[Variant::CALLABLE].getptr("rpc_id");
		rpc_id.validated_call(&base, pointers.data(), int(pointers.size()), &ret);
		std::vector<const void *> raw(pointers.begin(), pointers.end());
		Callable self = m;
		rpc_id.ptrcall(&self, raw.data(), nullptr, int(raw.size()));
	}
	EXPECT_TRUE(target->calls.empty());

	// The peer is the int's low 32 bits, signed; the method name follows it.
	call(m, "rpc_id", {int64_t(4294967297), "x"});
	call(m, "rpc_id", {-1});
	call(m, "rpc", {"y"});
	ASSERT_EQ(target->calls.size(), 3u);
	EXPECT_EQ(target->calls[0], Array({"rpc_id", 1, StringName("m"), "x"}));
	EXPECT_EQ(target->calls[1], Array({"rpc_id", -1, StringName("m")}));
	EXPECT_EQ(target->calls[2], Array({"rpc_id", 0, StringName("m"), "y"}));

	Callable::CallError error;
	call(Callable(), "rpc", {}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
}

// Methods without a result: the fixed ones leave Nil, the vararg ones leave
// the result as it was.
TEST_F(CallTargetTest, ResultsOfMethodsWithoutOne) {
	CallTarget *emitter = memnew(CallTarget);
	emitter->add_user_signal(StringName("hit"));
	Signal hit(emitter, StringName("hit"));
	ASSERT_EQ(hit.connect(method("record")), OK);

	CallQueue queue;
	MessageQueue::set_thread_override(&queue);
	for (const char *name : {"call_deferred", "rpc", "rpc_id"}) {
		Variant ret = "untouched";
		Callable::CallError error;
		const Variant arg = 3;
		const Variant *args[] = {&arg};
		Variant base = method("record");
		base.callp(name, args, 1, ret, error);
		EXPECT_TRUE(same_value(ret, "untouched")) << name;
	}
	EXPECT_EQ(target->calls.size(), 2u); // rpc and rpc_id ran at once
	queue.flush();
	MessageQueue::set_thread_override(nullptr);
	ASSERT_EQ(target->calls.size(), 3u);
	EXPECT_EQ(target->calls[2], Array({"record", 3}));

	Variant ret = "untouched";
	Callable::CallError error;
	const Variant arg = "e";
	const Variant *args[] = {&arg};
	Variant signal = hit;
	signal.callp("emit", args, 1, ret, error);
	EXPECT_TRUE(same_value(ret, "untouched"));
	EXPECT_EQ(target->calls.back(), Array({"record", "e"}));

	const Variant callable = method("record");
	const Variant *disconnect_args[] = {&callable};
	signal.callp("disconnect", disconnect_args, 1, ret, error);
	EXPECT_EQ(ret.get_type(), Variant::NIL);
	EXPECT_FALSE(hit.has_connections());
	memdelete(emitter);
}

TEST(BuiltinHandleMethodsTest, VarargPointerCallsWriteTheirResultType) {
	const Callable target = function_callable([](const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
		return p_argcount == 1 ? *p_args[0] : Variant();
	});
	const Variant a = "arg";
	const void *args[] = {&a};
	Callable self = target;

	Variant result;
	builtin_method_info[Variant::CALLABLE].getptr("call")->ptrcall(&self, args, &result, 1);
	EXPECT_TRUE(same_value(result, "arg"));

	Callable bound;
	builtin_method_info[Variant::CALLABLE].getptr("bind")->ptrcall(&self, args, &bound, 1);
	EXPECT_EQ(bound.get_bound_arguments_count(), 1);
	EXPECT_TRUE(same_value(bound.call(), "arg"));

	Variant validated = Callable();
	const Variant *vargs[] = {&a};
	Variant base = target;
	builtin_method_info[Variant::CALLABLE].getptr("bind")->validated_call(&base, vargs, 1, &validated);
	EXPECT_EQ(validated.get_type(), Variant::CALLABLE);
	EXPECT_EQ(Callable(validated).get_bound_arguments_count(), 1);
}

// --- Signal -------------------------------------------------------------------

TEST(BuiltinHandleMethodsTest, NullSignalAnswersAndReports) {
	const Signal null_signal;
	EXPECT_TRUE(same_value(call(null_signal, "is_null", {}), true));
	EXPECT_TRUE(same_value(call(null_signal, "get_object_id", {}), 0));
	EXPECT_TRUE(same_value(call(null_signal, "get_name", {}), StringName()));
	EXPECT_EQ(call(null_signal, "get_object", {}).get_type(), Variant::OBJECT);
	EXPECT_TRUE(same_value(call(Signal(ObjectID(), "s"), "is_null", {}), false));

	ErrorCapture capture;
	EXPECT_TRUE(same_value(call(null_signal, "get_connections", {}), Array()));
	call(null_signal, "emit", {1});
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(same_value(call(null_signal, "connect", {Callable()}), int64_t(ERR_UNCONFIGURED)));
	EXPECT_TRUE(same_value(call(null_signal, "is_connected", {Callable()}), false));
	EXPECT_TRUE(same_value(call(null_signal, "has_connections", {}), false));
	EXPECT_EQ(capture.count(), 3u);
}

TEST_F(CallTargetTest, SignalConnectTakesUnsignedFlags) {
	CallTarget *emitter = memnew(CallTarget);
	emitter->add_user_signal(StringName("hit"));
	const Variant hit = Signal(emitter, StringName("hit"));
	struct Case {
		std::vector<Variant> args;
		int64_t flags;
	};
	// A negative float gives no flags rather than every bit set.
	const Case cases[] = {
	    {{method("one")}, 0},
	    {{method("two"), 3}, 3},
	    {{method("three"), -1.5}, 0},
	    {{method("none"), "2"}, 2},
	};
	for (const Case &c : cases) {
		Callable::CallError error;
		EXPECT_TRUE(same_value(call_with(hit, "connect", c.args, error), int64_t(OK)));
	}
	const Array connections = call(hit, "get_connections", {});
	ASSERT_EQ(connections.size(), 4);
	for (int i = 0; i < 4; i++) {
		const Dictionary connection = connections[i];
		EXPECT_TRUE(same_value(connection["flags"], cases[i].flags)) << i;
		EXPECT_EQ(connection.keys(), Array({"signal", "callable", "flags"}));
	}
	EXPECT_TRUE(same_value(call(hit, "is_connected", {method("two")}), true));

	ErrorCapture capture;
	EXPECT_NE(int64_t(call(hit, "connect", {method("one")})), int64_t(OK));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(Array(call(hit, "get_connections", {})).size(), 4);

	const ObjectID id = emitter->get_instance_id();
	memdelete(emitter);
	EXPECT_TRUE(same_value(call(hit, "get_object_id", {}), int64_t(uint64_t(id))));
	EXPECT_EQ(call(hit, "get_object", {}).get_validated_object(), nullptr);
	call(hit, "emit", {});
	EXPECT_EQ(capture.count(), 1u);
}

// --- The calling frame ----------------------------------------------------------

// A result replaces whatever the result Variant held, and never writes into
// storage that Variant shares with another.
TEST(BuiltinHandleMethodsTest, ResultsReplaceWhatTheResultVariantHeld) {
	const Variant bound = Callable(ObjectID(), StringName("m")).bind(1, 2);
	struct Case {
		Variant base;
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
	    {"a,b", "split", {","}, PackedStringArray({"a", "b"})},
	    {bound, "get_bound_arguments", {}, Array({1, 2})},
	    {NodePath("a/b"), "get_name_count", {}, 2},
	    {NodePath("a/b"), "get_name", {0}, StringName("a")},
	};
	const Variant previous[] = {PackedStringArray({"x"}), Array({"x"}), Transform2D(), "text", 7, Variant()};
	for (const Case &c : cases) {
		for (const Variant &held : previous) {
			const Variant other = held.duplicate();
			Variant shared = other; // shares the holder or the array with `other`
			Variant base = c.base;
			Callable::CallError error;
			std::vector<const Variant *> pointers = pointers_to(c.args);
			base.callp(c.method, pointers.data(), int(pointers.size()), shared, error);
			EXPECT_TRUE(same_value(shared, c.expected)) << c.method << " over " << describe(held);
			EXPECT_TRUE(same_value(other, held)) << c.method << " wrote into " << describe(held);
		}
	}
}

// Floats outside an int parameter's range saturate; NaN gives 0.
TEST(BuiltinHandleMethodsTest, FloatArgumentsSaturateAtTheParameterWidth) {
	EXPECT_TRUE(same_value(call_static(Variant::STRING, "num_int64", {1e30}), "9223372036854775807"));
	EXPECT_TRUE(same_value(call_static(Variant::STRING, "num_int64", {-1e30}), "-9223372036854775808"));
	EXPECT_TRUE(same_value(call_static(Variant::STRING, "num_int64", {double(NAN)}), "0"));
}

// The call entry itself refuses a call that leaves a parameter without
// argument or default, whoever calls it; a vararg one counts for itself.
TEST(BuiltinHandleMethodsTest, CallEntriesRefuseMissingArgumentsWithoutDefaults) {
	struct Case {
		Variant base;
		const char *method;
		int argcount;
		int expected;
	};
	const Case cases[] = {
	    {NodePath("a/b"), "slice", 0, 2},
	    {NodePath("a/b"), "get_name", 0, 1},
	    {Signal(), "connect", 0, 2},
	    {"abc", "substr", 0, 2},
	};
	for (const Case &c : cases) {
		const BuiltinMethodInfo &method = *builtin_method_info[c.base.get_type()].getptr(c.method);
		Variant base = c.base;
		Variant ret = "untouched";
		Callable::CallError error;
		const Variant arg = 0;
		const Variant *args[] = {&arg};
		method.call(&base, args, c.argcount, ret, method.default_arguments, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS) << c.method;
		EXPECT_EQ(error.expected, c.expected) << c.method;
		EXPECT_TRUE(same_value(ret, "untouched")) << c.method;
	}
	// One argument short of the defaults' reach is still a call.
	Variant path = NodePath("a/b");
	Variant ret;
	Callable::CallError error;
	const Variant one = 1;
	const Variant *args[] = {&one};
	const BuiltinMethodInfo &slice = *builtin_method_info[Variant::NODE_PATH].getptr("slice");
	slice.call(&path, args, 1, ret, slice.default_arguments, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_TRUE(same_value(ret, NodePath("b")));
}

} // namespace test_variant_call
