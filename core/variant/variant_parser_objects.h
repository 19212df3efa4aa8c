#pragma once

// What the text format asks of the object model and of the resource
// system, gathered in one place: creating an object by class name, its
// stored properties, scripts as element types, and loading resources by
// UID or path.

#include "core/io/resource.h"
#include "core/object/object.h"

namespace variant_text_objects {

enum : uint32_t {
	PROPERTY_USAGE_STORAGE = 2,
	PROPERTY_USAGE_SCRIPT_VARIABLE = 4096,
};

struct PropertyEntry {
	String name;
	uint32_t usage = 0;
};

// The object model's side, replaceable as a whole so that loaders and
// savers can be exercised with classes and properties of their own.
struct ObjectModel {
	// Creates an object of an exposed class; reports and gives null when the
	// class is unknown or cannot be created.
	Object *(*instantiate)(const StringName &p_class);
	void (*set_property)(Object *p_object, const StringName &p_name, const Variant &p_value);
	Variant (*get_property)(const Object *p_object, const StringName &p_name);
	// The object's properties in list order.
	void (*get_property_list)(const Object *p_object, Vector<PropertyEntry> &r_list);
};

// The engine's own, which the readers and the writer use unless replaced.
extern const ObjectModel engine_object_model;
extern ObjectModel object_model;

// True when p_value holds a usable script; r_base_type gets the engine
// class its instances extend (empty when unknown).
bool script_instance_type(const Variant &p_value, StringName &r_base_type);

// The resource of a UID text, else of a path; null when neither loads.
Ref<Resource> load_resource(const String &p_uid_text, const String &p_path);
// The "uid://" text registered for a resource path, or empty.
String path_uid_text(const String &p_path);

} // namespace variant_text_objects
