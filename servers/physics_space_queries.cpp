#include "servers/physics_space_queries.h"

#include "core/object/class_db.h"
#include "core/object/object.h"

namespace physics_space_queries {

void add_property(const StringName &p_class, Variant::Type p_type, const char *p_name, const char *p_setter, const char *p_getter, PropertyHint p_hint, const char *p_hint_string) {
	ClassDB::add_property(p_class, PropertyInfo(p_type, p_name, p_hint, p_hint_string), p_setter, p_getter);
}

TypedArray<RID> exclude_to_array(const PhysicsExcludeSet<RID> &p_set) {
	TypedArray<RID> array;
	array.resize(p_set.size());
	int i = 0;
	p_set.for_each([&](const RID &p_rid) { array[i++] = p_rid; });
	return array;
}

void exclude_from_array(PhysicsExcludeSet<RID> &r_set, const TypedArray<RID> &p_array) {
	r_set.reset();
	for (int i = 0; i < p_array.size(); i++) {
		r_set.insert(p_array[i]);
	}
}

TypedArray<uint64_t> exclude_objects_to_array(const PhysicsExcludeSet<ObjectID> &p_set) {
	TypedArray<uint64_t> array;
	array.resize(p_set.size());
	int i = 0;
	p_set.for_each([&](const ObjectID &p_id) { array[i++] = int64_t(uint64_t(p_id)); });
	return array;
}

// An int names an object by id, an Object by itself; a null id is refused.
void exclude_objects_from_array(PhysicsExcludeSet<ObjectID> &r_set, const TypedArray<uint64_t> &p_array) {
	r_set.reset();
	for (int i = 0; i < p_array.size(); i++) {
		const Variant &element = p_array[i];
		ObjectID object_id;
		if (element.get_type() == Variant::INT) {
			object_id = ObjectID(uint64_t(int64_t(element)));
		} else if (element.get_type() == Variant::OBJECT) {
			Object *object = element.get_validated_object();
			object_id = object ? object->get_instance_id() : ObjectID();
		}
		ERR_CONTINUE(object_id.is_null());
		r_set.insert(object_id);
	}
}

} // namespace physics_space_queries
