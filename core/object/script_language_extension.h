#pragma once

// ScriptLanguageExtension: a script language supplied from outside the
// engine's code. Every ScriptLanguage operation forwards to the hook named
// like it with a leading underscore, which a script attached to the object
// or a native extension class derived from this one provides; answers
// shaped as Dictionaries are turned into the engine's records here.
//
// The hook routines are small templates; they are instantiated only in
// script_language_extension.cpp, which defines every operation.

#include "core/object/script_language.h"
#include "core/object/vnvirtual.h"

template <>
inline const char *virtual_enum_class_name<ScriptLanguage::ScriptNameCasing>() {
	return "ScriptLanguage.ScriptNameCasing";
}

// A script supplied from outside the engine's code: every Script operation
// forwards to its hook.
class ScriptExtension : public Script {
	VNCLASS(ScriptExtension, Script);

public:
	// Scripts see every script a native extension supplies as a "Script".
	String get_class() const override { return "Script"; }
	VNVIRTUAL_REQUIRED(_editor_can_reload_from_file, bool())
	VNVIRTUAL(_placeholder_erased, void(void *))
	VNVIRTUAL_REQUIRED_CONST(_can_instantiate, bool())
	VNVIRTUAL_REQUIRED_CONST(_get_base_script, Ref<Script>())
	VNVIRTUAL_REQUIRED_CONST(_get_global_name, StringName())
	VNVIRTUAL_REQUIRED_CONST(_inherits_script, bool(Ref<Script>))
	VNVIRTUAL_REQUIRED_CONST(_get_instance_base_type, StringName())
	VNVIRTUAL_REQUIRED_CONST(_instance_create, void *(Object *))
	VNVIRTUAL_REQUIRED_CONST(_placeholder_instance_create, void *(Object *))
	VNVIRTUAL_REQUIRED_CONST(_instance_has, bool(Object *))
	VNVIRTUAL_REQUIRED_CONST(_has_source_code, bool())
	VNVIRTUAL_REQUIRED_CONST(_get_source_code, String())
	VNVIRTUAL_REQUIRED(_set_source_code, void(String))
	VNVIRTUAL_REQUIRED(_reload, Error(bool))
	VNVIRTUAL_REQUIRED_CONST(_has_method, bool(StringName))
	VNVIRTUAL_REQUIRED_CONST(_has_static_method, bool(StringName))
	VNVIRTUAL_CONST(_get_script_method_argument_count, Variant(StringName))
	VNVIRTUAL_REQUIRED_CONST(_get_method_info, Dictionary(StringName))
	VNVIRTUAL_REQUIRED_CONST(_is_tool, bool())
	VNVIRTUAL_REQUIRED_CONST(_is_valid, bool())
	VNVIRTUAL_CONST(_is_abstract, bool())
	VNVIRTUAL_REQUIRED_CONST(_get_language, ScriptLanguage *())
	VNVIRTUAL_REQUIRED_CONST(_has_script_signal, bool(StringName))
	VNVIRTUAL_REQUIRED_CONST(_get_script_signal_list, Array())
	VNVIRTUAL_REQUIRED_CONST(_has_property_default_value, bool(StringName))
	VNVIRTUAL_REQUIRED_CONST(_get_property_default_value, Variant(StringName))
	VNVIRTUAL_REQUIRED(_update_exports, void())
	VNVIRTUAL_REQUIRED_CONST(_get_script_method_list, Array())
	VNVIRTUAL_REQUIRED_CONST(_get_script_property_list, Array())
	VNVIRTUAL_REQUIRED_CONST(_get_member_line, int(StringName))
	VNVIRTUAL_REQUIRED_CONST(_get_constants, Dictionary())
	VNVIRTUAL_REQUIRED_CONST(_get_members, Array())
	VNVIRTUAL_REQUIRED_CONST(_is_placeholder_fallback_enabled, bool())
	VNVIRTUAL_REQUIRED_CONST(_get_rpc_config, Variant())

	bool editor_can_reload_from_file() override;
	void placeholder_erased(ScriptInstance *p_placeholder) override;
	bool can_instantiate() const override;
	Ref<Script> get_base_script() const override;
	StringName get_global_name() const override;
	bool inherits_script(const Ref<Script> &p_script) const override;
	StringName get_instance_base_type() const override;
	ScriptInstance *instance_create(Object *p_this) override;
	ScriptInstance *placeholder_instance_create(Object *p_this) override;
	bool instance_has(const Object *p_this) const override;
	bool has_source_code() const override;
	String get_source_code() const override;
	void set_source_code(const String &p_code) override;
	Error reload(bool p_keep_state = false) override;
	bool has_method(const StringName &p_method) const override;
	bool has_static_method(const StringName &p_method) const override;
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;
	bool is_tool() const override;
	bool is_valid() const override;
	bool is_abstract() const override;
	ScriptLanguage *get_language() const override;
	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;
	void update_exports() override;
	void get_script_method_list(List<MethodInfo> *p_list) const override;
	void get_script_property_list(List<PropertyInfo> *p_list) const override;
	int get_member_line(const StringName &p_member) const override;
	void get_constants(HashMap<StringName, Variant> *p_constants) override;
	void get_members(HashMap<StringName, bool> *p_members) override;
	bool is_placeholder_fallback_enabled() const override;
	Variant get_rpc_config() const override;
};

class ScriptLanguageExtension : public ScriptLanguage {
	VNCLASS(ScriptLanguageExtension, ScriptLanguage);

protected:
	static void _bind_methods();

public:
	enum LookupResultType {
		LOOKUP_RESULT_SCRIPT_LOCATION,
		LOOKUP_RESULT_CLASS,
		LOOKUP_RESULT_CLASS_CONSTANT,
		LOOKUP_RESULT_CLASS_PROPERTY,
		LOOKUP_RESULT_CLASS_METHOD,
		LOOKUP_RESULT_CLASS_SIGNAL,
		LOOKUP_RESULT_CLASS_ENUM,
		LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE,
		LOOKUP_RESULT_CLASS_ANNOTATION,
		LOOKUP_RESULT_LOCAL_CONSTANT,
		LOOKUP_RESULT_LOCAL_VARIABLE,
		LOOKUP_RESULT_MAX,
	};

	enum CodeCompletionLocation {
		LOCATION_LOCAL = 0,
		LOCATION_PARENT_MASK = 1 << 8,
		LOCATION_OTHER_USER_CODE = 1 << 9,
		LOCATION_OTHER = 1 << 10,
	};

	enum CodeCompletionKind {
		CODE_COMPLETION_KIND_CLASS,
		CODE_COMPLETION_KIND_FUNCTION,
		CODE_COMPLETION_KIND_SIGNAL,
		CODE_COMPLETION_KIND_VARIABLE,
		CODE_COMPLETION_KIND_MEMBER,
		CODE_COMPLETION_KIND_ENUM,
		CODE_COMPLETION_KIND_CONSTANT,
		CODE_COMPLETION_KIND_NODE_PATH,
		CODE_COMPLETION_KIND_FILE_PATH,
		CODE_COMPLETION_KIND_PLAIN_TEXT,
		CODE_COMPLETION_KIND_MAX,
	};

	// Identity, keywords and delimiters.
	VNVIRTUAL_REQUIRED_CONST(_get_name, String())
	VNVIRTUAL_REQUIRED(_init, void())
	VNVIRTUAL_REQUIRED_CONST(_get_type, String())
	VNVIRTUAL_REQUIRED_CONST(_get_extension, String())
	VNVIRTUAL_REQUIRED(_finish, void())
	VNVIRTUAL_REQUIRED_CONST(_get_reserved_words, PackedStringArray())
	VNVIRTUAL_REQUIRED_CONST(_is_control_flow_keyword, bool(String))
	VNVIRTUAL_REQUIRED_CONST(_get_comment_delimiters, PackedStringArray())
	VNVIRTUAL_CONST(_get_doc_comment_delimiters, PackedStringArray())
	VNVIRTUAL_REQUIRED_CONST(_get_string_delimiters, PackedStringArray())
	// Templates, validation and script creation.
	VNVIRTUAL_REQUIRED_CONST(_make_template, Ref<Script>(String, String, String))
	VNVIRTUAL_REQUIRED_CONST(_get_built_in_templates, Array(StringName))
	VNVIRTUAL_REQUIRED(_is_using_templates, bool())
	VNVIRTUAL_REQUIRED_CONST(_validate, Dictionary(String, String, bool, bool, bool, bool))
	VNVIRTUAL_REQUIRED_CONST(_validate_path, String(String))
	VNVIRTUAL_REQUIRED_CONST(_create_script, Object *())
	// Editing.
	VNVIRTUAL_REQUIRED_CONST(_supports_builtin_mode, bool())
	VNVIRTUAL_REQUIRED_CONST(_supports_documentation, bool())
	VNVIRTUAL_REQUIRED_CONST(_can_inherit_from_file, bool())
	VNVIRTUAL_REQUIRED_CONST(_find_function, int(String, String))
	VNVIRTUAL_REQUIRED_CONST(_make_function, String(String, String, PackedStringArray))
	VNVIRTUAL_REQUIRED_CONST(_can_make_function, bool())
	VNVIRTUAL_REQUIRED(_open_in_external_editor, Error(Ref<Script>, int, int))
	VNVIRTUAL_REQUIRED(_overrides_external_editor, bool())
	VNVIRTUAL_CONST(_preferred_file_name_casing, ScriptNameCasing())
	// Completion, lookup, indentation, global constants and threads.
	VNVIRTUAL_REQUIRED_CONST(_complete_code, Dictionary(String, String, Object *))
	VNVIRTUAL_REQUIRED_CONST(_lookup_code, Dictionary(String, String, String, Object *))
	VNVIRTUAL_REQUIRED_CONST(_auto_indent_code, String(String, int, int))
	VNVIRTUAL_REQUIRED(_add_global_constant, void(StringName, Variant))
	VNVIRTUAL_REQUIRED(_add_named_global_constant, void(StringName, Variant))
	VNVIRTUAL_REQUIRED(_remove_named_global_constant, void(StringName))
	VNVIRTUAL_REQUIRED(_thread_enter, void())
	VNVIRTUAL_REQUIRED(_thread_exit, void())
	// Debugger.
	VNVIRTUAL_REQUIRED_CONST(_debug_get_error, String())
	VNVIRTUAL_REQUIRED_CONST(_debug_get_stack_level_count, int())
	VNVIRTUAL_REQUIRED_CONST(_debug_get_stack_level_line, int(int))
	VNVIRTUAL_REQUIRED_CONST(_debug_get_stack_level_function, String(int))
	VNVIRTUAL_REQUIRED_CONST(_debug_get_stack_level_source, String(int))
	VNVIRTUAL_REQUIRED(_debug_get_stack_level_locals, Dictionary(int, int, int))
	VNVIRTUAL_REQUIRED(_debug_get_stack_level_members, Dictionary(int, int, int))
	VNVIRTUAL_REQUIRED(_debug_get_stack_level_instance, void *(int))
	VNVIRTUAL_REQUIRED(_debug_get_globals, Dictionary(int, int))
	VNVIRTUAL_REQUIRED(_debug_parse_stack_level_expression, String(int, String, int, int))
	VNVIRTUAL_REQUIRED(_debug_get_current_stack_info, Array())
	// Reloading, public API, profiling, frames and global classes.
	VNVIRTUAL_REQUIRED(_reload_all_scripts, void())
	VNVIRTUAL_REQUIRED(_reload_scripts, void(Array, bool))
	VNVIRTUAL_REQUIRED(_reload_tool_script, void(Ref<Script>, bool))
	VNVIRTUAL_REQUIRED_CONST(_get_recognized_extensions, PackedStringArray())
	VNVIRTUAL_REQUIRED_CONST(_get_public_functions, Array())
	VNVIRTUAL_REQUIRED_CONST(_get_public_constants, Dictionary())
	VNVIRTUAL_REQUIRED_CONST(_get_public_annotations, Array())
	VNVIRTUAL_REQUIRED(_profiling_start, void())
	VNVIRTUAL_REQUIRED(_profiling_stop, void())
	VNVIRTUAL_REQUIRED(_profiling_set_save_native_calls, void(bool))
	VNVIRTUAL_REQUIRED(_profiling_get_accumulated_data, int(ScriptLanguageExtensionProfilingInfo *, int))
	VNVIRTUAL_REQUIRED(_profiling_get_frame_data, int(ScriptLanguageExtensionProfilingInfo *, int))
	VNVIRTUAL_REQUIRED(_frame, void())
	VNVIRTUAL_REQUIRED_CONST(_handles_global_class_type, bool(String))
	VNVIRTUAL_REQUIRED_CONST(_get_global_class_name, Dictionary(String))

	// The description an extension's implementation of hook p_index is
	// looked up by (its hash picks the signature), in the order of the
	// operations that forward to the hooks.
	static int get_hook_count();
	static MethodInfo get_hook_description(int p_index);
	// -1 for a name that is no hook.
	static int find_hook(const String &p_name);

	String get_name() const override;
	void init() override;
	String get_type() const override;
	String get_extension() const override;
	void finish() override;
	Vector<String> get_reserved_words() const override;
	bool is_control_flow_keyword(const String &p_keyword) const override;
	Vector<String> get_comment_delimiters() const override;
	Vector<String> get_doc_comment_delimiters() const override;
	Vector<String> get_string_delimiters() const override;

	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override;
	bool is_using_templates() override;
	bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<ScriptWarning> *r_warnings = nullptr, HashMap<int, bool> *r_safe_lines = nullptr) const override;
	String validate_path(const String &p_path) const override;
	Script *create_script() const override;

	bool supports_builtin_mode() const override;
	bool supports_documentation() const override;
	bool can_inherit_from_file() const override;
	int find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	bool can_make_function() const override;
	Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) override;
	bool overrides_external_editor() override;
	ScriptNameCasing preferred_file_name_casing() const override;

	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override;
	Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, SymbolLookupResult &r_result) override;
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	void add_global_constant(const StringName &p_variable, const Variant &p_value) override;
	void add_named_global_constant(const StringName &p_name, const Variant &p_value) override;
	void remove_named_global_constant(const StringName &p_name) override;
	void thread_enter() override;
	void thread_exit() override;

	String debug_get_error() const override;
	int debug_get_stack_level_count() const override;
	int debug_get_stack_level_line(int p_level) const override;
	String debug_get_stack_level_function(int p_level) const override;
	String debug_get_stack_level_source(int p_level) const override;
	void debug_get_stack_level_locals(int p_level, List<String> *r_locals, List<Variant> *r_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	void debug_get_stack_level_members(int p_level, List<String> *r_members, List<Variant> *r_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	ScriptInstance *debug_get_stack_level_instance(int p_level) override;
	void debug_get_globals(List<String> *r_globals, List<Variant> *r_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1) override;
	Vector<StackFrameInfo> debug_get_current_stack_info() override;

	void reload_all_scripts() override;
	void reload_scripts(const Array &p_scripts, bool p_soft_reload) override;
	void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) override;
	void get_recognized_extensions(List<String> *p_extensions) const override;
	void get_public_functions(List<MethodInfo> *p_functions) const override;
	void get_public_constants(List<NamedValue> *p_constants) const override;
	void get_public_annotations(List<MethodInfo> *p_annotations) const override;
	void profiling_start() override;
	void profiling_stop() override;
	void profiling_set_save_native_calls(bool p_enable) override;
	int profiling_get_accumulated_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max) override;
	int profiling_get_frame_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max) override;
	void frame() override;
	bool handles_global_class_type(const String &p_type) const override;
	String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const override;
};
