// Array methods as scripts call them: the signature table, every name
// reaching its operation with defaults and argument conversion, whole 64-bit
// indices, the three call forms, and callables that drop the array.

#include "tests/core/variant/test_callable_objects.h"
#include "tests/core/variant/test_variant_call_container_table.h"

#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

namespace test_variant_call {

using callable_test::function_callable;

namespace {

Array typed_ints(std::initializer_list<Variant> p_values) {
	Array array;
	array.set_typed(Variant::INT, StringName(), Variant());
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

Array read_only(Array p_array) {
	p_array.make_read_only();
	return p_array;
}

// Callables over ints: the sum of two, "is even" as an int (not a bool),
// "is even" as a bool, "first is less".
Callable sum() {
	return function_callable([](const Variant **p_args, int, Callable::CallError &) -> Variant { return int64_t(*p_args[0]) + int64_t(*p_args[1]); });
}
Callable even_as_int() {
	return function_callable([](const Variant **p_args, int, Callable::CallError &) -> Variant { return int64_t(*p_args[0]) % 2 == 0 ? 1 : 0; });
}
Callable even() {
	return function_callable([](const Variant **p_args, int, Callable::CallError &) -> Variant { return int64_t(*p_args[0]) % 2 == 0; });
}
Callable less() {
	return function_callable([](const Variant **p_args, int, Callable::CallError &) -> Variant { return int64_t(*p_args[0]) < int64_t(*p_args[1]); });
}

constexpr int64_t ABOVE_32_BITS = int64_t(1) << 32; // low 32 bits: 0

} // namespace

TEST(ArrayMethodTest, TableListsEveryMethodInOrderWithItsSignature) {
	using namespace container_signature_types;
	check_container_table(Array({1, 2}), {
	                                         {"size", {}, true, I, true},
	                                         {"is_empty", {}, true, B, true},
	                                         {"clear", {}, false, ANY, false},
	                                         {"hash", {}, true, I, true},
	                                         {"assign", {A}, false, ANY, false},
	                                         {"get", {I}, true, ANY, true},
	                                         {"set", {I, ANY}, false, ANY, false},
	                                         {"push_back", {ANY}, false, ANY, false},
	                                         {"push_front", {ANY}, false, ANY, false},
	                                         {"append", {ANY}, false, ANY, false},
	                                         {"append_array", {A}, false, ANY, false},
	                                         {"resize", {I}, true, I, false},
	                                         {"insert", {I, ANY}, true, I, false},
	                                         {"remove_at", {I}, false, ANY, false},
	                                         {"fill", {ANY}, false, ANY, false},
	                                         {"erase", {ANY}, false, ANY, false},
	                                         {"front", {}, true, ANY, true},
	                                         {"back", {}, true, ANY, true},
	                                         {"pick_random", {}, true, ANY, true},
	                                         {"find", {ANY, I}, true, I, true, {0}},
	                                         {"find_custom", {C, I}, true, I, true, {0}},
	                                         {"rfind", {ANY, I}, true, I, true, {-1}},
	                                         {"rfind_custom", {C, I}, true, I, true, {-1}},
	                                         {"count", {ANY}, true, I, true},
	                                         {"has", {ANY}, true, B, true},
	                                         {"pop_back", {}, true, ANY, false},
	                                         {"pop_front", {}, true, ANY, false},
	                                         {"pop_at", {I}, true, ANY, false},
	                                         {"sort", {}, false, ANY, false},
	                                         {"sort_custom", {C}, false, ANY, false},
	                                         {"shuffle", {}, false, ANY, false},
	                                         {"bsearch", {ANY, B}, true, I, true, {true}},
	                                         {"bsearch_custom", {ANY, C, B}, true, I, true, {true}},
	                                         {"reverse", {}, false, ANY, false},
	                                         {"duplicate", {B}, true, A, true, {false}},
	                                         {"duplicate_deep", {I}, true, A, true, {1}},
	                                         {"slice", {I, I, I, B}, true, A, true, {2147483647, 1, false}},
	                                         {"filter", {C}, true, A, true},
	                                         {"map", {C}, true, A, true},
	                                         {"reduce", {C, ANY}, true, ANY, true, {Variant()}},
	                                         {"any", {C}, true, B, true},
	                                         {"all", {C}, true, B, true},
	                                         {"max", {}, true, ANY, true},
	                                         {"min", {}, true, ANY, true},
	                                         {"is_typed", {}, true, B, true},
	                                         {"is_same_typed", {A}, true, B, true},
	                                         {"get_typed_builtin", {}, true, I, true},
	                                         {"get_typed_class_name", {}, true, SN, true},
	                                         {"get_typed_script", {}, true, ANY, true},
	                                         {"make_read_only", {}, false, ANY, false},
	                                         {"is_read_only", {}, true, B, true},
	                                     });
}

TEST(ArrayMethodTest, AccessAndGrowthReachTheirOperations) {
	const Variant x = "x";
	run_container_cases({
	    {Array({1, 2, 3}), "size", {}, 3},
	    {Array(), "is_empty", {}, true},
	    {Array({1}), "clear", {}, Variant(), Array()},
	    {Array({1, 2, 3}), "get", {2}, 3},
	    {Array({1, 2, 3}), "get", {1.9}, 2},
	    {Array({1, 2, 3}), "get", {"1"}, 2},
	    // Negative indices do not count from the end here.
	    {Array({1, 2, 3}), "get", {-1}, Variant(), Variant(), 1, "Index p_index = -1 is out of bounds (p_instance->size() = 3)."},
	    {Array({1, 2, 3}), "get", {3}, Variant(), Variant(), 1},
	    {Array({1, 2, 3}), "set", {1, x}, Variant(), Array({1, x, 3})},
	    {Array({1, 2, 3}), "set", {5, x}, Variant(), Array({1, 2, 3}), 1},
	    {Array({1}), "push_back", {x}, Variant(), Array({1, x})},
	    {Array({1}), "append", {x}, Variant(), Array({1, x})},
	    {Array({1}), "push_front", {x}, Variant(), Array({x, 1})},
	    {Array({1}), "append_array", {Array({2, 3})}, Variant(), Array({1, 2, 3})},
	    {typed_ints({}), "append_array", {Array({1, "a"})}, Variant(), Array(), 2},
	    {typed_ints({}), "append_array", {Array({1, 2.5})}, Variant(), Array({1, 2})},
	    {typed_ints({}), "resize", {3}, int64_t(OK), Array({0, 0, 0})},
	    {Array(), "resize", {2}, int64_t(OK), Array({Variant(), Variant()})},
	    {Array({1}), "resize", {-1}, int64_t(ERR_INVALID_PARAMETER), Array({1}), 1},
	    {Array({1, 2, 3}), "insert", {-1, x}, int64_t(OK), Array({1, 2, x, 3})},
	    {Array({1, 2, 3}), "insert", {3, x}, int64_t(OK), Array({1, 2, 3, x})},
	    {Array({1, 2, 3}), "insert", {4, x}, int64_t(ERR_INVALID_PARAMETER), Array({1, 2, 3}), 1, "The calculated index 4 is out of bounds (the array has 3 elements). Leaving the array untouched."},
	    {Array({1, 2, 3}), "insert", {-5, x}, int64_t(ERR_INVALID_PARAMETER), Array({1, 2, 3}), 1, "The calculated index -2 is out of bounds (the array has 3 elements). Leaving the array untouched."},
	    {typed_ints({1}), "insert", {0, x}, int64_t(ERR_INVALID_PARAMETER), Array({1}), 2},
	    {Array({1, 2, 3}), "remove_at", {-1}, Variant(), Array({1, 2})},
	    {Array({1, 2, 3}), "remove_at", {-4}, Variant(), Array({1, 2, 3}), 1, "The calculated index -1 is out of bounds (the array has 3 elements). Leaving the array untouched."},
	    {Array({1, 2}), "fill", {x}, Variant(), Array({x, x})},
	    // Hash equality: the float 1.0 is not the int 1.
	    {Array({1.0, 1}), "erase", {1}, Variant(), Array({1.0})},
	    {Array({1, 2}), "front", {}, 1},
	    {Array({1, 2}), "back", {}, 2},
	    {Array({7}), "pick_random", {}, 7},
	    {Array(), "front", {}, Variant(), Variant(), 1, "Can't take value from empty array."},
	    {Array(), "back", {}, Variant(), Variant(), 1, "Can't take value from empty array."},
	    {Array(), "pick_random", {}, Variant(), Variant(), 1, "Can't take value from empty array."},
	    {Array({1, 2, 3}), "pop_back", {}, 3, Array({1, 2})},
	    {Array({1, 2, 3}), "pop_front", {}, 1, Array({2, 3})},
	    {Array({1, 2, 3}), "pop_at", {-1}, 3, Array({1, 2})},
	    {Array({1, 2, 3}), "pop_at", {7}, Variant(), Array({1, 2, 3}), 1, "The calculated index 7 is out of bounds (the array has 3 elements). Leaving the array untouched and returning `null`."},
	    {Array(), "pop_back", {}, Variant(), Array()},
	    {Array(), "pop_at", {0}, Variant(), Array()},
	    // assign replaces the contents, converting to the element type.
	    {typed_ints({9}), "assign", {Array({1.5, 2})}, Variant(), Array({1, 2})},
	    {Array({9}), "assign", {PackedInt32Array({4, 5})}, Variant(), Array({4, 5})},
	    // Any other value is taken as an empty Array.
	    {Array({9}), "assign", {7}, Variant(), Array()},
	    // Arguments past the declared ones are ignored.
	    {Array({1, 2}), "size", {5, 6}, 2},
	});
}

// Script ints are 64-bit: none of these may act on the index or size its
// low 32 bits give (0, -1 or 1).
TEST(ArrayMethodTest, IndicesAndSizesPast32BitsAreNotWrapped) {
	const Variant x = "x";
	run_container_cases({
	    {Array({1, 2, 3}), "get", {ABOVE_32_BITS}, Variant(), Variant(), 1},
	    {Array({1, 2, 3}), "set", {ABOVE_32_BITS, x}, Variant(), Array({1, 2, 3}), 1},
	    {Array({1}), "resize", {ABOVE_32_BITS + 1}, int64_t(ERR_INVALID_PARAMETER), Array({1}), 1, "Array size is out of range."},
	    {Array({1}), "resize", {-ABOVE_32_BITS + 1}, int64_t(ERR_INVALID_PARAMETER), Array({1}), 1},
	    {Array({1, 2, 3}), "insert", {ABOVE_32_BITS, x}, int64_t(ERR_INVALID_PARAMETER), Array({1, 2, 3}), 1},
	    {Array({1, 2, 3}), "remove_at", {ABOVE_32_BITS - 1}, Variant(), Array({1, 2, 3}), 1},
	    {Array({1, 2, 3}), "pop_at", {ABOVE_32_BITS - 1}, Variant(), Array({1, 2, 3}), 1},
	    {Array({1, 2, 3}), "find", {1, ABOVE_32_BITS}, -1},
	    {Array({1, 2, 3}), "find_custom", {even(), ABOVE_32_BITS}, -1},
	    {Array({1, 2, 3}), "rfind", {3, -ABOVE_32_BITS}, 2},
	    {Array({0, 1, 2, 3}), "slice", {0, ABOVE_32_BITS}, Array({0, 1, 2, 3})},
	    {Array({0, 1, 2, 3}), "slice", {1, ABOVE_32_BITS, ABOVE_32_BITS + 1}, Array({1})},
	});
}

TEST(ArrayMethodTest, SearchesOrderAndCopiesReachTheirOperations) {
	const StringName a_name("a");
	run_container_cases({
	    {Array({1, 2, 3}), "find", {3}, 2},
	    {Array({1, 2, 3}), "find", {3, -1}, -1},
	    {Array({a_name}), "find", {"a"}, 0},
	    // erase compares by hash equality: a String is no StringName.
	    {Array({a_name}), "erase", {"a"}, Variant(), Array({a_name})},
	    {Array({1, 2, 3}), "rfind", {1}, 0},
	    {Array({3, 2, 3}), "rfind", {3, -2}, 0},
	    {Array({1, 2, 3}), "rfind", {3, 99}, 2},
	    {Array({1, 2, 3}), "rfind", {3, -9}, 2},
	    {Array({1, 2, 4}), "find_custom", {even()}, 1},
	    {Array({1, 2, 4}), "rfind_custom", {even()}, 2},
	    {Array({1, 2, 4}), "rfind_custom", {even(), 1}, 1},
	    {Array({1, 2}), "find_custom", {even_as_int()}, -1, Variant(), 1, "Error on method from 'find_custom': Return type of callable must be boolean."},
	    {Array({2, 1, 2}), "count", {2}, 2},
	    {Array({2, 1}), "has", {1}, true},
	    {Array({2, 1}), "has", {3}, false},
	    {Array({1, 3, 3, 5}), "bsearch", {3}, 1},
	    {Array({1, 3, 3, 5}), "bsearch", {3, false}, 3},
	    {Array({1, 3, 3, 5}), "bsearch", {9}, 4},
	    {Array({1, 3, 3, 5}), "bsearch_custom", {3, less()}, 1},
	    {Array({1, 3, 3, 5}), "bsearch_custom", {3, less(), false}, 3},
	    {Array({3, 1, 2}), "sort", {}, Variant(), Array({1, 2, 3})},
	    {Array({3, 1, 2}), "sort_custom", {less()}, Variant(), Array({1, 2, 3})},
	    {Array({1, 2, 3}), "reverse", {}, Variant(), Array({3, 2, 1})},
	    {Array({0, 1, 2, 3}), "slice", {1}, Array({1, 2, 3})},
	    {Array({0, 1, 2, 3}), "slice", {-1, -5, -1}, Array({3, 2, 1, 0})},
	    {Array({0, 1, 2, 3}), "slice", {0, 4, 2}, Array({0, 2})},
	    {Array({0, 1, 2, 3}), "slice", {0, 3, 2}, Array({0, 2})},
	    {Array({0, 1, 2, 3}), "slice", {2, 1}, Array(), Variant(), 1, "Slice step is positive, but bounds are decreasing."},
	    {Array({0, 1, 2, 3}), "slice", {5}, Array()},
	    {Array({0, 1, 2, 3}), "slice", {0, 1, 0}, Array(), Variant(), 1, "Slice step cannot be zero."},
	    {Array({1, 2, 3, 4}), "filter", {even()}, Array({2, 4})},
	    // Truthiness, not a bool, decides what filter keeps.
	    {Array({1, 2, 3, 4}), "filter", {even_as_int()}, Array({2, 4})},
	    {Array({1, 2}), "map", {even()}, Array({false, true})},
	    {Array(), "reduce", {sum()}, Variant()},
	    {Array({5}), "reduce", {sum()}, 5},
	    {Array({1, 2}), "reduce", {sum(), 10}, 13},
	    {Array({1, 3}), "any", {even()}, false},
	    {Array({1, 2}), "any", {even()}, true},
	    {Array(), "any", {even()}, false},
	    {Array({2, 4}), "all", {even()}, true},
	    {Array(), "all", {even()}, true},
	    {Array({2, 7, 7}), "max", {}, 7},
	    {Array({2, 7, 1}), "min", {}, 1},
	    {Array({1, "a"}), "max", {}, Variant()},
	    {Array(), "min", {}, Variant()},
	    // A callable that is no callable: the call error is reported.
	    {Array({1}), "map", {Callable()}, Array(), Variant(), 1},
	});
}

TEST(ArrayMethodTest, CopiesAreShallowOrDeepAsAsked) {
	const Array inner({1});
	const Array outer({inner});
	const Array shallow = call(outer, "duplicate", {});
	const Array deep = call(outer, "duplicate", {true});
	const Array deep_by_mode = call(outer, "duplicate_deep", {});
	const Array sliced = call(outer, "slice", {0});
	const Array sliced_deep = call(outer, "slice", {0, 1, 1, true});
	EXPECT_TRUE(Array(shallow[0]).is_shared_with(inner));
	EXPECT_TRUE(Array(sliced[0]).is_shared_with(inner));
	EXPECT_FALSE(Array(deep[0]).is_shared_with(inner));
	EXPECT_FALSE(Array(deep_by_mode[0]).is_shared_with(inner));
	EXPECT_FALSE(Array(sliced_deep[0]).is_shared_with(inner));
	EXPECT_EQ(deep, outer);
}

TEST(ArrayMethodTest, TypingQueries) {
	const Array untyped;
	EXPECT_TRUE(same_value(call(untyped, "get_typed_builtin", {}), 0));
	EXPECT_TRUE(same_value(call(untyped, "get_typed_class_name", {}), StringName()));
	// Never Nil: an Object value that holds no object.
	const Variant script = call(untyped, "get_typed_script", {});
	EXPECT_EQ(script.get_type(), Variant::OBJECT);
	EXPECT_EQ(script.get_validated_object(), nullptr);
	EXPECT_TRUE(same_value(call(untyped, "is_typed", {}), false));
	EXPECT_TRUE(same_value(call(untyped, "is_same_typed", {Array()}), true));

	const Array ints = typed_ints({});
	Array floats;
	floats.set_typed(Variant::FLOAT, StringName(), Variant());
	EXPECT_TRUE(same_value(call(ints, "get_typed_builtin", {}), int64_t(Variant::INT)));
	EXPECT_TRUE(same_value(call(ints, "is_typed", {}), true));
	EXPECT_TRUE(same_value(call(ints, "is_same_typed", {floats}), false));
	EXPECT_TRUE(same_value(call(ints, "is_same_typed", {typed_ints({})}), true));
	// A value that is no Array compares against an empty untyped one.
	EXPECT_TRUE(same_value(call(ints, "is_same_typed", {5}), false));
}

TEST(ArrayMethodTest, HashIsTheUnsignedElementChain) {
	EXPECT_TRUE(same_value(call(Array(), "hash", {}), int64_t(hash_fmix32(1159132174u))));
	EXPECT_EQ(hash_murmur3_one_32(Variant::ARRAY), 1159132174u);
	// Some small array hashes with the top bit set: still non-negative.
	bool top_bit_seen = false;
	for (int i = 0; i < 64 && !top_bit_seen; i++) {
		const Array array({i});
		const int64_t hash = call(array, "hash", {});
		EXPECT_EQ(hash, int64_t(array.hash()));
		top_bit_seen = hash >= int64_t(1) << 31;
	}
	EXPECT_TRUE(top_bit_seen);
}

TEST(ArrayMethodTest, ReadOnlyArraysRefuseEveryWrite) {
	const char *const read_only_report = "Array is in read-only state.";
	run_container_cases({
	    {read_only(Array({1})), "push_back", {2}, Variant(), Array({1}), 1, read_only_report},
	    {read_only(Array({1})), "clear", {}, Variant(), Array({1}), 1, read_only_report},
	    {read_only(Array({1})), "set", {0, 2}, Variant(), Array({1}), 1, read_only_report},
	    {read_only(Array({1})), "resize", {0}, int64_t(ERR_LOCKED), Array({1}), 1, read_only_report},
	    {read_only(Array({1})), "insert", {0, 2}, int64_t(ERR_LOCKED), Array({1}), 1, read_only_report},
	    {read_only(Array({1})), "pop_back", {}, Variant(), Array({1}), 1, read_only_report},
	    {read_only(Array({2, 1})), "sort", {}, Variant(), Array({2, 1}), 1, read_only_report},
	    {read_only(Array({2, 1})), "sort_custom", {less()}, Variant(), Array({2, 1}), 1, read_only_report},
	    {read_only(Array({2, 1})), "reverse", {}, Variant(), Array({2, 1}), 1, read_only_report},
	    {read_only(Array({2, 1})), "shuffle", {}, Variant(), Array({2, 1}), 1, read_only_report},
	    {read_only(Array({1})), "assign", {Array({5})}, Variant(), Array({1}), 1, read_only_report},
	    {read_only(Array({1})), "make_read_only", {}, Variant(), Array({1})},
	    {read_only(Array({1})), "is_read_only", {}, true},
	    {read_only(Array({1})), "size", {}, 1},
	    {read_only(Array({1})), "duplicate", {}, Array({1})},
	});
	const Array copy = call(read_only(Array({1})), "duplicate", {});
	EXPECT_FALSE(copy.is_read_only());
	const Array frozen = Array({1});
	call(frozen, "make_read_only", {});
	EXPECT_TRUE(frozen.is_read_only());
}

// The validated and pointer forms check get and set indices at 64 bits too,
// and agree with the general call.
TEST(ArrayMethodTest, DirectFormsCheckIndicesAndAgree) {
	const Array values({10, 20, 30});
	const Variant::ValidatedBuiltInMethod get = Variant::get_validated_builtin_method(Variant::ARRAY, "get");
	const Variant::PTRBuiltInMethod get_ptr = Variant::get_ptr_builtin_method_with_compatibility(Variant::ARRAY, "get", Variant::get_builtin_method_hash(Variant::ARRAY, "get"));
	ASSERT_NE(get, nullptr);
	ASSERT_NE(get_ptr, nullptr);
	for (int64_t index : {int64_t(1), int64_t(-1), int64_t(3), ABOVE_32_BITS + 1}) {
		SCOPED_TRACE(index);
		const bool inside = index >= 0 && index < 3;
		ErrorCapture capture;
		Variant base = values;
		const Variant index_value = index;
		const Variant *args[] = {&index_value};
		Variant validated;
		get(&base, args, 1, &validated);
		Array native = values;
		const void *native_args[] = {&index};
		Variant pointed;
		get_ptr(&native, native_args, &pointed, 1);
		EXPECT_TRUE(same_value(validated, inside ? Variant(20) : Variant()));
		EXPECT_TRUE(same_value(pointed, validated));
		EXPECT_EQ(capture.count(), inside ? 0u : 2u);
		if (!inside) {
			EXPECT_EQ(capture.reports[0].function, "func_Array_get");
		}
	}

	const Variant::PTRBuiltInMethod set_ptr = Variant::get_ptr_builtin_method_with_compatibility(Variant::ARRAY, "set", Variant::get_builtin_method_hash(Variant::ARRAY, "set"));
	ASSERT_NE(set_ptr, nullptr);
	Array target({1, 2});
	const int64_t far = ABOVE_32_BITS;
	const Variant stored = "x";
	const void *set_args[] = {&far, &stored};
	ErrorCapture capture;
	set_ptr(&target, set_args, nullptr, 2);
	EXPECT_EQ(target, Array({1, 2}));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "func_Array_set");

	const Variant::PTRBuiltInMethod slice_ptr = Variant::get_ptr_builtin_method_with_compatibility(Variant::ARRAY, "slice", Variant::get_builtin_method_hash(Variant::ARRAY, "slice"));
	const int64_t begin = -1;
	const int64_t end = -5;
	const int64_t step = -1;
	const bool deep = false;
	const void *slice_args[] = {&begin, &end, &step, &deep};
	Array sliced;
	slice_ptr(const_cast<Array *>(&values), slice_args, &sliced, 4);
	EXPECT_EQ(sliced, Array({30, 20, 10}));
}

// A callable that overwrites the Variant the method was called on drops the
// last handle to the array; the method finishes on its own handle, over
// the elements it started with.
TEST(ArrayMethodTest, CallableThatDropsTheArrayLeavesTheMethodSound) {
	struct Case {
		const char *method;
		Variant expected;
		bool comparator;
	};
	const Case cases[] = {
	    {"filter", Array({2, 4}), false},
	    {"map", Array({false, true, false, true}), false},
	    {"any", true, false},
	    {"all", false, false},
	    {"find_custom", 1, false},
	    {"rfind_custom", 3, false},
	    {"reduce", 10, true},
	    {"sort_custom", Variant(), true},
	    {"bsearch_custom", 2, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.method);
		Variant base = Array({1, 2, 3, 4});
		const Callable dropping = function_callable([&base, &c](const Variant **p_args, int p_argcount, Callable::CallError &) -> Variant {
			base = "gone";
			if (c.comparator && String(c.method) == "reduce") {
				return int64_t(*p_args[0]) + int64_t(*p_args[1]);
			}
			if (c.comparator) {
				return int64_t(*p_args[0]) < int64_t(*p_args[1]);
			}
			return p_argcount == 1 && int64_t(*p_args[0]) % 2 == 0;
		});
		std::vector<Variant> args = {dropping};
		if (String(c.method) == "bsearch_custom") {
			args = {3, dropping};
		}
		Variant ret;
		Callable::CallError error;
		std::vector<const Variant *> pointers = pointers_to(args);
		base.callp(c.method, pointers.data(), int(pointers.size()), ret, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		EXPECT_TRUE(same_value(ret, c.expected));
		EXPECT_TRUE(same_value(base, "gone"));
	}
}

} // namespace test_variant_call
