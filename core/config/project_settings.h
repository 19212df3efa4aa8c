#pragma once

// The store of project settings: values by slash-separated name, each with
// its default and display order, plus the feature-tag overrides that let a
// setting take another value on some platforms ("name.tag").

#include "core/os/mutex.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class ProjectSettings {
public:
	// Orders from here up belong to settings that are not built in.
	static constexpr int32_t CUSTOM_ORDER_BASE = 65536;

	struct SettingRecord {
		int32_t order = 0;
		bool basic = false;
		bool internal = false;
		Variant value;
		Variant initial_value;
		bool restart_if_changed = false;
	};

	struct FeatureOverride {
		StringName feature;
		StringName key; // full name of the override setting
	};

private:
	static ProjectSettings *singleton;

	mutable Mutex mutex;
	uint32_t settings_version = 1;
	int32_t next_custom_order = CUSTOM_ORDER_BASE;
	int32_t next_builtin_order = 0;
	HashMap<StringName, SettingRecord> props;
	String resource_dir;
	HashMap<String, bool> custom_features; // used as a set
	HashMap<StringName, Vector<FeatureOverride>> overrides_by_base;

	void _set(const StringName &p_name, const Variant &p_value);

public:
	static ProjectSettings *get_singleton() { return singleton; }

	bool has_setting(const String &p_var) const;
	void set_setting(const String &p_setting, const Variant &p_value);
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	// The value chosen by the first override whose feature tag the platform has.
	Variant get_setting_with_override(const StringName &p_name) const;

	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	void set_builtin_order(const String &p_name);
	int32_t get_order(const String &p_name) const;

	bool has_custom_feature(const String &p_feature) const;
	String get_resource_path() const { return resource_dir; }
	void set_resource_path(const String &p_path) { resource_dir = p_path; }
	// A file-system path for res://, uid:// and user:// paths; others unchanged.
	String globalize_path(const String &p_path) const;
	uint32_t get_version() const { return settings_version; }

	ProjectSettings();
	~ProjectSettings();
};

// Creates the setting with its default when missing and records the default
// and flags; returns the current value, overrides applied.
Variant define_setting(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
