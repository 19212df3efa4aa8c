#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/os/memory.h"
#include "core/templates/list.h"

#include <mutex>

// --- Type records -----------------------------------------------------------

static std::mutex vntype_mutex;

void free_vntype_records(const Vector<const VNType *> &p_records) {
	std::lock_guard<std::mutex> lock(vntype_mutex);
	for (const VNType *record : p_records) {
		*record->slot = nullptr;
		memdelete(const_cast<VNType *>(record));
	}
}

void create_vntype_static(VNType **p_slot, const char *p_name, const VNType *p_super) {
	std::lock_guard<std::mutex> lock(vntype_mutex);
	if (*p_slot != nullptr) {
		return;
	}
	VNType *record = memnew(VNType);
	record->super_type = p_super;
	record->name = StringName(p_name);
	record->name_hierarchy.push_back(record->name);
	if (p_super) {
		for (const StringName &name : p_super->name_hierarchy) {
			record->name_hierarchy.push_back(name);
		}
	}
	record->slot = p_slot;
	*p_slot = record;
	ClassDB::_add_type_record(record);
}

const VNType *Object::get_type_record_static() {
	static VNType *record = nullptr;
	if (unlikely(record == nullptr)) {
		create_vntype_static(&record, "Object", nullptr);
	}
	return record;
}

// --- Object -------------------------------------------------------------------

void Object::_construct_object(bool p_ref_counted) {
	_ancestry = p_ref_counted ? uint32_t(REF_COUNTED) : 0u;
	_predelete_ok = false;
	_instance_id = ObjectDB::add_instance(this);
}

Object::Object(bool p_ref_counted) {
	_construct_object(p_ref_counted);
}

Object::Object() {
	_construct_object(false);
}

Object::~Object() {
	_detach_signal_connections();
	if (signal_lock) {
		memdelete(signal_lock);
		signal_lock = nullptr;
	}
	if (_instance_id.is_valid()) {
		ObjectDB::remove_instance(_instance_id);
		_instance_id = ObjectID();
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
	for (const StringName &name : record->name_hierarchy) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
}

void Object::postinitialize() {
	_type_record = get_type_record();
	if (signal_lock == nullptr && uses_signal_lock()) {
		signal_lock = memnew(Mutex);
	}
	_notification_in_chain(NOTIFICATION_POSTINITIALIZE);
}

bool Object::predelete() {
	_predelete_ok = true;
	_notification_in_chain_reversed(NOTIFICATION_PREDELETE);
	if (!_predelete_ok) {
		return false;
	}
	// From here on the class name is that of the destructor running.
	_type_record = nullptr;
	_notification_in_chain_reversed(NOTIFICATION_PREDELETE_FINAL);
	return true;
}

void Object::notification(int p_what, bool p_reversed) {
	if (p_reversed) {
		_notification_in_chain_reversed(p_what);
	} else {
		_notification_in_chain(p_what);
	}
}

String Object::class_to_string() const {
	return "<" + String(get_class_name()) + "#" + String::num_int64(int64_t(uint64_t(_instance_id))) + ">";
}

String Object::to_string() const {
	return class_to_string();
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_method);
	VN_UNUSED(p_args);
	VN_UNUSED(p_argcount);
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return Variant();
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
	slot_count--;
	object_slots[slot_count].next_free = slot;
	object_slots[slot].validator = 0;
	object_slots[slot].is_ref_counted = 0;
	object_slots[slot].object = nullptr;
	spin_lock.unlock();
}

int ObjectDB::get_object_count() {
	return int(slot_count);
}

void ObjectDB::cleanup() {
	spin_lock.lock();
	if (slot_count > 0) {
		WARN_PRINT("ObjectDB instances leaked at exit (run with --verbose for details).");
	}
	if (object_slots) {
		Memory::free_static(object_slots);
	}
	object_slots = nullptr;
	slot_max = 0;
	slot_count = 0;
	spin_lock.unlock();
}

Variant Object::get(const StringName &p_name, bool *r_valid) const {
	Variant value;
	bool found = true;
	if (p_name == SNAME("script")) {
		value = _script;
	} else {
		found = _get(p_name, value);
		if (!found) {
			value = Variant();
		}
	}
	if (r_valid) {
		*r_valid = found;
	}
	return value;
}

void Object::set(const StringName &p_name, const Variant &p_value, bool *r_valid) {
	bool taken = true;
	if (p_name == SNAME("script")) {
		_script = p_value;
	} else {
		taken = _set(p_name, p_value);
	}
	if (r_valid) {
		*r_valid = taken;
	}
}

Variant Object::get_by_key(const Variant &p_key, bool *r_valid) const {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() != Variant::STRING && p_key.get_type() != Variant::STRING_NAME) {
		return Variant();
	}
	return get(p_key.operator StringName(), r_valid);
}

void Object::set_by_key(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	if (p_key.get_type() != Variant::STRING && p_key.get_type() != Variant::STRING_NAME) {
		return;
	}
	set(p_key.operator StringName(), p_value, r_valid);
}

void Object::get_property_list(List<PropertyInfo> *p_list, bool p_reversed) const {
	VN_UNUSED(p_reversed);
	_get_property_list(p_list);
	p_list->push_back(PropertyInfo(Variant::OBJECT, "script"));
}
