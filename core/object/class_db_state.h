#pragma once

// The class registry's process-wide state, shared by the files that make up
// ClassDB; nothing outside them includes this.

#include "core/object/class_db.h"
#include "core/object/object.h"

#include <atomic>
#include <mutex>

// The registry's reader/writer lock. Readers are the hot path (every method
// lookup by name) and writers are rare (registration), so a read is one
// atomic add and one subtract; a writer announces itself with the top bit,
// waits for the readers inside to leave, and later readers wait for it.
class ClassDBRWLock {
	static constexpr uint32_t WRITER = 1u << 31;
	std::atomic<uint32_t> state{ 0 };
	// One writer at a time.
	std::mutex writers;

	static void _pause();

public:
	void lock_shared() {
		while (true) {
			if (likely(!(state.fetch_add(1, std::memory_order_acquire) & WRITER))) {
				return;
			}
			state.fetch_sub(1, std::memory_order_relaxed);
			while (state.load(std::memory_order_relaxed) & WRITER) {
				_pause();
			}
		}
	}
	void unlock_shared() { state.fetch_sub(1, std::memory_order_release); }
	void lock();
	void unlock();
};

struct ClassDBState {
	// Insertion-ordered: listings follow registration order.
	HashMap<StringName, ClassDB::ClassInfo *> classes;
	// An old class name to the class that replaces it.
	HashMap<StringName, StringName> compat_classes;
	// A resource file extension to the class whose files use it.
	HashMap<StringName, StringName> resource_base_extensions;
	HashMap<StringName, HashMap<StringName, Variant>> default_values;
	// Classes whose defaults were completed from an instance (or could not
	// be): never swept again.
	HashMap<StringName, bool> defaults_filled;
	struct NativeStruct {
		String code;
		uint64_t struct_size = 0;
	};
	HashMap<StringName, NativeStruct> native_structs;
	ClassDB::APIType current_api = ClassDB::API_CORE;
	ClassDBRWLock lock;
};

ClassDBState &class_db_state();

// Whether the record can make objects by name: exposed (or an unexposed
// class of an older extension format), enabled, with a creation function,
// and for an extension class with a creation callback.
inline bool class_usable(const ClassDB::ClassInfo *p_info, bool p_exposed_only) {
	if (p_info == nullptr || p_info->disabled || p_info->creation_func == nullptr) {
		return false;
	}
	const ExtensionClassRecord *ext = p_info->vnextension;
	if (p_exposed_only && !p_info->exposed && !(ext && ext->legacy_unexposed)) {
		return false;
	}
	return ext == nullptr || ext->can_create();
}
