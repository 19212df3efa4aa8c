#include "core/io/file_access.h"

#include "core/config/project_settings.h"
#include "core/io/dir_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/os/mutex.h"
#include "core/os/os.h"

#include <cstdio>
#include <cstring>

FileAccess::CreateFunc FileAccess::create_func[ACCESS_MAX] = {};
bool FileAccess::save_and_swap = false;

// --- Creation and opening ---

Ref<FileAccess> FileAccess::create(AccessType p_access) {
	ERR_FAIL_UNSIGNED_INDEX_V(uint32_t(p_access), uint32_t(ACCESS_MAX), Ref<FileAccess>());
	ERR_FAIL_NULL_V(create_func[p_access], Ref<FileAccess>());
	Ref<FileAccess> fa = create_func[p_access]();
	if (fa.is_valid()) {
		fa->_set_access_type(p_access);
	}
	return fa;
}

Ref<FileAccess> FileAccess::create_for_path(const String &p_path) {
	AccessType kind = ACCESS_FILESYSTEM;
	if (p_path.begins_with("res://") || p_path.begins_with("uid://")) {
		kind = ACCESS_RESOURCES;
	} else if (p_path.begins_with("user://")) {
		kind = ACCESS_USERDATA;
	} else if (p_path.begins_with("pipe://")) {
		kind = ACCESS_PIPE;
	}
	return create(kind);
}

void FileAccess::_set_access_type(AccessType p_access) {
	access_type = p_access;
}

// Puts p_dir in place of every p_prefix ("res:/" and "user:/", so the second
// slash stays as the separator); with no directory the path is left relative.
// Refuses a path that climbs above its root.
static String _translate_root(const String &p_path, const String &p_prefix, const String &p_dir) {
	const String rest = p_path.substr(p_prefix.length()).simplify_path();
	ERR_FAIL_COND_V_MSG(rest == ".." || rest.begins_with("../"), String(), vformat("Path '%s' leads outside its root directory.", p_path));
	return p_dir.is_empty() ? p_path.replace(p_prefix, "") : p_path.replace(p_prefix.substr(0, p_prefix.length() - 1), p_dir);
}

String FileAccess::fix_path(const String &p_path) const {
	String r_path = p_path.replace("\\", "/");

	switch (access_type) {
	case ACCESS_RESOURCES: {
		const ProjectSettings *settings = ProjectSettings::get_singleton();
		if (settings == nullptr) {
			return r_path;
		}
		if (r_path.begins_with("uid://")) {
			const ResourceUID::ID uid = ResourceUID::text_to_id(r_path);
			const ResourceUID *registry = ResourceUID::get_singleton();
			r_path = registry != nullptr && registry->has_id(uid) ? registry->get_id_path(uid) : String();
		}
		if (r_path.begins_with("res://")) {
			return _translate_root(r_path, "res://", settings->get_resource_path());
		}
	} break;
	case ACCESS_USERDATA: {
		if (r_path.begins_with("user://")) {
			return _translate_root(r_path, "user://", OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String());
		}
	} break;
	default:
		break;
	}
	return r_path;
}

Ref<FileAccess> FileAccess::open(const String &p_path, int p_mode_flags, Error *r_error) {
	if (!(p_mode_flags & (WRITE | SKIP_PACK))) {
		const PackRegistry *packs = PackRegistry::get_singleton();
		if (packs != nullptr && !packs->is_disabled()) {
			Ref<FileAccess> packed = packs->try_open_path(p_path);
			if (packed.is_valid()) {
				if (r_error) {
					*r_error = OK;
				}
				return packed;
			}
		}
	}
	Ref<FileAccess> fa = create_for_path(p_path);
	if (fa.is_null()) {
		if (r_error) {
			*r_error = ERR_CANT_CREATE;
		}
		return Ref<FileAccess>();
	}
	const Error err = fa->open_internal(p_path, p_mode_flags & ~SKIP_PACK);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return Ref<FileAccess>();
	}
	return fa;
}

Error FileAccess::reopen(const String &p_path, int p_mode_flags) {
	return open_internal(p_path, p_mode_flags);
}

bool FileAccess::file_exists(const String &p_name) {
	const PackRegistry *packs = PackRegistry::get_singleton();
	if (packs != nullptr && !packs->is_disabled() && packs->has_path(p_name)) {
		return true;
	}
	Ref<FileAccess> fa = create_for_path(p_name);
	return fa.is_valid() && fa->_file_exists(p_name);
}

String FileAccess::temp_name_stamp(uint32_t p_counter) {
	const OS *os = OS::get_singleton();
	const OS::DateTime dt = os->get_datetime(false);
	char text[64];
	snprintf(text, sizeof(text), "%04lld-%02d-%02dT%02d:%02d:%02d", (long long)dt.year, int(dt.month), int(dt.day), int(dt.hour), int(dt.minute), int(dt.second));
	String stamp = String(text).remove_chars("-T:") + String::num_uint64(os->get_ticks_usec());
	if (p_counter > 0) {
		stamp += String::num_uint64(p_counter);
	}
	return stamp;
}

static const char *const TEMP_FILE_ERROR = "Error while creating temporary file";

Ref<FileAccess> FileAccess::create_temp(int p_mode_flags, const String &p_prefix, const String &p_extension, bool p_keep, Error *r_error) {
	ERR_FAIL_NULL_V(r_error, Ref<FileAccess>());
	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		*r_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: \"%s\" is not a valid prefix.", TEMP_FILE_ERROR, p_prefix));
	}
	if (!p_extension.is_empty() && !p_extension.is_valid_filename()) {
		*r_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: \"%s\" is not a valid extension.", TEMP_FILE_ERROR, p_extension));
	}

	const OS *os = OS::get_singleton();
	ERR_FAIL_NULL_V(os, Ref<FileAccess>());
	const String temp_dir = os->get_temp_dir();
	const String extension = p_extension.begins_with(".") ? p_extension.substr(1) : p_extension;
	String path;
	Error err = OK;
	{
		// Choosing a free name and creating the file is one step, so two
		// calls at the same tick never end up sharing a file.
		static BinaryMutex naming;
		MutexLock lock(naming);
		for (uint32_t counter = 0;; counter++) {
			String name = temp_name_stamp(counter);
			if (!p_prefix.is_empty()) {
				name = p_prefix + "-" + name;
			}
			if (!extension.is_empty()) {
				name += "." + extension;
			}
			path = temp_dir.path_join(name);
			if (!DirAccess::exists(path) && !file_exists(path)) {
				break;
			}
		}
		Ref<FileAccess> created = create_for_path(path);
		err = created.is_valid() ? created->open_internal(path, WRITE) : ERR_CANT_CREATE;
		if (err != OK) {
			*r_error = err;
			ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: could not create \"%s\".", TEMP_FILE_ERROR, path));
		}
		created->flush();
	}

	Ref<FileAccess> fa = open(path, p_mode_flags, &err);
	if (err != OK || fa.is_null()) {
		*r_error = err != OK ? err : ERR_CANT_OPEN;
		ERR_FAIL_V_MSG(Ref<FileAccess>(), vformat("%s: could not open \"%s\".", TEMP_FILE_ERROR, path));
	}
	fa->temp_file = true;
	fa->temp_keep = p_keep;
	fa->temp_path = fa->get_path_absolute();
	*r_error = OK;
	return fa;
}

FileAccess::~FileAccess() {
	if (temp_file && !temp_keep && file_exists(temp_path)) {
		DirAccess::remove_absolute(temp_path);
	}
}

// --- Extended attributes: none unless the implementation has them ---

PackedByteArray FileAccess::_get_extended_attribute(const String &, const String &) {
	return PackedByteArray();
}

Error FileAccess::_set_extended_attribute(const String &, const String &, const PackedByteArray &) {
	return ERR_UNAVAILABLE;
}

Error FileAccess::_remove_extended_attribute(const String &, const String &) {
	return ERR_UNAVAILABLE;
}

PackedStringArray FileAccess::_get_extended_attributes_list(const String &) {
	return PackedStringArray();
}
