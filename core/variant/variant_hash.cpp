// Hashing and deep equality of Variants. The two agree: values that compare
// equal (NaN with NaN, 0.0 with -0.0, a String with a StringName of the same
// text) hash alike, so they work as keys of hash containers.

#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant_internal.h"

// Component chain: seed, one block step per word, finaliser.
static _FORCE_INLINE_ uint32_t _hash_real_chain(const real_t *p_values, int p_count, uint32_t p_hash = HASH_MURMUR3_SEED) {
	for (int i = 0; i < p_count; i++) {
		p_hash = hash_murmur3_one_real(p_values[i], p_hash);
	}
	return p_hash;
}

static _FORCE_INLINE_ uint32_t _hash_int_chain(const int32_t *p_values, int p_count, uint32_t p_hash = HASH_MURMUR3_SEED) {
	for (int i = 0; i < p_count; i++) {
		p_hash = hash_murmur3_one_32(uint32_t(p_values[i]), p_hash);
	}
	return p_hash;
}

static _FORCE_INLINE_ uint32_t _hash_vector2(const Vector2 &p_v, uint32_t p_hash = HASH_MURMUR3_SEED) {
	const real_t values[2] = {p_v.x, p_v.y};
	return _hash_real_chain(values, 2, p_hash);
}

static _FORCE_INLINE_ uint32_t _hash_vector3(const Vector3 &p_v, uint32_t p_hash = HASH_MURMUR3_SEED) {
	const real_t values[3] = {p_v.x, p_v.y, p_v.z};
	return _hash_real_chain(values, 3, p_hash);
}

static _FORCE_INLINE_ uint32_t _hash_vector4(const Vector4 &p_v, uint32_t p_hash = HASH_MURMUR3_SEED) {
	const real_t values[4] = {p_v.x, p_v.y, p_v.z, p_v.w};
	return _hash_real_chain(values, 4, p_hash);
}

static _FORCE_INLINE_ uint32_t _hash_color(const Color &p_c, uint32_t p_hash = HASH_MURMUR3_SEED) {
	p_hash = hash_murmur3_one_float(p_c.r, p_hash);
	p_hash = hash_murmur3_one_float(p_c.g, p_hash);
	p_hash = hash_murmur3_one_float(p_c.b, p_hash);
	return hash_murmur3_one_float(p_c.a, p_hash);
}

// Packed arrays whose payload hashes as raw bytes.
template <typename T>
static uint32_t _hash_packed_bytes(const Vector<T> &p_array) {
	if (p_array.is_empty()) {
		return hash_murmur3_one_64(0);
	}
	return hash_murmur3_buffer(p_array.ptr(), int(p_array.size() * int64_t(sizeof(T))));
}

// One element's step in the chain of a packed array.
static _FORCE_INLINE_ uint32_t _hash_element(float p_value, uint32_t p_hash) {
	return hash_murmur3_one_float(p_value, p_hash);
}
static _FORCE_INLINE_ uint32_t _hash_element(double p_value, uint32_t p_hash) {
	return hash_murmur3_one_double(p_value, p_hash);
}
static _FORCE_INLINE_ uint32_t _hash_element(const String &p_value, uint32_t p_hash) {
	return hash_murmur3_one_32(p_value.hash(), p_hash);
}
static _FORCE_INLINE_ uint32_t _hash_element(const Vector2 &p_value, uint32_t p_hash) {
	return _hash_vector2(p_value, p_hash);
}
static _FORCE_INLINE_ uint32_t _hash_element(const Vector3 &p_value, uint32_t p_hash) {
	return _hash_vector3(p_value, p_hash);
}
static _FORCE_INLINE_ uint32_t _hash_element(const Color &p_value, uint32_t p_hash) {
	return _hash_color(p_value, p_hash);
}
static _FORCE_INLINE_ uint32_t _hash_element(const Vector4 &p_value, uint32_t p_hash) {
	return _hash_vector4(p_value, p_hash);
}

// Packed arrays hashed element by element. An empty one hashes like a zero
// of its element's width for floats, as the bare seed otherwise.
template <typename T>
static uint32_t _hash_packed_elements(const Vector<T> &p_array) {
	if (p_array.is_empty()) {
		if constexpr (std::is_same_v<T, float>) {
			return hash_murmur3_one_32(0);
		} else if constexpr (std::is_same_v<T, double>) {
			return hash_murmur3_one_64(0);
		} else {
			return HASH_MURMUR3_SEED;
		}
	}
	uint32_t h = HASH_MURMUR3_SEED;
	for (const T &value : p_array) {
		h = _hash_element(value, h);
	}
	return hash_fmix32(h);
}

uint32_t Variant::hash() const {
	return recursive_hash(0);
}

uint32_t Variant::recursive_hash(int p_recursion_count) const {
	switch (type) {
	case NIL:
		return 0;
	case BOOL:
		return _data._bool ? 1 : 0;
	case INT:
		return hash_one_uint64(uint64_t(_data._int));
	case FLOAT:
		return hash_murmur3_one_double(_data._float);
	case STRING:
		return _string()->hash();
	case VECTOR2:
		return hash_fmix32(_hash_vector2(*_inline<Vector2>()));
	case VECTOR2I: {
		const Vector2i &v = *_inline<Vector2i>();
		const int32_t values[2] = {v.x, v.y};
		return hash_fmix32(_hash_int_chain(values, 2));
	}
	case RECT2: {
		const Rect2 &r = *_inline<Rect2>();
		return hash_fmix32(_hash_vector2(r.size, _hash_vector2(r.position)));
	}
	case RECT2I: {
		const Rect2i &r = *_inline<Rect2i>();
		const int32_t values[4] = {r.position.x, r.position.y, r.size.x, r.size.y};
		return hash_fmix32(_hash_int_chain(values, 4));
	}
	case VECTOR3:
		return hash_fmix32(_hash_vector3(*_inline<Vector3>()));
	case VECTOR3I: {
		const Vector3i &v = *_inline<Vector3i>();
		const int32_t values[3] = {v.x, v.y, v.z};
		return hash_fmix32(_hash_int_chain(values, 3));
	}
	case TRANSFORM2D: {
		const Transform2D &t = *_data._transform2d;
		uint32_t h = HASH_MURMUR3_SEED;
		for (int i = 0; i < 3; i++) {
			h = _hash_vector2(t[i], h);
		}
		return hash_fmix32(h);
	}
	case VECTOR4:
		return hash_fmix32(_hash_vector4(*_inline<Vector4>()));
	case VECTOR4I: {
		const Vector4i &v = *_inline<Vector4i>();
		const int32_t values[4] = {v.x, v.y, v.z, v.w};
		return hash_fmix32(_hash_int_chain(values, 4));
	}
	case PLANE: {
		const Plane &p = *_inline<Plane>();
		return hash_fmix32(hash_murmur3_one_real(p.d, _hash_vector3(p.normal)));
	}
	case QUATERNION: {
		const Quaternion &q = *_inline<Quaternion>();
		const real_t values[4] = {q.x, q.y, q.z, q.w};
		return hash_fmix32(_hash_real_chain(values, 4));
	}
	case AABB: {
		const ::AABB &b = *_data._aabb;
		return hash_fmix32(_hash_vector3(b.size, _hash_vector3(b.position)));
	}
	case BASIS: {
		const Basis &b = *_data._basis;
		uint32_t h = HASH_MURMUR3_SEED;
		for (int i = 0; i < 3; i++) {
			h = _hash_vector3(b.rows[i], h);
		}
		return hash_fmix32(h);
	}
	case TRANSFORM3D: {
		const Transform3D &t = *_data._transform3d;
		uint32_t h = HASH_MURMUR3_SEED;
		for (int i = 0; i < 3; i++) {
			h = _hash_vector3(t.basis.rows[i], h);
		}
		return hash_fmix32(_hash_vector3(t.origin, h));
	}
	case PROJECTION: {
		const Projection &p = *_data._projection;
		uint32_t h = HASH_MURMUR3_SEED;
		for (int i = 0; i < 4; i++) {
			h = _hash_vector4(p.columns[i], h);
		}
		return hash_fmix32(h);
	}
	case COLOR:
		return hash_fmix32(_hash_color(*_inline<Color>()));
	case STRING_NAME:
		return _string_name()->hash();
	case NODE_PATH:
		return _node_path()->hash();
	case RID:
		return hash_one_uint64(_inline<::RID>()->get_id());
	case OBJECT:
		return hash_one_uint64(uint64_t(uintptr_t(_get_obj().obj)));
	case CALLABLE:
		return _callable()->hash();
	case SIGNAL: {
		const Signal &s = *_signal();
		return hash_murmur3_one_64(uint64_t(s.get_object_id()), s.get_name().hash());
	}
	case DICTIONARY:
		return _dictionary()->recursive_hash(p_recursion_count);
	case ARRAY:
		return _array()->recursive_hash(p_recursion_count);
	default: {
		// Packed arrays: integers as raw bytes, other elements one by one.
		uint32_t h = 0;
		variant_visit_type(type, [&]<typename T>() {
			if constexpr (VariantPayloadStorage<T>::STORAGE == VariantStorage::PACKED) {
				typedef typename VariantPackedElement<T>::Type E;
				if constexpr (std::is_integral_v<E>) {
					h = _hash_packed_bytes(_packed<E>());
				} else {
					h = _hash_packed_elements(_packed<E>());
				}
			}
		});
		return h;
	}
	}
}

// --- Deep equality ------------------------------------------------------------------

template <typename T, typename Same>
static bool _packed_same(const Vector<T> &p_a, const Vector<T> &p_b, const Same &p_same) {
	if (p_a.size() != p_b.size()) {
		return false;
	}
	const T *a = p_a.ptr();
	const T *b = p_b.ptr();
	for (int64_t i = 0; i < p_a.size(); i++) {
		if (!p_same(a[i], b[i])) {
			return false;
		}
	}
	return true;
}

bool Variant::hash_compare(const Variant &p_variant, int p_recursion_count, bool p_semantic_comparison) const {
	if (type != p_variant.type) {
		return false;
	}

	switch (type) {
	case INT:
		return _data._int == p_variant._data._int;
	case FLOAT: {
		const double a = _data._float;
		const double b = p_variant._data._float;
		return a == b || (p_semantic_comparison && a != a && b != b);
	}
	case STRING:
		return *_string() == *p_variant._string();
	case STRING_NAME:
		return *_string_name() == *p_variant._string_name();
	case VECTOR2:
		return _inline<Vector2>()->is_identical(*p_variant._inline<Vector2>());
	case VECTOR2I:
		return *_inline<Vector2i>() == *p_variant._inline<Vector2i>();
	case RECT2:
		return _inline<Rect2>()->is_identical(*p_variant._inline<Rect2>());
	case RECT2I:
		return *_inline<Rect2i>() == *p_variant._inline<Rect2i>();
	case VECTOR3:
		return _inline<Vector3>()->is_identical(*p_variant._inline<Vector3>());
	case VECTOR3I:
		return *_inline<Vector3i>() == *p_variant._inline<Vector3i>();
	case TRANSFORM2D:
		return _data._transform2d->is_identical(*p_variant._data._transform2d);
	case VECTOR4:
		return _inline<Vector4>()->is_identical(*p_variant._inline<Vector4>());
	case VECTOR4I:
		return *_inline<Vector4i>() == *p_variant._inline<Vector4i>();
	case PLANE:
		return _inline<Plane>()->is_identical(*p_variant._inline<Plane>());
	case QUATERNION:
		return _inline<Quaternion>()->is_identical(*p_variant._inline<Quaternion>());
	case AABB:
		return _data._aabb->is_identical(*p_variant._data._aabb);
	case BASIS:
		return _data._basis->is_identical(*p_variant._data._basis);
	case TRANSFORM3D:
		return _data._transform3d->is_identical(*p_variant._data._transform3d);
	case PROJECTION:
		return _data._projection->is_identical(*p_variant._data._projection);
	case COLOR:
		return _inline<Color>()->is_same(*p_variant._inline<Color>());
	case DICTIONARY:
		return _dictionary()->recursive_equal(*p_variant._dictionary(), p_recursion_count + 1);
	case ARRAY:
		return _array()->recursive_equal(*p_variant._array(), p_recursion_count + 1);
	case PACKED_FLOAT32_ARRAY:
		return _packed_same(_packed<float>(), p_variant._packed<float>(), [](float a, float b) { return a == b || (a != a && b != b); });
	case PACKED_FLOAT64_ARRAY:
		return _packed_same(_packed<double>(), p_variant._packed<double>(), [](double a, double b) { return a == b || (a != a && b != b); });
	case PACKED_VECTOR2_ARRAY:
		return _packed_same(_packed<Vector2>(), p_variant._packed<Vector2>(), [](const Vector2 &a, const Vector2 &b) { return a.is_identical(b); });
	case PACKED_VECTOR3_ARRAY:
		return _packed_same(_packed<Vector3>(), p_variant._packed<Vector3>(), [](const Vector3 &a, const Vector3 &b) { return a.is_identical(b); });
	case PACKED_COLOR_ARRAY:
		return _packed_same(_packed<Color>(), p_variant._packed<Color>(), [](const Color &a, const Color &b) { return a.is_same(b); });
	case PACKED_VECTOR4_ARRAY:
		return _packed_same(_packed<Vector4>(), p_variant._packed<Vector4>(), [](const Vector4 &a, const Vector4 &b) { return a.is_identical(b); });
	default: {
		// Nil, bool, NodePath, RID, Object, Callable, Signal and the
		// byte, integer and String packed arrays: the equality operator.
		bool valid = false;
		Variant result;
		evaluate(OP_EQUAL, *this, p_variant, result, valid);
		return result.booleanize();
	}
	}
}

bool Variant::string_like_equal(const Variant &p_a, const Variant &p_b) {
	if (p_a.hash_compare(p_b, 0, true)) {
		return true;
	}
	if (p_a.type == STRING && p_b.type == STRING_NAME) {
		return *p_a._string() == String(*p_b._string_name());
	}
	if (p_a.type == STRING_NAME && p_b.type == STRING) {
		return String(*p_a._string_name()) == *p_b._string();
	}
	return false;
}

// The text of a String or StringName value.
static _FORCE_INLINE_ String _string_like_text(const Variant &p_variant) {
	return p_variant.get_type() == Variant::STRING ? p_variant.operator String() : String(p_variant.operator StringName());
}

bool Variant::string_like_less(const Variant &p_a, const Variant &p_b) {
	const bool a_string_like = p_a.type == STRING || p_a.type == STRING_NAME;
	const bool b_string_like = p_b.type == STRING || p_b.type == STRING_NAME;
	if (a_string_like && b_string_like) {
		return _string_like_text(p_a) < _string_like_text(p_b);
	}
	if (p_a.type != p_b.type) {
		return p_a.type < p_b.type;
	}
	bool valid = false;
	Variant result;
	evaluate(OP_LESS, p_a, p_b, result, valid);
	return result.booleanize();
}

bool Variant::same_reference(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return false;
	}
	switch (type) {
	case OBJECT:
		return _get_obj().id == p_variant._get_obj().id;
	case DICTIONARY:
		return _dictionary()->id() == p_variant._dictionary()->id();
	case ARRAY:
		return _array()->shared_id() == p_variant._array()->shared_id();
	case PACKED_BYTE_ARRAY:
	case PACKED_INT32_ARRAY:
	case PACKED_INT64_ARRAY:
	case PACKED_FLOAT32_ARRAY:
	case PACKED_FLOAT64_ARRAY:
	case PACKED_STRING_ARRAY:
	case PACKED_VECTOR2_ARRAY:
	case PACKED_VECTOR3_ARRAY:
	case PACKED_COLOR_ARRAY:
	case PACKED_VECTOR4_ARRAY:
		return _data.packed_array == p_variant._data.packed_array;
	default:
		return hash_compare(p_variant, 0, true);
	}
}

bool Variant::holds_ref_counted() const {
	return type == OBJECT && _get_obj().id.is_ref_counted();
}

bool Variant::is_shared_type(Type p_type) {
	return p_type == OBJECT || p_type == DICTIONARY || p_type == ARRAY;
}
