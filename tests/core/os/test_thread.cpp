#include "core/os/thread.h"

#include "core/os/semaphore.h"
#include "core/string/ustring.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <thread>
#include <vector>

namespace {

struct Probe {
	std::atomic<int> runs{0};
	std::atomic<Thread::ID> seen_id{0};
	std::atomic<bool> seen_main{true};
	Semaphore release; // the callback blocks on it when asked to
	bool block = false;
};

void record_callback(void *p_ud) {
	Probe *probe = static_cast<Probe *>(p_ud);
	probe->seen_id = Thread::get_caller_id();
	probe->seen_main = Thread::is_main_thread();
	if (probe->block) {
		probe->release.wait();
	}
	probe->runs++;
}

} // namespace

TEST(ThreadTest, StartRunsCallbackUnderItsOwnIdentity) {
	Thread::make_main_thread();
	Probe probe;
	Thread thread;
	EXPECT_FALSE(thread.is_started());
	Thread::ID id = thread.start(record_callback, &probe);
	EXPECT_GE(id, 2u);
	EXPECT_EQ(thread.get_id(), id);
	EXPECT_TRUE(thread.is_started());
	thread.wait_to_finish();

	EXPECT_EQ(probe.runs, 1);
	EXPECT_EQ(probe.seen_id, id);
	EXPECT_FALSE(probe.seen_main);
	EXPECT_FALSE(thread.is_started());
	EXPECT_EQ(thread.get_id(), Thread::UNASSIGNED_ID);
	EXPECT_EQ(Thread::get_caller_id(), Thread::MAIN_ID);
	EXPECT_TRUE(Thread::is_main_thread());

	// A waited-for object starts again, with a fresh identity.
	Thread::ID second = thread.start(record_callback, &probe);
	EXPECT_GT(second, id);
	thread.wait_to_finish();
	EXPECT_EQ(probe.runs, 2);
	EXPECT_EQ(probe.seen_id, second);
}

TEST(ThreadTest, IsStartedUntilWaitedForEvenAfterCallbackReturned) {
	Probe probe;
	Thread thread;
	thread.start(record_callback, &probe);
	while (probe.runs.load() == 0) {
		std::this_thread::yield();
	}
	EXPECT_TRUE(thread.is_started());
	thread.wait_to_finish();
	EXPECT_FALSE(thread.is_started());
}

TEST(ThreadTest, RestartWithoutWaitReportsAndLeavesRunningThreadAlone) {
	Probe probe;
	probe.block = true;
	Thread thread;
	Thread::ID id = thread.start(record_callback, &probe);
	{
		ErrorCapture capture;
		EXPECT_EQ(thread.start(record_callback, &probe), Thread::UNASSIGNED_ID);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"id != UNASSIGNED_ID\" is true. Returning: UNASSIGNED_ID");
		EXPECT_EQ(capture.reports[0].message, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	}
	EXPECT_EQ(thread.get_id(), id);
	probe.release.post();
	thread.wait_to_finish();
	EXPECT_EQ(probe.runs, 1);
	EXPECT_EQ(probe.seen_id, id);
}

TEST(ThreadTest, WaitMisuseIsReportedAndChangesNothing) {
	ErrorCapture capture;
	Thread never;
	never.wait_to_finish();

	Probe probe;
	Thread once;
	once.start(record_callback, &probe);
	once.wait_to_finish();
	once.wait_to_finish();

	ASSERT_EQ(capture.reports.size(), 2u);
	for (const CapturedReport &r : capture.reports) {
		EXPECT_EQ(r.error, "Condition \"id == UNASSIGNED_ID\" is true.");
		EXPECT_EQ(r.message, "Attempt of waiting to finish on a thread that was never started.");
	}
	EXPECT_EQ(probe.runs, 1);
}

namespace {
struct SelfWait {
	Thread thread;
	std::atomic<bool> returned{false};
};
} // namespace

TEST(ThreadTest, WaitingOnItselfReportsInsteadOfDeadlocking) {
	ErrorCapture capture;
	SelfWait self;
	self.thread.start([](void *p_ud) {
		SelfWait *s = static_cast<SelfWait *>(p_ud);
		s->thread.wait_to_finish();
		s->returned = true;
	},
	                  &self);
	self.thread.wait_to_finish();
	EXPECT_TRUE(self.returned);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"id == get_caller_id()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Threads can't wait to finish on themselves, another thread must wait.");
}

TEST(ThreadTest, ForeignThreadsGetStableIdentitiesNeverReused) {
	constexpr int count = 8;
	std::vector<Thread::ID> first(count), again(count);
	std::vector<std::thread> threads;
	Thread::ID before = Thread::get_caller_id();
	for (int i = 0; i < count; i++) {
		threads.emplace_back([&, i] {
			first[i] = Thread::get_caller_id();
			again[i] = Thread::get_caller_id();
		});
	}
	for (std::thread &t : threads) {
		t.join();
	}
	Probe probe;
	Thread later;
	Thread::ID after = later.start(record_callback, &probe);
	later.wait_to_finish();

	std::set<Thread::ID> ids(first.begin(), first.end());
	EXPECT_EQ(ids.size(), size_t(count));
	for (int i = 0; i < count; i++) {
		EXPECT_EQ(first[i], again[i]);
		EXPECT_GE(first[i], 2u);
		EXPECT_NE(first[i], before);
		EXPECT_NE(first[i], after);
	}
}

TEST(ThreadTest, DestroyingAnUnwaitedThreadDetachesIt) {
	Probe probe;
	probe.block = true;
	{
		Thread thread;
		thread.start(record_callback, &probe);
	}
	probe.release.post();
	while (probe.runs.load() == 0) {
		std::this_thread::yield();
	}
	EXPECT_EQ(probe.runs, 1);
}

namespace {
struct HookLog {
	std::mutex mutex;
	std::vector<std::string> events;
	void add(const std::string &p_event) {
		std::lock_guard<std::mutex> lock(mutex);
		events.push_back(p_event);
	}
};
HookLog *hook_log = nullptr;

// Restores the process-wide hooks even when a check fails.
struct InstalledHooks {
	InstalledHooks(const Thread::PlatformFunctions &p_platform, const Thread::ScriptHooks &p_script) {
		Thread::set_platform_functions(p_platform);
		Thread::set_script_hooks(p_script);
	}
	~InstalledHooks() {
		Thread::set_platform_functions({});
		Thread::set_script_hooks({});
	}
};
} // namespace

TEST(ThreadTest, HooksRunAroundTheCallbackInOrder) {
	HookLog log;
	hook_log = &log;
	Thread::PlatformFunctions platform;
	platform.set_priority = [](int32_t p_priority) { hook_log->add("priority " + std::to_string(p_priority)); };
	platform.init = [] { hook_log->add("init"); };
	platform.wrapper = [](Thread::Callback p_callback, void *p_ud) {
		hook_log->add("wrapper in");
		p_callback(p_ud);
		hook_log->add("wrapper out");
	};
	platform.term = [] { hook_log->add("term"); };
	Thread::ScriptHooks script;
	script.thread_enter = [] { hook_log->add("enter"); };
	script.thread_exit = [] { hook_log->add("exit"); };

	{
		InstalledHooks installed(platform, script);
		Thread thread;
		Thread::Settings settings;
		settings.priority = Thread::PRIORITY_HIGH;
		thread.start([](void *) { hook_log->add("callback"); }, nullptr, settings);
		thread.wait_to_finish();
	}
	hook_log = nullptr;
	const std::vector<std::string> expected = {"priority 2", "init", "enter", "wrapper in", "callback", "wrapper out", "exit", "term"};
	EXPECT_EQ(log.events, expected);
}

TEST(ThreadTest, SetNameGoesToThePlatformFunction) {
	Thread::set_platform_functions({});
	EXPECT_EQ(Thread::set_name("worker"), ERR_UNAVAILABLE);

	static String named;
	Thread::PlatformFunctions platform;
	platform.set_name = [](const String &p_name) {
		named = p_name;
		return ERR_INVALID_PARAMETER;
	};
	InstalledHooks installed(platform, {});
	EXPECT_EQ(Thread::set_name("worker"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(named, "worker");
}

TEST(ThreadTest, SemaphorePostWakesAsManyWaitersAsCounted) {
	Semaphore semaphore;
	std::atomic<int> woken{0};
	std::vector<std::thread> waiters;
	for (int i = 0; i < 3; i++) {
		waiters.emplace_back([&] {
			semaphore.wait();
			woken++;
		});
	}
	EXPECT_FALSE(semaphore.try_wait());
	semaphore.post(3);
	for (std::thread &t : waiters) {
		t.join();
	}
	EXPECT_EQ(woken, 3);
	EXPECT_FALSE(semaphore.try_wait());
	semaphore.post();
	EXPECT_TRUE(semaphore.try_wait());
}
