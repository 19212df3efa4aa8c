#pragma once

// Imported assets: each source file has a "<source>.import" remap file
// naming the converted file the engine really loads. ResourceFormatImporter
// recognises imported paths by their remap files and loads the converted
// file in their place; ResourceFormatImporterSaver stores a UID into a
// remap file.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

class ResourceImporter : public RefCounted {
	VNCLASS(ResourceImporter, RefCounted);

protected:
	static void _bind_methods();

public:
	enum ImportOrder {
		IMPORT_ORDER_DEFAULT = 0,
		IMPORT_ORDER_SCENE = 100,
	};

	virtual String get_importer_identifier() const { return String(); }
	virtual void get_source_extensions(List<String> *p_extensions) const { VN_UNUSED(p_extensions); }
	// Extension of the converted file; empty when the importer writes none.
	virtual String get_output_extension() const { return String(); }
	virtual String get_produced_type() const { return String(); }
	virtual float get_selection_priority() const { return 1.0f; }
	virtual int get_sort_order() const { return IMPORT_ORDER_DEFAULT; }
};

// Deliberately without a class declaration of its own: it answers under its
// base's name, and scripts never see it as a class.
class ResourceFormatImporter : public ResourceFormatLoader {
public:
	struct ImportRemapRecord {
		String path;
		String type;
		String importer;
		String group_file;
		Variant metadata;
		int64_t uid = -1;
	};

private:
	static inline ResourceFormatImporter *singleton = nullptr;
	Vector<Ref<ResourceImporter>> importers;

	// Reads "<p_path>.import"; r_valid (when given) receives its validity.
	Error _get_path_and_type(const String &p_path, ImportRemapRecord &r_record, bool p_load_for_use, bool *r_valid = nullptr) const;

public:
	static ResourceFormatImporter *get_singleton() { return singleton; }

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_recognized_extensions_for_type(const String &p_type, List<String> *p_extensions) const override;
	bool recognize_path(const String &p_path, const String &p_for_type = String()) const override;
	bool handles_type(const String &p_type) const override {
		VN_UNUSED(p_type);
		return true;
	}
	String get_resource_type(const String &p_path) const override;

	bool exists(const String &p_path) const override;
	void get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes) override;
	int64_t get_resource_uid(const String &p_path) const override;
	bool reports_own_uids() const override { return true; }
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
	bool check_import_valid(const String &p_path) const override;
	bool has_import_remap(const String &p_path) const override { return recognize_path(p_path); }
	int get_import_sort_order(const String &p_path) const override;
	String get_import_group(const String &p_path) const override;
	Variant get_import_metadata(const String &p_path) const;

	String get_imported_file_path(const String &p_path) const;
	Ref<ResourceImporter> find_importer(const String &p_name) const;
	// Importers come from the editor; the list stays empty in a game.
	void add_importer(const Ref<ResourceImporter> &p_importer) { importers.push_back(p_importer); }
	void remove_importer(const Ref<ResourceImporter> &p_importer);

	ResourceFormatImporter();
	~ResourceFormatImporter() override;
};

class ResourceFormatImporterSaver : public ResourceFormatSaver {
	VNCLASS(ResourceFormatImporterSaver, ResourceFormatSaver);

public:
	Error set_uid(const String &p_path, int64_t p_uid) override;
};
