#pragma once

// What the XR server tracks: a kind, the name it is filed under and a
// description. Subclasses add the tracked data.

#include "core/object/ref_counted.h"

class XRTracker : public RefCounted {
	VNCLASS(XRTracker, RefCounted);

protected:
	int32_t type = 128; // unknown
	StringName name = "Unknown";
	String description;

	static void _bind_methods();

public:
	int32_t get_tracker_type() const { return type; }
	virtual void set_tracker_type(int32_t p_type) { type = p_type; }
	StringName get_tracker_name() const { return name; }
	void set_tracker_name(const StringName &p_name) { name = p_name; }
	String get_tracker_desc() const { return description; }
	void set_tracker_desc(const String &p_desc) { description = p_desc; }
};
