#include "core/io/resource.h"

#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/variant/array.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/dictionary.h"

// One duplication pass per thread: the table that maps each resource copied
// so far to its copy, so shared references and cycles survive the copy.
static thread_local Resource::RemapTable *thread_duplicate_remap = nullptr;
// Set when a Variant duplication opened the pass: only its end frees it.
static thread_local bool thread_remap_by_variant = false;
// Resources whose scene configuration is running on the thread, so a cycle
// of local-to-scene resources ends.
static thread_local Vector<Resource *> *thread_configuring = nullptr;

namespace {

// Nesting of containers that a property copy follows before giving up: a
// container that holds itself must not recurse forever.
constexpr int MAX_CONTAINER_DEPTH = 100;

// Puts a pass on the thread for a scope and gives back the one before. With
// no table it hides the pass while outside code runs (constructors, getters,
// setters), so a duplication that code starts gets a pass of its own.
class PassScope {
	Resource::RemapTable *saved_table = thread_duplicate_remap;
	bool saved_by_variant = thread_remap_by_variant;

public:
	explicit PassScope(Resource::RemapTable *p_table = nullptr) {
		thread_duplicate_remap = p_table;
		thread_remap_by_variant = false;
	}
	~PassScope() {
		thread_duplicate_remap = saved_table;
		thread_remap_by_variant = saved_by_variant;
	}
	PassScope(const PassScope &) = delete;
	PassScope &operator=(const PassScope &) = delete;
};

Resource *resource_of(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return nullptr;
	}
	return Object::cast_to<Resource>(p_value.get_validated_object());
}

Variant copy_value(const Variant &p_value, const Resource::DuplicationParams &p_params, uint32_t p_usage, int p_depth);

Variant copy_container(const Variant &p_value, const Resource::DuplicationParams &p_params, int p_depth) {
	if (p_value.get_type() == Variant::ARRAY) {
		const Array source = p_value;
		Array copy;
		if (source.is_typed()) {
			copy.set_typed(source.get_element_type());
		}
		ERR_FAIL_COND_V_MSG(p_depth > MAX_CONTAINER_DEPTH, copy, "Max recursion reached");
		copy.resize(source.size());
		for (int i = 0; i < source.size(); i++) {
			copy.set(i, copy_value(source[i], p_params, 0, p_depth + 1));
		}
		return copy;
	}
	const Dictionary source = p_value;
	Dictionary copy;
	if (source.is_typed()) {
		copy.set_typed(source.get_typed_key_type(), source.get_typed_value_type());
	}
	ERR_FAIL_COND_V_MSG(p_depth > MAX_CONTAINER_DEPTH, copy, "Max recursion reached");
	for (const KeyValue<Variant, Variant> &E : source) {
		const Variant key = copy_value(E.key, p_params, 0, p_depth + 1);
		copy.set(key, copy_value(E.value, p_params, 0, p_depth + 1));
	}
	return copy;
}

bool should_copy(const Resource *p_resource, const Resource::DuplicationParams &p_params, uint32_t p_usage) {
	if (p_usage & PROPERTY_USAGE_ALWAYS_DUPLICATE) {
		return true;
	}
	if (p_usage & PROPERTY_USAGE_NEVER_DUPLICATE) {
		return false;
	}
	if (p_params.local_scene) {
		return p_resource->is_local_to_scene();
	}
	bool copy = false;
	if (p_params.subres_mode == Resource::DEEP_DUPLICATE_ALL) {
		copy = p_params.deep;
	} else if (p_params.subres_mode == Resource::DEEP_DUPLICATE_INTERNAL) {
		copy = p_params.deep && p_resource->is_built_in();
	}
	// Scripts are copied only when a property or the scene asks for it.
	return copy && !p_resource->has_ancestry(Object::SCRIPT);
}

Variant copy_value(const Variant &p_value, const Resource::DuplicationParams &p_params, uint32_t p_usage, int p_depth) {
	switch (p_value.get_type()) {
	case Variant::OBJECT:
		break;
	case Variant::ARRAY:
	case Variant::DICTIONARY:
		return p_params.deep ? copy_container(p_value, p_params, p_depth) : p_value;
	default:
		// Packed arrays get storage of their own; other values are values.
		return p_params.deep ? p_value.duplicate() : p_value;
	}

	Resource *resource = resource_of(p_value);
	if (resource == nullptr || !should_copy(resource, p_params, p_usage)) {
		return p_value;
	}
	Resource::RemapTable &table = *thread_duplicate_remap;
	if (const Resource::RemapEntry *done = table.getptr(resource)) {
		return done->copy;
	}
	Ref<Resource> copy;
	if (p_params.local_scene) {
		copy = resource->duplicate_for_scene(p_params.local_scene, table);
	} else {
		copy = resource->_duplicate(p_params);
	}
	table[resource] = {Ref<Resource>(resource), copy};
	return copy;
}

void collect_into(const Variant &p_value, Vector<Ref<Resource>> &r_resources, int p_depth) {
	switch (p_value.get_type()) {
	case Variant::OBJECT: {
		Resource *resource = resource_of(p_value);
		if (resource && !r_resources.has(Ref<Resource>(resource))) {
			r_resources.push_back(Ref<Resource>(resource));
		}
	} break;
	case Variant::ARRAY: {
		ERR_FAIL_COND_MSG(p_depth > MAX_CONTAINER_DEPTH, "Max recursion reached");
		const Array array = p_value;
		for (int i = 0; i < array.size(); i++) {
			collect_into(array[i], r_resources, p_depth + 1);
		}
	} break;
	case Variant::DICTIONARY: {
		ERR_FAIL_COND_MSG(p_depth > MAX_CONTAINER_DEPTH, "Max recursion reached");
		const Dictionary dictionary = p_value;
		for (const KeyValue<Variant, Variant> &E : dictionary) {
			collect_into(E.key, r_resources, p_depth + 1);
			collect_into(E.value, r_resources, p_depth + 1);
		}
	} break;
	default:
		break;
	}
}

} // namespace

Variant Resource::duplicate_value(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage) {
	ERR_FAIL_NULL_V_MSG(thread_duplicate_remap, p_value, "No duplication is running on this thread.");
	return copy_value(p_value, p_params, p_usage, 0);
}

void Resource::collect_sub_resources(const Variant &p_value, Vector<Ref<Resource>> &r_resources) {
	collect_into(p_value, r_resources, 0);
}

Ref<Resource> Resource::_duplicate(const DuplicationParams &p_params) const {
	ERR_FAIL_COND_V_MSG(p_params.local_scene && p_params.subres_mode != RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>(), "Duplication for local-to-scene can't specify a deep duplicate mode.");
	ERR_FAIL_NULL_V_MSG(thread_duplicate_remap, Ref<Resource>(), "No duplication is running on this thread.");

	List<PropertyInfo> properties;
	Ref<Resource> r;
	{
		PassScope hidden;
		get_property_list(&properties);
		// An extension object's class name is its extension class.
		Object *object = ClassDB::instantiate(get_class_name());
		r = Ref<Resource>(Object::cast_to<Resource>(object));
		if (object && r.is_null()) {
			memdelete(object);
		}
	}
	ERR_FAIL_COND_V(r.is_null(), Ref<Resource>());

	// Entered before any property is copied: a reference back to this
	// resource from inside its own properties maps to the copy.
	Resource *self = const_cast<Resource *>(this);
	(*thread_duplicate_remap)[self] = {Ref<Resource>(self), r};

	if (p_params.local_scene) {
		r->local_scene = p_params.local_scene;
	}
	{
		PassScope hidden;
		r->set_script(get_script());
	}
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "script") {
			continue;
		}
		Variant value;
		{
			PassScope hidden;
			value = get(E.name);
		}
		const Variant copy = duplicate_value(value, p_params, E.usage);
		PassScope hidden;
		r->set(E.name, copy);
	}
	return r;
}

Ref<Resource> Resource::_duplicate_opening_pass(const DuplicationParams &p_params) const {
	if (thread_duplicate_remap) {
		return _duplicate(p_params);
	}
	RemapTable table;
	PassScope pass(&table);
	return _duplicate(p_params);
}

Ref<Resource> Resource::duplicate(bool p_deep) const {
	DuplicationParams params;
	params.deep = p_deep;
	params.subres_mode = DEEP_DUPLICATE_INTERNAL;
	return _duplicate_opening_pass(params);
}

Ref<Resource> Resource::duplicate_deep(int p_deep_subresources_mode) const {
	ERR_FAIL_INDEX_V(p_deep_subresources_mode, RESOURCE_DEEP_DUPLICATE_MAX, Ref<Resource>());
	DuplicationParams params;
	params.deep = true;
	params.subres_mode = p_deep_subresources_mode;
	return _duplicate_opening_pass(params);
}

Ref<Resource> Resource::duplicate_for_scene(Node *p_scene, RemapTable &r_table) const {
	PassScope pass(&r_table);
	DuplicationParams params;
	params.deep = true;
	params.subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
	params.local_scene = p_scene;
	return _duplicate(params);
}

void Resource::configure_for_scene(Node *p_scene, RemapTable &r_table) {
	Vector<Resource *> configuring;
	const bool outermost = thread_configuring == nullptr;
	if (outermost) {
		thread_configuring = &configuring;
	}
	thread_configuring->push_back(this);

	List<PropertyInfo> properties;
	get_property_list(&properties);
	reset_for_local_scene();
	local_scene = p_scene;
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		Vector<Ref<Resource>> sub_resources;
		collect_sub_resources(get(E.name), sub_resources);
		for (const Ref<Resource> &sub : sub_resources) {
			// One already being configured further up closes a cycle: it
			// enters the table when its own configuration ends.
			if (!sub->is_local_to_scene() || r_table.has(sub.ptr()) || thread_configuring->has(sub.ptr())) {
				continue;
			}
			sub->configure_for_scene(p_scene, r_table);
			r_table[sub.ptr()] = {sub, sub};
		}
	}

	thread_configuring->remove_at(thread_configuring->size() - 1);
	if (outermost) {
		thread_configuring = nullptr;
	}
}

Ref<Resource> Resource::duplicate_from_variant(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const {
	if (p_recursion_count == 0) {
		return p_deep ? duplicate_deep(p_deep_subresources_mode) : duplicate(false);
	}
	if (thread_duplicate_remap) {
		if (const RemapEntry *done = thread_duplicate_remap->getptr(const_cast<Resource *>(this))) {
			return done->copy;
		}
	} else {
		thread_duplicate_remap = memnew(RemapTable);
		thread_remap_by_variant = true;
	}
	DuplicationParams params;
	params.deep = p_deep;
	params.subres_mode = p_deep_subresources_mode;
	return _duplicate(params);
}

void Resource::teardown_duplicate_from_variant() {
	if (thread_duplicate_remap && thread_remap_by_variant) {
		memdelete(thread_duplicate_remap);
		thread_duplicate_remap = nullptr;
		thread_remap_by_variant = false;
	}
}
