#pragma once

// Direct payload access for code that already knows a Variant's type: the
// operator, constructor and method tables. No type check is made.

#include "core/variant/variant.h"

// Stands for the payload of Nil in typed tables.
struct VariantNil {};

class VariantInternal {
public:
	// The value held by a Variant of the type matching T. Pooled math types
	// are reached through their block; packed arrays through their holder.
	template <typename T>
	static _FORCE_INLINE_ const T &get(const Variant &p_variant);
	template <typename T>
	static _FORCE_INLINE_ T &get(Variant &p_variant) {
		return const_cast<T &>(get<T>(static_cast<const Variant &>(p_variant)));
	}

	static _FORCE_INLINE_ const Variant::ObjData &get_obj(const Variant &p_variant) { return p_variant._get_obj(); }
	static _FORCE_INLINE_ Variant::PackedArrayRefBase *get_packed_array_ref(const Variant &p_variant) { return p_variant._data.packed_array; }

	// Makes p_variant a bool without touching other payload bytes that the
	// bool does not use.
	static _FORCE_INLINE_ void set_bool(Variant &r_variant, bool p_value) {
		if (r_variant.type != Variant::BOOL) {
			r_variant.clear();
			r_variant.type = Variant::BOOL;
		}
		r_variant._data._bool = p_value;
	}
	static _FORCE_INLINE_ bool &get_bool(Variant &p_variant) { return p_variant._data._bool; }
};

#define VARIANT_INTERNAL_INLINE(m_type, m_expr)                                           \
	template <>                                                                           \
	_FORCE_INLINE_ const m_type &VariantInternal::get<m_type>(const Variant &p_variant) { \
		return m_expr;                                                                    \
	}

template <>
_FORCE_INLINE_ const VariantNil &VariantInternal::get<VariantNil>(const Variant &) {
	static const VariantNil nil;
	return nil;
}

VARIANT_INTERNAL_INLINE(bool, p_variant._data._bool)
VARIANT_INTERNAL_INLINE(int64_t, p_variant._data._int)
VARIANT_INTERNAL_INLINE(double, p_variant._data._float)
VARIANT_INTERNAL_INLINE(String, *p_variant._string())
VARIANT_INTERNAL_INLINE(Vector2, *p_variant._inline<Vector2>())
VARIANT_INTERNAL_INLINE(Vector2i, *p_variant._inline<Vector2i>())
VARIANT_INTERNAL_INLINE(Rect2, *p_variant._inline<Rect2>())
VARIANT_INTERNAL_INLINE(Rect2i, *p_variant._inline<Rect2i>())
VARIANT_INTERNAL_INLINE(Vector3, *p_variant._inline<Vector3>())
VARIANT_INTERNAL_INLINE(Vector3i, *p_variant._inline<Vector3i>())
VARIANT_INTERNAL_INLINE(Transform2D, *p_variant._data._transform2d)
VARIANT_INTERNAL_INLINE(Vector4, *p_variant._inline<Vector4>())
VARIANT_INTERNAL_INLINE(Vector4i, *p_variant._inline<Vector4i>())
VARIANT_INTERNAL_INLINE(Plane, *p_variant._inline<Plane>())
VARIANT_INTERNAL_INLINE(Quaternion, *p_variant._inline<Quaternion>())
VARIANT_INTERNAL_INLINE(AABB, *p_variant._data._aabb)
VARIANT_INTERNAL_INLINE(Basis, *p_variant._data._basis)
VARIANT_INTERNAL_INLINE(Transform3D, *p_variant._data._transform3d)
VARIANT_INTERNAL_INLINE(Projection, *p_variant._data._projection)
VARIANT_INTERNAL_INLINE(Color, *p_variant._inline<Color>())
VARIANT_INTERNAL_INLINE(StringName, *p_variant._string_name())
VARIANT_INTERNAL_INLINE(NodePath, *p_variant._node_path())
VARIANT_INTERNAL_INLINE(RID, *p_variant._inline<RID>())
VARIANT_INTERNAL_INLINE(Callable, *p_variant._callable())
VARIANT_INTERNAL_INLINE(Signal, *p_variant._signal())
VARIANT_INTERNAL_INLINE(Dictionary, *p_variant._dictionary())
VARIANT_INTERNAL_INLINE(Array, *p_variant._array())
VARIANT_INTERNAL_INLINE(PackedByteArray, p_variant._packed<uint8_t>())
VARIANT_INTERNAL_INLINE(PackedInt32Array, p_variant._packed<int32_t>())
VARIANT_INTERNAL_INLINE(PackedInt64Array, p_variant._packed<int64_t>())
VARIANT_INTERNAL_INLINE(PackedFloat32Array, p_variant._packed<float>())
VARIANT_INTERNAL_INLINE(PackedFloat64Array, p_variant._packed<double>())
VARIANT_INTERNAL_INLINE(PackedStringArray, p_variant._packed<String>())
VARIANT_INTERNAL_INLINE(PackedVector2Array, p_variant._packed<Vector2>())
VARIANT_INTERNAL_INLINE(PackedVector3Array, p_variant._packed<Vector3>())
VARIANT_INTERNAL_INLINE(PackedColorArray, p_variant._packed<Color>())
VARIANT_INTERNAL_INLINE(PackedVector4Array, p_variant._packed<Vector4>())

#undef VARIANT_INTERNAL_INLINE
