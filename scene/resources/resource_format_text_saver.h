#pragma once

// Writes text scenes (.tscn) and text resources (.tres): the header, the
// external resources, the internal resources in dependency order, then the
// main resource's properties or the scene's node, connection and editable
// sections.

#include "core/io/resource_saver.h"

class ResourceFormatSaverText : public ResourceFormatSaver {
	VNCLASS(ResourceFormatSaverText, ResourceFormatSaver);

public:
	// The whole file as text; empty with r_error set on failure.
	static String write_text(const Ref<Resource> &p_resource, const String &p_path, Error *r_error = nullptr);

	Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0) override;
	bool recognize(const Ref<Resource> &p_resource) const override;
	void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const override;
};
