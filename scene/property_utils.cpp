#include "scene/property_utils.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "scene/main/node.h"

namespace {
Variant nil_for_null_object(const Variant &p_value) {
	if (p_value.get_type() == Variant::OBJECT && p_value.get_validated_object() == nullptr) {
		return Variant();
	}
	return p_value;
}

bool differs_general(const Variant &p_a, const Variant &p_b) {
	const Variant a = nil_for_null_object(p_a);
	const Variant b = nil_for_null_object(p_b);
	if (a.get_type() != b.get_type()) {
		return true;
	}
	return a != b;
}

const Node *as_node(const Variant &p_value) {
	return p_value.get_type() == Variant::OBJECT ? Object::cast_to<Node>(p_value.get_validated_object()) : nullptr;
}
} // namespace

bool PropertyUtils::property_value_differs(const Object *p_object, const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() == Variant::FLOAT && p_b.get_type() == Variant::FLOAT) {
		// Single precision on purpose: stored scenes keep floats as floats.
		const float a = float(double(p_a));
		const float b = float(double(p_b));
		if (a == b) {
			return false;
		}
		const float tolerance = MAX(0.00001f, 0.00001f * Math::abs(a));
		return !(Math::abs(a - b) < tolerance);
	}
	const Node *node = Object::cast_to<Node>(const_cast<Object *>(p_object));
	if (p_a.get_type() == Variant::NODE_PATH && p_b.get_type() == Variant::OBJECT) {
		if (node && as_node(p_b)) {
			return differs_general(p_a, node->get_path_to(as_node(p_b)));
		}
	} else if (p_a.get_type() == Variant::ARRAY && p_b.get_type() == Variant::ARRAY && node) {
		const Array a = p_a;
		const Array b = p_b;
		if (!a.is_empty() && a.size() == b.size() && a[0].get_type() == Variant::NODE_PATH && b[0].get_type() == Variant::OBJECT) {
			for (int i = 0; i < a.size(); i++) {
				const Node *target = as_node(b[i]);
				if (!target || differs_general(a[i], node->get_path_to(target))) {
					return true;
				}
			}
			return false;
		}
	}
	return differs_general(p_a, p_b);
}

Variant PropertyUtils::get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid, bool *r_is_class_default) {
	if (r_is_valid) {
		*r_is_valid = false;
	}
	if (r_is_class_default) {
		*r_is_class_default = false;
	}
	const Ref<Script> script = Ref<Script>(p_object->get_script());
	if (script.is_valid()) {
		Variant value;
		if (script->get_property_default_value(p_property, value)) {
			if (r_is_valid) {
				*r_is_valid = true;
			}
			return value;
		}
	}
	if (r_is_class_default) {
		*r_is_class_default = true;
	}
	bool valid = false;
	const Variant value = ClassDB::class_get_property_default_value(p_object->get_class_name(), p_property, &valid);
	if (valid) {
		if (r_is_valid) {
			*r_is_valid = true;
		}
		return value;
	}
	// Numbered sub-properties ("points/3") default to nil.
	const String name = p_property;
	const int slash = name.rfind("/");
	if (slash >= 0 && slash < name.length() - 1 && r_is_valid) {
		bool digits = true;
		for (int i = slash + 1; i < name.length(); i++) {
			digits = digits && name[i] >= '0' && name[i] <= '9';
		}
		*r_is_valid = digits;
	}
	return Variant();
}
