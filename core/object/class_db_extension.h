#pragma once

// The record a native extension fills for each class it defines. The class
// database reads its names, flags and creation callbacks; the object model
// reads the hooks it inherits from ObjectExtension. The extension owns the
// record and keeps it alive while the class is registered.

#include "core/object/object.h"
#include "core/templates/local_vector.h"

struct ExtensionClassRecord : ObjectExtension {
	typedef Object *(*CreateInstanceLegacy)(void *p_class_userdata);
	typedef Object *(*CreateInstance)(void *p_class_userdata, bool p_notify_postinitialize);

	void *library = nullptr;
	ExtensionClassRecord *parent = nullptr;
	LocalVector<ExtensionClassRecord *> children;
	StringName parent_class_name;
	StringName class_name;
	// Registered while the extension initialised its editor level.
	bool is_editor_class = false;
	bool reloadable = false;
	bool is_virtual = false;
	bool is_abstract = false;
	bool is_exposed = true;
	// An older registration format's unexposed class, still created by name.
	bool legacy_unexposed = false;
	CreateInstanceLegacy create_instance_legacy = nullptr;
	CreateInstance create_instance = nullptr;
	// Made by the extension interface before registration.
	const VNType *vntype = nullptr;

	bool can_create() const { return create_instance || create_instance_legacy; }
};
