#include "core/variant/array.h"

#include "core/math/math_funcs.h"
#include "tests/core/variant/test_callable_objects.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_array_functional {

using namespace callable_test;

Array typed_array(Variant::Type p_type, std::initializer_list<Variant> p_values = {}) {
	Array array;
	array.set_typed(p_type, StringName(), Variant());
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

class ArrayCallbackTest : public CallTargetTest {};

TEST_F(ArrayCallbackTest, FindCustomWalksFromEitherEnd) {
	const Array a({ 1, 3, 4, 6 });
	const Callable even = method("is_even");
	EXPECT_EQ(a.find_custom(even), 2);
	EXPECT_EQ(a.find_custom(even, 3), 3);
	EXPECT_EQ(a.find_custom(even, -1), -1);
	EXPECT_EQ(a.find_custom(even, 9), -1);
	EXPECT_EQ(a.rfind_custom(even), 3);
	EXPECT_EQ(a.rfind_custom(even, 2), 2);
	EXPECT_EQ(a.rfind_custom(even, 1), -1);
	// A start that stays negative searches the whole array.
	EXPECT_EQ(a.rfind_custom(even, -10), 3);
	EXPECT_EQ(Array().find_custom(even), -1);
	EXPECT_EQ(Array().rfind_custom(even), -1);
}

TEST_F(ArrayCallbackTest, FindCustomStopsAtTheFirstFailure) {
	struct Case {
		const char *predicate;
		bool reverse;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
		{ "one", false, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: ret", "Error on method from 'find_custom': Return type of callable must be boolean." },
		{ "one", true, "Condition \"res.get_type() != Variant::Type::BOOL\" is true. Returning: -1", "Error on method from 'rfind_custom': Return type of callable must be boolean." },
		{ "two", false, "Method/function failed. Returning: ret", "Error calling method from 'find_custom': 'CallTarget::two': Method expected 2 argument(s), but called with 1." },
		{ "two", true, "Method/function failed. Returning: -1", "Error calling method from 'rfind_custom': 'CallTarget::two': Method expected 2 argument(s), but called with 1." },
	};
	const Array a({ 1, 2, 3 });
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		target->calls.clear();
		ErrorCapture capture;
		const Callable predicate = method(c.predicate);
		EXPECT_EQ(c.reverse ? a.rfind_custom(predicate) : a.find_custom(predicate), -1);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].message, c.message);
		// Only the first element was visited ("two" never runs).
		EXPECT_LE(target->calls.size(), 1u);
	}
}

TEST(ArrayTest, PickRandomStepsTheGlobalGeneratorOnce) {
	Math::seed(1234);
	EXPECT_EQ(int(Array({ 9 }).pick_random()), 9);
	const uint32_t after_pick = Math::rand();
	Math::seed(1234);
	Math::rand();
	EXPECT_EQ(Math::rand(), after_pick);

	Math::seed(99);
	const uint32_t r = Math::rand();
	Math::seed(99);
	const Array a({ 10, 11, 12, 13, 14 });
	EXPECT_EQ(int(a.pick_random()), 10 + int(r % 5));

	Math::seed(5);
	ErrorCapture capture;
	EXPECT_EQ(Array().pick_random().get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message, "Can't take value from empty array.");
	const uint32_t untouched = Math::rand();
	Math::seed(5);
	EXPECT_EQ(Math::rand(), untouched);
}

TEST(ArrayTest, BackAndHashOfEmptyArrays) {
	EXPECT_EQ(Array().hash(), 0xF4627479u);
	EXPECT_EQ(int(Array({ 1, 2 }).back()), 2);
	ErrorCapture capture;
	EXPECT_EQ(Array().back().get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "back");
	EXPECT_EQ(capture.reports[0].message, "Can't take value from empty array.");
}

TEST(ArrayTest, CountChecksTheValueEvenWhenEmpty) {
	Array ints = typed_array(Variant::INT);
	ErrorCapture capture;
	EXPECT_EQ(ints.find("x"), -1);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(ints.count("x"), 0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"!_p->typed.validate(value, \"count\")\" is true. Returning: 0");
}

TEST(ArrayTest, SliceBoundsAndSteps) {
	const Array a({ 0, 1, 2, 3, 4 });
	struct Case {
		int begin, end, step;
		Array expected;
	};
	const Case cases[] = {
		{ 1, 3, 1, Array({ 1, 2 }) },
		{ -2, 2147483647, 1, Array({ 3, 4 }) },
		{ 0, 5, 2, Array({ 0, 2, 4 }) },
		{ 4, -6, -1, Array({ 4, 3, 2, 1, 0 }) },
		{ 4, 0, -2, Array({ 4, 2 }) },
		{ -1, -6, -2, Array({ 4, 2, 0 }) },
		{ 0, 4, 3, Array({ 0, 3 }) },
		{ -100, 100, 1, Array({ 0, 1, 2, 3, 4 }) },
		{ 5, 2147483647, 1, Array() },
		{ -6, 5, -1, Array() },
		{ 2, 2, 1, Array() },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c.begin << ", " << c.end << ", " << c.step);
		EXPECT_EQ(a.slice(c.begin, c.end, c.step), c.expected);
	}
	EXPECT_EQ(capture.count(), 0u);

	EXPECT_TRUE(a.slice(3, 1).is_empty());
	EXPECT_TRUE(a.slice(1, 3, -1).is_empty());
	EXPECT_TRUE(a.slice(0, 3, 0).is_empty());
	EXPECT_TRUE(Array().slice(0, 3, 0).is_empty());
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_step > 0 && begin > end\" is true. Returning: result");
	EXPECT_EQ(capture.reports[0].message, "Slice step is positive, but bounds are decreasing.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_step < 0 && begin < end\" is true. Returning: result");
	EXPECT_EQ(capture.reports[1].message, "Slice step is negative, but bounds are increasing.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"p_step == 0\" is true. Returning: result");
	EXPECT_EQ(capture.reports[2].message, "Slice step cannot be zero.");
	EXPECT_EQ(capture.reports[3].message, "Slice step cannot be zero.");
}

TEST(ArrayTest, SliceCopiesOrDuplicatesElements) {
	const Array inner({ 1 });
	const Array a({ inner, 2 });
	EXPECT_TRUE(Array(a.slice(0, 1)[0]).is_shared_with(inner));
	const Array deep = a.slice(0, 1, 1, true);
	EXPECT_FALSE(Array(deep[0]).is_shared_with(inner));
	EXPECT_EQ(Array(deep[0]), inner);
}

TEST_F(ArrayCallbackTest, DerivedArraysKeepTheElementTypeButNotReadOnly) {
	Array source = typed_array(Variant::INT, { 1, 2, 3, 4 });
	source.make_read_only();
	const Array results[] = { source.slice(1), source.filter(method("is_even")), source.duplicate(), source.duplicate(true) };
	for (const Array &result : results) {
		EXPECT_TRUE(result.is_same_typed(source));
		EXPECT_FALSE(result.is_read_only());
	}
	EXPECT_EQ(results[1], Array({ 2, 4 }));
	const Array mapped = source.map(method("is_even"));
	EXPECT_FALSE(mapped.is_typed());
	EXPECT_FALSE(mapped.is_read_only());
	EXPECT_EQ(mapped, Array({ false, true, false, true }));
}

TEST(ArrayTest, DeepDuplicationStopsAtTheRecursionLimit) {
	// Levels 0 to 101; the innermost holds a value.
	Array levels[102];
	levels[101].push_back(1);
	for (int i = 100; i >= 0; i--) {
		levels[i].push_back(levels[i + 1]);
	}
	const Array shallow = levels[0].duplicate();
	EXPECT_TRUE(Array(shallow[0]).is_shared_with(levels[1]));

	ErrorCapture capture;
	const Array deep = levels[0].duplicate(true);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	Array walk = deep;
	for (int i = 1; i <= 101; i++) {
		ASSERT_EQ(walk.size(), 1);
		walk = walk[0];
		EXPECT_FALSE(walk.is_shared_with(levels[i]));
	}
	EXPECT_TRUE(walk.is_empty());
}

TEST_F(ArrayCallbackTest, FilterTurnsResultsIntoTruth) {
	// "one" answers the int 1: every element is kept.
	EXPECT_EQ(Array({ "a", "b" }).filter(method("one")), Array({ "a", "b" }));
	EXPECT_EQ(Array({ 1, 2, 3, 4, 5 }).filter(method("is_even")), Array({ 2, 4 }));
	EXPECT_TRUE(Array().filter(method("is_even")).is_empty());
}

// Fails with a call error on its p_fail_at-th call (1-based); otherwise
// answers its first argument.
Callable failing_at(int p_fail_at) {
	return function_callable([p_fail_at, calls = 0](const Variant **p_args, int, Callable::CallError &r_error) mutable -> Variant {
		if (++calls == p_fail_at) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
			r_error.expected = 0;
			return Variant();
		}
		return *p_args[0];
	});
}

TEST(ArrayTest, FailedCallbacksEndTheOperation) {
	const Array a({ 1, 2, 3, 4 });
	struct Case {
		const char *operation;
		const char *returning;
		std::function<void(const Callable &)> run;
	};
	const Case cases[] = {
		{ "filter", "Array()", [&a](const Callable &p_c) { EXPECT_TRUE(a.filter(p_c).is_empty()); } },
		{ "map", "Array()", [&a](const Callable &p_c) {
			 const Array mapped = a.map(p_c);
			 EXPECT_TRUE(mapped.is_empty());
			 EXPECT_FALSE(mapped.is_typed());
		 } },
		{ "reduce", "Variant()", [&a](const Callable &p_c) { EXPECT_EQ(a.reduce(p_c, 0).get_type(), Variant::NIL); } },
		{ "any", "false", [&a](const Callable &p_c) { EXPECT_FALSE(a.any(p_c)); } },
		{ "all", "false", [&a](const Callable &p_c) { EXPECT_FALSE(a.all(p_c)); } },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.operation);
		// "any" stops at the first true element, so it fails at once.
		const int fail_at = String(c.operation) == "any" ? 1 : 3;
		const Callable callable = failing_at(fail_at);
		ErrorCapture capture;
		c.run(callable);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, std::string("Method/function failed. Returning: ") + c.returning);
		const std::string prefix = std::string("Error calling method from '") + c.operation + "': ";
		EXPECT_EQ(capture.reports[0].message.substr(0, prefix.size()), prefix);
		EXPECT_EQ(function_call_count(callable), fail_at);
	}
}

TEST_F(ArrayCallbackTest, ReduceFoldsFromTheAccumulatorOrTheFirstElement) {
	const Callable add = method("add");
	EXPECT_EQ(int(Array({ 1, 2, 3 }).reduce(add, 0)), 6);
	EXPECT_EQ(target->calls.size(), 3u);
	EXPECT_EQ(target->calls[0], Array({ "add", 0, 1 }));
	target->calls.clear();
	EXPECT_EQ(int(Array({ 1, 2, 3 }).reduce(add, Variant())), 6);
	ASSERT_EQ(target->calls.size(), 2u);
	EXPECT_EQ(target->calls[0], Array({ "add", 1, 2 }));
	target->calls.clear();
	EXPECT_EQ(int(Array().reduce(add, 7)), 7);
	EXPECT_EQ(int(Array({ 5 }).reduce(add, Variant())), 5);
	EXPECT_TRUE(target->calls.empty());
}

TEST_F(ArrayCallbackTest, AnyAndAll) {
	const Callable even = method("is_even");
	EXPECT_FALSE(Array().any(even));
	EXPECT_TRUE(Array().all(even));
	EXPECT_TRUE(Array({ 1, 2 }).any(even));
	EXPECT_FALSE(Array({ 1, 3 }).any(even));
	EXPECT_TRUE(Array({ 2, 4 }).all(even));
	EXPECT_FALSE(Array({ 2, 3, 4 }).all(even));
	// all stops at the first false result.
	target->calls.clear();
	Array({ 1, 2, 4 }).all(even);
	EXPECT_EQ(target->calls.size(), 1u);
}

TEST(ArrayTest, CallbacksThatChangeTheArrayKeepTheirArgumentsValid) {
	Array source({ 1, 2, 3 });
	const Callable grow = function_callable([&source](const Variant **p_args, int, Callable::CallError &) -> Variant {
		// Reallocates the source's storage while the argument points into it.
		for (int i = 0; i < 64; i++) {
			source.push_back(i);
		}
		source.set(0, "changed");
		return int64_t(*p_args[0]) > 1;
	});
	const Array kept = source.filter(grow);
	EXPECT_EQ(kept, Array({ 2, 3 }));
	const Array mapped = Array(source).map(function_callable([&source](const Variant **p_args, int, Callable::CallError &) -> Variant {
		source.clear();
		return *p_args[0];
	}));
	EXPECT_EQ(mapped.size(), 3 + 3 * 64);
	EXPECT_TRUE(source.is_empty());
}

TEST(ArrayTest, ReverseAndShuffle) {
	Array a({ 1, 2, 3 });
	a.reverse();
	EXPECT_EQ(a, Array({ 3, 2, 1 }));
	Array empty;
	empty.reverse();
	EXPECT_TRUE(empty.is_empty());

	// A one-element shuffle leaves the generator alone.
	Math::seed(77);
	Array single({ 1 });
	single.shuffle();
	const uint32_t next = Math::rand();
	Math::seed(77);
	EXPECT_EQ(Math::rand(), next);

	// n elements take n - 1 outputs and keep every element.
	Array many;
	for (int i = 0; i < 10; i++) {
		many.push_back(i);
	}
	Math::seed(78);
	many.shuffle();
	const uint32_t after = Math::rand();
	Math::seed(78);
	for (int i = 0; i < 9; i++) {
		Math::rand();
	}
	EXPECT_EQ(Math::rand(), after);
	for (int i = 0; i < 10; i++) {
		EXPECT_EQ(many.count(i), 1);
	}

	Array frozen({ 1, 2 });
	frozen.make_read_only();
	ErrorCapture capture;
	frozen.reverse();
	frozen.shuffle();
	EXPECT_EQ(frozen, Array({ 1, 2 }));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "reverse");
	EXPECT_EQ(capture.reports[0].error, "Condition \"_p->read_only\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Array is in read-only state.");
	EXPECT_EQ(capture.reports[1].function, "shuffle");
}

TEST(ArrayTest, ShuffleIsAFisherYatesFromTheEnd) {
	Math::seed(4242);
	uint32_t draws[4];
	for (uint32_t &draw : draws) {
		draw = Math::rand();
	}
	int expected[5] = { 0, 1, 2, 3, 4 };
	for (int i = 5, k = 0; i > 1; i--, k++) {
		std::swap(expected[i - 1], expected[draws[k] % uint32_t(i)]);
	}
	Math::seed(4242);
	Array a({ 0, 1, 2, 3, 4 });
	a.shuffle();
	EXPECT_EQ(a, Array({ expected[0], expected[1], expected[2], expected[3], expected[4] }));
}

} // namespace test_array_functional
