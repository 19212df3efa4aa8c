#pragma once

// The script side of the direct space states, shared by 2D and 3D: each
// wrapper runs one query on the record a parameter object holds and turns
// the result into Dictionaries and arrays. Included by the two space-state
// sources only.

#include "core/error/error_macros.h"
#include "core/object/property_info.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/typed_array.h"
#include "servers/physics_common.h"

namespace physics_space_queries {

// A script property of a query holder, through its setter and getter.
void add_property(const StringName &p_class, Variant::Type p_type, const char *p_name, const char *p_setter, const char *p_getter, PropertyHint p_hint = PROPERTY_HINT_NONE, const char *p_hint_string = "");

// The exclusion list as a typed array, in insertion order.
TypedArray<RID> exclude_to_array(const PhysicsExcludeSet<RID> &p_set);
void exclude_from_array(PhysicsExcludeSet<RID> &r_set, const TypedArray<RID> &p_array);
TypedArray<uint64_t> exclude_objects_to_array(const PhysicsExcludeSet<ObjectID> &p_set);
void exclude_objects_from_array(PhysicsExcludeSet<ObjectID> &r_set, const TypedArray<uint64_t> &p_array);

template <typename Space, typename Vec>
Dictionary intersect_ray(Space *p_space, const typename Space::RayParameters &p_parameters) {
	typename Space::RayResult result;
	if (!p_space->intersect_ray(p_parameters, result)) {
		return Dictionary();
	}
	Dictionary d;
	d["position"] = result.position;
	d["normal"] = result.normal;
	if constexpr (requires { result.face_index; }) {
		d["face_index"] = result.face_index;
	}
	d["collider_id"] = int64_t(uint64_t(result.collider_id));
	d["collider"] = result.collider;
	d["shape"] = result.shape;
	d["rid"] = result.rid;
	return d;
}

// An extension may answer a count beyond the buffer it was given; only the
// buffer is read.
template <typename Space, typename Parameters, typename Query>
TypedArray<Dictionary> intersect(Space *p_space, const Parameters &p_parameters, int p_max_results, Query p_query) {
	Vector<typename Space::ShapeResult> results;
	results.resize(p_max_results);
	int count = (p_space->*p_query)(p_parameters, results.ptrw(), int(results.size()));
	count = CLAMP(count, 0, int(results.size()));
	TypedArray<Dictionary> array;
	array.resize(count);
	for (int i = 0; i < count; i++) {
		Dictionary d;
		d["rid"] = results[i].rid;
		d["collider_id"] = int64_t(uint64_t(results[i].collider_id));
		d["collider"] = results[i].collider;
		d["shape"] = results[i].shape;
		array[i] = d;
	}
	return array;
}

template <typename Space>
PackedFloat32Array cast_motion(Space *p_space, const typename Space::ShapeParameters &p_parameters) {
	real_t closest_safe = 0;
	real_t closest_unsafe = 0;
	if (!p_space->cast_motion(p_parameters, closest_safe, closest_unsafe)) {
		return PackedFloat32Array();
	}
	PackedFloat32Array fractions;
	fractions.push_back(float(closest_safe));
	fractions.push_back(float(closest_unsafe));
	return fractions;
}

template <typename Space, typename Vec>
TypedArray<Vec> collide_shape(Space *p_space, const typename Space::ShapeParameters &p_parameters, int p_max_results) {
	Vector<Vec> points;
	points.resize(p_max_results * 2);
	int count = 0;
	if (!p_space->collide_shape(p_parameters, points.ptrw(), p_max_results, count)) {
		return TypedArray<Vec>();
	}
	// Two points per collision, never past the buffer.
	count = CLAMP(count, 0, int(points.size()) / 2);
	TypedArray<Vec> array;
	array.resize(count * 2);
	for (int i = 0; i < count * 2; i++) {
		array[i] = points[i];
	}
	return array;
}

template <typename Space>
Dictionary rest_info(Space *p_space, const typename Space::ShapeParameters &p_parameters) {
	typename Space::ShapeRestInfo info;
	if (!p_space->rest_info(p_parameters, &info)) {
		return Dictionary();
	}
	Dictionary d;
	d["point"] = info.point;
	d["normal"] = info.normal;
	d["rid"] = info.rid;
	d["collider_id"] = int64_t(uint64_t(info.collider_id));
	d["shape"] = info.shape;
	d["linear_velocity"] = info.linear_velocity;
	return d;
}

} // namespace physics_space_queries
