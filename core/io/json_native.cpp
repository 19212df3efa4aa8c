// Engine values to and from the tagged JSON-safe tree.

#include "core/io/json.h"

#include "core/error/error_macros.h"
#include "core/math/aabb.h"
#include "core/math/projection.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/object/class_db.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/string/vformat.h"
#include "core/templates/local_vector.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"

#include <cmath>
#include <limits>

namespace {

const char *const PREFIX_INT = "i:";
const char *const PREFIX_FLOAT = "f:";
const char *const PREFIX_STRING = "s:";
const char *const PREFIX_STRING_NAME = "sn:";
const char *const PREFIX_NODE_PATH = "np:";

void assign(LocalVector<double> &r_out, std::initializer_list<double> p_values) {
	r_out.clear();
	for (double value : p_values) {
		r_out.push_back(value);
	}
}

// Components of the math types in their written order; Basis and the basis
// of Transform3D column by column.
void math_components(const Variant &p_value, LocalVector<double> &r_out) {
	switch (p_value.get_type()) {
	case Variant::VECTOR2: {
		const Vector2 v = p_value;
		assign(r_out, { v.x, v.y });
	} break;
	case Variant::VECTOR2I: {
		const Vector2i v = p_value;
		assign(r_out, { double(v.x), double(v.y) });
	} break;
	case Variant::RECT2: {
		const Rect2 r = p_value;
		assign(r_out, { r.position.x, r.position.y, r.size.x, r.size.y });
	} break;
	case Variant::RECT2I: {
		const Rect2i r = p_value;
		assign(r_out, { double(r.position.x), double(r.position.y), double(r.size.x), double(r.size.y) });
	} break;
	case Variant::VECTOR3: {
		const Vector3 v = p_value;
		assign(r_out, { v.x, v.y, v.z });
	} break;
	case Variant::VECTOR3I: {
		const Vector3i v = p_value;
		assign(r_out, { double(v.x), double(v.y), double(v.z) });
	} break;
	case Variant::TRANSFORM2D: {
		const Transform2D t = p_value;
		assign(r_out, { t.x.x, t.x.y, t.y.x, t.y.y, t.origin.x, t.origin.y });
	} break;
	case Variant::VECTOR4: {
		const Vector4 v = p_value;
		assign(r_out, { v.x, v.y, v.z, v.w });
	} break;
	case Variant::VECTOR4I: {
		const Vector4i v = p_value;
		assign(r_out, { double(v.x), double(v.y), double(v.z), double(v.w) });
	} break;
	case Variant::PLANE: {
		const Plane p = p_value;
		assign(r_out, { p.normal.x, p.normal.y, p.normal.z, p.d });
	} break;
	case Variant::QUATERNION: {
		const Quaternion q = p_value;
		assign(r_out, { q.x, q.y, q.z, q.w });
	} break;
	case Variant::AABB: {
		const ::AABB b = p_value;
		assign(r_out, { b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z });
	} break;
	case Variant::BASIS:
	case Variant::TRANSFORM3D: {
		const Transform3D t = p_value.get_type() == Variant::BASIS ? Transform3D(Basis(p_value), Vector3()) : Transform3D(p_value);
		r_out.clear();
		for (int column = 0; column < 3; column++) {
			for (int row = 0; row < 3; row++) {
				r_out.push_back(t.basis.rows[row][column]);
			}
		}
		if (p_value.get_type() == Variant::TRANSFORM3D) {
			r_out.push_back(t.origin.x);
			r_out.push_back(t.origin.y);
			r_out.push_back(t.origin.z);
		}
	} break;
	case Variant::PROJECTION: {
		const Projection p = p_value;
		r_out.clear();
		for (int column = 0; column < 4; column++) {
			for (int row = 0; row < 4; row++) {
				r_out.push_back(p.columns[column][row]);
			}
		}
	} break;
	case Variant::COLOR: {
		const Color c = p_value;
		assign(r_out, { c.r, c.g, c.b, c.a });
	} break;
	default:
		r_out.clear();
		break;
	}
}

bool is_integer_math_type(Variant::Type p_type) {
	return p_type == Variant::VECTOR2I || p_type == Variant::RECT2I || p_type == Variant::VECTOR3I || p_type == Variant::VECTOR4I;
}

int math_component_count(Variant::Type p_type) {
	switch (p_type) {
	case Variant::VECTOR2:
	case Variant::VECTOR2I:
		return 2;
	case Variant::VECTOR3:
	case Variant::VECTOR3I:
		return 3;
	case Variant::TRANSFORM2D:
	case Variant::AABB:
		return 6;
	case Variant::BASIS:
		return 9;
	case Variant::TRANSFORM3D:
		return 12;
	case Variant::PROJECTION:
		return 16;
	default:
		return 4;
	}
}

// The inverse of math_components; p_args holds exactly the type's count.
Variant math_from_args(Variant::Type p_type, const Array &p_args) {
	const auto f = [&p_args](int p_i) { return real_t(float(p_args[p_i])); };
	const auto i = [&p_args](int p_i) { return int32_t(int(p_args[p_i])); };
	switch (p_type) {
	case Variant::VECTOR2:
		return Vector2(f(0), f(1));
	case Variant::VECTOR2I:
		return Vector2i(i(0), i(1));
	case Variant::RECT2:
		return Rect2(f(0), f(1), f(2), f(3));
	case Variant::RECT2I:
		return Rect2i(i(0), i(1), i(2), i(3));
	case Variant::VECTOR3:
		return Vector3(f(0), f(1), f(2));
	case Variant::VECTOR3I:
		return Vector3i(i(0), i(1), i(2));
	case Variant::TRANSFORM2D:
		return Transform2D(Vector2(f(0), f(1)), Vector2(f(2), f(3)), Vector2(f(4), f(5)));
	case Variant::VECTOR4:
		return Vector4(f(0), f(1), f(2), f(3));
	case Variant::VECTOR4I:
		return Vector4i(i(0), i(1), i(2), i(3));
	case Variant::PLANE:
		return Plane(Vector3(f(0), f(1), f(2)), f(3));
	case Variant::QUATERNION:
		return Quaternion(f(0), f(1), f(2), f(3));
	case Variant::AABB:
		return ::AABB(Vector3(f(0), f(1), f(2)), Vector3(f(3), f(4), f(5)));
	case Variant::BASIS:
	case Variant::TRANSFORM3D: {
		Transform3D t;
		for (int column = 0; column < 3; column++) {
			for (int row = 0; row < 3; row++) {
				t.basis.rows[row][column] = f(column * 3 + row);
			}
		}
		if (p_type == Variant::BASIS) {
			return t.basis;
		}
		t.origin = Vector3(f(9), f(10), f(11));
		return t;
	}
	case Variant::PROJECTION: {
		Projection p;
		for (int column = 0; column < 4; column++) {
			for (int row = 0; row < 4; row++) {
				p.columns[column][row] = f(column * 4 + row);
			}
		}
		return p;
	}
	case Variant::COLOR:
		return Color(float(p_args[0]), float(p_args[1]), float(p_args[2]), float(p_args[3]));
	default:
		return Variant();
	}
}

Dictionary tagged(Variant::Type p_type) {
	Dictionary ret;
	ret["type"] = Variant::get_type_name(p_type);
	return ret;
}

bool encode_container_type(Dictionary &r_dict, const String &p_key, const ContainerElementType &p_type, bool p_full_objects) {
	if (p_type.type == Variant::NIL) {
		return true;
	}
	if (!p_type.script.is_null() || p_type.class_name != StringName()) {
		ERR_FAIL_COND_V(!p_full_objects, false);
		if (!p_type.script.is_null()) {
			const String path = p_type.script->get_path();
			ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), false, "Failed to encode a path to a custom script for a container type.");
			r_dict[p_key] = path;
		} else {
			r_dict[p_key] = String(p_type.class_name);
		}
		return true;
	}
	r_dict[p_key] = Variant::get_type_name(p_type.type);
	return true;
}

bool decode_container_type(const Dictionary &p_dict, const String &p_key, ContainerElementType &r_type, bool p_allow_objects) {
	if (!p_dict.has(p_key)) {
		return true;
	}
	const String type_name = p_dict[p_key].stringify();
	const Variant::Type builtin = Variant::get_type_by_name(type_name);
	if (builtin != Variant::VARIANT_MAX && builtin != Variant::OBJECT) {
		r_type.type = builtin;
		return true;
	}
	if (ClassDB::class_exists(type_name)) {
		ERR_FAIL_COND_V(!p_allow_objects, false);
		r_type.type = Variant::OBJECT;
		r_type.class_name = type_name;
		return true;
	}
	// Script paths need the resource loader's script support, which this
	// decoder does not reach yet.
	ERR_FAIL_V_MSG(false, vformat("Invalid type \"%s\".", type_name));
	return false; // not reached: the macro returns
}

} // namespace

Variant JSON::from_native(const Variant &p_variant, bool p_full_objects) {
	return _from_native(p_variant, p_full_objects, 0);
}

Variant JSON::to_native(const Variant &p_json, bool p_allow_objects) {
	return _to_native(p_json, p_allow_objects, 0);
}

Variant JSON::_from_native(const Variant &p_variant, bool p_full_objects, int p_depth) {
	const Variant::Type type = p_variant.get_type();
	switch (type) {
	case Variant::NIL:
	case Variant::BOOL:
		return p_variant;
	case Variant::INT:
		return PREFIX_INT + p_variant.stringify();
	case Variant::FLOAT:
		return PREFIX_FLOAT + String::num_real(double(p_variant), true);
	case Variant::STRING:
		return PREFIX_STRING + String(p_variant);
	case Variant::STRING_NAME:
		return PREFIX_STRING_NAME + String(p_variant);
	case Variant::NODE_PATH:
		return PREFIX_NODE_PATH + String(p_variant);
	case Variant::RID:
	case Variant::CALLABLE:
	case Variant::SIGNAL:
		return tagged(type);
	case Variant::OBJECT: {
		ERR_FAIL_COND_V(!p_full_objects, Variant());
		ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, Variant(), "Variant is too deep. Bailing.");
		Object *obj = p_variant.get_validated_object();
		if (obj == nullptr) {
			return Variant();
		}
		ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), Variant());
		List<PropertyInfo> properties;
		obj->get_property_list(&properties);
		Array props;
		for (const PropertyInfo &property : properties) {
			if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
				continue;
			}
			Variant value;
			if (property.name == "script") {
				const Object *script = obj->get_script().get_validated_object();
				if (script) {
					const String path = script->get("resource_path");
					ERR_FAIL_COND_V_MSG(path.is_empty() || !path.begins_with("res://"), Variant(), "Failed to encode a path to a custom script.");
					value = path;
				}
			} else {
				value = obj->get(property.name);
			}
			props.push_back(String(property.name));
			props.push_back(_from_native(value, true, p_depth + 1));
		}
		Dictionary ret;
		ret["type"] = obj->get_class();
		ret["props"] = props;
		return ret;
	}
	case Variant::DICTIONARY: {
		const Dictionary dict = p_variant;
		Dictionary ret = tagged(type);
		if (!encode_container_type(ret, "key_type", dict.get_typed_key_type(), p_full_objects) ||
				!encode_container_type(ret, "value_type", dict.get_typed_value_type(), p_full_objects)) {
			return Variant();
		}
		Array args;
		ret["args"] = args;
		ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
		for (const Variant &key : dict.get_key_list()) {
			args.push_back(_from_native(key, p_full_objects, p_depth + 1));
			args.push_back(_from_native(dict[key], p_full_objects, p_depth + 1));
		}
		return ret;
	}
	case Variant::ARRAY: {
		const Array array = p_variant;
		Array args;
		Variant ret = args;
		if (array.is_typed()) {
			Dictionary wrapper = tagged(type);
			ContainerElementType elem;
			elem.type = Variant::Type(array.get_typed_builtin());
			elem.class_name = array.get_typed_class_name();
			elem.script = array.get_typed_script();
			if (!encode_container_type(wrapper, "elem_type", elem, p_full_objects)) {
				return Variant();
			}
			wrapper["args"] = args;
			ret = wrapper;
		}
		ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
		for (int64_t i = 0; i < array.size(); i++) {
			args.push_back(_from_native(array[i], p_full_objects, p_depth + 1));
		}
		return ret;
	}
	case Variant::PACKED_BYTE_ARRAY:
	case Variant::PACKED_INT32_ARRAY:
	case Variant::PACKED_INT64_ARRAY:
	case Variant::PACKED_FLOAT32_ARRAY:
	case Variant::PACKED_FLOAT64_ARRAY:
	case Variant::PACKED_STRING_ARRAY: {
		// Elements as ints, floats or plain Strings.
		Dictionary ret = tagged(type);
		ret["args"] = Array(p_variant);
		return ret;
	}
	case Variant::PACKED_VECTOR2_ARRAY:
	case Variant::PACKED_VECTOR3_ARRAY:
	case Variant::PACKED_COLOR_ARRAY:
	case Variant::PACKED_VECTOR4_ARRAY: {
		const Array elements = p_variant;
		Array args;
		LocalVector<double> components;
		for (int64_t i = 0; i < elements.size(); i++) {
			math_components(elements[i], components);
			for (double component : components) {
				args.push_back(component);
			}
		}
		Dictionary ret = tagged(type);
		ret["args"] = args;
		return ret;
	}
	default:
		if (type >= Variant::VECTOR2 && type <= Variant::COLOR) {
			LocalVector<double> components;
			math_components(p_variant, components);
			Array args;
			for (double component : components) {
				args.push_back(is_integer_math_type(type) ? Variant(int64_t(component)) : Variant(component));
			}
			Dictionary ret = tagged(type);
			ret["args"] = args;
			return ret;
		}
		ERR_FAIL_V_MSG(Variant(), vformat("Unhandled Variant type \"%s\".", Variant::get_type_name(type)));
	}
}

Variant JSON::_to_native(const Variant &p_json, bool p_allow_objects, int p_depth) {
	switch (p_json.get_type()) {
	case Variant::NIL:
	case Variant::BOOL:
		return p_json;
	case Variant::STRING: {
		const String text = p_json;
		if (text.begins_with(PREFIX_INT)) {
			return text.substr(2).to_int();
		}
		if (text.begins_with(PREFIX_FLOAT)) {
			const String rest = text.substr(2);
			if (rest == "inf") {
				return std::numeric_limits<double>::infinity();
			}
			if (rest == "-inf") {
				return -std::numeric_limits<double>::infinity();
			}
			if (rest == "nan") {
				return std::numeric_limits<double>::quiet_NaN();
			}
			return rest.is_empty() ? 0.0 : built_in_strtod<char32_t>(rest.get_data());
		}
		if (text.begins_with(PREFIX_STRING)) {
			return text.substr(2);
		}
		if (text.begins_with(PREFIX_STRING_NAME)) {
			return StringName(text.substr(3));
		}
		if (text.begins_with(PREFIX_NODE_PATH)) {
			return NodePath(text.substr(3));
		}
		ERR_FAIL_V_MSG(Variant(), "Invalid string, the type prefix is not recognized.");
		return Variant(); // not reached: the macro returns
	}
	case Variant::ARRAY: {
		const Array source = p_json;
		Array ret;
		ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
		ret.resize(source.size());
		for (int64_t i = 0; i < source.size(); i++) {
			ret[i] = _to_native(source[i], p_allow_objects, p_depth + 1);
		}
		return ret;
	}
	case Variant::DICTIONARY:
		break;
	default:
		ERR_FAIL_V_MSG(Variant(), vformat("Variant type \"%s\" is not JSON-compliant.", Variant::get_type_name(p_json.get_type())));
	}

	const Dictionary dict = p_json;
	ERR_FAIL_COND_V(!dict.has("type"), Variant());
	const Variant type_value = dict["type"];
	const Variant::Type type = Variant::get_type_by_name(type_value.stringify());
	switch (type) {
	case Variant::NIL:
	case Variant::BOOL:
		ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" is JSON-compliant.", "type", type_value));
	case Variant::INT:
	case Variant::FLOAT:
	case Variant::STRING:
	case Variant::STRING_NAME:
	case Variant::NODE_PATH:
		ERR_FAIL_V_MSG(Variant(), vformat("Unexpected \"%s\": Variant type \"%s\" must be represented as a string.", "type", type_value));
	case Variant::RID:
		return ::RID();
	case Variant::CALLABLE:
		return Callable();
	case Variant::SIGNAL:
		return Signal();
	case Variant::OBJECT:
	case Variant::VARIANT_MAX: {
		const StringName class_name = type_value;
		ERR_FAIL_COND_V_MSG(!ClassDB::class_exists(class_name), Variant(), vformat("Invalid type \"%s\".", type_value));
		ERR_FAIL_COND_V(!p_allow_objects, Variant());
		ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, Variant(), "Variant is too deep. Bailing.");
		ERR_FAIL_COND_V(!dict.has("props"), Variant());
		const Array props = dict["props"];
		ERR_FAIL_COND_V(props.size() % 2 != 0, Variant());
		ERR_FAIL_COND_V(!ClassDB::can_instantiate(class_name), Variant());
		Object *obj = ClassDB::instantiate(class_name);
		ERR_FAIL_NULL_V(obj, Variant());
		// Held at once, so setters run on a referenced object.
		Variant ret = obj->is_ref_counted() ? Variant(Ref<RefCounted>(static_cast<RefCounted *>(obj))) : Variant(obj);
		for (int64_t i = 0; i < props.size() / 2; i++) {
			const StringName name = props[i * 2];
			const Variant value = _to_native(props[i * 2 + 1], true, p_depth + 1);
			if (name == StringName("script") && value.get_type() != Variant::NIL) {
				// Script paths need the resource loader's script support.
				if (!obj->is_ref_counted()) {
					memdelete(obj); // nobody else holds it: a failed decode must not leak it
				}
				ERR_FAIL_V_MSG(Variant(), vformat("Invalid script path \"%s\".", value.stringify()));
			}
			obj->set(name, value);
		}
		return ret;
	}
	default:
		break;
	}

	ERR_FAIL_COND_V(!dict.has("args"), Variant());
	const Array args = dict["args"];
	if (type >= Variant::VECTOR2 && type <= Variant::COLOR) {
		const int count = math_component_count(type);
		ERR_FAIL_COND_V(args.size() != count, Variant());
		return math_from_args(type, args);
	}
	switch (type) {
	case Variant::DICTIONARY: {
		ERR_FAIL_COND_V(args.size() % 2 != 0, Variant());
		ContainerElementType key_type;
		ContainerElementType value_type;
		if (!decode_container_type(dict, "key_type", key_type, p_allow_objects) || !decode_container_type(dict, "value_type", value_type, p_allow_objects)) {
			return Variant();
		}
		Dictionary ret;
		if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
			ret.set_typed(key_type, value_type);
		}
		ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
		for (int64_t i = 0; i < args.size() / 2; i++) {
			const Variant value = _to_native(args[i * 2 + 1], p_allow_objects, p_depth + 1);
			ret[_to_native(args[i * 2], p_allow_objects, p_depth + 1)] = value;
		}
		return ret;
	}
	case Variant::ARRAY: {
		ContainerElementType elem_type;
		if (!decode_container_type(dict, "elem_type", elem_type, p_allow_objects)) {
			return Variant();
		}
		Array ret;
		if (elem_type.type != Variant::NIL) {
			ret.set_typed(elem_type);
		}
		ERR_FAIL_COND_V_MSG(p_depth > MAX_DEPTH, ret, "Variant is too deep. Bailing.");
		ret.resize(args.size());
		for (int64_t i = 0; i < args.size(); i++) {
			ret[i] = _to_native(args[i], p_allow_objects, p_depth + 1);
		}
		return ret;
	}
	case Variant::PACKED_BYTE_ARRAY:
	case Variant::PACKED_INT32_ARRAY:
	case Variant::PACKED_INT64_ARRAY:
	case Variant::PACKED_FLOAT32_ARRAY:
	case Variant::PACKED_FLOAT64_ARRAY: {
		// Elements through the integer or float conversion of each arg.
		const bool integral = type == Variant::PACKED_BYTE_ARRAY || type == Variant::PACKED_INT32_ARRAY || type == Variant::PACKED_INT64_ARRAY;
		Array converted;
		converted.resize(args.size());
		for (int64_t i = 0; i < args.size(); i++) {
			converted[i] = integral ? Variant(int64_t(args[i])) : Variant(double(args[i]));
		}
		if (type == Variant::PACKED_BYTE_ARRAY) {
			PackedByteArray bytes;
			bytes.resize(args.size());
			for (int64_t i = 0; i < args.size(); i++) {
				bytes.write[i] = uint8_t(int64_t(converted[i]));
			}
			return bytes;
		}
		const Variant as_variant = converted;
		switch (type) {
		case Variant::PACKED_INT32_ARRAY:
			return PackedInt32Array(as_variant);
		case Variant::PACKED_INT64_ARRAY:
			return PackedInt64Array(as_variant);
		case Variant::PACKED_FLOAT32_ARRAY:
			return PackedFloat32Array(as_variant);
		default:
			return PackedFloat64Array(as_variant);
		}
	}
	case Variant::PACKED_STRING_ARRAY: {
		PackedStringArray strings;
		for (int64_t i = 0; i < args.size(); i++) {
			strings.push_back(args[i].stringify());
		}
		return strings;
	}
	case Variant::PACKED_VECTOR2_ARRAY:
	case Variant::PACKED_VECTOR3_ARRAY:
	case Variant::PACKED_COLOR_ARRAY:
	case Variant::PACKED_VECTOR4_ARRAY: {
		Variant::Type element = Variant::VECTOR4;
		if (type == Variant::PACKED_VECTOR2_ARRAY) {
			element = Variant::VECTOR2;
		} else if (type == Variant::PACKED_VECTOR3_ARRAY) {
			element = Variant::VECTOR3;
		} else if (type == Variant::PACKED_COLOR_ARRAY) {
			element = Variant::COLOR;
		}
		const int group = math_component_count(element);
		ERR_FAIL_COND_V(args.size() % group != 0, Variant());
		Array elements;
		for (int64_t i = 0; i < args.size(); i += group) {
			elements.push_back(math_from_args(element, args.slice(i, i + group)));
		}
		const Variant as_variant = elements;
		switch (type) {
		case Variant::PACKED_VECTOR2_ARRAY:
			return PackedVector2Array(as_variant);
		case Variant::PACKED_VECTOR3_ARRAY:
			return PackedVector3Array(as_variant);
		case Variant::PACKED_COLOR_ARRAY:
			return PackedColorArray(as_variant);
		default:
			return PackedVector4Array(as_variant);
		}
	}
	default:
		break;
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Invalid type \"%s\".", type_value));
	return Variant(); // not reached: the macro returns
}
