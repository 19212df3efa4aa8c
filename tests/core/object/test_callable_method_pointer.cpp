#include "core/object/callable_method_pointer.h"

#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_callable_method_pointer {

class Counter : public Object {
	VNCLASS(Counter, Object);

public:
	int64_t total = 0;
	Object *last_node = nullptr;

	void add(int64_t p_amount) { total += p_amount; }
	void reset() { total = 0; }
	int64_t get_total() const { return total; }
	String describe(const String &p_prefix, double p_scale) const { return p_prefix + String::num(double(total) * p_scale); }
	void take_node(TestNode *p_node) { last_node = p_node; }
};

int64_t twice(int64_t p_value) {
	return p_value * 2;
}

int64_t thrice(int64_t p_value) {
	return p_value * 3;
}

// A fixed comparison block, to pin the hash to its definition.
class FixedWords : public CallableCustomMethodPointerBase {
	uint32_t words[2];

public:
	String get_as_text() const override { return "fixed"; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &) const override {}

	FixedWords(uint32_t p_a, uint32_t p_b)
	    : words{p_a, p_b} { setup(words, sizeof(words)); }
};

TEST(CallableMethodPointerTest, HashIsTheWordBlockStepWithoutFinalMix) {
	const Callable fixed(memnew(FixedWords(1, 2)));
	EXPECT_EQ(fixed.hash(), 0x5a2c2215u);
	const Callable same(memnew(FixedWords(1, 2)));
	const Callable other(memnew(FixedWords(2, 1)));
	EXPECT_EQ(fixed, same);
	EXPECT_NE(fixed, other);
	EXPECT_NE(fixed < other, other < fixed);
}

TEST(CallableMethodPointerTest, IdentityIsObjectAndMethod) {
	Counter *a = memnew(Counter);
	Counter *b = memnew(Counter);
	const Callable add_a = callable_mp(a, &Counter::add);
	const Callable add_a_again = callable_mp(a, &Counter::add);
	const Callable add_b = callable_mp(b, &Counter::add);
	const Callable reset_a = callable_mp(a, &Counter::reset);
	const Callable total_a = callable_mp(a, &Counter::get_total);

	EXPECT_EQ(add_a, add_a_again);
	EXPECT_EQ(add_a.hash(), add_a_again.hash());
	EXPECT_NE(add_a, add_b);
	EXPECT_NE(add_a, reset_a);
	EXPECT_NE(add_a, total_a);
	EXPECT_NE(add_a, Callable(a, "add"));

	// The Variant operator sees the same identity.
	Variant result;
	bool valid = false;
	Variant::evaluate(Variant::OP_EQUAL, add_a, add_a_again, result, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(result, Variant(true));

	// A strict order: exactly one of two different callables comes first.
	const Callable all[] = {add_a, add_b, reset_a, total_a, callable_mp_static(&twice), callable_mp_static(&thrice)};
	for (const Callable &x : all) {
		EXPECT_FALSE(x < x);
		for (const Callable &y : all) {
			if (!(x == y)) {
				EXPECT_NE(x < y, y < x);
			}
		}
	}
	memdelete(a);
	memdelete(b);
}

TEST(CallableMethodPointerTest, ANewObjectIsANewTargetEvenAtTheSameAddress) {
	Counter *old_counter = memnew(Counter);
	const Callable old_callable = callable_mp(old_counter, &Counter::add);
	memdelete(old_counter);
	Counter *new_counter = memnew(Counter);
	const Callable new_callable = callable_mp(new_counter, &Counter::add);
	EXPECT_NE(old_callable, new_callable);
	memdelete(new_counter);
}

TEST(CallableMethodPointerTest, StaticFunctionsOrderBeforeMethods) {
	Counter *counter = memnew(Counter);
	const Callable method = callable_mp(counter, &Counter::add);
	const Callable function = callable_mp_static(&twice);
	EXPECT_NE(method, function);
	EXPECT_TRUE(function < method);
	EXPECT_FALSE(method < function);
	EXPECT_EQ(function, callable_mp_static(&twice));
	EXPECT_NE(function, callable_mp_static(&thrice));
	memdelete(counter);
}

TEST(CallableMethodPointerTest, CallsConvertArgumentsAndReturnValues) {
	Counter *counter = memnew(Counter);
	const Variant five = 5;
	const Variant *args[] = {&five};
	Variant ret;
	Callable::CallError error;
	callable_mp(counter, &Counter::add).callp(args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(counter->total, 5);

	callable_mp(counter, &Counter::get_total).callp(nullptr, 0, ret, error);
	EXPECT_EQ(ret, Variant(5));

	const Variant prefix = "x";
	const Variant scale = 0.5;
	const Variant *describe_args[] = {&prefix, &scale};
	callable_mp(counter, &Counter::describe).callp(describe_args, 2, ret, error);
	EXPECT_EQ(String(ret), String("x2.5"));

	callable_mp(counter, &Counter::add).callp(nullptr, 0, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(error.expected, 1);
	callable_mp(counter, &Counter::reset).callp(args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS);

	// An object argument arrives cast to the parameter's class.
	TestNode *node = memnew(TestNode);
	const Variant node_value = node;
	const Variant *node_args[] = {&node_value};
	callable_mp(counter, &Counter::take_node).callp(node_args, 1, ret, error);
	EXPECT_EQ(counter->last_node, node);
	const Variant not_a_node = counter;
	const Variant *wrong_args[] = {&not_a_node};
	callable_mp(counter, &Counter::take_node).callp(wrong_args, 1, ret, error);
	EXPECT_EQ(counter->last_node, nullptr);
	memdelete(node);

	callable_mp_static(&twice).callp(args, 1, ret, error);
	EXPECT_EQ(ret, Variant(10));
	memdelete(counter);
}

TEST(CallableMethodPointerTest, CallingOnAFreedObjectReportsAndCallsNothing) {
	Counter *counter = memnew(Counter);
	const Callable add = callable_mp(counter, &Counter::add);
	const uint64_t id = uint64_t(counter->get_instance_id());
	EXPECT_EQ(add.get_object_id(), counter->get_instance_id());
	EXPECT_TRUE(add.is_valid());
	memdelete(counter);
	EXPECT_TRUE(add.get_object_id().is_null());
	EXPECT_FALSE(add.is_valid());
	EXPECT_EQ(add.get_object(), nullptr);

	// Callable::callp refuses an invalid target first; the method pointer
	// guards itself as well.
	const Variant five = 5;
	const Variant *args[] = {&five};
	Variant ret;
	Callable::CallError error;
	add.callp(args, 1, ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL);
	ErrorCapture capture;
	add.get_custom()->call(args, 1, ret, error);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"ObjectDB::get_instance(ObjectID(data.object_id))\" is null.");
	EXPECT_EQ(capture.reports[0].message, ("Invalid Object id '" + String::num_uint64(id) + "', can't call method.").utf8().get_data());
}

} // namespace test_callable_method_pointer
