#include "core/object/worker_thread_pool.h"

#include "core/config/engine.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/register_core_types.h"
#include "core/string/vformat.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// Reads the pool's bookkeeping under its lock.
struct WorkerThreadPoolTestAccess {
	template <typename F>
	static auto locked(WorkerThreadPool &p_pool, F p_read) {
		std::lock_guard<std::mutex> lock(p_pool.pool_mutex);
		return p_read(p_pool);
	}
	static uint32_t quota(WorkerThreadPool &p_pool) {
		return locked(p_pool, [](WorkerThreadPool &p) { return p.low_priority_quota; });
	}
	static uint32_t low_priority_queued(WorkerThreadPool &p_pool) {
		return locked(p_pool, [](WorkerThreadPool &p) {
			uint32_t count = 0;
			for (WorkerThreadPool::Task *t = p.low_priority_queue.first; t; t = t->next) {
				count++;
			}
			return count;
		});
	}
	static uint32_t outside_callers(WorkerThreadPool &p_pool) {
		return locked(p_pool, [](WorkerThreadPool &p) { return p.outside_callers; });
	}
	static bool exiting(WorkerThreadPool &p_pool) {
		return locked(p_pool, [](WorkerThreadPool &p) { return p.run_stage == WorkerThreadPool::RUN_STAGE_EXIT; });
	}
	static uint32_t group_waiters(WorkerThreadPool &p_pool, WorkerThreadPool::GroupID p_id) {
		return locked(p_pool, [p_id](WorkerThreadPool &p) {
			WorkerThreadPool::Group **group = p.group_map.getptr(p_id);
			return group ? (*group)->waiters : 0u;
		});
	}
	static uint32_t user_waiters(WorkerThreadPool &p_pool, WorkerThreadPool::TaskID p_id) {
		return locked(p_pool, [p_id](WorkerThreadPool &p) {
			WorkerThreadPool::Task **task = p.task_map.getptr(p_id);
			return task ? (*task)->user_waiters : 0u;
		});
	}
};

namespace test_worker_thread_pool {

using Access = WorkerThreadPoolTestAccess;
using TaskID = WorkerThreadPool::TaskID;

// Spins (yielding the core) until p_done holds; used only where the awaited
// state is certain to come.
template <typename F>
void until(F p_done) {
	while (!p_done()) {
		std::this_thread::yield();
	}
}

// Each report's message, or its error text when it has none.
std::vector<std::string> texts(const ErrorCapture &p_capture) {
	std::vector<std::string> out;
	for (const ErrorReport &report : p_capture.reports) {
		out.push_back(report.message.empty() ? report.error : report.message);
	}
	return out;
}

void count_call(void *p_counter) {
	static_cast<std::atomic<int> *>(p_counter)->fetch_add(1);
}

void wait_gate(void *p_gate) {
	static_cast<Semaphore *>(p_gate)->wait();
}

TEST(WorkerThreadPoolTest, InitSetsTheLowPriorityQuotaFromTheRatio) {
	struct Case {
		int threads;
		float ratio;
		uint32_t quota;
	};
	const Case cases[] = {{0, 0.3f, 1}, {1, 0.3f, 1}, {2, 0.3f, 1}, {6, 0.3f, 1}, {8, 0.3f, 2}, {12, 0.3f, 3}, {4, 1.0f, 3}};
	for (const Case &c : cases) {
		WorkerThreadPool pool;
		VerboseOverride verbose;
		PrintLineCapture printed;
		pool.init(c.threads, c.ratio);
		EXPECT_EQ(pool.get_thread_count(), c.threads);
		EXPECT_EQ(Access::quota(pool), c.quota) << c.threads << " threads";
		ASSERT_FALSE(printed.lines.empty());
		EXPECT_EQ(printed.lines[0].text, u8(vformat("WorkerThreadPool: %d threads, %d max low-priority.", c.threads, c.quota)));
	}
	WorkerThreadPool pool;
	pool.init(1);
	ErrorCapture capture;
	pool.init(3);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"threads.size() > 0\" is true."});
	EXPECT_EQ(pool.get_thread_count(), 1);
}

TEST(WorkerThreadPoolTest, WithoutWorkersTasksRunInlineAndIdsAreShared) {
	WorkerThreadPool pool;
	pool.init(0);
	std::atomic<int> calls{0};
	const TaskID first = pool.add_function_task(&count_call, &calls);
	EXPECT_EQ(first, 1);
	EXPECT_EQ(calls.load(), 1);
	EXPECT_TRUE(pool.is_task_completed(first));

	std::vector<int> seen;
	const WorkerThreadPool::GroupID group = pool.add_group_task(callable_mp_static(+[](int64_t p_index) { return p_index; }), 3);
	EXPECT_EQ(group, 2);
	EXPECT_TRUE(pool.is_group_task_completed(group));
	EXPECT_EQ(pool.get_group_processed_element_count(group), 3u);
	pool.wait_for_group_task_completion(group);

	ErrorCapture capture;
	EXPECT_EQ(pool.add_group_task(Callable(), -1), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(pool.wait_for_task_completion(first), OK);
	EXPECT_EQ(pool.wait_for_task_completion(first), ERR_INVALID_PARAMETER);
	EXPECT_FALSE(pool.is_group_task_completed(group));
	EXPECT_EQ(pool.get_group_processed_element_count(group), 0u);
	pool.wait_for_group_task_completion(group);
	EXPECT_EQ(texts(capture), (std::vector<std::string>{"Condition \"p_elements < 0\" is true. Returning: INVALID_TASK_ID", "Invalid Task ID", "Invalid Group ID", "Invalid Group ID", "Invalid Group ID."}));
	// The refused group used up no id.
	EXPECT_EQ(pool.add_function_task(&count_call, &calls), 3);
	EXPECT_EQ(pool.get_caller_task_id(), WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(pool.find_caller_thread_index(), -1);
}

struct ElementHits {
	std::atomic<int> *hits;
	void element(uint32_t p_index, int p_offset) { hits[p_index + uint32_t(p_offset)].fetch_add(1); }
};

TEST(WorkerThreadPoolTest, EveryTaskAndGroupElementRunsExactlyOnce) {
	struct Case {
		int threads, elements, tasks;
	};
	const Case cases[] = {{4, 1000, 3}, {4, 3, 8}, {2, 10, -1}, {3, 0, 2}, {1, 200, 100}};
	for (const Case &c : cases) {
		WorkerThreadPool pool;
		pool.init(c.threads);
		std::vector<std::atomic<int>> hits(size_t(c.elements) + 1);
		ElementHits work{hits.data()};
		const WorkerThreadPool::GroupID group = pool.add_method_group_task(&work, &ElementHits::element, 0, c.elements, c.tasks, c.tasks > 4);
		std::atomic<int> calls{0};
		std::vector<TaskID> tasks;
		for (int i = 0; i < 50; i++) {
			tasks.push_back(pool.add_function_task(&count_call, &calls, i % 2 == 0));
		}
		pool.wait_for_group_task_completion(group);
		for (TaskID id : tasks) {
			EXPECT_EQ(pool.wait_for_task_completion(id), OK);
		}
		EXPECT_EQ(calls.load(), 50);
		for (int i = 0; i < c.elements; i++) {
			EXPECT_EQ(hits[size_t(i)].load(), 1) << "element " << i << " of " << c.elements;
		}
		EXPECT_EQ(hits[size_t(c.elements)].load(), 0);
	}
}

TEST(WorkerThreadPoolTest, MethodPayloadsAreFreedOnceTheyHaveRun) {
	struct Target {
		std::atomic<int> runs{0};
		void run(std::shared_ptr<int> p_value) { runs += *p_value; }
		void element(uint32_t, std::shared_ptr<int> p_value) { runs += *p_value; }
	} target;
	const std::shared_ptr<int> value = std::make_shared<int>(2);
	WorkerThreadPool pool;
	pool.init(2);
	const TaskID task = pool.add_method_task(&target, &Target::run, value);
	const WorkerThreadPool::GroupID group = pool.add_method_group_task(&target, &Target::element, value, 5);
	const WorkerThreadPool::GroupID empty = pool.add_method_group_task(&target, &Target::element, value, 0);
	pool.wait_for_group_task_completion(empty);
	EXPECT_EQ(pool.wait_for_task_completion(task), OK);
	pool.wait_for_group_task_completion(group);
	EXPECT_EQ(target.runs.load(), 12);
	EXPECT_EQ(value.use_count(), 1);
}

// What a task saw of the pool from inside.
struct Inside {
	WorkerThreadPool *pool = nullptr;
	WorkerThreadPool *other = nullptr;
	TaskID own = 0;
	TaskID other_task = 0;
	int index = -2;
	int other_index = -2;
	TaskID inner = 0;
	Error older = OK, self = OK, younger = FAILED;
	std::atomic<int> inner_calls{0};
	WorkerThreadPool::GroupID group = 0;
	std::atomic<int> group_elements{0};
};

TEST(WorkerThreadPoolTest, TasksSeeTheirIdsAndWaitOnlyForYoungerTasks) {
	// Two workers, one held by the older task: the inner task and the group
	// can only run nested inside the waits of the outer task.
	WorkerThreadPool pool;
	pool.init(2);
	Semaphore gate;
	WorkerThreadPool inline_pool;
	inline_pool.init(0);
	Inside seen;
	seen.pool = &pool;
	seen.other = &inline_pool;
	const TaskID older = pool.add_function_task(&wait_gate, &gate);
	const TaskID outer = pool.add_function_task(
	    +[](void *p_data) {
		    Inside &s = *static_cast<Inside *>(p_data);
		    s.own = s.pool->get_caller_task_id();
		    s.index = s.pool->find_caller_thread_index();
		    // A pool without workers runs this inline: not a worker of that pool.
		    s.other->add_function_task(
		        +[](void *p_inner) {
			        Inside &t = *static_cast<Inside *>(p_inner);
			        t.other_task = t.other->get_caller_task_id();
			        t.other_index = t.other->find_caller_thread_index();
		        },
		        &s);
		    s.older = s.pool->wait_for_task_completion(s.own - 1);
		    s.self = s.pool->wait_for_task_completion(s.own);
		    s.inner = s.pool->add_function_task(&count_call, &s.inner_calls, true);
		    s.younger = s.pool->wait_for_task_completion(s.inner);
		    s.group = s.pool->add_function_group_task(
		        +[](void *p_group_data, uint32_t) {
			        Inside &t = *static_cast<Inside *>(p_group_data);
			        if (t.pool->get_caller_group_id() == t.group && t.pool->get_caller_task_id() == WorkerThreadPool::INVALID_TASK_ID) {
				        t.group_elements++;
			        }
		        },
		        &s, 20, 4, true);
		    s.pool->wait_for_group_task_completion(s.group);
	    },
	    &seen, true);
	ASSERT_EQ(pool.wait_for_task_completion(outer), OK);
	gate.post();
	EXPECT_EQ(seen.own, outer);
	EXPECT_TRUE(seen.index == 0 || seen.index == 1) << seen.index;
	EXPECT_EQ(seen.other_task, WorkerThreadPool::INVALID_TASK_ID);
	EXPECT_EQ(seen.other_index, -1);
	EXPECT_EQ(seen.older, ERR_BUSY);
	EXPECT_EQ(seen.self, ERR_BUSY);
	EXPECT_EQ(seen.younger, OK);
	EXPECT_EQ(seen.inner_calls.load(), 1);
	EXPECT_EQ(seen.group_elements.load(), 20);
	EXPECT_EQ(pool.wait_for_task_completion(older), OK);
}

TEST(WorkerThreadPoolTest, SeveralThreadsMayWaitForOneGroup) {
	WorkerThreadPool pool;
	pool.init(2);
	Semaphore gate;
	const WorkerThreadPool::GroupID group = pool.add_function_group_task(
	    +[](void *p_gate, uint32_t) { wait_gate(p_gate); }, &gate, 1, 1);
	struct Waiter {
		WorkerThreadPool *pool;
		WorkerThreadPool::GroupID group;
	} waiter{&pool, group};
	// One waiter on a worker, one outside the pool, one on the main thread.
	const TaskID worker_wait = pool.add_function_task(
	    +[](void *p_waiter) {
		    Waiter &w = *static_cast<Waiter *>(p_waiter);
		    w.pool->wait_for_group_task_completion(w.group);
	    },
	    &waiter, true);
	std::thread outside([&] { pool.wait_for_group_task_completion(group); });
	std::thread opener([&] {
		until([&] { return Access::group_waiters(pool, group) == 3; });
		gate.post();
	});
	ErrorCapture capture;
	pool.wait_for_group_task_completion(group);
	outside.join();
	opener.join();
	EXPECT_EQ(pool.wait_for_task_completion(worker_wait), OK);
	EXPECT_EQ(capture.count(), 0u);
	// Released once every waiter has returned.
	pool.wait_for_group_task_completion(group);
	EXPECT_EQ(texts(capture), std::vector<std::string>{"Invalid Group ID."});
}

TEST(WorkerThreadPoolTest, LowPriorityTasksAreAdmittedUpToTheQuota) {
	WorkerThreadPool pool;
	pool.init(4, 0.5f);
	ASSERT_EQ(Access::quota(pool), 2u);
	struct Shared {
		Semaphore gate;
		std::atomic<int> running{0};
		std::atomic<int> most{0};
	} shared;
	auto gated = +[](void *p_shared) {
		Shared &s = *static_cast<Shared *>(p_shared);
		const int now = ++s.running;
		int most = s.most.load();
		while (now > most && !s.most.compare_exchange_weak(most, now)) {
		}
		s.gate.wait();
		s.running--;
	};
	std::vector<TaskID> tasks;
	for (int i = 0; i < 5; i++) {
		tasks.push_back(pool.add_function_task(gated, &shared));
	}
	until([&] { return shared.running.load() == 2; });
	EXPECT_EQ(Access::low_priority_queued(pool), 3u);
	// High priority passes the quota.
	std::atomic<int> calls{0};
	EXPECT_EQ(pool.wait_for_task_completion(pool.add_function_task(&count_call, &calls, true)), OK);
	EXPECT_EQ(calls.load(), 1);
	shared.gate.post(5);
	for (TaskID id : tasks) {
		EXPECT_EQ(pool.wait_for_task_completion(id), OK);
	}
	EXPECT_EQ(shared.most.load(), 2);
}

class Pump : public Object {
	VNCLASS(Pump, Object);

public:
	WorkerThreadPool *pool = nullptr;
	std::atomic<bool> stop{false};
	std::atomic<int> commands{0};
	Semaphore processed;
	int index = -2;
	void loop() {
		index = pool->find_caller_thread_index();
		while (!stop) {
			if (commands > 0) {
				commands--;
				processed.post();
			}
			pool->yield();
		}
	}
};

TEST(WorkerThreadPoolTest, PumpTasksSleepInYieldUntilNotified) {
	WorkerThreadPool pool;
	pool.init(2);
	Pump pumps[3];
	TaskID ids[3];
	for (int i = 0; i < 3; i++) {
		pumps[i].pool = &pool;
		ids[i] = pool.add_pump_task(callable_mp(&pumps[i], &Pump::loop));
	}
	// One worker more than pump tasks, so plain tasks still run.
	EXPECT_EQ(pool.get_thread_count(), 4);
	std::atomic<int> calls{0};
	EXPECT_EQ(pool.wait_for_task_completion(pool.add_function_task(&count_call, &calls)), OK);
	for (int round = 0; round < 3; round++) {
		for (int i = 0; i < 3; i++) {
			pumps[i].commands++;
			pool.notify_yield_over(ids[i]);
			pumps[i].processed.wait();
		}
	}
	for (int i = 0; i < 3; i++) {
		pumps[i].stop = true;
		pool.notify_yield_over(ids[i]);
		EXPECT_EQ(pool.wait_for_task_completion(ids[i]), OK);
		EXPECT_GE(pumps[i].index, 0);
		EXPECT_LT(pumps[i].index, 4);
	}
	ErrorCapture capture;
	pool.yield();
	pool.notify_yield_over(ids[0]);
	EXPECT_EQ(texts(capture), (std::vector<std::string>{"This function can only be called from a worker thread.", "Invalid Task ID."}));
}

TEST(WorkerThreadPoolTest, AYieldOverNoticeBeforeTheTaskStartsIsKept) {
	WorkerThreadPool pool;
	pool.init(1);
	Semaphore gate;
	const TaskID blocker = pool.add_function_task(&wait_gate, &gate);
	// Queued behind the blocker; its yield would sleep for ever without
	// the notice.
	const TaskID yielder = pool.add_function_task(
	    +[](void *p_pool) { static_cast<WorkerThreadPool *>(p_pool)->yield(); }, &pool);
	pool.notify_yield_over(yielder);
	gate.post();
	EXPECT_EQ(pool.wait_for_task_completion(blocker), OK);
	EXPECT_EQ(pool.wait_for_task_completion(yielder), OK);
}

TEST(WorkerThreadPoolTest, ShutDownWakesBlockedWaitersWithAnError) {
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	pool->init(1);
	Semaphore gate;
	std::atomic<int> calls{0};
	pool->add_function_task(&wait_gate, &gate);
	const TaskID queued = pool->add_function_task(&count_call, &calls);
	ErrorCapture capture;
	Error result = OK;
	std::thread waiter([&] { result = pool->wait_for_task_completion(queued); });
	until([&] { return Access::user_waiters(*pool, queued) == 1; });
	std::thread destroyer([&] { memdelete(pool); });
	until([&] { return Access::exiting(*pool); });
	gate.post();
	destroyer.join();
	waiter.join();
	EXPECT_EQ(result, ERR_UNAVAILABLE);
	EXPECT_EQ(calls.load(), 0);
	EXPECT_EQ(texts(capture), std::vector<std::string>{"The worker thread pool shut down before the task completed."});
}

struct DetachLanguage : public ScriptLanguage {
	VNCLASS(DetachLanguage, ScriptLanguage);

public:
	std::atomic<int> entered{0};
	std::atomic<int> exited{0};
	String get_name() const override { return "Detach"; }
	String get_type() const override { return "DetachScript"; }
	String get_extension() const override { return "detach"; }
	void thread_enter() override { entered++; }
	void thread_exit() override { exited++; }
};

TEST(WorkerThreadPoolTest, DetachingDrainsTheQueuesAndLeavesTheLanguages) {
	DetachLanguage *language = memnew(DetachLanguage);
	ASSERT_EQ(ScriptServer::register_language(language), OK);
	ScriptServer::init_languages();
	WorkerThreadPool *pool = memnew(WorkerThreadPool);
	pool->init(3);
	std::atomic<int> calls{0};
	std::vector<TaskID> tasks;
	for (int i = 0; i < 40; i++) {
		tasks.push_back(pool->add_function_task(&count_call, &calls));
	}
	pool->detach_threads_from_languages();
	EXPECT_EQ(calls.load(), 40);
	EXPECT_EQ(language->exited.load(), 3);
	EXPECT_EQ(language->entered.load(), 3);

	// Tasks added now wait for shut-down and then run on their own thread.
	std::atomic<TaskID> late{0};
	std::thread adder([&] { late = pool->add_function_task(&count_call, &calls); });
	until([&] { return Access::outside_callers(*pool) == 1; });
	memdelete(pool);
	adder.join();
	EXPECT_GT(late.load(), 40);
	EXPECT_EQ(calls.load(), 41);

	ScriptServer::finish_languages();
	Thread::set_script_hooks({});
	ScriptServer::unregister_language(language);
	memdelete(language);
}

TEST(WorkerThreadPoolTest, PoolWaitsReleaseTheRegisteredLocksOfTheSingleton) {
	WorkerThreadPool pool(true);
	pool.init(1);
	BinaryMutex mutex;
	UnlockableLock<BinaryMutex> held(mutex);
	BinaryMutex other_mutex;
	UnlockableLock<BinaryMutex> other(other_mutex);
	BinaryMutex third_mutex;
	UnlockableLock<BinaryMutex> third(third_mutex);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(held), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(held), 0u);
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(other), 1u);
	{
		ErrorCapture capture;
		EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(third), 0xFFFFFFFFu);
		EXPECT_EQ(texts(capture), std::vector<std::string>{"No more unlockable lock slots available. Engine bug."});
	}
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(0);
	// The elements need the lock this thread holds while it waits.
	std::atomic<int> elements{0};
	struct Need {
		BinaryMutex *mutex;
		std::atomic<int> *elements;
	} need{&mutex, &elements};
	const WorkerThreadPool::GroupID group = pool.add_function_group_task(
	    +[](void *p_need, uint32_t) {
		    Need &n = *static_cast<Need *>(p_need);
		    MutexLock<BinaryMutex> lock(*n.mutex);
		    n.elements->fetch_add(1);
	    },
	    &need, 8);
	pool.wait_for_group_task_completion(group);
	EXPECT_EQ(elements.load(), 8);
	EXPECT_TRUE(held.owns_lock());
	EXPECT_FALSE(mutex.try_lock());

	WorkerThreadPool::_thread_leave_unlock_allowance_zone(0);
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(1);
	// Both slots are free again.
	EXPECT_EQ(WorkerThreadPool::_thread_enter_unlock_allowance_zone(third), 0u);
	WorkerThreadPool::_thread_leave_unlock_allowance_zone(0);
}

// A script-style call by method name.
template <typename... Args>
Variant call(Object *p_object, const char *p_method, const Args &...p_args) {
	const Variant args[] = {Variant(p_args)..., Variant()};
	std::vector<const Variant *> pointers = pointers_to(args);
	Callable::CallError error;
	const Variant result = p_object->callp(p_method, pointers.data(), int(sizeof...(p_args)), error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

TEST(WorkerThreadPoolTest, ScriptsReachTheSingletonThroughTheClassDatabase) {
	Engine engine;
	register_core_types();
	WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
	ASSERT_NE(pool, nullptr);
	EXPECT_EQ(Engine::get_singleton()->get_singleton_object("WorkerThreadPool"), pool);
	const char *const methods[] = {"add_task", "is_task_completed", "wait_for_task_completion", "get_caller_task_id", "add_group_task", "is_group_task_completed", "get_group_processed_element_count", "wait_for_group_task_completion", "get_caller_group_id"};
	for (const char *name : methods) {
		EXPECT_NE(ClassDB::get_method("WorkerThreadPool", name), nullptr) << name;
	}
	static std::atomic<int64_t> index_sum;
	index_sum = 0;
	const Callable action = callable_mp_static(+[](int64_t p_index) { index_sum += p_index; });
	const int64_t group = call(pool, "add_group_task", action, 10);
	EXPECT_EQ(bool(call(pool, "is_group_task_completed", group)), true);
	call(pool, "wait_for_group_task_completion", group);
	EXPECT_EQ(index_sum.load(), 45);
	const int64_t task = call(pool, "add_task", callable_mp_static(+[] { index_sum += 100; }));
	EXPECT_EQ(int(call(pool, "wait_for_task_completion", task)), int(OK));
	EXPECT_EQ(index_sum.load(), 145);
	EXPECT_EQ(int64_t(call(pool, "get_caller_task_id")), -1);
	unregister_core_types();
	EXPECT_EQ(WorkerThreadPool::get_singleton(), nullptr);
}

} // namespace test_worker_thread_pool
