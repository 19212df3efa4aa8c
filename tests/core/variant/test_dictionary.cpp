#include "core/variant/dictionary.h"

#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace test_dictionary {

Dictionary typed_dictionary(Variant::Type p_key, Variant::Type p_value) {
	Dictionary dictionary;
	dictionary.set_typed(p_key, StringName(), Variant(), p_value, StringName(), Variant());
	return dictionary;
}

std::vector<std::string> key_texts(const Dictionary &p_dictionary) {
	std::vector<std::string> keys;
	for (const KeyValue<Variant, Variant> &entry : p_dictionary) {
		keys.push_back(entry.key.stringify().utf8().get_data());
	}
	return keys;
}

TEST(DictionaryTest, MutableAccessInsertsTheValueTypesDefault) {
	Dictionary untyped;
	EXPECT_EQ(untyped[1].get_type(), Variant::NIL);
	EXPECT_EQ(untyped.size(), 1);
	Dictionary ints = typed_dictionary(Variant::NIL, Variant::INT);
	EXPECT_EQ(ints["a"].get_type(), Variant::INT);
	Dictionary arrays = typed_dictionary(Variant::NIL, Variant::ARRAY);
	EXPECT_EQ(arrays["a"].get_type(), Variant::ARRAY);
	EXPECT_EQ(arrays.size(), 1);
}

TEST(DictionaryTest, ReadingAnAbsentKeyReportsAndLeavesTheDictionary) {
	const Dictionary dictionary;
	ErrorCapture capture;
	EXPECT_EQ(dictionary["missing"].get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!value\" is true. Returning: empty");
	EXPECT_EQ(capture.reports[0].message, "Bug: Dictionary::operator[] used when there was no value for the given key \"missing\". Please report.");
	EXPECT_EQ(dictionary.size(), 0);
	EXPECT_EQ(dictionary.get_valid("missing").get_type(), Variant::NIL);
	EXPECT_EQ(int(dictionary.get("missing", 4)), 4);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(DictionaryTest, ReadOnlyDictionariesAnswerThroughTheScratchValue) {
	Dictionary dictionary = typed_dictionary(Variant::NIL, Variant::INT);
	dictionary["present"] = 5;
	dictionary.make_read_only();
	EXPECT_EQ(int(dictionary["absent"]), 0);
	EXPECT_EQ(int(dictionary["present"]), 5);
	Variant &scratch = dictionary["absent"];
	EXPECT_EQ(int(scratch), 0);
	scratch = 9;
	EXPECT_FALSE(dictionary.has("absent"));
	EXPECT_EQ(int(dictionary.get("present", 0)), 5);
	EXPECT_EQ(int(dictionary.get_or_add("absent", 3)), 3);
	EXPECT_FALSE(dictionary.has("absent"));

	ErrorCapture capture;
	EXPECT_FALSE(dictionary.set("present", 1));
	dictionary.clear();
	EXPECT_EQ(dictionary.size(), 1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"_p->read_only\" is true. Returning: false");
	EXPECT_EQ(capture.reports[0].message, "Dictionary is in read-only state.");
}

// Refused or not, the answer for an absent key is the default as the value
// type converts it, the same as a writable dictionary would store.
TEST(DictionaryTest, ReadOnlyGetOrAddAnswersTheValidatedDefault) {
	struct Case {
		Variant::Type key_type;
		Variant::Type value_type;
		Variant key;
		Variant fallback;
	};
	const Case cases[] = {
	    {Variant::STRING_NAME, Variant::INT, StringName("a"), -INFINITY},
	    {Variant::STRING_NAME, Variant::INT, StringName("a"), 2.75},
	    {Variant::INT, Variant::FLOAT, 1, 3},
	    {Variant::NIL, Variant::STRING_NAME, "k", "name"},
	};
	for (const Case &c : cases) {
		Dictionary writable = typed_dictionary(c.key_type, c.value_type);
		const Variant stored = writable.get_or_add(c.key, c.fallback);
		ASSERT_EQ(stored.get_type(), c.value_type);
		Dictionary frozen = typed_dictionary(c.key_type, c.value_type);
		frozen.make_read_only();
		ErrorCapture capture;
		const Variant answered = frozen.get_or_add(c.key, c.fallback);
		EXPECT_EQ(answered.get_type(), c.value_type) << String(c.fallback).utf8().get_data();
		EXPECT_EQ(answered, stored) << String(c.fallback).utf8().get_data();
		EXPECT_TRUE(frozen.is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"_p->read_only\" is true. Returning: value");
		EXPECT_EQ(capture.reports[0].message, "Dictionary is in read-only state.");
	}
}

TEST(DictionaryTest, GetOrAddStoresTheDefaultOnce) {
	Dictionary dictionary;
	dictionary["first"] = 1;
	EXPECT_EQ(int(dictionary.get_or_add("second", 2)), 2);
	EXPECT_EQ(int(dictionary.get_or_add("second", 3)), 2);
	EXPECT_EQ(key_texts(dictionary), (std::vector<std::string>{"first", "second"}));
}

TEST(DictionaryTest, TypedKeysConvertOrRefuse) {
	Dictionary ints = typed_dictionary(Variant::INT, Variant::NIL);
	EXPECT_TRUE(ints.set(1.0, "one"));
	EXPECT_TRUE(ints.has(1));
	EXPECT_EQ(ints.keys()[0].get_type(), Variant::INT);
	ErrorCapture capture;
	EXPECT_FALSE(ints.set("1", "x"));
	EXPECT_FALSE(ints.has("1"));
	Variant &fallback = ints["1"];
	EXPECT_EQ(fallback.get_type(), Variant::NIL);
	EXPECT_EQ(ints.size(), 1);
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.reports[0].message, "Attempted to set a variable of type 'String' into a TypedDictionary.Key of type 'int'.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!_p->typed_key.validate(key, \"set\")\" is true. Returning: false");
	EXPECT_EQ(capture.reports[3].error, "Condition \"!_p->typed_key.validate(key, \"use 'has'\")\" is true. Returning: false");
	EXPECT_EQ(capture.reports[4].message, "Attempted to use `operator[]` a variable of type 'String' into a TypedDictionary.Key of type 'int'.");
	EXPECT_EQ(ints.keys().get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_FALSE(Dictionary().keys().is_typed());
}

TEST(DictionaryTest, KeyIdentity) {
	Dictionary dictionary;
	dictionary[StringName("k")] = 1;
	EXPECT_TRUE(dictionary.has("k"));
	dictionary["k"] = 2;
	EXPECT_EQ(dictionary.size(), 1);
	dictionary[1] = "int";
	dictionary[1.0] = "float";
	EXPECT_EQ(dictionary.size(), 3);
	dictionary[0.0] = "zero";
	dictionary[-0.0] = "negative zero";
	EXPECT_EQ(dictionary.size(), 4);
	const double nan = std::numeric_limits<double>::quiet_NaN();
	dictionary[nan] = "nan";
	EXPECT_TRUE(dictionary.has(nan));
	EXPECT_TRUE(std::isnan(double(dictionary.find_key("nan"))));
}

// A container key changed after insertion (or the dictionary holding
// itself) no longer hashes to its slot: a lookup by its new contents misses,
// and the dictionary keeps working, also under whole-structure checks.
TEST(DictionaryTest, ContainerKeysChangedAfterInsertionAreKeptAndMissed) {
	struct Case {
		const char *name;
		// Inserts a container key, then changes its contents.
		Variant (*insert_and_change)(Dictionary &);
	};
	const Case cases[] = {
		{ "array pushed to", [](Dictionary &r_d) {
			 Array key;
			 r_d[key] = 1;
			 key.push_back(1);
			 return Variant(key);
		 } },
		{ "dictionary given an entry", [](Dictionary &r_d) {
			 Dictionary key;
			 r_d[key] = 1;
			 key["inner"] = 2;
			 return Variant(key);
		 } },
		{ "dictionary keyed by itself", [](Dictionary &r_d) {
			 r_d[r_d] = 1;
			 return Variant(r_d);
		 } },
	};
	// Hashing the self-keyed dictionary reports its recursion cut.
	ErrorCapture capture;
	for (const Case &c : cases) {
		Dictionary d;
		const Variant key = c.insert_and_change(d);
		d["x"] = 2;
		for (int i = 0; i < 40; i++) {
			d[i] = i;
		}
		EXPECT_EQ(d.size(), 42) << c.name;
		EXPECT_EQ(int(d["x"]), 2) << c.name;
		EXPECT_FALSE(d.has(key)) << c.name;
		EXPECT_EQ(d.keys()[0].get_type(), key.get_type()) << c.name;
		EXPECT_TRUE(d.erase("x")) << c.name;
		EXPECT_EQ(d.size(), 41) << c.name;
		// Reached through the order list, not the lookup.
		d.clear();
		EXPECT_TRUE(d.is_empty()) << c.name;
	}
}

// Int keys hash by their value, so some distinct keys share a hash: each
// still finds only its own entry, and 1 is not 1.0.
TEST(DictionaryTest, IntKeysSharingAHashStayDistinct) {
	const int64_t high = int64_t(1) << 32;
	const std::vector<int64_t> keys = { 0, 1, -1, high, high + 1, 0x9E3779B1, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), -high, 0x9E3779B2 };
	Dictionary d;
	for (size_t i = 0; i < keys.size(); i++) {
		d[keys[i]] = int64_t(i);
	}
	ASSERT_EQ(d.size(), int(keys.size()));
	for (size_t i = 0; i < keys.size(); i++) {
		ASSERT_TRUE(d.has(keys[i])) << keys[i];
		EXPECT_EQ(int64_t(d[keys[i]]), int64_t(i)) << keys[i];
		const Variant *found = d.getptr(keys[i]);
		ASSERT_NE(found, nullptr) << keys[i];
		EXPECT_EQ(int64_t(*found), int64_t(i)) << keys[i];
	}
	EXPECT_FALSE(d.has(1.0));
	EXPECT_FALSE(d.has(2));
	EXPECT_TRUE(d.erase(high));
	EXPECT_EQ(int64_t(d[0x9E3779B1]), 5);
	EXPECT_EQ(int64_t(d[high + 1]), 4);
	EXPECT_FALSE(d.has(high));
}

// getptr by an int key finds only the int entry of that value, through
// every kind of dictionary: plain, typed (the key converted first),
// read-only (answered through the scratch value) and empty.
TEST(DictionaryTest, GetptrByIntKeyFindsOnlyTheIntEntry) {
	Dictionary plain;
	plain[1.0] = "float";
	plain["1"] = "string";
	plain[true] = "bool";
	plain[1] = "int";
	plain[0] = "zero";
	Dictionary typed = typed_dictionary(Variant::INT, Variant::NIL);
	typed[1] = "int";
	typed[0] = "zero";
	Dictionary read_only = plain.duplicate();
	read_only.make_read_only();

	struct Case {
		const char *name;
		Dictionary dictionary;
		Variant key;
		const char *expected; // Null: absent.
	};
	const Case cases[] = {
		{ "plain int", plain, 1, "int" },
		{ "plain zero", plain, 0, "zero" },
		{ "plain float", plain, 1.0, "float" },
		{ "plain string", plain, "1", "string" },
		{ "plain bool", plain, true, "bool" },
		{ "plain absent int", plain, 2, nullptr },
		{ "plain absent negative", plain, -1, nullptr },
		{ "typed int", typed, 1, "int" },
		{ "typed float converted", typed, 0.0, "zero" },
		{ "typed absent", typed, 5, nullptr },
		{ "read-only int", read_only, 1, "int" },
		{ "read-only absent", read_only, 7, nullptr },
		{ "empty", Dictionary(), 0, nullptr },
	};
	for (const Case &c : cases) {
		Dictionary dictionary = c.dictionary;
		const Dictionary &const_view = dictionary;
		const Variant *const_found = const_view.getptr(c.key);
		Variant *found = dictionary.getptr(c.key);
		if (c.expected == nullptr) {
			EXPECT_EQ(const_found, nullptr) << c.name;
			EXPECT_EQ(found, nullptr) << c.name;
			continue;
		}
		ASSERT_NE(const_found, nullptr) << c.name;
		ASSERT_NE(found, nullptr) << c.name;
		EXPECT_EQ(String(*const_found), String(c.expected)) << c.name;
		EXPECT_EQ(String(*found), String(c.expected)) << c.name;
	}
	// The read-only answer is a copy: writing it leaves the entry alone.
	*read_only.getptr(1) = "changed";
	EXPECT_EQ(String(read_only[1]), String("int"));
	EXPECT_EQ(read_only.size(), plain.size());
}

TEST(DictionaryTest, OrderEraseAndNext) {
	Dictionary dictionary;
	dictionary["a"] = 1;
	dictionary["b"] = 2;
	dictionary["c"] = 3;
	dictionary["a"] = 10;
	EXPECT_EQ(key_texts(dictionary), (std::vector<std::string>{"a", "b", "c"}));
	EXPECT_EQ(int(dictionary.get_value_at_index(1)), 2);
	EXPECT_EQ(dictionary.get_value_at_index(3).get_type(), Variant::NIL);
	EXPECT_EQ(dictionary.get_value_at_index(-1).get_type(), Variant::NIL);

	const Variant *key = dictionary.next();
	ASSERT_NE(key, nullptr);
	EXPECT_EQ(String(*key), "a");
	key = dictionary.next(key);
	EXPECT_EQ(String(*key), "b");
	// The pointer dies with its entry; a copy of the erased key finds nothing.
	const Variant erased = *key;
	EXPECT_TRUE(dictionary.erase("b"));
	EXPECT_FALSE(dictionary.erase("b"));
	EXPECT_EQ(dictionary.next(&erased), nullptr);
	const Variant absent = "zzz";
	EXPECT_EQ(dictionary.next(&absent), nullptr);
	EXPECT_EQ(Dictionary().next(), nullptr);
}

TEST(DictionaryTest, SortKeysWithTheLessOperator) {
	Dictionary dictionary;
	dictionary[3] = "a";
	dictionary[1] = "b";
	dictionary[2] = "c";
	dictionary.sort();
	EXPECT_EQ(key_texts(dictionary), (std::vector<std::string>{"1", "2", "3"}));
	Dictionary mixed;
	mixed[1] = 0;
	mixed["x"] = 0;
	mixed[0] = 0;
	mixed.sort();
	EXPECT_EQ(key_texts(mixed), (std::vector<std::string>{"1", "x", "0"}));
}

TEST(DictionaryTest, MergeValidatesValuesBeforeLookingKeysUp) {
	Dictionary target = typed_dictionary(Variant::NIL, Variant::INT);
	target["a"] = 1;
	Dictionary source;
	source["b"] = 2;
	source["a"] = "bad";
	source["c"] = 3;
	ErrorCapture capture;
	target.merge(source, false);
	EXPECT_EQ(key_texts(target), (std::vector<std::string>{"a", "b"}));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"!_p->typed_value.validate(value, \"merge\")\" is true.");

	Dictionary plain;
	plain["a"] = 1;
	Dictionary other;
	other["a"] = 5;
	other["z"] = 6;
	const Dictionary merged = plain.merged(other, true);
	EXPECT_EQ(int(merged["a"]), 5);
	EXPECT_EQ(plain.size(), 1);
	plain.merge(other, false);
	EXPECT_EQ(int(plain["a"]), 1);
	EXPECT_EQ(int(plain["z"]), 6);
}

TEST(DictionaryTest, EqualityIgnoresOrderAndSoDoesTheHash) {
	Dictionary ab;
	ab["a"] = 1;
	ab["b"] = 2;
	Dictionary ba;
	ba["b"] = 2;
	ba["a"] = 1;
	EXPECT_TRUE(ab == ba);
	EXPECT_EQ(ab.hash(), ba.hash());
	EXPECT_EQ(Dictionary().hash(), 0xA0C1B158u);
	EXPECT_NE(ab.hash(), Dictionary().hash());

	Dictionary int_key;
	int_key[1] = "x";
	Dictionary float_key;
	float_key[1.0] = "x";
	EXPECT_FALSE(int_key == float_key);
	Dictionary string_key;
	string_key["k"] = 1;
	Dictionary name_key;
	name_key[StringName("k")] = 1;
	EXPECT_TRUE(string_key == name_key);
	EXPECT_EQ(string_key.hash(), name_key.hash());

	const double nan = std::numeric_limits<double>::quiet_NaN();
	Dictionary nan_a;
	nan_a["x"] = nan;
	Dictionary nan_b;
	nan_b["x"] = nan;
	EXPECT_FALSE(nan_a == nan_b);
	EXPECT_TRUE(nan_a == nan_a);
}

TEST(DictionaryTest, SetTypedRefusals) {
	ErrorCapture capture;
	Dictionary with_entry;
	with_entry[1] = 1;
	with_entry.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	Dictionary shared;
	Dictionary other = shared;
	shared.set_typed(Variant::INT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	Dictionary twice = typed_dictionary(Variant::INT, Variant::NIL);
	twice.set_typed(Variant::FLOAT, StringName(), Variant(), Variant::NIL, StringName(), Variant());
	Dictionary class_on_int;
	class_on_int.set_typed(Variant::INT, "TestNode", Variant(), Variant::NIL, StringName(), Variant());
	Dictionary past_last_type;
	past_last_type.set_typed(Variant::NIL, StringName(), Variant(), Variant::VARIANT_MAX, StringName(), Variant());
	ASSERT_EQ(capture.count(), 5u);
	EXPECT_EQ(capture.reports[0].message, "Type can only be set when dictionary is empty.");
	EXPECT_EQ(capture.reports[1].message, "Type can only be set when dictionary has no more than one user.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL\" is true.");
	EXPECT_EQ(capture.reports[3].message, "Class names can only be set for type OBJECT.");
	EXPECT_EQ(capture.reports[4].message, "Type code is out of range.");
	EXPECT_FALSE(past_last_type.is_typed());
	EXPECT_FALSE(with_entry.is_typed());
	EXPECT_TRUE(Dictionary().is_same_typed(Dictionary()));
}

TEST(DictionaryTest, AssignConvertsOrRefusesAsAWhole) {
	Dictionary ints = typed_dictionary(Variant::INT, Variant::NIL);
	Dictionary source;
	source[1] = "a";
	source[2.0] = "b";
	ints.assign(source);
	EXPECT_EQ(key_texts(ints), (std::vector<std::string>{"1", "2"}));
	EXPECT_EQ(ints.keys()[1].get_type(), Variant::INT);

	source["s"] = "c";
	ErrorCapture capture;
	ints.assign(source);
	EXPECT_EQ(ints.size(), 2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Unable to convert key from \"String\" to \"int\".");

	Dictionary strings = typed_dictionary(Variant::STRING, Variant::NIL);
	strings.assign(typed_dictionary(Variant::INT, Variant::NIL));
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].message, "Cannot assign contents of \"Dictionary[int, Nil]\" to \"Dictionary[String, Nil]\".");

	Dictionary collapsing;
	collapsing[1] = "a";
	collapsing[1.0] = "b";
	Dictionary collapsed = typed_dictionary(Variant::INT, Variant::NIL);
	collapsed.assign(collapsing);
	EXPECT_EQ(collapsed.size(), 1);
	EXPECT_EQ(String(collapsed[1]), "b");

	Dictionary values = typed_dictionary(Variant::NIL, Variant::INT);
	Dictionary bad_value;
	bad_value["k"] = "v";
	values.assign(bad_value);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[2].message, "Unable to convert value at key \"k\" from \"String\" to \"int\".");

	Dictionary read_only;
	read_only.make_read_only();
	read_only.assign(source);
	EXPECT_EQ(read_only.size(), 0);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[3].error, "Condition \"_p->read_only\" is true.");
	EXPECT_EQ(capture.reports[3].message, "Dictionary is in read-only state.");
}

TEST(DictionaryTest, ReserveAndHasAll) {
	ErrorCapture capture;
	Dictionary dictionary;
	dictionary.reserve(-1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "New capacity must be non-negative.");
	dictionary["a"] = 1;
	EXPECT_TRUE(dictionary.has_all(Array()));
	EXPECT_TRUE(dictionary.has_all(Array({"a"})));
	EXPECT_FALSE(dictionary.has_all(Array({"a", "b"})));
}

TEST(DictionaryTest, DuplicatesKeepTypingAndShareOrCopyNestedContainers) {
	Dictionary source = typed_dictionary(Variant::STRING, Variant::NIL);
	Array inner({1});
	source["inner"] = inner;
	source.make_read_only();

	Dictionary shallow = source.duplicate(false);
	EXPECT_FALSE(shallow.is_read_only());
	EXPECT_TRUE(shallow.is_same_typed(source));
	EXPECT_TRUE(Array(shallow["inner"]).is_shared_with(inner));

	Dictionary deep = source.duplicate(true);
	EXPECT_FALSE(Array(deep["inner"]).is_shared_with(inner));
	EXPECT_EQ(Array(deep["inner"]), inner);
	EXPECT_TRUE(deep == source);
}

TEST(DictionaryTest, DeepDuplicationStopsAtTheRecursionLimit) {
	Dictionary head;
	Dictionary current = head;
	for (int i = 0; i < 102; i++) {
		Dictionary next;
		current["next"] = next;
		current = next;
	}
	ErrorCapture capture;
	const Dictionary copy = head.duplicate(true);
	head.hash();
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	EXPECT_EQ(capture.reports[0].function, "recursive_duplicate");
	EXPECT_EQ(capture.reports[1].function, "recursive_hash");
	// The copy ends in an empty dictionary at the 102nd level.
	Dictionary level = copy;
	int depth = 0;
	while (level.has("next")) {
		level = level["next"];
		depth++;
	}
	EXPECT_EQ(depth, 101);
}

} // namespace test_dictionary
