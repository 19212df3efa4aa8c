// The function runtime on hand-assembled functions: suspended calls and
// their resumption, lambda callables made by running code, remote-call
// callables, and the debugger's view of locals.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_function_state.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_lambda_callable.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_rpc_callable.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_test_assembler.h"
#include "tests/test_utils.h"

#include "core/object/class_db.h"
#include "core/variant/array.h"

#include <gtest/gtest.h>

#include <vector>

using namespace vnscript_test;

namespace {

// Records the arguments of every call.
class RecordingCallable : public CallableCustom {
public:
	std::vector<std::vector<Variant>> *calls;
	uint32_t hash() const override { return 1; }
	String get_as_text() const override { return "recording"; }
	CompareEqualFunc get_compare_equal_func() const override {
		return [](const CallableCustom *a, const CallableCustom *b) { return a == b; };
	}
	CompareLessFunc get_compare_less_func() const override {
		return [](const CallableCustom *a, const CallableCustom *b) { return a < b; };
	}
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		std::vector<Variant> args;
		for (int i = 0; i < p_argcount; i++) {
			args.push_back(*p_arguments[i]);
		}
		calls->push_back(args);
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_OK;
	}
	explicit RecordingCallable(std::vector<std::vector<Variant>> *p_calls)
	    : calls(p_calls) {}
};

// Awaits p_signal p_awaits times, returning the last resumed value.
// Every function gets its own name: the script owns them by name.
String unique_name(const char *p_prefix) {
	static int counter = 0;
	return String(p_prefix) + String::num_int64(counter++);
}

VNScriptFunction *awaiting_function(const Ref<VNScript> &p_script, const Signal &p_signal, int p_awaits) {
	Assembler a("waiter");
	a.function->name = unique_name("waiter");
	const int signal = a.k(p_signal);
	for (int i = 0; i < p_awaits; i++) {
		a.op({F::OPCODE_AWAIT, signal, F::OPCODE_AWAIT_RESUME, stack_slot(3)});
	}
	a.op({F::OPCODE_RETURN, stack_slot(3)});
	VNScriptFunction *function = a.finish(4);
	function->_script = p_script.ptr();
	p_script->add_function(function);
	return function;
}

} // namespace

class VNScriptFunctionRuntimeTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		script = Ref<VNScript>::instantiate();
		script->set_valid(true);
		emitter = memnew(Object);
		emitter->add_user_signal(MethodInfo("fired"));
	}
	void TearDown() override {
		memdelete(emitter);
		script = Ref<VNScript>();
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}

	Ref<VNScriptFunctionState> start(VNScriptFunction *p_function, VNScriptInstance *p_instance = nullptr) {
		Callable::CallError error;
		const Variant result = p_function->call(p_instance, nullptr, 0, error);
		return Ref<VNScriptFunctionState>(Object::cast_to<VNScriptFunctionState>(result.get_validated_object()));
	}

	Ref<VNScript> script;
	Object *emitter = nullptr;
};

TEST_F(VNScriptFunctionRuntimeTest, AwaitSuspendsAndTheSignalResumesWithItsArguments) {
	const struct {
		std::vector<Variant> emitted;
		Variant resumed;
	} cases[] = {
	    {{}, Variant()},
	    {{7}, 7},
	    {{1, "two"}, []() { Array a; a.push_back(1); a.push_back("two"); return Variant(a); }()},
	};
	for (const auto &c : cases) {
		VNScriptFunction *function = awaiting_function(script, Signal(emitter, "fired"), 1);
		std::vector<std::vector<Variant>> completions;
		Ref<VNScriptFunctionState> state = start(function);
		ASSERT_TRUE(state.is_valid());
		EXPECT_TRUE(state->is_valid(true));
		state->connect("completed", Callable(memnew(RecordingCallable(&completions))));

		std::vector<const Variant *> args;
		for (const Variant &value : c.emitted) {
			args.push_back(&value);
		}
		emitter->emit_signalp("fired", args.data(), int(args.size()));
		ASSERT_EQ(completions.size(), 1u);
		ASSERT_EQ(completions[0].size(), 1u);
		EXPECT_EQ(completions[0][0], c.resumed);
		EXPECT_FALSE(state->is_valid());
		// The connection was one-shot.
		emitter->emit_signalp("fired", args.data(), int(args.size()));
		EXPECT_EQ(completions.size(), 1u);
	}
}

TEST_F(VNScriptFunctionRuntimeTest, ChainedAwaitsCompleteOnceOnTheFirstState) {
	VNScriptFunction *function = awaiting_function(script, Signal(emitter, "fired"), 2);
	std::vector<std::vector<Variant>> completions;
	Ref<VNScriptFunctionState> first = start(function);
	ASSERT_TRUE(first.is_valid());
	first->connect("completed", Callable(memnew(RecordingCallable(&completions))));

	const Variant one = 1;
	const Variant *args[1] = {&one};
	emitter->emit_signalp("fired", args, 1);
	EXPECT_TRUE(completions.empty());
	const Variant two = 2;
	args[0] = &two;
	emitter->emit_signalp("fired", args, 1);
	ASSERT_EQ(completions.size(), 1u);
	EXPECT_EQ(completions[0][0], Variant(2));

	// A resumed state cannot resume again.
	ErrorCapture capture;
	EXPECT_EQ(first->resume(3), Variant());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"function\" is null.");
}

TEST_F(VNScriptFunctionRuntimeTest, ResumeByHandKeepsTheConnectionAndSecondWakeReports) {
	VNScriptFunction *function = awaiting_function(script, Signal(emitter, "fired"), 1);
	Ref<VNScriptFunctionState> state = start(function);
	ASSERT_TRUE(state.is_valid());
	EXPECT_EQ(state->resume("early"), Variant("early"));
	ErrorCapture capture;
	emitter->emit_signalp("fired", nullptr, 0);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"function\" is null.");
}

TEST_F(VNScriptFunctionRuntimeTest, SignalCallbackChecksItsArguments) {
	VNScriptFunction *function = awaiting_function(script, Signal(emitter, "fired"), 1);
	Ref<VNScriptFunctionState> state = start(function);
	Callable::CallError error;
	state->callp("_signal_callback", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	const Variant first = "x";
	const Variant last = 5;
	const Variant *args[2] = {&first, &last};
	EXPECT_EQ(state->callp("_signal_callback", args, 2, error), Variant());
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(error.expected, int(Variant::OBJECT));
	EXPECT_TRUE(state->is_valid(true));
}

TEST_F(VNScriptFunctionRuntimeTest, FreeingTheInstanceOrphansItsStates) {
	VNScriptFunction *implicit = Assembler("@implicit_new").finish(3);
	implicit->_script = script.ptr();
	script->set_implicit_functions(implicit, nullptr, nullptr);
	VNScriptFunction *function = awaiting_function(script, Signal(emitter, "fired"), 1);
	Object *owner = memnew(Object);
	VNScriptInstance *instance = static_cast<VNScriptInstance *>(script->instance_create(owner));
	ASSERT_NE(instance, nullptr);
	Ref<VNScriptFunctionState> state = start(function, instance);
	ASSERT_TRUE(state.is_valid());
	EXPECT_EQ(instance->pending_function_states.size(), 1);
	memdelete(owner);

	EXPECT_FALSE(state->is_valid(true));
	EXPECT_TRUE(state->is_valid(false));
	EXPECT_EQ(state->get_saved_call().stack_size, 0);
	EXPECT_FALSE(emitter->has_connections("fired"));
	ErrorCapture capture;
	EXPECT_EQ(state->resume(1), Variant());
	EXPECT_TRUE(capture.reports.empty());
}

TEST_F(VNScriptFunctionRuntimeTest, ClearingTheScriptOrphansStaticStates) {
	VNScriptFunction *function = awaiting_function(script, Signal(emitter, "fired"), 1);
	Ref<VNScriptFunctionState> state = start(function);
	ASSERT_TRUE(state.is_valid());
	script->cancel_pending_functions();
	EXPECT_FALSE(state->is_valid(true));
	EXPECT_FALSE(emitter->has_connections("fired"));
}

// A lambda's function: returns the argument in slot p_slot.
static VNScriptFunction *lambda_returning(const Ref<VNScript> &p_script, int p_argc, int p_slot) {
	Assembler a("lambda", p_argc);
	a.function->name = unique_name("lambda");
	a.op({F::OPCODE_RETURN, stack_slot(p_slot)});
	VNScriptFunction *function = a.finish(3 + p_argc);
	function->_script = p_script.ptr();
	p_script->add_function(function);
	return function;
}

TEST_F(VNScriptFunctionRuntimeTest, LambdasPassCapturesFirstAndReportInTheCallersNumbering) {
	Vector<Variant> captures;
	captures.push_back("a");
	captures.push_back("b");
	Callable first(memnew(VNScriptLambdaCallable(script, lambda_returning(script, 3, 3), captures)));
	Callable last(memnew(VNScriptLambdaCallable(script, lambda_returning(script, 3, 5), captures)));
	EXPECT_EQ(first.call<Variant>("x"), Variant("a"));
	EXPECT_EQ(last.call<Variant>("x"), Variant("x"));
	EXPECT_EQ(first.get_argument_count(), 1);

	Variant result;
	Callable::CallError error;
	first.callp(nullptr, 0, result, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);

	// Two lambdas over one function differ; a copy is the same callable.
	Callable twin(memnew(VNScriptLambdaCallable(script, lambda_returning(script, 3, 3), captures)));
	EXPECT_NE(first, twin);
	const Callable copy = first;
	EXPECT_EQ(copy, first);
	EXPECT_EQ(u8(first.operator String()).rfind("lambda", 0), 0u);
	EXPECT_NE(u8(first.operator String()).find("(lambda)"), std::string::npos);

	script->clear();
	EXPECT_EQ(u8(first.operator String()), "<invalid lambda>");
	EXPECT_FALSE(first.is_valid());
}

TEST_F(VNScriptFunctionRuntimeTest, FreedCapturesArePassedAsNull) {
	Object *captured = memnew(Object);
	Vector<Variant> captures;
	captures.push_back(Variant(captured));
	Callable lambda(memnew(VNScriptLambdaCallable(script, lambda_returning(script, 1, 3), captures)));
	memdelete(captured);
	ErrorCapture capture;
	EXPECT_EQ(lambda.call<Variant>(), Variant());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Lambda capture at index 0 was freed. Passed \"null\" instead.");
}

TEST_F(VNScriptFunctionRuntimeTest, RunningCodeMakesLambdasAndSelfLambdasKeepTheirObject) {
	if (!ClassDB::is_class_exposed("RefCounted")) {
		ClassDB::register_class<RefCounted>();
	}
	VNScriptFunction *body = lambda_returning(script, 2, 3);
	Assembler maker("maker");
	maker.function->lambdas.push_back(body);
	maker.call_like(F::OPCODE_MAKE_LAMBDA, {maker.k("captured"), stack_slot(3)}, {1, 0});
	maker.op({F::OPCODE_RETURN, stack_slot(3)});
	VNScriptFunction *make = maker.finish(4);
	make->_script = script.ptr();
	Callable::CallError error;
	const Callable made = make->call(nullptr, nullptr, 0, error);
	EXPECT_EQ(made.call<Variant>("arg"), Variant("captured"));
	make->lambdas.clear();
	memdelete(make);

	// A self lambda on a reference-counted object holds it.
	VNScriptFunction *implicit = Assembler("@implicit_new").finish(3);
	implicit->_script = script.ptr();
	script->set_implicit_functions(implicit, nullptr, nullptr);
	Ref<RefCounted> owner = Ref<RefCounted>::instantiate();
	ObjectID owner_id = owner->get_instance_id();
	script->instance_create(owner.ptr());
	Callable self_lambda(memnew(VNScriptLambdaSelfCallable(owner, lambda_returning(script, 0, 2), Vector<Variant>())));
	owner = Ref<RefCounted>();
	EXPECT_NE(ObjectDB::get_instance(owner_id), nullptr);
	EXPECT_TRUE(self_lambda.is_valid());
	EXPECT_NE(u8(self_lambda.operator String()).find("(self lambda)"), std::string::npos);
	self_lambda = Callable();
	EXPECT_EQ(ObjectDB::get_instance(owner_id), nullptr);
}

TEST_F(VNScriptFunctionRuntimeTest, RpcCallablesCompareByObjectAndMethod) {
	Object *first = memnew(Object);
	Object *second = memnew(Object);
	ErrorCapture capture;
	Callable a(memnew(VNScriptRPCCallable(first, "sync")));
	Callable b(memnew(VNScriptRPCCallable(first, "sync")));
	Callable c(memnew(VNScriptRPCCallable(second, "sync")));
	ASSERT_EQ(capture.reports.size(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"node\" is null.");
	EXPECT_EQ(capture.reports[0].message, "RPC can only be defined on class that extends Node.");
	EXPECT_EQ(a, b);
	EXPECT_NE(a, c);
	EXPECT_EQ(u8(a.operator String()), "Object::sync (rpc)");

	Ref<VNScript> named = Ref<VNScript>::instantiate();
	named->set_path_cache("res://actors/player.vn");
	named->set_path("res://actors/player.vn", true);
	named->set_valid(true);
	VNScriptFunction *implicit = Assembler("@implicit_new").finish(3);
	implicit->_script = named.ptr();
	named->set_implicit_functions(implicit, nullptr, nullptr);
	named->instance_create(first);
	EXPECT_EQ(u8(a.operator String()), "Object(player.vn)::sync (rpc)");

	Callable::CallError error;
	EXPECT_EQ(a.rpcp(1, nullptr, 0, error), ERR_UNCONFIGURED);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	memdelete(first);
	memdelete(second);
	EXPECT_FALSE(a.is_valid());
}

TEST_F(VNScriptFunctionRuntimeTest, DebuggerSeesTheInnermostLiveDeclarations) {
	Assembler a("locals");
	VNScriptFunction *function = a.finish(6);
	auto record = [&](int p_line, int p_slot, bool p_added, const char *p_name) {
		VNScriptStackDebug sd;
		sd.line = p_line;
		sd.pos = p_slot;
		sd.added = p_added;
		sd.identifier = p_name;
		function->stack_debug.push_back(sd);
	};
	record(2, 3, true, "a");
	record(3, 4, true, "b");
	record(5, 5, true, "a");
	record(7, 5, false, "a");
	auto query = [&](int p_line) {
		List<std::pair<StringName, int>> locals;
		function->debug_get_stack_member_state(p_line, &locals);
		std::vector<std::string> text;
		for (const std::pair<StringName, int> &local : locals) {
			text.push_back(u8(local.first) + "@" + std::to_string(local.second));
		}
		return text;
	};
	EXPECT_EQ(query(1), std::vector<std::string>());
	EXPECT_EQ(query(3), (std::vector<std::string>{"a@3"}));
	EXPECT_EQ(query(6), (std::vector<std::string>{"a@5", "b@4"}));
	EXPECT_EQ(query(8), (std::vector<std::string>{"a@3", "b@4"}));

	record(9, 4, false, "never");
	ErrorCapture capture;
	EXPECT_EQ(query(10), (std::vector<std::string>{"a@3", "b@4"}));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!sdmap.has(sd.identifier)\" is true. Continuing.");
	memdelete(function);
}
