#pragma once

// Resource: the reference-counted, path-addressable base of everything the
// engine loads and saves (translations, textures, scenes, ...). Savers store
// each property marked for storage; the class answers the base file
// extension and the class name the savers write.
//
// ResourceCache maps paths to the live resources that hold them, so a path
// loaded twice gives the same object. The map holds no reference: a cached
// resource goes away with its last user.

#include "core/object/ref_counted.h"
#include "core/object/vnvirtual.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/rid.h"

class Node;
struct PropertyInfo;

class Resource : public RefCounted {
	VNCLASS(Resource, RefCounted);

public:
	enum DeepDuplicateMode {
		DEEP_DUPLICATE_NONE,
		DEEP_DUPLICATE_INTERNAL,
		DEEP_DUPLICATE_ALL,
		RESOURCE_DEEP_DUPLICATE_MAX,
	};

	struct DuplicationParams {
		bool deep = false;
		int subres_mode = RESOURCE_DEEP_DUPLICATE_MAX;
		Node *local_scene = nullptr;
	};

	// Source resource -> its copy, for one duplication. Both sides are held,
	// so nothing of the pass dies before it ends.
	struct RemapEntry {
		Ref<Resource> source;
		Ref<Resource> copy;
	};
	typedef HashMap<Resource *, RemapEntry> RemapTable;

private:
	friend class ResourceCache;

	String name;
	String path;
	String scene_unique_id;
	// 0: "changed" is emitted at once; 1: blocked; 2: blocked with an
	// emission pending.
	int32_t changed_block_state = 0;
	bool local_to_scene = false;
	Node *local_scene = nullptr;
	// Membership in the cache's translation-remapped list, under its lock.
	List<Resource *>::Element *remapped_element = nullptr;

	Ref<Resource> _duplicate_opening_pass(const DuplicationParams &p_params) const;
	// Scripts set a path without taking it over.
	void _set_path(const String &p_path);

protected:
	static void _bind_methods();

	// Optional hooks a script or extension class may supply.
	VNVIRTUAL_CONST(_set_path_cache, void(const String &));
	VNVIRTUAL(_reset_state, void());
	VNVIRTUAL(_setup_local_to_scene, void());
	VNVIRTUAL_CONST(_get_rid, RID());

	void block_changed();
	void unblock_changed();

public:
	// Extension of the engine's own text and binary forms of the class.
	virtual String get_base_extension() const { return "res"; }
	// The same as a class-wide value with the class that declares it, for
	// the class database's registration step; a class that declares its
	// own uses RES_BASE_EXTENSION.
	static const char *_resource_base_extension_static() { return "res"; }
	static const VNType *_resource_base_extension_type_static() { return get_type_record_static(); }
	// Class name the savers write; a class stored under another class's
	// name answers that one.
	virtual String get_save_class() const { return get_class(); }

	virtual void on_path_changed() {}
	virtual void reset_for_local_scene() {}
	// The copy step of a duplication; needs an open pass on the thread.
	virtual Ref<Resource> _duplicate(const DuplicationParams &p_params) const;
	virtual bool editor_can_reload_from_file() { return true; }
	virtual void reset_state();
	virtual Error copy_from(const Ref<Resource> &p_resource);
	// Loads the file of the path again and copies its content in; the
	// object, its path and its cache entry stay.
	virtual void reload_from_disk();
	// Registers the resource in the cache under the path; p_take_over takes
	// the path from a live resource that holds it.
	virtual void set_path(const String &p_path, bool p_take_over = false);
	// Sets the path without touching the cache.
	virtual void set_path_cache(const String &p_path);
	virtual void setup_local_to_scene();
	virtual RID get_rid() const;

	void take_over_path(const String &p_path) { set_path(p_path, true); }
	String get_path() const { return path; }
	void set_name(const String &p_name);
	String get_name() const { return name; }
	// Empty, "::" inside or "local://" first: stored inside another file.
	bool is_built_in() const;

	static String generate_scene_unique_id();
	// Seeds the calling thread's id generator; a save seeds it from its path
	// so saving the same resources to one path gives the same ids. 0 leaves
	// it unseeded: the next id seeds it from the clock.
	static void seed_unique_id_generator(uint32_t p_seed);
	void set_scene_unique_id(const String &p_id);
	String get_scene_unique_id() const { return scene_unique_id; }

	void set_local_to_scene(bool p_enable) { local_to_scene = p_enable; }
	bool is_local_to_scene() const { return local_to_scene; }
	Node *get_local_scene() const { return local_scene; }

	// Kept for savers that ask; resources remember no ids for referrers.
	void set_id_for_path(const String &p_referrer_path, const String &p_id) {
		VN_UNUSED(p_referrer_path);
		VN_UNUSED(p_id);
	}
	String get_id_for_path(const String &p_referrer_path) const {
		VN_UNUSED(p_referrer_path);
		return String();
	}

	void emit_changed();
	void connect_changed(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect_changed(const Callable &p_callable);

	void set_translation_remapped(bool p_remapped);
	bool is_translation_remapped() const;

	String class_to_string() const override;

	// --- Duplication ---
	Ref<Resource> duplicate(bool p_deep = false) const;
	Ref<Resource> duplicate_deep(int p_deep_subresources_mode = DEEP_DUPLICATE_INTERNAL) const;
	// One property value copied as the parameters and the property's usage
	// say.
	static Variant duplicate_value(const Variant &p_value, const DuplicationParams &p_params, uint32_t p_usage);
	// Adds the resources a value refers to, each once, in the order met.
	static void collect_sub_resources(const Variant &p_value, Vector<Ref<Resource>> &r_resources);
	// A copy for one scene instance: local-to-scene sub-resources copied.
	Ref<Resource> duplicate_for_scene(Node *p_scene, RemapTable &r_table) const;
	// Adopts this resource and its local-to-scene sub-resources for a scene
	// without copying; each enters the table mapped to itself.
	void configure_for_scene(Node *p_scene, RemapTable &r_table);

	// Variant duplication of a resource value: at depth 0 an ordinary
	// duplication; deeper, one copy per resource for the whole duplication,
	// until the container that started it ends the pass.
	Ref<Resource> duplicate_from_variant(bool p_deep, int p_deep_subresources_mode, int p_recursion_count) const;
	// Ends a pass that duplicate_from_variant opened; nothing otherwise.
	static void teardown_duplicate_from_variant();
	static void end_duplicate_from_variant() { teardown_duplicate_from_variant(); }

	Resource();
	~Resource() override;
};

class ResourceCache {
	friend class Resource;
	friend class ResourceLoader;

	static Mutex lock;
	static HashMap<String, Resource *> resources;
	// Resources loaded through a translation remap, newest first.
	static List<Resource *> translation_remapped_resources;

	// Under the lock: the live resource of the path, dropping an entry whose
	// resource is already dying.
	static Resource *_get_live(const String &p_path);

public:
	// For the loader, atomically: the live resource cached under the path,
	// or, when there is none, the resource registered there (null
	// returned). Its on_path_changed runs after the lock is released.
	static Ref<Resource> _register_or_get(Resource *p_resource, const String &p_path);

	static Ref<Resource> get_ref(const String &p_path);
	static bool has(const String &p_path);
	static int get_cached_count();
	// At exit: reports what is still cached and forgets it.
	static void clear();
};

// A resource class's own base extension: the class-wide value the
// registration records and the virtual one savers ask for.
#define RES_BASE_EXTENSION(m_ext)                                 \
public:                                                           \
	static const char *_resource_base_extension_static() {        \
		return m_ext;                                             \
	}                                                             \
	static const VNType *_resource_base_extension_type_static() { \
		return get_type_record_static();                          \
	}                                                             \
	virtual String get_base_extension() const override {          \
		return m_ext;                                             \
	}                                                             \
                                                                  \
private:
