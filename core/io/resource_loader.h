#pragma once

// ResourceFormatLoader: what a resource file format implements so the
// loader can recognise and load its files. ResourceLoader: the registry of
// format loaders and the synchronous load through the resource cache.

#include "core/io/resource.h"

class ResourceFormatLoader : public RefCounted {
	VNCLASS(ResourceFormatLoader, RefCounted);

public:
	enum CacheMode {
		// Load anew; the result gets the path but stays out of the cache.
		CACHE_MODE_IGNORE,
		// A cached resource is the result; otherwise load and cache.
		CACHE_MODE_REUSE,
		// Load anew; a cached resource takes the new content and stays.
		CACHE_MODE_REPLACE,
		// As IGNORE and REPLACE, passed on to the resources a file refers to.
		CACHE_MODE_IGNORE_DEEP,
		CACHE_MODE_REPLACE_DEEP,
	};

	// Formats override this; without one the call reports once per process
	// and gives nothing, leaving r_error as the caller set it.
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	// File extensions without the dot ("png", "tar.gz").
	virtual void get_recognized_extensions(List<String> *p_extensions) const { VN_UNUSED(p_extensions); }
	// Every extension when the type is empty or handled, else none.
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	// Whether the path ends in one of the extensions for the type hint.
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const {
		VN_UNUSED(p_type);
		return false;
	}
	virtual String get_resource_type(const String &p_path) const {
		VN_UNUSED(p_path);
		return String();
	}
};

class ResourceLoader {
public:
	static constexpr int MAX_LOADERS = 64;

private:
	static Ref<ResourceFormatLoader> loader[MAX_LOADERS];
	static int loader_count;

public:
	// Loads the resource and waits for it: null, with r_error set, when no
	// loader gives one. A path already being loaded on this thread (a
	// resource that needs itself) gives ERR_BUSY at once.
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	// Runs the format loaders, in registry order, on one path; p_source_path
	// names the request the path serves (the path itself when empty).
	static Ref<Resource> _load(const String &p_path, const String &p_source_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress);

	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static int get_loader_count() { return loader_count; }

	// The resource path the loader keys loads and cache lookups by: a UID
	// text gives its registered path, a file-system path inside the project
	// its "res://" form, anything else goes under "res://", simplified.
	static String validate_local_path(const String &p_path);

	static String get_resource_type(const String &p_path);
	static int64_t get_resource_uid(const String &p_path);
	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
};
