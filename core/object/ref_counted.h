#pragma once

// RefCounted: objects whose lifetime follows counted references. It never
// deletes itself; the holder whose release drops the count to 0 deletes it.
// Ref<T> is the owning handle.

#include "core/object/object.h"

#include <atomic>

class RefCounted : public Object {
	VNCLASS(RefCounted, Object);

	std::atomic<uint32_t> ref_count{1};
	// 1 until the reference the object is born with goes to its first holder.
	std::atomic<uint32_t> initial_ref_pending{1};
	// Threads inside unreference(): the one reaching 0 waits for the others.
	std::atomic<uint32_t> releases_in_progress{0};

protected:
	static void _bind_methods();

public:
	// Adopts the object for a holder; false when it is already dying.
	bool init_ref();
	// False, changing nothing, when the count is 0. Going from 1 to 2 tells
	// the script instance and the extension.
	bool reference();
	// True when the caller must delete the object now. Dropping to 1 or 0
	// asks the script instance, which may keep the object alive at 0. A
	// release at 0 is refused (false), so the count never wraps.
	bool unreference();
	int get_reference_count() const { return int(ref_count.load(std::memory_order_acquire)); }

	RefCounted();
};

// Deletes an object whose last reference was released: the pre-deletion
// step may cancel.
void ref_counted_delete(RefCounted *p_object);

template <typename T>
class Ref {
	T *reference = nullptr;

	void _ref(const Ref &p_from) {
		if (p_from.reference == reference) {
			return;
		}
		T *taken = nullptr;
		if (p_from.reference && p_from.reference->reference()) {
			taken = p_from.reference;
		}
		unref();
		reference = taken;
	}

	void _ref_pointer(T *p_ref) {
		if (p_ref == reference) {
			return;
		}
		T *taken = (p_ref && p_ref->init_ref()) ? p_ref : nullptr;
		unref();
		reference = taken;
	}

public:
	_FORCE_INLINE_ bool operator==(const T *p_ptr) const { return reference == p_ptr; }
	_FORCE_INLINE_ bool operator!=(const T *p_ptr) const { return reference != p_ptr; }
	_FORCE_INLINE_ bool operator==(const Ref<T> &p_r) const { return reference == p_r.reference; }
	_FORCE_INLINE_ bool operator!=(const Ref<T> &p_r) const { return reference != p_r.reference; }

	_FORCE_INLINE_ T *operator*() const { return reference; }
	_FORCE_INLINE_ T *operator->() const { return reference; }
	_FORCE_INLINE_ T *ptr() const { return reference; }

	_FORCE_INLINE_ bool is_valid() const { return reference != nullptr; }
	_FORCE_INLINE_ bool is_null() const { return reference == nullptr; }

	void unref() {
		if (reference && reference->unreference()) {
			ref_counted_delete(reference);
		}
		reference = nullptr;
	}

	void operator=(const Ref &p_from) { _ref(p_from); }
	void operator=(T *p_from) { _ref_pointer(p_from); }

	// Holds the Variant's object when it is a live object of class T.
	void operator=(const Variant &p_variant) {
		Object *object = nullptr;
		if (p_variant.get_type() == Variant::OBJECT) {
			object = p_variant.get_validated_object();
		}
		T *target = Object::cast_to<T>(object);
		if (target == reference) {
			return;
		}
		T *taken = (target && target->reference()) ? target : nullptr;
		unref();
		reference = taken;
	}

	template <typename T_Other>
	void reference_ptr(T_Other *p_ptr) {
		_ref_pointer(Object::cast_to<T>(p_ptr));
	}

	operator Variant() const { return Variant(static_cast<const Object *>(reference)); }

	Ref(const Ref &p_from) { _ref(p_from); }
	Ref(T *p_reference) { _ref_pointer(p_reference); }
	Ref(const Variant &p_variant) { *this = p_variant; }
	Ref() {}
	~Ref() { unref(); }

	template <typename... Args>
	static Ref<T> instantiate(Args &&...p_args) {
		return Ref<T>(memnew(T(std::forward<Args>(p_args)...)));
	}
};

// Names an object without keeping it alive: get_ref gives the object while
// it exists and Nil after it is freed.
class WeakRef : public RefCounted {
	VNCLASS(WeakRef, RefCounted);

	ObjectID target_id;

protected:
	static void _bind_methods();

public:
	// Nil when no target is set or it is gone; an Object-typed null when the
	// target is a RefCounted already dying.
	Variant get_ref() const;
	void set_target_object(Object *p_object) { target_id = p_object ? p_object->get_instance_id() : ObjectID(); }
	template <typename T>
	void set_target_ref(const Ref<T> &p_ref) {
		set_target_object(p_ref.ptr());
	}
	void set_obj(Object *p_object) { set_target_object(p_object); }
};
