#pragma once

// What a saver needs to know of a property: whether a value differs from
// another in the sense that matters for storing it, and the value the object
// would get anyway (script default, then class default).

#include "core/variant/variant.h"

class Object;

class PropertyUtils {
public:
	// Floats compare in single precision with a relative tolerance; a node
	// path and the node it reaches from p_object count as equal.
	static bool property_value_differs(const Object *p_object, const Variant &p_a, const Variant &p_b);
	static Variant get_property_default_value(const Object *p_object, const StringName &p_property, bool *r_is_valid = nullptr, bool *r_is_class_default = nullptr);
};
