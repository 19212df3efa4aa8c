#include "core/variant/callable.h"

#include "core/io/resource.h"
#include "core/object/message_queue.h"
#include "core/templates/hashfuncs.h"
#include "tests/core/variant/test_callable_objects.h"

#include <gtest/gtest.h>

namespace test_callable {

using namespace callable_test;
typedef Callable::CallError CE;

void expect_instance_is_null(const Callable &p_callable) {
	Variant result = 5;
	CE ce;
	ce.argument = 3;
	ce.expected = 4;
	p_callable.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(ce.argument, 0);
	EXPECT_EQ(ce.expected, 0);
	EXPECT_EQ(result.get_type(), Variant::NIL);
}

TEST(CallableTest, NullCallableReachesNothing) {
	const Callable null_callable;
	EXPECT_TRUE(null_callable.is_null());
	EXPECT_FALSE(null_callable.is_custom());
	EXPECT_FALSE(null_callable.is_standard());
	EXPECT_FALSE(null_callable.is_valid());
	EXPECT_EQ(null_callable.get_object(), nullptr);
	EXPECT_EQ(uint64_t(null_callable.get_object_id()), 0u);
	EXPECT_EQ(String(null_callable), "null::null");
	expect_instance_is_null(null_callable);
	bool valid = true;
	EXPECT_EQ(null_callable.get_argument_count(&valid), 0);
	EXPECT_FALSE(valid);
	// A null callable hashes like a standard one with an empty name and id 0.
	EXPECT_EQ(null_callable.hash(), hash_fmix32(hash_murmur3_one_64(0, 5381)));
}

TEST(CallableTest, StandardCallableWithIdZeroIsNotNull) {
	const Callable callable(ObjectID(), StringName("jump"));
	EXPECT_FALSE(callable.is_null());
	EXPECT_TRUE(callable.is_standard());
	EXPECT_FALSE(callable.is_valid());
	EXPECT_EQ(String(callable), "null::jump");
	expect_instance_is_null(callable);
}

TEST(CallableTest, CallableOnAFreedObjectFailsWithoutReports) {
	CallTarget *target = memnew(CallTarget);
	const Callable callable(target, StringName("one"));
	EXPECT_TRUE(callable.is_valid());
	memdelete(target);

	ErrorCapture capture;
	EXPECT_EQ(callable.get_object(), nullptr);
	EXPECT_FALSE(callable.is_valid());
	EXPECT_EQ(String(callable), "null::one");
	expect_instance_is_null(callable);
	CE ce;
	EXPECT_EQ(callable.rpcp(1, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(CallableTest, CallsReachTheObjectsMethod) {
	CallTarget *target = memnew(CallTarget);
	const Callable add(target, StringName("add"));

	const Variant a = 2;
	const Variant b = 3;
	const Variant *args[2] = { &a, &b };
	Variant result;
	CE ce;
	add.callp(args, 2, result, ce);
	EXPECT_EQ(ce.error, CE::CALL_OK);
	EXPECT_EQ(int(result), 5);

	EXPECT_EQ(int(add.callv(Array({ 4, 5 }))), 9);
	EXPECT_EQ(int(add.call(10, 20)), 30);
	// Failures come back to the caller untouched; callv drops them.
	add.callp(args, 1, result, ce);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 2);
	EXPECT_EQ(add.callv(Array()).get_type(), Variant::NIL);
	EXPECT_EQ(int(Callable(target, StringName("none")).callv(Array())), 0);
	EXPECT_EQ(target->calls.size(), 4u);
	memdelete(target);
}

TEST(CallableTest, ValidityAndArgumentCountComeFromTheObject) {
	CallTarget *target = memnew(CallTarget);
	struct Case {
		const char *method;
		bool valid;
		int count;
		bool count_known;
	};
	const Case cases[] = {
		{ "three", true, 3, true },
		{ "none", true, 0, true },
		{ "record", true, 0, false },
		// Every object has "free", whatever its class declares.
		{ "free", true, 0, true },
		{ "missing", false, 0, false },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		const Callable callable(target, StringName(c.method));
		EXPECT_EQ(callable.is_valid(), c.valid);
		bool known = !c.count_known;
		EXPECT_EQ(callable.get_argument_count(&known), c.count);
		EXPECT_EQ(known, c.count_known);
		EXPECT_EQ(callable.get_argument_count(), c.count);
	}
	memdelete(target);
}

TEST(CallableTest, ConstructorsRefuseMissingParts) {
	CallTarget *target = memnew(CallTarget);
	PlainCustom *custom = memnew(PlainCustom);
	const Callable adopted(custom);

	struct Case {
		Callable (*make)(CallTarget *p_target, PlainCustom *p_custom);
		const char *message;
	};
	const Case cases[] = {
		{ [](CallTarget *p_target, PlainCustom *) { return Callable(p_target, StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		{ [](CallTarget *, PlainCustom *) { return Callable(static_cast<const Object *>(nullptr), StringName("one")); }, "Object argument to Callable constructor must be non-null." },
		{ [](CallTarget *p_target, PlainCustom *) { return Callable(p_target->get_instance_id(), StringName()); }, "Method argument to Callable constructor must be a non-empty string." },
		{ [](CallTarget *, PlainCustom *p_custom) { return Callable(p_custom); }, "Callable custom is already referenced." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		const Callable made = c.make(target, custom);
		EXPECT_TRUE(made.is_null());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(capture.reports[0].function, "Callable");
	}
	// The refused second adoption did not take a reference.
	EXPECT_EQ(custom->get_reference_count(), 1u);
	memdelete(target);
}

TEST(CallableTest, CustomCallablesAreCountedReferences) {
	PlainCustom *custom = memnew(PlainCustom);
	EXPECT_EQ(custom->get_reference_count(), 1u);
	EXPECT_FALSE(custom->is_referenced());
	{
		Callable a(custom);
		EXPECT_TRUE(custom->is_referenced());
		EXPECT_EQ(custom->get_reference_count(), 1u);
		Callable b = a;
		EXPECT_EQ(custom->get_reference_count(), 2u);
		// Assigning the same custom object, through itself or another handle,
		// changes no count.
		Callable &alias = a;
		a = alias;
		b = a;
		EXPECT_EQ(custom->get_reference_count(), 2u);
		b = Callable();
		EXPECT_EQ(custom->get_reference_count(), 1u);
		EXPECT_EQ(a.get_custom(), custom);
	}
}

TEST(CallableTest, CopyOfACustomBeingDestroyedIsNull) {
	PlainCustom *custom = memnew(PlainCustom);
	{
		const Callable held(custom);
		// Simulates the last release in progress on another thread.
		EXPECT_TRUE(custom->unreference());
		const Callable copy = held;
		EXPECT_TRUE(copy.is_null());
		Callable assigned;
		assigned = held;
		EXPECT_TRUE(assigned.is_null());
	}
	// The handle's own release found no last reference to drop.
	memdelete(custom);
}

TEST(CallableTest, CustomDefaultsReportOrRefuse) {
	CallTarget *target = memnew(CallTarget);
	PlainCustom *custom = memnew(PlainCustom(target->get_instance_id()));
	const Callable callable(custom);
	EXPECT_TRUE(callable.is_valid());
	EXPECT_EQ(callable.get_object(), target);
	EXPECT_EQ(callable.get_object_id(), target->get_instance_id());
	EXPECT_EQ(String(callable), "PlainCustom");
	EXPECT_EQ(callable.get_base_comparator(), &callable);
	EXPECT_EQ(callable.get_bound_arguments_count(), 0);
	EXPECT_EQ(callable.get_unbound_arguments_count(), 0);
	EXPECT_TRUE(callable.get_bound_arguments().is_empty());
	bool known = true;
	EXPECT_EQ(callable.get_argument_count(&known), 0);
	EXPECT_FALSE(known);

	{
		ErrorCapture capture;
		EXPECT_EQ(callable.get_method(), StringName());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: StringName()");
		EXPECT_EQ(capture.reports[0].message, "Can't get method on CallableCustom \"PlainCustom\".");
		EXPECT_EQ(capture.reports[0].function, "get_method");
	}

	CE ce;
	EXPECT_EQ(callable.rpcp(2, nullptr, 0, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_METHOD_NOT_FOUND);

	EXPECT_EQ(String(callable.call()), "called");
	EXPECT_EQ(custom->call_count, 1);
	memdelete(target);
	// The default validity follows the object, and an invalid custom
	// callable is never called.
	EXPECT_FALSE(callable.is_valid());
	expect_instance_is_null(callable);
	EXPECT_EQ(custom->call_count, 1);
}

TEST(CallableTest, GetCustomOfAStandardCallableReports) {
	ErrorCapture capture;
	EXPECT_EQ(Callable(ObjectID(), StringName("m")).get_custom(), nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_custom()\" is true. Returning: nullptr");
	EXPECT_EQ(capture.reports[0].message, "Can't get custom on non-CallableCustom \"null::m\".");
}

TEST(CallableTest, EqualityOrderingAndHash) {
	CallTarget *first = memnew(CallTarget);
	CallTarget *second = memnew(CallTarget);
	Ref<CallTargetRef> counted = memnew(CallTargetRef);

	const Callable null_a;
	const Callable null_b;
	EXPECT_TRUE(null_a == null_b);
	EXPECT_FALSE(null_a != null_b);
	EXPECT_EQ(null_a.hash(), null_b.hash());

	const Callable custom(memnew(PlainCustom));
	EXPECT_FALSE(null_a == custom);
	EXPECT_TRUE(null_a < custom);
	EXPECT_FALSE(custom < null_a);

	const Callable on_first(first, StringName("one"));
	EXPECT_TRUE(on_first < custom);
	EXPECT_FALSE(custom < on_first);
	EXPECT_TRUE(on_first == Callable(first->get_instance_id(), StringName("one")));
	EXPECT_EQ(on_first.hash(), Callable(first, StringName("one")).hash());
	EXPECT_EQ(on_first.hash(), hash_fmix32(hash_murmur3_one_64(uint64_t(first->get_instance_id()), StringName("one").hash())));
	EXPECT_FALSE(on_first == Callable(first, StringName("two")));
	EXPECT_FALSE(on_first == Callable(second, StringName("one")));

	// Ids compare as unsigned numbers: a reference-counted object's id has
	// its top bit set and sorts after plain objects.
	const Callable on_counted(counted.ptr(), StringName("one"));
	EXPECT_TRUE(on_first < on_counted);
	EXPECT_FALSE(on_counted < on_first);
	const Callable a(first, StringName("one"));
	const Callable b(second, StringName("one"));
	EXPECT_NE(a < b, b < a);
	// Same object: the names decide, one way only.
	const Callable two(first, StringName("two"));
	EXPECT_NE(a < two, two < a);

	memdelete(first);
	memdelete(second);
}

TEST(CallableTest, CustomKindsAreNeverEqualEvenWithEqualHashes) {
	const Callable plain(memnew(PlainCustom(ObjectID(), 42)));
	const Callable same_kind(memnew(PlainCustom(ObjectID(), 42)));
	EXPECT_TRUE(plain == same_kind);
	const Callable bound = Callable(ObjectID(), StringName("x")).bind();
	EXPECT_FALSE(plain == bound);
	// Different kinds still have a fixed order.
	EXPECT_NE(plain < bound, bound < plain);
}

TEST(CallableTest, RemoteCallsGoThroughRpcId) {
	CallTarget *target = memnew(CallTarget);
	const Callable callable(target, StringName("two"));
	struct Case {
		Variant returned;
		Error expected;
	};
	const Case cases[] = {
		{ 3.9, Error(3) },
		{ "7", Error(7) },
		{ Variant(), OK },
		{ true, Error(1) },
		{ int64_t(ERR_BUSY), ERR_BUSY },
	};
	for (const Case &c : cases) {
		target->result = c.returned;
		CE ce;
		ce.error = CE::CALL_ERROR_TOO_MANY_ARGUMENTS;
		ce.argument = 4;
		ce.expected = 5;
		const Variant arg = "payload";
		const Variant *args[1] = { &arg };
		EXPECT_EQ(callable.rpcp(-2, args, 1, ce), c.expected);
		EXPECT_EQ(ce.error, CE::CALL_OK);
	}
	ASSERT_FALSE(target->calls.empty());
	EXPECT_EQ(target->calls.back(), Array({ "rpc_id", -2, StringName("two"), "payload" }));
	EXPECT_EQ(target->calls.back()[2].get_type(), Variant::STRING_NAME);
	memdelete(target);

	// The failure of the inner call reaches the caller.
	Object *plain = memnew(Object);
	CE ce;
	EXPECT_EQ(Callable(plain, StringName("two")).rpcp(1, nullptr, 0, ce), OK);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_METHOD_NOT_FOUND);
	memdelete(plain);
}

TEST(CallableTest, TextNamesTheClassAndTheScript) {
	CallTarget *target = memnew(CallTarget);
	const Callable callable(target, StringName("one"));
	const Signal signal(target, StringName("hit"));
	EXPECT_EQ(String(callable), "CallTarget::one");
	EXPECT_EQ(String(signal), "CallTarget::[signal]hit");

	// A script object living at a resource path shows its file name.
	Ref<TestScript> script_file = memnew(TestScript);
	script_file->set_path("res://actors/player.vn");
	target->set_script(script_file);
	EXPECT_EQ(String(callable), "CallTarget(player.vn)::one");
	EXPECT_EQ(String(signal), "CallTarget(player.vn)::[signal]hit");
	script_file->set_path("user://player.vn");
	EXPECT_EQ(String(callable), "CallTarget::one");

	// A global class name is shown for callables only.
	Ref<NamedScript> named = memnew(NamedScript);
	named->global_name = StringName("Player");
	target->set_script(named);
	EXPECT_EQ(String(callable), "CallTarget(Player)::one");
	EXPECT_EQ(String(signal), "CallTarget::[signal]hit");
	target->set_script(Variant());
	memdelete(target);
}

TEST(CallableTest, CompareCallableTurnsResultsIntoTruth) {
	CallTarget *target = memnew(CallTarget);
	const Callable constant(target, StringName("constant"));
	const CallableComparator compare{ constant };
	struct Case {
		Variant result;
		bool truth;
	};
	const Case cases[] = {
		{ 1, true },
		{ true, true },
		{ "x", true },
		{ 0.0, false },
		{ "", false },
		{ Variant(), false },
	};
	for (const Case &c : cases) {
		target->result = c.result;
		EXPECT_EQ(compare(1, 2), c.truth);
	}
	EXPECT_EQ(target->calls.back(), Array({ "constant", 1, 2 }));

	ErrorCapture capture;
	const Callable none(target, StringName("none"));
	EXPECT_FALSE((CallableComparator{ none }(1, 2)));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: false");
	EXPECT_EQ(capture.reports[0].message, "Error calling compare method: 'CallTarget::none': Method expected 0 argument(s), but called with 2");
	EXPECT_EQ(capture.reports[0].function, "operator()");
	EXPECT_NE(capture.reports[0].file.find("core/variant/callable"), std::string::npos);
	memdelete(target);
}

TEST(CallableTest, DeferredCallsWaitForTheQueue) {
	CallTarget *target = memnew(CallTarget);
	const Callable two(target, StringName("two"));
	{
		CallQueue queue;
		MessageQueue::set_thread_override(&queue);
		two.call_deferred("a", 1);
		Callable(target, StringName("none")).call_deferred();
		EXPECT_TRUE(target->calls.empty());
		EXPECT_EQ(queue.flush(), OK);
		MessageQueue::set_thread_override(nullptr);
	}
	ASSERT_EQ(target->calls.size(), 2u);
	EXPECT_EQ(target->calls[0], Array({ "two", "a", 1 }));
	EXPECT_EQ(target->calls[1], Array({ "none" }));

	if (MessageQueue::get_main_queue() == nullptr) {
		ErrorCapture capture;
		two.call_deferred(1, 2);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Parameter \"queue\" is null.");
	}
	memdelete(target);
}

TEST(CallableTest, WrappingRefusalsAndShortcuts) {
	const Callable callable(ObjectID(), StringName("m"));
	{
		ErrorCapture capture;
		const Callable same = callable.unbind(0);
		EXPECT_TRUE(same == callable);
		EXPECT_TRUE(same.is_standard());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_argcount <= 0\" is true. Returning: Callable(*this)");
		EXPECT_EQ(capture.reports[0].message, "Amount of unbind() arguments must be 1 or greater.");
	}
	EXPECT_TRUE(callable.bindv(Array()) == callable);
	EXPECT_TRUE(callable.bindv(Array()).is_standard());
	EXPECT_TRUE(callable.bindp(nullptr, 0).is_custom());
	// Wrapping a null callable is allowed; its calls fail as the null's do.
	const Callable wrapped_null = Callable().bind(1);
	EXPECT_TRUE(wrapped_null.is_custom());
	expect_instance_is_null(wrapped_null);
	expect_instance_is_null(Callable().unbind(1));
}

} // namespace test_callable
