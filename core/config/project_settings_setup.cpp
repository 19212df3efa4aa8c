// Where the project lives: virtual and file-system paths, resource packs,
// and the start-up search for the pack and the settings files.

#include "core/config/project_settings.h"

#include "core/io/compression.h"
#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/file_access_pack.h"
#include "core/io/resource_uid.h"
#include "core/os/os.h"
#include "core/string/char_utils.h"
#include "core/string/vformat.h"

String ProjectSettings::globalize_path(const String &p_path) const {
	if (p_path.begins_with("uid://")) {
		const ResourceUID *registry = ResourceUID::get_singleton();
		const ResourceUID::ID uid = ResourceUID::text_to_id(p_path);
		return registry != nullptr && registry->has_id(uid) ? globalize_path(registry->get_id_path(uid)) : String();
	}
	if (p_path.begins_with("res://")) {
		return resource_dir.is_empty() ? p_path.replace("res://", "") : p_path.replace("res:/", resource_dir);
	}
	if (p_path.begins_with("user://")) {
		const String data_dir = OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
		return data_dir.is_empty() ? p_path.replace("user://", "") : p_path.replace("user:/", data_dir);
	}
	return p_path;
}

static bool _has_scheme(const String &p_path) {
	const int64_t at = p_path.find("://");
	if (at < 1) {
		return false;
	}
	for (int64_t i = 0; i < at; i++) {
		if (!is_ascii_alphanumeric_char(p_path[i])) {
			return false;
		}
	}
	return true;
}

String ProjectSettings::localize_path(const String &p_path) const {
	const String path = p_path.simplify_path();
	if (resource_dir.is_empty() || (path.is_absolute_path() && !path.begins_with(resource_dir))) {
		return path;
	}
	if (_has_scheme(path)) {
		return path;
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	if (dir.is_valid() && dir->change_dir(path) == OK) {
		String current = dir->get_current_dir().replace("\\", "/");
		if (!current.ends_with("/")) {
			current += "/";
		}
		// Both sides end in "/", so a sibling folder whose name only begins
		// with the project folder's name stays outside.
		String root = resource_dir;
		if (!root.ends_with("/")) {
			root += "/";
		}
		if (!current.begins_with(root)) {
			return path;
		}
		return current.replace_first(root, "res://");
	}

	const int sep = path.rfind_char('/');
	if (sep == -1) {
		return "res://" + path;
	}
	const String parent = localize_path(path.substr(0, sep));
	if (parent.is_empty()) {
		return String();
	}
	return parent.ends_with("/") ? parent + path.substr(sep + 1) : parent + path.substr(sep);
}

bool ProjectSettings::_mount_pack(const String &p_pack, bool p_replace_files, uint64_t p_offset) {
	PackRegistry *packs = PackRegistry::get_singleton();
	if (packs == nullptr || packs->is_disabled() || p_pack == "res://") {
		return false;
	}
	if (!packs->mount_pack(p_pack, p_replace_files, p_offset)) {
		return false;
	}
	if (settings_loaded) {
		reload_global_class_list();
	}
	if (!using_pack) {
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		using_pack = true;
	}
	return true;
}

bool ProjectSettings::load_resource_pack(const String &p_pack, bool p_replace_files, int64_t p_offset) {
	PackRegistry *packs = PackRegistry::get_singleton();
	if (packs == nullptr || packs->is_disabled() || p_pack == "res://") {
		return false;
	}
	const String root = OS::get_singleton() ? OS::get_singleton()->get_resource_dir() : resource_dir;
	if (!using_pack && !root.is_empty()) {
		// The project directory joins the packs, so res:// keeps serving its
		// loose files once the pack file system takes over.
		packs->add_source(memnew(PackedSourceDirectory));
		packs->mount_pack("res://", false, 0);
		DirAccess::make_default<DirAccessPack>(DirAccess::ACCESS_RESOURCES);
		using_pack = true;
	}
	return _mount_pack(p_pack, p_replace_files, uint64_t(p_offset));
}

bool ProjectSettings::_override_disabled() const {
	return get_setting_with_override("application/config/disable_project_settings_override").booleanize();
}

// The part after the last separator, and that part cut before its last ".".
static String _file_name_of(const String &p_path) {
	const int slash = MAX(p_path.rfind_char('/'), p_path.rfind_char('\\'));
	return slash == -1 ? p_path : p_path.substr(slash + 1);
}

static String _base_name_of(const String &p_file) {
	const int dot = p_file.rfind_char('.');
	return dot == -1 ? p_file : p_file.substr(0, dot);
}

Error ProjectSettings::_setup(const String &p_path, const String &p_main_pack, bool p_ignore_override) {
	OS *os = OS::get_singleton();
	const String resource_root = os ? os->get_resource_dir() : String();
	if (!resource_root.is_empty()) {
		resource_dir = resource_root.replace("\\", "/");
		if (resource_dir.ends_with("/")) {
			resource_dir = resource_dir.substr(0, resource_dir.length() - 1);
		}
	}

	if (!p_main_pack.is_empty()) {
		const bool ok = _mount_pack(p_main_pack, false, 0);
		ERR_FAIL_COND_V_MSG(!ok, ERR_CANT_OPEN, vformat("Cannot open resource pack '%s'.", p_main_pack));
		const Error err = _load_settings_text_or_binary("res://project.vantor", "res://project.binary");
		if (err == OK && !p_ignore_override && !_override_disabled()) {
			_load_settings_text(p_main_pack.get_base_dir().path_join("override.cfg"));
		}
		return err;
	}

	const String exec_path = os ? os->get_executable_path().replace("\\", "/") : String();
	if (!exec_path.is_empty()) {
		const String exec_dir = exec_path.get_base_dir();
		const String file_name = _file_name_of(exec_path);
		const String base_name = _base_name_of(file_name);
		const String candidates[] = {
			exec_path,
			exec_dir.path_join(base_name + ".pck"),
			exec_dir.path_join(file_name + ".pck"),
			base_name + ".pck",
			file_name + ".pck",
		};
		for (const String &candidate : candidates) {
			if (!_mount_pack(candidate, false, 0)) {
				continue;
			}
			const Error err = _load_settings_text_or_binary("res://project.vantor", "res://project.binary");
			if (err == OK && !p_ignore_override && !_override_disabled()) {
				_load_settings_text("res://override.cfg");
				_load_settings_text(exec_dir.path_join("override.cfg"));
			}
			return err;
		}
	}

	if (os && !os->get_resource_dir().is_empty()) {
		const Error err = _load_settings_text_or_binary("res://project.vantor", "res://project.binary");
		if (err == OK && !p_ignore_override && !_override_disabled()) {
			_load_settings_text("res://override.cfg");
		}
		return err;
	}

	Ref<DirAccess> dir = DirAccess::create(DirAccess::ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V_MSG(dir.is_null(), ERR_CANT_CREATE, vformat("Cannot create DirAccess for path '%s'.", p_path));
	dir->change_dir(p_path);
	const String current = dir->get_current_dir().replace("\\", "/");
	resource_dir = current;
	const Error err = _load_settings_text_or_binary(current.path_join("project.vantor"), current.path_join("project.binary"));
	if (err == OK) {
		if (!p_ignore_override && !_override_disabled()) {
			_load_settings_text(current.path_join("override.cfg"));
		}
		if (resource_dir.ends_with("/")) {
			resource_dir = resource_dir.substr(0, resource_dir.length() - 1);
		}
	}
	return err;
}

Error ProjectSettings::setup(const String &p_path, const String &p_main_pack, bool p_upwards, bool p_ignore_override) {
	VN_UNUSED(p_upwards); // the project directory is never searched for upwards
	Error err = _setup(p_path, p_main_pack, p_ignore_override);
	if (err == OK && !p_ignore_override && !_override_disabled()) {
		const String custom_settings = get_setting_with_override("application/config/project_settings_override");
		if (!custom_settings.is_empty()) {
			_load_settings_text(custom_settings);
		}
	}

	data_dir_name = get_setting_with_override("application/config/use_hidden_project_data_directory").booleanize() ? "." + PROJECT_DATA_DIR_NAME_SUFFIX : PROJECT_DATA_DIR_NAME_SUFFIX;

	auto as_int = [this](const char *p_name) {
		const Variant value = get_setting_with_override(p_name);
		return value.get_type() == Variant::STRING ? int(String(value).to_int()) : int(int64_t(value));
	};
	Compression::zstd_long_distance_matching = get_setting_with_override("compression/formats/zstd/long_distance_matching").booleanize();
	Compression::zstd_level = as_int("compression/formats/zstd/compression_level");
	Compression::zstd_window_log_size = as_int("compression/formats/zstd/window_log_size");
	Compression::zlib_level = as_int("compression/formats/zlib/compression_level");
	Compression::gzip_level = as_int("compression/formats/gzip/compression_level");

	read_scene_group_cache();
	settings_loaded = err == OK;
	return err;
}

bool ProjectSettings::_load_resource_pack_bind(const String &p_pack, bool p_replace_files, int64_t p_offset) {
	return load_resource_pack(p_pack, p_replace_files, p_offset);
}
