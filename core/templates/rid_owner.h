#pragma once

// Pools of records addressed by RID. A RID's low 32 bits index a slot and its
// high 32 bits repeat the slot's validator, so a stale RID (its slot freed or
// reused) is told apart from a live one without a search. Slots live in
// chunks that are never moved, so record pointers stay valid until freed.

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/templates/local_vector.h"
#include "core/templates/rid.h"

#include <new>
#include <string_view>
#include <utility>

// A readable, compiler-independent name of T for reports (never a mangled one).
template <typename T>
constexpr std::string_view rid_type_name() {
#if defined(_MSC_VER) && !defined(__clang__)
	constexpr std::string_view sig = __FUNCSIG__;
	constexpr std::string_view open = "rid_type_name<";
	constexpr std::string_view close = ">(void)";
#else
	constexpr std::string_view sig = __PRETTY_FUNCTION__;
	constexpr std::string_view open = "T = ";
	constexpr std::string_view close = "]";
#endif
	const size_t start = sig.find(open) + open.size();
	size_t end = sig.find(close, start);
#if !defined(_MSC_VER) || defined(__clang__)
	// g++ appends "; std::string_view = ..." after the parameter.
	const size_t semi = sig.find(';', start);
	if (semi < end) {
		end = semi;
	}
#endif
	return sig.substr(start, end - start);
}

// Non-template halves of the pool's reports, kept out of every instantiation.
namespace rid_owner_private {
void report_leak(uint32_t p_count, const char *p_description, std::string_view p_type_name);
void limit_message(char *r_buffer, size_t p_size, const char *p_description);
} // namespace rid_owner_private

template <typename T, bool THREAD_SAFE = false>
class RID_Alloc : public RID_AllocBase {
	// The validator of a free slot; a live validator never has all 31 bits set.
	static constexpr uint32_t FREE_MARK = 0xFFFFFFFF;
	// Set on the validator of a slot handed out but not yet initialised.
	static constexpr uint32_t UNINIT_BIT = 0x80000000;
	static constexpr uint32_t VALIDATOR_MASK = 0x7FFFFFFF;

	// The record first: chunks of records keep the record's own alignment.
	struct Chunk {
		union {
			T data;
		};
		uint32_t validator;
		Chunk() {}
		~Chunk() {}
	};

	Chunk **chunks = nullptr;
	// One stack of free slot indices split across chunks: position n is entry
	// (n % elements_in_chunk) of block (n / elements_in_chunk).
	uint32_t **free_list_chunks = nullptr;

	uint32_t elements_in_chunk = 0;
	uint32_t max_alloc = 0;   // slots in every chunk made so far
	uint32_t alloc_count = 0; // live or reserved slots
	uint32_t chunk_limit = 0; // thread-safe kind only
	const char *description = nullptr;

	mutable Mutex mutex;

	_FORCE_INLINE_ void _lock() const {
		if constexpr (THREAD_SAFE) {
			mutex.lock();
		}
	}
	_FORCE_INLINE_ void _unlock() const {
		if constexpr (THREAD_SAFE) {
			mutex.unlock();
		}
	}

	_FORCE_INLINE_ Chunk *_slot(uint32_t p_index) const {
		return &chunks[p_index / elements_in_chunk][p_index % elements_in_chunk];
	}

	// Adds one chunk; false (reported) when the pool may not or cannot grow.
	bool _add_chunk() {
		const uint32_t chunk_count = max_alloc / elements_in_chunk;
		if constexpr (THREAD_SAFE) {
			// A table that failed to allocate when the pool was made stays missing.
			ERR_FAIL_NULL_V(chunks, false);
			ERR_FAIL_NULL_V(free_list_chunks, false);
		} else {
			Chunk **new_chunks = static_cast<Chunk **>(Memory::realloc_static(chunks, sizeof(Chunk *) * (chunk_count + 1)));
			ERR_FAIL_NULL_V(new_chunks, false);
			chunks = new_chunks;
			uint32_t **new_free = static_cast<uint32_t **>(Memory::realloc_static(free_list_chunks, sizeof(uint32_t *) * (chunk_count + 1)));
			ERR_FAIL_NULL_V(new_free, false);
			free_list_chunks = new_free;
		}
		Chunk *chunk = static_cast<Chunk *>(Memory::alloc_static(sizeof(Chunk) * elements_in_chunk));
		ERR_FAIL_NULL_V(chunk, false);
		uint32_t *free_block = static_cast<uint32_t *>(Memory::alloc_static(sizeof(uint32_t) * elements_in_chunk));
		if (free_block == nullptr) {
			Memory::free_static(chunk);
			ERR_FAIL_NULL_V(free_block, false);
		}
		for (uint32_t i = 0; i < elements_in_chunk; i++) {
			chunk[i].validator = FREE_MARK;
			free_block[i] = max_alloc + i;
		}
		chunks[chunk_count] = chunk;
		free_list_chunks[chunk_count] = free_block;
		max_alloc += elements_in_chunk;
		return true;
	}

	static uint32_t _new_validator() {
		for (;;) {
			const uint32_t validator = uint32_t(_gen_id() & VALIDATOR_MASK);
			// All-ones would read as a free slot once marked; zero could make RID 0.
			if (validator != VALIDATOR_MASK && validator != 0) {
				return validator;
			}
		}
	}

protected:
	// Reserves a slot: its RID is known, its record not yet made.
	RID _allocate_rid() {
		_lock();
		if (alloc_count == max_alloc) {
			if constexpr (THREAD_SAFE) {
				if (max_alloc / elements_in_chunk >= chunk_limit) {
					_unlock();
					char message[256];
					rid_owner_private::limit_message(message, sizeof(message), description);
					ERR_FAIL_V_MSG(RID(), message);
				}
			}
			if (!_add_chunk()) {
				_unlock();
				return RID();
			}
		}
		const uint32_t index = free_list_chunks[alloc_count / elements_in_chunk][alloc_count % elements_in_chunk];
		const uint32_t validator = _new_validator();
		_slot(index)->validator = validator | UNINIT_BIT;
		alloc_count++;
		_unlock();
		return RID::from_uint64((uint64_t(validator) << 32) | index);
	}

	// The record of a live RID, or with p_initialize of a reserved one (which
	// becomes live). Making a reserved RID live takes no lock: only its
	// reserver knows it, and its chunk never moves.
	T *_get_or_null(const RID &p_rid, bool p_initialize) const {
		if (p_rid.is_null()) {
			return nullptr;
		}
		if (!p_initialize) {
			_lock();
		}
		const uint64_t id = p_rid.get_id();
		const uint32_t index = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(index >= max_alloc)) {
			if (!p_initialize) {
				_unlock();
			}
			return nullptr;
		}
		const uint32_t validator = uint32_t(id >> 32);
		Chunk *c = _slot(index);
		if (unlikely(p_initialize)) {
			if (unlikely(!(c->validator & UNINIT_BIT))) {
				ERR_FAIL_V_MSG(nullptr, "Initializing already initialized RID");
			}
			if (unlikely((c->validator & VALIDATOR_MASK) != validator)) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to initialize the wrong RID");
			}
			c->validator &= VALIDATOR_MASK;
			return &c->data;
		}
		if (unlikely(c->validator != validator)) {
			const uint32_t found = c->validator;
			_unlock();
			// Only the RID that reserved the slot hears about it; a stale one is just gone.
			if (found != FREE_MARK && (found & UNINIT_BIT) && (found & VALIDATOR_MASK) == validator) {
				ERR_FAIL_V_MSG(nullptr, "Attempting to use an uninitialized RID");
			}
			return nullptr;
		}
		T *record = &c->data;
		_unlock();
		return record;
	}

	// Destroys a live record and recycles its slot.
	void _free(const RID &p_rid) {
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t index = uint32_t(id & 0xFFFFFFFF);
		if (unlikely(index >= max_alloc)) {
			_unlock();
			ERR_FAIL();
		}
		const uint32_t validator = uint32_t(id >> 32);
		Chunk *c = _slot(index);
		if (unlikely(c->validator & UNINIT_BIT)) {
			_unlock();
			ERR_FAIL_MSG("Attempted to free an uninitialized or invalid RID");
		}
		if (unlikely(c->validator != validator)) {
			_unlock();
			ERR_FAIL();
		}
		c->data.~T();
		c->validator = FREE_MARK;
		alloc_count--;
		free_list_chunks[alloc_count / elements_in_chunk][alloc_count % elements_in_chunk] = index;
		_unlock();
	}

public:
	// p_elements_in_chunk of 0 sizes chunks near 64 KiB; the thread-safe kind
	// never holds more than p_chunk_limit chunks, so its tables never move.
	explicit RID_Alloc(uint32_t p_elements_in_chunk = 0, uint32_t p_chunk_limit = 1024) {
		elements_in_chunk = p_elements_in_chunk != 0 ? p_elements_in_chunk : (sizeof(Chunk) > 65536 ? 1 : uint32_t(65536 / sizeof(Chunk)));
		if constexpr (THREAD_SAFE) {
			chunk_limit = p_chunk_limit;
			chunks = static_cast<Chunk **>(Memory::alloc_static(sizeof(Chunk *) * chunk_limit));
			free_list_chunks = static_cast<uint32_t **>(Memory::alloc_static(sizeof(uint32_t *) * chunk_limit));
		} else {
			(void)p_chunk_limit;
		}
	}

	RID_Alloc(const RID_Alloc &) = delete;
	RID_Alloc &operator=(const RID_Alloc &) = delete;

	// Allocates and constructs the record in one step.
	template <typename... Args>
	RID make_rid(Args &&...p_args) {
		const RID rid = _allocate_rid();
		if (rid.is_valid()) {
			initialize_rid(rid, std::forward<Args>(p_args)...);
		}
		return rid;
	}

	RID allocate_rid() { return _allocate_rid(); }

	// Makes a reserved RID live, constructing its record from p_args.
	template <typename... Args>
	void initialize_rid(RID p_rid, Args &&...p_args) {
		T *mem = _get_or_null(p_rid, true);
		ERR_FAIL_NULL(mem);
		::new (mem) T(std::forward<Args>(p_args)...);
	}

	_FORCE_INLINE_ T *get_or_null(const RID &p_rid) const { return _get_or_null(p_rid, false); }

	// True for a RID of this pool's live or reserved slots; never reports.
	bool owns(const RID &p_rid) const {
		if (p_rid.is_null()) {
			return false;
		}
		_lock();
		const uint64_t id = p_rid.get_id();
		const uint32_t index = uint32_t(id & 0xFFFFFFFF);
		bool owned = false;
		if (index < max_alloc) {
			owned = (_slot(index)->validator & VALIDATOR_MASK) == uint32_t(id >> 32);
		}
		_unlock();
		return owned;
	}

	void free(const RID &p_rid) { _free(p_rid); }

	uint32_t get_rid_count() const { return alloc_count; }
	uint32_t get_chunk_count() const { return max_alloc / elements_in_chunk; }
	uint32_t get_elements_in_chunk() const { return elements_in_chunk; }
	uint32_t get_chunk_limit() const { return chunk_limit; }
	bool has_tables() const { return chunks != nullptr && free_list_chunks != nullptr; }

	// RIDs of every live record, in slot order.
	LocalVector<RID> get_owned_list() const {
		LocalVector<RID> owned;
		_lock();
		for (uint32_t i = 0; i < max_alloc; i++) {
			const uint32_t validator = _slot(i)->validator;
			if (!(validator & UNINIT_BIT)) {
				owned.push_back(RID::from_uint64((uint64_t(validator) << 32) | i));
			}
		}
		_unlock();
		return owned;
	}

	// Names the record type in reports; p_description must outlive the pool.
	void set_description(const char *p_description) { description = p_description; }
	const char *get_description() const { return description; }

	~RID_Alloc() {
		if (alloc_count > 0) {
			rid_owner_private::report_leak(alloc_count, description, rid_type_name<T>());
			for (uint32_t i = 0; i < max_alloc; i++) {
				Chunk *c = _slot(i);
				// Reserved slots hold no record yet.
				if (!(c->validator & UNINIT_BIT)) {
					c->data.~T();
				}
			}
		}
		const uint32_t chunk_count = max_alloc / elements_in_chunk;
		for (uint32_t i = 0; i < chunk_count; i++) {
			Memory::free_static(chunks[i]);
			Memory::free_static(free_list_chunks[i]);
		}
		if (chunks != nullptr) {
			Memory::free_static(chunks);
		}
		if (free_list_chunks != nullptr) {
			Memory::free_static(free_list_chunks);
		}
	}
};

// Records of T by value.
template <typename T, bool THREAD_SAFE = false>
class RID_Owner {
	RID_Alloc<T, THREAD_SAFE> alloc;

public:
	explicit RID_Owner(uint32_t p_elements_in_chunk = 0, uint32_t p_chunk_limit = 1024)
	    : alloc(p_elements_in_chunk, p_chunk_limit) {}

	template <typename... Args>
	_FORCE_INLINE_ RID make_rid(Args &&...p_args) { return alloc.make_rid(std::forward<Args>(p_args)...); }
	_FORCE_INLINE_ RID allocate_rid() { return alloc.allocate_rid(); }
	template <typename... Args>
	_FORCE_INLINE_ void initialize_rid(RID p_rid, Args &&...p_args) { alloc.initialize_rid(p_rid, std::forward<Args>(p_args)...); }
	_FORCE_INLINE_ T *get_or_null(const RID &p_rid) const { return alloc.get_or_null(p_rid); }
	_FORCE_INLINE_ bool owns(const RID &p_rid) const { return alloc.owns(p_rid); }
	_FORCE_INLINE_ void free(const RID &p_rid) { alloc.free(p_rid); }
	_FORCE_INLINE_ uint32_t get_rid_count() const { return alloc.get_rid_count(); }
	_FORCE_INLINE_ LocalVector<RID> get_owned_list() const { return alloc.get_owned_list(); }
	_FORCE_INLINE_ void set_description(const char *p_description) { alloc.set_description(p_description); }
};

// Records that are pointers to objects the caller owns: freeing a RID, or the
// owner itself, never deletes the object.
template <typename T, bool THREAD_SAFE = false>
class RID_PtrOwner {
	RID_Alloc<T *, THREAD_SAFE> alloc;

public:
	explicit RID_PtrOwner(uint32_t p_elements_in_chunk = 0, uint32_t p_chunk_limit = 1024)
	    : alloc(p_elements_in_chunk, p_chunk_limit) {}

	_FORCE_INLINE_ RID make_rid(T *p_ptr) { return alloc.make_rid(p_ptr); }
	_FORCE_INLINE_ RID allocate_rid() { return alloc.allocate_rid(); }
	_FORCE_INLINE_ void initialize_rid(RID p_rid, T *p_ptr) { alloc.initialize_rid(p_rid, p_ptr); }
	_FORCE_INLINE_ T *get_or_null(const RID &p_rid) const {
		T *const *ptr = alloc.get_or_null(p_rid);
		return ptr != nullptr ? *ptr : nullptr;
	}
	// Points a live RID at another object.
	_FORCE_INLINE_ void replace(const RID &p_rid, T *p_new_ptr) {
		T **ptr = alloc.get_or_null(p_rid);
		ERR_FAIL_NULL(ptr);
		*ptr = p_new_ptr;
	}
	_FORCE_INLINE_ bool owns(const RID &p_rid) const { return alloc.owns(p_rid); }
	_FORCE_INLINE_ void free(const RID &p_rid) { alloc.free(p_rid); }
	_FORCE_INLINE_ uint32_t get_rid_count() const { return alloc.get_rid_count(); }
	_FORCE_INLINE_ LocalVector<RID> get_owned_list() const { return alloc.get_owned_list(); }
	_FORCE_INLINE_ void set_description(const char *p_description) { alloc.set_description(p_description); }
};
