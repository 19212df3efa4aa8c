#pragma once

// The class registry's process-wide state, shared by the files that make up
// ClassDB; nothing outside them includes this.

#include "core/object/class_db.h"

#include <shared_mutex>

struct ClassDBState {
	// Insertion-ordered: listings follow registration order.
	HashMap<StringName, ClassDB::ClassInfo *> classes;
	// An old class name to the class that replaces it.
	HashMap<StringName, StringName> compat_classes;
	// A resource file extension to the class whose files use it.
	HashMap<StringName, StringName> resource_base_extensions;
	HashMap<StringName, HashMap<StringName, Variant>> default_values;
	ClassDB::APIType current_api = ClassDB::API_CORE;
	std::shared_mutex lock;
};

ClassDBState &class_db_state();
