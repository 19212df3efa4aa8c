#include "core/io/dir_access.h"

DirAccess::CreateFunc DirAccess::create_func[ACCESS_MAX] = {};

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

bool DirAccess::exists(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	return da.is_valid() && da->change_dir(p_dir) == OK;
}

bool DirAccess::dir_exists_absolute(const String &p_dir) {
	Ref<DirAccess> da = create_for_path(p_dir);
	ERR_FAIL_COND_V(da.is_null(), false);
	return da->dir_exists(p_dir);
}

Error DirAccess::remove_absolute(const String &p_path) {
	Ref<DirAccess> da = create_for_path(p_path);
	ERR_FAIL_COND_V(da.is_null(), ERR_UNAVAILABLE);
	return da->remove(p_path);
}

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
			ERR_FAIL_V_MSG(err, "Could not create directory: '" + curpath + "'.");
		}
	}
	return OK;
}
