#pragma once

// The compiled class of one script file or of one inner class: the tables
// the compiler fills, the handles other objects keep to its functions, and
// the script operations the engine calls on it.

#include "core/object/script_language.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/dictionary.h"
#include "modules/vnscript/vnscript_function.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class VNScriptNativeClass;
class VNScriptFunctionState;
class VNScriptInstance;
class VNScriptParser;

class VNScript : public Script {
	VNCLASS(VNScript, Script);

public:
	struct MemberInfo {
		int32_t index = 0;
		StringName setter;
		StringName getter;
		VNScriptDataType data_type;
		PropertyInfo property_info;
	};

	struct LambdaInfo {
		int capture_count = 0;
		bool use_self = false;
	};

	// A pointer to one of this class's functions that follows
	// recompilation: the script redirects or nulls it.
	class UpdatableFuncPtr {
		VNScriptFunction *function = nullptr;
		VNScript *script = nullptr;
		List<UpdatableFuncPtr *>::Element *list_element = nullptr;

		friend class VNScript;

	public:
		VNScriptFunction *get_function() const { return function; }
		VNScript *get_script() const { return script; }

		explicit UpdatableFuncPtr(VNScriptFunction *p_function);
		~UpdatableFuncPtr();
		UpdatableFuncPtr(const UpdatableFuncPtr &) = delete;
		UpdatableFuncPtr &operator=(const UpdatableFuncPtr &) = delete;
	};

private:
	bool tool = false;
	bool valid = false;
	bool reloading = false;
	// One reload at a time: a nested reload on the reloading thread does
	// nothing, a reload from another thread waits for the running one and
	// answers with its result.
	std::mutex reload_mutex;
	std::condition_variable reload_finished;
	std::thread::id reload_thread;
	Error last_reload_result = OK;
	bool abstract = false;

	Ref<VNScriptNativeClass> native;
	Ref<VNScript> base;
	VNScript *outer = nullptr;

	HashMap<StringName, MemberInfo> member_indices;
	HashMap<StringName, bool> members;
	HashMap<StringName, MemberInfo> static_variable_indices;
	Vector<Variant> static_variables;
	HashMap<StringName, Variant> constants;
	HashMap<StringName, VNScriptFunction *> functions;
	HashMap<StringName, Ref<VNScript>> subclasses;
	HashMap<StringName, MethodInfo> signals;
	Dictionary rpc_config;
	HashMap<VNScriptFunction *, LambdaInfo> lambda_info;

	List<UpdatableFuncPtr *> *updatable_function_pointers = nullptr;
	std::recursive_mutex function_pointer_mutex;

	VNScriptFunction *initializer = nullptr;
	VNScriptFunction *implicit_initializer = nullptr;
	VNScriptFunction *implicit_ready = nullptr;
	VNScriptFunction *static_initializer = nullptr;

	HashMap<Object *, bool> instances;
	bool destructing = false;
	bool clearing = false;

	String source;
	Vector<uint8_t> binary_tokens;
	String path;
	bool path_valid = false;
	StringName local_name;
	StringName global_name;
	String fully_qualified_name;
	String icon_path;

	// Membership in the language's list of live scripts.
	List<VNScript *>::Element *script_list_element = nullptr;
	List<VNScriptFunctionState *> pending_function_states;

	friend class VNScriptLanguage;
	friend struct VNScriptVM;
	friend class VNScriptCompiler;
	friend class VNScriptInstance;
	friend class VNScriptFunctionState;

	void _replace_function_pointers(const HashMap<VNScriptFunction *, VNScriptFunction *> &p_replacements);
	Error _reload(bool p_keep_state);
	void _report_reload_error(int p_line, const String &p_message) const;
	const VNScript *_root_most() const;

protected:
	static void _bind_methods();
	bool _set(const StringName &p_name, const Variant &p_value) override;
	bool _get(const StringName &p_name, Variant &r_ret) const override;
	void _get_property_list(List<PropertyInfo> *p_properties) const override;

public:
	// Nil and a call error when the script cannot make instances.
	Variant _new(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	// Attaches a new instance to p_owner and runs the implicit initialisers
	// and, unless p_argcount is negative, the nearest _init.
	VNScriptInstance *_create_instance(const Variant **p_args, int p_argcount, Object *p_owner, Callable::CallError &r_error);
	static void _super_implicit_constructor(VNScript *p_script, VNScriptInstance *p_instance, Callable::CallError &r_error);
	VNScript *find_inner_class(const String &p_qualified_name);
	bool has_inner_class(VNScript *p_script);

	Error run_static_init();
	void init_static_defaults();
	String debug_path() const;
	// The source path that belongs to a token file path.
	static String canonical_script_path(const String &p_path);
	const String &get_path_field() const { return path; }

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	bool has_method(const StringName &p_method) const override;
	bool has_static_method(const StringName &p_method) const override;
	int get_script_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	MethodInfo get_method_info(const StringName &p_method) const override;
	void get_script_method_list(List<MethodInfo> *p_list) const override;
	void get_script_property_list(List<PropertyInfo> *p_list) const override;
	bool has_script_signal(const StringName &p_signal) const override;
	void get_script_signal_list(List<MethodInfo> *r_signals) const override;
	void get_constants(HashMap<StringName, Variant> *p_constants) override;
	void get_members(HashMap<StringName, bool> *p_members) override;
	StringName get_instance_base_type() const override;
	ScriptInstance *instance_create(Object *p_this) override;
	void add_signal(const StringName &p_name, const MethodInfo &p_info) { signals[p_name] = p_info; }
	void set_static_initializer(VNScriptFunction *p_function) { static_initializer = p_function; }
	Dictionary &get_rpc_config_dictionary() { return rpc_config; }

	void clear();
	void replace_function_pointers(const HashMap<VNScriptFunction *, VNScriptFunction *> &p_replacements);
	void cancel_pending_functions();

	// Filled by the compiler.
	void set_valid(bool p_valid) { valid = p_valid; }
	void set_tool(bool p_tool) { tool = p_tool; }
	void set_abstract(bool p_abstract) { abstract = p_abstract; }
	void set_native(const Ref<VNScriptNativeClass> &p_native);
	const Ref<VNScriptNativeClass> &get_native() const { return native; }
	void set_base(const Ref<VNScript> &p_base) { base = p_base; }
	const Ref<VNScript> &get_base() const { return base; }
	VNScript *get_outer() const { return outer; }
	void add_subclass(const StringName &p_name, const Ref<VNScript> &p_subclass);
	const HashMap<StringName, Ref<VNScript>> &get_subclasses() const { return subclasses; }
	void add_function(VNScriptFunction *p_function);
	const HashMap<StringName, VNScriptFunction *> &get_member_functions() const { return functions; }
	void set_implicit_functions(VNScriptFunction *p_initializer, VNScriptFunction *p_implicit_ready, VNScriptFunction *p_static_initializer);
	VNScriptFunction *get_implicit_initializer() const { return implicit_initializer; }
	VNScriptFunction *get_static_initializer() const { return static_initializer; }
	void add_member(const StringName &p_name, const MemberInfo &p_info, bool p_own);
	const HashMap<StringName, MemberInfo> &get_member_indices() const { return member_indices; }
	void add_static_variable(const StringName &p_name, const MemberInfo &p_info, const Variant &p_value);
	const Vector<Variant> &get_static_variables() const { return static_variables; }
	void set_constant(const StringName &p_name, const Variant &p_value) { constants[p_name] = p_value; }
	HashMap<VNScriptFunction *, LambdaInfo> &get_lambda_info() { return lambda_info; }
	void set_fully_qualified_name(const String &p_name) { fully_qualified_name = p_name; }
	const String &get_fully_qualified_name() const { return fully_qualified_name; }
	void set_local_name(const StringName &p_name) { local_name = p_name; }
	const StringName &get_local_name() const { return local_name; }
	void set_global_name(const StringName &p_name) { global_name = p_name; }
	void set_icon_path(const String &p_path) { icon_path = p_path; }
	bool is_clearing() const { return clearing; }
	int get_updatable_function_pointer_count();

	void set_binary_tokens(const Vector<uint8_t> &p_tokens) { binary_tokens = p_tokens; }
	const Vector<uint8_t> &get_binary_tokens() const { return binary_tokens; }
	Error load_source_code(const String &p_path);
	const String &get_script_path_field() const { return path; }
	bool is_path_valid() const { return path_valid; }
	String get_script_path() const;

	void set_path(const String &p_path, bool p_take_over = false) override;
	void set_path_cache(const String &p_path) override;

	bool can_instantiate() const override { return valid; }
	Ref<Script> get_base_script() const override;
	StringName get_global_name() const override { return global_name; }
	bool inherits_script(const Ref<Script> &p_script) const override;
	bool instance_has(const Object *p_this) const override;
	ScriptInstance *placeholder_instance_create(Object *p_this) override;
	bool has_source_code() const override { return !source.is_empty(); }
	String get_source_code() const override { return source; }
	void set_source_code(const String &p_code) override;
	Error reload(bool p_keep_state = false) override;
	bool is_tool() const override { return tool; }
	bool is_valid() const override { return valid; }
	bool is_abstract() const override { return abstract; }
	ScriptLanguage *get_language() const override;
	bool get_property_default_value(const StringName &p_property, Variant &r_value) const override;
	void update_exports() override {}
	int get_member_line(const StringName &p_member) const override;
	Variant get_rpc_config() const override { return rpc_config; }

	// Runs the static analysis of a parse; set by the analyzer's module
	// start-up. Without it no script can be compiled.
	typedef Error (*AnalyzeFunction)(VNScriptParser *p_parser);
	static inline AnalyzeFunction analyze_function = nullptr;

	VNScript();
	~VNScript() override;
};
