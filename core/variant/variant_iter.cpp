// The loop protocol of Variant values: iter_init, iter_next and iter_get with
// the iterator in a separate Variant. The iterator never points into the
// container (a count, a position or a key), so the container may change
// during a loop: each step reads its current size or looks its key up again.

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

namespace {

// Iterators are ints almost always; anything else goes through the
// general conversion.
_FORCE_INLINE_ int64_t iter_int64(const Variant &p_iter) {
	return p_iter.get_type() == Variant::INT ? VariantInternal::get<int64_t>(p_iter) : p_iter.operator long long();
}
_FORCE_INLINE_ int32_t iter_int32(const Variant &p_iter) {
	return VariantArg<int32_t>::low32(iter_int64(p_iter));
}
_FORCE_INLINE_ double iter_double(const Variant &p_iter) {
	return double(p_iter);
}

// The next position of a String, Array or packed array, wrapping like the
// 32-bit index it is.
_FORCE_INLINE_ int64_t iter_next_index(const Variant &p_iter) {
	return int32_t(uint32_t(iter_int32(p_iter)) + 1u);
}

// Moves the iterator to p_next while it stays below p_end.
template <typename T, typename E>
_FORCE_INLINE_ bool iter_advance(Variant &r_iter, T p_next, E p_end) {
	if (p_next >= p_end) {
		return false;
	}
	r_iter = p_next;
	return true;
}

// Moves the iterator to p_next, one p_step on, unless it reaches or passes
// p_to in the step's direction.
template <typename T>
_FORCE_INLINE_ bool iter_step_toward(Variant &r_iter, T p_next, T p_to, T p_step) {
	if ((p_step < 0 && p_next <= p_to) || (p_step > 0 && p_next >= p_to)) {
		return false;
	}
	r_iter = p_next;
	return true;
}

// An Object's script runs the protocol: the iterator goes in and out through
// a one-element Array that the script may change.
bool object_iter_step(const Variant &p_object, const StringName &p_method, Variant &r_iter, bool &r_valid) {
	Object *object = ObjectDB::get_instance(VariantInternal::get_obj(p_object).id);
	if (!object) {
		r_valid = false;
		return false;
	}
	Array ref = {r_iter};
	const Variant arg = ref;
	const Variant *args[1] = {&arg};
	Callable::CallError error;
	const Variant ret = object->callp(p_method, args, 1, error);
	if (ref.size() != 1 || error.error != Callable::CallError::CALL_OK) {
		r_valid = false;
		return false;
	}
	r_iter = ref[0];
	return ret.booleanize();
}

// Packed element i as a Variant, or Nil (not valid) outside the array.
template <typename P>
Variant packed_element(const Variant &p_packed, int64_t p_index, bool &r_valid) {
	const P &array = VariantInternal::get<P>(p_packed);
	if (p_index < 0 || p_index >= array.size()) {
		r_valid = false;
		return Variant();
	}
	return Variant(array.ptr()[p_index]);
}

template <>
Variant packed_element<PackedByteArray>(const Variant &p_packed, int64_t p_index, bool &r_valid) {
	const PackedByteArray &array = VariantInternal::get<PackedByteArray>(p_packed);
	if (p_index < 0 || p_index >= array.size()) {
		r_valid = false;
		return Variant();
	}
	return Variant(int64_t(array.ptr()[p_index]));
}

} // namespace

bool Variant::iter_init(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
	case INT: {
		r_iter = int64_t(0);
		return _data._int > 0;
	}
	case FLOAT: {
		r_iter = 0.0;
		return _data._float > 0.0;
	}
	case VECTOR2: {
		const Vector2 &range = *_inline<Vector2>();
		r_iter = double(range.x);
		return double(range.x) < double(range.y);
	}
	case VECTOR2I: {
		const Vector2i &range = *_inline<Vector2i>();
		r_iter = int64_t(range.x);
		return range.x < range.y;
	}
	case VECTOR3: {
		const Vector3 &range = *_inline<Vector3>();
		r_iter = double(range.x);
		if (range.x == range.y) {
			return false;
		}
		return range.x < range.y ? range.z > 0 : range.z < 0;
	}
	case VECTOR3I: {
		const Vector3i &range = *_inline<Vector3i>();
		r_iter = int64_t(range.x);
		if (range.x == range.y) {
			return false;
		}
		return range.x < range.y ? range.z > 0 : range.z < 0;
	}
	case STRING: {
		if (_string()->is_empty()) {
			return false;
		}
		r_iter = int64_t(0);
		return true;
	}
	case DICTIONARY: {
		const Variant *first = _dictionary()->next();
		if (!first) {
			return false;
		}
		r_iter = *first;
		return true;
	}
	case ARRAY: {
		if (_array()->is_empty()) {
			return false;
		}
		r_iter = int64_t(0);
		return true;
	}
	case OBJECT: {
		return object_iter_step(*this, "_iter_init", r_iter, r_valid);
	}
	default: {
		// Every packed array starts at position 0.
		if (variant_is_packed(type)) {
			if (get_indexed_size() == 0) {
				return false;
			}
			r_iter = int64_t(0);
			return true;
		}
		r_valid = false;
		return false;
	}
	}
}

bool Variant::iter_next(Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
	case INT:
		return iter_advance(r_iter, iter_int64(r_iter) + 1, _data._int);
	case FLOAT:
		return iter_advance(r_iter, iter_double(r_iter) + 1.0, _data._float);
	case VECTOR2:
		return iter_advance(r_iter, iter_double(r_iter) + 1.0, double(_inline<Vector2>()->y));
	case VECTOR2I:
		return iter_advance(r_iter, iter_int64(r_iter) + 1, _inline<Vector2i>()->y);
	case VECTOR3: {
		const Vector3 &range = *_inline<Vector3>();
		return iter_step_toward<double>(r_iter, iter_double(r_iter) + range.z, range.y, range.z);
	}
	case VECTOR3I: {
		const Vector3i &range = *_inline<Vector3i>();
		return iter_step_toward<int64_t>(r_iter, iter_int64(r_iter) + range.z, range.y, range.z);
	}
	case STRING:
		return iter_advance(r_iter, iter_next_index(r_iter), _string()->length());
	case DICTIONARY: {
		const Variant *next = _dictionary()->next(&r_iter);
		if (!next) {
			return false;
		}
		r_iter = *next;
		return true;
	}
	case ARRAY:
		return iter_advance(r_iter, iter_next_index(r_iter), _array()->size());
	case PACKED_INT64_ARRAY:
		return iter_advance(r_iter, int64_t(uint64_t(iter_int64(r_iter)) + 1u), int64_t(_packed<int64_t>().size()));
	case OBJECT: {
		return object_iter_step(*this, "_iter_next", r_iter, r_valid);
	}
	default: {
		// The other packed arrays step a 32-bit position.
		if (variant_is_packed(type)) {
			return iter_advance(r_iter, iter_next_index(r_iter), int64_t(get_indexed_size()));
		}
		r_valid = false;
		return false;
	}
	}
}

Variant Variant::iter_get(const Variant &r_iter, bool &r_valid) const {
	r_valid = true;
	switch (type) {
	case INT:
	case FLOAT:
	case VECTOR2:
	case VECTOR2I:
	case VECTOR3:
	case VECTOR3I:
	case DICTIONARY: {
		return r_iter;
	}
	case STRING: {
		return _string()->substr(iter_int32(r_iter), 1);
	}
	case ARRAY: {
		// A position the array no longer has is refused, not fatal.
		const int32_t index = iter_int32(r_iter);
		if (index < 0 || index >= _array()->size()) {
			r_valid = false;
			return Variant();
		}
		return _array()->get(index);
	}
	case OBJECT: {
		Object *object = ObjectDB::get_instance(_get_obj().id);
		if (!object) {
			r_valid = false;
			return Variant();
		}
		const Variant *args[1] = {&r_iter};
		Callable::CallError error;
		Variant ret = object->callp("_iter_get", args, 1, error);
		if (error.error != Callable::CallError::CALL_OK) {
			r_valid = false;
			return Variant();
		}
		return ret;
	}
	default: {
		// Packed arrays: the element at the position, a 64-bit one for
		// int64 elements.
		Variant element;
		r_valid = false;
		variant_visit_type(type, [&]<typename T>() {
			if constexpr (VariantPayloadStorage<T>::STORAGE == VariantStorage::PACKED) {
				r_valid = true;
				const int64_t index = std::is_same_v<T, PackedInt64Array> ? iter_int64(r_iter) : int64_t(iter_int32(r_iter));
				element = packed_element<T>(*this, index, r_valid);
			}
		});
		return element;
	}
	}
}
