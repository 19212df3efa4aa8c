#include "core/object/ref_counted.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"

RefCounted::RefCounted()
    : Object(true) {
	_define_ancestry(REF_COUNTED);
}

bool RefCounted::reference() {
	uint32_t count = ref_count.load(std::memory_order_acquire);
	while (count != 0) {
		if (ref_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			return true;
		}
	}
	return false;
}

bool RefCounted::unreference() {
	releases_in_progress.fetch_add(1, std::memory_order_acq_rel);
	uint32_t count = ref_count.load(std::memory_order_acquire);
	// A release past 0 (more releases than references) is refused rather
	// than wrapping the count.
	while (true) {
		if (count == 0) {
			releases_in_progress.fetch_sub(1, std::memory_order_acq_rel);
			return false;
		}
		if (ref_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			break;
		}
	}
	const bool die = count - 1 == 0;
	releases_in_progress.fetch_sub(1, std::memory_order_acq_rel);
	if (!die) {
		return false;
	}
	// Let every other thread still releasing this object leave first.
	while (releases_in_progress.load(std::memory_order_acquire) != 0) {
	}
	return true;
}

bool RefCounted::init_ref() {
	if (!reference()) {
		return false;
	}
	// The first holder takes over the reference the object was born with.
	uint32_t pending = 1;
	if (initial_ref_pending.compare_exchange_strong(pending, 0, std::memory_order_acq_rel)) {
		unreference();
	}
	return true;
}

void ref_counted_delete(RefCounted *p_object) {
	memdelete(p_object);
}

Variant WeakRef::get_ref() const {
	Object *object = ObjectDB::get_instance_referenced(ref);
	if (object == nullptr) {
		return Variant();
	}
	Variant result = object;
	if (object->is_ref_counted()) {
		static_cast<RefCounted *>(object)->unreference();
	}
	return result;
}

void WeakRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_ref"), &WeakRef::get_ref);
}
