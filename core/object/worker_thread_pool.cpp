#include "core/object/worker_thread_pool.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

#include <thread>

WorkerThreadPool *WorkerThreadPool::singleton = nullptr;
thread_local WorkerThreadPool::ThreadData *WorkerThreadPool::caller_record = nullptr;

// What a yielding thread waits for: never the address of a task or a group.
static const void *const YIELD_MARKER = reinterpret_cast<const void *>(uintptr_t(1));

namespace {
struct UnlockSlot {
	UnlockableLockBase *lock = nullptr;
	uint32_t count = 0;
};
// Touched only by their own thread, so they need no lock.
thread_local UnlockSlot unlock_slots[2];
} // namespace

// --- Queues ------------------------------------------------------------------

void WorkerThreadPool::TaskQueue::add_last(Task *p_elem) {
	ERR_FAIL_COND(p_elem->_root);
	p_elem->_root = this;
	p_elem->next = nullptr;
	p_elem->prev = last;
	if (last) {
		last->next = p_elem;
	} else {
		first = p_elem;
	}
	last = p_elem;
}

void WorkerThreadPool::TaskQueue::remove(Task *p_elem) {
	ERR_FAIL_COND(p_elem->_root != this);
	if (p_elem->prev) {
		p_elem->prev->next = p_elem->next;
	} else {
		first = p_elem->next;
	}
	if (p_elem->next) {
		p_elem->next->prev = p_elem->prev;
	} else {
		last = p_elem->prev;
	}
	p_elem->next = nullptr;
	p_elem->prev = nullptr;
	p_elem->_root = nullptr;
}

// --- Threads -----------------------------------------------------------------

void WorkerThreadPool::_start_thread(uint32_t p_index) {
	ThreadData *record = new (&threads[p_index]) ThreadData;
	record->index = p_index;
	record->pool = this;
	threads.count = p_index + 1;
	record->thread.start(&WorkerThreadPool::_worker_main, record, Thread::Settings(Thread::PRIORITY_NORMAL));
}

void WorkerThreadPool::init(int p_thread_count, float p_low_priority_task_ratio) {
	std::unique_lock<std::mutex> lock(pool_mutex);
	ERR_FAIL_COND(threads.size() > 0);
	run_stage = RUN_STAGE_NORMAL;
	if (p_thread_count < 0) {
		const OS *os = OS::get_singleton();
		p_thread_count = os ? os->get_default_thread_pool_size() : MAX(int(std::thread::hardware_concurrency()), 1);
	}
	// The test against 1 comes first: one or two threads still admit one.
	const float product = p_low_priority_task_ratio * float(p_thread_count);
	if (product < 1.0f) {
		low_priority_quota = 1;
	} else if (product > float(p_thread_count - 1)) {
		low_priority_quota = uint32_t(p_thread_count - 1);
	} else {
		low_priority_quota = uint32_t(product);
	}
	print_verbose(vformat("WorkerThreadPool: %d threads, %d max low-priority.", p_thread_count, low_priority_quota));

	// Room for the extra workers pump tasks may ask for.
	threads.capacity = uint32_t(MAX(5, p_thread_count));
	threads.data = static_cast<ThreadData *>(Memory::alloc_static(sizeof(ThreadData) * threads.capacity));
	for (int i = 0; i < p_thread_count; i++) {
		_start_thread(uint32_t(i));
	}
}

int WorkerThreadPool::get_thread_count() const {
	std::lock_guard<std::mutex> lock(pool_mutex);
	return int(threads.count);
}

void WorkerThreadPool::_worker_main(void *p_record) {
	ThreadData *record = static_cast<ThreadData *>(p_record);
	WorkerThreadPool *pool = record->pool;
	caller_record = record;
	Thread::set_name(vformat("WorkerThread %d", record->index));

	std::unique_lock<std::mutex> lock(pool->pool_mutex);
	while (!pool->_check_run_stage(record, lock)) {
		record->signaled = false;
		Task *task = pool->task_queue.first;
		if (task == nullptr) {
			record->wake_condition.wait(lock);
			continue;
		}
		pool->task_queue.remove(task);
		lock.unlock();
		pool->_run_task(task);
		lock.lock();
	}
}

bool WorkerThreadPool::_check_run_stage(ThreadData *p_record, std::unique_lock<std::mutex> &p_lock) {
	switch (run_stage) {
	case RUN_STAGE_NORMAL:
		return false;
	case RUN_STAGE_DRAIN:
		if (!p_record->drained && task_queue.is_empty() && low_priority_queue.is_empty()) {
			p_record->drained = true;
			stage_ack_count++;
			control_condition.notify_all();
			// Workers that saw work left and went to sleep are not woken
			// by anything else once the last task is gone.
			for (uint32_t i = 0; i < threads.size(); i++) {
				if (!threads[i].drained && &threads[i] != p_record) {
					threads[i].signaled = true;
					threads[i].wake_condition.notify_one();
				}
			}
		}
		return false;
	case RUN_STAGE_DETACH_LANGUAGES:
		if (!p_record->languages_detached) {
			// The languages' lock is never taken under pool_mutex.
			p_lock.unlock();
			ScriptServer::thread_exit();
			p_lock.lock();
			p_record->languages_detached = true;
			stage_ack_count++;
			control_condition.notify_all();
		}
		return false;
	case RUN_STAGE_EXIT:
		return true;
	}
	return true;
}

// --- Queueing and waking -----------------------------------------------------

void WorkerThreadPool::_enqueue_tasks(Task **p_tasks, uint32_t p_count, bool p_high_priority, bool p_pump_task, std::unique_lock<std::mutex> &p_lock) {
	ThreadData *caller = _get_caller_record();
	bool counted_outside = false;
	while (run_stage == RUN_STAGE_DETACH_LANGUAGES) {
		if (caller == nullptr && !counted_outside) {
			counted_outside = true;
			outside_callers++;
		}
		control_condition.wait(p_lock);
	}

	// No worker will ever look at the queues: run the tasks here. Pump tasks
	// loop until the engine ends, so they are never run inline.
	if (!p_pump_task && (threads.size() == 0 || run_stage == RUN_STAGE_EXIT)) {
		p_lock.unlock();
		for (uint32_t i = 0; i < p_count; i++) {
			_run_task(p_tasks[i]);
		}
		p_lock.lock();
	} else {
		uint32_t to_process = 0;
		uint32_t to_promote = 0;
		for (uint32_t i = 0; i < p_count; i++) {
			Task *task = p_tasks[i];
			task->low_priority = !p_high_priority;
			if (p_high_priority) {
				task_queue.add_last(task);
				to_process++;
			} else if (low_priority_running < low_priority_quota) {
				task_queue.add_last(task);
				low_priority_running++;
				to_process++;
			} else {
				low_priority_queue.add_last(task);
				to_promote++;
			}
		}
		_wake_threads(caller, to_process, to_promote);
	}
	if (counted_outside) {
		_leave_outside_wait();
	}
}

void WorkerThreadPool::_wake_threads(ThreadData *p_current, uint32_t p_to_process, uint32_t p_to_promote) {
	const uint32_t n = threads.size();
	if (n == 0) {
		return;
	}
	// The current thread looks at the queues again by itself.
	auto signal = [p_current](ThreadData &p_record) {
		if (&p_record != p_current) {
			p_record.wake_condition.notify_one();
		}
		p_record.signaled = true;
	};
	// Idle workers first, so nested task stacks stay shallow; promotions go
	// to waiting workers whose own task is low priority.
	for (uint32_t step = 0; step < n && (p_to_process > 0 || p_to_promote > 0); step++) {
		ThreadData &record = threads[notify_cursor];
		notify_cursor = (notify_cursor + 1) % n;
		if (record.signaled) {
			continue;
		}
		if (record.current_task) {
			if (p_to_promote > 0 && record.awaited && record.current_task->low_priority) {
				signal(record);
				p_to_promote--;
			}
		} else if (p_to_process > 0) {
			signal(record);
			p_to_process--;
		}
	}
	// Then workers sleeping in a wait: they run queued tasks meanwhile.
	for (uint32_t step = 0; step < n && p_to_process > 0; step++) {
		ThreadData &record = threads[notify_cursor];
		notify_cursor = (notify_cursor + 1) % n;
		if (!record.signaled && record.awaited) {
			signal(record);
			p_to_process--;
		}
	}
}

bool WorkerThreadPool::_promote_low_priority_task() {
	Task *task = low_priority_queue.first;
	if (task == nullptr) {
		return false;
	}
	low_priority_queue.remove(task);
	task_queue.add_last(task);
	low_priority_running++;
	return true;
}

void WorkerThreadPool::_notify_awaiting(const void *p_awaited) {
	for (uint32_t i = 0; i < threads.size(); i++) {
		ThreadData &record = threads[i];
		if (record.awaited == p_awaited) {
			record.wake_condition.notify_one();
			record.signaled = true;
		}
	}
}

// --- Running -----------------------------------------------------------------

void WorkerThreadPool::_run_group_elements(Task *p_task, bool &r_ran_last) {
	Group *group = p_task->group;
	uint32_t index = group->next_element.fetch_add(1, std::memory_order_acq_rel);
	while (index < group->element_count) {
		if (p_task->element_function) {
			p_task->element_function(p_task->function_data, index);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run_element(index);
		} else {
			const Variant argument = int64_t(index);
			const Variant *arguments[1] = {&argument};
			Variant result;
			Callable::CallError error;
			p_task->callable.callp(arguments, 1, result, error);
		}
		if (group->completed_elements.fetch_add(1, std::memory_order_acq_rel) + 1 == group->element_count) {
			r_ran_last = true;
		}
		index = group->next_element.fetch_add(1, std::memory_order_acq_rel);
	}
}

void WorkerThreadPool::_run_task(Task *p_task) {
	// A thread outside the pool (a pool without workers, or one shutting
	// down) runs the task like a plain call and keeps its own state.
	ThreadData *record = _get_caller_record();
	Task *previous = nullptr;
	CallQueue *saved_queue = nullptr;
	if (record) {
		CallQueue *queue = MessageQueue::get_current_queue();
		saved_queue = queue != MessageQueue::get_main_queue() ? queue : nullptr;
		MessageQueue::set_thread_override(nullptr);
		ScriptServer::thread_enter();

		std::lock_guard<std::mutex> lock(pool_mutex);
		p_task->running_thread = int32_t(record->index);
		previous = record->current_task;
		record->current_task = p_task;
		record->runs_pump_task = p_task->pump_task;
		if (p_task->yield_over_pending) {
			record->yield_over = true;
		}
	}

	// The record may be gone once the action has run.
	const bool low_priority = p_task->low_priority;
	std::unique_lock<std::mutex> lock(pool_mutex, std::defer_lock);
	if (p_task->group) {
		bool ran_last = false;
		_run_group_elements(p_task, ran_last);
		if (ran_last && p_task->template_userdata) {
			memdelete(p_task->template_userdata);
		}
		lock.lock();
		Group *group = p_task->group;
		if (ran_last) {
			group->completed = true;
			if (group->user_waiters > 0) {
				group->done_semaphore.post(group->user_waiters);
			}
			if (group->waiters > group->user_waiters) {
				_notify_awaiting(group);
			}
		}
		group->finished_tasks++;
		_release_group_if_unused(group);
		// A group's tasks are never waited for one by one.
		p_task->template_userdata = nullptr;
		_free_task_record(p_task);
	} else {
		if (p_task->function) {
			p_task->function(p_task->function_data);
		} else if (p_task->template_userdata) {
			p_task->template_userdata->run();
			memdelete(p_task->template_userdata);
			p_task->template_userdata = nullptr;
		} else {
			Variant result;
			Callable::CallError error;
			p_task->callable.callp(nullptr, 0, result, error);
		}
		lock.lock();
		p_task->completed = true;
		p_task->running_thread = -1;
		if (p_task->user_waiters > 0) {
			p_task->done_semaphore.post(p_task->user_waiters);
		}
		if (p_task->pool_waiters > 0) {
			_notify_awaiting(p_task);
		}
	}

	if (record) {
		record->current_task = previous;
		record->runs_pump_task = previous && previous->pump_task;
	}
	if (low_priority) {
		low_priority_running--;
		// A nested run returns to the outer task's wait: someone else must
		// take the promoted task.
		if (_promote_low_priority_task() && previous) {
			_wake_threads(record, 1, 0);
		}
	}
	lock.unlock();
	if (record) {
		MessageQueue::set_thread_override(saved_queue);
	}
}

void WorkerThreadPool::_free_task_record(Task *p_task) {
	if (p_task->_root) {
		p_task->_root->remove(p_task);
	}
	task_allocator.delete_allocation(p_task);
}

void WorkerThreadPool::_release_group_if_unused(Group *p_group) {
	// Only once the id has left group_map can no new waiter find the record.
	if (p_group->erased && p_group->waiters == 0 && p_group->finished_tasks == p_group->task_count) {
		group_allocator.delete_allocation(p_group);
	}
}

void WorkerThreadPool::_leave_outside_wait() {
	outside_callers--;
	if (run_stage == RUN_STAGE_EXIT) {
		control_condition.notify_all();
	}
}

// --- Waiting -----------------------------------------------------------------

bool WorkerThreadPool::_is_wait_over(const ThreadData *p_record, const void *p_awaited, bool p_is_group) const {
	if (p_awaited == YIELD_MARKER) {
		return p_record->yield_over;
	}
	if (p_is_group) {
		return static_cast<const Group *>(p_awaited)->completed;
	}
	return static_cast<const Task *>(p_awaited)->completed;
}

bool WorkerThreadPool::_wait_while_working(ThreadData *p_record, const void *p_awaited, bool p_is_group) {
	std::unique_lock<std::mutex> lock(pool_mutex);
	while (true) {
		const bool was_signaled = p_record->signaled;
		p_record->signaled = false;
		if (_check_run_stage(p_record, lock)) {
			return false;
		}
		const bool own_low_priority = p_record->current_task && p_record->current_task->low_priority;
		if (_is_wait_over(p_record, p_awaited, p_is_group)) {
			if (p_awaited == YIELD_MARKER) {
				p_record->yield_over = false;
			}
			// A wake meant for queued work may have reached this thread;
			// pass it on.
			if (was_signaled) {
				const uint32_t to_process = task_queue.is_empty() ? 0 : 1;
				const uint32_t to_promote = (!low_priority_queue.is_empty() && own_low_priority) ? 1 : 0;
				if (to_process || to_promote) {
					p_record->signaled = true;
					_wake_threads(p_record, to_process, to_promote);
				}
			}
			return true;
		}

		// A low-priority task that waits hands its admission on.
		if (own_low_priority && _promote_low_priority_task()) {
			_wake_threads(p_record, 1, 0);
		}

		Task *task = task_queue.first;
		// A pump task's wait only sleeps: a task it ran here could wait for
		// the pump itself (a call that needs the pump to drain its queue),
		// and the pump could never come back to drain it. Other workers
		// take the task. Nor is a pump buried under another long-lived task.
		if (task && (p_record->runs_pump_task || (task->pump_task && p_awaited == YIELD_MARKER))) {
			_wake_threads(p_record, 1, 0);
			task = nullptr;
		}
		if (task) {
			task_queue.remove(task);
			lock.unlock();
			_run_task(task);
			lock.lock();
			continue;
		}

		p_record->awaited = p_awaited;
		const uint32_t released = _unlock_allowed_locks();
		p_record->wake_condition.wait(lock);
		p_record->awaited = nullptr;
		if (released) {
			lock.unlock();
			_relock_allowed_locks(released);
			lock.lock();
		}
	}
}

bool WorkerThreadPool::is_task_completed(TaskID p_task_id) const {
	std::unique_lock<std::mutex> lock(pool_mutex);
	Task *const *task = task_map.getptr(p_task_id);
	if (task == nullptr) {
		lock.unlock();
		ERR_FAIL_V_MSG(false, "Invalid Task ID");
	}
	return (*task)->completed;
}

Error WorkerThreadPool::wait_for_task_completion(TaskID p_task_id) {
	std::unique_lock<std::mutex> lock(pool_mutex);
	Task **found = task_map.getptr(p_task_id);
	if (found == nullptr) {
		lock.unlock();
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, "Invalid Task ID");
	}
	Task *task = *found;
	if (!task->completed) {
		ThreadData *record = _get_caller_record();
		if (record) {
			// Waits only ever go to younger tasks, so they cannot form a cycle.
			if (record->current_task && p_task_id <= record->current_task->id) {
				return ERR_BUSY;
			}
			task->pool_waiters++;
			lock.unlock();
			_wait_while_working(record, task, false);
			lock.lock();
			task->pool_waiters--;
		} else {
			task->user_waiters++;
			outside_callers++;
			lock.unlock();
			task->done_semaphore.wait();
			lock.lock();
			task->user_waiters--;
			_leave_outside_wait();
		}
		if (!task->completed) {
			// Woken by shut-down; the pool releases the record itself.
			lock.unlock();
			ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "The worker thread pool shut down before the task completed.");
		}
	}
	if (task->pool_waiters == 0 && task->user_waiters == 0) {
		task_map.erase(p_task_id);
		_free_task_record(task);
	}
	return OK;
}

bool WorkerThreadPool::is_group_task_completed(GroupID p_group) const {
	std::unique_lock<std::mutex> lock(pool_mutex);
	Group *const *group = group_map.getptr(p_group);
	if (group == nullptr) {
		lock.unlock();
		ERR_FAIL_V_MSG(false, "Invalid Group ID");
	}
	return (*group)->completed;
}

uint32_t WorkerThreadPool::get_group_processed_element_count(GroupID p_group) const {
	std::unique_lock<std::mutex> lock(pool_mutex);
	Group *const *group = group_map.getptr(p_group);
	if (group == nullptr) {
		lock.unlock();
		ERR_FAIL_V_MSG(0, "Invalid Group ID");
	}
	return (*group)->completed_elements.load(std::memory_order_acquire);
}

void WorkerThreadPool::wait_for_group_task_completion(GroupID p_group) {
	std::unique_lock<std::mutex> lock(pool_mutex);
	Group **found = group_map.getptr(p_group);
	if (found == nullptr) {
		lock.unlock();
		ERR_FAIL_MSG("Invalid Group ID.");
	}
	Group *group = *found;
	// Every waiter counts itself, so the record outlives all of them.
	group->waiters++;
	if (!group->completed) {
		ThreadData *record = _get_caller_record();
		if (record) {
			// A worker runs queued tasks meanwhile, the group's own among
			// them, so it cannot block the group it waits for.
			lock.unlock();
			_wait_while_working(record, group, true);
			lock.lock();
		} else {
			group->user_waiters++;
			outside_callers++;
			lock.unlock();
			const uint32_t released = _unlock_allowed_locks();
			group->done_semaphore.wait();
			_relock_allowed_locks(released);
			lock.lock();
			group->user_waiters--;
			_leave_outside_wait();
		}
	}
	const bool completed = group->completed;
	group->waiters--;
	// Erased before the record can go, under the same lock.
	if (!group->erased) {
		group_map.erase(p_group);
		group->erased = true;
	}
	_release_group_if_unused(group);
	lock.unlock();
	ERR_FAIL_COND_MSG(!completed, "The worker thread pool shut down before the group task completed.");
}

// --- Yielding ----------------------------------------------------------------

void WorkerThreadPool::yield() {
	ThreadData *record = _get_caller_record();
	const int th_index = record ? int(record->index) : -1;
	ERR_FAIL_COND_MSG(th_index == -1, "This function can only be called from a worker thread.");
	_wait_while_working(record, YIELD_MARKER, false);

	bool languages_allowed;
	{
		std::lock_guard<std::mutex> lock(pool_mutex);
		languages_allowed = run_stage < RUN_STAGE_DETACH_LANGUAGES;
	}
	// A long-lived task that started before the languages existed gets
	// them here.
	if (languages_allowed) {
		ScriptServer::thread_enter();
	}
}

void WorkerThreadPool::notify_yield_over(TaskID p_task_id) {
	std::unique_lock<std::mutex> lock(pool_mutex);
	Task **found = task_map.getptr(p_task_id);
	if (found == nullptr) {
		lock.unlock();
		ERR_FAIL_MSG("Invalid Task ID.");
	}
	Task *task = *found;
	if (task->running_thread == -1) {
		if (!task->completed) {
			task->yield_over_pending = true;
		}
		return;
	}
	ThreadData &record = threads[uint32_t(task->running_thread)];
	record.yield_over = true;
	record.signaled = true;
	record.wake_condition.notify_one();
}

// --- Unlockable locks ----------------------------------------------------------

uint32_t WorkerThreadPool::_thread_enter_unlock_allowance_zone(UnlockableLockBase &p_lock) {
	for (uint32_t i = 0; i < 2; i++) {
		if (unlock_slots[i].lock == &p_lock) {
			unlock_slots[i].count++;
			return i;
		}
	}
	for (uint32_t i = 0; i < 2; i++) {
		if (unlock_slots[i].lock == nullptr) {
			unlock_slots[i].lock = &p_lock;
			unlock_slots[i].count = 1;
			return i;
		}
	}
	ERR_FAIL_V_MSG(0xFFFFFFFFU, "No more unlockable lock slots available. Engine bug.");
}

void WorkerThreadPool::_thread_leave_unlock_allowance_zone(uint32_t p_zone_id) {
	ERR_FAIL_UNSIGNED_INDEX(p_zone_id, 2u);
	UnlockSlot &slot = unlock_slots[p_zone_id];
	ERR_FAIL_COND(slot.count == 0);
	slot.count--;
	if (slot.count == 0) {
		slot.lock = nullptr;
	}
}

uint32_t WorkerThreadPool::_unlock_allowed_locks() const {
	if (this != singleton) {
		return 0;
	}
	uint32_t released = 0;
	for (uint32_t i = 0; i < 2; i++) {
		if (unlock_slots[i].lock && unlock_slots[i].lock->owns_lock()) {
			unlock_slots[i].lock->unlock();
			released |= 1u << i;
		}
	}
	return released;
}

void WorkerThreadPool::_relock_allowed_locks(uint32_t p_released) {
	for (uint32_t i = 0; i < 2; i++) {
		if (p_released & (1u << i)) {
			unlock_slots[i].lock->lock();
		}
	}
}

// --- Adding ------------------------------------------------------------------

WorkerThreadPool::TaskID WorkerThreadPool::_add_task(const Callable &p_callable, void (*p_function)(void *), void *p_function_data, BaseTemplateUserdata *p_template_userdata, bool p_high_priority, const String &p_description, bool p_pump_task) {
	std::unique_lock<std::mutex> lock(pool_mutex);
	Task *task = task_allocator.new_allocation();
	const TaskID id = next_id++;
	task->id = id;
	task->callable = p_callable;
	task->function = p_function;
	task->function_data = p_function_data;
	task->description = p_description;
	task->template_userdata = p_template_userdata;
	task->pump_task = p_pump_task;
	task_map.insert(id, task);

	if (p_pump_task) {
		pump_task_count++;
		const int thread_count = int(threads.size());
		// Keep one worker free of pump tasks for everything else.
		if (pump_task_count >= thread_count) {
			print_verbose(vformat("A greater number of dedicated threads were requested (%d) than threads available (%d). Please increase the number of available worker task threads. Recovering this session by spawning more worker task threads.", pump_task_count + 1, thread_count));
			CRASH_COND_MSG(thread_count + 1 > (int)threads.get_capacity(), "Reserve trick for worker thread pool failed. Crashing.");
			_start_thread(uint32_t(thread_count));
		}
	}
	_enqueue_tasks(&task, 1, p_high_priority, p_pump_task, lock);
	return id;
}

WorkerThreadPool::GroupID WorkerThreadPool::_add_group_task(const Callable &p_callable, void (*p_function)(void *, uint32_t), void *p_function_data, BaseTemplateUserdata *p_template_userdata, int p_elements, int p_tasks, bool p_high_priority, const String &p_description) {
	ERR_FAIL_COND_V(p_elements < 0, INVALID_TASK_ID);
	std::unique_lock<std::mutex> lock(pool_mutex);
	if (p_tasks < 0) {
		p_tasks = MAX(1, int(threads.size()));
	}
	Group *group = group_allocator.new_allocation();
	const GroupID id = next_id++;
	group->id = id;
	group->element_count = uint32_t(p_elements);
	group_map.insert(id, group);

	if (p_elements == 0) {
		group->completed = true;
		if (p_template_userdata) {
			memdelete(p_template_userdata);
		}
		return id;
	}

	group->task_count = uint32_t(p_tasks);
	Task *stack_tasks[64];
	LocalVector<Task *> heap_tasks;
	Task **tasks = stack_tasks;
	if (p_tasks > 64) {
		heap_tasks.reserve(uint32_t(p_tasks));
		tasks = heap_tasks.ptr();
	}
	for (int i = 0; i < p_tasks; i++) {
		Task *task = task_allocator.new_allocation();
		task->callable = p_callable;
		task->element_function = p_function;
		task->function_data = p_function_data;
		task->description = p_description;
		task->template_userdata = p_template_userdata;
		task->group = group;
		tasks[i] = task;
	}
	_enqueue_tasks(tasks, uint32_t(p_tasks), p_high_priority, false, lock);
	return id;
}

// --- Queries -----------------------------------------------------------------

WorkerThreadPool::TaskID WorkerThreadPool::get_caller_task_id() const {
	const ThreadData *record = _get_caller_record();
	return (record && record->current_task) ? record->current_task->id : TaskID(INVALID_TASK_ID);
}

WorkerThreadPool::GroupID WorkerThreadPool::get_caller_group_id() const {
	const ThreadData *record = _get_caller_record();
	return (record && record->current_task && record->current_task->group) ? record->current_task->group->id : GroupID(INVALID_TASK_ID);
}

int WorkerThreadPool::find_caller_thread_index() const {
	const ThreadData *record = _get_caller_record();
	return record ? int(record->index) : -1;
}

// --- Clean-up ----------------------------------------------------------------

void WorkerThreadPool::detach_threads_from_languages() {
	std::unique_lock<std::mutex> lock(pool_mutex);
	if (threads.size() == 0 || run_stage != RUN_STAGE_NORMAL) {
		return;
	}
	// Drain first, so no queued task runs after its thread left the languages.
	for (RunStage stage : {RUN_STAGE_DRAIN, RUN_STAGE_DETACH_LANGUAGES}) {
		run_stage = stage;
		stage_ack_count = 0;
		for (uint32_t i = 0; i < threads.size(); i++) {
			threads[i].signaled = true;
			threads[i].wake_condition.notify_one();
		}
		control_condition.notify_all();
		control_condition.wait(lock, [this] { return stage_ack_count == threads.size(); });
	}
}

void WorkerThreadPool::shut_down() {
	std::unique_lock<std::mutex> lock(pool_mutex);
	for (Task *task = low_priority_queue.first; task; task = task->next) {
		print_error_text("Task waiting was never re-claimed: " + task->description);
	}
	run_stage = RUN_STAGE_EXIT;
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].signaled = true;
		threads[i].wake_condition.notify_one();
	}
	// Enqueuers held at the languages stage now run their tasks inline.
	control_condition.notify_all();
	lock.unlock();
	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].thread.wait_to_finish();
	}
	lock.lock();

	// Nothing runs any more: wake every outside waiter with the bad news and
	// let them all leave before the records go.
	for (const KeyValue<TaskID, Task *> &entry : task_map) {
		if (!entry.value->completed && entry.value->user_waiters > 0) {
			entry.value->done_semaphore.post(entry.value->user_waiters);
		}
	}
	for (const KeyValue<GroupID, Group *> &entry : group_map) {
		if (!entry.value->completed && entry.value->user_waiters > 0) {
			entry.value->done_semaphore.post(entry.value->user_waiters);
		}
	}
	control_condition.wait(lock, [this] { return outside_callers == 0; });

	for (const KeyValue<GroupID, Group *> &entry : group_map) {
		entry.value->erased = true;
		_release_group_if_unused(entry.value);
	}
	group_map.clear();
	// Group tasks that never ran: the group's payload goes with the first.
	for (TaskQueue *queue : {&task_queue, &low_priority_queue}) {
		Task *task = queue->first;
		while (task) {
			Task *next = task->next;
			if (Group *group = task->group) {
				if (task->template_userdata && !group->completed) {
					memdelete(task->template_userdata);
					group->completed = true;
				}
				group->finished_tasks++;
				_release_group_if_unused(group);
				_free_task_record(task);
			}
			task = next;
		}
	}
	for (const KeyValue<TaskID, Task *> &entry : task_map) {
		if (entry.value->template_userdata) {
			memdelete(entry.value->template_userdata);
		}
		_free_task_record(entry.value);
	}
	task_map.clear();

	for (uint32_t i = 0; i < threads.size(); i++) {
		threads[i].~ThreadData();
	}
	threads.count = 0;
}

void WorkerThreadPool::_bind_methods() {
	ClassDB::bind_method(D_METHOD("add_task", "action", "high_priority", "description"), &WorkerThreadPool::add_task, false, String());
	ClassDB::bind_method(D_METHOD("is_task_completed", "task_id"), &WorkerThreadPool::is_task_completed);
	ClassDB::bind_method(D_METHOD("wait_for_task_completion", "task_id"), &WorkerThreadPool::wait_for_task_completion);
	ClassDB::bind_method(D_METHOD("get_caller_task_id"), &WorkerThreadPool::get_caller_task_id);
	ClassDB::bind_method(D_METHOD("add_group_task", "action", "elements", "tasks_needed", "high_priority", "description"), &WorkerThreadPool::add_group_task, -1, false, String());
	ClassDB::bind_method(D_METHOD("is_group_task_completed", "group_id"), &WorkerThreadPool::is_group_task_completed);
	ClassDB::bind_method(D_METHOD("get_group_processed_element_count", "group_id"), &WorkerThreadPool::get_group_processed_element_count);
	ClassDB::bind_method(D_METHOD("wait_for_group_task_completion", "group_id"), &WorkerThreadPool::wait_for_group_task_completion);
	ClassDB::bind_method(D_METHOD("get_caller_group_id"), &WorkerThreadPool::get_caller_group_id);
}

WorkerThreadPool::WorkerThreadPool(bool p_singleton) {
	if (p_singleton) {
		ERR_FAIL_COND_MSG(singleton, "Singleton for WorkerThreadPool already exists.");
		singleton = this;
	}
}

WorkerThreadPool::~WorkerThreadPool() {
	shut_down();
	if (singleton == this) {
		singleton = nullptr;
	}
	if (threads.data) {
		Memory::free_static(threads.data);
	}
}
