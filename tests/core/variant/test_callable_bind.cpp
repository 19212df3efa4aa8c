#include "core/variant/callable_bind.h"

#include "tests/core/variant/test_callable_objects.h"

#include <gtest/gtest.h>

namespace test_callable_bind {

using namespace callable_test;
typedef Callable::CallError CE;

class CallableBindTest : public CallTargetTest {
protected:
	CE call(const Callable &p_callable, std::initializer_list<Variant> p_args) const {
		const Array args(p_args);
		const Variant *argptrs[8];
		for (int i = 0; i < args.size(); i++) {
			argptrs[i] = &args[i];
		}
		Variant result;
		CE ce;
		p_callable.callp(argptrs, args.size(), result, ce);
		return ce;
	}
};

TEST_F(CallableBindTest, BoundValuesFollowTheCallersArguments) {
	const Callable bound = method("three").bind("x", "y");
	EXPECT_EQ(call(bound, { "v" }).error, CE::CALL_OK);
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0], Array({ "three", "v", "x", "y" }));
	EXPECT_EQ(bound.get_argument_count(), 1);
	EXPECT_EQ(bound.get_bound_arguments_count(), 2);
	EXPECT_EQ(bound.get_unbound_arguments_count(), 0);
	EXPECT_EQ(bound.get_bound_arguments(), Array({ "x", "y" }));
	// More values than the method takes give a negative count.
	EXPECT_EQ(method("one").bind(1, 2, 3).get_argument_count(), -2);
}

TEST_F(CallableBindTest, UnbindDropsTrailingArguments) {
	const Callable unbound = method("one").unbind(2);
	EXPECT_EQ(call(unbound, { "p", "q", "r" }).error, CE::CALL_OK);
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0], Array({ "one", "p" }));

	const CE too_few = call(unbound, { "p" });
	EXPECT_EQ(too_few.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(too_few.expected, 2);
	EXPECT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(unbound.get_argument_count(), 3);
	EXPECT_EQ(unbound.get_unbound_arguments_count(), 2);
	EXPECT_EQ(unbound.get_bound_arguments_count(), 0);
}

TEST_F(CallableBindTest, UnbindOutsideABindDropsFromTheCaller) {
	const Callable chain = method("three").bind("x", "y").unbind(1);
	EXPECT_EQ(call(chain, { "p", "q" }).error, CE::CALL_OK);
	EXPECT_EQ(target->calls.back(), Array({ "three", "p", "x", "y" }));
	EXPECT_EQ(chain.get_bound_arguments_count(), 2);
	EXPECT_EQ(chain.get_unbound_arguments_count(), 1);
	EXPECT_EQ(chain.get_argument_count(), 2);
	EXPECT_EQ(chain.get_bound_arguments(), Array({ "x", "y" }));
}

TEST_F(CallableBindTest, BindOutsideAnUnbindLosesItsLastValues) {
	const Callable chain = method("two").unbind(1).bind("x", "y");
	EXPECT_EQ(call(chain, { "p" }).error, CE::CALL_OK);
	EXPECT_EQ(target->calls.back(), Array({ "two", "p", "x" }));
	EXPECT_EQ(chain.get_bound_arguments(), Array({ "x" }));
	EXPECT_EQ(chain.get_bound_arguments_count(), 1);
	EXPECT_EQ(chain.get_unbound_arguments_count(), 0);
	EXPECT_EQ(chain.get_argument_count(), 1);

	// An unbinding that swallows every value of the outer binding leaves the
	// inner values only.
	const Callable swallowed = method("three").bind("i").unbind(2).bind("o");
	EXPECT_EQ(swallowed.get_bound_arguments(), Array({ "i" }));
	EXPECT_EQ(swallowed.get_bound_arguments_count(), 1);
	EXPECT_EQ(swallowed.get_unbound_arguments_count(), 1);
	// Both layers surviving: the outer values first.
	const Callable layered = method("three").bind("inner").bind("outer");
	EXPECT_EQ(layered.get_bound_arguments(), Array({ "outer", "inner" }));
	EXPECT_EQ(call(layered, { "p" }).error, CE::CALL_OK);
	EXPECT_EQ(target->calls.back(), Array({ "three", "p", "outer", "inner" }));
}

TEST_F(CallableBindTest, WrappersStandForTheirTarget) {
	const Callable plain = method("three");
	const Callable bound = plain.bind(1);
	const Callable chain = bound.unbind(2);
	for (const Callable *wrapper : { &bound, &chain }) {
		EXPECT_TRUE(wrapper->is_custom());
		EXPECT_EQ(wrapper->hash(), plain.hash());
		EXPECT_EQ(String(*wrapper), "CallTarget::three");
		EXPECT_EQ(wrapper->get_method(), StringName("three"));
		EXPECT_EQ(wrapper->get_object(), target);
		EXPECT_EQ(wrapper->get_object_id(), target->get_instance_id());
		EXPECT_TRUE(wrapper->is_valid());
		// Connections look wrappers up by the innermost callable.
		EXPECT_TRUE(*wrapper->get_base_comparator() == plain);
	}
	EXPECT_FALSE(method("missing").bind(1).is_valid());
}

TEST_F(CallableBindTest, EqualityComparesTargetsAndCounts) {
	const Callable plain = method("two");
	// The bound values are not compared, only their number.
	EXPECT_TRUE(plain.bind(1) == plain.bind(2));
	EXPECT_EQ(plain.bind(1).hash(), plain.bind(2).hash());
	EXPECT_FALSE(plain.bind(1) == plain.bind(1, 2));
	EXPECT_TRUE(plain.bind(1) < plain.bind(1, 2));
	EXPECT_FALSE(plain.bind(1, 2) < plain.bind(1));
	EXPECT_FALSE(plain.bind(1) == method("one").bind(1));

	EXPECT_TRUE(plain.bind() == plain.bind());
	EXPECT_FALSE(plain.bind() == plain);

	EXPECT_TRUE(plain.unbind(1) == plain.unbind(1));
	EXPECT_FALSE(plain.unbind(1) == plain.unbind(2));
	EXPECT_TRUE(plain.unbind(1) < plain.unbind(2));
	EXPECT_FALSE(plain.unbind(1) == plain.bind(1));
}

TEST_F(CallableBindTest, RemoteCallsRewriteTheirArgumentsToo) {
	target->result = 0;
	const Variant p = "p";
	const Variant q = "q";
	const Variant *args[2] = { &p, &q };
	CE ce;
	EXPECT_EQ(method("two").bind("x").rpcp(3, args, 1, ce), OK);
	EXPECT_EQ(target->calls.back(), Array({ "rpc_id", 3, StringName("two"), "p", "x" }));
	EXPECT_EQ(method("two").unbind(1).rpcp(3, args, 2, ce), OK);
	EXPECT_EQ(target->calls.back(), Array({ "rpc_id", 3, StringName("two"), "p" }));
	EXPECT_EQ(method("two").unbind(3).rpcp(3, args, 2, ce), ERR_UNCONFIGURED);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 3);
}

TEST_F(CallableBindTest, ManyBoundValuesReachTheTarget) {
	Array values;
	for (int i = 0; i < 40; i++) {
		values.push_back(i);
	}
	const Callable bound = method("record").bindv(values);
	EXPECT_EQ(call(bound, { "first" }).error, CE::CALL_OK);
	Array expected({ "record", "first" });
	expected.append_array(values);
	EXPECT_EQ(target->calls.back(), expected);
}

} // namespace test_callable_bind
