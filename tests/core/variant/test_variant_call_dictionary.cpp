// Dictionary methods as scripts call them: the signature table, every name
// reaching its operation with defaults and argument conversion, read-only
// and typed refusals, and the direct call forms.

#include "tests/core/variant/test_variant_call_container_table.h"
#include "tests/core/variant/test_variant_call_table.h"

#include "core/templates/hashfuncs.h"

#include <gtest/gtest.h>

namespace test_variant_call {

namespace {

// {"a": 1, "b": 2}, entries in that order.
Dictionary ab() {
	Dictionary dictionary;
	dictionary["a"] = 1;
	dictionary["b"] = 2;
	return dictionary;
}

Dictionary typed_string_int() {
	Dictionary dictionary;
	dictionary.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	return dictionary;
}

Dictionary frozen(Dictionary p_dictionary) {
	p_dictionary.make_read_only();
	return p_dictionary;
}

Dictionary with(Dictionary p_dictionary, const Variant &p_key, const Variant &p_value) {
	p_dictionary[p_key] = p_value;
	return p_dictionary;
}

// Keys in entry order, as an Array.
Array key_order(const Dictionary &p_dictionary) {
	return p_dictionary.keys();
}

} // namespace

TEST(DictionaryMethodTest, TableListsEveryMethodInOrderWithItsSignature) {
	using namespace container_signature_types;
	check_container_table(ab(), {
	                                {"size", {}, true, I, true},
	                                {"is_empty", {}, true, B, true},
	                                {"clear", {}, false, ANY, false},
	                                {"assign", {D}, false, ANY, false},
	                                {"sort", {}, false, ANY, false},
	                                {"merge", {D, B}, false, ANY, false, {false}},
	                                {"merged", {D, B}, true, D, true, {false}},
	                                {"has", {ANY}, true, B, true},
	                                {"has_all", {A}, true, B, true},
	                                {"find_key", {ANY}, true, ANY, true},
	                                {"erase", {ANY}, true, B, false},
	                                {"hash", {}, true, I, true},
	                                {"keys", {}, true, A, true},
	                                {"values", {}, true, A, true},
	                                {"duplicate", {B}, true, D, true, {false}},
	                                {"duplicate_deep", {I}, true, D, true, {1}},
	                                {"get", {ANY, ANY}, true, ANY, true, {Variant()}},
	                                {"get_or_add", {ANY, ANY}, true, ANY, false, {Variant()}},
	                                {"set", {ANY, ANY}, true, B, false},
	                                {"is_typed", {}, true, B, true},
	                                {"is_typed_key", {}, true, B, true},
	                                {"is_typed_value", {}, true, B, true},
	                                {"is_same_typed", {D}, true, B, true},
	                                {"is_same_typed_key", {D}, true, B, true},
	                                {"is_same_typed_value", {D}, true, B, true},
	                                {"get_typed_key_builtin", {}, true, I, true},
	                                {"get_typed_value_builtin", {}, true, I, true},
	                                {"get_typed_key_class_name", {}, true, SN, true},
	                                {"get_typed_value_class_name", {}, true, SN, true},
	                                {"get_typed_key_script", {}, true, ANY, true},
	                                {"get_typed_value_script", {}, true, ANY, true},
	                                {"make_read_only", {}, false, ANY, false},
	                                {"is_read_only", {}, true, B, true},
	                                {"recursive_equal", {D, I}, true, B, true},
	                            });
}

TEST(DictionaryMethodTest, EveryMethodReachesItsOperation) {
	Dictionary b_a;
	b_a["b"] = 1;
	b_a["a"] = 2;
	Dictionary a_b_sorted;
	a_b_sorted["a"] = 2;
	a_b_sorted["b"] = 1;
	Dictionary mixed;
	mixed[1] = "x";
	mixed["a"] = "y";
	Dictionary twice;
	twice["first"] = 7;
	twice["second"] = 7;
	run_container_cases({
	    {ab(), "size", {}, 2},
	    {ab(), "size", {1, 2}, 2},
	    {Dictionary(), "is_empty", {}, true},
	    {ab(), "clear", {}, Variant(), Dictionary()},
	    {ab(), "assign", {with(Dictionary(), "z", 0)}, Variant(), with(Dictionary(), "z", 0)},
	    {b_a, "sort", {}, Variant(), a_b_sorted},
	    {ab(), "merge", {with(Dictionary(), "a", 9)}, Variant(), ab()},
	    {ab(), "merge", {with(Dictionary(), "a", 9), true}, Variant(), with(ab(), "a", 9)},
	    {ab(), "merged", {with(Dictionary(), "c", 3)}, with(ab(), "c", 3), ab()},
	    {ab(), "has", {"a"}, true},
	    {ab(), "has", {StringName("a")}, true},
	    {ab(), "has_all", {Array({"a", "b"})}, true},
	    {ab(), "has_all", {Array({"a", "c"})}, false},
	    {ab(), "has_all", {Array()}, true},
	    // A packed array argument becomes an Array of its elements.
	    {ab(), "has_all", {PackedStringArray({"a", "b"})}, true},
	    {ab(), "has_all", {PackedStringArray({"a", "c"})}, false},
	    {twice, "find_key", {7}, "first"},
	    // The float 1.0 is not the int 1 here.
	    {ab(), "find_key", {1.0}, Variant()},
	    {ab(), "erase", {"a"}, true, with(Dictionary(), "b", 2)},
	    {ab(), "erase", {"z"}, false, ab()},
	    {ab(), "keys", {}, Array({"a", "b"})},
	    {ab(), "values", {}, Array({1, 2})},
	    {ab(), "get", {"missing", 7}, 7, ab()},
	    {ab(), "get", {"missing"}, Variant(), ab()},
	    {ab(), "get", {"b"}, 2},
	    {ab(), "get_or_add", {"c", 7}, 7, with(ab(), "c", 7)},
	    {ab(), "get_or_add", {"a", 7}, 1, ab()},
	    {ab(), "set", {"a", 5}, true, with(ab(), "a", 5)},
	    {ab(), "recursive_equal", {ab(), 0}, true},
	    {ab(), "recursive_equal", {with(ab(), "c", 3), 0}, false},
	    {ab(), "recursive_equal", {with(Dictionary(), "a", 1), 0}, false},
	    {ab(), "recursive_equal", {with(with(Dictionary(), "a", 1), "b", 3), 100}, false},
	    // Past the recursion limit two different dictionaries of one size
	    // are taken as equal.
	    {ab(), "recursive_equal", {with(with(Dictionary(), "a", 1), "b", 3), 101}, true, Variant(), 1, "Max recursion reached"},
	});
	// int and String keys do not compare: the order stays.
	Variant unsorted = mixed;
	call(unsorted, "sort", {});
	EXPECT_EQ(key_order(mixed), Array({1, "a"}));
	// merged keeps this dictionary's order and appends the new keys.
	const Dictionary merged = call(with(Dictionary(), "b", 0), "merged", {ab()});
	EXPECT_EQ(key_order(merged), Array({"b", "a"}));
	EXPECT_EQ(int(merged["b"]), 0);
}

TEST(DictionaryMethodTest, HashIsUnsignedAndIgnoresEntryOrder) {
	EXPECT_TRUE(same_value(call(Dictionary(), "hash", {}), int64_t(2697048408u)));
	EXPECT_EQ(hash_murmur3_one_32(Variant::DICTIONARY), 393116525u);
	Dictionary ba;
	ba["b"] = 2;
	ba["a"] = 1;
	EXPECT_TRUE(same_value(call(ab(), "hash", {}), call(ba, "hash", {})));
	EXPECT_TRUE(same_value(call(ab(), "hash", {}), int64_t(ab().hash())));
}

TEST(DictionaryMethodTest, CopiesAreShallowOrDeepAsAsked) {
	const Array inner({1});
	const Dictionary outer = with(Dictionary(), "list", inner);
	const Dictionary shallow = call(outer, "duplicate", {});
	const Dictionary deep = call(outer, "duplicate", {true});
	const Dictionary deep_by_mode = call(outer, "duplicate_deep", {});
	EXPECT_TRUE(Array(shallow["list"]).is_shared_with(inner));
	EXPECT_FALSE(Array(deep["list"]).is_shared_with(inner));
	EXPECT_FALSE(Array(deep_by_mode["list"]).is_shared_with(inner));
	EXPECT_EQ(deep, outer);

	// Copies of a read-only dictionary are writable and typed alike.
	const Dictionary copy = call(frozen(with(typed_string_int(), "a", 1)), "duplicate", {});
	EXPECT_FALSE(copy.is_read_only());
	EXPECT_TRUE(copy.is_same_typed(typed_string_int()));
}

TEST(DictionaryMethodTest, TypedDictionariesRefuseAndReportTypes) {
	const Dictionary ints = with(Dictionary(), "z", 0);
	Dictionary int_keys;
	int_keys.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	run_container_cases({
	    {int_keys, "get", {"a", 0}, 0, Dictionary(), 2},
	    {int_keys, "set", {"a", 1}, false, Dictionary(), 2},
	    {int_keys, "has", {"a"}, false, Dictionary(), 2},
	    {typed_string_int(), "get_typed_key_builtin", {}, int64_t(Variant::STRING)},
	    {typed_string_int(), "get_typed_value_builtin", {}, int64_t(Variant::INT)},
	    {typed_string_int(), "is_typed", {}, true},
	    {typed_string_int(), "is_typed_key", {}, true},
	    {typed_string_int(), "is_same_typed", {typed_string_int()}, true},
	    {typed_string_int(), "is_same_typed_key", {int_keys}, false},
	    {typed_string_int(), "is_same_typed_value", {int_keys}, false},
	    {int_keys, "is_typed_value", {}, false},
	    {int_keys, "is_same_typed_value", {Dictionary()}, true},
	    {ints, "get_typed_key_builtin", {}, 0},
	    {ints, "get_typed_key_class_name", {}, StringName()},
	    {ints, "get_typed_value_class_name", {}, StringName()},
	    // A value that is no Dictionary compares against an empty
	    // untyped one.
	    {ints, "is_same_typed", {5}, true},
	    {typed_string_int(), "is_same_typed", {5}, false},
	});
	const Array typed_keys = call(with(typed_string_int(), "a", 1), "keys", {});
	const Array typed_values = call(with(typed_string_int(), "a", 1), "values", {});
	EXPECT_EQ(typed_keys.get_typed_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(typed_values.get_typed_builtin(), uint32_t(Variant::INT));
	for (const char *method : {"get_typed_key_script", "get_typed_value_script"}) {
		const Variant script = call(ints, method, {});
		EXPECT_EQ(script.get_type(), Variant::OBJECT) << method;
		EXPECT_EQ(script.get_validated_object(), nullptr) << method;
	}
}

TEST(DictionaryMethodTest, ReadOnlyDictionariesRefuseEveryWrite) {
	const char *const read_only_report = "Dictionary is in read-only state.";
	run_container_cases({
	    {frozen(ab()), "clear", {}, Variant(), ab(), 1, read_only_report},
	    {frozen(ab()), "sort", {}, Variant(), ab(), 1, read_only_report},
	    {frozen(ab()), "merge", {with(Dictionary(), "c", 3)}, Variant(), ab(), 1, read_only_report},
	    {frozen(ab()), "erase", {"a"}, false, ab(), 1, read_only_report},
	    {frozen(ab()), "set", {"c", 3}, false, ab(), 1, read_only_report},
	    // Both would write: they report instead of changing quietly.
	    {frozen(ab()), "assign", {with(Dictionary(), "z", 0)}, Variant(), ab(), 1, read_only_report},
	    {frozen(ab()), "get_or_add", {"c", 7}, 7, ab(), 1, read_only_report},
	    // Reads still work.
	    {frozen(ab()), "get_or_add", {"a", 7}, 1, ab()},
	    {frozen(ab()), "get", {"a"}, 1},
	    {frozen(ab()), "merged", {with(Dictionary(), "c", 3)}, with(ab(), "c", 3), ab()},
	    {frozen(ab()), "make_read_only", {}, Variant(), ab()},
	    {frozen(ab()), "is_read_only", {}, true},
	    {ab(), "is_read_only", {}, false},
	});
	const Dictionary merged = call(frozen(ab()), "merged", {Dictionary()});
	EXPECT_FALSE(merged.is_read_only());
	const Dictionary made = ab();
	call(made, "make_read_only", {});
	EXPECT_TRUE(made.is_read_only());
}

// The validated and pointer forms run the same operations, without
// defaults: every argument is given.
TEST(DictionaryMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	check_direct_forms<Dictionary, Variant>(ab(), "get", Variant(), Variant("missing"), Variant(7));
	check_direct_forms<Dictionary, int64_t>(ab(), "size", 0);
	check_direct_forms<Dictionary, int64_t>(ab(), "hash", 0);
	check_direct_forms<Dictionary, bool>(ab(), "has", false, Variant("b"));
	check_direct_forms<Dictionary, Array>(ab(), "keys", Array());
	check_direct_forms<Dictionary, Dictionary>(ab(), "merged", Dictionary(), with(Dictionary(), "a", 5), true);
	check_direct_forms<Dictionary, bool>(ab(), "recursive_equal", false, ab(), int64_t(0));
}

} // namespace test_variant_call
