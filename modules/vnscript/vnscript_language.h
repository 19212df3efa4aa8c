#pragma once

// The one object through which the engine knows the script language: the
// table of globals compiled scripts address by index, the named global
// constants, the language lock and the interned names of the script hooks.

#include "core/object/script_language.h"
#include "core/templates/hash_map.h"

#include <mutex>

class VNScriptLanguage : public ScriptLanguage {
	static inline VNScriptLanguage *singleton = nullptr;

	bool finishing = false;
	Variant *_global_array = nullptr;
	Vector<Variant> global_array;
	HashMap<StringName, int> globals;
	HashMap<StringName, Variant> named_globals;
	Vector<int> global_array_empty_indexes;
	bool track_call_stack = false;
	bool track_locals = false;

	void _add_global(const StringName &p_name, const Variant &p_value);

public:
	// Held while pending function states are linked in or out; taken after
	// the script cache's lock and before a script's own.
	std::recursive_mutex mutex;

	struct {
		StringName _init;
		StringName _static_init;
		StringName _notification;
		StringName _set;
		StringName _get;
		StringName _get_property_list;
		StringName _validate_property;
		StringName _property_can_revert;
		StringName _property_get_revert;
		StringName _script_source;
	} strings;

	static VNScriptLanguage *get_singleton() { return singleton; }

	const HashMap<StringName, int> &get_global_map() const { return globals; }
	const Variant *get_global_array() const { return _global_array; }
	Variant get_any_global_constant(const StringName &p_name);
	bool should_track_call_stack() const { return track_call_stack; }
	bool should_track_locals() const { return track_locals; }

	String get_name() const override { return "VNScript"; }
	void init() override;
	String get_type() const override { return "VNScript"; }
	String get_extension() const override { return "vn"; }
	void finish() override;
	Vector<String> get_reserved_words() const override;
	bool is_control_flow_keyword(const String &p_keyword) const override;
	bool can_inherit_from_file() const override { return true; }
	bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<ScriptWarning> *r_warnings = nullptr, HashMap<int, bool> *r_safe_lines = nullptr) const override;
	void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;
	void reload_all_scripts() override {}
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;
	void profiling_start() override {}
	void profiling_stop() override {}
	void profiling_set_save_native_calls(bool p_enable) override;
	int profiling_get_accumulated_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max) override;
	int profiling_get_frame_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max) override;
	void frame() override {}
	bool handles_global_class_type(const String &p_type) const override;
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;

	VNScriptLanguage();
	~VNScriptLanguage();
};
