#pragma once

// Class registry: every class whose type record exists, by name, with its
// parent chain.

#include "core/string/string_name.h"

struct VNType;

class ClassDB {
public:
	// Records a class; done when its type record is created.
	static void _add_type_record(const VNType *p_record);

	static bool class_exists(const StringName &p_class);
	// True when p_class is p_inherits or derives from it; false for an
	// unregistered class.
	static bool is_parent_class(const StringName &p_class, const StringName &p_inherits);
	static StringName get_parent_class(const StringName &p_class);

	// Forgets every class and frees the type records (and the names they
	// hold), before the name table goes at shutdown. Objects must be gone.
	static void cleanup();
};
