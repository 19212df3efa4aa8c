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
	ClassDB::bind_method(D_METHOD("load", "path", "type_hint", "cache_mode"), &ResourceLoader::load, "", CACHE_MODE_REUSE);
	ClassDB::bind_method(D_METHOD("get_recognized_extensions_for_type", "type"), &ResourceLoader::get_recognized_extensions_for_type);
	ClassDB::bind_method(D_METHOD("add_resource_format_loader", "format_loader", "at_front"), &ResourceLoader::add_resource_format_loader, false);
	ClassDB::bind_method(D_METHOD("remove_resource_format_loader", "format_loader"), &ResourceLoader::remove_resource_format_loader);
	ClassDB::bind_method(D_METHOD("has_cached", "path"), &ResourceLoader::has_cached);
	ClassDB::bind_method(D_METHOD("get_cached_ref", "path"), &ResourceLoader::get_cached_ref);
	ClassDB::bind_method(D_METHOD("get_resource_uid", "path"), &ResourceLoader::get_resource_uid);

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

// -- Engine --

void Engine::set_max_fps(int32_t p_fps) {
	::Engine::get_singleton()->set_max_fps(MAX(p_fps, 0));
}

int32_t Engine::get_max_fps() const {
	return ::Engine::get_singleton()->get_max_fps();
}

MainLoop *Engine::get_main_loop() const {
	const ::OS *os = ::OS::get_singleton();
	return os ? os->get_main_loop() : nullptr;
}

String Engine::get_architecture_name() const {
	return "arm64";
}

bool Engine::has_singleton(const StringName &p_name) const {
	return ::Engine::get_singleton()->has_singleton(p_name);
}

Object *Engine::get_singleton_object(const StringName &p_name) const {
	return ::Engine::get_singleton()->get_singleton_object(p_name);
}

void Engine::register_singleton(const StringName &p_name, Object *p_object) {
	ERR_FAIL_COND_MSG(has_singleton(p_name), vformat("Singleton already registered: '%s'.", String(p_name)));
	ERR_FAIL_COND_MSG(!String(p_name).is_valid_ascii_identifier(), vformat("Singleton name is not a valid identifier: '%s'.", p_name));
	::Engine::Singleton record(p_name, p_object, p_name);
	record.user_created = true;
	::Engine::get_singleton()->add_singleton(record);
}

// Whether the engine's record of the name says a script registered it.
static bool is_singleton_user_created(const StringName &p_name) {
	List<::Engine::Singleton> singletons;
	::Engine::get_singleton()->get_singletons(&singletons);
	for (const ::Engine::Singleton &singleton : singletons) {
		if (singleton.name == p_name) {
			return singleton.user_created;
		}
	}
	return false;
}

void Engine::unregister_singleton(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!has_singleton(p_name), vformat("Attempt to remove unregistered singleton: '%s'.", String(p_name)));
	ERR_FAIL_COND_MSG(!is_singleton_user_created(p_name), vformat("Attempt to remove non-user created singleton: '%s'.", String(p_name)));
	::Engine::get_singleton()->remove_singleton(p_name);
}

Vector<String> Engine::get_singleton_list() const {
	List<::Engine::Singleton> singletons;
	::Engine::get_singleton()->get_singletons(&singletons);
	Vector<String> ret;
	for (const ::Engine::Singleton &singleton : singletons) {
		ret.push_back(singleton.name);
	}
	return ret;
}

Error Engine::register_script_language(ScriptLanguage *p_language) {
	return ScriptServer::register_language(p_language);
}

Error Engine::unregister_script_language(const ScriptLanguage *p_language) {
	return ScriptServer::unregister_language(p_language);
}

int32_t Engine::get_script_language_count() {
	return ScriptServer::get_language_count();
}

ScriptLanguage *Engine::get_script_language(int32_t p_index) const {
	return ScriptServer::get_language(p_index);
}

TypedArray<Ref<ScriptBacktrace>> Engine::capture_script_backtraces(bool p_include_variables) const {
	const Vector<Ref<ScriptBacktrace>> backtraces = ScriptServer::capture_script_backtraces(p_include_variables);
	Array ret;
	ret.set_typed(Variant::OBJECT, ScriptBacktrace::get_class_static(), Variant());
	ret.resize(backtraces.size());
	for (int i = 0; i < backtraces.size(); i++) {
		ret[i] = backtraces[i];
	}
	return TypedArray<Ref<ScriptBacktrace>>(ret);
}

bool Engine::is_editor_hint() const {
	return false;
}

void Engine::set_print_to_stdout(bool p_enabled) {
	print_to_stdout_enabled = p_enabled;
}

bool Engine::is_printing_to_stdout() const {
	return print_to_stdout_enabled;
}

void Engine::set_print_error_messages(bool p_enabled) {
	print_error_messages_enabled = p_enabled;
}

bool Engine::is_printing_error_messages() const {
	return print_error_messages_enabled;
}

Engine::~Engine() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

void Engine::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_max_fps", "max_fps"), &Engine::set_max_fps);
	ClassDB::bind_method(D_METHOD("get_max_fps"), &Engine::get_max_fps);
	ClassDB::bind_method(D_METHOD("get_main_loop"), &Engine::get_main_loop);
	ClassDB::bind_method(D_METHOD("get_architecture_name"), &Engine::get_architecture_name);
	ClassDB::bind_method(D_METHOD("has_singleton", "name"), &Engine::has_singleton);
	ClassDB::bind_method(D_METHOD("get_singleton", "name"), &Engine::get_singleton_object);
	ClassDB::bind_method(D_METHOD("register_singleton", "name", "instance"), &Engine::register_singleton);
	ClassDB::bind_method(D_METHOD("unregister_singleton", "name"), &Engine::unregister_singleton);
	ClassDB::bind_method(D_METHOD("get_singleton_list"), &Engine::get_singleton_list);
	ClassDB::bind_method(D_METHOD("register_script_language", "language"), &Engine::register_script_language);
	ClassDB::bind_method(D_METHOD("unregister_script_language", "language"), &Engine::unregister_script_language);
	ClassDB::bind_method(D_METHOD("get_script_language_count"), &Engine::get_script_language_count);
	ClassDB::bind_method(D_METHOD("get_script_language", "index"), &Engine::get_script_language);
	ClassDB::bind_method(D_METHOD("capture_script_backtraces", "include_variables"), &Engine::capture_script_backtraces, false);
	ClassDB::bind_method(D_METHOD("is_editor_hint"), &Engine::is_editor_hint);
	ClassDB::bind_method(D_METHOD("set_print_to_stdout", "enabled"), &Engine::set_print_to_stdout);
	ClassDB::bind_method(D_METHOD("is_printing_to_stdout"), &Engine::is_printing_to_stdout);
	ClassDB::bind_method(D_METHOD("set_print_error_messages", "enabled"), &Engine::set_print_error_messages);
	ClassDB::bind_method(D_METHOD("is_printing_error_messages"), &Engine::is_printing_error_messages);

	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "print_error_messages"), "set_print_error_messages", "is_printing_error_messages");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "print_to_stdout"), "set_print_to_stdout", "is_printing_to_stdout");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "max_fps"), "set_max_fps", "get_max_fps");
}

} // namespace CoreBind

// -- registration --

static CoreBind::ResourceLoader *bind_resource_loader = nullptr;
static CoreBind::ResourceSaver *bind_resource_saver = nullptr;
static CoreBind::OS *bind_os = nullptr;
static CoreBind::Engine *bind_engine = nullptr;
static CoreBind::Marshalls *bind_marshalls = nullptr;
static CoreBind::Geometry2D *bind_geometry_2d = nullptr;
static CoreBind::EngineDebugger *bind_engine_debugger = nullptr;
void create_core_bind_singletons() {
	bind_engine = memnew(CoreBind::Engine);
	bind_os = memnew(CoreBind::OS);
	bind_resource_loader = memnew(CoreBind::ResourceLoader);
	bind_resource_saver = memnew(CoreBind::ResourceSaver);
	bind_marshalls = memnew(CoreBind::Marshalls);
	bind_geometry_2d = memnew(CoreBind::Geometry2D);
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
	delete_bind(bind_resource_saver);
	delete_bind(bind_resource_loader);
	delete_bind(bind_os);
	delete_bind(bind_engine);
}
