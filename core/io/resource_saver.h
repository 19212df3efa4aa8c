#pragma once

// ResourceFormatSaver: what a resource file format implements so resources
// can be written in it. ResourceSaver: the list of format savers and the
// save through the first one that takes the resource and the path.

#include "core/io/resource.h"
#include "core/os/mutex.h"

class ResourceFormatSaver : public RefCounted {
	VNCLASS(ResourceFormatSaver, RefCounted);

protected:
	static void _bind_methods() {}

	VNVIRTUAL(_save, int(Ref<Resource>, String, uint32_t));
	VNVIRTUAL(_set_uid, int(String, int64_t));
	VNVIRTUAL_CONST(_recognize, bool(Ref<Resource>));
	VNVIRTUAL_CONST(_get_recognized_extensions, PackedStringArray(Ref<Resource>));
	VNVIRTUAL_CONST(_recognize_path, bool(Ref<Resource>, String));

public:
	virtual Error save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags = 0);
	// Changes the UID stored in a file that is already saved.
	virtual Error set_uid(const String &p_path, int64_t p_uid);
	virtual bool recognize(const Ref<Resource> &p_resource) const;
	// Appends extensions without the dot.
	virtual void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const;
	// By default: the path's extension is one of get_recognized_extensions,
	// ignoring case.
	virtual bool recognize_path(const Ref<Resource> &p_resource, const String &p_path) const;
};

class ResourceSaver {
public:
	static constexpr int MAX_SAVERS = 64;

	enum SaverFlags : uint32_t {
		FLAG_NONE = 0,
		FLAG_RELATIVE_PATHS = 1,
		FLAG_BUNDLE_RESOURCES = 2,
		FLAG_CHANGE_PATH = 4,
		FLAG_OMIT_EDITOR_PROPERTIES = 8,
		FLAG_SAVE_BIG_ENDIAN = 16,
		FLAG_COMPRESS = 32,
		FLAG_REPLACE_SUBRESOURCE_PATHS = 64,
	};

private:
	static Ref<ResourceFormatSaver> saver[MAX_SAVERS];
	static int saver_count;
	// Guards the list only; savers run outside it on a snapshot, so a saver
	// that changes the list while saving cannot deadlock or see it torn.
	static Mutex saver_mutex;

	static int _snapshot(Ref<ResourceFormatSaver> r_savers[MAX_SAVERS]);

public:
	static Error save(const Ref<Resource> &p_resource, const String &p_path = String(), uint32_t p_flags = FLAG_NONE);
	static Error set_uid(const String &p_path, int64_t p_uid);
	static void get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions);
	static void add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front = false);
	static void remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver);
	static int get_saver_count();

	// Script classes deriving from ResourceFormatSaver become savers.
	static void add_custom_savers();
	static void remove_custom_savers();

	// A file-system path inside the project as its "res://" form.
	static String localize_path(const String &p_path);
};
