#pragma once

// The engine's binary resource format: a main resource, the built-in
// sub-resources it owns and references to resources in other files, in
// one file ("RSRC", or "RSCC" for the zstd-compressed container).
// ResourceReaderBinary reads one file; ResourceFormatLoaderBinary answers
// the loader's questions about such files; ResourceFormatSaverBinary writes
// them and rewrites their UIDs in place.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"
#include "core/templates/hash_map.h"

class ResourceReaderBinary {
public:
	// Nesting of arrays and dictionaries a file may use; deeper is corrupt.
	static constexpr int MAX_VALUE_DEPTH = 256;

private:
	bool translation_remapped = false;
	String local_path;
	String res_path;
	String type;
	Ref<Resource> resource;
	uint32_t ver_format = 0;
	Ref<FileAccess> f;
	// Length of the stream being read, asked once: a length query may cost
	// a system call, and every count read is checked against it.
	uint64_t stream_length = 0;
	uint64_t importmd_ofs = 0;
	int64_t uid = -1;
	Vector<char> str_buf;
	List<Ref<Resource>> resource_cache;
	Vector<StringName> string_map;
	bool using_named_scene_ids = false;
	bool using_uids = false;
	String script_class;
	bool use_sub_threads = false;
	float *progress = nullptr;

	struct ExtResource {
		String path;
		String type;
		int64_t uid = -1;
		// Started by load, before any record is read; null when it could
		// not start.
		Ref<ResourceLoader::LoadToken> load_token;
		// Filled at the first reference that waits for the load.
		Ref<Resource> resource;
		bool awaited = false;
	};
	Vector<ExtResource> external_resources;

	struct IntResource {
		String path;
		uint64_t offset = 0;
	};
	Vector<IntResource> internal_resources;
	HashMap<String, Ref<Resource>> internal_index_cache;

	Error error = OK;
	ResourceFormatLoader::CacheMode cache_mode = ResourceFormatLoader::CACHE_MODE_REUSE;
	ResourceFormatLoader::CacheMode cache_mode_for_external = ResourceFormatLoader::CACHE_MODE_REUSE;

	friend class ResourceFormatLoaderBinary;

	// Bytes between the read position and the end of the stream.
	uint64_t _remaining() const;
	// False (and the error set to corrupt) when p_count items of at least
	// p_item_size bytes cannot fit in what is left of the stream.
	bool _fits(uint64_t p_count, uint64_t p_item_size);
	Error _parse_variant(Variant &r_v, int p_depth);
	String _resolve_relative(const String &p_path) const;
	// Magic, byte order and versions, without reports; false when refused.
	bool _open_quietly(Ref<FileAccess> p_f);
	static void _convert_to_property_type(Object *p_object, const StringName &p_name, Variant &r_value);

public:
	HashMap<String, String> remaps;

	void set_local_path(const String &p_local_path) { local_path = p_local_path; }
	void set_res_path(const String &p_res_path) { res_path = p_res_path; }
	void set_translation_remapped(bool p_remapped) { translation_remapped = p_remapped; }
	void set_cache_modes(ResourceFormatLoader::CacheMode p_own, ResourceFormatLoader::CacheMode p_external) {
		cache_mode = p_own;
		cache_mode_for_external = p_external;
	}
	void set_use_sub_threads(bool p_use) { use_sub_threads = p_use; }
	void set_progress(float *r_progress) { progress = r_progress; }

	void open(Ref<FileAccess> p_f, bool p_no_resources = false, bool p_keep_uuid_paths = false);
	Error load();
	Error parse_variant(Variant &r_v) { return _parse_variant(r_v, 0); }
	String read_text_string();
	StringName read_name();

	String recognize_type(Ref<FileAccess> p_f);
	String recognize_script_class(Ref<FileAccess> p_f);
	void collect_dependencies(Ref<FileAccess> p_f, List<String> *p_dependencies, bool p_add_types);
	void collect_classes_used(Ref<FileAccess> p_f, HashMap<StringName, bool> *p_classes);

	Error get_error() const { return error; }
	Ref<Resource> get_resource() const { return resource; }
	String get_main_type() const { return type; }
	int64_t get_uid() const { return uid; }
	uint32_t get_format_version() const { return ver_format; }
	String get_script_class() const { return script_class; }
};

class ResourceFormatLoaderBinary : public ResourceFormatLoader {
	VNCLASS(ResourceFormatLoaderBinary, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override {
		VN_UNUSED(p_type);
		return true;
	}
	String get_resource_type(const String &p_path) const override;

	void get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes) override;
	String get_resource_script_class(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool reports_own_uids() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	Error rename_dependencies(const String &p_path, const HashMap<String, String> &p_map) override;
};

// One save: the tables the two passes fill and the writer reads.
class ResourceFormatSaverBinaryInstance {
	String local_path;
	String path;

	bool relative_paths = false;
	bool bundle_resources = false;
	bool skip_editor = false;
	bool big_endian = false;
	bool takeover_paths = false;
	// Resources are keyed by address; saved_resources and the external
	// list keep every one of them alive for the whole save.
	HashMap<Resource *, bool> resource_set;
	HashMap<Resource *, HashMap<StringName, Variant>> non_persistent_map;
	HashMap<StringName, int> string_map;
	Vector<StringName> strings;
	HashMap<Resource *, int> external_resources;
	Vector<Ref<Resource>> external_list;
	List<Ref<Resource>> saved_resources;

	struct Property {
		int name_idx = 0;
		Variant value;
	};
	struct ResourceData {
		String type;
		List<Property> properties;
	};

	void _find_resources(const Variant &p_variant, bool p_main = false, int p_depth = 0);
	int get_string_index(const String &p_string);

public:
	// Text string: byte count with the terminating zero, then the UTF-8
	// bytes and the zero; with p_bit_on_len the count has bit 31 set (an
	// inline name).
	static void store_text_string(Ref<FileAccess> p_f, const String &p_string, bool p_bit_on_len = false);
	Error save(const String &p_path, const Ref<Resource> &p_resource, uint32_t p_flags = 0);
	Error set_uid(const String &p_path, int64_t p_uid);
	static void write_variant(Ref<FileAccess> p_f, const Variant &p_property, const HashMap<Resource *, int> &p_resource_map, const HashMap<Resource *, int> &p_external_resources, const HashMap<StringName, int> &p_string_map, const String &p_target_path = String(), int p_depth = 0);
};

class ResourceFormatSaverBinary : public ResourceFormatSaver {
	VNCLASS(ResourceFormatSaverBinary, ResourceFormatSaver);

public:
	static inline ResourceFormatSaverBinary *singleton = nullptr;

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	Error set_uid(const String &p_path, int64_t p_uid) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;

	ResourceFormatSaverBinary();
	~ResourceFormatSaverBinary() override;
};

// One text string read straight from a file, bounded by its length.
String read_plain_string(Ref<FileAccess> &p_f);
// Copies everything from the read position to the end.
void copy_to_end(Ref<FileAccess> &p_from, Ref<FileAccess> &p_to);

// Puts a finished temporary file in the place of p_path; the old file stays
// until the new one is in place, and comes back when the move fails.
Error replace_file_with_temporary(const String &p_temp_path, const String &p_path);
