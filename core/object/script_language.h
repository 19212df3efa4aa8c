#pragma once

// The script resource as the object model and typed containers see it, the
// script languages, and the script server that keeps them: their table,
// the per-thread enter and exit hooks, and the capture of script
// backtraces for error reports.

#include "core/io/resource.h"
#include "core/object/script_backtrace.h"
#include "core/os/mutex.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

#include <utility>

class ScriptInstance;
struct ScriptLanguageExtensionProfilingInfo;

class ScriptLanguage;

class Script : public Resource {
	VNCLASS(Script, Resource);

	// The script-facing forms of the list, map and default queries.
	Array _get_script_property_list();
	Array _get_script_method_list();
	Array _get_script_signal_list();
	Dictionary _get_script_constant_map();
	Variant _get_property_default_value(const StringName &p_property);
	// A deep copy, so a script cannot change the configuration it reads.
	Variant _get_rpc_config_bind() const;

	// Run deferred after creation while a script debugger exists.
	void _set_debugger_break_language();

protected:
	static void _bind_methods();
	void _notification(int p_what);

public:
	// Scripts reload through their language, not as plain resources.
	bool editor_can_reload_from_file() override { return false; }

	// A placeholder instance of this script is going away.
	virtual void placeholder_erased(ScriptInstance *p_placeholder) { VN_UNUSED(p_placeholder); }
	// Whether instance_create may be asked for an instance.
	virtual bool can_instantiate() const { return false; }
	virtual Ref<Script> get_base_script() const { return Ref<Script>(); }
	virtual StringName get_global_name() const { return StringName(); }
	// True when this script is p_script or inherits from it.
	virtual bool inherits_script(const Ref<Script> &p_script) const;
	virtual StringName get_instance_base_type() const { return StringName(); }
	// A new instance of the script for p_this, owned by the object.
	virtual ScriptInstance *instance_create(Object *p_this);
	virtual ScriptInstance *placeholder_instance_create(Object *p_this);
	virtual bool instance_has(const Object *p_this) const;

	virtual bool has_source_code() const { return false; }
	virtual String get_source_code() const { return String(); }
	virtual void set_source_code(const String &p_code) { VN_UNUSED(p_code); }
	virtual Error reload(bool p_keep_state = false);

	virtual bool has_method(const StringName &p_method) const;
	virtual bool has_static_method(const StringName &p_method) const;
	// r_is_valid false when the script has no such method.
	virtual int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	virtual MethodInfo get_method_info(const StringName &p_method) const;

	virtual bool is_tool() const { return false; }
	virtual bool is_valid() const { return false; }
	virtual bool is_abstract() const { return false; }
	virtual ScriptLanguage *get_language() const { return nullptr; }

	// Lists, maps and sets are appended to, never cleared.
	virtual bool has_script_signal(const StringName &p_signal) const;
	virtual void get_script_signal_list(List<MethodInfo> *r_signals) const { VN_UNUSED(r_signals); }
	virtual bool get_property_default_value(const StringName &p_property, Variant &r_value) const;
	virtual void update_exports() {}
	virtual void get_script_method_list(List<MethodInfo> *p_list) const { VN_UNUSED(p_list); }
	virtual void get_script_property_list(List<PropertyInfo> *p_list) const { VN_UNUSED(p_list); }
	virtual int get_member_line(const StringName &p_member) const;
	virtual void get_constants(HashMap<StringName, Variant> *p_constants) { VN_UNUSED(p_constants); }
	// A set of names (values unused).
	virtual void get_members(HashMap<StringName, bool> *p_members) { VN_UNUSED(p_members); }
	virtual bool is_placeholder_fallback_enabled() const { return false; }
	virtual Variant get_rpc_config() const { return Variant(); }

	Script();
};

class ScriptLanguage : public Object {
	VNCLASS(ScriptLanguage, Object);

protected:
	static void _bind_methods();

public:
	enum ScriptNameCasing {
		SCRIPT_NAME_CASING_AUTO,
		SCRIPT_NAME_CASING_PASCAL_CASE,
		SCRIPT_NAME_CASING_SNAKE_CASE,
		SCRIPT_NAME_CASING_KEBAB_CASE,
		SCRIPT_NAME_CASING_CAMEL_CASE,
	};

	struct StackFrameInfo {
		String file;
		String func;
		int line = 0;
	};
	typedef StackFrameInfo StackInfo;

	struct ScriptTemplate {
		String inherit = "Object";
		String name;
		String description;
		String content;
		int id = 0;
		int origin = 0;
	};

	struct ScriptError {
		String path;
		int line = -1;
		int column = -1;
		String message;
	};

	struct ScriptWarning {
		int start_line = -1;
		int end_line = -1;
		int code = 0;
		String string_code;
		String message;
	};

	// One code-completion candidate, with the ranking key computed from how
	// the typed text matched its display text. Out of line: the icon's class
	// is not known here.
	struct CodeCompletionOption {
		int kind = 9; // plain text
		String display;
		String insert_text;
		Color font_color = Color(0, 0, 0, 1);
		Ref<Resource> icon;
		Variant default_value;
		// (start in display, length) of each matched piece, in typed order.
		Vector<std::pair<int, int>> matches;
		// Set by whoever refills matches; cleared when the key is computed.
		bool matches_dirty = true;
		int location = 1024; // other
		Array cached_characteristics;

		// The ranking key, recomputed only when the matches changed: for a
		// typed text p_base, [pieces, first piece not at 0, mismatched
		// characters, location, first piece's start]; [location] alone when
		// nothing is typed or nothing matched.
		Array get_option_characteristics(const String &p_base);
		void clear_characteristics();
		// The last key; warns when the matches changed since.
		Array get_option_cached_characteristics() const;

		CodeCompletionOption();
		CodeCompletionOption(const CodeCompletionOption &p_other);
		CodeCompletionOption &operator=(const CodeCompletionOption &p_other);
		~CodeCompletionOption();
	};

	// The editor's order of candidates whose keys are computed: smaller key
	// first, then earlier and longer matched pieces, then the display text
	// in natural, case-insensitive order.
	struct CodeCompletionOptionCompare {
		bool operator()(const CodeCompletionOption &p_a, const CodeCompletionOption &p_b) const;
	};

	struct SymbolLookupResult {
		int type = 0;
		String class_name;
		String class_member;
		String description;
		bool is_deprecated = false;
		String deprecated_message;
		bool is_experimental = false;
		String experimental_message;
		String doc_type;
		String enumeration;
		bool is_bitfield = false;
		String value;
		Ref<Script> script;
		String script_path;
		int location = -1;
	};

	// A global constant as a language lists it.
	struct NamedValue {
		String name;
		Variant value;
	};

	// Identity, keywords and delimiters.
	virtual String get_name() const = 0;
	virtual void init() {}
	virtual String get_type() const = 0;
	virtual String get_extension() const = 0;
	virtual void finish() {}
	virtual Vector<String> get_reserved_words() const { return Vector<String>(); }
	virtual bool is_control_flow_keyword(const String &p_keyword) const;
	virtual Vector<String> get_comment_delimiters() const { return Vector<String>(); }
	virtual Vector<String> get_doc_comment_delimiters() const { return Vector<String>(); }
	virtual Vector<String> get_string_delimiters() const { return Vector<String>(); }

	// Templates, validation and script creation.
	virtual Ref<Script> make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const;
	virtual Vector<ScriptTemplate> get_built_in_templates(const StringName &p_object) {
		VN_UNUSED(p_object);
		return Vector<ScriptTemplate>();
	}
	virtual bool is_using_templates() { return false; }
	// Each output may be null; r_safe_lines is a set (values unused).
	virtual bool validate(const String &p_script, const String &p_path = "", List<String> *r_functions = nullptr, List<ScriptError> *r_errors = nullptr, List<ScriptWarning> *r_warnings = nullptr, HashMap<int, bool> *r_safe_lines = nullptr) const;
	virtual String validate_path(const String &p_path) const;
	virtual Script *create_script() const { return nullptr; }

	// Editing.
	virtual bool supports_builtin_mode() const { return false; }
	virtual bool supports_documentation() const { return false; }
	virtual bool can_inherit_from_file() const { return false; }
	virtual int find_function(const String &p_function, const String &p_code) const;
	virtual String make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const;
	virtual bool can_make_function() const { return true; }
	virtual Error open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col);
	virtual bool overrides_external_editor() { return false; }
	virtual ScriptNameCasing preferred_file_name_casing() const { return SCRIPT_NAME_CASING_SNAKE_CASE; }

	// Completion and lookup; options may be null.
	virtual Error complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint);
	virtual Error lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, SymbolLookupResult &r_result);

	virtual void auto_indent_code(String &p_code, int p_from_line, int p_to_line) const;
	virtual void add_global_constant(const StringName &p_variable, const Variant &p_value);
	virtual void add_named_global_constant(const StringName &p_name, const Variant &p_value);
	virtual void remove_named_global_constant(const StringName &p_name);
	// Run on every engine thread around its work, once languages are set up.
	virtual void thread_enter() {}
	virtual void thread_exit() {}

	// Debugger: levels count from the innermost call; the lists may be null.
	virtual String debug_get_error() const { return String(); }
	virtual int debug_get_stack_level_count() const { return 0; }
	virtual int debug_get_stack_level_line(int p_level) const;
	virtual String debug_get_stack_level_function(int p_level) const;
	virtual String debug_get_stack_level_source(int p_level) const;
	virtual void debug_get_stack_level_locals(int p_level, List<String> *r_locals, List<Variant> *r_values, int p_max_subitems = -1, int p_max_depth = -1);
	virtual void debug_get_stack_level_members(int p_level, List<String> *r_members, List<Variant> *r_values, int p_max_subitems = -1, int p_max_depth = -1);
	virtual ScriptInstance *debug_get_stack_level_instance(int p_level);
	virtual void debug_get_globals(List<String> *r_globals, List<Variant> *r_values, int p_max_subitems = -1, int p_max_depth = -1);
	virtual String debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems = -1, int p_max_depth = -1);
	// The calling thread's script call stack, innermost first.
	virtual Vector<StackFrameInfo> debug_get_current_stack_info() { return Vector<StackFrameInfo>(); }

	// Reloading, public API, profiling and global classes; lists are
	// appended to.
	virtual void reload_all_scripts() {}
	virtual void reload_scripts(const Array &p_scripts, bool p_soft_reload);
	virtual void reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload);
	virtual void get_recognized_extensions(List<String> *p_extensions) const;
	virtual void get_public_functions(List<MethodInfo> *p_functions) const;
	virtual void get_public_constants(List<NamedValue> *p_constants) const;
	virtual void get_public_annotations(List<MethodInfo> *p_annotations) const;
	virtual void profiling_start() {}
	virtual void profiling_stop() {}
	virtual void profiling_set_save_native_calls(bool p_enable);
	// Fill at most p_info_max records; the count filled.
	virtual int profiling_get_accumulated_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max);
	virtual int profiling_get_frame_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max);
	virtual void frame() {}
	virtual bool handles_global_class_type(const String &p_type) const;
	// The out-arguments may be null.
	virtual String get_global_class_name(const String &p_path, String *r_base_type = nullptr, String *r_icon_path = nullptr, bool *r_is_abstract = nullptr, bool *r_is_tool = nullptr) const;
};

// One profiled function as a language reports it. The size is fixed by the
// extension interface, which steps through arrays of it.
struct ScriptLanguageExtensionProfilingInfo {
	StringName signature;
	uint64_t call_count = 0;
	uint64_t total_time = 0;
	uint64_t self_time = 0;
	uint64_t reserved = 0;
};
static_assert(sizeof(ScriptLanguageExtensionProfilingInfo) == 40, "the registered size of a profiling record");

class ScriptServer {
	enum {
		MAX_LANGUAGES = 16
	};

public:
	// A script class a project declares under a name of its own.
	struct GlobalScriptClass {
		StringName language;
		String path;
		// A global script class or an engine class.
		StringName base;
		bool is_abstract = false;
		bool is_tool = false;
	};

private:
	static ScriptLanguage *_languages[MAX_LANGUAGES];
	static int _language_count;
	static bool languages_ready;
	static Mutex languages_mutex;
	static thread_local bool thread_entered;
	static HashMap<StringName, GlobalScriptClass> global_classes;

	// The registered languages in table order, taken under the lock.
	static Vector<ScriptLanguage *> _copy_languages();
	// Adds each complete entry ("class", "language", "path", "base",
	// "is_abstract", "is_tool") of a list of Dictionaries.
	static void _add_global_classes(const Array &p_list);

public:
	static Error register_language(ScriptLanguage *p_language);
	static Error unregister_language(const ScriptLanguage *p_language);
	static int get_language_count() { return _language_count; }
	static ScriptLanguage *get_language(int p_idx);

	// Set-up and shutdown of every registered language; set-up also reads
	// the global classes the project settings list.
	static void init_languages();
	static void finish_languages();
	static bool are_languages_initialized();

	// Around the work of every engine thread; a thread enters once, and only
	// while the languages are set up.
	static void thread_enter();
	static void thread_exit();

	static void add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool);
	static bool is_global_class(const StringName &p_class);
	static String get_global_class_path(const String &p_class);
	// The first class up the chain that is not a global script class.
	static StringName get_global_class_native_base(const String &p_class);
	// Appends the class names sorted by their text.
	static void get_global_class_list(LocalVector<StringName> &r_global_classes);

	// One backtrace per language; empty while the languages are not set up
	// and during exit-time teardown.
	static Vector<Ref<ScriptBacktrace>> capture_script_backtraces(bool p_include_variables = false);
};
