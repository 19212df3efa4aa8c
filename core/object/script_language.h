#pragma once

// The script resource as the object model and typed containers see it: a
// reference-counted object marked as a Script, with inheritance between
// scripts and an optional global class name.

#include "core/object/ref_counted.h"

class Script : public RefCounted {
	VNCLASS(Script, RefCounted);

public:
	// True when this script is p_script or inherits from it.
	virtual bool inherits_script(const Ref<Script> &p_script) const;
	virtual StringName get_global_name() const { return StringName(); }

	Script();
};
