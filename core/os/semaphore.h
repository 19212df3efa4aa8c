#pragma once

// Counting semaphore: `post` adds to the count and wakes waiters, `wait`
// blocks while the count is 0 and then takes one.

#include "core/typedefs.h"

#include <condition_variable>
#include <mutex>

class Semaphore {
	mutable std::mutex mutex;
	mutable std::condition_variable condition;
	mutable uint32_t count = 0;

public:
	Semaphore() = default;
	Semaphore(const Semaphore &) = delete;
	Semaphore &operator=(const Semaphore &) = delete;

	void post(uint32_t p_count = 1) const {
		std::lock_guard<std::mutex> lock(mutex);
		count += p_count;
		for (uint32_t i = 0; i < p_count; i++) {
			condition.notify_one();
		}
	}

	void wait() const {
		std::unique_lock<std::mutex> lock(mutex);
		condition.wait(lock, [this] { return count > 0; });
		count--;
	}

	bool try_wait() const {
		std::lock_guard<std::mutex> lock(mutex);
		if (count == 0) {
			return false;
		}
		count--;
		return true;
	}
};
