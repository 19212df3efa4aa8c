#pragma once

#include "core/typedefs.h"

#include <atomic>

// Opaque 64-bit handle of a server-side resource; 0 is the invalid RID.
class RID {
	uint64_t _id = 0;

public:
	_FORCE_INLINE_ bool operator==(const RID &p_rid) const { return _id == p_rid._id; }
	_FORCE_INLINE_ bool operator<(const RID &p_rid) const { return _id < p_rid._id; }
	_FORCE_INLINE_ bool operator<=(const RID &p_rid) const { return _id <= p_rid._id; }
	_FORCE_INLINE_ bool operator>(const RID &p_rid) const { return _id > p_rid._id; }
	_FORCE_INLINE_ bool operator>=(const RID &p_rid) const { return _id >= p_rid._id; }
	_FORCE_INLINE_ bool operator!=(const RID &p_rid) const { return _id != p_rid._id; }
	_FORCE_INLINE_ bool is_valid() const { return _id != 0; }
	_FORCE_INLINE_ bool is_null() const { return _id == 0; }

	_FORCE_INLINE_ uint32_t get_local_index() const { return uint32_t(_id & 0xFFFFFFFF); }

	static _FORCE_INLINE_ RID from_uint64(uint64_t p_id) {
		RID rid;
		rid._id = p_id;
		return rid;
	}
	_FORCE_INLINE_ uint64_t get_id() const { return _id; }
	// For hash containers keyed by RID: the high bits of a Fibonacci mix.
	_FORCE_INLINE_ uint32_t hash() const { return uint32_t((_id * 0x9E3779B97F4A7C15ull) >> 32); }

	_FORCE_INLINE_ RID() {}
};

static_assert(sizeof(RID) == 8);

// The process-wide source of RID ids; starts at 1 and only grows.
class RID_AllocBase {
	static inline std::atomic<uint64_t> id_counter{1};

public:
	static uint64_t _gen_id() { return id_counter.fetch_add(1, std::memory_order_seq_cst) + 1; }
};
