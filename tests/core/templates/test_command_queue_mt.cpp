#include "core/templates/command_queue_mt.h"

#include "core/string/ustring.h"
#include "core/templates/vector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace test_command_queue_mt {

// A target that logs each call, so order and argument copies show.
struct Target {
	CommandQueueMT *queue = nullptr;
	std::vector<std::string> log;
	std::atomic<int> slow_started{0};

	void note(const String &p_text) { log.push_back(p_text.utf8().get_data()); }
	void note_sum(int p_a, const Vector<int> &p_values) {
		int sum = p_a;
		for (int v : p_values) {
			sum += v;
		}
		log.push_back("sum " + std::to_string(sum));
	}
	void push_from_inside(const String &p_text) {
		log.push_back("outer");
		queue->push_command(this, &Target::note, p_text);
	}
	void flush_from_inside() {
		queue->flush_command_queue();
		log.push_back("nested flush returned");
	}
	int twice(int p_value) const { return p_value * 2; }
	String tag(int p_value) { return String::itos(p_value); }
	void slow() {
		slow_started = 1;
		std::this_thread::sleep_for(std::chrono::milliseconds(50));
		log.push_back("slow done");
	}
};

TEST(CommandQueueMTTest, RecordsRunInPushOrderWithCopiedArguments) {
	CommandQueueMT queue;
	Target target;
	target.queue = &queue;
	{
		String text = "first";
		Vector<int> values = {1, 2, 3};
		queue.push_command(&target, &Target::note, text);
		queue.push_command(&target, &Target::note_sum, 4, values);
		// The caller's values change after the push; the records hold copies.
		text = "changed";
		values.write[0] = 100;
	}
	queue.push_command(&target, &Target::push_from_inside, String("pushed inside"));
	queue.push_command(&target, &Target::note, String("last before"));
	EXPECT_TRUE(queue.is_pending());
	EXPECT_TRUE(target.log.empty());
	queue.flush_command_queue();
	// The record pushed while the flush ran joins the same pass, at the end.
	EXPECT_EQ(target.log, (std::vector<std::string>{"first", "sum 10", "outer", "last before", "pushed inside"}));
	EXPECT_FALSE(queue.is_pending());
	EXPECT_EQ(queue.get_used_bytes(), 0u);
}

TEST(CommandQueueMTTest, FlushFromInsideARecordReturnsAtOnce) {
	CommandQueueMT queue;
	Target target;
	target.queue = &queue;
	queue.push_command(&target, &Target::flush_from_inside);
	queue.push_command(&target, &Target::note, String("after"));
	queue.flush_command_queue();
	EXPECT_EQ(target.log, (std::vector<std::string>{"nested flush returned", "after"}));
}

TEST(CommandQueueMTTest, EmptyFlushClearsPendingAndKeepsCapacity) {
	CommandQueueMT queue;
	queue.reserve(65536);
	Target target;
	for (int i = 0; i < 3000; i++) {
		queue.push_command(&target, &Target::note, String("x"));
	}
	const uint32_t grown = queue.get_capacity();
	EXPECT_GT(grown, 65536u);
	queue.flush_command_queue();
	queue.flush_command_queue();
	EXPECT_FALSE(queue.is_pending());
	EXPECT_EQ(queue.get_capacity(), grown);
	EXPECT_EQ(target.log.size(), 3000u);
}

TEST(CommandQueueMTTest, GrowthFollowsTheRuleAndRefusesToPassTheByteCount) {
	const struct {
		uint32_t capacity;
		uint64_t needed;
		bool fits;
		uint32_t grown;
	} cases[] = {
	    {0, 1, true, 2},
	    {0, 40, true, 40},
	    {65536, 65600, true, 65536 + 32768},
	    {65536, 200000, true, 200000},
	    {3, 4, true, 5},
	    // Growth past the count is clamped while the need still fits.
	    {0xC0000000u, 0xC0000010ull, true, 0xFFFFFFFFu},
	    {0xFFFFFF00u, 0xFFFFFFFFull, true, 0xFFFFFFFFu},
	    // A wrapping count would hand out a small buffer here.
	    {0xFFFFFF00u, 0x100000000ull, false, 0},
	    {0xFFFFFFFFu, 0x100000010ull, false, 0},
	};
	for (const auto &c : cases) {
		uint32_t grown = 0;
		EXPECT_EQ(CommandQueueMT::compute_grown_capacity(c.capacity, c.needed, grown), c.fits) << c.capacity << " " << c.needed;
		if (c.fits) {
			EXPECT_EQ(grown, c.grown) << c.capacity << " " << c.needed;
		}
	}
}

TEST(CommandQueueMTTest, BlockedPushersEachGetTheirOwnResult) {
	CommandQueueMT queue;
	Target target;
	std::atomic<int> started{0};
	std::atomic<int> done{0};
	int results[2] = {-1, -1};
	String tags[2];
	std::thread a([&] {
		started++;
		queue.push_command_with_result(&target, &Target::twice, &results[0], 21);
		done++;
	});
	std::thread b([&] {
		started++;
		queue.push_command_with_result(&target, &Target::tag, &tags[0], 7);
		queue.push_command_with_result(&target, &Target::twice, &results[1], 50);
		done++;
	});
	// This thread flushes until both pushers are through.
	while (done < 2) {
		queue.flush_command_queue();
		std::this_thread::yield();
	}
	a.join();
	b.join();
	EXPECT_EQ(results[0], 42);
	EXPECT_EQ(results[1], 100);
	EXPECT_EQ(tags[0], "7");
	queue.flush_command_queue();
	// Every waiter released: the tickets start again from 0.
	EXPECT_EQ(queue.get_sync_ticket_count(), 0u);
	EXPECT_EQ(queue.get_sync_done_count(), 0u);
}

TEST(CommandQueueMTTest, SecondFlusherReturnsOnlyAfterTheRunningFlushCoveredItsRecords) {
	CommandQueueMT queue;
	Target target;
	queue.push_command(&target, &Target::slow);
	queue.push_command(&target, &Target::note, String("queued before"));
	std::thread first([&] { queue.flush_command_queue(); });
	while (target.slow_started == 0) {
		std::this_thread::yield();
	}
	// The first thread is inside the flush now: this one must wait for it.
	queue.flush_command_queue();
	ASSERT_GE(target.log.size(), 2u);
	EXPECT_EQ(target.log[0], "slow done");
	EXPECT_EQ(target.log[1], "queued before");
	first.join();
}

TEST(CommandQueueMTTest, WaitingPushReturnsAfterItsRecordRan) {
	CommandQueueMT queue;
	Target target;
	std::atomic<bool> stop{false};
	std::thread flusher([&] {
		while (!stop) {
			queue.flush_command_queue_if_pending();
			std::this_thread::yield();
		}
	});
	for (int i = 0; i < 200; i++) {
		queue.push_command(&target, &Target::note, String("n"));
		queue.wait_for_drain();
		// The drain record ran after the note: the log is complete here.
		ASSERT_EQ(target.log.size(), size_t(i + 1));
	}
	stop = true;
	flusher.join();
}

} // namespace test_command_queue_mt
