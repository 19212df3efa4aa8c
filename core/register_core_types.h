#pragma once

// Start-up and shut-down of the core classes that scripts can see: class
// registration, the core objects made around it, the core singletons and
// their clean-up.

#include <cstddef>

// First start-up stage: names, global constants, the core classes in their
// fixed order and the core objects (loaders, registries, worker pool).
void setup_core_types();
// Last shut-down step: deletes what setup_core_types made and empties the
// global constants.
void teardown_core_types();

// Defines the core's own project settings with their defaults and hints;
// runs once the settings object exists, before the project's file is read.
void setup_core_settings();

// Publish the core objects under their script names. The early step runs once
// the settings exist; the other after the servers. A name already taken is
// reported and left to its owner.
void setup_early_core_singletons();
void setup_core_singletons();

// The whole core in one go: the types, then both singleton steps. Undoing it
// also withdraws the names these steps published.
void register_core_types();
void unregister_core_types();

// Native extensions at the core level: fills the interface registry, loads
// the project's extension list and raises those extensions to the core
// level. Runs after the modules' core level; undone before it.
void register_core_extensions();
void unregister_core_extensions();

namespace CoreTypes {

enum class ClassKind : unsigned char {
	CREATABLE,
	// Creatable, and reported virtual: scripts and extensions override it.
	VIRTUAL,
	// No creator: made only by engine code.
	ABSTRACT,
	// Made by a create function that a back end installs.
	CUSTOM_INSTANCE,
};

struct ClassRow {
	const char *name;
	const char *parent;
	ClassKind kind;
	// Registers the class as the row's kind. Null while the class is not part
	// of the engine yet; the row still holds its place so the registration
	// order stays fixed.
	void (*register_class)(ClassKind p_kind);
	// The resource file extension the class claims, if any.
	const char *resource_extension;
};

// The core classes in registration order.
const ClassRow *class_rows();
size_t class_row_count();

} // namespace CoreTypes
