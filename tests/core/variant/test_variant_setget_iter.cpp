#include "core/object/object.h"
#include "core/variant/variant_internal.h"
#include "tests/core/variant/test_variant_setget_env.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_variant_setget_iter {

class VariantIterTest : public VariantTablesTest {};

// Runs the loop protocol; valid is false when any step refused the value.
std::vector<Variant> iterate(const Variant &p_container, bool *r_valid = nullptr, size_t p_limit = 64) {
	std::vector<Variant> elements;
	Variant iter;
	bool valid = false;
	bool more = p_container.iter_init(iter, valid);
	while (valid && more && elements.size() < p_limit) {
		elements.push_back(p_container.iter_get(iter, valid));
		if (!valid) {
			break;
		}
		more = p_container.iter_next(iter, valid);
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return elements;
}

void expect_sequence(const Variant &p_container, const std::vector<Variant> &p_expected) {
	bool valid = false;
	const std::vector<Variant> got = iterate(p_container, &valid);
	EXPECT_TRUE(valid) << p_container.stringify().utf8().get_data();
	ASSERT_EQ(got.size(), p_expected.size()) << p_container.stringify().utf8().get_data();
	for (size_t i = 0; i < got.size(); i++) {
		EXPECT_EQ(got[i], p_expected[i]) << p_container.stringify().utf8().get_data() << " at " << i;
		EXPECT_EQ(got[i].get_type(), p_expected[i].get_type()) << p_container.stringify().utf8().get_data() << " at " << i;
	}
}

TEST_F(VariantIterTest, CountsAndRanges) {
	expect_sequence(3, { 0, 1, 2 });
	expect_sequence(0, {});
	expect_sequence(-2, {});
	expect_sequence(2.5, { 0.0, 1.0, 2.0 });
	expect_sequence(Vector2(1.5, 4.0), { 1.5, 2.5, 3.5 });
	expect_sequence(Vector2i(2, 5), { 2, 3, 4 });
	expect_sequence(Vector2i(5, 2), {});
	expect_sequence(Vector3(0, 10, 3), { 0.0, 3.0, 6.0, 9.0 });
	expect_sequence(Vector3(10, 0, -3), { 10.0, 7.0, 4.0, 1.0 });
	expect_sequence(Vector3(0, 10, -1), {});
	expect_sequence(Vector3(5, 5, 1), {});
	expect_sequence(Vector3(0, 10, 0), {});
	expect_sequence(Vector3i(10, 0, -3), { 10, 7, 4, 1 });

	// The iterator is written even when nothing is iterated.
	Variant iter = "old";
	bool valid = false;
	EXPECT_FALSE(Variant(-2).iter_init(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(iter, Variant(0));
}

TEST_F(VariantIterTest, TextAndContainers) {
	expect_sequence(String("abc"), { "a", "b", "c" });
	Variant iter = "kept";
	bool valid = false;
	EXPECT_FALSE(Variant(String()).iter_init(iter, valid));
	EXPECT_TRUE(valid);
	EXPECT_EQ(iter, Variant("kept"));

	Dictionary dictionary;
	dictionary["b"] = 1;
	dictionary[2] = 2;
	dictionary["a"] = 3;
	expect_sequence(dictionary, { "b", 2, "a" });
	expect_sequence(PackedByteArray({ 255, 0 }), { 255, 0 });
	expect_sequence(PackedFloat32Array({ 0.5f }), { 0.5 });
	expect_sequence(PackedInt64Array({ INT64_MAX }), { INT64_MAX });
	expect_sequence(PackedStringArray({ "x" }), { "x" });
	expect_sequence(PackedColorArray({ Color(1, 0, 0) }), { Color(1, 0, 0) });
	expect_sequence(Array({ 1, "two" }), { 1, "two" });
}

TEST_F(VariantIterTest, ValuesThatCannotBeIterated) {
	const Variant values[] = { Variant(), true, Color(), Vector4(), Rect2(), Callable(), StringName("n"), Transform3D() };
	for (const Variant &value : values) {
		Variant iter = "kept";
		bool valid = true;
		EXPECT_FALSE(value.iter_init(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_FALSE(value.iter_next(iter, valid));
		EXPECT_FALSE(valid);
		valid = true;
		EXPECT_EQ(value.iter_get(iter, valid), Variant());
		EXPECT_FALSE(valid);
		EXPECT_EQ(iter, Variant("kept"));
	}
}

TEST_F(VariantIterTest, ContainersMayChangeDuringTheLoop) {
	Array array = { 1, 2 };
	Variant v = array;
	Variant iter;
	bool valid = false;
	ASSERT_TRUE(v.iter_init(iter, valid));
	array.push_back(3);
	std::vector<Variant> seen = { v.iter_get(iter, valid) };
	while (v.iter_next(iter, valid)) {
		seen.push_back(v.iter_get(iter, valid));
		if (seen.size() == 2) {
			array.resize(2);
		}
	}
	EXPECT_EQ(seen, (std::vector<Variant>{ 1, 2 }));

	Dictionary dictionary;
	dictionary["a"] = 1;
	dictionary["b"] = 2;
	Variant d = dictionary;
	ASSERT_TRUE(d.iter_init(iter, valid));
	dictionary.erase("a");
	EXPECT_FALSE(d.iter_next(iter, valid));
	EXPECT_TRUE(valid);

	// A float iterator is truncated to a position.
	Variant float_iter = 1.7;
	EXPECT_TRUE(Variant(Array({ 1, 2, 3 })).iter_next(float_iter, valid));
	EXPECT_EQ(float_iter, Variant(2));
}

// A stale position is refused instead of reading past the elements.
TEST_F(VariantIterTest, GetAtAPositionTheContainerNoLongerHasIsRefused) {
	bool valid = true;
	EXPECT_EQ(Variant(Array({ 1 })).iter_get(5, valid), Variant());
	EXPECT_FALSE(valid);
	valid = true;
	EXPECT_EQ(Variant(PackedInt32Array({ 1 })).iter_get(-1, valid), Variant());
	EXPECT_FALSE(valid);
	valid = false;
	EXPECT_EQ(Variant(String("ab")).iter_get(9, valid), Variant(String()));
	EXPECT_TRUE(valid);
}

// Scripts implement the protocol through _iter_init, _iter_next, _iter_get.
class CountingNode : public Object {
	VNCLASS(CountingNode, Object);

public:
	enum Mode {
		COUNT,
		NO_METHODS,
		EMPTY,
		CLEAR_ON_NEXT,
	};
	Mode mode = COUNT;
	int64_t limit = 3;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		if (mode == NO_METHODS || p_argcount != 1) {
			return Object::callp(p_method, p_args, p_argcount, r_error);
		}
		r_error.error = Callable::CallError::CALL_OK;
		if (p_method == StringName("_iter_get")) {
			return int64_t(*p_args[0]) * 10;
		}
		Array ref = *p_args[0];
		if (p_method == StringName("_iter_init")) {
			ref[0] = 0;
			return mode != EMPTY;
		}
		if (p_method == StringName("_iter_next")) {
			if (mode == CLEAR_ON_NEXT) {
				ref.clear();
				return true;
			}
			ref[0] = int64_t(ref[0]) + 1;
			return int64_t(ref[0]) < limit;
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

TEST_F(VariantIterTest, ObjectsIterateThroughTheirScript) {
	CountingNode *node = memnew(CountingNode);
	const Variant v = node;
	expect_sequence(v, { 0, 10, 20 });

	node->mode = CountingNode::EMPTY;
	expect_sequence(v, {});

	node->mode = CountingNode::NO_METHODS;
	bool valid = true;
	iterate(v, &valid);
	EXPECT_FALSE(valid);

	node->mode = CountingNode::CLEAR_ON_NEXT;
	Variant iter = 0;
	EXPECT_FALSE(v.iter_next(iter, valid));
	EXPECT_FALSE(valid);
	EXPECT_EQ(iter, Variant(0));

	memdelete(node);
	node = nullptr;
	valid = true;
	EXPECT_FALSE(v.iter_init(iter, valid));
	EXPECT_FALSE(valid);
}

// --- Duplication ---------------------------------------------------------------------------

TEST_F(VariantIterTest, DuplicationShallowAndDeep) {
	Array inner = { 1 };
	Array outer = { inner };
	const Variant v = outer;

	const Array shallow = v.duplicate(false);
	EXPECT_FALSE(shallow.is_shared_with(outer));
	EXPECT_TRUE(Array(shallow[0]).is_shared_with(inner));

	const Array deep = v.duplicate(true);
	EXPECT_FALSE(Array(deep[0]).is_shared_with(inner));
	EXPECT_EQ(Array(deep[0]), inner);

	Array typed;
	typed.set_typed(Variant::INT, StringName(), Variant());
	typed.push_back(4);
	typed.make_read_only();
	const Array copy = Variant(typed).duplicate(false);
	EXPECT_FALSE(copy.is_read_only());
	EXPECT_EQ(copy.get_typed_builtin(), uint32_t(Variant::INT));

	Dictionary keyed;
	keyed[Array({ 1 })] = "v";
	keyed["z"] = 2;
	const Dictionary deep_keyed = Variant(keyed).duplicate(true);
	EXPECT_EQ(deep_keyed.keys(), keyed.keys());
	EXPECT_FALSE(Array(deep_keyed.keys()[0]).is_shared_with(Array(keyed.keys()[0])));
}

TEST_F(VariantIterTest, DuplicatedPackedArraysNoLongerShareWrites) {
	Variant packed = PackedInt32Array({ 1, 2 });
	Variant alias = packed;
	Variant copy = packed.duplicate();
	bool valid = false;
	copy.set(0, 10, &valid);
	ASSERT_TRUE(valid);
	EXPECT_EQ(packed.get(0), Variant(1));
	alias.set(1, 20, &valid);
	EXPECT_EQ(packed.get(1), Variant(20));
	EXPECT_EQ(copy.get(1), Variant(2));

	const Variant plain[] = { 5, String("s"), Callable(ObjectID(uint64_t(3)), "m") };
	for (const Variant &value : plain) {
		EXPECT_EQ(value.duplicate(true), value);
	}
}

TEST_F(VariantIterTest, ASelfContainingArrayIsCopiedToTheDepthLimit) {
	Array array;
	array.push_back(Variant());
	array[0] = array;
	ErrorCapture capture;
	Array copy = Variant(array).duplicate(true);
	int depth = 0;
	while (copy.size() == 1) {
		copy = copy[0];
		depth++;
	}
	EXPECT_EQ(depth, 101);
	EXPECT_TRUE(copy.is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Max recursion reached");
	array.clear(); // breaks the cycle
}

} // namespace test_variant_setget_iter
