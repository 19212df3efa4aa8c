#include "core/templates/vector.h"

#include "core/string/ustring.h"

#include <gtest/gtest.h>

static Vector<int> make_range(int p_n) {
	Vector<int> v;
	for (int i = 0; i < p_n; i++) {
		v.push_back(i);
	}
	return v;
}

TEST(VectorTest, IsOnePointer) {
	EXPECT_EQ(sizeof(Vector<String>), sizeof(void *));
}

TEST(VectorTest, WriteProxyCopiesSharedBlockFirst) {
	Vector<int> a = make_range(3);
	Vector<int> b = a;
	b.write[1] = 10;
	EXPECT_EQ(a[1], 1);
	EXPECT_EQ(b[1], 10);
}

TEST(VectorTest, AppendArrayToItself) {
	Vector<int> a = make_range(3);
	a.append_array(a);
	ASSERT_EQ(a.size(), 6);
	for (int i = 0; i < 6; i++) {
		EXPECT_EQ(a[i], i % 3);
	}
	Vector<int> empty;
	empty.append_array(a);
	EXPECT_EQ(empty.ptr(), a.ptr()); // nothing to append to: shares
}

TEST(VectorTest, SliceBounds) {
	const Vector<int> v = make_range(5);
	struct Case {
		int64_t begin, end;
		std::vector<int> expected;
	};
	const Case cases[] = {
		{ 1, 3, { 1, 2 } },
		{ -2, INT64_MAX, { 3, 4 } },
		{ 0, -1, { 0, 1, 2, 3 } },
		{ 3, 1, {} },
		{ -99, 99, { 0, 1, 2, 3, 4 } },
	};
	for (const Case &c : cases) {
		Vector<int> s = v.slice(c.begin, c.end);
		ASSERT_EQ(size_t(s.size()), c.expected.size()) << c.begin << "," << c.end;
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(s[i], c.expected[i]);
		}
	}
	EXPECT_EQ(v.slice(0).ptr(), v.ptr());
}

TEST(VectorTest, EraseReverseAndCompare) {
	Vector<String> v = { String("a"), String("b"), String("a") };
	EXPECT_TRUE(v.erase(String("a")));
	EXPECT_FALSE(v.erase(String("z")));
	ASSERT_EQ(v.size(), 2);
	EXPECT_EQ(v[0], "b");
	v.reverse();
	EXPECT_EQ(v[0], "a");
	Vector<String> w = { String("a"), String("b") };
	EXPECT_TRUE(v == w);
	w.set(1, String("c"));
	EXPECT_FALSE(v == w);
	EXPECT_TRUE(v.has(String("b")));

	int sum = 0;
	for (int x : make_range(4)) {
		sum += x;
	}
	EXPECT_EQ(sum, 6);
}

TEST(VectorTest, FillAndInsert) {
	Vector<int> v;
	v.resize(3);
	v.fill(7);
	v.insert(0, 1);
	ASSERT_EQ(v.size(), 4);
	EXPECT_EQ(v[0], 1);
	EXPECT_EQ(v[3], 7);
	EXPECT_EQ(v.count(7), 3);
}
