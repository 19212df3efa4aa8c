#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_uid.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/thread.h"
#include "core/string/print_string.h"
#include "core/string/translation_server.h"
#include "core/string/vformat.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_parser.h"

#include <atomic>

Ref<ResourceFormatLoader> ResourceLoader::loader[ResourceLoader::MAX_LOADERS];
int ResourceLoader::loader_count = 0;
HashMap<String, Vector<String>> ResourceLoader::translation_remaps;
ResourceLoader::ImportRemapFunc ResourceLoader::import_remap_func = nullptr;

namespace {

// Guards the registry slots: loads on worker threads copy them while the
// main thread may add or remove loaders. No other lock is taken under it.
BinaryMutex registry_mutex;

// A file-system path inside the project folder becomes its "res://" form;
// a path with a scheme, or outside the project, only gets simplified.
String localize_absolute_path(const String &p_path) {
	if (p_path.contains("://")) {
		return p_path.simplify_path();
	}
	const String path = p_path.replace("\\", "/").simplify_path();
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String project_dir = settings ? settings->get_resource_path().replace("\\", "/").simplify_path() : String();
	if (project_dir.is_empty()) {
		return path;
	}
	if (path == project_dir) {
		return "res://";
	}
	const String prefix = project_dir.ends_with("/") ? project_dir : project_dir + "/";
	if (path.begins_with(prefix)) {
		return "res://" + path.substr(prefix.length());
	}
	return path;
}


} // namespace

// --- Format loader defaults ---

void ResourceFormatLoader::_bind_methods() {
	const StringName self = get_class_static();
	static const char *const modes[] = { "CACHE_MODE_IGNORE", "CACHE_MODE_REUSE", "CACHE_MODE_REPLACE", "CACHE_MODE_IGNORE_DEEP", "CACHE_MODE_REPLACE_DEEP" };
	for (int i = 0; i <= CACHE_MODE_REPLACE_DEEP; i++) {
		ClassDB::bind_integer_constant(self, "ResourceFormatLoader.CacheMode", StringName(modes[i]), i);
	}
	ClassDB::add_virtual_method(self, VirtualHook<PackedStringArray()>::method_info("_get_recognized_extensions", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<bool(const String &, const StringName &)>::method_info("_recognize_path", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<bool(const StringName &)>::method_info("_handles_type", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<String(const String &)>::method_info("_get_resource_type", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<String(const String &)>::method_info("_get_resource_script_class", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<int64_t(const String &)>::method_info("_get_resource_uid", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<PackedStringArray(const String &, bool)>::method_info("_get_dependencies", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<PackedStringArray(const String &)>::method_info("_get_classes_used", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<Error(const String &, const Dictionary &)>::method_info("_rename_dependencies", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<bool(const String &)>::method_info("_exists", true, false));
	ClassDB::add_virtual_method(self, VirtualHook<Variant(const String &, const String &, bool, int)>::method_info("_load", true, true));
}

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(r_progress);
	Variant answer;
	if (!_vnvirtual__load_call(p_path, p_original_path, p_use_sub_threads, int(p_cache_mode), answer)) {
		static std::atomic<bool> reported{ false };
		if (!reported.exchange(true)) {
			_report_text("_vnvirtual__load_call", __FILE__, __LINE__, "Required virtual method " + get_class() + "::_load must be overridden before calling.", false, ERR_HANDLER_ERROR);
		}
		return Ref<Resource>();
	}
	if (answer.get_type() == Variant::INT) {
		if (r_error) {
			*r_error = Error(int64_t(answer));
		}
		return Ref<Resource>();
	}
	if (r_error) {
		*r_error = OK;
	}
	return Ref<Resource>(Object::cast_to<Resource>(answer.operator Object *()));
}

bool ResourceFormatLoader::exists(const String &p_path) const {
	bool answer = false;
	if (_vnvirtual__exists_call(p_path, answer)) {
		return answer;
	}
	return FileAccess::file_exists(p_path);
}

void ResourceFormatLoader::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray answer;
	if (_vnvirtual__get_recognized_extensions_call(answer)) {
		for (const String &E : answer) {
			p_extensions->push_back(E);
		}
	}
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	bool answer = false;
	if (_vnvirtual__recognize_path_call(p_path, StringName(p_for_type), answer)) {
		return answer;
	}
	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	// By the path's tail, so an extension holding a dot ("tar.gz") matches.
	for (const String &E : extensions) {
		const String ending = E.begins_with(".") ? E : "." + E;
		if (p_path.right(ending.length()).nocasecmp_to(ending) == 0) {
			return true;
		}
	}
	return false;
}

bool ResourceFormatLoader::handles_type(const String &p_type) const {
	bool answer = false;
	_vnvirtual__handles_type_call(StringName(p_type), answer);
	return answer;
}

void ResourceFormatLoader::get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes) {
	PackedStringArray answer;
	if (_vnvirtual__get_classes_used_call(p_path, answer)) {
		for (const String &E : answer) {
			r_classes->insert(StringName(E), true);
		}
		return;
	}
	const String type = get_resource_type(p_path);
	if (!type.is_empty()) {
		r_classes->insert(StringName(type), true);
	}
}

String ResourceFormatLoader::get_resource_type(const String &p_path) const {
	String answer;
	_vnvirtual__get_resource_type_call(p_path, answer);
	return answer;
}

String ResourceFormatLoader::get_resource_script_class(const String &p_path) const {
	String answer;
	_vnvirtual__get_resource_script_class_call(p_path, answer);
	return answer;
}

bool ResourceFormatLoader::reports_own_uids() const {
	const ScriptInstance *instance = get_script_instance();
	return instance && instance->has_method(SNAME("_get_resource_uid"));
}

int64_t ResourceFormatLoader::get_resource_uid(const String &p_path) const {
	if (has_own_uid_support()) {
		int64_t answer = ResourceUID::INVALID_ID;
		return _vnvirtual__get_resource_uid_call(p_path, answer) ? answer : int64_t(ResourceUID::INVALID_ID);
	}
	Ref<FileAccess> f = FileAccess::open(p_path + ".uid", FileAccess::READ);
	if (f.is_null()) {
		return ResourceUID::INVALID_ID;
	}
	return ResourceUID::text_to_id(f->get_line());
}

void ResourceFormatLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	PackedStringArray answer;
	if (_vnvirtual__get_dependencies_call(p_path, p_add_types, answer)) {
		for (const String &E : answer) {
			p_dependencies->push_back(E);
		}
	}
}

Error ResourceFormatLoader::rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) {
	Dictionary renames;
	for (const KeyValue<String, String> &E : p_map) {
		renames[E.key] = E.value;
	}
	Error answer = OK;
	_vnvirtual__rename_dependencies_call(p_path, renames, answer);
	return answer;
}

// --- Registry ---

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
	MutexLock guard(registry_mutex);
	ERR_FAIL_COND(loader_count >= MAX_LOADERS);
	if (p_at_front) {
		for (int i = loader_count; i > 0; i--) {
			loader[i] = loader[i - 1];
		}
		loader[0] = p_format_loader;
	} else {
		loader[loader_count] = p_format_loader;
	}
	loader_count++;
}

void ResourceLoader::remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader) {
	ERR_FAIL_COND(p_format_loader.is_null());
	Ref<ResourceFormatLoader> removed; // released after the lock
	MutexLock guard(registry_mutex);
	int i = 0;
	while (i < loader_count && loader[i] != p_format_loader) {
		i++;
	}
	ERR_FAIL_COND(i >= loader_count);
	removed = loader[i];
	for (; i < loader_count - 1; i++) {
		loader[i] = loader[i + 1];
	}
	loader[loader_count - 1].unref();
	loader_count--;
}

int ResourceLoader::get_loader_count() {
	MutexLock guard(registry_mutex);
	return loader_count;
}

int ResourceLoader::_snapshot_loaders(Ref<ResourceFormatLoader> r_loaders[MAX_LOADERS]) {
	MutexLock guard(registry_mutex);
	for (int i = 0; i < loader_count; i++) {
		r_loaders[i] = loader[i];
	}
	return loader_count;
}

String ResourceLoader::validate_local_path(const String &p_path) {
	const ResourceUID::ID uid = ResourceUID::text_to_id(p_path);
	if (uid != ResourceUID::INVALID_ID) {
		ResourceUID *registry = ResourceUID::get_singleton();
		ERR_FAIL_NULL_V(registry, String());
		return registry->get_id_path(uid);
	}
	// Most paths already name a resource: skip the searches below.
	if (p_path.begins_with("res://")) {
		return p_path.simplify_path();
	}
	if (p_path.begins_with("/") || p_path.begins_with("\\") || p_path.contains(":/") || p_path.contains(":\\")) {
		return localize_absolute_path(p_path);
	}
	return ("res://" + p_path).simplify_path();
}

// --- Remaps ---

String ResourceLoader::_path_remap(const String &p_path, bool *r_translation_remapped) {
	String new_path = p_path;
	const Vector<String> *remaps = translation_remaps.getptr(p_path);
	if (remaps) {
		const TranslationServer *translations = TranslationServer::get_singleton();
		const String locale = translations ? translations->get_locale() : String();
		ERR_FAIL_COND_V_MSG(locale.length() < 2, p_path, vformat("Could not remap path '%s' for translation as configured locale '%s' is invalid.", p_path, locale));
		int best = 0;
		for (const String &E : *remaps) {
			const int split = E.rfind(":");
			if (split == -1) {
				continue;
			}
			const String l = E.substr(split + 1).strip_edges();
			const int score = translations->compare_locales(locale, l);
			if (score > 0 && score >= best) {
				new_path = E.left(split);
				best = score;
				if (score == 10) {
					break;
				}
			}
		}
		if (r_translation_remapped) {
			*r_translation_remapped = true;
		}
		if (!FileAccess::file_exists(new_path + ".import") && !FileAccess::file_exists(new_path + ".remap") && !FileAccess::file_exists(new_path)) {
			WARN_PRINT(vformat("Translation remap '%s' does not exist. Falling back to '%s'.", new_path, p_path));
			new_path = p_path;
		}
	}

	new_path = ResourceUID::ensure_path(new_path);

	if (FileAccess::file_exists(new_path + ".remap")) {
		Ref<FileAccess> f = FileAccess::open(new_path + ".remap", FileAccess::READ);
		if (f.is_valid()) {
			VariantParser::StreamFile stream;
			stream.file = f;
			String assign;
			Variant value;
			VariantParser::Tag next_tag;
			int lines = 0;
			String error_text;
			while (true) {
				assign = String();
				next_tag.fields.clear();
				next_tag.name = String();
				const Error err = VariantParser::read_tag_or_assignment(&stream, lines, error_text, next_tag, assign, value, nullptr, true);
				if (err == ERR_FILE_EOF) {
					break;
				}
				if (err != OK) {
					ERR_PRINT(vformat("Parse error: %s.remap:%d error: %s.", p_path, lines, error_text));
					break;
				}
				if (assign == "path") {
					new_path = value;
					break;
				}
				if (next_tag.name != "remap") {
					break;
				}
			}
		}
	}
	return new_path;
}

String ResourceLoader::imported_path_of(const String &p_path) {
	return import_remap_func ? import_remap_func(p_path) : p_path;
}

void ResourceLoader::read_translation_remaps() {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	const String setting = "internationalization/locale/translation_remaps";
	if (settings == nullptr || !settings->has_setting(setting)) {
		return;
	}
	const Dictionary remaps = settings->get_setting_with_override(setting);
	for (const Variant &key : remaps.keys()) {
		const Variant value = remaps[key];
		const Array list = value;
		Vector<String> strings;
		for (int i = 0; i < list.size(); i++) {
			strings.push_back(list[i]);
		}
		translation_remaps[key.operator String()] = strings;
	}
}

void ResourceLoader::drop_translation_remaps() {
	translation_remaps.clear();
	Vector<Resource *> linked;
	{
		MutexLock guard(ResourceCache::lock);
		for (Resource *E : ResourceCache::translation_remapped_resources) {
			linked.push_back(E);
		}
	}
	for (Resource *E : linked) {
		E->set_translation_remapped(false);
	}
}

void ResourceLoader::reload_translation_remapped() {
	// Copied under the cache lock; the reloads take the locks a load takes.
	Vector<Ref<Resource>> to_reload;
	{
		MutexLock guard(ResourceCache::lock);
		for (Resource *E : ResourceCache::translation_remapped_resources) {
			to_reload.push_back(Ref<Resource>(E));
		}
	}
	for (const Ref<Resource> &E : to_reload) {
		if (E.is_valid()) {
			E->reload_from_disk();
		}
	}
}

// --- Queries ---

// --- Missing dependencies ---

namespace {
std::atomic<bool> abort_on_missing_resources{ true };
std::atomic<ResourceLoader::DependencyErrorNotify> dependency_error_notify{ nullptr };
} // namespace

void ResourceLoader::set_abort_on_missing_resources(bool p_abort) {
	abort_on_missing_resources.store(p_abort);
}

bool ResourceLoader::get_abort_on_missing_resources() {
	return abort_on_missing_resources.load();
}

void ResourceLoader::set_dependency_error_notify_func(DependencyErrorNotify p_func) {
	dependency_error_notify.store(p_func);
}

void ResourceLoader::report_dependency_error(const String &p_path, const String &p_dependency, const String &p_type) {
	const DependencyErrorNotify notify = dependency_error_notify.load();
	if (!notify) {
		return;
	}
	CallQueue *queue = MessageQueue::get_main_queue();
	if (Thread::is_main_thread() || !queue) {
		notify(p_path, p_dependency, p_type);
	} else {
		queue->push_callable(callable_mp_static(notify), p_path, p_dependency, p_type);
	}
}

bool ResourceLoader::exists(const String &p_path, const String &p_type_hint) {
	String local_path = validate_local_path(p_path);
	if (ResourceCache::has(local_path)) {
		return true;
	}
	local_path = _path_remap(local_path);
	Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	const int count = _snapshot_loaders(loaders);
	for (int i = 0; i < count; i++) {
		if (loaders[i]->recognize_path(local_path, p_type_hint) && loaders[i]->exists(local_path)) {
			return true;
		}
	}
	return false;
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = validate_local_path(p_path);
	Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	const int count = _snapshot_loaders(loaders);
	for (int i = 0; i < count; i++) {
		const String type = loaders[i]->get_resource_type(local_path);
		if (!type.is_empty()) {
			return type;
		}
	}
	return String();
}

int64_t ResourceLoader::get_resource_uid(const String &p_path) {
	const ResourceUID *registry = ResourceUID::get_singleton();
	ERR_FAIL_NULL_V(registry, ResourceUID::INVALID_ID);
	return registry->get_path_id(validate_local_path(p_path));
}

void ResourceLoader::get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types) {
	const String local_path = _path_remap(validate_local_path(p_path));
	Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	const int count = _snapshot_loaders(loaders);
	for (int i = 0; i < count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			loaders[i]->get_dependencies(local_path, p_dependencies, p_add_types);
		}
	}
}

void ResourceLoader::get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes) {
	const String local_path = validate_local_path(p_path);
	Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	const int count = _snapshot_loaders(loaders);
	for (int i = 0; i < count; i++) {
		if (loaders[i]->recognize_path(local_path)) {
			loaders[i]->get_classes_used(p_path, r_classes);
			return;
		}
	}
}

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	const int count = _snapshot_loaders(loaders);
	for (int i = 0; i < count; i++) {
		loaders[i]->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

Vector<String> ResourceLoader::list_directory(const String &p_directory) {
	Vector<String> names;
	Ref<DirAccess> dir = DirAccess::open(p_directory);
	if (dir.is_null() || dir->list_dir_begin() != OK) {
		return names;
	}
	Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
	const int count = _snapshot_loaders(loaders);
	for (String d = dir->get_next(); !d.is_empty(); d = dir->get_next()) {
		if (dir->current_is_dir()) {
			if (d != "." && d != "..") {
				names.push_back(d + "/");
			}
			continue;
		}
		// A file known through its companion is listed under its own name.
		if (d.ends_with(".import") || d.ends_with(".remap") || d.ends_with(".uid")) {
			d = d.left(d.rfind("."));
		}
		if (d.ends_with(".vnc")) {
			d = d.left(d.rfind(".")) + ".vn";
		}
		const String full_path = p_directory.path_join(d);
		for (int i = 0; i < count; i++) {
			if (loaders[i]->recognize_path(full_path)) {
				names.push_back(d);
				break;
			}
		}
	}
	dir->list_dir_end();
	SortArray<String>().sort(names.ptrw(), names.size());
	Vector<String> unique;
	for (const String &E : names) {
		if (unique.is_empty() || unique[unique.size() - 1] != E) {
			unique.push_back(E);
		}
	}
	return unique;
}

// --- Loaders from scripts ---

bool ResourceLoader::add_custom_resource_format_loader(const String &p_script_path) {
	{
		Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
		const int count = _snapshot_loaders(loaders);
		for (int i = 0; i < count; i++) {
			const Ref<Script> script = loaders[i]->get_script();
			if (script.is_valid() && script->get_path() == p_script_path) {
				return false;
			}
		}
	}
	const Ref<Resource> res = load(p_script_path, String(), ResourceFormatLoader::CACHE_MODE_REUSE);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);
	const Ref<Script> s = Ref<Script>(Object::cast_to<Script>(res.ptr()));
	ERR_FAIL_COND_V(s.is_null(), false);
	const StringName base = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(base, ResourceFormatLoader::get_class_static());
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource loader, script '%s' does not inherit 'ResourceFormatLoader'.", p_script_path));
	Object *obj = ClassDB::instantiate(base);
	ERR_FAIL_NULL_V_MSG(obj, false, vformat("Failed to add a custom resource loader, cannot instantiate '%s'.", base));
	Ref<ResourceFormatLoader> custom(Object::cast_to<ResourceFormatLoader>(obj));
	if (custom.is_null()) {
		memdelete(obj);
		return false;
	}
	custom->set_script(s);
	add_resource_format_loader(custom);
	return true;
}

void ResourceLoader::add_custom_loaders() {
	const StringName custom_loader_base = ResourceFormatLoader::get_class_static();
	LocalVector<StringName> global_classes;
	ScriptServer::get_global_class_list(global_classes);
	for (const StringName &class_name : global_classes) {
		if (ScriptServer::get_global_class_native_base(class_name) == custom_loader_base) {
			add_custom_resource_format_loader(ScriptServer::get_global_class_path(class_name));
		}
	}
}

void ResourceLoader::remove_custom_loaders() {
	Vector<Ref<ResourceFormatLoader>> custom_loaders;
	{
		Ref<ResourceFormatLoader> loaders[MAX_LOADERS];
		const int count = _snapshot_loaders(loaders);
		for (int i = 0; i < count; i++) {
			if (loaders[i]->get_script_instance()) {
				custom_loaders.push_back(loaders[i]);
			}
		}
	}
	for (const Ref<ResourceFormatLoader> &E : custom_loaders) {
		remove_resource_format_loader(E);
	}
}
