#pragma once

// The three process-wide pools behind the pooled math payloads. A slot type
// is a union of the types it serves, so a Basis takes a Transform3D-sized
// slot. Each pool takes a one-byte spin lock per alloc or free.

#include "core/templates/paged_allocator.h"
#include "core/variant/variant.h"

struct Variant::Pools {
	union BucketSmall {
		BucketSmall() {}
		~BucketSmall() {}
		Transform2D _transform2d;
		::AABB _aabb;
	};
	union BucketMedium {
		BucketMedium() {}
		~BucketMedium() {}
		Basis _basis;
		Transform3D _transform3d;
	};
	union BucketLarge {
		BucketLarge() {}
		~BucketLarge() {}
		Projection _projection;
	};

	static PagedAllocator<BucketSmall, true> _bucket_small;
	static PagedAllocator<BucketMedium, true> _bucket_medium;
	static PagedAllocator<BucketLarge, true> _bucket_large;

	// A new default value of pooled type T in the smallest slot that fits.
	template <typename T>
	static T *create() {
		if constexpr (sizeof(T) <= sizeof(BucketSmall)) {
			return new (_bucket_small.alloc()) T;
		} else if constexpr (sizeof(T) <= sizeof(BucketMedium)) {
			return new (_bucket_medium.alloc()) T;
		} else {
			static_assert(sizeof(T) <= sizeof(BucketLarge));
			return new (_bucket_large.alloc()) T;
		}
	}
};
