#pragma once

#include "core/typedefs.h"

// Identity of an engine object: bits 0-23 the object database slot, bits
// 24-62 the slot's validator, bit 63 set for reference-counted objects.
// 0 is never a live object's id.
class ObjectID {
	uint64_t id = 0;

public:
	static constexpr uint64_t REF_COUNTED_BIT = uint64_t(1) << 63;

	_FORCE_INLINE_ bool is_ref_counted() const { return (id & REF_COUNTED_BIT) != 0; }
	_FORCE_INLINE_ bool is_valid() const { return id != 0; }
	_FORCE_INLINE_ bool is_null() const { return id == 0; }
	_FORCE_INLINE_ operator uint64_t() const { return id; }

	_FORCE_INLINE_ bool operator==(const ObjectID &p_id) const { return id == p_id.id; }
	_FORCE_INLINE_ bool operator!=(const ObjectID &p_id) const { return id != p_id.id; }
	_FORCE_INLINE_ bool operator<(const ObjectID &p_id) const { return id < p_id.id; }

	_FORCE_INLINE_ ObjectID() {}
	_FORCE_INLINE_ explicit ObjectID(const uint64_t p_id) { id = p_id; }
	_FORCE_INLINE_ explicit ObjectID(const int64_t p_id) { id = uint64_t(p_id); }
};

static_assert(sizeof(ObjectID) == 8);
