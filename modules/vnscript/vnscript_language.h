#pragma once

// The one object through which the engine knows the script language: the
// table of globals compiled scripts address by index, the named global
// constants, the language lock and the interned names of the script hooks.

#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <mutex>

class VNScript;
class VNScriptFunction;
class VNScriptInstance;

class VNScriptLanguage : public ScriptLanguage {
	static inline VNScriptLanguage *singleton = nullptr;

	bool finishing = false;
	// Globals live in chunks that never move, so code running on other
	// threads keeps reading while a global is added.
	static constexpr int GLOBAL_CHUNK_BITS = 8;
	static constexpr int GLOBAL_CHUNK_SIZE = 1 << GLOBAL_CHUNK_BITS;
	static constexpr int GLOBAL_CHUNK_MAX = 4096;
	Variant *global_chunks[GLOBAL_CHUNK_MAX] = {};
	int global_count = 0;
	HashMap<StringName, int> globals;
	HashMap<StringName, Variant> named_globals;
	Vector<int> global_array_empty_indexes;
	bool track_call_stack = false;
	bool track_locals = false;
	uint32_t _debug_max_call_stack = 1024;

	List<VNScript *> script_list;
	List<VNScriptFunction *> function_list;
	HashMap<String, ObjectID> orphan_subclasses;

	void _add_global(const StringName &p_name, const Variant &p_value);

	// Scripts and functions link themselves in and out as they live.
	friend class VNScript;
	friend class VNScriptFunction;
	void _link_script(VNScript *p_script);
	void _unlink_script(VNScript *p_script);
	void _link_function(VNScriptFunction *p_function);
	void _unlink_function(VNScriptFunction *p_function);
	void _add_orphan_subclass(const String &p_qualified_name, ObjectID p_id);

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
	// The global at a compiled index; the index must be below the count.
	const Variant &get_global(int p_index) const { return global_chunks[p_index >> GLOBAL_CHUNK_BITS][p_index & (GLOBAL_CHUNK_SIZE - 1)]; }
	int get_global_count() const { return global_count; }
	const HashMap<StringName, Variant> &get_named_globals() const { return named_globals; }

	// One running call, linked into its thread's chain while it runs; it
	// lives in the call's own frame.
	struct CallLevel {
		Variant *stack = nullptr;
		VNScriptFunction *function = nullptr;
		VNScriptInstance *instance = nullptr;
		int *ip = nullptr;
		int *line = nullptr;
		CallLevel *prev = nullptr;
	};
	static thread_local CallLevel *_call_stack;
	static thread_local uint32_t _call_stack_size;
	static thread_local String _debug_error;
	static thread_local String _debug_parse_err_file;
	static thread_local int _debug_parse_err_line;

	// Links p_level when there is room; false (and the overflow text in
	// _debug_error) at the limit. Only a linked level is exited.
	bool enter_function(CallLevel *p_level, VNScriptInstance *p_instance, VNScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line);
	void exit_function();
	CallLevel *_get_stack_level(uint32_t p_level);
	// Hand control to the engine debugger; false when none is active.
	bool debugger_break(const String &p_error, bool p_allow_continue = true);
	bool debugger_break_on_parse_error(const String &p_file, int p_line, const String &p_error);
	uint32_t get_max_call_stack() const { return _debug_max_call_stack; }
	// For tests and tools that run without project settings.
	void set_track_call_stack(bool p_track) { track_call_stack = p_track; }
	void set_track_locals(bool p_track) { track_locals = p_track; }
	void set_max_call_stack(uint32_t p_max) { _debug_max_call_stack = p_max; }

	String debug_get_error() const override;
	int debug_get_stack_level_count() const override;
	int debug_get_stack_level_line(int p_level) const override;
	String debug_get_stack_level_function(int p_level) const override;
	String debug_get_stack_level_source(int p_level) const override;
	void debug_get_stack_level_members(int p_level, List<String> *r_members, List<Variant> *r_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	ScriptInstance *debug_get_stack_level_instance(int p_level) override;
	void debug_get_globals(List<String> *r_globals, List<Variant> *r_values, int p_max_subitems = -1, int p_max_depth = -1) override;
	Vector<StackInfo> debug_get_current_stack_info() override;

	// Text services: they work on plain text and keep no state.
	Vector<String> get_comment_delimiters() const override;
	Vector<String> get_doc_comment_delimiters() const override;
	Vector<String> get_string_delimiters() const override;
	Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const override;
	Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) override;
	bool is_using_templates() override { return true; }
	int find_function(const String &p_function, const String &p_code) const override;
	String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const override;
	Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) override;
	void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const override;
	virtual String get_indent_text() const { return "\t"; }
	Variant get_any_global_constant(const StringName &p_name);
	// Takes the entry out: an inner class keeps its identity across one
	// reload of its outer class.
	Ref<VNScript> get_orphan_subclass(const String &p_qualified_name);
	int get_script_count();
	int get_function_count();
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
	void get_public_constants(List<NamedValue> *p_constants) const override;
	Script *create_script() const override;
	bool supports_builtin_mode() const override { return true; }
	bool supports_documentation() const override { return true; }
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
