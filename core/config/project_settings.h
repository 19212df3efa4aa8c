#pragma once

// The store of project settings: values by slash-separated name, each with
// its default and display order, plus the feature-tag overrides that let a
// setting take another value on some platforms ("name.tag"), the autoload
// and global-group registries fed by reserved name prefixes, the project's
// paths and packs, and the settings files.

#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/os/spin_lock.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class ProjectSettings : public Object {
	VNCLASS(ProjectSettings, Object);

public:
	// Orders from here up belong to settings that are not built in.
	static constexpr int32_t CUSTOM_ORDER_BASE = 65536;
	// Orders given to saved names the store does not hold.
	static constexpr int32_t NO_ORDER_BASE = 0x0FFFFFFF;
	// Format version of the text settings file.
	static constexpr int CONFIG_VERSION = 5;
	// Feature overrides kept per base name; a file that writes the same key
	// over and over must not grow the list without end.
	static constexpr int MAX_OVERRIDES_PER_BASE = 256;

	static const String PROJECT_DATA_DIR_NAME_SUFFIX; // "vantor"
	static const String EDITOR_SETTING_OVERRIDE_PREFIX; // "editor_overrides/"

	// Usage bits the property list reports for flagged settings.
	static constexpr uint32_t USAGE_RESTART_IF_CHANGED = 1 << 11;
	static constexpr uint32_t USAGE_EDITOR_BASIC_SETTING = 1 << 27;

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

	struct AutoloadInfo {
		StringName name;
		String path;
		bool is_global = false;
	};

	typedef HashMap<String, Variant> CustomMap;

	// One section of a saved file: its name and the sub-names in save order.
	struct SaveSection {
		String name;
		Vector<String> keys;
	};

	// The built-in input actions, in table order: action name to its default
	// events (Object Variants). The input action map installs it while it
	// exists; without it the defaults define no "input/" settings.
	typedef HashMap<String, Array> (*BuiltinActionsFunc)();
	static void set_builtin_actions_func(BuiltinActionsFunc p_func) { builtin_actions_func = p_func; }

private:
	static ProjectSettings *singleton;
	static BuiltinActionsFunc builtin_actions_func;

	mutable Mutex mutex;
	bool change_signal_pending = false;
	uint32_t settings_version = 1;
	HashMap<StringName, bool> changed_names; // used as a set
	int32_t next_custom_order = CUSTOM_ORDER_BASE;
	int32_t next_builtin_order = 0;
	uint64_t settings_file_time = 0;
	HashMap<StringName, SettingRecord> props;
	String resource_dir;
	HashMap<StringName, PropertyInfo> custom_property_info;
	bool using_pack = false;
	bool settings_loaded = false;
	HashMap<String, bool> custom_features; // used as a set
	HashMap<StringName, Vector<FeatureOverride>> overrides_by_base;
	Vector<String> hidden_prefixes;
	HashMap<StringName, AutoloadInfo> autoloads;
	HashMap<StringName, String> global_groups;
	HashMap<StringName, HashMap<StringName, bool>> scene_group_cache;
	Array global_class_list;
	bool class_list_cached = false;
	String data_dir_name;

	void _queue_change_signal(const StringName &p_name);
	void _emit_settings_changed();
	void _register_override(const StringName &p_name);
	void _register_defaults();

	// Settings files.
	void _convert_old_settings(int p_version);
	void _apply_feature_compatibility();
	Error _save_settings_text(const String &p_file, const Vector<SaveSection> &p_sections, const CustomMap &p_custom, const String &p_custom_features);
	Error _save_settings_binary(const String &p_file, const Vector<SaveSection> &p_sections, const CustomMap &p_custom, const String &p_custom_features);

	// Set-up.
	Error _setup(const String &p_path, const String &p_main_pack, bool p_ignore_override);
	bool _mount_pack(const String &p_pack, bool p_replace_files, uint64_t p_offset);
	bool _override_disabled() const;

	Error _save_custom_bind(const String &p_file);
	void _add_property_info_bind(const Dictionary &p_info);
	Variant _get_setting_with_override_and_custom_features_bind(const StringName &p_name, const Vector<String> &p_features) const;
	bool _load_resource_pack_bind(const String &p_pack, bool p_replace_files, int64_t p_offset);

protected:
	bool _set(const StringName &p_name, const Variant &p_value) override;
	bool _get(const StringName &p_name, Variant &r_ret) const override;
	void _get_property_list(List<PropertyInfo> *p_list) const override;
	bool _property_can_revert(const StringName &p_name) const;
	bool _property_get_revert(const StringName &p_name, Variant &r_property) const;
	static void _bind_methods();

public:
	static ProjectSettings *get_singleton() { return singleton; }

	bool has_setting(const String &p_var) const;
	void set_setting(const String &p_setting, const Variant &p_value);
	Variant get_setting(const String &p_setting, const Variant &p_default_value = Variant()) const;
	// The value chosen by the first override whose feature tag the platform has.
	Variant get_setting_with_override(const StringName &p_name) const;
	// The same, choosing by the given (lower-case) tags instead of the OS.
	Variant get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const;

	void set_initial_value(const String &p_name, const Variant &p_value);
	void set_restart_if_changed(const String &p_name, bool p_restart);
	void set_as_basic(const String &p_name, bool p_basic);
	void set_as_internal(const String &p_name, bool p_internal);
	void set_ignore_value_in_docs(const String &p_name, bool p_ignore);
	void set_builtin_order(const String &p_name);
	void set_order(const String &p_name, int p_order);
	int32_t get_order(const String &p_name) const;
	// Removes the record without counting a change.
	void clear(const String &p_name);

	void set_custom_property_info(const PropertyInfo &p_info);
	// Stores the info whether or not the setting exists yet.
	void store_custom_property_info(const PropertyInfo &p_info);
	bool get_custom_property_info(const StringName &p_name, PropertyInfo &r_info) const;
	void add_hidden_prefix(const String &p_prefix);

	// Autoloads and global groups.
	void add_autoload(const AutoloadInfo &p_autoload, bool p_front = false);
	void remove_autoload(const StringName &p_autoload);
	bool has_autoload(const StringName &p_autoload) const { return autoloads.has(p_autoload); }
	AutoloadInfo get_autoload(const StringName &p_name) const;
	const HashMap<StringName, AutoloadInfo> &get_autoload_list() const { return autoloads; }
	void resolve_autoload_paths();
	void add_global_group(const StringName &p_name, const String &p_description);
	void remove_global_group(const StringName &p_name);
	bool has_global_group(const StringName &p_name) const { return global_groups.has(p_name); }
	const HashMap<StringName, String> &get_global_groups_list() const { return global_groups; }

	Vector<String> get_changed_settings() const;
	bool check_changed_settings_in_group(const String &p_setting_prefix) const;

	bool has_custom_feature(const String &p_feature) const;
	Array get_global_class_list();
	void reload_global_class_list();
	void read_scene_group_cache();
	Vector<StringName> get_scene_groups(const StringName &p_scene_path) const;

	// Paths and packs.
	String get_resource_path() const { return resource_dir; }
	String get_resource_dir() const { return resource_dir; }
	void set_resource_path(const String &p_path) { resource_dir = p_path; }
	String get_data_folder_path() const { return "res://" + data_dir_name; }
	String get_data_dir_name() const { return data_dir_name; }
	bool is_using_pack() const { return using_pack; }
	bool is_settings_loaded() const { return settings_loaded; }
	uint64_t get_settings_file_time() const { return settings_file_time; }
	// A file-system path for res://, uid:// and user:// paths; others unchanged.
	String globalize_path(const String &p_path) const;
	// A res:// path for a file-system path inside the project; others unchanged.
	String localize_path(const String &p_path) const;
	bool load_resource_pack(const String &p_pack, bool p_replace_files = true, int64_t p_offset = 0);

	// The settings file readers; set-up picks the files.
	Error _load_settings_binary(const String &p_path);
	Error _load_settings_text(const String &p_path);
	Error _load_settings_text_or_binary(const String &p_text_path, const String &p_bin_path);

	Error setup(const String &p_path, const String &p_main_pack, bool p_upwards = false, bool p_ignore_override = false);
	Error save();
	Error save_custom(const String &p_path = "", const CustomMap &p_custom = CustomMap(), const Vector<String> &p_custom_features = Vector<String>(), bool p_merge_with_current = true);

	uint32_t get_version() const { return settings_version; }
	// The feature overrides registered for a base name, in writing order.
	Vector<FeatureOverride> get_feature_overrides(const StringName &p_base) const;

	ProjectSettings();
	~ProjectSettings() override;
};

// Creates the setting with its default when missing and records the default
// and flags; returns the current value, overrides applied.
Variant define_setting(const String &p_var, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);
// The same, then attaches the info (its name is the setting's).
Variant define_setting(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed = false, bool p_ignore_value_in_docs = false, bool p_basic = false, bool p_internal = false);

#define GLOBAL_DEF(m_var, m_value) define_setting(m_var, m_value)
#define GLOBAL_DEF_RST(m_var, m_value) define_setting(m_var, m_value, true)
#define GLOBAL_GET(m_var) ProjectSettings::get_singleton()->get_setting_with_override(m_var)

// A per-call-site copy of a setting, re-read only after the store changed.
#define GLOBAL_GET_CACHED(m_type, m_setting_name) ([]() -> m_type {                                 \
	static SpinLock cached_lock;                                                                     \
	static uint32_t cached_version = 0;                                                             \
	static m_type cached_value;                                                                     \
	const uint32_t current = ProjectSettings::get_singleton()->get_version();                       \
	cached_lock.lock();                                                                             \
	if (current != cached_version) {                                                                \
		cached_version = current;                                                                   \
		cached_value = ProjectSettings::get_singleton()->get_setting_with_override(m_setting_name); \
	}                                                                                               \
	const m_type result = cached_value;                                                             \
	cached_lock.unlock();                                                                           \
	return result;                                                                                  \
}())
