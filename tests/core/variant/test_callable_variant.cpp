#include "core/variant/variant_callable.h"

#include "tests/core/variant/test_callable_objects.h"

#include <gtest/gtest.h>

namespace test_callable_variant {

using namespace callable_test;
typedef Callable::CallError CE;

TEST(VariantCallableTest, CreateChoosesTheKindByValue) {
	const Callable on_nil = Callable::create(Variant(), StringName("x"));
	EXPECT_TRUE(on_nil.is_standard());
	EXPECT_EQ(uint64_t(on_nil.get_object_id()), 0u);

	CallTarget *target = memnew(CallTarget);
	const Callable on_object = Callable::create(Variant(target), StringName("one"));
	EXPECT_TRUE(on_object.is_standard());
	EXPECT_EQ(on_object.get_object(), target);
	memdelete(target);
	EXPECT_TRUE(Callable::create(Variant(static_cast<Object *>(nullptr)), StringName("one")).is_standard());

	const Callable on_string = Callable::create("abc", StringName("length"));
	EXPECT_TRUE(on_string.is_custom());

	ErrorCapture capture;
	EXPECT_TRUE(Callable::create("abc", StringName()).is_null());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_method == StringName()\" is true. Returning: Callable()");
	EXPECT_EQ(capture.reports[0].message, "Method argument to Callable::create method must be a non-empty string.");
	EXPECT_EQ(capture.reports[0].function, "create");
}

TEST(VariantCallableTest, CallsTheMethodOnTheValue) {
	const Callable length = Callable::create("abcd", StringName("length"));
	EXPECT_TRUE(length.is_valid());
	EXPECT_EQ(String(length), "String::length");
	EXPECT_EQ(int(length.call()), 4);
	bool known = false;
	EXPECT_EQ(length.get_argument_count(&known), 0);
	EXPECT_TRUE(known);
	EXPECT_EQ(length.get_method(), StringName("length"));
	EXPECT_EQ(uint64_t(length.get_object_id()), 0u);
	EXPECT_EQ(length.get_object(), nullptr);

	const Callable begins = Callable::create("vantor", StringName("begins_with"));
	// Argument checks are the method's.
	Variant result;
	CE ce;
	begins.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);

	EXPECT_TRUE(bool(begins.call("van")));
	EXPECT_FALSE(bool(begins.call("tor")));
	EXPECT_EQ(begins.get_argument_count(), 1);
}

TEST(VariantCallableTest, AnUnknownMethodGivesAnInvalidCallable) {
	ErrorCapture capture;
	const Callable unknown = Callable::create(5, StringName("fly"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"method\" is null.");
	EXPECT_EQ(capture.reports[0].function, "get_builtin_method_hash");

	EXPECT_FALSE(unknown.is_valid());
	bool known = true;
	EXPECT_EQ(unknown.get_argument_count(&known), 0);
	EXPECT_FALSE(known);
	Variant result = 1;
	CE ce;
	unknown.callp(nullptr, 0, result, ce);
	EXPECT_EQ(ce.error, CE::CALL_ERROR_INSTANCE_IS_NULL);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(String(unknown), "int::fly");
}

TEST(VariantCallableTest, EqualityLooksAtTheValueAndMethodNotJustTheHash) {
	const Callable a = Callable::create("same", StringName("length"));
	const Callable b = Callable::create("same", StringName("length"));
	EXPECT_TRUE(a == b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_FALSE(a < b);
	EXPECT_FALSE(b < a);

	const Callable other = Callable::create("other", StringName("length"));
	EXPECT_FALSE(a == other);
	EXPECT_NE(a < other, other < a);
	EXPECT_EQ(a < other, a.hash() < other.hash());

	// Two methods the type lacks both hash their method as 0: equal hashes,
	// different callables.
	ErrorCapture capture;
	const Callable fly = Callable::create(5, StringName("fly"));
	const Callable swim = Callable::create(5, StringName("swim"));
	EXPECT_EQ(fly.hash(), swim.hash());
	EXPECT_FALSE(fly == swim);
	EXPECT_NE(fly < swim, swim < fly);
	EXPECT_FALSE(Callable::create(5, StringName("fly")) == Callable::create(6, StringName("fly")));
}

TEST(VariantCallableTest, HashMixesTheValueAndTheMethodSignature) {
	const Variant value = "abc";
	uint32_t expected = value.recursive_hash(0);
	expected = hash_murmur3_one_32(Variant::get_builtin_method_hash(Variant::STRING, StringName("length")), expected);
	expected = hash_murmur3_one_32(0, expected);
	EXPECT_EQ(Callable::create(value, StringName("length")).hash(), expected);
}

TEST(VariantCallableTest, ReadingAMethodNameFromAValueGivesItsCallable) {
	Variant text = "abcd";
	bool valid = false;
	const Variant read = text.get_named(StringName("length"), valid);
	EXPECT_TRUE(valid);
	ASSERT_EQ(read.get_type(), Variant::CALLABLE);
	const Callable length = read;
	ASSERT_TRUE(length.is_custom());
	EXPECT_EQ(length, Callable::create("abcd", StringName("length")));
	// The callable holds a copy: later changes to the value do not reach it.
	text = "abcdefgh";
	EXPECT_EQ(int(length.call()), 4);

	// The generic get by key takes the same path.
	EXPECT_EQ(text.get("length", &valid).get_type(), Variant::CALLABLE);
	EXPECT_TRUE(valid);

	EXPECT_EQ(text.get_named(StringName("no_such_method"), valid), Variant());
	EXPECT_FALSE(valid);

	// A value type with members: names that are no member reach the methods.
	Variant vector = Vector2(3, 4);
	const Callable vector_length = vector.get_named(StringName("length"), valid);
	EXPECT_TRUE(valid);
	vector = Vector2(6, 8);
	EXPECT_EQ(double(vector_length.call()), 5.0);
	EXPECT_EQ(double(vector.get_named(StringName("x"), valid)), 6.0);
}

TEST(VariantCallableTest, MethodNamesReadAsMissingWhileTheMethodTableIsDown) {
	Variant::_unregister_variant_methods();
	bool valid = true;
	EXPECT_EQ(Variant("abc").get_named(StringName("length"), valid), Variant());
	EXPECT_FALSE(valid);
	Variant::_register_variant_methods();
	EXPECT_EQ(Variant("abc").get_named(StringName("length"), valid).get_type(), Variant::CALLABLE);
	EXPECT_TRUE(valid);
}

} // namespace test_callable_variant
