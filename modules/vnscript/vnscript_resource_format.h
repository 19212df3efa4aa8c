#pragma once

// Script files as resources: source files ("vn") and binary token files
// ("vnc") load through the script cache, so a script loaded as a resource
// and one reached by another script's parse are the same object; scripts
// save back as source text.

#include "core/io/resource_loader.h"
#include "core/io/resource_saver.h"

class ResourceFormatLoaderVNScript : public ResourceFormatLoader {
	VNCLASS(ResourceFormatLoaderVNScript, ResourceFormatLoader);

public:
	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override;
	void get_classes_used(const String &p_path, HashMap<StringName, bool> *r_classes) override;
	String get_resource_type(const String &p_path) const override;
	void get_dependencies(const String &p_path, List<String> *p_dependencies, bool p_add_types = false) override;
};

class ResourceFormatSaverVNScript : public ResourceFormatSaver {
	VNCLASS(ResourceFormatSaverVNScript, ResourceFormatSaver);

public:
	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
