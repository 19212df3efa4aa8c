// Object identity and lifecycle: type records, construction and deletion
// steps, instance bindings, the object database.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/class_db_state.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/os/memory.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/list.h"

#include <mutex>

// --- Type records -----------------------------------------------------------

static std::mutex vntype_mutex;

// Every record made, so the registry's clean-up frees them all, also those
// of classes that never registered.
static Vector<VNType *> &vntype_records() {
	static Vector<VNType *> records;
	return records;
}

VNType::VNType(const VNType *p_parent, StringName &&p_name) :
		parent(p_parent), name(std::move(p_name)) {
	ancestry_names.push_back(name);
	if (parent) {
		for (const StringName &ancestor : parent->ancestry_names) {
			ancestry_names.push_back(ancestor);
		}
	}
}

void free_vntype_records() {
	std::lock_guard<std::mutex> lock(vntype_mutex);
	for (VNType *record : vntype_records()) {
		*record->slot = nullptr;
		memdelete(record);
	}
	vntype_records().clear();
}

void create_vntype_static(VNType **p_slot, const char *p_name, const VNType *p_super) {
	std::lock_guard<std::mutex> lock(vntype_mutex);
	if (*p_slot != nullptr) {
		return;
	}
	VNType *record = memnew(VNType(p_super, StringName(p_name)));
	record->slot = p_slot;
	*p_slot = record;
	vntype_records().push_back(record);
}

void ExtensionClassRecord::create_vntype() {
	ERR_FAIL_COND(vntype);
	StringName name = class_name;
	owned_vntype = memnew(VNType(ClassDB::get_vntype(parent_class_name), std::move(name)));
	vntype = owned_vntype;
}

ExtensionClassRecord::~ExtensionClassRecord() {
	if (owned_vntype) {
		memdelete(owned_vntype);
	}
}

const VNType *Object::get_type_record_static() {
	static VNType *record = nullptr;
	if (unlikely(record == nullptr)) {
		create_vntype_static(&record, "Object", nullptr);
	}
	return record;
}

void Object::_initialize_class_in_registry(const VNType *p_type, const VNType *p_parent, void (*p_bind_methods)()) {
	ClassDB::_initialize_class(p_type, p_parent, p_bind_methods);
}

void Object::initialize_class() {
	const VNType *record = get_type_record_static();
	if (likely(record->initialized.load(std::memory_order_acquire))) {
		return;
	}
	_initialize_class_in_registry(record, nullptr, &Object::_bind_methods);
}

// --- Object -------------------------------------------------------------------

void Object::_construct_object(bool p_ref_counted) {
	_ancestry = p_ref_counted ? uint32_t(REF_COUNTED) : 0u;
	_can_translate = true;
	_predelete_ok = false;
	_queued_for_deletion = false;
	_instance_id = ObjectDB::add_instance(this);
}

Object::Object(bool p_ref_counted) {
	_construct_object(p_ref_counted);
}

Object::Object() {
	_construct_object(false);
}

Object::~Object() {
	// Deletion frees the script instance in its pre-deletion step; an object
	// destroyed without one (on the stack) still must not leak it.
	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	_detach_signal_connections();
	if (_instance_id.is_valid()) {
		ObjectDB::remove_instance(_instance_id);
		_instance_id = ObjectID();
	}
	if (_instance_bindings) {
		for (uint32_t i = 0; i < instance_binding_count; i++) {
			if (_instance_bindings[i].free_callback) {
				_instance_bindings[i].free_callback(_instance_bindings[i].token, this, _instance_bindings[i].binding);
			}
		}
		Memory::free_static(_instance_bindings);
		_instance_bindings = nullptr;
	}
	if (signal_lock) {
		memdelete(signal_lock);
		signal_lock = nullptr;
	}
}

StringName Object::get_class_name() const {
	return (_type_record ? _type_record : get_type_record())->name;
}

String Object::get_class() const {
	return get_class_name();
}

bool Object::is_class(const String &p_class) const {
	const VNType *record = _type_record ? _type_record : get_type_record();
	for (const StringName &name : record->ancestry_names) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

StringName Object::get_class_name_for_extension(const void *p_library) const {
	if (_extension && _extension->library == p_library) {
		return _extension->class_name;
	}
	// The type record's names are the class chain, also for a class the
	// database does not hold.
	const VNType *record = _type_record ? _type_record : get_type_record();
	ClassDB::Lock lock(ClassDB::Lock::READ);
	const ClassDBState &state = class_db_state();
	for (const StringName &name : record->ancestry_names) {
		ClassDB::ClassInfo *const *info = state.classes.getptr(name);
		if (info && (*info)->exposed) {
			return name;
		}
	}
	return SNAME("Object");
}

void Object::reset_type_record() {
	_type_record = (_extension && _extension->vntype) ? _extension->vntype : get_type_record();
}

void Object::_set_extension(const ExtensionClassRecord *p_extension, void *p_instance) {
	_extension = p_extension;
	_extension_instance = p_instance;
	if (_extension && _extension->vntype) {
		_type_record = _extension->vntype;
	}
}

void Object::initialize() {
	_type_record = get_type_record();
	_initialize_classv();
}

void Object::postinitialize_tail() {
	if (signal_lock == nullptr && uses_signal_lock()) {
		signal_lock = memnew(Mutex);
	}
	notification(NOTIFICATION_POSTINITIALIZE);
}

void Object::postinitialize() {
	initialize();
	postinitialize_tail();
}

bool Object::predelete() {
	_predelete_ok = true;
	notification(NOTIFICATION_PREDELETE, true);
	if (!_predelete_ok) {
		return false;
	}
	// From here on the class name is that of the destructor running.
	_type_record = nullptr;
	notification(NOTIFICATION_PREDELETE_FINAL, true);
	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	if (_extension) {
		if (_extension->free_instance) {
			_extension->free_instance(_extension->class_userdata, _extension_instance);
		}
		_extension = nullptr;
		_extension_instance = nullptr;
	}
	return true;
}

String Object::class_to_string() const {
	return "<" + String(get_class_name()) + "#" + String::num_int64(int64_t(uint64_t(_instance_id))) + ">";
}

String Object::to_string() const {
	if (script_instance) {
		bool valid = false;
		const String text = script_instance->to_string(&valid);
		if (valid) {
			return text;
		}
	}
	if (_extension && _extension->to_string) {
		bool valid = false;
		String text;
		_extension->to_string(_extension_instance, &valid, &text);
		if (valid) {
			return text;
		}
	}
	return class_to_string();
}

void Object::lookup_extension_virtual(uint32_t p_hash, uintptr_t &r_cache, const StringName &p_name, bool p_compatibility) const {
	r_cache = 0;
	const ExtensionClassRecord *extension = _extension;
	void *found = nullptr;
	if (extension == nullptr) {
		r_cache = UINTPTR_MAX;
		return;
	}
	if (extension->get_virtual_call_data_by_hash && extension->call_virtual_with_data) {
		found = extension->get_virtual_call_data_by_hash(extension->class_userdata, &p_name, p_hash);
	} else if (extension->get_virtual_by_hash) {
		found = extension->get_virtual_by_hash(extension->class_userdata, &p_name, p_hash);
	} else {
		// An extension that cannot name the signature it implements is not
		// bound to a hook whose signature changed.
		if (!p_compatibility && !ClassDB::get_virtual_compat_hashes(get_class_name(), p_name).is_empty()) {
			r_cache = UINTPTR_MAX;
			return;
		}
		if (extension->get_virtual_call_data_by_name && extension->call_virtual_with_data) {
			found = extension->get_virtual_call_data_by_name(extension->class_userdata, &p_name);
		} else if (extension->get_virtual_by_name) {
			found = extension->get_virtual_by_name(extension->class_userdata, &p_name);
		}
	}
	r_cache = found ? uintptr_t(found) : UINTPTR_MAX;
}

// --- Instance bindings ----------------------------------------------------------

void Object::set_instance_binding(void *p_token, void *p_binding, const InstanceBindingCallbacks *p_callbacks) {
	ERR_FAIL_COND(_instance_bindings != nullptr && _instance_bindings[0].binding != nullptr);
	if (_instance_bindings == nullptr) {
		_instance_bindings = static_cast<InstanceBinding *>(Memory::alloc_static(sizeof(InstanceBinding)));
		instance_binding_count = 1;
	}
	// An array whose bindings were all freed has its first slot free: the
	// binding written there must be counted, or it is never seen or freed.
	if (instance_binding_count == 0) {
		instance_binding_count = 1;
	}
	_instance_bindings[0].binding = p_binding;
	_instance_bindings[0].token = p_token;
	_instance_bindings[0].free_callback = p_callbacks ? p_callbacks->free_callback : nullptr;
	_instance_bindings[0].reference_callback = p_callbacks ? p_callbacks->reference_callback : nullptr;
}

bool Object::_instance_binding_reference(bool p_reference) {
	bool can_die = true;
	if (_instance_bindings == nullptr) {
		return can_die;
	}
	MutexLock<BinaryMutex> lock(instance_binding_lock);
	// The count is read again each time: a callback may add a binding.
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].reference_callback) {
			const bool answer = _instance_bindings[i].reference_callback(_instance_bindings[i].token, _instance_bindings[i].binding, p_reference);
			if (!p_reference) {
				can_die = can_die && answer;
			}
		}
	}
	return can_die;
}

// The array's capacity is the smallest power of two not below the count.
static uint32_t binding_capacity(uint32_t p_count) {
	uint32_t capacity = 1;
	while (capacity < p_count) {
		capacity <<= 1;
	}
	return p_count == 0 ? 0 : capacity;
}

void *Object::get_instance_binding(void *p_token, const InstanceBindingCallbacks *p_callbacks) {
	MutexLock<BinaryMutex> lock(instance_binding_lock);
	uint32_t index = instance_binding_count;
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			index = i;
			break;
		}
	}
	if (index < instance_binding_count && (_instance_bindings[index].binding != nullptr || p_callbacks == nullptr)) {
		return _instance_bindings[index].binding;
	}
	if (p_callbacks == nullptr) {
		return nullptr;
	}

	// A token keeps one record: a record whose binding is still null is
	// filled in place rather than shadowed by a second one.
	if (index == instance_binding_count) {
		if (binding_capacity(instance_binding_count) < instance_binding_count + 1) {
			const uint32_t capacity = binding_capacity(instance_binding_count + 1);
			_instance_bindings = static_cast<InstanceBinding *>(Memory::realloc_static(_instance_bindings, sizeof(InstanceBinding) * capacity));
		}
		instance_binding_count++;
	}
	InstanceBinding &entry = _instance_bindings[index];
	entry.free_callback = p_callbacks->free_callback;
	entry.reference_callback = p_callbacks->reference_callback;
	entry.token = p_token;
	entry.binding = p_callbacks->create_callback ? p_callbacks->create_callback(p_token, this) : nullptr;
	return entry.binding;
}

bool Object::has_instance_binding(void *p_token) {
	MutexLock<BinaryMutex> lock(instance_binding_lock);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token == p_token) {
			return true;
		}
	}
	return false;
}

void Object::free_instance_binding(void *p_token) {
	MutexLock<BinaryMutex> lock(instance_binding_lock);
	for (uint32_t i = 0; i < instance_binding_count; i++) {
		if (_instance_bindings[i].token != p_token) {
			continue;
		}
		if (_instance_bindings[i].free_callback) {
			_instance_bindings[i].free_callback(p_token, this, _instance_bindings[i].binding);
		}
		for (uint32_t j = i + 1; j < instance_binding_count; j++) {
			_instance_bindings[j - 1] = _instance_bindings[j];
		}
		instance_binding_count--;
		_instance_bindings[instance_binding_count] = InstanceBinding();
		return;
	}
}

// The hooks of memnew and memdelete.
void postinitialize_handler(Object *p_object) {
	p_object->postinitialize();
}

bool predelete_handler(Object *p_object) {
	return p_object->predelete();
}

// --- ObjectDB -----------------------------------------------------------------

SpinLock ObjectDB::spin_lock;
uint32_t ObjectDB::slot_count = 0;
uint32_t ObjectDB::slot_max = 0;
ObjectDB::ObjectSlot *ObjectDB::object_slots = nullptr;
uint64_t ObjectDB::validator_counter = 0;

ObjectID ObjectDB::add_instance(Object *p_object) {
	spin_lock.lock();
	if (unlikely(slot_count == slot_max)) {
		CRASH_COND(slot_count == (1 << 24));
		const uint32_t new_slot_max = slot_max > 0 ? slot_max * 2 : 1;
		object_slots = static_cast<ObjectSlot *>(Memory::realloc_static(object_slots, sizeof(ObjectSlot) * new_slot_max));
		for (uint32_t i = slot_max; i < new_slot_max; i++) {
			object_slots[i].object = nullptr;
			object_slots[i].is_ref_counted = 0;
			object_slots[i].next_free = i;
			object_slots[i].validator = 0;
		}
		slot_max = new_slot_max;
	}

	const uint32_t slot = object_slots[slot_count].next_free;
	if (object_slots[slot].object != nullptr) {
		spin_lock.unlock();
		ERR_FAIL_COND_V(object_slots[slot].object != nullptr, ObjectID());
	}
	object_slots[slot].object = p_object;
	object_slots[slot].is_ref_counted = p_object->is_ref_counted() ? 1 : 0;
	// Validators run from 1 to 2^39 - 1; 0 marks a free slot.
	validator_counter = validator_counter == VALIDATOR_MASK ? 1 : ((validator_counter + 1) & VALIDATOR_MASK);
	object_slots[slot].validator = validator_counter;
	slot_count++;

	uint64_t id = validator_counter << 24 | slot;
	if (p_object->is_ref_counted()) {
		id |= ObjectID::REF_COUNTED_BIT;
	}
	spin_lock.unlock();
	return ObjectID(id);
}

void ObjectDB::remove_instance(ObjectID p_id) {
	const uint32_t slot = uint32_t(uint64_t(p_id) & SLOT_MASK);
	spin_lock.lock();
	// The table is gone once cleanup ran; an object leaked past it has
	// nothing left to remove.
	if (likely(slot < slot_max)) {
		slot_count--;
		object_slots[slot_count].next_free = slot;
		object_slots[slot].validator = 0;
		object_slots[slot].is_ref_counted = 0;
		object_slots[slot].object = nullptr;
	}
	spin_lock.unlock();
}

Object *ObjectDB::get_instance_referenced(ObjectID p_instance_id) {
	const uint64_t id = uint64_t(p_instance_id);
	const uint32_t slot = uint32_t(id & SLOT_MASK);
	ERR_FAIL_COND_V(slot >= slot_max, nullptr);
	spin_lock.lock();
	Object *object = object_slots[slot].validator == ((id >> 24) & VALIDATOR_MASK) ? object_slots[slot].object : nullptr;
	if (object != nullptr && object_slots[slot].is_ref_counted && !static_cast<RefCounted *>(object)->reference()) {
		object = nullptr;
	}
	spin_lock.unlock();
	return object;
}

int ObjectDB::get_object_count() {
	return int(slot_count);
}

Vector<ObjectID> ObjectDB::get_live_ids() {
	// Allocation may block, so the room is made before the lock is taken;
	// objects added in between are not listed.
	Vector<ObjectID> ids;
	ids.resize(get_object_count());
	ObjectID *write = ids.ptrw();
	const uint32_t room = uint32_t(ids.size());
	uint32_t found = 0;
	spin_lock.lock();
	for (uint32_t i = 0; i < slot_max && found < room && found < slot_count; i++) {
		if (object_slots[i].validator) {
			write[found++] = ObjectID(uint64_t(object_slots[i].validator) << 24 | uint64_t(object_slots[i].is_ref_counted) << 63 | i);
		}
	}
	spin_lock.unlock();
	ids.resize(found);
	return ids;
}

void ObjectDB::print_live_objects() {
	// Only ids are taken under the lock; the objects are asked afterwards,
	// as their getters, the printers and the loggers may resolve ids, which
	// takes the lock again.
	const Vector<ObjectID> ids = get_live_ids();
	MethodBind *node_get_path = ClassDB::get_method(SNAME("Node"), SNAME("get_path"));
	MethodBind *resource_get_path = ClassDB::get_method(SNAME("Resource"), SNAME("get_path"));
	for (const ObjectID &id : ids) {
		Object *object = get_instance(id);
		if (object == nullptr) {
			continue;
		}
		String extra;
		if (object->is_class("Node") && node_get_path) {
			Callable::CallError ce;
			extra = " - Node path: " + String(node_get_path->call(object, nullptr, 0, ce));
		}
		if (object->is_class("Resource") && resource_get_path) {
			Callable::CallError ce;
			extra = " - Resource path: " + String(resource_get_path->call(object, nullptr, 0, ce));
		}
		if (object->is_class("RefCounted")) {
			extra = " - Reference count: " + String::itos(static_cast<RefCounted *>(object)->get_reference_count());
		}
		print_line("Leaked instance: " + String(object->get_class_name()) + ":" + String::num_uint64(uint64_t(id)) + extra);
	}
	print_line("Hint: Leaked instances typically happen when nodes are removed from the scene tree (with `remove_child()`) but not freed (with `free()` or `queue_free()`).");
}

void ObjectDB::cleanup() {
	spin_lock.lock();
	const bool leaked = slot_count > 0;
	spin_lock.unlock();
	if (leaked) {
		WARN_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
		if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
			print_live_objects();
		}
	}

	spin_lock.lock();
	if (object_slots) {
		Memory::free_static(object_slots);
	}
	object_slots = nullptr;
	slot_max = 0;
	slot_count = 0;
	spin_lock.unlock();
}
