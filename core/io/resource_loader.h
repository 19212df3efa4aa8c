#pragma once

// ResourceFormatLoader: what a resource file format implements so the
// loader can recognise and load its files; scripts and extension classes
// supply the same operations through hooks. ResourceLoader: the registry of
// format loaders, path remaps, and loading on the calling thread or on the
// worker pool through load tokens, with the resource cache.

#include "core/io/resource.h"

#include <condition_variable>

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

protected:
	static void _bind_methods();

	VNVIRTUAL_CONST(_get_recognized_extensions, PackedStringArray());
	VNVIRTUAL_CONST(_recognize_path, bool(const String &, const StringName &));
	VNVIRTUAL_CONST(_handles_type, bool(const StringName &));
	VNVIRTUAL_CONST(_get_resource_type, String(const String &));
	VNVIRTUAL_CONST(_get_resource_script_class, String(const String &));
	VNVIRTUAL_CONST(_get_resource_uid, int64_t(const String &));
	VNVIRTUAL_CONST(_get_dependencies, PackedStringArray(const String &, bool));
	VNVIRTUAL_CONST(_get_classes_used, PackedStringArray(const String &));
	VNVIRTUAL_CONST(_rename_dependencies, Error(const String &, const Dictionary &));
	VNVIRTUAL_CONST(_exists, bool(const String &));
	VNVIRTUAL_CONST(_load, Variant(const String &, const String &, bool, int));

public:
	// Formats override this; without one the call reports once per process
	// and gives nothing, leaving r_error as the caller set it.
	virtual Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE);
	virtual bool exists(const String &p_path) const;
	// File extensions without the dot ("png", "tar.gz").
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	// Every extension when the type is empty or handled, else none.
	virtual void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const;
	// Whether the path ends in one of the extensions for the type hint.
	virtual bool recognize_path(const String &p_path, const String &p_for_type = String()) const;
	virtual bool handles_type(const String &p_type) const;
	virtual void get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes);
	virtual String get_resource_type(const String &p_path) const;
	virtual String get_resource_script_class(const String &p_path) const;
	// The loader's own answer when it stores UIDs in its files, else the
	// first line of the path's ".uid" side file.
	virtual int64_t get_resource_uid(const String &p_path) const;
	// Override either name; the engine asks has_own_uid_support.
	virtual bool has_own_uid_support() const { return reports_own_uids(); }
	virtual bool reports_own_uids() const;
	virtual void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	virtual Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map);

	// Import queries; only the importer's loader answers them. Either name
	// of each may be overridden; the engine asks the first.
	virtual bool is_import_data_valid(const String &p_path) const { return check_import_valid(p_path); }
	virtual bool check_import_valid(const String &p_path) const {
		VN_UNUSED(p_path);
		return true;
	}
	virtual bool is_path_imported(const String &p_path) const { return has_import_remap(p_path); }
	virtual bool has_import_remap(const String &p_path) const {
		VN_UNUSED(p_path);
		return false;
	}
	virtual int get_path_import_order(const String &p_path) const { return get_import_sort_order(p_path); }
	virtual int get_import_sort_order(const String &p_path) const {
		VN_UNUSED(p_path);
		return 0;
	}
	virtual String get_path_import_group_file(const String &p_path) const { return get_import_group(p_path); }
	virtual String get_import_group(const String &p_path) const {
		VN_UNUSED(p_path);
		return String();
	}
};

class ResourceLoader {
public:
	static constexpr int MAX_LOADERS = 64;

	enum ThreadLoadStatus {
		THREAD_LOAD_INVALID_RESOURCE,
		THREAD_LOAD_IN_PROGRESS,
		THREAD_LOAD_FAILED,
		THREAD_LOAD_LOADED,
	};

	enum LoadStartMode {
		START_ON_CURRENT_THREAD,
		// One pool task; its loaders are told not to use sub-threads.
		START_SINGLE_TASK,
		// One pool task; its loaders may spread their own loads.
		START_DISTRIBUTED,
	};

	struct LoadTask;

	// Keeps a load's task alive; the load is collected through it.
	class LoadToken : public RefCounted {
	public:
		String local_path;
		// The path as a threaded request wrote it; empty when not registered.
		String requested_path;
		int32_t user_count = 0;
		// Owned; set when the task could not be registered under its path.
		LoadTask *detached_task = nullptr;

		void release_task();
		~LoadToken() override;
	};

	// A "changed" connection asked for during a load off the main thread;
	// made on the main thread once the load is collected.
	struct ChangedConnection {
		Resource *source = nullptr;
		Callable callable;
		uint32_t flags = 0;
	};

	struct LoadTask {
		int64_t pool_task = 0;
		uint64_t runner_thread = 0;
		std::condition_variable *wait_signal = nullptr;
		uint32_t waiter_count = 0;
		LoadToken *token = nullptr;
		String local_path;
		String type_hint;
		float progress = 0.0f;
		float reported_progress = 0.0f;
		uint64_t last_poll_frame = UINT64_MAX;
		ThreadLoadStatus status = THREAD_LOAD_IN_PROGRESS;
		ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
		Error error = OK;
		Ref<Resource> resource;
		HashMap<String, bool> sub_paths; // used as a set
		bool awaited : 1 = false;
		bool must_wait : 1 = true;
		bool progress_visiting : 1 = false;
		bool use_sub_threads : 1 = false;
		// Set by the one run of the task; a second run does nothing.
		bool started : 1 = false;
		Vector<ChangedConnection> changed_connections;
	};

private:
	friend class LoadToken;

	static Ref<ResourceFormatLoader> loader[MAX_LOADERS];
	static int loader_count;
	// Translation remaps: path -> "replacement:locale" strings.
	static HashMap<String, Vector<String>> translation_remaps;

	// Registry entries copied under the registry lock, so a load never sees
	// a half-changed registry and holds no lock while its loaders read.
	static int _snapshot_loaders(Ref<ResourceFormatLoader> r_loaders[MAX_LOADERS]);
	static float _task_progress(const String &p_local_path);
	static bool _nudge_load_progress();
	static Ref<Resource> _load_complete(LoadToken &p_token, Error *r_error);

public:
	// Loads the resource and waits for it: null, with r_error set, when no
	// loader gives one. A path already being loaded on this thread (a
	// resource that needs itself) gives ERR_BUSY at once.
	static Ref<Resource> load(const String &p_path, const String &p_type_hint = String(), ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE, Error *r_error = nullptr);
	// Runs the format loaders, in registry order, on one path; p_source_path
	// names the request the path serves (the path itself when empty).
	static Ref<Resource> _load(const String &p_path, const String &p_source_path, const String &p_type_hint, ResourceFormatLoader::CacheMode p_cache_mode, Error *r_error, bool p_use_sub_threads, float *r_progress);

	// Threaded requests, registered under the path exactly as written.
	static Error load_threaded_request(const String &p_path, const String &p_type_hint = String(), bool p_use_sub_threads = false, ResourceFormatLoader::CacheMode p_cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE);
	static ThreadLoadStatus load_threaded_get_status(const String &p_path, float *r_progress = nullptr);
	static Ref<Resource> load_threaded_get(const String &p_path, Error *r_error = nullptr);

	// Starts a load or joins the one running for the path; the format
	// loaders start their files' external resources this way.
	static Ref<LoadToken> _load_start(const String &p_path, const String &p_type_hint, LoadStartMode p_thread_mode, ResourceFormatLoader::CacheMode p_cache_mode, bool p_for_user = false);
	// Waits for the token's load and gives its resource.
	static Ref<Resource> complete_load(const Ref<LoadToken> &p_token, Error *r_error = nullptr);
	static Ref<Resource> await_load_token(const Ref<LoadToken> &p_token, Error *r_error = nullptr) { return complete_load(p_token, r_error); }
	// The worker-pool function of load tasks.
	static void perform_load_task(void *p_task);

	// "changed" of resources during a load off the main thread: recorded in
	// the load's task and made real once it is collected.
	static bool is_within_load();
	static void resource_changed_connect(Resource *p_source, const Callable &p_callable, uint32_t p_flags);
	static void resource_changed_disconnect(Resource *p_source, const Callable &p_callable);
	static void resource_changed_emit(Resource *p_source);

	// An object the enclosing load of the path will use as its main
	// resource, for a load that found itself in a cycle.
	static Ref<Resource> ensure_resource_ref_override_for_outer_load(const String &p_path, const String &p_res_type);
	static Ref<Resource> find_resource_ref_override(const String &p_path);

	// Shutdown: wakes every waiter, fails what starts later, drops tasks.
	static void clear_load_tasks();
	static bool is_clearing_load_tasks();
	static bool is_cleaning_up() { return is_clearing_load_tasks(); }

	// On (the default), a dependency that cannot be loaded fails the whole
	// load; off, references to it read as null and the hook below hears of it.
	static void set_abort_on_missing_resources(bool p_abort);
	static bool get_abort_on_missing_resources();
	typedef void (*DependencyErrorNotify)(const String &p_path, const String &p_dependency, const String &p_type);
	static void set_dependency_error_notify_func(DependencyErrorNotify p_func);
	// Calls the hook on the main thread: at once there, queued from others.
	static void report_dependency_error(const String &p_path, const String &p_dependency, const String &p_type);

	static void add_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader, bool p_at_front = false);
	static void remove_resource_format_loader(const Ref<ResourceFormatLoader> &p_format_loader);
	static int get_loader_count();

	// The resource path the loader keys loads and cache lookups by: a UID
	// text gives its registered path, a file-system path inside the project
	// its "res://" form, anything else goes under "res://", simplified.
	static String validate_local_path(const String &p_path);

	// Translation remap, "uid://" text, then a ".remap" file beside it.
	static String _path_remap(const String &p_path, bool *r_translation_remapped = nullptr);
	static String path_remap(const String &p_path) { return _path_remap(p_path); }
	// The file an import produced for the path, or the path itself; the
	// importer's loader installs the function.
	typedef String (*ImportRemapFunc)(const String &p_path);
	static ImportRemapFunc import_remap_func;
	static String imported_path_of(const String &p_path);
	static void read_translation_remaps();
	static void drop_translation_remaps();
	// Loads every translation-remapped resource again under the locale.
	static void reload_translation_remapped();

	static bool exists(const String &p_path, const String &p_type_hint = String());
	static String get_resource_type(const String &p_path);
	static int64_t get_resource_uid(const String &p_path);
	static void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false);
	static void get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes);
	static void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions);
	// Loadable names of a folder, sub-folders with "/", sorted.
	static Vector<String> list_directory(const String &p_directory);

	// Loaders defined by global script classes.
	static bool add_custom_resource_format_loader(const String &p_script_path);
	static void add_custom_loaders();
	static void remove_custom_loaders();
};
