#pragma once

// A locked queue of member calls, pushed from any thread and run, in push
// order, by the one thread that owns a server. Records lie back to back in
// one byte buffer that grows and never shrinks, so a push allocates nothing
// once the buffer is warm.

#include "core/error/error_macros.h"
#include "core/os/mutex.h"
#include "core/typedefs.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <new>
#include <tuple>
#include <type_traits>
#include <utility>

class CommandQueueMT {
public:
	// Records are run from a working copy of this many bytes.
	static constexpr uint32_t MAX_RECORD_SIZE = 1024;

	struct CommandBase {
		bool sync = false;
		virtual void call() = 0;
		virtual ~CommandBase() = default;
	};

private:
	template <typename T, typename M, bool NeedsSync, typename... Stored>
	struct Command final : CommandBase {
		T *instance;
		M method;
		std::tuple<Stored...> args;

		template <typename... A>
		Command(T *p_instance, M p_method, A &&...p_args)
		    : instance(p_instance), method(p_method), args(std::forward<A>(p_args)...) {
			sync = NeedsSync;
		}
		template <size_t... I>
		void _call(std::index_sequence<I...>) {
			(void)(instance->*method)(std::get<I>(args)...);
		}
		void call() override { _call(std::index_sequence_for<Stored...>{}); }
	};

	template <typename T, typename M, typename R, typename... Stored>
	struct CommandRet final : CommandBase {
		T *instance;
		M method;
		R *ret;
		std::tuple<Stored...> args;

		template <typename... A>
		CommandRet(T *p_instance, M p_method, R *p_ret, A &&...p_args)
		    : instance(p_instance), method(p_method), ret(p_ret), args(std::forward<A>(p_args)...) {
			sync = true;
		}
		template <size_t... I>
		void _call(std::index_sequence<I...>) {
			*ret = (instance->*method)(std::get<I>(args)...);
		}
		void call() override { _call(std::index_sequence_for<Stored...>{}); }
	};

	// Shared by every queue: a record that flushes any queue from inside a
	// flush on the same thread does nothing.
	static thread_local bool flushing_on_this_thread;

	BinaryMutex queue_lock;
	// The byte buffer: a 32-bit count in use and a 32-bit capacity.
	uint8_t *command_data = nullptr;
	uint32_t command_size = 0;
	uint32_t command_capacity = 0;
	std::condition_variable_any sync_cond;
	uint32_t sync_done_count = 0;
	uint32_t sync_ticket_count = 0;
	uint32_t sync_waiter_count = 0;
	int64_t pump_task = -1;
	uint64_t flush_position = 0;
	std::atomic<bool> pending{false};

	// Reserves p_bytes more at the end (queue_lock held); returns the offset.
	uint32_t _alloc_bytes(uint32_t p_bytes);
	// After a push, under queue_lock: marks pending and wakes the pump.
	void _after_push();
	// Blocks until the sync record just pushed has run (queue_lock held).
	void _wait_for_ticket();
	void _reset_sync_counters_if_idle();

	template <typename Rec, typename... A>
	void _push_record(A &&...p_args) {
		static_assert(sizeof(Rec) <= MAX_RECORD_SIZE, "A command record must fit the flush working area.");
		static_assert(alignof(Rec) <= 8, "Records are placed at 8-byte boundaries.");
		constexpr uint32_t size = uint32_t((sizeof(Rec) + 7) & ~size_t(7));
		const uint32_t at = _alloc_bytes(8 + size);
		*reinterpret_cast<uint64_t *>(command_data + at) = size;
		new (command_data + at + 8) Rec(std::forward<A>(p_args)...);
		_after_push();
	}

	template <typename P>
	using Stored = std::remove_cvref_t<P>;

public:
	// The new size of a buffer of p_capacity bytes that needs p_needed:
	// capacity + (capacity + 1) / 2 or the need, whichever is larger, at
	// least 2. False when it would pass the 32-bit byte count.
	static bool compute_grown_capacity(uint32_t p_capacity, uint64_t p_needed, uint32_t &r_capacity);

	void reserve(uint32_t p_bytes);
	uint32_t get_capacity() const { return command_capacity; }
	uint32_t get_used_bytes() const { return command_size; }
	bool is_pending() const { return pending.load(std::memory_order_acquire); }
	uint32_t get_sync_ticket_count() const { return sync_ticket_count; }
	uint32_t get_sync_done_count() const { return sync_done_count; }

	template <typename T, typename R, typename... P, typename... A>
	void push_command(T *p_instance, R (T::*p_method)(P...), A &&...p_args) {
		MutexLock lock(queue_lock);
		_push_record<Command<T, R (T::*)(P...), false, Stored<P>...>>(p_instance, p_method, std::forward<A>(p_args)...);
	}
	template <typename T, typename R, typename... P, typename... A>
	void push_command(T *p_instance, R (T::*p_method)(P...) const, A &&...p_args) {
		MutexLock lock(queue_lock);
		_push_record<Command<T, R (T::*)(P...) const, false, Stored<P>...>>(p_instance, p_method, std::forward<A>(p_args)...);
	}

	template <typename T, typename R, typename... P, typename... A>
	void push_command_and_wait(T *p_instance, R (T::*p_method)(P...), A &&...p_args) {
		queue_lock.lock();
		_push_record<Command<T, R (T::*)(P...), true, Stored<P>...>>(p_instance, p_method, std::forward<A>(p_args)...);
		_wait_for_ticket();
	}

	template <typename T, typename R, typename... P, typename... A>
	void push_command_with_result(T *p_instance, R (T::*p_method)(P...), R *r_ret, A &&...p_args) {
		queue_lock.lock();
		_push_record<CommandRet<T, R (T::*)(P...), R, Stored<P>...>>(p_instance, p_method, r_ret, std::forward<A>(p_args)...);
		_wait_for_ticket();
	}
	template <typename T, typename R, typename... P, typename... A>
	void push_command_with_result(T *p_instance, R (T::*p_method)(P...) const, R *r_ret, A &&...p_args) {
		queue_lock.lock();
		_push_record<CommandRet<T, R (T::*)(P...) const, R, Stored<P>...>>(p_instance, p_method, r_ret, std::forward<A>(p_args)...);
		_wait_for_ticket();
	}

	void flush_command_queue();
	void flush_command_queue_if_pending() {
		if (pending.load(std::memory_order_acquire)) {
			flush_command_queue();
		}
	}
	// Returns once every record pushed before it has run.
	void wait_for_drain() { push_command_and_wait(this, &CommandQueueMT::no_operation); }
	void no_operation() {}
	void set_pump_task(int64_t p_task_id);

	CommandQueueMT() = default;
	CommandQueueMT(const CommandQueueMT &) = delete;
	CommandQueueMT &operator=(const CommandQueueMT &) = delete;
	~CommandQueueMT();
};
