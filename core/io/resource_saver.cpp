#include "core/io/resource_saver.h"

#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"

Ref<ResourceFormatSaver> ResourceSaver::saver[ResourceSaver::MAX_SAVERS];
int ResourceSaver::saver_count = 0;
Mutex ResourceSaver::saver_mutex;

// --- Format saver defaults, after the script and extension hooks ---

Error ResourceFormatSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	int ret = ERR_METHOD_NOT_FOUND;
	_vnvirtual__save_call(p_resource, p_path, p_flags, ret);
	return Error(ret);
}

Error ResourceFormatSaver::set_uid(const String &p_path, int64_t p_uid) {
	int ret = ERR_FILE_UNRECOGNIZED;
	_vnvirtual__set_uid_call(p_path, p_uid, ret);
	return Error(ret);
}

bool ResourceFormatSaver::recognize(const Ref<Resource> &p_resource) const {
	bool ret = false;
	_vnvirtual__recognize_call(p_resource, ret);
	return ret;
}

void ResourceFormatSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) const {
	PackedStringArray ret;
	if (_vnvirtual__get_recognized_extensions_call(p_resource, ret)) {
		for (const String &E : ret) {
			p_extensions->push_back(E);
		}
	}
}

bool ResourceFormatSaver::recognize_path(const Ref<Resource> &p_resource, const String &p_path) const {
	bool ret = false;
	if (_vnvirtual__recognize_path_call(p_resource, p_path, ret)) {
		return ret;
	}
	// The dot must lie in the file name, not in a folder name.
	const int dot = p_path.rfind(".");
	if (dot < 0 || dot < p_path.rfind("/") || dot < p_path.rfind("\\")) {
		return false;
	}
	const String extension = p_path.substr(dot + 1);
	List<String> extensions;
	get_recognized_extensions(p_resource, &extensions);
	for (const String &E : extensions) {
		if (E.nocasecmp_to(extension) == 0) {
			return true;
		}
	}
	return false;
}

// --- Registry ---

int ResourceSaver::_snapshot(Ref<ResourceFormatSaver> r_savers[MAX_SAVERS]) {
	MutexLock lock(saver_mutex);
	for (int i = 0; i < saver_count; i++) {
		r_savers[i] = saver[i];
	}
	return saver_count;
}

String ResourceSaver::localize_path(const String &p_path) {
	return ResourceLoader::validate_local_path(p_path);
}

Error ResourceSaver::save(const Ref<Resource> &p_resource, const String &p_path, uint32_t p_flags) {
	const Ref<Resource> &rp_resource = p_resource;
	ERR_FAIL_NULL_V_MSG(rp_resource, ERR_INVALID_PARAMETER, vformat("Can't save empty resource to path '%s'.", p_path));
	String path = p_path;
	if (path.is_empty()) {
		path = p_resource->get_path();
	}
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't save resource to empty path. Provide non-empty path or a Resource with non-empty resource_path.");

	Ref<ResourceFormatSaver> savers[MAX_SAVERS];
	const int count = _snapshot(savers);
	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < count; i++) {
		if (!savers[i]->recognize(p_resource) || !savers[i]->recognize_path(p_resource, path)) {
			continue;
		}
		const String old_path = p_resource->get_path();
		const bool change_path = (p_flags & FLAG_CHANGE_PATH) != 0;
		if (change_path) {
			// The saver sees the resource at its new place.
			p_resource->set_path(localize_path(path));
		}
		err = savers[i]->save(p_resource, path, p_flags);
		if (change_path) {
			// Also after a failure: a failed save must not leave the
			// resource cached under a path whose file was never written.
			p_resource->set_path(old_path);
		}
		if (err == OK) {
			return OK;
		}
	}
	return err;
}

Error ResourceSaver::set_uid(const String &p_path, int64_t p_uid) {
	const String path = p_path;
	ERR_FAIL_COND_V_MSG(path.is_empty(), ERR_INVALID_PARAMETER, "Can't update UID to empty path. Provide non-empty path.");
	Ref<ResourceFormatSaver> savers[MAX_SAVERS];
	const int count = _snapshot(savers);
	Error err = ERR_FILE_UNRECOGNIZED;
	for (int i = 0; i < count; i++) {
		err = savers[i]->set_uid(p_path, p_uid);
		if (err == OK) {
			break;
		}
	}
	return err;
}

void ResourceSaver::get_recognized_extensions(const Ref<Resource> &p_resource, List<String> *p_extensions) {
	ERR_FAIL_COND_MSG(p_resource.is_null(), "It's not a reference to a valid Resource object.");
	Ref<ResourceFormatSaver> savers[MAX_SAVERS];
	const int count = _snapshot(savers);
	for (int i = 0; i < count; i++) {
		savers[i]->get_recognized_extensions(p_resource, p_extensions);
	}
}

void ResourceSaver::add_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver, bool p_at_front) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	MutexLock lock(saver_mutex);
	ERR_FAIL_COND(saver_count >= MAX_SAVERS);
	if (p_at_front) {
		for (int i = saver_count; i > 0; i--) {
			saver[i] = saver[i - 1];
		}
		saver[0] = p_format_saver;
	} else {
		saver[saver_count] = p_format_saver;
	}
	saver_count++;
}

void ResourceSaver::remove_resource_format_saver(const Ref<ResourceFormatSaver> &p_format_saver) {
	ERR_FAIL_COND_MSG(p_format_saver.is_null(), "It's not a reference to a valid ResourceFormatSaver object.");
	MutexLock lock(saver_mutex);
	int i = 0;
	while (i < saver_count && saver[i] != p_format_saver) {
		i++;
	}
	ERR_FAIL_COND(i >= saver_count);
	for (; i < saver_count - 1; i++) {
		saver[i] = saver[i + 1];
	}
	saver[saver_count - 1].unref();
	saver_count--;
}

int ResourceSaver::get_saver_count() {
	MutexLock lock(saver_mutex);
	return saver_count;
}

namespace {

// One script saver class: loaded, checked and added; false when skipped.
bool add_custom_saver(const String &p_path) {
	const Ref<Resource> res = ResourceLoader::load(p_path);
	ERR_FAIL_COND_V(res.is_null(), false);
	ERR_FAIL_COND_V(!res->is_class("Script"), false);
	const Ref<Script> s(Object::cast_to<Script>(res.ptr()));
	const StringName ibt = s->get_instance_base_type();
	const bool valid_type = ClassDB::is_parent_class(ibt, ResourceFormatSaver::get_class_static());
	ERR_FAIL_COND_V_MSG(!valid_type, false, vformat("Failed to add a custom resource saver, script '%s' does not inherit 'ResourceFormatSaver'.", p_path));
	Object *obj = ClassDB::instantiate(ibt);
	ResourceFormatSaver *format_saver = Object::cast_to<ResourceFormatSaver>(obj);
	if (obj && !format_saver) {
		memdelete(obj);
	}
	ERR_FAIL_NULL_V_MSG(format_saver, false, vformat("Failed to add a custom resource saver, cannot instantiate '%s'.", ibt));
	Ref<ResourceFormatSaver> custom(format_saver);
	custom->set_script(s);
	ResourceSaver::add_resource_format_saver(custom);
	return true;
}

} // namespace

void ResourceSaver::add_custom_savers() {
	const StringName custom_saver_base_class = ResourceFormatSaver::get_class_static();
	LocalVector<StringName> global_classes;
	ScriptServer::get_global_class_list(global_classes);
	for (const StringName &class_name : global_classes) {
		if (ScriptServer::get_global_class_native_base(class_name) != custom_saver_base_class) {
			continue;
		}
		const String path = ScriptServer::get_global_class_path(class_name);
		bool present = false;
		{
			MutexLock lock(saver_mutex);
			for (int i = 0; i < saver_count && !present; i++) {
				const ScriptInstance *instance = saver[i]->get_script_instance();
				present = instance && instance->get_script().is_valid() && instance->get_script()->get_path() == path;
			}
		}
		if (present) {
			continue;
		}
		add_custom_saver(path);
	}
}

void ResourceSaver::remove_custom_savers() {
	Vector<Ref<ResourceFormatSaver>> custom;
	{
		MutexLock lock(saver_mutex);
		for (int i = 0; i < saver_count; i++) {
			if (saver[i]->get_script_instance()) {
				custom.push_back(saver[i]);
			}
		}
	}
	for (const Ref<ResourceFormatSaver> &S : custom) {
		remove_resource_format_saver(S);
	}
}
