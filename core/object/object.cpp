#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/object/vnvirtual.h"
#include "core/os/memory.h"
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
	_initialize_class_in_registry(record, nullptr, nullptr);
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
	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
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
	for (const StringName &name : record->ancestry_names) {
		if (name == p_class) {
			return true;
		}
	}
	return false;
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
	return true;
}

// The script sees a forward notification last and a reversed one first.
void Object::notification(int p_what, bool p_reversed) {
	if (p_reversed) {
		if (script_instance) {
			script_instance->notification(p_what, true);
		}
		_notification_in_chain_reversed(p_what);
	} else {
		_notification_in_chain(p_what);
		if (script_instance) {
			script_instance->notification(p_what, false);
		}
	}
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
	return class_to_string();
}

// A script call answers unless the script lacks the method (or has no
// instance to run it on); then the class's bound method is asked.
static bool _script_answered(Variant &&p_result, const Callable::CallError &p_error, Variant &r_ret) {
	if (p_error.error == Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND || p_error.error == Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL) {
		return false;
	}
	r_ret = std::move(p_result);
	return true;
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (p_method == SNAME("free")) {
		// Other holders would be left with a freed object.
		if (is_ref_counted()) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		memdelete(this);
		return Variant();
	}

	Variant ret;
	if (script_instance && _script_answered(script_instance->callp(p_method, p_args, p_argcount, r_error), r_error, ret)) {
		return ret;
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method) {
		return method->call(this, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return Variant();
}

Variant Object::call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (p_method == SNAME("free")) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}

	Variant ret;
	if (script_instance && _script_answered(script_instance->call_const(p_method, p_args, p_argcount, r_error), r_error, ret)) {
		return ret;
	}

	MethodBind *method = ClassDB::get_method(get_class_name(), p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	if (!method->is_const()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	return method->call(this, p_args, p_argcount, r_error);
}

void Object::set_script(const Variant &p_script) {
	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	_script = p_script;
	Script *script = Object::cast_to<Script>(p_script.get_validated_object());
	if (script && script->can_instantiate()) {
		script_instance = script->instance_create(this);
	}
}

Variant Object::get_script() const {
	if (script_instance) {
		return Variant(script_instance->get_script().ptr());
	}
	return _script;
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = p_instance;
}

void Object::validate_property(PropertyInfo &p_property) const {
	_validate_property(p_property);
	if (script_instance) {
		script_instance->validate_property(p_property);
	}
}

void Object::lookup_extension_virtual(uint32_t p_hash, uintptr_t &r_cache, const StringName &p_name, bool p_compatibility) const {
	r_cache = 0;
	const ObjectExtension *extension = _extension;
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
	if (script_instance && script_instance->get(p_name, value)) {
		// Answered by the script.
	} else if (ClassDB::get_property(const_cast<Object *>(this), p_name, value)) {
		// Answered by a registered member.
	} else if (p_name == SNAME("script")) {
		value = get_script();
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
	if (script_instance && script_instance->set(p_name, p_value)) {
		// Taken by the script.
	} else if (ClassDB::set_property(this, p_name, p_value, r_valid)) {
		// The registered setter reported its own validity.
		return;
	} else if (p_name == SNAME("script")) {
		set_script(p_value);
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
	if (p_reversed && script_instance) {
		script_instance->get_property_list(p_list);
	}
	// Each class below Object, base first: its category, then what it
	// registered; then the class's own entries.
	const Vector<StringName> &chain = (_type_record ? _type_record : get_type_record())->ancestry_names;
	for (int64_t i = chain.size() - 2; i >= 0; i--) {
		const String name = chain[i];
		p_list->push_back(PropertyInfo(Variant::NIL, name, PROPERTY_HINT_NONE, name, PROPERTY_USAGE_CATEGORY));
		ClassDB::get_property_list(chain[i], p_list, true, this);
	}
	_get_property_list(p_list);
	if (!has_ancestry(SCRIPT)) {
		p_list->push_back(PropertyInfo(Variant::OBJECT, "script"));
	}
	if (!p_reversed && script_instance) {
		script_instance->get_property_list(p_list);
	}
}
