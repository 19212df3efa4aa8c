#pragma once

// Shared by the 2D and 3D physics interfaces. The exclusion lists of physics queries and motion tests: sets of RIDs or
// object ids that iterate in insertion order; inserting a present key
// changes nothing.

#include "core/error/error_macros.h"
#include "core/object/object_id.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"

struct PhysicsIdHasher {
	static uint32_t hash(const RID &p_rid) { return hash_one_uint64(p_rid.get_id()); }
	static uint32_t hash(const ObjectID &p_id) { return hash_one_uint64(uint64_t(p_id)); }
};

template <typename T>
class PhysicsExcludeSet {
	HashMap<T, bool, PhysicsIdHasher> keys;

public:
	void insert(const T &p_key) {
		if (!keys.has(p_key)) {
			keys.insert(p_key, true);
		}
	}
	bool has(const T &p_key) const { return keys.has(p_key); }
	// Keeps the storage for the next fill.
	void reset() { keys.clear(); }
	int size() const { return int(keys.size()); }
	template <typename F>
	void for_each(F p_function) const {
		for (const KeyValue<T, bool> &entry : keys) {
			p_function(entry.key);
		}
	}
};

// A required object argument that is null, reported under the caller's
// name as bound methods report it.
#define ERR_FAIL_REQUIRED_V(m_param, m_retval)                                                               \
	if (unlikely((m_param).is_null())) {                                                                     \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" _STR(m_param) "\" is null.", ""); \
		return m_retval;                                                                                     \
	} else                                                                                                   \
		((void)0)

class Callable;
class Object;

// One project setting a physics server defines when it is constructed; the
// hint is a PROPERTY_HINT_RANGE string.
struct PhysicsSettingRow {
	const char *key;
	int type;     // Variant::Type
	double value; // of a FLOAT or INT setting
	const char *hint;
	bool basic;
	float vector[3]; // of a VECTOR2 or VECTOR3 setting
};

// Defines each row in order; a value the project already holds is kept.
void physics_define_settings(const PhysicsSettingRow *p_rows, int p_count);

// Calls a server manager's creator; an object that is not of p_class is
// deleted instead of leaked, and null is returned for it.
Object *physics_create_server(const Callable &p_creator, const char *p_class);

class ServerCreatorList;
class String;

// Lists a manager's servers as the choices of its engine setting, the last
// registered first after "DEFAULT".
void physics_list_engine_choices(const String &p_setting, const ServerCreatorList &p_servers);
