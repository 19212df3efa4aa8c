#pragma once

// The shared record behind every handle of one array; only the Array
// implementation files see it.

#include "core/templates/safe_refcount.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

class ArrayPrivate {
public:
	SafeRefCount refcount;
	Vector<Variant> array;
	// Non-null: the array is read-only and this is its scratch slot, which
	// every mutable read fills.
	Variant *read_only = nullptr;
	ContainerTypeValidate typed;

	~ArrayPrivate() {
		if (read_only) {
			memdelete(read_only);
		}
	}
};
