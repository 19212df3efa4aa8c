#pragma once

// MissingResource stands in for a resource whose class the engine cannot
// create: it remembers the class it replaces and keeps every property value
// given to it, so the data survive a load and are saved back unchanged.

#include "core/io/resource.h"

class MissingResource : public Resource {
	VNCLASS(MissingResource, Resource);

	// Insertion-ordered; entries are never removed.
	HashMap<StringName, Variant> stored_properties;
	String original_class;
	bool recording_properties = false;

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value) override;
	bool _get(const StringName &p_name, Variant &r_ret) const override;
	void _get_property_list(List<PropertyInfo> *p_list) const override;

public:
	void set_original_class(const String &p_class) { original_class = p_class; }
	String get_original_class() const { return original_class; }
	// While on, every property set is stored; off, only stored names change.
	void set_recording_properties(bool p_enable) { recording_properties = p_enable; }
	bool is_recording_properties() const { return recording_properties; }

	// Saved under the class it stands for, even when that is empty.
	String get_save_class() const override { return original_class; }
};
