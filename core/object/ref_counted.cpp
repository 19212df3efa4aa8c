#include "core/object/ref_counted.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/os/memory.h"

RefCounted::RefCounted()
    : Object(true) {
	_define_ancestry(REF_COUNTED);
}

bool RefCounted::reference() {
	uint32_t count = ref_count.load(std::memory_order_acquire);
	do {
		if (count == 0) {
			return false;
		}
	} while (!ref_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire));
	if (unlikely(count == 1)) {
		// A second holder: a script or extension keeping its own reference
		// may stop keeping the object alive alone.
		if (ScriptInstance *instance = get_script_instance()) {
			instance->reference_added();
		}
		const ObjectExtension *extension = get_extension();
		if (extension && extension->reference) {
			extension->reference(get_extension_instance());
		}
		_instance_binding_reference(true);
	}
	return true;
}

bool RefCounted::unreference() {
	releases_in_progress.fetch_add(1, std::memory_order_acq_rel);
	uint32_t count = ref_count.load(std::memory_order_acquire);
	do {
		// More releases than references: refused rather than wrapping.
		if (count == 0) {
			releases_in_progress.fetch_sub(1, std::memory_order_acq_rel);
			return false;
		}
	} while (!ref_count.compare_exchange_weak(count, count - 1, std::memory_order_acq_rel, std::memory_order_acquire));
	if (likely(count > 2)) {
		releases_in_progress.fetch_sub(1, std::memory_order_acq_rel);
		return false;
	}
	bool die = count == 1;
	// Asked at 1 as well as at 0; a refusal at 0 leaves the object allocated.
	if (ScriptInstance *instance = get_script_instance()) {
		die = instance->reference_released() && die;
	}
	const ObjectExtension *extension = get_extension();
	if (extension && extension->unreference) {
		extension->unreference(get_extension_instance());
	}
	die = _instance_binding_reference(false) && die;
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
	if (target_id.is_null()) {
		return Variant();
	}
	Object *object = ObjectDB::get_instance(target_id);
	if (object == nullptr) {
		return Variant();
	}
	if (!target_id.is_ref_counted()) {
		return Variant(object);
	}
	// Taken under the database lock, so a target freed by another thread
	// meanwhile is never touched.
	object = ObjectDB::get_instance_referenced(target_id);
	if (object == nullptr) {
		// Dying (still allocated, count 0): it cannot be handed out again.
		return ObjectDB::get_instance(target_id) ? Variant(static_cast<const Object *>(nullptr)) : Variant();
	}
	Variant result = object;
	RefCounted *ref_counted = static_cast<RefCounted *>(object);
	if (ref_counted->unreference()) {
		ref_counted_delete(ref_counted);
	}
	return result;
}

void RefCounted::_bind_methods() {
	ClassDB::bind_method(D_METHOD("init_ref"), &RefCounted::init_ref);
	ClassDB::bind_method(D_METHOD("reference"), &RefCounted::reference);
	ClassDB::bind_method(D_METHOD("unreference"), &RefCounted::unreference);
	ClassDB::bind_method(D_METHOD("get_reference_count"), &RefCounted::get_reference_count);
}

void WeakRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_ref"), &WeakRef::get_ref);
}
