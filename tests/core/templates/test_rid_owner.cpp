#include "core/templates/rid_owner.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace test_rid_owner {

// Counts live instances, so tests see when the pool constructs and destroys
// (atomic: the thread test makes and frees records on several threads).
struct Tracked {
	static inline std::atomic<int> live{0};
	int value = 0;
	explicit Tracked(int p_value = 0)
	    : value(p_value) { live++; }
	~Tracked() { live--; }
};

struct LeakProbe {
	int value = 0;
};

RID stale_of(RID p_rid, int64_t p_validator_delta) {
	return RID::from_uint64(p_rid.get_id() + (uint64_t(p_validator_delta) << 32));
}

TEST(RIDOwnerTest, LiveRecordsAreFoundAndFreedRecordsAreGone) {
	RID_Owner<Tracked> owner(4);
	std::vector<RID> rids;
	for (int i = 0; i < 10; i++) {
		rids.push_back(owner.make_rid(i * 3));
	}
	EXPECT_EQ(Tracked::live, 10);
	EXPECT_EQ(owner.get_rid_count(), 10u);
	for (int i = 0; i < 10; i++) {
		ASSERT_NE(owner.get_or_null(rids[i]), nullptr);
		EXPECT_EQ(owner.get_or_null(rids[i])->value, i * 3);
		EXPECT_TRUE(owner.owns(rids[i]));
	}
	EXPECT_EQ(std::set<RID>(rids.begin(), rids.end()).size(), 10u);
	owner.free(rids[4]);
	EXPECT_EQ(Tracked::live, 9);
	EXPECT_EQ(owner.get_or_null(rids[4]), nullptr);
	EXPECT_FALSE(owner.owns(rids[4]));
	// The freed slot is reused under a new validator: the old RID stays dead.
	RID again = owner.make_rid(99);
	EXPECT_EQ(again.get_local_index(), rids[4].get_local_index());
	EXPECT_NE(again, rids[4]);
	EXPECT_EQ(owner.get_or_null(rids[4]), nullptr);
	EXPECT_EQ(owner.get_or_null(again)->value, 99);
	rids[4] = again;
	EXPECT_EQ(owner.get_owned_list().size(), 10u);
	for (RID rid : rids) {
		owner.free(rid);
	}
	EXPECT_EQ(Tracked::live, 0);
	EXPECT_EQ(owner.get_rid_count(), 0u);
}

TEST(RIDOwnerTest, ValidatorSitsInTheHighBitsAndIndexInTheLow) {
	RID_Alloc<int> pool(8);
	RID a = pool.make_rid(1);
	RID b = pool.make_rid(2);
	EXPECT_EQ(a.get_local_index(), 0u);
	EXPECT_EQ(b.get_local_index(), 1u);
	const uint32_t va = uint32_t(a.get_id() >> 32);
	const uint32_t vb = uint32_t(b.get_id() >> 32);
	EXPECT_NE(va, 0u);
	EXPECT_EQ(va & 0x80000000u, 0u);
	// Every pool draws from one counter, so validators only grow.
	EXPECT_GT(vb, va);
	RID_Alloc<double> other(8);
	RID c = other.make_rid(1.0);
	EXPECT_GT(uint32_t(c.get_id() >> 32), vb);
	EXPECT_GT(uint64_t(RID_AllocBase::_gen_id() & 0x7FFFFFFF), uint64_t(uint32_t(c.get_id() >> 32)));
	pool.free(a);
	pool.free(b);
	other.free(c);
}

// Lookups that give null without a word, and the ones that report.
TEST(RIDOwnerTest, LookupOfForeignStaleAndReservedRIDs) {
	RID_Alloc<int> pool(4);
	RID live = pool.make_rid(7);
	RID reserved = pool.allocate_rid();
	struct Case {
		const char *name;
		RID rid;
		std::vector<std::string> messages;
	};
	const Case cases[] = {
	    {"empty", RID(), {}},
	    {"index beyond the pool", RID::from_uint64((uint64_t(5) << 32) | 4), {}},
	    {"stale validator", stale_of(live, 1), {}},
	    {"free slot", RID::from_uint64((uint64_t(5) << 32) | 3), {}},
	    {"reserved, not initialised", reserved, {"Attempting to use an uninitialized RID"}},
	    {"stale RID of a reserved slot", stale_of(reserved, -1), {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		EXPECT_EQ(pool.get_or_null(c.rid), nullptr);
		ASSERT_EQ(capture.count(), c.messages.size());
		for (size_t i = 0; i < c.messages.size(); i++) {
			EXPECT_EQ(capture.reports[i].error, "Method/function failed. Returning: nullptr");
			EXPECT_EQ(capture.reports[i].message, c.messages[i]);
		}
	}
	// Reserved slots are owned all the same, and owns never reports.
	ErrorCapture capture;
	EXPECT_TRUE(pool.owns(reserved));
	EXPECT_TRUE(pool.owns(live));
	EXPECT_FALSE(pool.owns(stale_of(live, 1)));
	EXPECT_FALSE(pool.owns(RID()));
	EXPECT_FALSE(pool.owns(RID::from_uint64((uint64_t(5) << 32) | 1000)));
	EXPECT_EQ(capture.count(), 0u);
	pool.initialize_rid(reserved, 8);
	EXPECT_EQ(*pool.get_or_null(reserved), 8);
	pool.free(live);
	pool.free(reserved);
}

TEST(RIDOwnerTest, InitialisingTwiceOrTheWrongRIDStoresNothing) {
	RID_Owner<Tracked> owner(4);
	RID reserved = owner.allocate_rid();
	RID live = owner.make_rid(1);
	struct Case {
		const char *name;
		RID rid;
		const char *message;
	};
	const Case cases[] = {
	    {"already initialised", live, "Initializing already initialized RID"},
	    {"wrong validator", stale_of(reserved, 1), "Attempting to initialize the wrong RID"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		const int before = Tracked::live;
		ErrorCapture capture;
		owner.initialize_rid(c.rid, 50);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(capture.reports[1].error, "Parameter \"mem\" is null.");
		EXPECT_EQ(Tracked::live, before);
	}
	EXPECT_EQ(owner.get_or_null(live)->value, 1);
	owner.initialize_rid(reserved, 2);
	EXPECT_EQ(owner.get_or_null(reserved)->value, 2);
	owner.free(live);
	owner.free(reserved);
	EXPECT_EQ(Tracked::live, 0);
}

TEST(RIDOwnerTest, RefusedFreesChangeNothing) {
	RID_Owner<Tracked> owner(4);
	RID live = owner.make_rid(5);
	RID reserved = owner.allocate_rid();
	RID freed = owner.make_rid(6);
	owner.free(freed);
	struct Case {
		const char *name;
		RID rid;
		const char *message;
	};
	const Case cases[] = {
	    {"double free", freed, "Attempted to free an uninitialized or invalid RID"},
	    {"reserved, not initialised", reserved, "Attempted to free an uninitialized or invalid RID"},
	    {"index beyond the pool", RID::from_uint64((uint64_t(3) << 32) | 64), ""},
	    {"live slot, other validator", stale_of(live, 2), ""},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		ErrorCapture capture;
		owner.free(c.rid);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(owner.get_rid_count(), 2u);
		EXPECT_EQ(Tracked::live, 1);
	}
	EXPECT_EQ(owner.get_or_null(live)->value, 5);
	owner.initialize_rid(reserved, 1);
	owner.free(reserved);
	owner.free(live);
}

TEST(RIDOwnerTest, SingleThreadedPoolGrowsOneChunkAtATime) {
	RID_Alloc<int> pool(3);
	EXPECT_FALSE(pool.has_tables());
	std::vector<RID> rids;
	for (int i = 0; i < 7; i++) {
		rids.push_back(pool.make_rid(i));
		EXPECT_EQ(pool.get_chunk_count(), uint32_t(i / 3 + 1));
	}
	for (int i = 0; i < 7; i++) {
		EXPECT_EQ(*pool.get_or_null(rids[i]), i);
	}
	for (RID rid : rids) {
		pool.free(rid);
	}
	EXPECT_EQ(pool.get_chunk_count(), 3u);
}

TEST(RIDOwnerTest, ThreadSafePoolRefusesBeyondItsChunkLimit) {
	struct Case {
		const char *description;
		const char *message;
	};
	const Case cases[] = {
	    {nullptr, "Element limit reached."},
	    {"Texture", "Element limit for RID of type 'Texture' reached."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.message);
		RID_Alloc<int, true> pool(2, 3);
		EXPECT_TRUE(pool.has_tables());
		EXPECT_EQ(pool.get_chunk_count(), 0u);
		if (c.description) {
			pool.set_description(c.description);
		}
		std::vector<RID> rids;
		for (int i = 0; i < 6; i++) {
			rids.push_back(pool.make_rid(i));
			ASSERT_TRUE(rids.back().is_valid());
		}
		ErrorCapture capture;
		EXPECT_TRUE(pool.make_rid(6).is_null());
		EXPECT_TRUE(pool.allocate_rid().is_null());
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: RID()");
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(pool.get_rid_count(), 6u);
		// A freed slot makes room again.
		pool.free(rids[2]);
		RID again = pool.make_rid(20);
		EXPECT_TRUE(again.is_valid());
		EXPECT_EQ(*pool.get_or_null(again), 20);
		rids[2] = again;
		for (RID rid : rids) {
			pool.free(rid);
		}
	}
}

TEST(RIDOwnerTest, LeakAtDestructionIsPrintedWithAReadableTypeName) {
	struct Case {
		const char *description;
		std::string line;
	};
	const Case cases[] = {
	    {nullptr, "ERROR: 3 RID allocations of type 'test_rid_owner::LeakProbe' were leaked at exit."},
	    {"Mesh", "ERROR: 3 RID allocations of type 'Mesh' were leaked at exit."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.line);
		PrintLineCapture lines;
		{
			RID_Alloc<LeakProbe> pool(4);
			if (c.description) {
				pool.set_description(c.description);
			}
			pool.make_rid();
			pool.make_rid();
			RID gone = pool.make_rid();
			pool.free(gone);
			// A reserved slot counts as leaked but holds no record to destroy.
			pool.allocate_rid();
			pool.free(pool.make_rid());
		}
		ASSERT_EQ(lines.lines.size(), 1u);
		EXPECT_TRUE(lines.lines[0].error);
		EXPECT_EQ(lines.lines[0].text, c.line);
	}
	// A pool left empty says nothing; destroyed records are destroyed once.
	PrintLineCapture lines;
	{
		RID_Owner<Tracked> owner(2);
		owner.make_rid(1);
		owner.make_rid(2);
		owner.make_rid(3);
		EXPECT_EQ(Tracked::live, 3);
		RID_Owner<Tracked> empty(2);
		empty.free(empty.make_rid(4));
	}
	EXPECT_EQ(Tracked::live, 0);
	ASSERT_EQ(lines.lines.size(), 1u);
	EXPECT_EQ(lines.lines[0].text, "ERROR: 3 RID allocations of type 'test_rid_owner::Tracked' were leaked at exit.");
}

TEST(RIDOwnerTest, PointerOwnerNeverDeletesTheObjects) {
	int a = 1, b = 2;
	RID rid;
	{
		RID_PtrOwner<int> owner(4);
		rid = owner.make_rid(&a);
		EXPECT_EQ(owner.get_or_null(rid), &a);
		owner.replace(rid, &b);
		EXPECT_EQ(owner.get_or_null(rid), &b);
		RID reserved = owner.allocate_rid();
		owner.initialize_rid(reserved, &a);
		EXPECT_EQ(owner.get_or_null(reserved), &a);
		ErrorCapture capture;
		owner.replace(stale_of(rid, 1), &a);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Parameter \"ptr\" is null.");
		EXPECT_EQ(owner.get_or_null(rid), &b);
		owner.free(rid);
		owner.free(reserved);
		EXPECT_EQ(owner.get_or_null(rid), nullptr);
	}
	EXPECT_EQ(a + b, 3);
}

TEST(RIDOwnerTest, ThreadSafePoolServesManyThreadsAtOnce) {
	RID_Owner<Tracked, true> owner(64, 256);
	constexpr int THREADS = 4;
	constexpr int ROUNDS = 2000;
	std::atomic<int> failures{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&, t]() {
			std::vector<RID> mine;
			for (int i = 0; i < ROUNDS; i++) {
				mine.push_back(owner.make_rid(t * ROUNDS + i));
				if (i % 3 == 2) {
					RID drop = mine[mine.size() - 2];
					owner.free(drop);
					mine.erase(mine.end() - 2);
					if (owner.get_or_null(drop) != nullptr) {
						failures++;
					}
				}
			}
			for (RID rid : mine) {
				const Tracked *record = owner.get_or_null(rid);
				if (record == nullptr || record->value / ROUNDS != t) {
					failures++;
				}
			}
			for (RID rid : mine) {
				owner.free(rid);
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(failures.load(), 0);
	EXPECT_EQ(owner.get_rid_count(), 0u);
	EXPECT_EQ(Tracked::live, 0);
}

} // namespace test_rid_owner
