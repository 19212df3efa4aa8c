#pragma once

// The resource loader of gettext catalogues: PO text files and compiled,
// little-endian MO files. The first four bytes choose the format, not the
// file name. Answers under its base's name: scripts never see it as a class.

#include "core/io/file_access.h"
#include "core/io/resource_loader.h"

class Translation;

class TranslationLoaderPO : public ResourceFormatLoader {
public:
	// A translation filled from the open file, or null with r_error set to
	// ERR_FILE_CORRUPT.
	static Ref<Resource> load_translation(Ref<FileAccess> p_f, Error *r_error = nullptr);

	Ref<Resource> load(const String &p_path, const String &p_original_path = String(), Error *r_error = nullptr, bool p_use_sub_threads = false, float *r_progress = nullptr, CacheMode p_cache_mode = CACHE_MODE_REUSE) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	bool handles_type(const String &p_type) const override { return p_type == "Translation"; }
	String get_resource_type(const String &p_path) const override;
	int64_t get_resource_uid(const String &p_path) const override {
		VN_UNUSED(p_path);
		return -1;
	}
	bool reports_own_uids() const override { return true; }
};
