#pragma once

// ConfigFile: named sections of key/value pairs, kept in insertion order so a
// file written back keeps its layout. A section exists only while it holds a
// key, and a Nil value is never stored: setting one erases the key.

#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"

class ConfigFile : public RefCounted {
	VNCLASS(ConfigFile, RefCounted);

	// Section name -> key -> value. The section with the empty name comes
	// first, so its keys are written before any header.
	HashMap<String, HashMap<String, Variant>> values;

public:
	void set_value(const String &p_section, const String &p_key, const Variant &p_value);
	// p_default when the key is missing; a missing key without a default is
	// reported.
	Variant get_value(const String &p_section, const String &p_key, const Variant &p_default = Variant()) const;

	bool has_section(const String &p_section) const;
	bool has_section_key(const String &p_section, const String &p_key) const;

	PackedStringArray get_sections() const;
	PackedStringArray get_section_keys(const String &p_section) const;

	void erase_section(const String &p_section);
	void erase_section_key(const String &p_section, const String &p_key);

	void clear() { values.clear(); }
};
