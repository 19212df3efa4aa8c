#include "core/object/class_db.h"

#include "core/object/object.h"
#include "core/templates/hash_map.h"

#include <mutex>
#include <shared_mutex>

static std::shared_mutex class_db_lock;

// Built on first use; records live for the process.
static HashMap<StringName, const VNType *> &_class_records() {
	static HashMap<StringName, const VNType *> records;
	return records;
}

void ClassDB::_add_type_record(const VNType *p_record) {
	std::unique_lock lock(class_db_lock);
	_class_records()[p_record->name] = p_record;
}

bool ClassDB::class_exists(const StringName &p_class) {
	std::shared_lock lock(class_db_lock);
	return _class_records().has(p_class);
}

bool ClassDB::is_parent_class(const StringName &p_class, const StringName &p_inherits) {
	std::shared_lock lock(class_db_lock);
	const VNType *const *record = _class_records().getptr(p_class);
	if (record == nullptr) {
		return false;
	}
	for (const VNType *current = *record; current; current = current->super_type) {
		if (current->name == p_inherits) {
			return true;
		}
	}
	return false;
}

StringName ClassDB::get_parent_class(const StringName &p_class) {
	std::shared_lock lock(class_db_lock);
	const VNType *const *record = _class_records().getptr(p_class);
	if (record == nullptr || (*record)->super_type == nullptr) {
		return StringName();
	}
	return (*record)->super_type->name;
}

void ClassDB::cleanup() {
	Vector<const VNType *> records;
	{
		std::unique_lock lock(class_db_lock);
		for (const KeyValue<StringName, const VNType *> &E : _class_records()) {
			records.push_back(E.value);
		}
		_class_records().clear();
	}
	free_vntype_records(records);
}
