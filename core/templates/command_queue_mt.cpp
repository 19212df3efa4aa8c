#include "core/templates/command_queue_mt.h"

#include "core/object/worker_thread_pool.h"
#include "core/os/memory.h"

#include <cstring>

thread_local bool CommandQueueMT::flushing_on_this_thread = false;

bool CommandQueueMT::compute_grown_capacity(uint32_t p_capacity, uint64_t p_needed, uint32_t &r_capacity) {
	uint64_t grown = uint64_t(p_capacity) + (uint64_t(p_capacity) + 1) / 2;
	if (grown < p_needed) {
		grown = p_needed;
	}
	if (grown < 2) {
		grown = 2;
	}
	if (p_needed > UINT32_MAX) {
		return false;
	}
	// Past the byte count the growth is clamped: the need itself still fits.
	r_capacity = grown > UINT32_MAX ? UINT32_MAX : uint32_t(grown);
	return true;
}

uint32_t CommandQueueMT::_alloc_bytes(uint32_t p_bytes) {
	const uint64_t needed = uint64_t(command_size) + p_bytes;
	if (needed > command_capacity) {
		uint32_t capacity = 0;
		// A 32-bit count that wrapped would write records over live ones.
		CRASH_COND_MSG(!compute_grown_capacity(command_capacity, needed, capacity), "The command queue would pass 4 GiB of queued records.");
		command_data = static_cast<uint8_t *>(realloc_static(command_data, capacity));
		CRASH_COND_MSG(command_data == nullptr, "Out of memory growing the command queue.");
		command_capacity = capacity;
	}
	const uint32_t at = command_size;
	command_size = uint32_t(needed);
	return at;
}

void CommandQueueMT::reserve(uint32_t p_bytes) {
	MutexLock lock(queue_lock);
	if (p_bytes > command_capacity) {
		command_data = static_cast<uint8_t *>(realloc_static(command_data, p_bytes));
		CRASH_COND_MSG(command_data == nullptr, "Out of memory reserving the command queue.");
		command_capacity = p_bytes;
	}
}

void CommandQueueMT::_after_push() {
	pending.store(true, std::memory_order_release);
	if (pump_task != -1) {
		WorkerThreadPool *pool = WorkerThreadPool::get_singleton();
		if (pool) {
			pool->notify_yield_over(pump_task);
		}
	}
}

void CommandQueueMT::_reset_sync_counters_if_idle() {
	if (sync_waiter_count == 0 && sync_done_count == sync_ticket_count) {
		sync_done_count = 0;
		sync_ticket_count = 0;
	}
}

void CommandQueueMT::_wait_for_ticket() {
	const uint32_t ticket = ++sync_ticket_count;
	sync_waiter_count++;
	while (sync_done_count < ticket) {
		sync_cond.wait(queue_lock);
	}
	sync_waiter_count--;
	if (sync_waiter_count == 0) {
		_reset_sync_counters_if_idle();
	}
	queue_lock.unlock();
}

void CommandQueueMT::flush_command_queue() {
	if (flushing_on_this_thread) {
		return;
	}
	flushing_on_this_thread = true;
	queue_lock.lock();
	if (flush_position != 0) {
		// Another thread runs a flush: wait until it reached this point.
		queue_lock.unlock();
		wait_for_drain();
		flushing_on_this_thread = false;
		return;
	}
	if (command_size != 0) {
		alignas(16) uint8_t work[MAX_RECORD_SIZE];
		uint64_t size = *reinterpret_cast<const uint64_t *>(command_data);
		flush_position = 8;
		while (true) {
			// Pushes may move the buffer while the record runs: run a copy.
			memcpy(work, command_data + flush_position, size);
			CommandBase *command = reinterpret_cast<CommandBase *>(work);
			queue_lock.unlock();
			command->call();
			queue_lock.lock();
			if (command->sync) {
				sync_done_count++;
				queue_lock.unlock();
				sync_cond.notify_all();
				queue_lock.lock();
			}
			command->~CommandBase();
			flush_position += size;
			if (flush_position >= command_size) {
				break;
			}
			size = *reinterpret_cast<const uint64_t *>(command_data + flush_position);
			flush_position += 8;
		}
		command_size = 0;
	}
	pending.store(false, std::memory_order_release);
	flush_position = 0;
	_reset_sync_counters_if_idle();
	flushing_on_this_thread = false;
	queue_lock.unlock();
}

void CommandQueueMT::set_pump_task(int64_t p_task_id) {
	MutexLock lock(queue_lock);
	pump_task = p_task_id;
}

CommandQueueMT::~CommandQueueMT() {
	if (command_data) {
		free_static(command_data);
	}
}
