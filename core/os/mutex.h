#pragma once

// The engine's locks: `Mutex` may be taken again by the thread that holds it,
// `BinaryMutex` may not (cheaper, and a second lock on one thread deadlocks).

#include "core/typedefs.h"

#include <mutex>

template <typename StdMutexT>
class MutexImpl {
	mutable StdMutexT mutex;

public:
	constexpr MutexImpl() = default;
	MutexImpl(const MutexImpl &) = delete;
	MutexImpl &operator=(const MutexImpl &) = delete;

	_FORCE_INLINE_ void lock() const { mutex.lock(); }
	_FORCE_INLINE_ void unlock() const { mutex.unlock(); }
	_FORCE_INLINE_ bool try_lock() const { return mutex.try_lock(); }
};

using Mutex = MutexImpl<std::recursive_mutex>;
using BinaryMutex = MutexImpl<std::mutex>;

// Holds a lock for the lifetime of a scope.
template <typename MutexT>
class MutexLock {
	const MutexT &mutex;

public:
	explicit MutexLock(const MutexT &p_mutex)
	    : mutex(p_mutex) { mutex.lock(); }
	~MutexLock() { mutex.unlock(); }
	MutexLock(const MutexLock &) = delete;
	MutexLock &operator=(const MutexLock &) = delete;
};
