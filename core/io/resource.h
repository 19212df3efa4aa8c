#pragma once

// Resource: the reference-counted, path-addressable base of everything the
// engine loads and saves (translations, textures, scenes, ...). Savers store
// each property marked for storage; the class answers the base file
// extension and the class name the savers write.

#include "core/object/ref_counted.h"

class Resource : public RefCounted {
	VNCLASS(Resource, RefCounted);

	String path_cache;
	String name;

public:
	// Extension of the engine's own text and binary forms of the class.
	virtual String get_base_extension() const { return "res"; }
	// Class name the savers write; a class stored under another class's
	// name answers that one.
	virtual String get_save_class() const { return get_class(); }

	void set_path(const String &p_path) { path_cache = p_path; }
	String get_path() const { return path_cache; }
	void set_name(const String &p_name) { name = p_name; }
	String get_name() const { return name; }

	Resource();
};
