#pragma once

// The run-time type record of compiled code and the compiled function
// object: the code words, the pools and the resolved tables the virtual
// machine reads, and the call entry that runs them.

#include "core/object/property_info.h"
// Ref<Script> members need the complete class.
#include "core/object/script_language.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "modules/vnscript/vnscript_opcodes.h"

#include <atomic>
#include <utility>

class MethodBind;
class VNScript;
class VNScriptInstance;
class VNScriptFunctionState;

struct VNScriptDataType {
	enum Kind : int32_t {
		VARIANT,
		BUILTIN,
		NATIVE,
		SCRIPT,
		VNSCRIPT,
	};

	Vector<VNScriptDataType> container_element_types;
	Kind kind = VARIANT;
	Variant::Type builtin_type = Variant::NIL;
	StringName native_type;
	Script *script_type = nullptr;
	// Set when the type keeps its script alive; released to break cycles.
	Ref<Script> script_type_ref;

	bool has_container_element_type(int p_index) const { return p_index >= 0 && p_index < container_element_types.size(); }
	// The element type; an index error and an untyped record when absent.
	VNScriptDataType get_container_element_type(int p_index) const;
	// The element type, or an untyped record when there is none.
	VNScriptDataType get_container_element_type_or_variant(int p_index) const;

	// Whether a value may be stored under this type; with implicit
	// conversion, a built-in value that converts strictly also passes.
	bool is_type(const Variant &p_variant, bool p_allow_implicit_conversion = false) const;
	bool can_contain_object() const;

	bool operator==(const VNScriptDataType &p_other) const;
	bool operator!=(const VNScriptDataType &p_other) const { return !(*this == p_other); }

	static VNScriptDataType make_builtin(Variant::Type p_type) {
		VNScriptDataType type;
		type.kind = BUILTIN;
		type.builtin_type = p_type;
		return type;
	}
};

// The virtual machine reads the same record under this name.
typedef VNScriptDataType VNScriptCompiledType;

// One local entering or leaving scope, kept for the debugger.
struct VNScriptStackDebug {
	int line = 0;
	int pos = 0;
	bool added = false;
	StringName identifier;
};

// The resolved entries of the script language's own utility functions.
typedef void (*VNScriptUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

class VNScriptFunction {
public:
	// Operand words: bits 24-31 pick the address space, bits 0-23 the slot.
	enum Address {
		ADDR_BITS = 24,
		ADDR_MASK = (1 << ADDR_BITS) - 1,
		ADDR_TYPE_STACK = 0,
		ADDR_TYPE_CONSTANT = 1,
		ADDR_TYPE_MEMBER = 2,
		ADDR_TYPE_MAX = 3,
	};
	enum FixedAddresses {
		ADDR_STACK_SELF = 0,
		ADDR_STACK_CLASS = 1,
		ADDR_STACK_NIL = 2,
		FIXED_ADDRESSES_MAX = 3,
		ADDR_SELF = ADDR_STACK_SELF | (ADDR_TYPE_STACK << ADDR_BITS),
		ADDR_CLASS = ADDR_STACK_CLASS | (ADDR_TYPE_STACK << ADDR_BITS),
		ADDR_NIL = ADDR_STACK_NIL | (ADDR_TYPE_STACK << ADDR_BITS),
	};

	enum Opcode {
#define VNSCRIPT_OPCODE_ENUM(m_name) m_name,
		VNSCRIPT_OPCODES_MAIN(VNSCRIPT_OPCODE_ENUM)
		    VNSCRIPT_OPCODES_ADJUST(VNSCRIPT_OPCODE_ENUM)
		        VNSCRIPT_OPCODES_TAIL(VNSCRIPT_OPCODE_ENUM)
#undef VNSCRIPT_OPCODE_ENUM
		            OPCODE_MAX,
	};

	// The resolved tables, in the order of the counts and raw pointers.
	enum Table {
		TABLE_CODE,
		TABLE_DEFAULT_ARGUMENTS,
		TABLE_CONSTANTS,
		TABLE_GLOBAL_NAMES,
		TABLE_OPERATOR_FUNCS,
		TABLE_SETTERS,
		TABLE_GETTERS,
		TABLE_KEYED_SETTERS,
		TABLE_KEYED_GETTERS,
		TABLE_INDEXED_SETTERS,
		TABLE_INDEXED_GETTERS,
		TABLE_BUILTIN_METHODS,
		TABLE_CONSTRUCTORS,
		TABLE_UTILITIES,
		TABLE_SCRIPT_UTILITIES,
		TABLE_METHODS,
		TABLE_LAMBDAS,
		TABLE_MAX,
	};

	// The saved call a suspended function resumes from.
	struct CallState {
		// Emitted with the final return value when a resumed call ends
		// without suspending again.
		Signal completed;
		VNScript *script = nullptr;
		VNScriptInstance *instance = nullptr;
		Vector<uint8_t> stack;
		int stack_size = 0;
		int ip = 0;
		int line = 0;
		int defarg = 0;
		Variant result;
	};

	StringName name;
	StringName source;
	bool is_static = false;
	Vector<VNScriptDataType> argument_types;
	VNScriptDataType return_type;
	MethodInfo method_info;
	Variant rpc_config;
	VNScript *_script = nullptr;
	int first_line = 0;
	int argument_count = 0;
	int rest_argument_index = -1;
	int stack_size = FIXED_ADDRESSES_MAX;
	int max_instruction_args = 0;

private:
	// Membership in the language's list of live functions.
	List<VNScriptFunction *>::Element *function_list_element = nullptr;
	friend class VNScriptLanguage;

public:
	Variant nil;
	HashMap<int, Variant::Type> temporary_slots;
	List<VNScriptStackDebug> stack_debug;

	Vector<int> code;
	Vector<int> default_arguments;
	Vector<Variant> constants;
	Vector<StringName> global_names;
	Vector<Variant::ValidatedOperatorFunc> operator_funcs;
	Vector<Variant::ValidatedSetter> setters;
	Vector<Variant::ValidatedGetter> getters;
	Vector<Variant::ValidatedKeyedSetter> keyed_setters;
	Vector<Variant::ValidatedKeyedGetter> keyed_getters;
	Vector<Variant::ValidatedIndexedSetter> indexed_setters;
	Vector<Variant::ValidatedIndexedGetter> indexed_getters;
	Vector<Variant::ValidatedBuiltInMethod> builtin_methods;
	Vector<Variant::ValidatedConstructor> constructors;
	Vector<Variant::ValidatedUtilityFunction> utilities;
	Vector<VNScriptUtilityFunction> script_utilities;
	Vector<MethodBind *> methods;
	Vector<VNScriptFunction *> lambdas;

	// Caches of the tables, fixed once the function is finished: the
	// machine reads only these, never the copy-on-write Vectors.
	int _code_size = 0;
	int _default_arg_count = 0;
	int _constant_count = 0;
	int _global_names_count = 0;
	int _operator_funcs_count = 0;
	int _setters_count = 0;
	int _getters_count = 0;
	int _keyed_setters_count = 0;
	int _keyed_getters_count = 0;
	int _indexed_setters_count = 0;
	int _indexed_getters_count = 0;
	int _builtin_methods_count = 0;
	int _constructors_count = 0;
	int _utilities_count = 0;
	int _script_utilities_count = 0;
	int _methods_count = 0;
	int _lambdas_count = 0;

	const int *_code_ptr = nullptr;
	const int *_default_arg_ptr = nullptr;
	Variant *_constants_ptr = nullptr;
	const StringName *_global_names_ptr = nullptr;
	const Variant::ValidatedOperatorFunc *_operator_funcs_ptr = nullptr;
	const Variant::ValidatedSetter *_setters_ptr = nullptr;
	const Variant::ValidatedGetter *_getters_ptr = nullptr;
	const Variant::ValidatedKeyedSetter *_keyed_setters_ptr = nullptr;
	const Variant::ValidatedKeyedGetter *_keyed_getters_ptr = nullptr;
	const Variant::ValidatedIndexedSetter *_indexed_setters_ptr = nullptr;
	const Variant::ValidatedIndexedGetter *_indexed_getters_ptr = nullptr;
	const Variant::ValidatedBuiltInMethod *_builtin_methods_ptr = nullptr;
	const Variant::ValidatedConstructor *_constructors_ptr = nullptr;
	const Variant::ValidatedUtilityFunction *_utilities_ptr = nullptr;
	const VNScriptUtilityFunction *_script_utilities_ptr = nullptr;
	MethodBind *const *_methods_ptr = nullptr;
	VNScriptFunction *const *_lambdas_ptr = nullptr;

	// Fixes the counts and raw pointers; the Vectors must not change after.
	void update_table_caches();
	// The count of table p_table, as update_table_caches() left it.
	int get_table_count(Table p_table) const;
	const void *get_table_pointer(Table p_table) const;

	const StringName &get_name() const {
		return name;
	}
	const StringName &get_source() const {
		return source;
	}
	VNScript *get_script() const {
		return _script;
	}
	int get_max_stack_size() const {
		return stack_size;
	}
	int get_argument_count() const {
		return argument_count;
	}
	int get_default_argument_count() const {
		return _default_arg_count;
	}

	// The locals alive at the start of p_line, each at the slot of its
	// innermost live declaration, in the order they were first declared.
	void debug_get_stack_member_state(int p_line, List<std::pair<StringName, int>> *r_stackvars) const;

	// Runs the function; a fresh call when p_state is null. Run-time errors
	// end the call with the return value it holds and are reported as
	// "SCRIPT ERROR: " texts.
	Variant call(VNScriptInstance *p_instance, const Variant **p_args, int p_argcount, Callable::CallError &r_err, CallState *p_state = nullptr);

	// Calls deeper than this on one thread return without running.
	static constexpr int MAX_CALL_DEPTH = 2048;
	// Bytes of machine stack the calls of the running thread may use; the
	// default follows the thread's own stack (1 MiB where it is unknown).
	static void set_thread_stack_budget(size_t p_bytes);
	static size_t get_thread_stack_budget();
	// Machine-stack bytes that the latest call on this thread took from the
	// outermost call's frame, for measuring the cost of one level.
	static size_t get_thread_stack_used();
	// Run-time errors reported since start, on every thread.
	static uint64_t get_script_error_count();
	// Run-time errors reported on the calling thread.
	static uint64_t get_thread_script_error_count();

	VNScriptFunction(VNScript *p_script, const StringName &p_name);
	~VNScriptFunction();
	VNScriptFunction(const VNScriptFunction &) = delete;
	VNScriptFunction &operator=(const VNScriptFunction &) = delete;

private:
	static inline std::atomic<uint64_t> script_error_count{0};
	static inline thread_local uint64_t thread_script_error_count = 0;
	friend struct VNScriptVM;
};

// The sentence for a failed call; p_where names what was called.
String _get_call_error(const String &p_where, const Variant **p_argptrs, int p_argcount, const Variant &p_ret, const Callable::CallError &p_err);

// The value a call that does not run returns for its return type.
Variant _get_default_variant_for_data_type(const VNScriptCompiledType &p_type);

// Gives an empty slot the default value of a type in place; entry 0 (Nil)
// is empty.
typedef void (*VariantInitializer)(Variant *r_slot);
extern const VariantInitializer variant_initializers[Variant::VARIANT_MAX];
