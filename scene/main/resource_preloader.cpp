#include "scene/main/resource_preloader.h"

#include "core/object/class_db.h"
#include "core/templates/sort_array.h"

void ResourcePreloader::_set_resources(const Array &p_data) {
	resources.clear();
	ERR_FAIL_COND(p_data.size() != 2);
	const Vector<String> names = p_data[0];
	const Array resdata = p_data[1];
	ERR_FAIL_COND(names.size() != resdata.size());
	for (int i = 0; i < resdata.size(); i++) {
		const Ref<Resource> resource = resdata[i];
		ERR_CONTINUE(resource.is_null());
		resources[names[i]] = resource;
	}
}

Array ResourcePreloader::_get_resources() const {
	// Saved sorted by name so the scene file doesn't depend on history.
	Vector<String> names = get_resource_list();
	if (names.size() > 1) {
		SortArray<String> sorter;
		sorter.sort(names.ptrw(), names.size());
	}
	Array arr;
	for (const String &name : names) {
		arr.push_back(resources.get(name));
	}
	Array res;
	res.push_back(names);
	res.push_back(arr);
	return res;
}

void ResourcePreloader::add_resource(const StringName &p_name, const Ref<Resource> &p_resource) {
	ERR_FAIL_COND(p_resource.is_null());
	if (!resources.has(p_name)) {
		resources[p_name] = p_resource;
		return;
	}
	// Taken: the first free "<name> <n>", n from 2 up.
	String name = p_name;
	int idx = 2;
	while (resources.has(name + " " + String::num_int64(idx))) {
		idx++;
	}
	add_resource(name + " " + String::num_int64(idx), p_resource);
}

void ResourcePreloader::remove_resource(const StringName &p_name) {
	ERR_FAIL_COND(!resources.has(p_name));
	resources.erase(p_name);
}

void ResourcePreloader::rename_resource(const StringName &p_from_name, const StringName &p_to_name) {
	ERR_FAIL_COND(!resources.has(p_from_name));
	const Ref<Resource> res = resources[p_from_name];
	resources.erase(p_from_name);
	add_resource(p_to_name, res);
}

Ref<Resource> ResourcePreloader::get_resource(const StringName &p_name) const {
	ERR_FAIL_COND_V(!resources.has(p_name), Ref<Resource>());
	return resources.get(p_name);
}

Vector<String> ResourcePreloader::get_resource_list() const {
	Vector<String> res;
	for (const KeyValue<StringName, Ref<Resource>> &E : resources) {
		res.push_back(E.key);
	}
	return res;
}

void ResourcePreloader::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_set_resources", "resources"), &ResourcePreloader::_set_resources);
	ClassDB::bind_method(D_METHOD("_get_resources"), &ResourcePreloader::_get_resources);
	ClassDB::bind_method(D_METHOD("add_resource", "name", "resource"), &ResourcePreloader::add_resource);
	ClassDB::bind_method(D_METHOD("remove_resource", "name"), &ResourcePreloader::remove_resource);
	ClassDB::bind_method(D_METHOD("rename_resource", "name", "newname"), &ResourcePreloader::rename_resource);
	ClassDB::bind_method(D_METHOD("has_resource", "name"), &ResourcePreloader::has_resource);
	ClassDB::bind_method(D_METHOD("get_resource", "name"), &ResourcePreloader::get_resource);
	ClassDB::bind_method(D_METHOD("get_resource_list"), &ResourcePreloader::get_resource_list);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::ARRAY, "resources", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_resources", "_get_resources");
}
