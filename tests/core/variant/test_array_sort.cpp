#include "core/variant/array.h"

#include "core/templates/sort_array.h"
#include "tests/core/variant/test_callable_objects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

namespace test_array_sort {

using namespace callable_test;

// --- The introsort itself, on plain ints ----------------------------------------------------

// A deterministic scramble of 0 .. n-1 with some repeats.
std::vector<int> scrambled(int p_count, uint32_t p_seed) {
	std::vector<int> values(size_t(p_count), 0);
	uint32_t state = p_seed;
	for (int &value : values) {
		state = state * 1664525u + 1013904223u;
		value = int(state >> 20) % (p_count / 2 + 1);
	}
	return values;
}

TEST(SortArrayTest, MatchesTheStandardSortOnManyShapes) {
	std::vector<std::vector<int>> inputs;
	for (int count : { 0, 1, 2, 3, 15, 16, 17, 33, 100, 1000 }) {
		inputs.push_back(scrambled(count, uint32_t(count) + 1));
		std::vector<int> ascending(static_cast<size_t>(count));
		for (int i = 0; i < count; i++) {
			ascending[size_t(i)] = i;
		}
		inputs.push_back(ascending);
		inputs.push_back(std::vector<int>(ascending.rbegin(), ascending.rend()));
		inputs.push_back(std::vector<int>(size_t(count), 7));
	}
	SortArray<int> sorter;
	ErrorCapture capture;
	for (const std::vector<int> &input : inputs) {
		std::vector<int> ours = input;
		std::vector<int> expected = input;
		sorter.sort(ours.data(), int64_t(ours.size()));
		std::sort(expected.begin(), expected.end());
		EXPECT_EQ(ours, expected);
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(SortArrayTest, HeapSortFallbackSortsAlone) {
	SortArray<int> sorter;
	for (int count : { 2, 3, 17, 64, 257 }) {
		std::vector<int> values = scrambled(count, 9);
		std::vector<int> expected = values;
		std::sort(expected.begin(), expected.end());
		sorter.heap_sort(0, count, values.data());
		EXPECT_EQ(values, expected);
		// A spent depth limit sends the whole range to the heap sort.
		values = scrambled(count, 10);
		expected = values;
		std::sort(expected.begin(), expected.end());
		sorter.introsort(0, count, values.data(), 0);
		sorter.final_insertion_sort(0, count, values.data());
		EXPECT_EQ(values, expected);
	}
}

TEST(SortArrayTest, DepthLimitIsTwiceTheFloorOfLog2) {
	const int64_t sizes[][2] = { { 1, 0 }, { 2, 2 }, { 3, 2 }, { 4, 4 }, { 7, 4 }, { 8, 6 }, { 1000, 18 } };
	for (const auto &size : sizes) {
		EXPECT_EQ(SortArray<int>::depth_limit(size[0]), size[1]);
	}
}

struct AlwaysLess {
	bool operator()(int, int) const { return true; }
};

TEST(SortArrayTest, AnInconsistentOrderingStaysInsideTheArray) {
	std::vector<int> values = scrambled(200, 3);
	std::vector<int> expected = values;
	ErrorCapture capture;
	SortArray<int, AlwaysLess> sorter;
	sorter.sort(values.data(), int64_t(values.size()));
	std::sort(values.begin(), values.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(values, expected);
	ASSERT_GE(capture.count(), 1u);
	for (const ErrorReport &report : capture.reports) {
		EXPECT_EQ(report.error, "bad comparison function; sorting will be broken");
		EXPECT_TRUE(report.function == "partitioner" || report.function == "unguarded_linear_insert") << report.function;
	}
}

// 99 claims to go before everything, while everything else also goes
// before 99: no strict weak ordering.
struct NinetyNineFirst {
	bool operator()(int p_a, int p_b) const { return p_a == 99 ? true : p_a < p_b; }
};

// The first 16 are sorted, as the quicksort leaves them; 99 sits past them
// and an unbounded scan would shift it below index 0. Unvalidated sorts
// stay inside the array too, they only do not report.
template <bool Validate>
void check_final_insertion_stops_at_the_first_element() {
	SCOPED_TRACE(Validate ? "validated" : "unvalidated");
	std::vector<int> values;
	for (int i = 0; i < 20; i++) {
		values.push_back(i);
	}
	values.push_back(99);
	ErrorCapture capture;
	SortArray<int, NinetyNineFirst, Validate>().final_insertion_sort(0, int64_t(values.size()), values.data());
	if (Validate) {
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "bad comparison function; sorting will be broken");
		EXPECT_EQ(capture.reports[0].function, "unguarded_linear_insert");
	} else {
		EXPECT_EQ(capture.count(), 0u);
	}
	// 99 stops right after the first element; nothing is lost.
	EXPECT_EQ(values[0], 0);
	EXPECT_EQ(values[1], 99);
	for (int i = 2; i < 21; i++) {
		EXPECT_EQ(values[size_t(i)], i - 1);
	}
}

TEST(SortArrayTest, FinalInsertionPassStopsAtTheFirstElement) {
	check_final_insertion_stops_at_the_first_element<true>();
	check_final_insertion_stops_at_the_first_element<false>();
}

// Unvalidated, an ordering that holds for no pair still ends inside the
// array with every element present.
TEST(SortArrayTest, UnvalidatedSortStaysInsideTheArray) {
	std::vector<int> values = scrambled(200, 5);
	std::vector<int> expected = values;
	ErrorCapture capture;
	SortArray<int, AlwaysLess, false>().sort(values.data(), int64_t(values.size()));
	EXPECT_EQ(capture.count(), 0u);
	std::sort(values.begin(), values.end());
	std::sort(expected.begin(), expected.end());
	EXPECT_EQ(values, expected);
}

// --- Array sorting ------------------------------------------------------------------------------

class ArraySortTest : public CallTargetTest {};

// Element counts by text, for checking that nothing was lost.
std::map<std::string, int> census(const Array &p_array) {
	std::map<std::string, int> counts;
	for (int i = 0; i < p_array.size(); i++) {
		counts[u8(p_array[i].stringify()) + "/" + std::to_string(int(p_array[i].get_type()))]++;
	}
	return counts;
}

TEST_F(ArraySortTest, SortUsesTheLessThanOperator) {
	Array numbers({ 3, 1, 2, 1 });
	numbers.sort();
	EXPECT_EQ(numbers, Array({ 1, 1, 2, 3 }));
	Array words({ "pear", "apple", "fig" });
	words.sort();
	EXPECT_EQ(words, Array({ "apple", "fig", "pear" }));
	// int and float compare by value here, unlike Array ordering.
	Array mixed({ 2.5, 1, 2 });
	mixed.sort();
	EXPECT_EQ(mixed, Array({ 1, 2, 2.5 }));

	Array empty;
	empty.sort();
	EXPECT_TRUE(empty.is_empty());
}

// The plain order Array::sort must reproduce: one full operator evaluation
// per comparison, through the same introsort.
struct EvaluatedLess {
	bool operator()(const Variant &p_l, const Variant &p_r) const {
		bool valid = false;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_l, p_r, result, valid);
		return valid && result.booleanize();
	}
};

// Same type and same bits for numbers, so 0.0 and -0.0 or two NaNs in
// swapped places show up.
bool identical(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::FLOAT) {
		const double a = p_a;
		const double b = p_b;
		return memcmp(&a, &b, sizeof(double)) == 0;
	}
	return p_a.hash_compare(p_b, 0, true);
}

TEST_F(ArraySortTest, SortAgreesWithFullOperatorEvaluation) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const double nan_negative = -std::numeric_limits<double>::quiet_NaN();
	struct Case {
		const char *name;
		std::vector<Variant> values;
	};
	std::vector<Case> cases = {
		{ "ints", {} },
		{ "floats with signed zeros", { 0.0, -0.0, 1.5, -0.0, 0.0, -2.0, 1.5, 0.0 } },
		{ "floats with NaNs", { 3.0, nan, 1.0, nan_negative, 2.0, nan, -1.0, 0.0, nan } },
		{ "ints and floats", { 2, 2.0, 1.5, 1, -0.0, 0, 3, 2.5, 2, 2.0 } },
		{ "strings", { "pear", "apple", "", "fig", "apple", "Zebra" } },
		{ "strings, names and ints", { "b", StringName("a"), 1, "a", StringName("b"), 0, "c" } },
		{ "unordered mix", { Vector2(1, 2), 3, "x", Variant(), 1.0, Vector2(0, 5), true, 2 } },
	};
	for (int i = 0; i < 300; i++) {
		cases[0].values.push_back(int64_t((i * 7919) % 101) - 50);
	}
	for (int i = 0; i < 200; i++) {
		// Enough elements for the quicksort and the heap fallback paths.
		cases[2].values.push_back(i % 7 == 0 ? nan : double((i * 31) % 17) - 8.0);
		cases[3].values.push_back(i % 2 ? Variant(int64_t(i % 13)) : Variant(double(i % 11) + 0.5));
	}
	ErrorCapture capture;
	for (const Case &c : cases) {
		Array ours;
		for (const Variant &value : c.values) {
			ours.push_back(value);
		}
		std::vector<Variant> expected = c.values;
		const size_t before = capture.count();
		SortArray<Variant, EvaluatedLess> reference;
		reference.sort(expected.data(), int64_t(expected.size()));
		const size_t reference_reports = capture.count() - before;
		ours.sort();
		const size_t our_reports = capture.count() - before - reference_reports;
		ASSERT_EQ(size_t(ours.size()), expected.size()) << c.name;
		for (int i = 0; i < ours.size(); i++) {
			EXPECT_TRUE(identical(ours[i], expected[size_t(i)])) << c.name << " at " << i << ": " << u8(ours[i].stringify()) << " vs " << u8(expected[size_t(i)].stringify());
		}
		// An inconsistent order reports as often as the plain sort did.
		EXPECT_EQ(our_reports, reference_reports) << c.name;
	}
}

TEST_F(ArraySortTest, SortingMakesASharedStoragePrivate) {
	Array single({ 1 });
	const Array copy = single.duplicate();
	EXPECT_EQ(copy.ptr(), single.ptr());
	single.sort();
	EXPECT_NE(copy.ptr(), single.ptr());
	EXPECT_EQ(single, copy);
}

TEST_F(ArraySortTest, UnorderedTypesKeepEveryElement) {
	Array mixed;
	for (int i = 0; i < 40; i++) {
		mixed.push_back(i % 3 == 0 ? Variant(String::num_int64(i)) : Variant(40 - i));
	}
	const std::map<std::string, int> before = census(mixed);
	ErrorCapture capture;
	mixed.sort();
	EXPECT_EQ(census(mixed), before);
}

TEST_F(ArraySortTest, SortCustomAsksTheCallable) {
	Array numbers({ 5, 3, 9, 1 });
	numbers.sort_custom(method("less"));
	EXPECT_EQ(numbers, Array({ 1, 3, 5, 9 }));

	// Results are turned into truth: 1 and 0 work like true and false.
	const Callable greater_as_int = function_callable([](const Variant **p_args, int, Callable::CallError &) -> Variant {
		return int64_t(*p_args[0]) > int64_t(*p_args[1]) ? 1 : 0;
	});
	Array longer;
	for (int i = 0; i < 50; i++) {
		longer.push_back((i * 37) % 50);
	}
	longer.sort_custom(greater_as_int);
	for (int i = 0; i < 50; i++) {
		EXPECT_EQ(int(longer[i]), 49 - i);
	}
}

TEST_F(ArraySortTest, ContradictoryCallableFinishesAndReports) {
	target->result = true;
	Array values;
	for (int i = 0; i < 30; i++) {
		values.push_back(i);
	}
	const std::map<std::string, int> before = census(values);
	ErrorCapture capture;
	values.sort_custom(method("constant"));
	EXPECT_EQ(census(values), before);
	bool bound_reached = false;
	for (const ErrorReport &report : capture.reports) {
		bound_reached = bound_reached || report.error == "bad comparison function; sorting will be broken";
	}
	EXPECT_TRUE(bound_reached);
}

TEST_F(ArraySortTest, FailingComparisonsAreReportedEachTime) {
	Array values({ 3, 1, 2 });
	ErrorCapture capture;
	values.sort_custom(method("one"));
	EXPECT_EQ(census(values), census(Array({ 1, 2, 3 })));
	ASSERT_GE(capture.count(), 2u);
	for (const ErrorReport &report : capture.reports) {
		EXPECT_EQ(report.error, "Condition \"err.error != Callable::CallError::CALL_OK\" is true. Returning: false");
		EXPECT_EQ(report.message, "Error calling compare method: 'CallTarget::one': Method expected 1 argument(s), but called with 2");
	}
}

TEST_F(ArraySortTest, CallableThatChangesTheArrayDoesNotBreakTheSort) {
	Array values;
	for (int i = 0; i < 40; i++) {
		values.push_back(40 - i);
	}
	int calls = 0;
	const Callable meddling = function_callable([&values, &calls](const Variant **p_args, int, Callable::CallError &) -> Variant {
		if (++calls % 10 == 0) {
			values.push_back(0);
			values.set(0, -1);
		}
		return int64_t(*p_args[0]) < int64_t(*p_args[1]);
	});
	values.sort_custom(meddling);
	EXPECT_GT(values.size(), 40);
}

TEST_F(ArraySortTest, ReadOnlyArraysAreNotSorted) {
	Array frozen({ 2, 1 });
	frozen.make_read_only();
	ErrorCapture capture;
	frozen.sort();
	frozen.sort_custom(method("less"));
	EXPECT_EQ(frozen, Array({ 2, 1 }));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "sort");
	EXPECT_EQ(capture.reports[0].message, "Array is in read-only state.");
	EXPECT_EQ(capture.reports[1].function, "sort_custom");
}

TEST_F(ArraySortTest, BinarySearchFindsInsertionPositions) {
	const Array sorted({ 1, 2, 2, 3 });
	struct Case {
		Variant value;
		bool before;
		int expected;
	};
	const Case cases[] = {
		{ 2, true, 1 },
		{ 2, false, 3 },
		{ 0, true, 0 },
		{ 4, true, 4 },
		{ 1, false, 1 },
	};
	const Callable less = method("less");
	for (const Case &c : cases) {
		EXPECT_EQ(sorted.bsearch(c.value, c.before), c.expected);
		EXPECT_EQ(sorted.bsearch_custom(c.value, less, c.before), c.expected);
	}
	EXPECT_EQ(Array().bsearch(5), 0);
}

TEST_F(ArraySortTest, TypedBinarySearchConvertsOrRefuses) {
	Array ints;
	ints.set_typed(Variant::INT, StringName(), Variant());
	ints.push_back(1);
	ints.push_back(2);
	ints.push_back(3);
	// 2.5 is searched as the int 2.
	EXPECT_EQ(ints.bsearch(2.5), 1);

	ErrorCapture capture;
	EXPECT_EQ(ints.bsearch("x"), -1);
	EXPECT_EQ(ints.bsearch_custom("x", method("less")), -1);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"!_p->typed.validate(value, \"binary search\")\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[3].error, "Condition \"!_p->typed.validate(value, \"custom binary search\")\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[3].function, "bsearch_custom");
}

} // namespace test_array_sort
