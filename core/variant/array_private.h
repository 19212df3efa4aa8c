#pragma once

// The shared record behind every handle of one array; only the Array
// implementation files see it.

#include "core/templates/safe_refcount.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"

// Frees a container record whose last reference is gone. A record released
// while another is being freed waits in a per-thread queue instead, so
// releasing a structure nested to any depth uses constant stack.
void container_release(void *p_record, void (*p_free)(void *));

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
