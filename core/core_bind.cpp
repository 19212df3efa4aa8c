// The script faces of the resource loader and saver and of the engine
// settings, and the registration of every script-facing core class.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/io/resource_uid.h"
#include "core/object/script_language.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

#if __has_include("core/io/resource_saver.h")
#include "core/io/resource_saver.h"
#define VN_HAS_RESOURCE_SAVER 1
#endif

namespace CoreBind {

void bind_enum_constants(const StringName &p_class, const StringName &p_enum, const char *const *p_names, int p_count, bool p_bitfield) {
	for (int i = 0; i < p_count; i++) {
		const int64_t value = p_bitfield ? (i == 0 ? 0 : int64_t(1) << (i - 1)) : i;
		ClassDB::bind_integer_constant(p_class, p_enum, StringName(p_names[i]), value, p_bitfield);
	}
}

// -- ResourceLoader --

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, CacheMode p_cache_mode) {
	Error err = OK;
	Ref<Resource> ret = ::ResourceLoader::load(p_path, p_type_hint, ResourceFormatLoader::CacheMode(p_cache_mode), &err);
	ERR_FAIL_COND_V_MSG(err != OK, ret, vformat("Error loading resource: '%s'.", p_path));
	return ret;
}

Error ResourceLoader::load_threaded_request(const String &p_path, const String &p_type_hint, bool p_use_sub_threads, CacheMode p_cache_mode) {
	return ::ResourceLoader::load_threaded_request(p_path, p_type_hint, p_use_sub_threads, ResourceFormatLoader::CacheMode(p_cache_mode));
}

// The binding of load_threaded_get_status, whose default progress array must
// be told apart from a caller's own.
static MethodBind *threaded_status_bind = nullptr;

ResourceLoader::ThreadLoadStatus ResourceLoader::load_threaded_get_status(const String &p_path, const Array &p_progress) {
	const Vector<Variant> &defaults = threaded_status_bind ? threaded_status_bind->get_default_arguments() : Vector<Variant>();
	const bool is_default = !defaults.is_empty() && p_progress.is_shared_with(defaults[defaults.size() - 1]);
	if (is_default) {
		return ThreadLoadStatus(::ResourceLoader::load_threaded_get_status(p_path));
	}
	float progress = 0.0f;
	const ::ResourceLoader::ThreadLoadStatus status = ::ResourceLoader::load_threaded_get_status(p_path, &progress);
	Array progress_out = p_progress;
	progress_out.resize(1);
	progress_out[0] = double(progress);
	return ThreadLoadStatus(status);
}

Ref<Resource> ResourceLoader::load_threaded_get(const String &p_path) {
	return ::ResourceLoader::load_threaded_get(p_path);
}

Vector<String> ResourceLoader::get_recognized_extensions_for_type(const String &p_type) {
	List<String> extensions;
	::ResourceLoader::get_recognized_extensions_for_type(p_type, &extensions);
	Vector<String> ret;
	for (const String &extension : extensions) {
		ret.push_back(extension);
	}
	return ret;
}

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	::ResourceLoader::add_resource_format_loader(p_format_loader, p_at_front);
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	::ResourceLoader::remove_resource_format_loader(p_format_loader);
}

void ResourceLoader::set_abort_on_missing_resources(bool p_abort) {
	::ResourceLoader::set_abort_on_missing_resources(p_abort);
}

PackedStringArray ResourceLoader::get_dependencies(const String &p_path) {
	List<String> dependencies;
	::ResourceLoader::get_dependencies(p_path, &dependencies);
	PackedStringArray ret;
	for (const String &dependency : dependencies) {
		ret.push_back(dependency);
	}
	return ret;
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	return ::ResourceLoader::exists(p_path, p_type_hint);
}

PackedStringArray ResourceLoader::list_directory(const String &p_directory_path) {
	return ::ResourceLoader::list_directory(p_directory_path);
}

bool ResourceLoader::has_cached(const String &p_path) {
	return ResourceCache::has(::ResourceLoader::validate_local_path(p_path));
}

Ref<Resource> ResourceLoader::get_cached_ref(const String &p_path) {
	return ResourceCache::get_ref(::ResourceLoader::validate_local_path(p_path));
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	const ResourceUID *registry = ResourceUID::get_singleton();
	if (registry == nullptr) {
		return ResourceUID::INVALID_ID;
	}
	return registry->get_path_id(::ResourceLoader::validate_local_path(p_path));
}

ResourceLoader::~ResourceLoader() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void ResourceLoader::_bind_methods() {
	ClassDB::bind_method(D_METHOD("load_threaded_request", "path", "type_hint", "use_sub_threads", "cache_mode"), &ResourceLoader::load_threaded_request, "", false, CACHE_MODE_REUSE);
	threaded_status_bind = ClassDB::bind_method(D_METHOD("load_threaded_get_status", "path", "progress"), &ResourceLoader::load_threaded_get_status, Array());
	ClassDB::bind_method(D_METHOD("load_threaded_get", "path"), &ResourceLoader::load_threaded_get);
	ClassDB::bind_method(D_METHOD("load", "path", "type_hint", "cache_mode"), &ResourceLoader::load, "", CACHE_MODE_REUSE);
	ClassDB::bind_method(D_METHOD("get_recognized_extensions_for_type", "type"), &ResourceLoader::get_recognized_extensions_for_type);
	ClassDB::bind_method(D_METHOD("add_resource_format_loader", "format_loader", "at_front"), &ResourceLoader::add_resource_format_loader, false);
	ClassDB::bind_method(D_METHOD("remove_resource_format_loader", "format_loader"), &ResourceLoader::remove_resource_format_loader);
	ClassDB::bind_method(D_METHOD("set_abort_on_missing_resources", "abort"), &ResourceLoader::set_abort_on_missing_resources);
	ClassDB::bind_method(D_METHOD("get_dependencies", "path"), &ResourceLoader::get_dependencies);
	ClassDB::bind_method(D_METHOD("has_cached", "path"), &ResourceLoader::has_cached);
	ClassDB::bind_method(D_METHOD("get_cached_ref", "path"), &ResourceLoader::get_cached_ref);
	ClassDB::bind_method(D_METHOD("exists", "path", "type_hint"), &ResourceLoader::exists, "");
	ClassDB::bind_method(D_METHOD("get_resource_uid", "path"), &ResourceLoader::get_resource_uid);
	ClassDB::bind_method(D_METHOD("list_directory", "directory_path"), &ResourceLoader::list_directory);

	const StringName self = get_class_static();
	static const char *const statuses[] = { "THREAD_LOAD_INVALID_RESOURCE", "THREAD_LOAD_IN_PROGRESS", "THREAD_LOAD_FAILED", "THREAD_LOAD_LOADED" };
	bind_enum_constants(self, "ThreadLoadStatus", statuses, 4);
	static const char *const modes[] = { "CACHE_MODE_IGNORE", "CACHE_MODE_REUSE", "CACHE_MODE_REPLACE", "CACHE_MODE_IGNORE_DEEP", "CACHE_MODE_REPLACE_DEEP" };
	bind_enum_constants(self, "CacheMode", modes, 5);
}

// -- ResourceSaver --

int64_t ResourceSaver::get_resource_id_for_path(const String &p_path, bool p_generate) {
	VN_UNUSED(p_path);
	VN_UNUSED(p_generate);
	return ResourceUID::INVALID_ID;
}

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, BitField<SaverFlags> p_flags) {
	return ::ResourceSaver::save(p_resource, p_path, uint32_t(int64_t(p_flags)));
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	return ::ResourceSaver::set_uid(p_path, p_uid);
}

PackedStringArray ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource) {
	ERR_FAIL_COND_V_MSG(p_resource.is_null(), PackedStringArray(), "It's not a reference to a valid Resource object.");
	List<String> extensions;
	::ResourceSaver::get_recognized_extensions(p_resource, &extensions);
	PackedStringArray result;
	for (const String &extension : extensions) {
		result.push_back(extension);
	}
	return result;
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	::ResourceSaver::add_resource_format_saver(p_format_saver, p_at_front);
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	::ResourceSaver::remove_resource_format_saver(p_format_saver);
}

ResourceSaver::~ResourceSaver() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void ResourceSaver::_bind_methods() {
	ClassDB::bind_method(D_METHOD("save", "resource", "path", "flags"), &ResourceSaver::save, String(), 0);
	ClassDB::bind_method(D_METHOD("set_uid", "resource", "uid"), &ResourceSaver::set_uid);
	ClassDB::bind_method(D_METHOD("get_recognized_extensions", "type"), &ResourceSaver::get_recognized_extensions);
	ClassDB::bind_method(D_METHOD("add_resource_format_saver", "format_saver", "at_front"), &ResourceSaver::add_resource_format_saver, false);
	ClassDB::bind_method(D_METHOD("remove_resource_format_saver", "format_saver"), &ResourceSaver::remove_resource_format_saver);
	ClassDB::bind_method(D_METHOD("get_resource_id_for_path", "path", "generate"), &ResourceSaver::get_resource_id_for_path, false);

	static const char *const flags[] = { "FLAG_NONE", "FLAG_RELATIVE_PATHS", "FLAG_BUNDLE_RESOURCES", "FLAG_CHANGE_PATH", "FLAG_OMIT_EDITOR_PROPERTIES", "FLAG_SAVE_BIG_ENDIAN", "FLAG_COMPRESS", "FLAG_REPLACE_SUBRESOURCE_PATHS" };
	bind_enum_constants(get_class_static(), "SaverFlags", flags, 8, true);
}

} // namespace CoreBind

// -- registration --

static CoreBind::ResourceLoader *bind_resource_loader = nullptr;
static CoreBind::ResourceSaver *bind_resource_saver = nullptr;
static CoreBind::OS *bind_os = nullptr;
static CoreBind::Engine *bind_engine = nullptr;
static CoreBind::Marshalls *bind_marshalls = nullptr;
static CoreBind::Geometry2D *bind_geometry_2d = nullptr;
static CoreBind::Geometry3D *bind_geometry_3d = nullptr;
static CoreBind::Special::ClassDB *bind_class_db = nullptr;
static CoreBind::EngineDebugger *bind_engine_debugger = nullptr;
void create_core_bind_singletons() {
	bind_engine = memnew(CoreBind::Engine);
	bind_os = memnew(CoreBind::OS);
	bind_resource_loader = memnew(CoreBind::ResourceLoader);
	bind_resource_saver = memnew(CoreBind::ResourceSaver);
	bind_marshalls = memnew(CoreBind::Marshalls);
	bind_geometry_2d = memnew(CoreBind::Geometry2D);
	bind_geometry_3d = memnew(CoreBind::Geometry3D);
	bind_class_db = memnew(CoreBind::Special::ClassDB);
	bind_engine_debugger = memnew(CoreBind::EngineDebugger);
}

template <typename T>
static void delete_bind(T *&r_object) {
	if (r_object) {
		memdelete(r_object);
		r_object = nullptr;
	}
}

void delete_core_bind_singletons() {
	delete_bind(bind_engine_debugger);
	delete_bind(bind_marshalls);
	delete_bind(bind_geometry_2d);
	delete_bind(bind_geometry_3d);
	delete_bind(bind_class_db);
	delete_bind(bind_resource_saver);
	delete_bind(bind_resource_loader);
	delete_bind(bind_os);
	delete_bind(bind_engine);
}
