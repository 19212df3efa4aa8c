#pragma once

// The engine's shared pool of worker threads. Tasks (a function, a method of
// an object or a Callable) run once on some worker; group tasks share an
// index range out over several tasks. A worker that waits for other work
// runs queued tasks meanwhile, so nested waits make progress with any number
// of workers. Without workers every task runs at once on the caller.

#include "core/object/object.h"
#include "core/os/semaphore.h"
#include "core/os/thread.h"
#include "core/templates/hash_map.h"
#include "core/templates/paged_allocator.h"
#include "core/variant/callable.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// A held lock that a pool wait may release while its thread sleeps, so the
// thread does not keep others out of it meanwhile.
class UnlockableLockBase {
protected:
	bool owned = false;

public:
	virtual void lock() = 0;
	virtual void unlock() = 0;
	bool owns_lock() const { return owned; }
	virtual ~UnlockableLockBase() {}
};

// Takes its mutex on construction; gives it back at scope end if it owns it.
template <typename MutexT>
class UnlockableLock final : public UnlockableLockBase {
	const MutexT &mutex;

public:
	void lock() override {
		mutex.lock();
		owned = true;
	}
	void unlock() override {
		owned = false;
		mutex.unlock();
	}
	explicit UnlockableLock(const MutexT &p_mutex)
	    : mutex(p_mutex) { lock(); }
	~UnlockableLock() override {
		if (owned) {
			mutex.unlock();
		}
	}
	UnlockableLock(const UnlockableLock &) = delete;
	UnlockableLock &operator=(const UnlockableLock &) = delete;
};

class WorkerThreadPool : public Object {
	VNCLASS(WorkerThreadPool, Object);

public:
	enum {
		INVALID_TASK_ID = -1
	};

	typedef int64_t TaskID;
	typedef int64_t GroupID;

	// A typed payload owned by its task; the pool deletes it after use.
	struct BaseTemplateUserdata {
		virtual void run() {}
		virtual void run_element(uint32_t p_index) { VN_UNUSED(p_index); }
		virtual ~BaseTemplateUserdata() {}
	};

	// A method of an object called with a stored user value.
	template <typename C, typename M, typename U>
	struct TaskUserData final : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		TaskUserData(C *p_instance, M p_method, const U &p_userdata)
		    : instance(p_instance), method(p_method), userdata(p_userdata) {}
		void run() override { (instance->*method)(userdata); }
	};

	// Called with the element index first.
	template <typename C, typename M, typename U>
	struct GroupUserData final : public BaseTemplateUserdata {
		C *instance;
		M method;
		U userdata;
		GroupUserData(C *p_instance, M p_method, const U &p_userdata)
		    : instance(p_instance), method(p_method), userdata(p_userdata) {}
		void run_element(uint32_t p_index) override { (instance->*method)(p_index, userdata); }
	};

private:
	friend struct WorkerThreadPoolTestAccess;

	struct Group;
	struct Task;
	struct ThreadData;

	// FIFO of tasks linked through the tasks themselves: queueing allocates
	// nothing.
	struct TaskQueue {
		Task *first = nullptr;
		Task *last = nullptr;
		void add_last(Task *p_elem);
		void remove(Task *p_elem);
		bool is_empty() const { return first == nullptr; }
	};

	struct Task {
		TaskID id = INVALID_TASK_ID;
		Callable callable;
		void (*function)(void *) = nullptr;
		void (*element_function)(void *, uint32_t) = nullptr;
		void *function_data = nullptr;
		String description;
		// Posted once for every thread outside the pool that waits.
		Semaphore done_semaphore;
		bool completed : 1 = false;
		// A yield-over notice came before the task started.
		bool yield_over_pending : 1 = false;
		bool pump_task : 1 = false;
		bool low_priority : 1 = false;
		Group *group = nullptr;
		// Queue links; _root is the queue holding the task, or null.
		TaskQueue *_root = nullptr;
		Task *next = nullptr;
		Task *prev = nullptr;
		uint32_t pool_waiters = 0;
		uint32_t user_waiters = 0;
		BaseTemplateUserdata *template_userdata = nullptr;
		int32_t running_thread = -1;
	};

	struct Group {
		GroupID id = INVALID_TASK_ID;
		// The two per-element counters; nothing else is written per element.
		std::atomic<uint32_t> next_element{0};
		std::atomic<uint32_t> completed_elements{0};
		uint32_t element_count = 0;
		uint32_t task_count = 0;
		// The rest changes under pool_mutex only.
		uint32_t finished_tasks = 0;
		uint32_t user_waiters = 0; // threads outside the pool blocked on done_semaphore
		uint32_t waiters = 0;      // every wait in progress
		bool completed = false;
		bool erased = false; // left group_map: the record goes once nobody uses it
		Semaphore done_semaphore;
	};

	struct ThreadData {
		uint32_t index = 0;
		bool signaled : 1 = false;
		bool yield_over : 1 = false;
		bool drained : 1 = false;
		bool languages_detached : 1 = false;
		bool runs_pump_task : 1 = false;
		Task *current_task = nullptr;
		// Task, group or YIELD_MARKER while sleeping in a collaborative wait.
		const void *awaited = nullptr;
		WorkerThreadPool *pool = nullptr;
		Thread thread;
		std::condition_variable wake_condition;
	};

	enum RunStage : int32_t {
		RUN_STAGE_NORMAL,
		RUN_STAGE_DRAIN,
		RUN_STAGE_DETACH_LANGUAGES,
		RUN_STAGE_EXIT,
	};

	static WorkerThreadPool *singleton;
	// The worker record of the calling thread, null outside every pool. Each
	// thread writes only its own, so no lock and no shared map is read.
	static thread_local ThreadData *caller_record;

	PagedAllocator<Task, false, 1024> task_allocator;
	PagedAllocator<Group, false, 256> group_allocator;
	TaskQueue low_priority_queue;
	TaskQueue task_queue;
	// Guards everything here except the atomic group counters and each
	// worker's current_task, which only its own thread writes.
	mutable std::mutex pool_mutex;
	std::condition_variable control_condition;
	// Fixed capacity, reserved by init: workers keep pointers to their
	// records, so the array never moves.
	struct ThreadArray {
		ThreadData *data = nullptr;
		uint32_t count = 0;
		uint32_t capacity = 0;
		uint32_t size() const { return count; }
		uint32_t get_capacity() const { return capacity; }
		ThreadData &operator[](uint32_t p_index) { return data[p_index]; }
	} threads;
	RunStage run_stage = RUN_STAGE_NORMAL;
	uint32_t stage_ack_count = 0;
	HashMap<TaskID, Task *, HashMapHasherDefault, HashMapComparatorDefault<TaskID>, HashMapPooledElements> task_map;
	HashMap<GroupID, Group *, HashMapHasherDefault, HashMapComparatorDefault<GroupID>, HashMapPooledElements> group_map;
	uint32_t low_priority_quota = 1;
	uint32_t low_priority_running = 0;
	uint32_t notify_cursor = 0;
	TaskID next_id = 1;
	int32_t pump_task_count = 0;
	// Threads outside the pool inside a wait or a blocked enqueue; shut-down
	// wakes them and lets them leave before the pool goes away.
	uint32_t outside_callers = 0;

	ThreadData *_get_caller_record() const {
		ThreadData *record = caller_record;
		return (record != nullptr && record->pool == this) ? record : nullptr;
	}
	void _start_thread(uint32_t p_index);
	static void _worker_main(void *p_record);
	bool _check_run_stage(ThreadData *p_record, std::unique_lock<std::mutex> &p_lock);
	void _enqueue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, bool p_pump_task, std::unique_lock<std::mutex> &p_lock);
	void _wake_threads(ThreadData *p_current, uint32_t p_to_process, uint32_t p_to_promote);
	bool _promote_low_priority_task();
	void _run_task(Task *p_task);
	void _run_group_elements(Task *p_task, bool &r_ran_last);
	// True when the awaited condition came, false when the pool shut down.
	bool _wait_while_working(ThreadData *p_record, const void *p_awaited, bool p_is_group);
	bool _is_wait_over(const ThreadData *p_record, const void *p_awaited, bool p_is_group) const;
	void _free_task_record(Task *p_task);
	void _release_group_if_unused(Group *p_group);
	void _notify_awaiting(const void *p_awaited);
	void _leave_outside_wait();
	// Releases the calling thread's registered locks (singleton only);
	// returns which were released, for the relock.
	uint32_t _unlock_allowed_locks() const;
	static void _relock_allowed_locks(uint32_t p_released);

	TaskID _add_task(const Callable &p_callable, void (*p_function)(void *), void *p_function_data, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task);
	GroupID _add_group_task(const Callable &p_callable, void (*p_function)(void *, uint32_t), void *p_function_data, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description);

	void shut_down();

protected:
	static void _bind_methods();

public:
	static WorkerThreadPool *get_singleton() { return singleton; }

	// p_thread_count < 0: one worker per processor. 0: no workers.
	void init(int p_thread_count = -1, float p_low_priority_task_ratio = 0.3f);
	// Engine clean-up, before the script languages finish: runs the queues
	// empty and has every worker leave the languages.
	void detach_threads_from_languages();

	TaskID add_task(const Callable &p_action, bool p_high_priority = false, const String &p_description = String()) {
		return _add_task(p_action, nullptr, nullptr, nullptr, p_high_priority, p_description, false);
	}
	// A task that keeps its worker for as long as the engine runs, sleeping
	// in yield between jobs; the pool keeps one more worker than such tasks.
	TaskID add_pump_task(const Callable &p_action, const String &p_description = String()) {
		return _add_task(p_action, nullptr, nullptr, nullptr, true, p_description, true);
	}
	TaskID add_function_task(void (*p_function)(void *), void *p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		return _add_task(Callable(), p_function, p_userdata, nullptr, p_high_priority, p_description, false);
	}
	TaskID add_native_task(void (*p_function)(void *), void *p_userdata, bool p_high_priority, const String &p_description) {
		return add_function_task(p_function, p_userdata, p_high_priority, p_description);
	}
	template <typename C, typename M, typename U>
	TaskID add_method_task(C *p_instance, M p_method, const U &p_userdata, bool p_high_priority = false, const String &p_description = String()) {
		return _add_task(Callable(), nullptr, nullptr, memnew((TaskUserData<C, M, U>)(p_instance, p_method, p_userdata)), p_high_priority, p_description, false);
	}
	bool is_task_completed(TaskID p_task_id) const;
	// ERR_BUSY when a pool task waits for itself or an older task; the first
	// wait after completion releases the task.
	Error wait_for_task_completion(TaskID p_task_id);

	// p_tasks < 0: one task per worker (at least one).
	GroupID add_group_task(const Callable &p_action, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		return _add_group_task(p_action, nullptr, nullptr, nullptr, p_elements, p_tasks, p_high_priority, p_description);
	}
	GroupID add_function_group_task(void (*p_function)(void *, uint32_t), void *p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		return _add_group_task(Callable(), p_function, p_userdata, nullptr, p_elements, p_tasks, p_high_priority, p_description);
	}
	template <typename C, typename M, typename U>
	GroupID add_method_group_task(C *p_instance, M p_method, const U &p_userdata, int p_elements, int p_tasks = -1, bool p_high_priority = false, const String &p_description = String()) {
		return _add_group_task(Callable(), nullptr, nullptr, memnew((GroupUserData<C, M, U>)(p_instance, p_method, p_userdata)), p_elements, p_tasks, p_high_priority, p_description);
	}
	bool is_group_task_completed(GroupID p_group) const;
	uint32_t get_group_processed_element_count(GroupID p_group) const;
	// Any number of threads may wait at once; once one has returned, the id
	// is released.
	void wait_for_group_task_completion(GroupID p_group);

	// Sleeps, running other tasks meanwhile, until notify_yield_over names
	// the calling task. Pool threads only.
	void yield();
	void notify_yield_over(TaskID p_task_id);

	TaskID get_caller_task_id() const;
	GroupID get_caller_group_id() const;
	int find_caller_thread_index() const;
	int get_thread_count() const;

	// Registers a lock of the calling thread that pool waits release while
	// they sleep; at most two per thread. Returns the slot, or 0xFFFFFFFF.
	static uint32_t _thread_enter_unlock_allowance_zone(UnlockableLockBase &p_lock);
	static void _thread_leave_unlock_allowance_zone(uint32_t p_zone_id);

	// p_singleton: this pool becomes the engine's shared one.
	explicit WorkerThreadPool(bool p_singleton = false);
	~WorkerThreadPool() override;
};
