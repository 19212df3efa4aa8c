#include "core/config/project_settings.h"

#include "core/io/resource_uid.h"
#include "core/os/os.h"

ProjectSettings *ProjectSettings::singleton = nullptr;

void ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(mutex);
	if (p_value.get_type() == Variant::NIL) {
		props.erase(p_name);
		settings_version++;
		return;
	}

	const String name = p_name;
	if (name == "_custom_features") {
		// A list of tags, not a setting of its own.
		for (const String &feature : p_value.stringify().split(",")) {
			custom_features[feature] = true;
		}
		settings_version++;
		return;
	}

	if (name.find_char('.') != -1) {
		const Vector<String> pieces = name.split(".");
		Vector<FeatureOverride> &overrides = overrides_by_base[StringName(pieces[0])];
		for (int64_t i = 1; i < pieces.size(); i++) {
			overrides.push_back({StringName(pieces[i].strip_edges()), p_name});
		}
	}

	SettingRecord *record = props.getptr(p_name);
	if (record) {
		record->value = p_value;
	} else {
		SettingRecord created;
		created.order = next_custom_order++;
		created.value = p_value;
		props.insert(p_name, created);
	}
	settings_version++;
}

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexLock lock(mutex);
	return props.has(p_var);
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	_set(p_setting, p_value);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	MutexLock lock(mutex);
	const SettingRecord *record = props.getptr(p_setting);
	return record ? record->value : p_default_value;
}

Variant ProjectSettings::get_setting_with_override(const StringName &p_name) const {
	MutexLock lock(mutex);
	const Vector<FeatureOverride> *overrides = overrides_by_base.getptr(p_name);
	if (overrides) {
		OS *os = OS::get_singleton();
		for (const FeatureOverride &entry : *overrides) {
			const SettingRecord *record = props.getptr(entry.key);
			if (record && os && os->has_feature(entry.feature)) {
				return record->value;
			}
		}
	}
	const SettingRecord *record = props.getptr(p_name);
	if (!record) {
		WARN_PRINT("Property not found: '" + String(p_name) + "'.");
		return Variant();
	}
	return record->value;
}

#define SETTING_RECORD_OR_FAIL(m_record)            \
	SettingRecord *m_record = props.getptr(p_name); \
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	SETTING_RECORD_OR_FAIL(record);
	record->initial_value = p_value;
}

void ProjectSettings::set_restart_if_changed(const String &p_name, bool p_restart) {
	SETTING_RECORD_OR_FAIL(record);
	record->restart_if_changed = p_restart;
}

void ProjectSettings::set_as_basic(const String &p_name, bool p_basic) {
	SETTING_RECORD_OR_FAIL(record);
	record->basic = p_basic;
}

void ProjectSettings::set_as_internal(const String &p_name, bool p_internal) {
	SETTING_RECORD_OR_FAIL(record);
	record->internal = p_internal;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	// Only the documentation reads this flag; the check is kept for the report.
	VN_UNUSED(p_ignore);
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	SETTING_RECORD_OR_FAIL(record);
	if (record->order >= CUSTOM_ORDER_BASE) {
		record->order = next_builtin_order++;
	}
}

#undef SETTING_RECORD_OR_FAIL

int32_t ProjectSettings::get_order(const String &p_name) const {
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, "Request for nonexistent project setting: '" + p_name + "'.");
	return props.get(p_name).order;
}

bool ProjectSettings::has_custom_feature(const String &p_feature) const {
	return custom_features.has(p_feature);
}

ProjectSettings::ProjectSettings() {
	singleton = this;
	// The settings the OS reads to name the user data directory.
	define_setting("application/config/name", "", false, false, true);
	define_setting("application/config/use_custom_user_dir", false);
	define_setting("application/config/custom_user_dir_name", "");
}

ProjectSettings::~ProjectSettings() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

Variant define_setting(const String &p_var, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL_V(settings, p_default);
	if (!settings->has_setting(p_var)) {
		settings->set_setting(p_var, p_default);
	}
	const Variant ret = settings->get_setting_with_override(p_var);
	settings->set_initial_value(p_var, p_default);
	settings->set_builtin_order(p_var);
	settings->set_as_basic(p_var, p_basic);
	settings->set_restart_if_changed(p_var, p_restart_if_changed);
	settings->set_ignore_value_in_docs(p_var, p_ignore_value_in_docs);
	settings->set_as_internal(p_var, p_internal);
	return ret;
}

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
