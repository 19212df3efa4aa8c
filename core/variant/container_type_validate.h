#pragma once

// Element-type check of typed containers: a type code, and for Object a
// class and a script that values must derive from. Values of a strictly
// convertible type are converted instead of refused.

#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "core/variant/variant.h"

// A value of p_type built from one argument of a type that converts to it
// strictly, as the one-argument constructors of p_type build it.
Variant container_construct_from(Variant::Type p_type, const Variant &p_value);

// One typed side of a container, copied in and out.
struct ContainerElementType {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Ref<Script> script;
};

struct ContainerTypeValidate {
	Variant::Type type = Variant::NIL;
	StringName class_name;
	Ref<Script> script;
	// The container's name in messages.
	const char *container_label = "container";

	// True when the value may be stored or looked up; may convert it.
	_FORCE_INLINE_ bool validate(Variant &r_variant, const char *p_operation = "use") const {
		if (type == Variant::NIL) {
			return true;
		}
		return _internal_validate(r_variant, p_operation);
	}

	bool _internal_validate(Variant &r_variant, const char *p_operation) const;
	bool _internal_validate_object(const Variant &p_variant, const char *p_operation) const;

	// True when every value valid for p_type is valid here without conversion.
	bool accepts_type(const ContainerTypeValidate &p_type) const;

	bool operator==(const ContainerTypeValidate &p_type) const {
		return type == p_type.type && class_name == p_type.class_name && script == p_type.script;
	}
	bool operator!=(const ContainerTypeValidate &p_type) const { return !(*this == p_type); }

	ContainerElementType get_element_type() const {
		ContainerElementType result;
		result.type = type;
		result.class_name = class_name;
		result.script = script;
		return result;
	}
};
