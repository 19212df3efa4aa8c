#include "core/config/project_settings.h"

#include "core/io/config_file.h"
#include "core/io/resource_uid.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/script_language.h"
#include "core/os/os.h"
#include "core/string/vformat.h"

#include <map>

ProjectSettings *ProjectSettings::singleton = nullptr;

const String ProjectSettings::PROJECT_DATA_DIR_NAME_SUFFIX = "vantor";
const String ProjectSettings::EDITOR_SETTING_OVERRIDE_PREFIX = "editor_overrides/";

// The name between the first "/" and the next one (or the end).
static String _name_slice(const String &p_name) {
	return p_name.get_slicec('/', 1);
}

void ProjectSettings::_register_override(const StringName &p_name) {
	const String name = p_name;
	const Vector<String> pieces = name.split(".");
	Vector<FeatureOverride> &overrides = overrides_by_base[StringName(pieces[0])];
	for (int64_t i = 1; i < pieces.size(); i++) {
		const StringName feature = pieces[i].strip_edges();
		// Writing the same key again must not grow the list: the pair is
		// already there and keeps its place, which is what first-written-wins
		// needs anyway.
		bool known = false;
		for (const FeatureOverride &entry : overrides) {
			if (entry.feature == feature && entry.key == p_name) {
				known = true;
				break;
			}
		}
		if (known) {
			continue;
		}
		ERR_FAIL_COND_MSG(overrides.size() >= MAX_OVERRIDES_PER_BASE, vformat("Too many feature overrides of project setting '%s'.", pieces[0]));
		overrides.push_back({ feature, p_name });
	}
}

bool ProjectSettings::_set(const StringName &p_name, const Variant &p_value) {
	MutexLock lock(mutex);
	const String name = p_name;

	if (p_value.get_type() == Variant::NIL) {
		props.erase(p_name);
		if (name.begins_with("autoload/")) {
			const StringName slice = _name_slice(name);
			if (autoloads.has(slice)) {
				remove_autoload(slice);
			}
		} else if (name.begins_with("global_group/")) {
			const StringName slice = _name_slice(name);
			if (global_groups.has(slice)) {
				remove_global_group(slice);
			}
		}
	} else {
		const SettingRecord *existing = props.getptr(p_name);
		if (existing && existing->value.hash_compare(p_value)) {
			return true;
		}

		if (name == "_custom_features") {
			// A list of tags, not a setting of its own.
			for (const String &feature : p_value.stringify().split(",")) {
				custom_features[feature] = true;
			}
			settings_version++;
			_queue_change_signal(p_name);
			return true;
		}

		if (name.find_char('.') != -1) {
			_register_override(p_name);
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

		const bool prepend = name.begins_with("autoload_prepend/");
		if (prepend || name.begins_with("autoload/")) {
			AutoloadInfo autoload;
			autoload.name = _name_slice(name);
			String path = p_value.stringify();
			if (path.begins_with("*")) {
				autoload.is_global = true;
				path = path.substr(1);
			}
			autoload.path = path.simplify_path();
			add_autoload(autoload, prepend);
		} else if (name.begins_with("global_group/")) {
			add_global_group(_name_slice(name), p_value.stringify());
		}
	}

	settings_version++;
	_queue_change_signal(p_name);
	return true;
}

bool ProjectSettings::_get(const StringName &p_name, Variant &r_ret) const {
	MutexLock lock(mutex);
	const SettingRecord *record = props.getptr(p_name);
	if (!record) {
		return false;
	}
	r_ret = record->value;
	return true;
}

void ProjectSettings::_queue_change_signal(const StringName &p_name) {
	changed_names[p_name] = true;
	CallQueue *queue = MessageQueue::get_current_queue();
	// Before anything was ever queued there is no frame loop to flush the
	// call; the names wait for the next emission.
	if (queue == nullptr || queue->get_allocated_bytes() == 0 || change_signal_pending) {
		return;
	}
	change_signal_pending = true;
	queue->push_callable(callable_mp(this, &ProjectSettings::_emit_settings_changed));
}

void ProjectSettings::_emit_settings_changed() {
	if (!change_signal_pending) {
		return;
	}
	change_signal_pending = false;
	emit_signal(SNAME("settings_changed"));
	changed_names.clear();
}

Vector<ProjectSettings::FeatureOverride> ProjectSettings::get_feature_overrides(const StringName &p_base) const {
	MutexLock lock(mutex);
	const Vector<FeatureOverride> *overrides = overrides_by_base.getptr(p_base);
	return overrides ? *overrides : Vector<FeatureOverride>();
}

bool ProjectSettings::has_setting(const String &p_var) const {
	MutexLock lock(mutex);
	return props.has(p_var);
}

void ProjectSettings::set_setting(const String &p_setting, const Variant &p_value) {
	set(p_setting, p_value);
}

Variant ProjectSettings::get_setting(const String &p_setting, const Variant &p_default_value) const {
	Variant ret;
	return _get(p_setting, ret) ? ret : p_default_value;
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
		WARN_PRINT(vformat("Property not found: '%s'.", String(p_name)));
		return Variant();
	}
	return record->value;
}

Variant ProjectSettings::get_setting_with_override_and_custom_features(const StringName &p_name, const Vector<String> &p_features) const {
	MutexLock lock(mutex);
	StringName name = p_name;
	const Vector<FeatureOverride> *overrides = overrides_by_base.getptr(p_name);
	if (overrides) {
		for (const FeatureOverride &entry : *overrides) {
			if (p_features.has(String(entry.feature).to_lower()) && props.has(entry.key)) {
				name = entry.key;
				break;
			}
		}
	}
	const SettingRecord *record = props.getptr(name);
	if (!record) {
		WARN_PRINT("Property not found: " + String(name));
		return Variant();
	}
	return record->value;
}

// The record operations share one existence check and its report.
#define SETTING_RECORD_OR_FAIL(m_record)                                                                                                    \
	MutexLock lock(mutex);                                                                                                                  \
	SettingRecord *m_record = props.getptr(p_name);                                                                                         \
	ERR_FAIL_COND_MSG(!props.has(p_name), "Request for nonexistent project setting: '" + p_name + "'.");

void ProjectSettings::set_initial_value(const String &p_name, const Variant &p_value) {
	SETTING_RECORD_OR_FAIL(record);
	record->initial_value = p_value.duplicate();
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

void ProjectSettings::set_order(const String &p_name, int p_order) {
	SETTING_RECORD_OR_FAIL(record);
	record->order = p_order;
}

void ProjectSettings::set_ignore_value_in_docs(const String &p_name, bool p_ignore) {
	// Only the documentation reads this flag; the check is kept for the report.
	VN_UNUSED(p_ignore);
	SETTING_RECORD_OR_FAIL(record);
	VN_UNUSED(record);
}

void ProjectSettings::set_builtin_order(const String &p_name) {
	SETTING_RECORD_OR_FAIL(record);
	if (record->order >= CUSTOM_ORDER_BASE) {
		record->order = next_builtin_order++;
	}
}

void ProjectSettings::clear(const String &p_name) {
	SETTING_RECORD_OR_FAIL(record);
	VN_UNUSED(record);
	props.erase(p_name);
}

#undef SETTING_RECORD_OR_FAIL

int32_t ProjectSettings::get_order(const String &p_name) const {
	MutexLock lock(mutex);
	ERR_FAIL_COND_V_MSG(!props.has(p_name), -1, "Request for nonexistent project setting: '" + p_name + "'.");
	return props.get(p_name).order;
}

void ProjectSettings::set_custom_property_info(const PropertyInfo &p_info) {
	const StringName prop_name = p_info.name;
	ERR_FAIL_COND(!props.has(prop_name));
	custom_property_info[prop_name] = p_info;
}

void ProjectSettings::store_custom_property_info(const PropertyInfo &p_info) {
	custom_property_info[StringName(p_info.name)] = p_info;
}

bool ProjectSettings::get_custom_property_info(const StringName &p_name, PropertyInfo &r_info) const {
	const PropertyInfo *info = custom_property_info.getptr(p_name);
	if (info) {
		r_info = *info;
	}
	return info != nullptr;
}

void ProjectSettings::add_hidden_prefix(const String &p_prefix) {
	ERR_FAIL_COND_MSG(hidden_prefixes.has(p_prefix), vformat("Hidden prefix '%s' already exists.", p_prefix));
	hidden_prefixes.push_back(p_prefix);
}

void ProjectSettings::_get_property_list(List<PropertyInfo> *p_list) const {
	MutexLock lock(mutex);

	struct Entry {
		String name;
		Variant::Type type = Variant::NIL;
		int32_t order = 0;
		uint32_t usage = 0;
	};
	struct ByOrderThenName {
		bool operator()(const Entry &p_a, const Entry &p_b) const {
			if (p_a.order != p_b.order) {
				return p_a.order < p_b.order;
			}
			return p_a.name < p_b.name;
		}
	};
	std::multimap<Entry, int, ByOrderThenName> sorted; // value unused
	HashMap<String, Vector<Entry>> override_entries;

	for (const KeyValue<StringName, SettingRecord> &E : props) {
		const SettingRecord &record = E.value;
		Entry entry;
		entry.name = E.key;
		entry.type = record.value.get_type();
		entry.order = record.order;
		if (record.internal) {
			entry.usage = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL;
		} else {
			entry.usage = PROPERTY_USAGE_DEFAULT;
			for (const String &prefix : hidden_prefixes) {
				if (entry.name.begins_with(prefix)) {
					entry.usage = PROPERTY_USAGE_STORAGE;
					break;
				}
			}
		}
		if (record.basic) {
			entry.usage |= USAGE_EDITOR_BASIC_SETTING;
		}
		if (record.restart_if_changed) {
			entry.usage |= USAGE_RESTART_IF_CHANGED;
		}

		const int64_t dot = entry.name.rfind_char('.');
		if (dot != -1) {
			const String base = entry.name.substr(0, dot);
			if (props.has(base)) {
				override_entries[base].push_back(entry);
				continue;
			}
		}
		sorted.emplace(entry, 0);
	}

	auto info_for = [this](const Entry &p_entry, const String &p_fallback) {
		const PropertyInfo *custom = custom_property_info.getptr(p_entry.name);
		if (!custom && !p_fallback.is_empty()) {
			custom = custom_property_info.getptr(p_fallback);
		}
		if (custom) {
			PropertyInfo info = *custom;
			info.name = p_entry.name;
			info.usage = p_entry.usage;
			return info;
		}
		return PropertyInfo(p_entry.type, p_entry.name, PROPERTY_HINT_NONE, String(), p_entry.usage);
	};

	for (const auto &E : sorted) {
		p_list->push_back(info_for(E.first, String()));
		const Vector<Entry> *overrides = override_entries.getptr(E.first.name);
		if (overrides) {
			for (const Entry &entry : *overrides) {
				p_list->push_back(info_for(entry, E.first.name));
			}
		}
	}
}

bool ProjectSettings::_property_can_revert(const StringName &p_name) const {
	return props.has(p_name) && !String(p_name).begins_with(EDITOR_SETTING_OVERRIDE_PREFIX);
}

bool ProjectSettings::_property_get_revert(const StringName &p_name, Variant &r_property) const {
	const SettingRecord *record = props.getptr(p_name);
	if (!record) {
		return false;
	}
	r_property = record->initial_value.duplicate();
	return true;
}

void ProjectSettings::add_autoload(const AutoloadInfo &p_autoload, bool p_front) {
	ERR_FAIL_COND_MSG(p_autoload.name == StringName(), "Trying to add autoload with no name.");
	if (!p_front) {
		autoloads[p_autoload.name] = p_autoload;
		return;
	}
	// Rebuilt with the new entry first: the map keeps insertion order and
	// autoloads are few.
	HashMap<StringName, AutoloadInfo> reordered;
	reordered.insert(p_autoload.name, p_autoload);
	for (const KeyValue<StringName, AutoloadInfo> &E : autoloads) {
		if (E.key != p_autoload.name) {
			reordered.insert(E.key, E.value);
		}
	}
	autoloads = reordered;
}

void ProjectSettings::remove_autoload(const StringName &p_autoload) {
	ERR_FAIL_COND_MSG(!autoloads.has(p_autoload), "Trying to remove non-existent autoload.");
	autoloads.erase(p_autoload);
}

ProjectSettings::AutoloadInfo ProjectSettings::get_autoload(const StringName &p_name) const {
	const AutoloadInfo *info = autoloads.getptr(p_name);
	ERR_FAIL_COND_V_MSG(!info, AutoloadInfo(), "Trying to get non-existent autoload.");
	return *info;
}

void ProjectSettings::resolve_autoload_paths() {
	for (KeyValue<StringName, AutoloadInfo> &E : autoloads) {
		E.value.path = ResourceUID::ensure_path(E.value.path);
	}
}

void ProjectSettings::add_global_group(const StringName &p_name, const String &p_description) {
	ERR_FAIL_COND_MSG(p_name == StringName(), "Trying to add global group with no name.");
	global_groups[p_name] = p_description;
}

void ProjectSettings::remove_global_group(const StringName &p_name) {
	ERR_FAIL_COND_MSG(!global_groups.has(p_name), "Trying to remove non-existent global group.");
	global_groups.erase(p_name);
}

Vector<String> ProjectSettings::get_changed_settings() const {
	MutexLock lock(mutex);
	Vector<String> names;
	for (const KeyValue<StringName, bool> &E : changed_names) {
		names.push_back(E.key);
	}
	return names;
}

bool ProjectSettings::check_changed_settings_in_group(const String &p_setting_prefix) const {
	MutexLock lock(mutex);
	for (const KeyValue<StringName, bool> &E : changed_names) {
		if (String(E.key).begins_with(p_setting_prefix)) {
			return true;
		}
	}
	return false;
}

bool ProjectSettings::has_custom_feature(const String &p_feature) const {
	return custom_features.has(p_feature);
}

Array ProjectSettings::get_global_class_list() {
	if (!class_list_cached) {
		Ref<ConfigFile> cache = Ref<ConfigFile>::instantiate();
		if (cache->load(get_data_folder_path().path_join("global_script_class_cache.cfg")) == OK) {
			global_class_list = cache->get_value("", "list", Array());
		} else {
			ERR_PRINT("Could not load global script cache.");
		}
		class_list_cached = true;
	}
	if (global_class_list.is_typed() && global_class_list.get_typed_builtin() == Variant::DICTIONARY) {
		return global_class_list;
	}
	Array typed;
	typed.set_typed(Variant::DICTIONARY, StringName(), Variant());
	typed.assign(global_class_list);
	return typed;
}

static StringName _as_name(const Variant &p_value) {
	if (p_value.get_type() == Variant::STRING || p_value.get_type() == Variant::STRING_NAME) {
		return p_value;
	}
	return StringName();
}

void ProjectSettings::reload_global_class_list() {
	class_list_cached = false;
	const Array list = get_global_class_list();
	for (int64_t i = 0; i < list.size(); i++) {
		const Dictionary c = list[i];
		if (!c.has("class") || !c.has("language") || !c.has("path") || !c.has("base") || !c.has("is_abstract") || !c.has("is_tool")) {
			continue;
		}
		ScriptServer::add_global_class(_as_name(c["class"]), _as_name(c["base"]), _as_name(c["language"]), c["path"], c["is_abstract"], c["is_tool"]);
	}
}

void ProjectSettings::read_scene_group_cache() {
	Ref<ConfigFile> cache = Ref<ConfigFile>::instantiate();
	if (cache->load(get_data_folder_path().path_join("scene_groups_cache.cfg")) != OK) {
		return;
	}
	for (const String &section : cache->get_sections()) {
		const Array groups = cache->get_value(section, "groups", Array());
		HashMap<StringName, bool> names;
		for (int64_t i = 0; i < groups.size(); i++) {
			names[_as_name(groups[i])] = true;
		}
		scene_group_cache[StringName(section)] = names;
	}
}

Vector<StringName> ProjectSettings::get_scene_groups(const StringName &p_scene_path) const {
	Vector<StringName> groups;
	const HashMap<StringName, bool> *names = scene_group_cache.getptr(p_scene_path);
	if (names) {
		for (const KeyValue<StringName, bool> &E : *names) {
			groups.push_back(E.key);
		}
	}
	return groups;
}

void ProjectSettings::_add_property_info_bind(const Dictionary &p_info) {
	ERR_FAIL_COND_MSG(!p_info.has("name"), "Property info is missing \"name\" field.");
	ERR_FAIL_COND_MSG(!p_info.has("type"), "Property info is missing \"type\" field.");
	if (p_info.has("usage")) {
		WARN_PRINT("\"usage\" is not supported in add_property_info().");
	}
	PropertyInfo pinfo;
	pinfo.name = p_info["name"];
	ERR_FAIL_COND(!props.has(pinfo.name));
	const int32_t type = int32_t(int64_t(p_info["type"]));
	ERR_FAIL_INDEX(uint32_t(type), uint32_t(Variant::VARIANT_MAX));
	pinfo.type = Variant::Type(type);
	pinfo.hint = p_info.has("hint") ? PropertyHint(int32_t(int64_t(p_info["hint"]))) : PROPERTY_HINT_NONE;
	pinfo.hint_string = p_info.has("hint_string") ? String(p_info["hint_string"]) : String();
	pinfo.usage = PROPERTY_USAGE_DEFAULT;
	set_custom_property_info(pinfo);
}

Variant ProjectSettings::_get_setting_with_override_and_custom_features_bind(const StringName &p_name, const Vector<String> &p_features) const {
	return get_setting_with_override_and_custom_features(p_name, p_features);
}

void ProjectSettings::_bind_methods() {
	// Arguments are positional: no names are recorded.
	ClassDB::bind_method(D_METHOD("has_setting"), &ProjectSettings::has_setting);
	ClassDB::bind_method(D_METHOD("set_setting"), &ProjectSettings::set_setting);
	ClassDB::bind_method(D_METHOD("get_setting"), &ProjectSettings::get_setting, Variant());
	ClassDB::bind_method(D_METHOD("get_setting_with_override"), &ProjectSettings::get_setting_with_override);
	ClassDB::bind_method(D_METHOD("get_global_class_list"), &ProjectSettings::get_global_class_list);
	ClassDB::bind_method(D_METHOD("get_setting_with_override_and_custom_features"), &ProjectSettings::_get_setting_with_override_and_custom_features_bind);
	ClassDB::bind_method(D_METHOD("set_order"), &ProjectSettings::set_order);
	ClassDB::bind_method(D_METHOD("get_order"), &ProjectSettings::get_order);
	ClassDB::bind_method(D_METHOD("set_initial_value"), &ProjectSettings::set_initial_value);
	ClassDB::bind_method(D_METHOD("set_as_basic"), &ProjectSettings::set_as_basic);
	ClassDB::bind_method(D_METHOD("set_as_internal"), &ProjectSettings::set_as_internal);
	ClassDB::bind_method(D_METHOD("add_property_info"), &ProjectSettings::_add_property_info_bind);
	ClassDB::bind_method(D_METHOD("set_restart_if_changed"), &ProjectSettings::set_restart_if_changed);
	ClassDB::bind_method(D_METHOD("clear"), &ProjectSettings::clear);
	ClassDB::bind_method(D_METHOD("localize_path"), &ProjectSettings::localize_path);
	ClassDB::bind_method(D_METHOD("globalize_path"), &ProjectSettings::globalize_path);
	ClassDB::bind_method(D_METHOD("save"), &ProjectSettings::save);
	ClassDB::bind_method(D_METHOD("load_resource_pack"), &ProjectSettings::_load_resource_pack_bind, true, int64_t(0));
	ClassDB::bind_method(D_METHOD("save_custom"), &ProjectSettings::_save_custom_bind);
	ClassDB::bind_method(D_METHOD("get_changed_settings"), &ProjectSettings::get_changed_settings);
	ClassDB::bind_method(D_METHOD("check_changed_settings_in_group"), &ProjectSettings::check_changed_settings_in_group);

	ClassDB::add_signal(get_class_static(), MethodInfo("settings_changed"));
}

ProjectSettings::ProjectSettings() {
	// The class database can ask for another; the first stays the store.
	ERR_FAIL_COND_MSG(singleton != nullptr, "Instantiating a new ProjectSettings singleton is not supported.");
	singleton = this;
	_register_defaults();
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

Variant define_setting(const PropertyInfo &p_info, const Variant &p_default, bool p_restart_if_changed, bool p_ignore_value_in_docs, bool p_basic, bool p_internal) {
	const Variant ret = define_setting(p_info.name, p_default, p_restart_if_changed, p_ignore_value_in_docs, p_basic, p_internal);
	if (ProjectSettings::get_singleton()) {
		ProjectSettings::get_singleton()->set_custom_property_info(p_info);
	}
	return ret;
}
