#include "core/io/resource_loader.h"

#include "core/config/project_settings.h"
#include "core/io/resource_uid.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

#include <atomic>

Ref<ResourceFormatLoader> ResourceLoader::loader[ResourceLoader::MAX_LOADERS];
int ResourceLoader::loader_count = 0;

namespace {

// Paths whose load runs on this thread, innermost last: a load of one of
// them again would wait for itself.
thread_local Vector<String> loading_paths;

bool is_ignore_mode(ResourceFormatLoader::CacheMode p_mode) {
	return p_mode == ResourceFormatLoader::CACHE_MODE_IGNORE || p_mode == ResourceFormatLoader::CACHE_MODE_IGNORE_DEEP;
}

bool is_replace_mode(ResourceFormatLoader::CacheMode p_mode) {
	return p_mode == ResourceFormatLoader::CACHE_MODE_REPLACE || p_mode == ResourceFormatLoader::CACHE_MODE_REPLACE_DEEP;
}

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

Ref<Resource> ResourceFormatLoader::load(const String &p_path, const String &p_original_path, Error *r_error, bool p_use_sub_threads, float *r_progress, CacheMode p_cache_mode) {
	VN_UNUSED(p_path);
	VN_UNUSED(p_original_path);
	VN_UNUSED(r_error);
	VN_UNUSED(p_use_sub_threads);
	VN_UNUSED(r_progress);
	VN_UNUSED(p_cache_mode);
	static std::atomic<bool> reported{false};
	if (!reported.exchange(true)) {
		_report_text("_vnvirtual__load_call", __FILE__, __LINE__, "Required virtual method " + get_class() + "::_load must be overridden before calling.", false, ERR_HANDLER_ERROR);
	}
	return Ref<Resource>();
}

void ResourceFormatLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const {
	if (p_type.is_empty() || handles_type(p_type)) {
		get_recognized_extensions(p_extensions);
	}
}

bool ResourceFormatLoader::recognize_path(const String &p_path, const String &p_for_type) const {
	List<String> extensions;
	if (p_for_type.is_empty()) {
		get_recognized_extensions(&extensions);
	} else {
		get_recognized_extensions_for_type(p_for_type, &extensions);
	}
	for (const String &E : extensions) {
		const String ending = E.begins_with(".") ? E : "." + E;
		if (p_path.right(ending.length()).nocasecmp_to(ending) == 0) {
			return true;
		}
	}
	return false;
}

// --- Registry ---

void ResourceLoader::add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front) {
	ERR_FAIL_COND(p_format_loader.is_null());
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
	int i = 0;
	while (i < loader_count && loader[i] != p_format_loader) {
		i++;
	}
	ERR_FAIL_COND(i >= loader_count);
	for (; i < loader_count - 1; i++) {
		loader[i] = loader[i + 1];
	}
	loader[loader_count - 1].unref();
	loader_count--;
}

String ResourceLoader::validate_local_path(const String &p_path) {
	const ResourceUID::ID uid = ResourceUID::text_to_id(p_path);
	if (uid != ResourceUID::INVALID_ID) {
		ResourceUID *registry = ResourceUID::get_singleton();
		ERR_FAIL_NULL_V(registry, String());
		return registry->get_id_path(uid);
	}
	if (p_path.begins_with("/") || p_path.begins_with("\\") || p_path.contains(":/") || p_path.contains(":\\")) {
		return localize_absolute_path(p_path);
	}
	return ("res://" + p_path).simplify_path();
}

String ResourceLoader::get_resource_type(const String &p_path) {
	const String local_path = validate_local_path(p_path);
	for (int i = 0; i < loader_count; i++) {
		const String type = loader[i]->get_resource_type(local_path);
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

void ResourceLoader::get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) {
	for (int i = 0; i < loader_count; i++) {
		loader[i]->get_recognized_extensions_for_type(p_type, p_extensions);
	}
}

// --- Loading ---

Ref<Resource> ResourceLoader::_load(const String &p_path, const String &p_source_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress) {
	const String source = p_source_path.is_empty() ? p_path : p_source_path;
	loading_paths.push_back(source);
	print_verbose(vformat("Loading resource: %s", p_path));

	bool found = false;
	Ref<Resource> res;
	for (int i = 0; i < loader_count && res.is_null(); i++) {
		if (!loader[i]->recognize_path(p_path, p_type_hint)) {
			continue;
		}
		found = true;
		res = loader[i]->load(p_path, source, r_error, p_use_sub_threads, r_progress, p_cache_mode);
	}
	loading_paths.remove_at(loading_paths.size() - 1);
	if (res.is_valid()) {
		return res;
	}

	print_verbose(vformat("Failed loading resource: %s", p_path));
	ERR_FAIL_COND_V_MSG(found, Ref<Resource>(), vformat("Failed loading resource: %s.", p_path));
	if (r_error) {
		*r_error = ERR_FILE_UNRECOGNIZED;
	}
	_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Method/function failed. Returning: Ref<Resource>()", vformat("No loader found for resource: %s (expected type: %s)", p_path, p_type_hint.is_empty() ? String("unknown") : p_type_hint));
	return Ref<Resource>();
}

Ref<Resource> ResourceLoader::load(const String &p_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error) {
	Error err = OK;
	if (r_error) {
		*r_error = OK;
	}
	const String local_path = validate_local_path(p_path);
	if (local_path.is_empty() && r_error) {
		*r_error = FAILED;
	}
	ERR_FAIL_COND_V(local_path.is_empty(), Ref<Resource>());
	if (loading_paths.has(local_path)) {
		if (r_error) {
			*r_error = ERR_BUSY;
		}
		return Ref<Resource>();
	}
	if (p_cache_mode == ResourceFormatLoader::CACHE_MODE_REUSE) {
		Ref<Resource> cached = ResourceCache::get_ref(local_path);
		if (cached.is_valid()) {
			return cached;
		}
	}

	float progress = 0.0f;
	Ref<Resource> res = _load(local_path, String(), p_type_hint, p_cache_mode, &err, false, &progress);
	if (r_error) {
		*r_error = err;
	}

	if (is_ignore_mode(p_cache_mode)) {
		if (res.is_valid()) {
			res->set_path_cache(local_path);
		}
		return res;
	}
	// Another load may have cached the path meanwhile: that object wins.
	Ref<Resource> cached;
	{
		MutexLock guard(ResourceCache::lock);
		cached = ResourceCache::get_ref(local_path);
		if (cached.is_null()) {
			if (res.is_valid()) {
				res->set_path(local_path);
			}
			return res;
		}
	}
	if (res.is_valid() && cached != res && is_replace_mode(p_cache_mode)) {
		cached->copy_from(res);
	}
	return cached;
}
