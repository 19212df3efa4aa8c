#pragma once

// A node that holds resources under names, keeping them loaded with its
// scene and handing them to scripts by name.

#include "core/io/resource.h"
#include "scene/main/node.h"

class ResourcePreloader : public Node {
	VNCLASS(ResourcePreloader, Node);

	// Insertion order is kept: it is the order get_resource_list shows.
	HashMap<StringName, Ref<Resource>> resources;

	void _set_resources(const Array &p_data);
	Array _get_resources() const;

protected:
	static void _bind_methods();

public:
	void add_resource(const StringName &p_name, const Ref<Resource> &p_resource);
	void remove_resource(const StringName &p_name);
	void rename_resource(const StringName &p_from_name, const StringName &p_to_name);
	bool has_resource(const StringName &p_name) const { return resources.has(p_name); }
	Ref<Resource> get_resource(const StringName &p_name) const;
	Vector<String> get_resource_list() const;
};
