#include "core/variant/container_type_validate.h"

#include "core/object/class_db.h"
#include "core/object/object.h"

Variant container_construct_from(Variant::Type p_type, const Variant &p_value) {
	switch (p_type) {
	case Variant::BOOL:
		return Variant(p_value.booleanize());
	case Variant::INT:
		return Variant(p_value.operator int64_t());
	case Variant::FLOAT:
		return Variant(p_value.operator double());
	case Variant::STRING:
		return Variant(p_value.operator String());
	case Variant::VECTOR2:
		return Variant(p_value.operator Vector2());
	case Variant::VECTOR2I:
		return Variant(p_value.operator Vector2i());
	case Variant::RECT2:
		return Variant(p_value.operator Rect2());
	case Variant::RECT2I:
		return Variant(p_value.operator Rect2i());
	case Variant::VECTOR3:
		return Variant(p_value.operator Vector3());
	case Variant::VECTOR3I:
		return Variant(p_value.operator Vector3i());
	case Variant::TRANSFORM2D:
		return Variant(p_value.operator Transform2D());
	case Variant::VECTOR4:
		return Variant(p_value.operator Vector4());
	case Variant::VECTOR4I:
		return Variant(p_value.operator Vector4i());
	case Variant::QUATERNION:
		return Variant(p_value.operator Quaternion());
	case Variant::BASIS:
		return Variant(p_value.operator Basis());
	case Variant::TRANSFORM3D:
		return Variant(p_value.operator Transform3D());
	case Variant::PROJECTION:
		return Variant(p_value.operator Projection());
	case Variant::COLOR:
		return Variant(p_value.operator Color());
	case Variant::STRING_NAME:
		return Variant(p_value.operator StringName());
	case Variant::NODE_PATH:
		return Variant(p_value.operator NodePath());
	case Variant::RID:
		return Variant(p_value.operator ::RID());
	case Variant::ARRAY:
		return Variant(p_value.operator Array());
	case Variant::PACKED_BYTE_ARRAY:
		return Variant(p_value.operator PackedByteArray());
	case Variant::PACKED_INT32_ARRAY:
		return Variant(p_value.operator PackedInt32Array());
	case Variant::PACKED_INT64_ARRAY:
		return Variant(p_value.operator PackedInt64Array());
	case Variant::PACKED_FLOAT32_ARRAY:
		return Variant(p_value.operator PackedFloat32Array());
	case Variant::PACKED_FLOAT64_ARRAY:
		return Variant(p_value.operator PackedFloat64Array());
	case Variant::PACKED_STRING_ARRAY:
		return Variant(p_value.operator PackedStringArray());
	case Variant::PACKED_VECTOR2_ARRAY:
		return Variant(p_value.operator PackedVector2Array());
	case Variant::PACKED_VECTOR3_ARRAY:
		return Variant(p_value.operator PackedVector3Array());
	case Variant::PACKED_COLOR_ARRAY:
		return Variant(p_value.operator PackedColorArray());
	case Variant::PACKED_VECTOR4_ARRAY:
		return Variant(p_value.operator PackedVector4Array());
	default:
		return p_value;
	}
}

bool ContainerTypeValidate::_internal_validate(Variant &r_variant, const char *p_operation) const {
	const Variant::Type value_type = r_variant.get_type();
	if (value_type != type) {
		// Null objects are allowed in Object-typed containers.
		if (value_type == Variant::NIL && type == Variant::OBJECT) {
			return true;
		}
		if (Variant::can_convert_strict(value_type, type)) {
			r_variant = container_construct_from(type, r_variant);
			return true;
		}
		ERR_FAIL_V_MSG(false, "Attempted to " + String(p_operation) + " a variable of type '" + Variant::get_type_name(value_type) + "' into a " + String(container_label) + " of type '" + Variant::get_type_name(type) + "'.");
	}
	if (type != Variant::OBJECT) {
		return true;
	}
	return _internal_validate_object(r_variant, p_operation);
}

bool ContainerTypeValidate::_internal_validate_object(const Variant &p_variant, const char *p_operation) const {
	// The stored pointer may outlive its object; only a live one is examined.
	// A freed object is accepted like null: there is nothing left to check.
	Object *object = p_variant.get_validated_object();
	if (object == nullptr) {
		return true;
	}
	if (class_name == StringName()) {
		return true;
	}
	const StringName object_class = object->get_class_name();
	if (object_class != class_name && !ClassDB::is_parent_class(object_class, class_name)) {
		ERR_FAIL_V_MSG(false, "Attempted to " + String(p_operation) + " an object of type '" + String(object_class) + "' into a " + String(container_label) + ", which does not inherit from '" + String(class_name) + "'.");
	}
	if (script.is_null()) {
		return true;
	}
	const Ref<Script> other_script = object->get_script();
	if (other_script.is_null() || (other_script != script && !other_script->inherits_script(script))) {
		ERR_FAIL_V_MSG(false, "Attempted to " + String(p_operation) + " an object into a " + String(container_label) + ", that does not inherit from '" + String(script->get_class_name()) + "'.");
	}
	return true;
}

bool ContainerTypeValidate::accepts_type(const ContainerTypeValidate &p_type) const {
	if (type != p_type.type) {
		return false;
	}
	if (type != Variant::OBJECT) {
		return true;
	}
	if (class_name == StringName()) {
		return true;
	}
	if (p_type.class_name == StringName()) {
		return false;
	}
	if (class_name != p_type.class_name && !ClassDB::is_parent_class(p_type.class_name, class_name)) {
		return false;
	}
	if (script.is_null()) {
		return true;
	}
	if (p_type.script.is_null()) {
		return false;
	}
	return script == p_type.script || p_type.script->inherits_script(script);
}
