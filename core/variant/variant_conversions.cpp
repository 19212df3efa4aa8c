// Conversions out of a Variant. They never fail: a type without a rule for
// the target gives the target's default.

#include "core/variant/variant.h"

#include "core/math/math_funcs.h"
#include "core/object/object.h"
#include "core/variant/packed_array_convert.h"

#include <cmath>
#include <limits>

// --- Integers -------------------------------------------------------------------

// Float to unsigned integer: toward zero, clamped to [0, max], NaN gives 0.
// The bound rounds up to 2^64 for 64 bits, which no value below reaches.
template <typename T>
static _FORCE_INLINE_ T _variant_float_to_unsigned(double p_value) {
	if (p_value != p_value || p_value <= 0.0) {
		return 0;
	}
	if (p_value >= double(std::numeric_limits<T>::max())) {
		return std::numeric_limits<T>::max();
	}
	return T(p_value);
}

Variant::operator long long() const {
	switch (type) {
	case BOOL:
		return _data._bool ? 1 : 0;
	case INT:
		return _data._int;
	case FLOAT:
		return Math::real_to_int64(_data._float);
	case STRING:
		return _string()->to_int();
	default:
		return 0;
	}
}

Variant::operator long() const {
	return long(operator long long());
}

Variant::operator int() const {
	switch (type) {
	case BOOL:
		return _data._bool ? 1 : 0;
	case INT:
		return int(_data._int);
	case FLOAT:
		return Math::real_to_int32(_data._float);
	case STRING:
		return int(_string()->to_int());
	default:
		return 0;
	}
}

// The narrow targets clamp floats to the 32-bit range, then keep low bits.
Variant::operator short() const {
	return short(operator int());
}

Variant::operator signed char() const {
	return static_cast<signed char>(operator int());
}

Variant::operator unsigned short() const {
	return static_cast<unsigned short>(operator int());
}

Variant::operator unsigned char() const {
	return static_cast<unsigned char>(operator int());
}

Variant::operator unsigned long long() const {
	switch (type) {
	case BOOL:
		return _data._bool ? 1 : 0;
	case INT:
		return uint64_t(_data._int);
	case FLOAT:
		return _variant_float_to_unsigned<uint64_t>(_data._float);
	case STRING:
		return uint64_t(_string()->to_int());
	default:
		return 0;
	}
}

Variant::operator unsigned long() const {
	return static_cast<unsigned long>(operator unsigned long long());
}

Variant::operator unsigned int() const {
	switch (type) {
	case BOOL:
		return _data._bool ? 1 : 0;
	case INT:
		return static_cast<unsigned int>(_data._int);
	case FLOAT:
		return _variant_float_to_unsigned<unsigned int>(_data._float);
	case STRING:
		return static_cast<unsigned int>(_string()->to_int());
	default:
		return 0;
	}
}

Variant::operator char32_t() const {
	return char32_t(operator unsigned int());
}

Variant::operator ObjectID() const {
	if (type == INT) {
		return ObjectID(uint64_t(_data._int));
	}
	if (type == OBJECT) {
		return _get_obj().id;
	}
	return ObjectID();
}

Variant::operator bool() const {
	return booleanize();
}

// --- Floats ------------------------------------------------------------------------

Variant::operator double() const {
	switch (type) {
	case BOOL:
		return _data._bool ? 1.0 : 0.0;
	case INT:
		return double(_data._int);
	case FLOAT:
		return _data._float;
	case STRING:
		return _string()->to_float();
	default:
		return 0.0;
	}
}

Variant::operator float() const {
	switch (type) {
	case BOOL:
		return _data._bool ? 1.0f : 0.0f;
	case INT:
		return float(_data._int);
	case FLOAT:
		return float(_data._float);
	case STRING:
		return float(_string()->to_float());
	default:
		return 0.0f;
	}
}

// --- Text and names ------------------------------------------------------------------

Variant::operator String() const {
	return stringify(0);
}

Variant::operator StringName() const {
	if (type == STRING_NAME) {
		return *_string_name();
	}
	if (type == STRING) {
		return StringName(*_string());
	}
	return StringName();
}

Variant::operator NodePath() const {
	if (type == NODE_PATH) {
		return *_node_path();
	}
	if (type == STRING) {
		return NodePath(*_string());
	}
	return NodePath();
}

// --- Handles ------------------------------------------------------------------------------

Variant::operator ::RID() const {
	if (type == RID) {
		return *_inline<::RID>();
	}
	if (type != OBJECT || _get_obj().obj == nullptr) {
		return ::RID();
	}
	// Only a live object is asked; a freed one gives the empty RID.
	Object *object = get_validated_object();
	if (object == nullptr) {
		return ::RID();
	}
	static const StringName get_rid_name("get_rid");
	Callable::CallError ce;
	const Variant ret = object->callp(get_rid_name, nullptr, 0, ce);
	if (ce.error == Callable::CallError::CALL_OK && ret.get_type() == RID) {
		return *ret._inline<::RID>();
	}
	return ::RID();
}

Variant::operator Object *() const {
	if (type == OBJECT) {
		return _get_obj().obj;
	}
	return nullptr;
}

Object *Variant::get_validated_object() const {
	if (type != OBJECT || _get_obj().id.is_null()) {
		return nullptr;
	}
	return ObjectDB::get_instance(_get_obj().id);
}

Object *Variant::get_validated_object_with_check(bool &r_previously_freed) const {
	r_previously_freed = false;
	if (type != OBJECT) {
		return nullptr;
	}
	Object *object = get_validated_object();
	r_previously_freed = object == nullptr && _get_obj().id.is_valid();
	return object;
}

bool Variant::is_null() const {
	return !(type == OBJECT && _get_obj().obj != nullptr);
}

Variant::operator Callable() const {
	if (type == CALLABLE) {
		return *_callable();
	}
	return Callable();
}

Variant::operator Signal() const {
	if (type == SIGNAL) {
		return *_signal();
	}
	return Signal();
}

Variant::operator Dictionary() const {
	if (type == DICTIONARY) {
		return *_dictionary();
	}
	return Dictionary();
}

Variant::operator Array() const {
	if (type == ARRAY) {
		return *_array();
	}
	return convert_array_from_variant<Array>(*this);
}

// A packed value of exactly the target type shares its buffer; anything
// else is converted element by element.
#define VARIANT_PACKED_CONVERSION(m_type, m_code, m_element)                 \
	Variant::operator m_type() const {                                       \
		if (type == m_code) {                                                \
			return PackedArrayRef<m_element>::get_array(_data.packed_array); \
		}                                                                    \
		return convert_array_from_variant<m_type>(*this);                    \
	}

VARIANT_PACKED_CONVERSION(PackedByteArray, PACKED_BYTE_ARRAY, uint8_t)
VARIANT_PACKED_CONVERSION(PackedInt32Array, PACKED_INT32_ARRAY, int32_t)
VARIANT_PACKED_CONVERSION(PackedInt64Array, PACKED_INT64_ARRAY, int64_t)
VARIANT_PACKED_CONVERSION(PackedFloat32Array, PACKED_FLOAT32_ARRAY, float)
VARIANT_PACKED_CONVERSION(PackedFloat64Array, PACKED_FLOAT64_ARRAY, double)
VARIANT_PACKED_CONVERSION(PackedStringArray, PACKED_STRING_ARRAY, String)
VARIANT_PACKED_CONVERSION(PackedVector2Array, PACKED_VECTOR2_ARRAY, Vector2)
VARIANT_PACKED_CONVERSION(PackedVector3Array, PACKED_VECTOR3_ARRAY, Vector3)
VARIANT_PACKED_CONVERSION(PackedColorArray, PACKED_COLOR_ARRAY, Color)
VARIANT_PACKED_CONVERSION(PackedVector4Array, PACKED_VECTOR4_ARRAY, Vector4)

#undef VARIANT_PACKED_CONVERSION

// Element i of the value's Array through p_convert; an empty Array gives
// an empty result.
template <typename T, typename Convert>
static Vector<T> _variant_vector_through_array(const Variant &p_variant, const Convert &p_convert) {
	const Array array = p_variant;
	Vector<T> result;
	if (array.is_empty()) {
		return result;
	}
	result.resize(array.size());
	T *write = result.ptrw();
	for (int i = 0; i < array.size(); i++) {
		write[i] = p_convert(array[i]);
	}
	return result;
}

Variant::operator Vector<::RID>() const {
	return _variant_vector_through_array<::RID>(*this, [](const Variant &p_element) { return p_element.operator ::RID(); });
}

Variant::operator Vector<Plane>() const {
	return _variant_vector_through_array<Plane>(*this, [](const Variant &p_element) {
		return p_element.get_type() == PLANE ? p_element.operator Plane() : Plane(0, 0, 0, 0);
	});
}

Variant::operator Vector<Variant>() const {
	return _variant_vector_through_array<Variant>(*this, [](const Variant &p_element) { return p_element; });
}

// --- Vectors ---------------------------------------------------------------------------------

// Integer components pass through single precision.
static _FORCE_INLINE_ int32_t _variant_real_to_int32(real_t p_value) {
	return Math::real_to_int32(double(p_value));
}

Variant::operator Vector2() const {
	switch (type) {
	case VECTOR2:
		return *_inline<Vector2>();
	case VECTOR2I: {
		const Vector2i &v = *_inline<Vector2i>();
		return Vector2(real_t(v.x), real_t(v.y));
	}
	case VECTOR3: {
		const Vector3 &v = *_inline<Vector3>();
		return Vector2(v.x, v.y);
	}
	case VECTOR3I: {
		const Vector3i &v = *_inline<Vector3i>();
		return Vector2(real_t(v.x), real_t(v.y));
	}
	case VECTOR4: {
		const Vector4 &v = *_inline<Vector4>();
		return Vector2(v.x, v.y);
	}
	case VECTOR4I: {
		const Vector4i &v = *_inline<Vector4i>();
		return Vector2(real_t(v.x), real_t(v.y));
	}
	default:
		return Vector2();
	}
}

Variant::operator Vector2i() const {
	switch (type) {
	case VECTOR2: {
		const Vector2 &v = *_inline<Vector2>();
		return Vector2i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y));
	}
	case VECTOR2I:
		return *_inline<Vector2i>();
	case VECTOR3: {
		const Vector3 &v = *_inline<Vector3>();
		return Vector2i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y));
	}
	case VECTOR3I: {
		const Vector3i &v = *_inline<Vector3i>();
		return Vector2i(_variant_real_to_int32(real_t(v.x)), _variant_real_to_int32(real_t(v.y)));
	}
	case VECTOR4: {
		const Vector4 &v = *_inline<Vector4>();
		return Vector2i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y));
	}
	case VECTOR4I: {
		const Vector4i &v = *_inline<Vector4i>();
		return Vector2i(_variant_real_to_int32(real_t(v.x)), _variant_real_to_int32(real_t(v.y)));
	}
	default:
		return Vector2i();
	}
}

Variant::operator Vector3() const {
	switch (type) {
	case VECTOR2: {
		const Vector2 &v = *_inline<Vector2>();
		return Vector3(v.x, v.y, 0);
	}
	case VECTOR2I: {
		const Vector2i &v = *_inline<Vector2i>();
		return Vector3(real_t(v.x), real_t(v.y), 0);
	}
	case VECTOR3:
		return *_inline<Vector3>();
	case VECTOR3I: {
		const Vector3i &v = *_inline<Vector3i>();
		return Vector3(real_t(v.x), real_t(v.y), real_t(v.z));
	}
	case VECTOR4: {
		const Vector4 &v = *_inline<Vector4>();
		return Vector3(v.x, v.y, v.z);
	}
	case VECTOR4I: {
		const Vector4i &v = *_inline<Vector4i>();
		return Vector3(real_t(v.x), real_t(v.y), real_t(v.z));
	}
	default:
		return Vector3();
	}
}

Variant::operator Vector3i() const {
	switch (type) {
	case VECTOR2: {
		const Vector2 &v = *_inline<Vector2>();
		return Vector3i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y), 0);
	}
	case VECTOR2I: {
		const Vector2i &v = *_inline<Vector2i>();
		return Vector3i(v.x, v.y, 0);
	}
	case VECTOR3: {
		const Vector3 &v = *_inline<Vector3>();
		return Vector3i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y), _variant_real_to_int32(v.z));
	}
	case VECTOR3I:
		return *_inline<Vector3i>();
	case VECTOR4: {
		const Vector4 &v = *_inline<Vector4>();
		return Vector3i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y), _variant_real_to_int32(v.z));
	}
	case VECTOR4I: {
		const Vector4i &v = *_inline<Vector4i>();
		return Vector3i(v.x, v.y, v.z);
	}
	default:
		return Vector3i();
	}
}

Variant::operator Vector4() const {
	switch (type) {
	case VECTOR2: {
		const Vector2 &v = *_inline<Vector2>();
		return Vector4(v.x, v.y, 0, 0);
	}
	case VECTOR2I: {
		const Vector2i &v = *_inline<Vector2i>();
		return Vector4(real_t(v.x), real_t(v.y), 0, 0);
	}
	case VECTOR3: {
		const Vector3 &v = *_inline<Vector3>();
		return Vector4(v.x, v.y, v.z, 0);
	}
	case VECTOR3I: {
		const Vector3i &v = *_inline<Vector3i>();
		return Vector4(real_t(v.x), real_t(v.y), real_t(v.z), 0);
	}
	case VECTOR4:
		return *_inline<Vector4>();
	case VECTOR4I: {
		const Vector4i &v = *_inline<Vector4i>();
		return Vector4(real_t(v.x), real_t(v.y), real_t(v.z), real_t(v.w));
	}
	default:
		return Vector4();
	}
}

Variant::operator Vector4i() const {
	switch (type) {
	case VECTOR2: {
		const Vector2 &v = *_inline<Vector2>();
		return Vector4i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y), 0, 0);
	}
	case VECTOR2I: {
		const Vector2i &v = *_inline<Vector2i>();
		return Vector4i(v.x, v.y, 0, 0);
	}
	case VECTOR3: {
		const Vector3 &v = *_inline<Vector3>();
		return Vector4i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y), _variant_real_to_int32(v.z), 0);
	}
	case VECTOR3I: {
		const Vector3i &v = *_inline<Vector3i>();
		return Vector4i(v.x, v.y, v.z, 0);
	}
	case VECTOR4: {
		const Vector4 &v = *_inline<Vector4>();
		return Vector4i(_variant_real_to_int32(v.x), _variant_real_to_int32(v.y), _variant_real_to_int32(v.z), _variant_real_to_int32(v.w));
	}
	case VECTOR4I:
		return *_inline<Vector4i>();
	default:
		return Vector4i();
	}
}

// --- Rectangles, planes, boxes ------------------------------------------------------------

Variant::operator Rect2() const {
	if (type == RECT2) {
		return *_inline<Rect2>();
	}
	if (type == RECT2I) {
		const Rect2i &r = *_inline<Rect2i>();
		return Rect2(real_t(r.position.x), real_t(r.position.y), real_t(r.size.x), real_t(r.size.y));
	}
	return Rect2();
}

Variant::operator Rect2i() const {
	if (type == RECT2I) {
		return *_inline<Rect2i>();
	}
	if (type == RECT2) {
		const Rect2 &r = *_inline<Rect2>();
		return Rect2i(_variant_real_to_int32(r.position.x), _variant_real_to_int32(r.position.y), _variant_real_to_int32(r.size.x), _variant_real_to_int32(r.size.y));
	}
	return Rect2i();
}

Variant::operator Plane() const {
	if (type == PLANE) {
		return *_inline<Plane>();
	}
	return Plane();
}

Variant::operator ::AABB() const {
	if (type == AABB) {
		return *_data._aabb;
	}
	return ::AABB();
}

// --- Rotations and transforms ---------------------------------------------------------------

// Rotation matrix of a quaternion, without normalising it first (a zero
// quaternion gives non-finite elements).
static Basis _variant_quaternion_basis(const Quaternion &p_q) {
	const real_t d = p_q.x * p_q.x + p_q.y * p_q.y + p_q.z * p_q.z + p_q.w * p_q.w;
	const real_t s = real_t(2.0) / d;
	const real_t xs = p_q.x * s, ys = p_q.y * s, zs = p_q.z * s;
	const real_t wx = p_q.w * xs, wy = p_q.w * ys, wz = p_q.w * zs;
	const real_t xx = p_q.x * xs, xy = p_q.x * ys, xz = p_q.x * zs;
	const real_t yy = p_q.y * ys, yz = p_q.y * zs, zz = p_q.z * zs;
	Basis b;
	b.rows[0] = Vector3(real_t(1.0) - (yy + zz), xy - wz, xz + wy);
	b.rows[1] = Vector3(xy + wz, real_t(1.0) - (xx + zz), yz - wx);
	b.rows[2] = Vector3(xz - wy, yz + wx, real_t(1.0) - (xx + yy));
	return b;
}

// Column j = (rows[0][j], rows[1][j], rows[2][j], 0); column 3 = (o, 1).
static Projection _variant_basis_projection(const Basis &p_basis, const Vector3 &p_origin) {
	Projection p;
	for (int j = 0; j < 3; j++) {
		p.columns[j] = Vector4(p_basis.rows[0][j], p_basis.rows[1][j], p_basis.rows[2][j], 0);
	}
	p.columns[3] = Vector4(p_origin.x, p_origin.y, p_origin.z, 1);
	return p;
}

Variant::operator Quaternion() const {
	switch (type) {
	case QUATERNION:
		return *_inline<Quaternion>();
	case BASIS:
		return _data._basis->get_quaternion();
	case TRANSFORM3D:
		return _data._transform3d->basis.get_quaternion();
	default:
		return Quaternion();
	}
}

Variant::operator Basis() const {
	switch (type) {
	case BASIS:
		return *_data._basis;
	case TRANSFORM3D:
		return _data._transform3d->basis;
	case QUATERNION:
		return _variant_quaternion_basis(*_inline<Quaternion>());
	default:
		return Basis();
	}
}

Variant::operator Transform2D() const {
	switch (type) {
	case TRANSFORM2D:
		return *_data._transform2d;
	case TRANSFORM3D: {
		const Transform3D &t = *_data._transform3d;
		Transform2D m;
		m.x = Vector2(t.basis.rows[0][0], t.basis.rows[1][0]);
		m.y = Vector2(t.basis.rows[0][1], t.basis.rows[1][1]);
		m.origin = Vector2(t.origin.x, t.origin.y);
		return m;
	}
	default:
		return Transform2D();
	}
}

Variant::operator Transform3D() const {
	switch (type) {
	case TRANSFORM3D:
		return *_data._transform3d;
	case TRANSFORM2D: {
		const Transform2D &t = *_data._transform2d;
		Transform3D m;
		m.basis.rows[0] = Vector3(t.x.x, t.y.x, 0);
		m.basis.rows[1] = Vector3(t.x.y, t.y.y, 0);
		m.basis.rows[2] = Vector3(0, 0, 1);
		m.origin = Vector3(t.origin.x, t.origin.y, 0);
		return m;
	}
	case BASIS: {
		Transform3D m;
		m.basis = *_data._basis;
		m.origin = Vector3();
		return m;
	}
	case QUATERNION: {
		Transform3D m;
		m.basis = _variant_quaternion_basis(*_inline<Quaternion>());
		m.origin = Vector3();
		return m;
	}
	case PROJECTION: {
		const Projection &p = *_data._projection;
		Transform3D m;
		for (int i = 0; i < 3; i++) {
			for (int j = 0; j < 3; j++) {
				m.basis.rows[i][j] = p.columns[j][i];
			}
		}
		m.origin = Vector3(p.columns[3].x, p.columns[3].y, p.columns[3].z);
		return m;
	}
	default:
		return Transform3D();
	}
}

Variant::operator Projection() const {
	switch (type) {
	case PROJECTION:
		return *_data._projection;
	case TRANSFORM2D: {
		const Transform2D &t = *_data._transform2d;
		Projection p;
		p.columns[0] = Vector4(t.x.x, t.x.y, 0, 0);
		p.columns[1] = Vector4(t.y.x, t.y.y, 0, 0);
		p.columns[2] = Vector4(0, 0, 1, 0);
		p.columns[3] = Vector4(t.origin.x, t.origin.y, 0, 1);
		return p;
	}
	case BASIS:
		return _variant_basis_projection(*_data._basis, Vector3());
	case QUATERNION:
		return _variant_basis_projection(_variant_quaternion_basis(*_inline<Quaternion>()), Vector3());
	case TRANSFORM3D:
		return _variant_basis_projection(_data._transform3d->basis, _data._transform3d->origin);
	default:
		return Projection();
	}
}

// --- Colour ---------------------------------------------------------------------------------

// HTML hex notation when valid, else a colour name (an unknown name is
// reported and gives opaque black).
static Color _variant_color_from_text(const String &p_text) {
	if (Color::html_is_valid(p_text)) {
		return Color::html(p_text);
	}
	return Color::named(p_text);
}

Variant::operator Color() const {
	switch (type) {
	case COLOR:
		return *_inline<Color>();
	case INT:
		return Color::hex(uint32_t(uint64_t(_data._int) & 0xFFFFFFFF));
	case STRING:
		return _variant_color_from_text(operator String());
	default:
		return Color(0, 0, 0, 1);
	}
}
