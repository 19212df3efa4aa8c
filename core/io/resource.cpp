#include "core/io/resource.h"

#include "core/io/resource_loader.h"
#include "core/os/thread.h"
#include "core/math/math_funcs.h"
#include "core/math/random_pcg.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "core/templates/hashfuncs.h"

Mutex ResourceCache::lock;
HashMap<String, Resource *> ResourceCache::resources;
List<Resource *> ResourceCache::translation_remapped_resources;

Resource::Resource() {
	_define_ancestry(RESOURCE);
}

Resource::~Resource() {
	MutexLock guard(ResourceCache::lock);
	if (!path.is_empty()) {
		Resource **cached = ResourceCache::resources.getptr(path);
		// A resource that got its path through set_path_cache carries a
		// cached one's path without owning the entry.
		if (cached && *cached == this) {
			ResourceCache::resources.erase(path);
		}
	}
	if (remapped_element) {
		ResourceCache::translation_remapped_resources.erase(remapped_element);
		remapped_element = nullptr;
	}
}

// --- Script interface ---

void Resource::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_path", "path"), &Resource::_set_path);
	ClassDB::bind_method(D_METHOD("take_over_path", "path"), &Resource::take_over_path);
	ClassDB::bind_method(D_METHOD("get_path"), &Resource::get_path);
	ClassDB::bind_method(D_METHOD("set_path_cache", "path"), &Resource::set_path_cache);
	ClassDB::bind_method(D_METHOD("set_name", "name"), &Resource::set_name);
	ClassDB::bind_method(D_METHOD("get_name"), &Resource::get_name);
	ClassDB::bind_method(D_METHOD("get_rid"), &Resource::get_rid);
	ClassDB::bind_method(D_METHOD("set_local_to_scene", "enable"), &Resource::set_local_to_scene);
	ClassDB::bind_method(D_METHOD("is_local_to_scene"), &Resource::is_local_to_scene);
	ClassDB::bind_method(D_METHOD("setup_local_to_scene"), &Resource::setup_local_to_scene);
	ClassDB::bind_method(D_METHOD("reset_state"), &Resource::reset_state);
	ClassDB::bind_method(D_METHOD("set_id_for_path", "path", "id"), &Resource::set_id_for_path);
	ClassDB::bind_method(D_METHOD("get_id_for_path", "path"), &Resource::get_id_for_path);
	ClassDB::bind_method(D_METHOD("is_built_in"), &Resource::is_built_in);
	ClassDB::bind_static_method<Resource>("generate_scene_unique_id", &Resource::generate_scene_unique_id);
	ClassDB::bind_method(D_METHOD("set_scene_unique_id", "id"), &Resource::set_scene_unique_id);
	ClassDB::bind_method(D_METHOD("get_scene_unique_id"), &Resource::get_scene_unique_id);
	ClassDB::bind_method(D_METHOD("emit_changed"), &Resource::emit_changed);
	ClassDB::bind_method(D_METHOD("duplicate", "deep"), &Resource::duplicate, false);
	ClassDB::bind_method(D_METHOD("duplicate_deep", "deep_subresources_mode"), &Resource::duplicate_deep, int(DEEP_DUPLICATE_INTERNAL));

	const StringName class_name = get_class_static();
	ClassDB::add_signal(class_name, MethodInfo("changed"));
	ClassDB::add_signal(class_name, MethodInfo("setup_local_to_scene_requested"));

	ClassDB::add_property_group(class_name, "Resource", "resource_");
	ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, "resource_local_to_scene"), "set_local_to_scene", "is_local_to_scene");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "resource_path", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_EDITOR), "set_path", "get_path");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "resource_name"), "set_name", "get_name");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "resource_scene_unique_id", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NONE), "set_scene_unique_id", "get_scene_unique_id");

	static const char *const modes[] = { "DEEP_DUPLICATE_NONE", "DEEP_DUPLICATE_INTERNAL", "DEEP_DUPLICATE_ALL" };
	for (int i = 0; i < RESOURCE_DEEP_DUPLICATE_MAX; i++) {
		ClassDB::bind_integer_constant(class_name, "Resource.DeepDuplicateMode", StringName(modes[i]), i);
	}
}

void Resource::_set_path(const String &p_path) {
	set_path(p_path, false);
}

void Resource::reset_state() {
	_vnvirtual__reset_state_call();
}

RID Resource::get_rid() const {
	RID rid;
	_vnvirtual__get_rid_call(rid);
	return rid;
}

// --- Path and cache ---

void Resource::set_path(const String &p_path, bool p_take_over) {
	if (p_path == path) {
		return;
	}
	if (p_path.is_empty()) {
		p_take_over = false;
	}
	{
		MutexLock guard(ResourceCache::lock);
		if (!path.is_empty()) {
			ResourceCache::resources.erase(path);
			path = String();
		}
		Resource *holder = ResourceCache::_get_live(p_path);
		if (holder) {
			if (!p_take_over) {
				ERR_FAIL_MSG(vformat("Another resource is loaded from path '%s' (possible cyclic resource inclusion).", p_path));
			}
			holder->path = String();
			ResourceCache::resources.erase(p_path);
		}
		path = p_path;
		if (!path.is_empty()) {
			ResourceCache::resources[path] = this;
		}
	}
	on_path_changed();
}

void Resource::set_path_cache(const String &p_path) {
	path = p_path;
	_vnvirtual__set_path_cache_call(p_path);
}

bool Resource::is_built_in() const {
	return path.is_empty() || path.contains("::") || path.begins_with("local://");
}

void Resource::set_translation_remapped(bool p_remapped) {
	MutexLock guard(ResourceCache::lock);
	if ((remapped_element != nullptr) == p_remapped) {
		return;
	}
	if (p_remapped) {
		remapped_element = ResourceCache::translation_remapped_resources.push_front(this);
	} else {
		ResourceCache::translation_remapped_resources.erase(remapped_element);
		remapped_element = nullptr;
	}
}

bool Resource::is_translation_remapped() const {
	MutexLock guard(ResourceCache::lock);
	return remapped_element != nullptr;
}

Resource *ResourceCache::_get_live(const String &p_path) {
	Resource **cached = resources.getptr(p_path);
	if (cached == nullptr) {
		return nullptr;
	}
	Resource *resource = *cached;
	if (resource->get_reference_count() == 0) {
		// Being freed: its destructor will find the entry gone.
		resource->path = String();
		resources.erase(p_path);
		return nullptr;
	}
	return resource;
}

Ref<Resource> ResourceCache::get_ref(const String &p_path) {
	MutexLock guard(lock);
	Resource *resource = _get_live(p_path);
	if (resource == nullptr) {
		return Ref<Resource>();
	}
	// The Ref's adoption refuses an object whose count already reached 0.
	Ref<Resource> ref;
	ref = resource;
	if (ref.is_null()) {
		resource->path = String();
		resources.erase(p_path);
	}
	return ref;
}

bool ResourceCache::has(const String &p_path) {
	MutexLock guard(lock);
	return _get_live(p_path) != nullptr;
}

Ref<Resource> ResourceCache::_register_or_get(Resource *p_resource, const String &p_path) {
	{
		MutexLock guard(lock);
		Ref<Resource> cached = get_ref(p_path);
		if (cached.is_valid()) {
			return cached;
		}
		if (p_resource->path == p_path) {
			// Its path was set without the cache (set_path_cache).
			resources[p_path] = p_resource;
			return Ref<Resource>();
		}
		if (!p_resource->path.is_empty()) {
			resources.erase(p_resource->path);
		}
		p_resource->path = p_path;
		resources[p_path] = p_resource;
	}
	p_resource->on_path_changed();
	return Ref<Resource>();
}

int ResourceCache::get_cached_count() {
	MutexLock guard(lock);
	return int(resources.size());
}

void ResourceCache::clear() {
	if (resources.is_empty()) {
		return;
	}
	if (OS::get_singleton() && OS::get_singleton()->is_stdout_verbose()) {
		ERR_PRINT(vformat("%d resources still in use at exit.", int(resources.size())));
		for (const KeyValue<String, Resource *> &E : resources) {
			print_line(vformat("Resource still in use: %s (%s)", E.key, E.value->get_class()));
		}
	} else {
		ERR_PRINT(vformat("%d resources still in use at exit (run with --verbose for details).", int(resources.size())));
	}
	resources.clear();
}

// --- Change notification ---

void Resource::emit_changed() {
	if (changed_block_state != 0) {
		changed_block_state = 2;
		return;
	}
	// A load off the main thread keeps the signal to itself until the main
	// thread collects the load.
	if (ResourceLoader::is_within_load()) {
		ResourceLoader::resource_changed_emit(this);
		return;
	}
	emit_signal(SNAME("changed"));
}

void Resource::connect_changed(const Callable &p_callable, uint32_t p_flags) {
	if (ResourceLoader::is_within_load()) {
		ResourceLoader::resource_changed_connect(this, p_callable, p_flags);
		return;
	}
	if (is_connected(SNAME("changed"), p_callable) && !(p_flags & CONNECT_REFERENCE_COUNTED)) {
		return;
	}
	connect(SNAME("changed"), p_callable, p_flags);
}

void Resource::disconnect_changed(const Callable &p_callable) {
	if (ResourceLoader::is_within_load()) {
		ResourceLoader::resource_changed_disconnect(this, p_callable);
		return;
	}
	if (is_connected(SNAME("changed"), p_callable)) {
		disconnect(SNAME("changed"), p_callable);
	}
}

void Resource::block_changed() {
	if (changed_block_state == 0) {
		changed_block_state = 1;
	}
}

void Resource::unblock_changed() {
	const bool pending = changed_block_state == 2;
	changed_block_state = 0;
	if (pending) {
		emit_changed();
	}
}

void Resource::set_name(const String &p_name) {
	name = p_name;
	emit_changed();
}

void Resource::setup_local_to_scene() {
	emit_signal(SNAME("setup_local_to_scene_requested"));
	_vnvirtual__setup_local_to_scene_call();
}

Error Resource::copy_from(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V(p_resource.is_null(), ERR_INVALID_PARAMETER);
	if (get_class_name() != p_resource->get_class_name()) {
		return ERR_INVALID_PARAMETER;
	}
	block_changed();
	reset_state();
	List<PropertyInfo> properties;
	p_resource->get_property_list(&properties);
	for (const PropertyInfo &E : properties) {
		if (!(E.usage & PROPERTY_USAGE_STORAGE) || E.name == "resource_path") {
			continue;
		}
		set(E.name, p_resource->get(E.name));
	}
	unblock_changed();
	return OK;
}

void Resource::reload_from_disk() {
	const String file_path = path;
	if (!file_path.begins_with("res://") || file_path.contains("::")) {
		return;
	}
	const Ref<Resource> loaded = ResourceLoader::load(ResourceLoader::path_remap(file_path), get_class(), ResourceFormatLoader::CACHE_MODE_IGNORE);
	if (loaded.is_valid()) {
		copy_from(loaded);
	}
}

String Resource::class_to_string() const {
	String text;
	if (!name.is_empty()) {
		text = name + " ";
	}
	return text + "(" + path + "):" + RefCounted::class_to_string();
}

// --- Scene-unique ids ---

namespace {

constexpr int SCENE_UNIQUE_ID_LENGTH = 5;
constexpr uint32_t ID_ALPHABET_SIZE = 34;

// Seed 0 marks a generator its thread has not seeded yet.
thread_local PCG32Generator scene_id_generator(0, PCG32Generator::DEFAULT_STREAM);

// The block step of the 32-bit MurmurHash3, without finalisation.
uint32_t murmur_block(uint32_t p_hash, uint32_t p_value) {
	return hash_murmur3_one_32(p_value, p_hash);
}

uint32_t scene_id_seed() {
	uint32_t hash = 0x7F07C65;
	const OS *os = OS::get_singleton();
	const uint64_t ticks = os ? os->get_ticks_usec() : 0;
	const OS::DateTime now = os ? os->get_datetime() : OS::DateTime();
	hash = murmur_block(hash, uint32_t(ticks));
	hash = murmur_block(hash, uint32_t(now.year));
	hash = murmur_block(hash, uint32_t(now.month));
	hash = murmur_block(hash, now.day);
	hash = murmur_block(hash, now.hour);
	hash = murmur_block(hash, now.minute);
	hash = murmur_block(hash, now.second);
	hash = murmur_block(hash, Math::rand());
	return hash;
}

} // namespace

String Resource::generate_scene_unique_id() {
	if (scene_id_generator.get_seed() == 0) {
		scene_id_generator.seed(scene_id_seed());
	}
	uint32_t r = scene_id_generator.randi();
	char32_t id[SCENE_UNIQUE_ID_LENGTH + 1] = {};
	for (int i = 0; i < SCENE_UNIQUE_ID_LENGTH; i++) {
		const uint32_t c = r % ID_ALPHABET_SIZE;
		r /= ID_ALPHABET_SIZE;
		id[i] = c < 25 ? char32_t('a' + c) : char32_t('0' + (c - 25));
	}
	return String(id);
}

void Resource::seed_unique_id_generator(uint32_t p_seed) {
	scene_id_generator.seed(p_seed);
}

void Resource::set_scene_unique_id(const String &p_id) {
	bool is_valid = true;
	for (int i = 0; i < p_id.length(); i++) {
		const char32_t c = p_id[i];
		if (!is_ascii_alphanumeric_char(c) && c != '_') {
			is_valid = false;
			break;
		}
	}
	if (!is_valid) {
		scene_unique_id = generate_scene_unique_id();
	}
	ERR_FAIL_COND_MSG(!is_valid, "The scene unique ID must contain only letters, numbers, and underscores.");
	scene_unique_id = p_id;
}
