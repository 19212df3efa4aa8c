// Which type conversions are allowed, the zero test behind every truth
// value, and the comparison operators of Variant.

#include "core/variant/variant.h"

#include "core/object/object.h"
#include "core/variant/variant_internal.h"

namespace {

// Sources accepted by one target, beyond the rules common to every target.
struct ConvertRule {
	Variant::Type target;
	std::initializer_list<Variant::Type> loose;
	std::initializer_list<Variant::Type> strict;
};

const ConvertRule convert_rules[] = {
    {Variant::BOOL, {Variant::INT, Variant::FLOAT, Variant::STRING}, {Variant::INT, Variant::FLOAT}},
    {Variant::INT, {Variant::BOOL, Variant::FLOAT, Variant::STRING}, {Variant::BOOL, Variant::FLOAT}},
    {Variant::FLOAT, {Variant::BOOL, Variant::INT, Variant::STRING}, {Variant::BOOL, Variant::INT}},
    // Every type converts loosely to String except Object (handled below).
    {Variant::STRING, {}, {Variant::NODE_PATH, Variant::STRING_NAME}},
    {Variant::VECTOR2, {Variant::VECTOR2I}, {Variant::VECTOR2I}},
    {Variant::VECTOR2I, {Variant::VECTOR2}, {Variant::VECTOR2}},
    {Variant::RECT2, {Variant::RECT2I}, {Variant::RECT2I}},
    {Variant::RECT2I, {Variant::RECT2}, {Variant::RECT2}},
    {Variant::VECTOR3, {Variant::VECTOR3I}, {Variant::VECTOR3I}},
    {Variant::VECTOR3I, {Variant::VECTOR3}, {Variant::VECTOR3}},
    {Variant::TRANSFORM2D, {Variant::TRANSFORM3D}, {Variant::TRANSFORM3D}},
    {Variant::VECTOR4, {Variant::VECTOR4I}, {Variant::VECTOR4I}},
    {Variant::VECTOR4I, {Variant::VECTOR4}, {Variant::VECTOR4}},
    {Variant::QUATERNION, {Variant::BASIS}, {Variant::BASIS}},
    {Variant::BASIS, {Variant::QUATERNION}, {Variant::QUATERNION}},
    {Variant::TRANSFORM3D, {Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION}, {Variant::TRANSFORM2D, Variant::QUATERNION, Variant::BASIS, Variant::PROJECTION}},
    {Variant::PROJECTION, {Variant::TRANSFORM3D}, {Variant::TRANSFORM3D}},
    {Variant::COLOR, {Variant::STRING, Variant::INT}, {Variant::STRING, Variant::INT}},
    {Variant::STRING_NAME, {Variant::STRING}, {Variant::STRING}},
    {Variant::NODE_PATH, {Variant::STRING}, {Variant::STRING}},
    {Variant::RID, {Variant::OBJECT}, {Variant::OBJECT}},
};

// [strict][from][to], built once from the rules.
struct ConvertTables {
	bool allowed[2][Variant::VARIANT_MAX][Variant::VARIANT_MAX] = {};

	ConvertTables() {
		for (int strict = 0; strict < 2; strict++) {
			for (int from = 0; from < Variant::VARIANT_MAX; from++) {
				// The same type, and any type to Nil; Nil only to Object.
				allowed[strict][from][from] = true;
				allowed[strict][from][Variant::NIL] = true;
			}
			allowed[strict][Variant::NIL][Variant::OBJECT] = true;
			// Every packed array converts to and from Array.
			for (int packed = 0; packed < Variant::VARIANT_MAX; packed++) {
				if (variant_is_packed(Variant::Type(packed))) {
					allowed[strict][packed][Variant::ARRAY] = true;
					allowed[strict][Variant::ARRAY][packed] = true;
				}
			}
			for (const ConvertRule &rule : convert_rules) {
				for (Variant::Type from : strict ? rule.strict : rule.loose) {
					allowed[strict][from][rule.target] = true;
				}
			}
		}
		for (int from = 1; from < Variant::VARIANT_MAX; from++) {
			if (from != Variant::OBJECT) {
				allowed[0][from][Variant::STRING] = true;
			}
		}
	}
};

const ConvertTables &convert_tables() {
	static const ConvertTables tables;
	return tables;
}

bool convert_allowed(bool p_strict, Variant::Type p_from, Variant::Type p_to) {
	if (p_from < 0 || p_from >= Variant::VARIANT_MAX || p_to < 0 || p_to >= Variant::VARIANT_MAX) {
		return false;
	}
	return convert_tables().allowed[p_strict ? 1 : 0][p_from][p_to];
}

} // namespace

bool Variant::can_convert(Type p_type_from, Type p_type_to) {
	return convert_allowed(false, p_type_from, p_type_to);
}

bool Variant::can_convert_strict(Type p_type_from, Type p_type_to) {
	return convert_allowed(true, p_type_from, p_type_to);
}

bool Variant::is_zero() const {
	switch (type) {
	case NIL:
		return true;
	case BOOL:
		return !_data._bool;
	case INT:
		return _data._int == 0;
	case FLOAT:
		return _data._float == 0.0;
	case STRING:
		return _string()->is_empty();
	case VECTOR2:
		return *_inline<Vector2>() == Vector2();
	case VECTOR2I:
		return *_inline<Vector2i>() == Vector2i();
	case RECT2:
		return *_inline<Rect2>() == Rect2();
	case RECT2I:
		return *_inline<Rect2i>() == Rect2i();
	case VECTOR3:
		return *_inline<Vector3>() == Vector3();
	case VECTOR3I:
		return *_inline<Vector3i>() == Vector3i();
	case TRANSFORM2D:
		return *_data._transform2d == Transform2D();
	case VECTOR4:
		return *_inline<Vector4>() == Vector4();
	case VECTOR4I:
		return *_inline<Vector4i>() == Vector4i();
	case PLANE: {
		const Plane &p = *_inline<Plane>();
		return p.normal == Vector3() && p.d == 0;
	}
	case QUATERNION:
		return *_inline<Quaternion>() == Quaternion();
	case AABB: {
		const ::AABB &b = *_data._aabb;
		return b.position == Vector3() && b.size == Vector3();
	}
	case BASIS:
		return *_data._basis == Basis();
	case TRANSFORM3D:
		return *_data._transform3d == Transform3D();
	case PROJECTION:
		return *_data._projection == Projection();
	case COLOR:
		return *_inline<Color>() == Color(0, 0, 0, 1);
	case STRING_NAME:
		return *_string_name() == StringName();
	case NODE_PATH:
		return _node_path()->is_empty();
	case RID:
		return _inline<::RID>()->get_id() == 0;
	case OBJECT:
		// Zero unless the stored id finds a live object.
		return get_validated_object() == nullptr;
	case CALLABLE:
		return _callable()->is_null();
	case SIGNAL:
		return _signal()->is_null();
	case DICTIONARY:
		return _dictionary()->is_empty();
	case ARRAY:
		return _array()->is_empty();
	default: {
		// Packed arrays: zero when empty.
		bool empty = false;
		variant_visit_type(type, [&]<typename T>() {
			if constexpr (VariantPayloadStorage<T>::STORAGE == VariantStorage::PACKED) {
				empty = VariantInternal::get<T>(*this).is_empty();
			}
		});
		return empty;
	}
	}
}

bool Variant::operator==(const Variant &p_variant) const {
	return hash_compare(p_variant, 0, true);
}

bool Variant::operator!=(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return true;
	}
	bool valid = false;
	Variant result;
	evaluate(OP_NOT_EQUAL, *this, p_variant, result, valid);
	return result.booleanize();
}

bool Variant::operator<(const Variant &p_variant) const {
	if (type != p_variant.type) {
		return type < p_variant.type;
	}
	bool valid = false;
	Variant result;
	evaluate(OP_LESS, *this, p_variant, result, valid);
	return result.booleanize();
}
