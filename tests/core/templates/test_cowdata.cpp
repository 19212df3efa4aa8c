#include "core/templates/cowdata.h"
#include "core/templates/vector.h"

#include "core/string/ustring.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <thread>

// Element with observable construction and destruction, to check that every
// live element is destroyed exactly once whatever path the array takes.
struct Counted {
	static inline int64_t live = 0;
	int value = -1;
	Counted() { live++; }
	Counted(int p_v) :
			value(p_v) { live++; }
	Counted(const Counted &p_o) :
			value(p_o.value) { live++; }
	Counted &operator=(const Counted &) = default;
	~Counted() { live--; }
	bool operator==(const Counted &p_o) const { return value == p_o.value; }
};

TEST(CowDataTest, GrowthFollowsTheHalfRule) {
	struct Case {
		int64_t reserve_first, from, to;
		uint64_t capacity;
	};
	const Case cases[] = {
		{ 0, 0, 1, 2 }, // first block: at least 2 slots
		{ 0, 0, 9, 9 }, // first block: exactly what is needed
		{ 4, 4, 5, 6 }, // 4 grows by half
		{ 4, 4, 7, 7 }, // more than half: exactly what is needed
		{ 5, 5, 6, 8 }, // half rounded up
		{ 2, 2, 3, 3 },
	};
	for (const Case &c : cases) {
		CowData<int> d;
		if (c.reserve_first) {
			d.reserve(c.reserve_first);
		}
		d.resize(c.from);
		d.resize(c.to);
		EXPECT_EQ(d.capacity(), c.capacity) << c.from << " -> " << c.to;
		EXPECT_EQ(d.size(), c.to);
	}
}

TEST(CowDataTest, AppendUnfilledDoublesAndUnshares) {
	struct Case {
		int64_t reserve_first, from;
		uint64_t count, capacity;
	};
	const Case cases[] = {
		{ 0, 0, 1, 2 }, // first block: at least 2 slots
		{ 0, 0, 9, 9 }, // first block: exactly what is needed
		{ 4, 4, 1, 8 }, // full: doubles
		{ 4, 4, 9, 13 }, // more than double: exactly what is needed
		{ 8, 3, 5, 8 }, // room left: the block stays
	};
	for (const Case &c : cases) {
		CowData<int> d;
		if (c.reserve_first) {
			d.reserve(c.reserve_first);
		}
		d.resize(c.from);
		int *added = d.append_unfilled(c.count);
		EXPECT_EQ(added, d.ptr() + c.from) << c.from << " + " << c.count;
		EXPECT_EQ(d.capacity(), c.capacity) << c.from << " + " << c.count;
		EXPECT_EQ(d.size(), int64_t(c.from + c.count));
	}

	// A shared block is copied first; the other holder keeps its elements.
	CowData<int> a;
	a.resize(3);
	a.ptrw()[2] = 7;
	CowData<int> b(a);
	b.append_unfilled(2)[0] = 9;
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(a.refcount(), 1u);
	EXPECT_EQ(b.size(), 5);
	EXPECT_EQ(b.get(2), 7);
	EXPECT_EQ(b.get(3), 9);
}

TEST(CowDataTest, ShrinkReallocatesOnlyBelowAQuarter) {
	struct Case {
		int64_t to;
		uint64_t capacity;
	};
	const Case cases[] = { { 25, 100 }, { 24, 36 }, { 1, 2 }, { 0, 0 } };
	for (const Case &c : cases) {
		CowData<int> d;
		d.reserve(100);
		d.resize(100);
		d.resize(c.to);
		EXPECT_EQ(d.capacity(), c.capacity) << c.to;
		EXPECT_EQ(d.size(), c.to);
	}
}

TEST(CowDataTest, NewElementsAreZeroOrDefault) {
	CowData<uint64_t> ints;
	ints.resize(3);
	ints.ptrw()[1] = 77;
	ints.resize(1);
	ints.resize(5); // slots reused after a shrink are zeroed again
	for (int64_t i = 0; i < 5; i++) {
		EXPECT_EQ(ints.get(i), 0u) << i;
	}

	CowData<String> strs;
	strs.resize(4);
	for (int64_t i = 0; i < 4; i++) {
		EXPECT_TRUE(strs.get(i).is_empty());
	}
}

TEST(CowDataTest, ResizeOfSharedArray) {
	CowData<int> a;
	a.resize(3);
	a.ptrw()[0] = 9;
	CowData<int> b = a;
	EXPECT_EQ(a.refcount(), 2u);

	b.resize(3); // same size: still shared
	EXPECT_EQ(a.ptr(), b.ptr());

	b.resize(0); // drops only b's reference
	EXPECT_EQ(b.ptr(), nullptr);
	EXPECT_EQ(a.refcount(), 1u);
	EXPECT_EQ(a.get(0), 9);

	CowData<int> c = a;
	c.resize(5); // growing a shared block copies it
	EXPECT_NE(c.ptr(), a.ptr());
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(c.get(0), 9);
	EXPECT_EQ(c.get(4), 0);

	CowData<int> d = a;
	d.resize(1); // shrinking a shared block copies the front
	EXPECT_EQ(a.size(), 3);
	EXPECT_EQ(d.size(), 1);
	EXPECT_EQ(d.get(0), 9);
}

TEST(CowDataTest, NegativeResizeIsRejected) {
	ErrorCapture capture;
	CowData<int> d;
	d.resize(2);
	EXPECT_EQ(d.resize(-1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(d.size(), 2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "resize");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER");
}

TEST(CowDataTest, WritingOneCopyLeavesTheOtherAlone) {
	CowData<int> a;
	a.reserve(10);
	a.resize(4);
	CowData<int> b = a;
	b.set(2, 42);
	EXPECT_EQ(a.get(2), 0);
	EXPECT_EQ(b.get(2), 42);
	EXPECT_EQ(b.capacity(), 10u); // the private copy keeps the capacity
	EXPECT_EQ(a.refcount(), 1u);
	EXPECT_EQ(b.refcount(), 1u);

	CowData<int> c = a;
	c.ptrw()[0] = 5;
	EXPECT_EQ(a.get(0), 0);
}

TEST(CowDataTest, ReserveGrowsByTheRuleAndNeverShrinks) {
	CowData<int> d;
	d.reserve(4);
	EXPECT_EQ(d.capacity(), 4u);
	EXPECT_EQ(d.size(), 0);
	d.reserve(5); // just above: the grown capacity, not 5
	EXPECT_EQ(d.capacity(), 6u);
	d.resize(6);
	EXPECT_EQ(d.reserve(2), OK);
	EXPECT_EQ(d.capacity(), 6u);
	EXPECT_EQ(d.size(), 6);

	CowData<int> shared = d;
	shared.reserve(20);
	EXPECT_NE(shared.ptr(), d.ptr());
	EXPECT_EQ(shared.size(), 6);
	EXPECT_EQ(d.capacity(), 6u);
}

TEST(CowDataTest, InsertPositions) {
	CowData<int> d;
	EXPECT_EQ(d.insert(0, 1), OK);
	EXPECT_EQ(d.capacity(), 2u);
	EXPECT_EQ(d.size(), 1);
	d.insert(1, 3); // at the size: appends
	d.insert(1, 2);
	d.insert(0, 0);
	ASSERT_EQ(d.size(), 4);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(d.get(i), i);
	}

	CowData<int> shared = d;
	shared.insert(2, 9);
	EXPECT_EQ(d.size(), 4);
	const int expected[] = { 0, 1, 9, 2, 3 };
	for (int i = 0; i < 5; i++) {
		EXPECT_EQ(shared.get(i), expected[i]);
	}

	ErrorCapture capture;
	EXPECT_EQ(d.insert(5, 7), ERR_INVALID_PARAMETER);
	EXPECT_EQ(d.insert(-1, 7), ERR_INVALID_PARAMETER);
	EXPECT_EQ(d.size(), 4);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "insert");
	EXPECT_EQ(capture.reports[0].error, "Index p_pos = 5 is out of bounds (new_size = 5).");
	EXPECT_EQ(capture.reports[1].error, "Index p_pos = -1 is out of bounds (new_size = 5).");
}

TEST(CowDataTest, InsertingAnElementOfTheSameArray) {
	CowData<String> d;
	d.insert(0, String("a"));
	d.insert(1, String("b")); // capacity 2 now full
	d.insert(0, d.get(1)); // the source is read before the block moves
	ASSERT_EQ(d.size(), 3);
	EXPECT_EQ(d.get(0), "b");
	EXPECT_EQ(d.get(1), "a");
	EXPECT_EQ(d.get(2), "b");
}

TEST(CowDataTest, RemoveAt) {
	CowData<int> d = { 0, 1, 2, 3 };
	EXPECT_EQ(d.capacity(), 4u); // a brace list allocates exactly
	CowData<int> shared = d;
	shared.remove_at(1);
	EXPECT_EQ(d.size(), 4);
	ASSERT_EQ(shared.size(), 3);
	EXPECT_EQ(shared.get(0), 0);
	EXPECT_EQ(shared.get(1), 2);
	EXPECT_EQ(shared.get(2), 3);

	d.remove_at(3);
	d.remove_at(0);
	ASSERT_EQ(d.size(), 2);
	EXPECT_EQ(d.get(0), 1);
	EXPECT_EQ(d.get(1), 2);

	ErrorCapture capture;
	d.remove_at(2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Index p_index = 2 is out of bounds (prev_size = 2).");
	EXPECT_EQ(d.size(), 2);

	CowData<int> one = { 5 };
	one.remove_at(0);
	EXPECT_EQ(one.ptr(), nullptr);
}

TEST(CowDataTest, RemovingFromABigArrayShrinksIt) {
	CowData<int> d;
	d.resize(16);
	for (int i = 0; i < 13; i++) {
		d.remove_at(0);
	}
	EXPECT_EQ(d.size(), 3);
	EXPECT_EQ(d.capacity(), 5u); // 3 < 16 / 4, so 3 + 2
}

TEST(CowDataTest, SetOutsideReportsAndWritesNothing) {
	ErrorCapture capture;
	CowData<int> d = { 1, 2 };
	d.set(2, 5);
	d.set(-1, 5);
	EXPECT_EQ(d.get(0), 1);
	EXPECT_EQ(d.get(1), 2);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Index p_index = 2 is out of bounds (size() = 2).");
	EXPECT_EQ(capture.reports[0].function, "set");
}

TEST(CowDataTest, EveryElementIsDestroyedOnce) {
	Counted::live = 0;
	{
		CowData<Counted> d;
		d.resize(5);
		CowData<Counted> copy = d;
		copy.set(0, Counted(1)); // copy-on-write duplicates all five
		EXPECT_EQ(Counted::live, 10);
		copy.insert(2, Counted(3));
		copy.remove_at(4);
		d.resize(2);
		EXPECT_EQ(Counted::live, 2 + 5);
		CowData<Counted> moved = std::move(copy);
		EXPECT_EQ(copy.ptr(), nullptr);
		d = moved;
		EXPECT_EQ(Counted::live, 5);
	}
	EXPECT_EQ(Counted::live, 0);
}

TEST(CowDataTest, CopiesOnManyThreadsKeepTheCountRight) {
	CowData<int> source = { 1, 2, 3 };
	std::vector<std::thread> threads;
	for (int t = 0; t < 4; t++) {
		threads.emplace_back([&source, t] {
			for (int i = 0; i < 2000; i++) {
				CowData<int> mine = source;
				if (i % 7 == 0) {
					mine.set(0, t); // private copy, never seen by source
				}
			}
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(source.refcount(), 1u);
	EXPECT_EQ(source.get(0), 1);
}

TEST(CowDataTest, FindCountAndRfind) {
	CowData<int> d = { 4, 5, 4, 6 };
	EXPECT_EQ(d.find(4), 0);
	EXPECT_EQ(d.find(4, 1), 2);
	EXPECT_EQ(d.find(7), -1);
	EXPECT_EQ(d.rfind(4), 2);
	EXPECT_EQ(d.rfind(4, 1), 0);
	EXPECT_EQ(d.count(4), 2);
}

TEST(CowDataDeathTest, FatalPaths) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	CowData<int> d = { 1, 2, 3 };
	EXPECT_DEATH((void)d.get(3), "FATAL: Index p_index = 3 is out of bounds \\(size\\(\\) = 3\\)\\.");
	Vector<int> v = { 1 };
	EXPECT_DEATH(v.write[1] = 0, "FATAL: Index p_index = 1 is out of bounds \\(\\(\\(Vector<T> \\*\\)\\(this\\)\\)->_cowdata.size\\(\\) = 1\\)\\.");
	// More than the address space: the allocation fails, and so does the array.
	EXPECT_DEATH(d.resize(INT64_MAX / 2), "FATAL: Condition \"err\" is true\\.");
}
