#include "core/variant/callable.h"

#include "core/object/message_queue.h"
#include "core/variant/dictionary.h"
#include "tests/core/variant/test_callable_objects.h"

#include <gtest/gtest.h>

namespace test_signal {

using namespace callable_test;

// --- The Signal value ---------------------------------------------------------------------

TEST(SignalTest, NullSignalReachesNoObject) {
	Signal null_signal;
	EXPECT_TRUE(null_signal.is_null());
	EXPECT_EQ(String(null_signal), "null::[signal]");
	const Callable callable(ObjectID(), StringName("m"));

	ErrorCapture capture;
	EXPECT_EQ(null_signal.emit(nullptr, 0), ERR_INVALID_DATA);
	EXPECT_TRUE(null_signal.get_connections().is_empty());
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_EQ(null_signal.connect(callable), ERR_UNCONFIGURED);
	null_signal.disconnect(callable);
	EXPECT_FALSE(null_signal.is_connected(callable));
	EXPECT_FALSE(null_signal.has_connections());
	ASSERT_EQ(capture.count(), 4u);
	const char *functions[] = { "connect", "disconnect", "is_connected", "has_connections" };
	for (size_t i = 0; i < 4; i++) {
		EXPECT_EQ(capture.reports[i].error, "Parameter \"obj\" is null.");
		EXPECT_EQ(capture.reports[i].function, functions[i]);
	}
}

TEST(SignalTest, ConstructionAndStaleIds) {
	ErrorCapture capture;
	const Signal refused(static_cast<const Object *>(nullptr), StringName("hit"));
	EXPECT_TRUE(refused.is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_object\" is null.");
	EXPECT_EQ(capture.reports[0].message, "Object argument to Signal constructor must be non-null.");

	CallTarget *target = memnew(CallTarget);
	// Same slot, another validator: an id never issued.
	const ObjectID stale(uint64_t(target->get_instance_id()) ^ (uint64_t(1) << 30));
	const Signal signal(stale, StringName("hit"));
	EXPECT_FALSE(signal.is_null());
	EXPECT_EQ(signal.get_object(), nullptr);
	EXPECT_EQ(signal.get_object_id(), stale);
	EXPECT_EQ(signal.get_name(), StringName("hit"));
	EXPECT_EQ(String(signal), "null::[signal]hit");
	EXPECT_EQ(signal.emit(nullptr, 0), ERR_INVALID_DATA);
	memdelete(target);
}

TEST(SignalTest, OrderingByIdThenByName) {
	const Signal five(ObjectID(uint64_t(5)), StringName("a"));
	const Signal seven(ObjectID(uint64_t(7)), StringName("a"));
	EXPECT_TRUE(five < seven);
	EXPECT_FALSE(seven < five);
	EXPECT_FALSE(five == seven);

	const Signal other_name(ObjectID(uint64_t(5)), StringName("b"));
	EXPECT_FALSE(five == other_name);
	EXPECT_TRUE(five != other_name);
	EXPECT_NE(five < other_name, other_name < five);
	EXPECT_TRUE(five == Signal(ObjectID(uint64_t(5)), StringName("a")));
	EXPECT_FALSE(five < Signal(ObjectID(uint64_t(5)), StringName("a")));
}

// --- Connections through the object -------------------------------------------------------

class SignalConnectionTest : public testing::Test {
protected:
	CallTarget *emitter = nullptr;
	CallTarget *target = nullptr;

	void SetUp() override {
		emitter = memnew(CallTarget);
		target = memnew(CallTarget);
		emitter->add_user_signal(StringName("hit"));
	}
	void TearDown() override {
		memdelete_notnull(emitter);
		memdelete_notnull(target);
	}

	Callable method(const char *p_name) const { return Callable(target, StringName(p_name)); }
	Signal hit() const { return Signal(emitter, StringName("hit")); }
};

TEST_F(SignalConnectionTest, SignalValueForwardsToTheObject) {
	Signal signal = hit();
	EXPECT_FALSE(signal.has_connections());
	EXPECT_EQ(signal.connect(method("two")), OK);
	EXPECT_EQ(signal.connect(method("record"), Object::CONNECT_DEFERRED), OK);
	EXPECT_TRUE(signal.is_connected(method("two")));
	EXPECT_TRUE(signal.has_connections());

	const Array connections = signal.get_connections();
	ASSERT_EQ(connections.size(), 2);
	const Dictionary first = connections[0];
	EXPECT_EQ(first.size(), 3);
	EXPECT_TRUE(Signal(first["signal"]) == signal);
	EXPECT_TRUE(Callable(first["callable"]) == method("two"));
	EXPECT_EQ(int(first["flags"]), 0);
	const Dictionary second = connections[1];
	EXPECT_TRUE(Callable(second["callable"]) == method("record"));
	EXPECT_EQ(int(second["flags"]), int(Object::CONNECT_DEFERRED));
	const Object::Connection back(connections[1]);
	EXPECT_EQ(back.flags, uint32_t(Object::CONNECT_DEFERRED));
	EXPECT_TRUE(back.signal == signal);

	const Variant a = 1;
	const Variant b = 2;
	const Variant *args[2] = { &a, &b };
	CallQueue queue;
	MessageQueue::set_thread_override(&queue);
	EXPECT_EQ(signal.emit(args, 2), OK);
	EXPECT_EQ(target->calls.size(), 1u);
	queue.flush();
	MessageQueue::set_thread_override(nullptr);
	ASSERT_EQ(target->calls.size(), 2u);
	EXPECT_EQ(target->calls[0], Array({ "two", 1, 2 }));
	EXPECT_EQ(target->calls[1], Array({ "record", 1, 2 }));

	signal.disconnect(method("two"));
	EXPECT_FALSE(signal.is_connected(method("two")));
	EXPECT_EQ(signal.get_connections().size(), 1);
}

TEST_F(SignalConnectionTest, ConnectRefusals) {
	ErrorCapture capture;
	EXPECT_EQ(emitter->connect(StringName("hit"), Callable()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(emitter->connect(StringName("miss"), method("one")), ERR_INVALID_PARAMETER);
	EXPECT_EQ(emitter->connect(StringName("hit"), Callable(ObjectID(), StringName("one"))), ERR_INVALID_PARAMETER);
	EXPECT_EQ(emitter->connect(StringName("hit"), method("one")), OK);
	EXPECT_EQ(emitter->connect(StringName("hit"), method("one").bind(1)), ERR_INVALID_PARAMETER);
	const std::vector<std::string> messages = {
		"Cannot connect to 'hit': the provided callable is null.",
		"In Object of type 'CallTarget': Attempt to connect nonexistent signal 'miss' to callable 'CallTarget::one'.",
		"Cannot connect to 'hit' to callable 'null::one': the callable object is null.",
		"Signal 'hit' is already connected to given callable 'CallTarget::one' in that object.",
	};
	ASSERT_EQ(capture.count(), messages.size());
	for (size_t i = 0; i < messages.size(); i++) {
		EXPECT_EQ(capture.reports[i].message, messages[i]);
		EXPECT_EQ(capture.reports[i].function, "connect");
	}
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_callable.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!signal_is_valid\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[2].error, "Parameter \"target_object\" is null.");

	// A live object without the method is accepted; an invalid custom
	// callable is not.
	EXPECT_EQ(emitter->connect(StringName("hit"), method("missing")), OK);
	PlainCustom *gone_target = memnew(PlainCustom(ObjectID(uint64_t(1) << 40)));
	EXPECT_EQ(emitter->connect(StringName("hit"), Callable(gone_target)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.reports.back().message, "Cannot connect to 'hit': the provided callable is not valid: 'PlainCustom'.");
}

TEST_F(SignalConnectionTest, BoundFormsAreTheSameConnection) {
	const Callable f = method("three");
	EXPECT_EQ(emitter->connect(StringName("hit"), f.bind(1, 2)), OK);
	EXPECT_TRUE(emitter->is_connected(StringName("hit"), f));
	EXPECT_TRUE(emitter->is_connected(StringName("hit"), f.bind(9)));
	emitter->disconnect(StringName("hit"), f.unbind(1));
	EXPECT_FALSE(emitter->is_connected(StringName("hit"), f));
	EXPECT_FALSE(emitter->has_connections(StringName("hit")));
	// The user signal keeps its record without connections.
	EXPECT_TRUE(emitter->has_user_signal(StringName("hit")));
	EXPECT_TRUE(emitter->has_signal(StringName("hit")));
}

TEST_F(SignalConnectionTest, ReferenceCountedConnectionsCountDown) {
	const Callable f = method("none");
	EXPECT_EQ(emitter->connect(StringName("hit"), f, Object::CONNECT_REFERENCE_COUNTED), OK);
	EXPECT_EQ(emitter->connect(StringName("hit"), f, Object::CONNECT_REFERENCE_COUNTED), OK);
	{
		ErrorCapture capture;
		EXPECT_EQ(emitter->connect(StringName("hit"), f), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_FALSE(emitter->_disconnect(StringName("hit"), f));
	EXPECT_TRUE(emitter->is_connected(StringName("hit"), f));
	EXPECT_TRUE(emitter->_disconnect(StringName("hit"), f));
	EXPECT_FALSE(emitter->is_connected(StringName("hit"), f));

	// A forced disconnect ignores the count.
	emitter->connect(StringName("hit"), f, Object::CONNECT_REFERENCE_COUNTED);
	emitter->connect(StringName("hit"), f, Object::CONNECT_REFERENCE_COUNTED);
	EXPECT_TRUE(emitter->_disconnect(StringName("hit"), f, true));
	EXPECT_FALSE(emitter->is_connected(StringName("hit"), f));
}

TEST_F(SignalConnectionTest, QueryAndDisconnectRefusals) {
	ErrorCapture capture;
	EXPECT_FALSE(emitter->_disconnect(StringName("hit"), Callable()));
	EXPECT_FALSE(emitter->_disconnect(StringName("miss"), method("one")));
	EXPECT_FALSE(emitter->_disconnect(StringName("hit"), method("one")));
	EXPECT_FALSE(emitter->is_connected(StringName("hit"), Callable()));
	EXPECT_FALSE(emitter->is_connected(StringName("miss"), method("one")));
	EXPECT_FALSE(emitter->has_connections(StringName("miss")));
	const std::string emitter_text = u8(emitter->to_string());
	const std::vector<std::string> messages = {
		"Cannot disconnect from 'hit': the provided callable is null.",
		"Disconnecting nonexistent signal 'miss' in '" + emitter_text + "'.",
		"Attempt to disconnect a nonexistent connection from '" + emitter_text + "'. Signal: 'hit', callable: 'CallTarget::one'.",
		"Cannot determine if connected to 'hit': the provided callable is null.",
		"Nonexistent signal: 'miss'.",
		"Nonexistent signal: 'miss'.",
	};
	ASSERT_EQ(capture.count(), messages.size());
	for (size_t i = 0; i < messages.size(); i++) {
		EXPECT_EQ(capture.reports[i].message, messages[i]);
	}

	Vector<Object::Connection> none;
	emitter->get_signal_connection_list(StringName("miss"), &none);
	EXPECT_TRUE(none.is_empty());
	EXPECT_EQ(capture.count(), messages.size());

	emitter->add_user_signal(StringName("hit"));
	emitter->add_user_signal(StringName());
	ASSERT_EQ(capture.count(), messages.size() + 2);
	EXPECT_EQ(capture.reports[messages.size()].message, "Trying to add already existing signal 'hit'.");
	EXPECT_EQ(capture.reports[messages.size() + 1].message, "Signal name cannot be empty.");
}

// A callable appending p_tag to p_log on each call.
Callable logging(std::vector<int> &p_log, int p_tag) {
	return function_callable([&p_log, p_tag](const Variant **, int, Callable::CallError &) -> Variant {
		p_log.push_back(p_tag);
		return Variant();
	});
}

TEST_F(SignalConnectionTest, EmissionCallsInConnectionOrder) {
	for (int count : { 3, 8 }) {
		std::vector<int> log;
		CallTarget *source = memnew(CallTarget);
		source->add_user_signal(StringName("tick"));
		for (int i = 0; i < count; i++) {
			EXPECT_EQ(source->connect(StringName("tick"), logging(log, i)), OK);
		}
		EXPECT_EQ(source->emit_signal(StringName("tick")), OK);
		std::vector<int> expected;
		for (int i = 0; i < count; i++) {
			expected.push_back(i);
		}
		EXPECT_EQ(log, expected);
		memdelete(source);
	}
}

TEST_F(SignalConnectionTest, EmissionResults) {
	// A user signal without connections still has a record.
	EXPECT_EQ(emitter->emit_signal(StringName("hit")), OK);
	EXPECT_EQ(emitter->emit_signal(StringName("miss")), ERR_UNAVAILABLE);

	emitter->connect(StringName("hit"), method("one"));
	emitter->set_block_signals(true);
	EXPECT_TRUE(emitter->is_blocking_signals());
	EXPECT_EQ(emitter->emit_signal(StringName("hit"), 1), ERR_CANT_ACQUIRE_RESOURCE);
	EXPECT_TRUE(target->calls.empty());
	emitter->set_block_signals(false);
	EXPECT_EQ(emitter->emit_signal(StringName("hit"), 1), OK);
	EXPECT_EQ(target->calls.size(), 1u);
}

TEST_F(SignalConnectionTest, FailedCallsAreReportedAndTheRestStillRuns) {
	std::vector<int> log;
	emitter->connect(StringName("hit"), logging(log, 1));
	emitter->connect(StringName("hit"), method("none"));
	emitter->connect(StringName("hit"), logging(log, 2));
	ErrorCapture capture;
	EXPECT_EQ(emitter->emit_signal(StringName("hit"), "x"), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(log, std::vector<int>({ 1, 2 }));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Error calling from signal 'hit' to callable: 'CallTarget::none': Method expected 0 argument(s), but called with 1.");
	EXPECT_EQ(capture.reports[0].function, "emit_signalp");
}

TEST_F(SignalConnectionTest, OneShotConnectionsGoBeforeTheFirstCall) {
	int calls = 0;
	CallTarget *source = emitter;
	const Callable reemit = function_callable([&calls, source](const Variant **, int, Callable::CallError &) -> Variant {
		if (++calls == 1) {
			source->emit_signal(StringName("hit"));
		}
		return Variant();
	});
	emitter->connect(StringName("hit"), reemit, Object::CONNECT_ONE_SHOT);
	emitter->emit_signal(StringName("hit"));
	EXPECT_EQ(calls, 1);
	EXPECT_FALSE(emitter->is_connected(StringName("hit"), reemit));
	emitter->emit_signal(StringName("hit"));
	EXPECT_EQ(calls, 1);

	// Counted twice, the first emission only counts it down.
	const uint32_t flags = Object::CONNECT_ONE_SHOT | Object::CONNECT_REFERENCE_COUNTED;
	emitter->connect(StringName("hit"), method("none"), flags);
	emitter->connect(StringName("hit"), method("none"), flags);
	emitter->emit_signal(StringName("hit"));
	EXPECT_TRUE(emitter->is_connected(StringName("hit"), method("none")));
	emitter->emit_signal(StringName("hit"));
	EXPECT_FALSE(emitter->is_connected(StringName("hit"), method("none")));
	EXPECT_EQ(target->calls.size(), 2u);
}

TEST_F(SignalConnectionTest, CalleesWorkOnASnapshot) {
	CallTarget *other = memnew(CallTarget);
	const Callable later(other, StringName("none"));
	CallTarget *source = emitter;
	bool free_it = false;
	const Callable first = function_callable([source, later, &other, &free_it](const Variant **, int, Callable::CallError &) -> Variant {
		if (free_it) {
			memdelete(other);
			other = nullptr;
		} else {
			source->disconnect(StringName("hit"), later);
		}
		return Variant();
	});
	emitter->connect(StringName("hit"), first);
	emitter->connect(StringName("hit"), later);
	// Disconnected during the emission, still called by it.
	emitter->emit_signal(StringName("hit"));
	EXPECT_EQ(other->calls.size(), 1u);
	EXPECT_FALSE(emitter->is_connected(StringName("hit"), later));

	// Freed during the emission: skipped silently.
	emitter->connect(StringName("hit"), later);
	free_it = true;
	ErrorCapture capture;
	EXPECT_EQ(emitter->emit_signal(StringName("hit")), OK);
	EXPECT_EQ(other, nullptr);
	EXPECT_EQ(capture.count(), 0u);
	// The freed target's connection went with it.
	EXPECT_FALSE(emitter->is_connected(StringName("hit"), later));
}

TEST_F(SignalConnectionTest, SourceObjectGoesBeforeDroppedArguments) {
	emitter->connect(StringName("hit"), method("three"), Object::CONNECT_APPEND_SOURCE_OBJECT);
	emitter->connect(StringName("hit"), method("two").unbind(1), Object::CONNECT_APPEND_SOURCE_OBJECT);
	emitter->emit_signal(StringName("hit"), "a", "b");
	ASSERT_EQ(target->calls.size(), 2u);
	EXPECT_EQ(target->calls[0], Array({ "three", "a", "b", emitter }));
	EXPECT_EQ(target->calls[1], Array({ "two", "a", emitter }));

	// Unbinding more than emitted: the arguments go unchanged and the call
	// fails in the wrapper.
	CallTarget *source = memnew(CallTarget);
	source->add_user_signal(StringName("tick"));
	source->connect(StringName("tick"), method("one").unbind(3), Object::CONNECT_APPEND_SOURCE_OBJECT);
	ErrorCapture capture;
	EXPECT_EQ(source->emit_signal(StringName("tick"), 1), ERR_METHOD_NOT_FOUND);
	EXPECT_EQ(capture.count(), 1u);
	memdelete(source);
}

TEST_F(SignalConnectionTest, DestructionDetachesConnectionsBothWays) {
	emitter->connect(StringName("hit"), method("one"));
	Vector<Object::Connection> incoming;
	target->get_incoming_connection_list(&incoming);
	ASSERT_EQ(incoming.size(), 1);
	EXPECT_TRUE(incoming[0].signal == hit());

	// The target goes first: the emitter forgets the connection.
	memdelete(target);
	target = nullptr;
	EXPECT_FALSE(emitter->has_connections(StringName("hit")));

	// The emitter goes first: the target's incoming list empties.
	target = memnew(CallTarget);
	emitter->connect(StringName("hit"), method("one"));
	emitter->connect(StringName("hit"), Callable(target, StringName("two")).bind(1));
	memdelete(emitter);
	emitter = nullptr;
	incoming.clear();
	target->get_incoming_connection_list(&incoming);
	EXPECT_TRUE(incoming.is_empty());

	// Connections to itself.
	CallTarget *self = memnew(CallTarget);
	self->add_user_signal(StringName("loop"));
	self->connect(StringName("loop"), Callable(self, StringName("none")));
	Vector<Object::Connection> all;
	self->get_all_signal_connections(&all);
	EXPECT_EQ(all.size(), 1);
	memdelete(self);
}

TEST(SignalEmitterLifetimeTest, ReferenceCountedEmitterOutlivesItsEmission) {
	Ref<CallTargetRef> holder = memnew(CallTargetRef);
	CallTargetRef *raw = holder.ptr();
	const ObjectID id = raw->get_instance_id();
	raw->add_user_signal(StringName("done"));
	bool alive_after_drop = false;
	raw->connect(StringName("done"), function_callable([&holder](const Variant **, int, Callable::CallError &) -> Variant {
		holder = Ref<CallTargetRef>();
		return Variant();
	}));
	raw->connect(StringName("done"), function_callable([&alive_after_drop, id](const Variant **, int, Callable::CallError &) -> Variant {
		alive_after_drop = ObjectDB::get_instance(id) != nullptr;
		return Variant();
	}));
	raw->emit_signal(StringName("done"));
	EXPECT_TRUE(alive_after_drop);
	EXPECT_EQ(ObjectDB::get_instance(id), nullptr);
}

} // namespace test_signal
