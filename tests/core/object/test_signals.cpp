#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/templates/list.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/variant/test_callable_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace test_signals {

using namespace callable_test;

// An emitter whose class declares "pressed".
class SignalEmitter : public CallTarget {
	VNCLASS(SignalEmitter, CallTarget);

protected:
	static void _bind_methods() { ClassDB::add_signal(get_class_static(), MethodInfo("pressed")); }
};

// A script declaring the signal "scripted".
class SignalScript : public Script {
	VNCLASS(SignalScript, Script);

public:
	bool has_script_signal(const StringName &p_signal) const override { return p_signal == StringName("scripted"); }
	void get_script_signal_list(List<MethodInfo> *r_signals) const override { r_signals->push_back(MethodInfo("scripted")); }
};

// Attaches a script to its object.
class ScriptedInstance : public StubScriptInstance {
	Ref<Script> script;

public:
	Ref<Script> get_script() const override { return script; }
	explicit ScriptedInstance(const Ref<Script> &p_script)
	    : script(p_script) {}
};

class SignalRecordTest : public testing::Test {
protected:
	SignalEmitter *emitter = nullptr;
	CallTarget *target = nullptr;

	void SetUp() override {
		emitter = memnew(SignalEmitter);
		target = memnew(CallTarget);
	}
	void TearDown() override {
		memdelete_notnull(emitter);
		memdelete_notnull(target);
	}

	void attach_script() { emitter->set_script_instance(memnew(ScriptedInstance(Ref<Script>(memnew(SignalScript))))); }
	Callable method(const char *p_name) const { return Callable(target, StringName(p_name)); }

	std::vector<std::string> signal_names() const {
		List<MethodInfo> signals;
		emitter->get_signal_list(&signals);
		std::vector<std::string> names;
		for (const MethodInfo &info : signals) {
			names.push_back(u8(info.name));
		}
		return names;
	}

	// What the class chain declares, "pressed" among it.
	static std::vector<std::string> with_class_signals(std::vector<std::string> p_before, const std::vector<std::string> &p_after) {
		List<MethodInfo> declared;
		ClassDB::get_signal_list(SignalEmitter::get_class_static(), &declared);
		for (const MethodInfo &info : declared) {
			p_before.push_back(u8(info.name));
		}
		p_before.insert(p_before.end(), p_after.begin(), p_after.end());
		return p_before;
	}

	std::vector<std::string> incoming_texts(const Object *p_object) const {
		Vector<Object::Connection> incoming;
		p_object->get_incoming_connection_list(&incoming);
		std::vector<std::string> texts;
		for (const Object::Connection &c : incoming) {
			texts.push_back(u8(c.signal.get_name()) + "->" + u8(String(c.callable)));
		}
		return texts;
	}
};

TEST_F(SignalRecordTest, ClassSignalRecordLastsAsLongAsItsConnections) {
	emitter->add_user_signal(StringName("typed"));
	const std::vector<std::string> listed = signal_names();
	EXPECT_EQ(listed, with_class_signals({}, {"typed"}));
	EXPECT_NE(std::find(listed.begin(), listed.end(), "pressed"), listed.end());

	ErrorCapture capture;
	// Without connections a class signal has no record; a user signal has.
	EXPECT_EQ(emitter->emit_signal(StringName("pressed")), ERR_UNAVAILABLE);
	EXPECT_EQ(emitter->emit_signal(StringName("typed")), OK);
	EXPECT_FALSE(emitter->has_connections(StringName("pressed")));

	EXPECT_EQ(emitter->connect(StringName("pressed"), method("none")), OK);
	EXPECT_TRUE(emitter->has_connections(StringName("pressed")));
	EXPECT_EQ(emitter->emit_signal(StringName("pressed")), OK);
	EXPECT_EQ(target->calls.size(), 1u);

	EXPECT_TRUE(emitter->_disconnect(StringName("pressed"), method("none")));
	EXPECT_FALSE(emitter->has_connections(StringName("pressed")));
	EXPECT_EQ(emitter->emit_signal(StringName("pressed")), ERR_UNAVAILABLE);
	EXPECT_EQ(signal_names(), listed);
	EXPECT_EQ(capture.count(), 0u);

	// The record is gone, the signal still known.
	EXPECT_FALSE(emitter->_disconnect(StringName("pressed"), method("none")));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"signal_is_valid\" is true. Returning: false");
}

TEST_F(SignalRecordTest, ScriptSignalsAreKnownThroughTheAttachedScript) {
	{
		ErrorCapture capture;
		EXPECT_FALSE(emitter->has_signal(StringName("scripted")));
		EXPECT_EQ(emitter->connect(StringName("scripted"), method("none")), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "In Object of type 'SignalEmitter': Attempt to connect nonexistent signal 'scripted' to callable 'CallTarget::none'.");
	}

	attach_script();
	emitter->add_user_signal(StringName("typed"));
	EXPECT_TRUE(emitter->has_signal(StringName("scripted")));
	EXPECT_EQ(signal_names(), with_class_signals({"scripted"}, {"typed"}));

	ErrorCapture capture;
	EXPECT_FALSE(emitter->is_connected(StringName("scripted"), method("none")));
	EXPECT_FALSE(emitter->has_connections(StringName("scripted")));
	EXPECT_EQ(emitter->connect(StringName("scripted"), method("none")), OK);
	EXPECT_TRUE(emitter->_disconnect(StringName("scripted"), method("none")));
	// A script signal keeps its (now empty) record.
	EXPECT_EQ(emitter->emit_signal(StringName("scripted")), OK);
	EXPECT_FALSE(emitter->has_user_signal(StringName("scripted")));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(SignalRecordTest, UserSignalRefusalsAndTheirReports) {
	struct Case {
		std::function<void(SignalEmitter *)> action;
		const char *function;
		const char *error;
		std::string message;
	};
	const Case cases[] = {
	    {[](SignalEmitter *p_e) { p_e->add_user_signal(MethodInfo()); }, "add_user_signal", "Condition \"p_signal.name.is_empty()\" is true.", "Signal name cannot be empty."},
	    {[](SignalEmitter *p_e) { p_e->add_user_signal(StringName("pressed")); }, "add_user_signal", "Condition \"ClassDB::has_signal(get_class_name(), p_signal.name)\" is true.", "User signal's name conflicts with a built-in signal of 'SignalEmitter'."},
	    {[](SignalEmitter *p_e) { p_e->add_user_signal(StringName("native")); }, "add_user_signal", "Condition \"signal_map.has(p_signal.name)\" is true.", "Trying to add already existing signal 'native'."},
	    {[](SignalEmitter *p_e) { p_e->_remove_user_signal(StringName("native")); }, "_remove_user_signal", "Condition \"!s->removable\" is true.", "Signal is not removable (not added with add_user_signal)."},
	    {[](SignalEmitter *p_e) { p_e->_remove_user_signal(StringName("pressed")); }, "_remove_user_signal", "Parameter \"s\" is null.", "Provided signal does not exist."},
	};
	emitter->add_user_signal(StringName("native"));
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.action(emitter);
		ASSERT_EQ(capture.count(), 1u) << c.message;
		EXPECT_EQ(capture.reports[0].function, c.function);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
	}
	EXPECT_TRUE(emitter->has_user_signal(StringName("native")));
	EXPECT_FALSE(emitter->has_user_signal(StringName("pressed")));
}

TEST_F(SignalRecordTest, ScriptFormDescribesArgumentsAndCanBeRemoved) {
	Dictionary named;
	named["name"] = "amount";
	named["type"] = "2";
	Dictionary untyped;
	untyped["name"] = 7;
	emitter->_add_user_signal("scored", Array({named, untyped, Dictionary()}));

	List<MethodInfo> signals;
	emitter->get_signal_list(&signals);
	const MethodInfo &scored = signals.back()->get();
	EXPECT_EQ(scored.name, "scored");
	ASSERT_EQ(scored.arguments.size(), 3);
	EXPECT_EQ(scored.arguments[0].name, "amount");
	EXPECT_EQ(scored.arguments[0].type, Variant::INT);
	EXPECT_EQ(scored.arguments[1].name, "7");
	EXPECT_EQ(scored.arguments[1].type, Variant::NIL);
	EXPECT_EQ(scored.arguments[2].name, "");

	emitter->connect(StringName("scored"), method("one"));
	emitter->_remove_user_signal(StringName("scored"));
	EXPECT_FALSE(emitter->has_signal(StringName("scored")));
	EXPECT_TRUE(incoming_texts(target).empty());
}

TEST_F(SignalRecordTest, ScriptFormMakesAConnectedScriptSignalRemovable) {
	attach_script();
	emitter->connect(StringName("scripted"), method("one"));
	emitter->connect(StringName("pressed"), method("two"));
	{
		ErrorCapture capture;
		emitter->_add_user_signal("scripted", Array());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Trying to add already existing signal 'scripted'.");
	}
	EXPECT_EQ(incoming_texts(target), std::vector<std::string>({"scripted->CallTarget::one", "pressed->CallTarget::two"}));

	ErrorCapture capture;
	emitter->_remove_user_signal(StringName("scripted"));
	EXPECT_EQ(capture.count(), 0u);
	// Only that signal's connection leaves the target.
	EXPECT_EQ(incoming_texts(target), std::vector<std::string>({"pressed->CallTarget::two"}));
	EXPECT_FALSE(emitter->is_connected(StringName("scripted"), method("one")));
	EXPECT_TRUE(emitter->is_connected(StringName("pressed"), method("two")));
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(SignalRecordTest, DisconnectRemovesExactlyItsOwnIncomingEntry) {
	SignalEmitter *second = memnew(SignalEmitter);
	const Callable bound = method("two").bind(5);
	emitter->connect(StringName("pressed"), bound);
	second->connect(StringName("pressed"), method("two"));
	emitter->add_user_signal(StringName("typed"));
	emitter->connect(StringName("typed"), method("two"));
	EXPECT_EQ(incoming_texts(target).size(), 3u);

	// The same callable on another emitter and on another signal stays.
	emitter->disconnect(StringName("pressed"), method("two"));
	Vector<Object::Connection> incoming;
	target->get_incoming_connection_list(&incoming);
	ASSERT_EQ(incoming.size(), 2);
	EXPECT_TRUE(incoming[0].signal == Signal(second, StringName("pressed")));
	EXPECT_TRUE(incoming[1].signal == Signal(emitter, StringName("typed")));

	// The stored connection keeps the callable as it was passed.
	emitter->connect(StringName("pressed"), bound);
	incoming.clear();
	target->get_incoming_connection_list(&incoming);
	ASSERT_EQ(incoming.size(), 3);
	EXPECT_EQ(incoming[2].callable.get_bound_arguments_count(), 1);

	memdelete(second);
	EXPECT_EQ(incoming_texts(target).size(), 2u);
}

// --- Emission ---------------------------------------------------------------------------

TEST_F(SignalRecordTest, ScriptEmitChecksTheSignalName) {
	emitter->connect(StringName("pressed"), method("record"));
	const Variant as_string = "pressed";
	const Variant as_name = StringName("pressed");
	const Variant number = 5;
	const Variant extra = "x";
	struct Case {
		std::vector<const Variant *> args;
		int result;
		Callable::CallError::Error error;
		int argument;
		int expected;
		size_t calls_after;
	};
	const Case cases[] = {
	    {{}, ERR_INVALID_PARAMETER, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, -1, 1, 0},
	    {{&number}, ERR_INVALID_PARAMETER, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING_NAME, 0},
	    {{&as_string}, OK, Callable::CallError::CALL_OK, -1, -1, 1},
	    {{&as_name, &extra}, OK, Callable::CallError::CALL_OK, -1, -1, 2},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		ce.argument = -1;
		ce.expected = -1;
		const Error result = emitter->_emit_signal(c.args.empty() ? nullptr : const_cast<const Variant **>(c.args.data()), int(c.args.size()), ce);
		EXPECT_EQ(int(result), c.result);
		EXPECT_EQ(ce.error, c.error);
		EXPECT_EQ(ce.argument, c.argument);
		EXPECT_EQ(ce.expected, c.expected);
		EXPECT_EQ(target->calls.size(), c.calls_after);
		if (c.result != OK) {
			ASSERT_EQ(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Error::ERR_INVALID_PARAMETER");
		} else {
			EXPECT_EQ(capture.count(), 0u);
		}
	}
	ASSERT_EQ(target->calls.size(), 2u);
	EXPECT_EQ(target->calls[0], Array({"record"}));
	EXPECT_EQ(target->calls[1], Array({"record", "x"}));
}

// One-shot connections around the boundary between the stack and the heap
// snapshot: the first emission reaches all, the second only the rest.
TEST_F(SignalRecordTest, OneShotsLeaveInOrderOnBothSnapshotPaths) {
	for (int count : {1, 5, 6, 32}) {
		SignalEmitter *source = memnew(SignalEmitter);
		std::vector<int> log;
		for (int i = 0; i < count; i++) {
			const Callable logger = function_callable([&log, i](const Variant **, int, Callable::CallError &) -> Variant {
				log.push_back(i);
				return Variant();
			});
			EXPECT_EQ(source->connect(StringName("pressed"), logger, i % 2 ? Object::CONNECT_ONE_SHOT : 0), OK);
		}
		source->emit_signal(StringName("pressed"));
		std::vector<int> expected;
		for (int i = 0; i < count; i++) {
			expected.push_back(i);
		}
		EXPECT_EQ(log, expected) << count;

		log.clear();
		source->emit_signal(StringName("pressed"));
		expected.clear();
		for (int i = 0; i < count; i += 2) {
			expected.push_back(i);
		}
		EXPECT_EQ(log, expected) << count;
		memdelete(source);
	}
}

TEST_F(SignalRecordTest, DeferredCallsCarryTheSourceObject) {
	emitter->connect(StringName("pressed"), method("two"), Object::CONNECT_DEFERRED | Object::CONNECT_APPEND_SOURCE_OBJECT);
	CallQueue queue;
	MessageQueue::set_thread_override(&queue);
	EXPECT_EQ(emitter->emit_signal(StringName("pressed"), "a"), OK);
	EXPECT_TRUE(target->calls.empty());
	queue.flush();
	MessageQueue::set_thread_override(nullptr);
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0], Array({"two", "a", emitter}));
}

TEST_F(SignalRecordTest, PropertyListChangeIsASignal) {
	emitter->add_user_signal(StringName("property_list_changed"));
	emitter->connect(StringName("property_list_changed"), method("none"));
	emitter->notify_property_list_changed();
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0], Array({"none"}));
}

// Two objects connecting to each other from two threads take both locks in
// one order; a wrong order deadlocks here.
TEST(SignalLockTest, CrossConnectionsFromTwoThreads) {
	SignalEmitter *a = memnew(SignalEmitter);
	SignalEmitter *b = memnew(SignalEmitter);
	constexpr int ROUNDS = 2000;
	auto churn = [](SignalEmitter *p_from, SignalEmitter *p_to, int *r_failures) {
		const Callable callable(p_to, StringName("none"));
		for (int i = 0; i < ROUNDS; i++) {
			*r_failures += p_from->connect(StringName("pressed"), callable) != OK;
			*r_failures += !p_from->_disconnect(StringName("pressed"), callable);
		}
	};
	int failures_a = 0;
	int failures_b = 0;
	std::thread first(churn, a, b, &failures_a);
	std::thread second(churn, b, a, &failures_b);
	first.join();
	second.join();
	EXPECT_EQ(failures_a, 0);
	EXPECT_EQ(failures_b, 0);
	Vector<Object::Connection> incoming;
	a->get_incoming_connection_list(&incoming);
	b->get_incoming_connection_list(&incoming);
	EXPECT_TRUE(incoming.is_empty());
	memdelete(a);
	memdelete(b);
}

} // namespace test_signals
