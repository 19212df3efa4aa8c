#include "core/variant/array.h"

#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <iterator>
#include <limits>

namespace test_array {

Array typed_array(Variant::Type p_type, const StringName &p_class = StringName()) {
	Array array;
	array.set_typed(p_type, p_class, Variant());
	return array;
}

TEST(ArrayTest, HandlesShareOneRecord) {
	Array a;
	Array b = a;
	b.push_back(1);
	EXPECT_EQ(a.size(), 1);
	const Variant stored = a;
	Array back = stored;
	EXPECT_TRUE(back.is_shared_with(a));
	back = back;
	a = b;
	EXPECT_TRUE(a.is_shared_with(b));
}

TEST(ArrayTest, ReadOnlyReadsGoThroughTheScratchSlot) {
	Array a({1, 2});
	a.make_read_only();
	Variant &r = a[0];
	EXPECT_EQ(int(r), 1);
	EXPECT_EQ(int(a[1]), 2);
	EXPECT_EQ(int(r), 2);
	r = 5;
	EXPECT_EQ(a, Array({1, 2}));
	a.make_read_only();
	EXPECT_TRUE(a.is_read_only());

	ErrorCapture capture;
	a.clear();
	a.push_back(3);
	EXPECT_EQ(a.insert(0, 3), ERR_LOCKED);
	EXPECT_EQ(a.resize(5), ERR_LOCKED);
	EXPECT_EQ(a.reserve(5), ERR_LOCKED);
	EXPECT_EQ(a.pop_back().get_type(), Variant::NIL);
	a.assign(Array({7}));
	EXPECT_EQ(a, Array({1, 2}));
	ASSERT_EQ(capture.count(), 7u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"_p->read_only\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Array is in read-only state.");
	EXPECT_EQ(capture.reports[0].function, "clear");
	EXPECT_EQ(capture.reports[2].error, "Condition \"_p->read_only\" is true. Returning: ERR_LOCKED");
	EXPECT_EQ(capture.reports[5].error, "Condition \"_p->read_only\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports[6].function, "assign");
	EXPECT_EQ(capture.reports[6].message, "Array is in read-only state.");
}

TEST(ArrayTest, TypedGettersOfAnUntypedArray) {
	const Array a;
	const Variant script = a.get_typed_script();
	EXPECT_EQ(script.get_type(), Variant::OBJECT);
	EXPECT_TRUE(script.is_null());
	EXPECT_EQ(a.get_typed_class_name(), StringName());
	EXPECT_EQ(a.get_typed_builtin(), 0u);
	EXPECT_FALSE(a.is_typed());
}

TEST(ArrayTest, MinAndMax) {
	EXPECT_EQ(int(Array({3, 1, 1}).min()), 1);
	EXPECT_EQ(int(Array({3, 1, 9}).max()), 9);
	EXPECT_EQ(Array({1, "a"}).min().get_type(), Variant::NIL);
	EXPECT_EQ(Array().max().get_type(), Variant::NIL);
	EXPECT_EQ(double(Array({2, 1.5}).min()), 1.5);

	ErrorCapture capture;
	EXPECT_EQ(Array().front().get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"_p->array.is_empty()\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message, "Can't take value from empty array.");
}

TEST(ArrayTest, TypedArraysConvertOrRefuse) {
	Array ints = typed_array(Variant::INT);
	ints.push_back(2.0);
	ints.push_back(true);
	EXPECT_EQ(ints[0].get_type(), Variant::INT);
	EXPECT_EQ(ints, Array({2, 1}));

	ErrorCapture capture;
	ints.push_back("2");
	ints.push_back(Variant());
	EXPECT_EQ(ints.size(), 2);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].message, "Attempted to push_back a variable of type 'String' into a TypedArray of type 'int'.");
	EXPECT_EQ(capture.reports[0].function, "_internal_validate");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: false");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!_p->typed.validate(value, \"push_back\")\" is true.");
	EXPECT_EQ(capture.reports[2].message, "Attempted to push_back a variable of type 'Nil' into a TypedArray of type 'int'.");

	Array floats = typed_array(Variant::FLOAT);
	floats.push_back(1);
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
	Array names = typed_array(Variant::STRING_NAME);
	names.push_back("n");
	EXPECT_EQ(names[0].get_type(), Variant::STRING_NAME);
	Array strings = typed_array(Variant::STRING);
	strings.push_back(StringName("a"));
	strings.push_back(NodePath("b"));
	EXPECT_EQ(strings, Array({"a", "b"}));
}

TEST(ArrayTest, ObjectTypedArraysCheckTheClass) {
	Array nodes = typed_array(Variant::OBJECT, "TestNode");
	TestSprite *sprite = memnew(TestSprite);
	TestNode *node = memnew(TestNode);
	nodes.push_back(Variant());
	nodes.push_back(node);
	nodes.push_back(sprite);
	Ref<TestResource> resource = Ref<TestResource>::instantiate();
	ErrorCapture capture;
	nodes.push_back(resource);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Attempted to push_back an object of type 'TestResource' into a TypedArray, which does not inherit from 'TestNode'.");
	EXPECT_EQ(capture.reports[0].function, "_internal_validate_object");
	EXPECT_EQ(nodes.size(), 3);
	memdelete(sprite);
	memdelete(node);
}

TEST(ArrayTest, SetTypedRefusals) {
	struct Case {
		const char *error;
		const char *message;
	};
	ErrorCapture capture;
	Array with_element({1});
	with_element.set_typed(Variant::INT, StringName(), Variant());
	Array shared;
	Array other = shared;
	shared.set_typed(Variant::INT, StringName(), Variant());
	Array read_only;
	read_only.make_read_only();
	read_only.set_typed(Variant::INT, StringName(), Variant());
	Array twice = typed_array(Variant::INT);
	twice.set_typed(Variant::FLOAT, StringName(), Variant());
	Array class_on_int;
	class_on_int.set_typed(Variant::INT, "TestNode", Variant());
	Ref<Script> script = Ref<Script>::instantiate();
	Array script_without_class;
	script_without_class.set_typed(Variant::OBJECT, StringName(), Variant(script));
	Array past_last_type;
	past_last_type.set_typed(Variant::VARIANT_MAX, StringName(), Variant());

	const Case expected[] = {
	    {"Condition \"_p->array.size() > 0\" is true.", "Type can only be set when array is empty."},
	    {"Condition \"_p->refcount.get() > 1\" is true.", "Type can only be set when array has no more than one user."},
	    {"Condition \"_p->read_only\" is true.", "Array is in read-only state."},
	    {"Condition \"_p->typed.type != Variant::NIL\" is true.", "Type can only be set once."},
	    {"Condition \"p_class_name != StringName() && p_type != Variant::OBJECT\" is true.", "Class names can only be set for type OBJECT"},
	    {"Condition \"script.is_valid() && p_class_name == StringName()\" is true.", "Script class can only be set together with base class name"},
	    {"Condition \"p_type >= Variant::VARIANT_MAX\" is true.", "Type code is out of range."},
	};
	ASSERT_EQ(capture.count(), std::size(expected));
	for (size_t i = 0; i < std::size(expected); i++) {
		EXPECT_EQ(capture.reports[i].error, expected[i].error);
		EXPECT_EQ(capture.reports[i].message, expected[i].message);
		EXPECT_EQ(capture.reports[i].function, "set_typed");
	}
	EXPECT_FALSE(with_element.is_typed());
	EXPECT_FALSE(shared.is_typed());
	EXPECT_EQ(twice.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_FALSE(script_without_class.is_typed());
	EXPECT_FALSE(past_last_type.is_typed());
}

TEST(ArrayTest, InsertAndRemoveCountNegativePositionsFromTheEnd) {
	Array a({"a", "b"});
	EXPECT_EQ(a.insert(-1, "x"), OK);
	EXPECT_EQ(a, Array({"a", "x", "b"}));
	Array b({"a", "b"});
	EXPECT_EQ(b.insert(2, "x"), OK);
	EXPECT_EQ(b, Array({"a", "b", "x"}));

	Array c({"a", "b"});
	ErrorCapture capture;
	EXPECT_EQ(c.insert(3, "x"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(c.insert(-3, "x"), ERR_INVALID_PARAMETER);
	c.remove_at(5);
	EXPECT_EQ(c.pop_at(-3).get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Index p_pos = 3 is out of bounds (_p->array.size() + 1 = 3).");
	EXPECT_EQ(capture.reports[0].message, "The calculated index 3 is out of bounds (the array has 2 elements). Leaving the array untouched.");
	EXPECT_EQ(capture.reports[1].error, "Index p_pos = -1 is out of bounds (_p->array.size() + 1 = 3).");
	EXPECT_EQ(capture.reports[2].error, "Index p_pos = 5 is out of bounds (_p->array.size() = 2).");
	EXPECT_EQ(capture.reports[3].message, "The calculated index -1 is out of bounds (the array has 2 elements). Leaving the array untouched and returning `null`.");
	EXPECT_EQ(c, Array({"a", "b"}));

	c.remove_at(-1);
	EXPECT_EQ(c, Array({"a"}));
	Array empty;
	EXPECT_EQ(empty.pop_at(0).get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_back().get_type(), Variant::NIL);
	EXPECT_EQ(empty.pop_front().get_type(), Variant::NIL);
	Array three({1, 2, 3});
	EXPECT_EQ(int(three.pop_front()), 1);
	EXPECT_EQ(int(three.pop_back()), 3);
	EXPECT_EQ(three, Array({2}));
}

TEST(ArrayTest, ResizeGivesTypedDefaults) {
	Array ints = typed_array(Variant::INT);
	EXPECT_EQ(ints.resize(3), OK);
	EXPECT_EQ(ints, Array({0, 0, 0}));
	Array transforms = typed_array(Variant::TRANSFORM3D);
	transforms.resize(2);
	EXPECT_EQ(Transform3D(transforms[1]), Transform3D());
	Array objects = typed_array(Variant::OBJECT);
	objects.resize(1);
	EXPECT_EQ(objects[0].get_type(), Variant::NIL);
	Array arrays = typed_array(Variant::ARRAY);
	arrays.resize(2);
	EXPECT_FALSE(Array(arrays[0]).is_shared_with(Array(arrays[1])));
	Array untyped;
	untyped.resize(1);
	EXPECT_EQ(untyped[0].get_type(), Variant::NIL);

	ErrorCapture capture;
	EXPECT_EQ(untyped.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(untyped.reserve(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.count(), 2u);
}

TEST(ArrayTest, EraseFillAndSearch) {
	Array a({1, 2, 3, 2});
	a.erase(2);
	EXPECT_EQ(a, Array({1, 3, 2}));
	a.erase(9);
	EXPECT_EQ(a.size(), 3);

	Array floats = typed_array(Variant::FLOAT);
	floats.resize(3);
	floats.fill(1);
	EXPECT_EQ(floats, Array({1.0, 1.0, 1.0}));
	ErrorCapture capture;
	floats.fill("x");
	EXPECT_EQ(floats, Array({1.0, 1.0, 1.0}));
	EXPECT_EQ(capture.count(), 2u);

	const double nan = std::numeric_limits<double>::quiet_NaN();
	EXPECT_EQ(Array({nan}).find(nan), 0);
	EXPECT_EQ(Array({1}).find(1.0), -1);
	EXPECT_EQ(Array({"k"}).find(StringName("k")), 0);
	EXPECT_TRUE(Array({"k"}).has(StringName("k")));
	const Array tens({10, 20, 30});
	EXPECT_EQ(tens.find(20, -1), -1);
	EXPECT_EQ(tens.rfind(10, -10), 0);
	EXPECT_EQ(tens.rfind(30, 7), 2);
	EXPECT_EQ(tens.rfind(30, -2), -1);
	EXPECT_EQ(Array({1, 1, 2}).count(1), 2);
}

TEST(ArrayTest, AppendAndAssignConvertOrRefuseAsAWhole) {
	Array ints = typed_array(Variant::INT);
	ErrorCapture capture;
	ints.append_array(Array({1, "s"}));
	EXPECT_TRUE(ints.is_empty());
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"!_p->typed.validate(write[i], \"append_array\")\" is true.");
	ints.append_array(Array({1, 2.0}));
	EXPECT_EQ(ints, Array({1, 2}));
	EXPECT_EQ(ints[1].get_type(), Variant::INT);

	Array doubled({1, 2});
	doubled.append_array(doubled);
	EXPECT_EQ(doubled, Array({1, 2, 1, 2}));

	Array floats = typed_array(Variant::FLOAT);
	floats.assign(Array({1, 2.5}));
	EXPECT_EQ(floats, Array({1.0, 2.5}));
	floats.assign(Array({1, "a"}));
	EXPECT_EQ(floats, Array({1.0, 2.5}));
	Array typed_ints = typed_array(Variant::INT);
	typed_ints.assign(typed_array(Variant::STRING));
	const size_t reports = capture.count();
	ASSERT_GE(reports, 4u);
	EXPECT_EQ(capture.reports[reports - 2].message, "Unable to convert array index 1 from \"String\" to \"float\".");
	EXPECT_EQ(capture.reports[reports - 1].message, "Cannot assign contents of \"Array[String]\" to \"Array[int]\".");

	Array source({1});
	Array sharing;
	sharing.assign(source);
	sharing.push_back(2);
	EXPECT_EQ(source.size(), 1);
}

TEST(ArrayTest, EqualityOrderingAndHash) {
	const double nan = std::numeric_limits<double>::quiet_NaN();
	Array self({nan});
	EXPECT_TRUE(self == self);
	EXPECT_FALSE(Array({nan}) == Array({nan}));
	EXPECT_FALSE(Array({"k"}) == Array({StringName("k")}));
	EXPECT_TRUE(Array({1, 2}) < Array({1, 2, 0}));
	EXPECT_FALSE(Array({1, 2}) < Array({1, 2}));
	EXPECT_TRUE(Array({2}) < Array({1.5}));
	EXPECT_FALSE(Array({1.5}) < Array({2}));
	// Nested arrays decide in order; equal ones pass to the next element.
	EXPECT_TRUE(Array({Array({1}), 5}) < Array({Array({2}), 0}));
	EXPECT_FALSE(Array({Array({2}), 0}) < Array({Array({1}), 5}));
	EXPECT_TRUE(Array({Array({1}), 0}) < Array({Array({1}), 5}));
	EXPECT_EQ(Array({1, "x"}).hash(), Array({1, "x"}).hash());
}

TEST(ArrayTest, OrderingSelfContainingArraysStopsAtTheRecursionLimit) {
	Array a;
	a.push_back(a);
	Array b;
	b.push_back(b);
	for (const Array *right : {&a, &b}) {
		ErrorCapture capture;
		EXPECT_FALSE(a < *right);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	}
	// Later comparisons start from a fresh depth.
	EXPECT_TRUE(Array({1}) < Array({2}));
	a.clear();
	b.clear();
}

TEST(ArrayTest, DuplicatesAreWritableAndTypedLikeTheSource) {
	Array source = typed_array(Variant::ARRAY);
	Array inner({1});
	source.push_back(inner);
	source.make_read_only();
	Array shallow = source.duplicate();
	EXPECT_FALSE(shallow.is_read_only());
	EXPECT_TRUE(shallow.is_same_typed(source));
	EXPECT_TRUE(Array(shallow[0]).is_shared_with(inner));
	shallow.push_back(Array());
	EXPECT_EQ(source.size(), 1);
	Array deep = source.duplicate(true);
	EXPECT_FALSE(Array(deep[0]).is_shared_with(inner));
	EXPECT_EQ(deep, source);
}

} // namespace test_array
