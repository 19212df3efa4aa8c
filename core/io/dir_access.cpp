#include "core/io/dir_access.h"

#include "core/config/project_settings.h"
#include "core/io/file_access.h"
#include "core/os/os.h"
#include "core/templates/sort_array.h"

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {};

static thread_local Error thread_last_dir_open_error = OK;

// --- Creation and opening ---

Ref<DirAccess> DirAccess::create(AccessType p_access) {
	ERR_FAIL_INDEX_V(p_access, ACCESS_MAX, Ref<DirAccess>());
	if (create_func[p_access] == nullptr) {
		return Ref<DirAccess>();
	}
	Ref<DirAccess> da = create_func[p_access]();
	if (da.is_valid()) {
		da->_access_type = p_access;
		if (p_access == ACCESS_RESOURCES) {
			da->change_dir("res://");
		} else if (p_access == ACCESS_USERDATA) {
			da->change_dir("user://");
		}
	}
	return da;
}

Ref<DirAccess> DirAccess::create_for_path(const String &p_path) {
	if (p_path.begins_with("res://")) {
		return create(ACCESS_RESOURCES);
	}
	if (p_path.begins_with("user://")) {
		return create(ACCESS_USERDATA);
	}
	return create(ACCESS_FILESYSTEM);
}

Ref<DirAccess> DirAccess::open(const String &p_path, Error *r_error) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), nullptr, vformat("Cannot create DirAccess for path '%s'.", p_path));
	const Error err = da->change_dir(p_path);
	if (r_error) {
		*r_error = err;
	}
	if (err != OK) {
		return nullptr;
	}
	return da;
}

Ref<DirAccess> DirAccess::_open(const String &p_path) {
	Error err = OK;
	Ref<DirAccess> da = open(p_path, &err);
	thread_last_dir_open_error = err;
	if (err != OK) {
		return Ref<DirAccess>();
	}
	return da;
}

Error DirAccess::get_open_error() {
	return thread_last_dir_open_error;
}

// --- Paths ---

String DirAccess::get_root_prefix() const {
	switch (_access_type) {
	case ACCESS_RESOURCES:
		return "res://";
	case ACCESS_USERDATA:
		return "user://";
	default:
		return String();
	}
}

String DirAccess::get_root_dir() const {
	switch (_access_type) {
	case ACCESS_RESOURCES:
		return ProjectSettings::get_singleton() ? ProjectSettings::get_singleton()->get_resource_path() : String();
	case ACCESS_USERDATA:
		return OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
	default:
		return String();
	}
}

String DirAccess::fix_path(const String &p_path) const {
	switch (_access_type) {
	case ACCESS_RESOURCES: {
		if (ProjectSettings::get_singleton() && p_path.begins_with("res://")) {
			const String resource_path = ProjectSettings::get_singleton()->get_resource_path();
			return resource_path.is_empty() ? p_path.replace_first("res://", "") : p_path.replace_first("res:/", resource_path);
		}
	} break;
	case ACCESS_USERDATA: {
		if (p_path.begins_with("user://")) {
			const String data_dir = OS::get_singleton() ? OS::get_singleton()->get_user_data_dir() : String();
			return data_dir.is_empty() ? p_path.replace_first("user://", "") : p_path.replace_first("user:/", data_dir);
		}
	} break;
	default:
		break;
	}
	return p_path;
}

int DirAccess::get_current_drive() {
	const String path = get_current_dir().to_lower();
	for (int i = 0; i < get_drive_count(); i++) {
		if (path.begins_with(get_drive(i).to_lower())) {
			return i;
		}
	}
	return 0;
}

// --- Listing ---

String DirAccess::get_next() {
	String next = next_entry();
	while (!next.is_empty()) {
		const bool navigational = next == "." || next == "..";
		if ((include_navigational || !navigational) && (include_hidden || !current_is_hidden())) {
			return next;
		}
		next = next_entry();
	}
	return next;
}

PackedStringArray DirAccess::list_contents(bool p_directories) {
	PackedStringArray names;
	list_dir_begin();
	for (String name = get_next(); !name.is_empty(); name = get_next()) {
		if (current_is_dir() == p_directories) {
			names.push_back(name);
		}
	}
	SortArray<String> sorter;
	sorter.sort(names.ptrw(), names.size());
	return names;
}

static PackedStringArray _list_at(const String &p_path, bool p_directories) {
	Ref<DirAccess> da = DirAccess::open(p_path);
	ERR_FAIL_COND_V_MSG(da.is_null(), PackedStringArray(), vformat("Couldn't open directory at path \"%s\".", p_path));
	return da->list_contents(p_directories);
}

PackedStringArray DirAccess::get_files_at(const String &p_path) {
	return _list_at(p_path, false);
}

PackedStringArray DirAccess::get_directories_at(const String &p_path) {
	return _list_at(p_path, true);
}

// --- One-shot class functions ---

bool DirAccess::exists(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->change_dir(p_dir) == OK;
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	ERR_FAIL_COND_V(da.is_null(), false);
	return da->dir_exists(p_dir);
}

Error DirAccess::make_dir_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->make_dir(p_dir);
}

Error DirAccess::make_dir_recursive_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->make_dir_recursive(p_dir);
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->remove(p_path);
}

static String _globalize(const String &p_path) {
	const ProjectSettings *settings = ProjectSettings::get_singleton();
	return settings ? settings->globalize_path(p_path) : p_path;
}

Error DirAccess::copy_absolute(const String &p_from, const String &p_to, int p_chmod_flags) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->copy(_globalize(p_from), _globalize(p_to), p_chmod_flags);
}

Error DirAccess::rename_absolute(const String &p_from, const String &p_to) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->rename(_globalize(p_from), _globalize(p_to));
}

int DirAccess::get_filesystem_drive_count() {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(da.is_null(), 0);
	return da->get_drive_count();
}

String DirAccess::get_filesystem_drive_name(int p_idx) {
	Ref<DirAccess> da = create(ACCESS_FILESYSTEM);
	ERR_FAIL_COND_V(da.is_null(), String());
	return da->get_drive(p_idx);
}

// --- Recursive operations and copying ---

Error DirAccess::make_dir_recursive(const String &p_dir) {
	if (p_dir.is_empty()) {
		return OK;
	}

	String full_dir = p_dir.is_absolute_path() ? p_dir : get_current_dir().path_join(p_dir);
	full_dir = full_dir.replace("\\", "/");

	String base;
	if (full_dir.begins_with("res://")) {
		base = "res://";
	} else if (full_dir.begins_with("user://")) {
		base = "user://";
	} else if (full_dir.is_network_share_path()) {
		int pos = full_dir.find("/", 2);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		pos = full_dir.find("/", pos + 1);
		ERR_FAIL_COND_V(pos < 0, ERR_INVALID_PARAMETER);
		base = full_dir.substr(0, pos + 1);
	} else if (full_dir.begins_with("/")) {
		base = "/";
	} else if (full_dir.find(":/") != -1) {
		base = full_dir.substr(0, full_dir.find(":/") + 2);
	} else {
		ERR_FAIL_V(ERR_INVALID_PARAMETER);
	}

	const String rest = full_dir.replace_first(base, "").simplify_path();
	const Vector<String> subdirs = rest.is_empty() ? Vector<String>() : rest.split("/");

	String curpath = base;
	for (const String &dir : subdirs) {
		curpath = curpath.path_join(dir);
		const Error err = make_dir(curpath);
		if (err != OK && err != ERR_ALREADY_EXISTS) {
			ERR_FAIL_V_MSG(err, vformat("Could not create directory: '%s'.", curpath));
		}
	}
	return OK;
}

Error DirAccess::erase_contents() {
	Vector<String> dirs;
	Vector<String> files;
	list_dir_begin();
	for (String name = next_entry(); !name.is_empty(); name = next_entry()) {
		if (name == "." || name == "..") {
			continue;
		}
		// A link to a directory is removed as a link; its tree is left alone.
		if (current_is_dir() && !is_link(name)) {
			dirs.push_back(name);
		} else {
			files.push_back(name);
		}
	}
	list_dir_end();

	for (const String &dir : dirs) {
		Error err = change_dir(dir);
		if (err != OK) {
			return err;
		}
		err = erase_contents();
		if (err != OK) {
			change_dir("..");
			return err;
		}
		err = change_dir("..");
		if (err != OK) {
			return err;
		}
		err = remove(get_current_dir().path_join(dir));
		if (err != OK) {
			return err;
		}
	}
	for (const String &file : files) {
		const Error err = remove(get_current_dir().path_join(file));
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

static constexpr uint64_t COPY_BUFFER_LIMIT = 65536; // bytes

Error DirAccess::copy(const String &p_from, const String &p_to, int p_chmod_flags) {
	// Opening the destination truncates it, so the same file under another
	// spelling ("./a", "res://a" and its global path, a link the platform
	// recognises) must be refused as well as the same text.
	const bool same = p_from == p_to || _globalize(p_from).simplify_path() == _globalize(p_to).simplify_path() || is_equivalent(p_from, p_to);
	ERR_FAIL_COND_V_MSG(same, ERR_INVALID_PARAMETER, "Source and destination path are equal.");

	Error err = OK;
	{
		Ref<FileAccess> fsrc = FileAccess::open(p_from, FileAccess::READ, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_from));
		Ref<FileAccess> fdst = FileAccess::open(p_to, FileAccess::WRITE, &err);
		ERR_FAIL_COND_V_MSG(err != OK, err, vformat("Failed to open '%s'.", p_to));

		fsrc->seek_end(0);
		uint64_t remaining = fsrc->get_position();
		fsrc->seek(0);

		Vector<uint8_t> buffer;
		buffer.resize(int64_t(MIN(remaining, COPY_BUFFER_LIMIT)));
		while (remaining > 0) {
			if (fsrc->get_error() != OK) {
				err = fsrc->get_error();
				break;
			}
			if (fdst->get_error() != OK) {
				err = fdst->get_error();
				break;
			}
			const int64_t read = fsrc->get_buffer(buffer.ptrw(), uint64_t(buffer.size()));
			if (read <= 0) {
				err = FAILED;
				break;
			}
			// A write that fails must not end in a copy reported as whole.
			if (!fdst->store_buffer(buffer.ptr(), uint64_t(read))) {
				err = ERR_FILE_CANT_WRITE;
				break;
			}
			remaining -= uint64_t(read);
		}
	}

	if (err == OK && p_chmod_flags != -1) {
		err = FileAccess::set_unix_permissions(p_to, uint32_t(p_chmod_flags));
		// No Unix permissions on this platform is not a failure of the copy.
		if (err == ERR_UNAVAILABLE) {
			err = OK;
		}
	}
	return err;
}

// --- Temporary directories ---

static const char *const TEMP_DIR_ERROR = "Error while creating temporary directory";

Ref<DirAccess> DirAccess::create_temp(const String &p_prefix, bool p_keep) {
	if (!p_prefix.is_empty() && !p_prefix.is_valid_filename()) {
		thread_last_dir_open_error = ERR_FILE_BAD_PATH;
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" is not a valid prefix.", TEMP_DIR_ERROR, p_prefix));
	}

	Error err = OK;
	Ref<DirAccess> da = open(OS::get_singleton()->get_temp_dir(), &err);
	if (da.is_null()) {
		thread_last_dir_open_error = err == OK ? ERR_CANT_OPEN : err;
		return Ref<DirAccess>();
	}

	String name;
	for (uint32_t counter = 0;; counter++) {
		name = FileAccess::temp_name_stamp(counter);
		if (!p_prefix.is_empty()) {
			name = p_prefix + "-" + name;
		}
		if (!name.is_valid_filename()) {
			thread_last_dir_open_error = ERR_FILE_BAD_PATH;
			return Ref<DirAccess>();
		}
		if (!da->dir_exists(name)) {
			break;
		}
	}

	err = da->make_dir(name);
	if (err != OK) {
		thread_last_dir_open_error = err;
		ERR_FAIL_V_MSG(Ref<DirAccess>(), vformat("%s: \"%s\" couldn't create directory \"%s\".", TEMP_DIR_ERROR, da->get_current_dir(), name));
	}
	err = da->change_dir(name);
	if (err != OK) {
		thread_last_dir_open_error = err;
		return Ref<DirAccess>();
	}

	da->temp_dir = true;
	da->temp_keep = p_keep;
	da->temp_path = da->get_current_dir();
	thread_last_dir_open_error = OK;
	return da;
}

void DirAccess::remove_temp_dir() {
	if (!temp_dir || temp_keep || !exists(temp_path)) {
		return;
	}
	Ref<DirAccess> da = open(temp_path);
	if (da.is_null()) {
		return;
	}
	const Error err = da->erase_contents();
	da.unref();
	if (err == OK) {
		remove_absolute(temp_path);
	}
}

DirAccess::~DirAccess() {
	remove_temp_dir();
}
