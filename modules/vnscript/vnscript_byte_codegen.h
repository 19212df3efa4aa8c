#pragma once

// The byte-code generator: turns the compiler's calls into one
// VNScriptFunction. It numbers the stack, interns constants and names,
// resolves engine entry points into the function's tables, pools
// temporaries by type and lays out the frame when the function ends.

#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "modules/vnscript/vnscript_codegen.h"

#include <initializer_list>

class VNScriptByteCodeGenerator : public VNScriptCodeGenerator {
public:
	// Finds the script language's own utility function of a name; the
	// utility-function table registers itself here when it starts.
	typedef VNScriptUtilityFunction (*ScriptUtilityResolver)(const StringName &p_name);
	static void set_script_utility_resolver(ScriptUtilityResolver p_resolver);

private:
	struct StackSlot {
		Variant::Type type = Variant::NIL;
		bool can_contain_object = true;
		// For a temporary: every code position holding its placeholder.
		Vector<int> bytecode_indices;
	};

	// Entry points of one resolved table; a new entry takes the next index.
	template <typename T>
	struct EntryTable {
		LocalVector<T> entries;
		int get_index(T p_entry) {
			for (uint32_t i = 0; i < entries.size(); i++) {
				if (entries[i] == p_entry) {
					return int(i);
				}
			}
			entries.push_back(p_entry);
			return int(entries.size() - 1);
		}
	};

	bool ended = false;
	VNScriptFunction *function = nullptr;

	Vector<int> opcodes;
	List<int> stack_identifiers_counts;
	Vector<StackSlot> locals;
	HashMap<int, bool> dirty_locals;
	Vector<StackSlot> temporaries;
	List<int> used_temporaries;
	// Released temporaries that may hold an object, in release order.
	LocalVector<int> temporaries_to_clear;
	HashMap<int, bool> temporaries_to_clear_set;
	// Free temporaries by pool type, oldest first.
	List<int> temporaries_pool[Variant::VARIANT_MAX];

	List<VNScriptStackDebug> stack_debug;
	List<HashMap<StringName, int>> block_identifier_stack;
	HashMap<StringName, int> block_identifiers;

	int max_locals = 0;
	int current_line = 0;
	int instr_args_max = 0;

	HashMap<Variant, int, VariantHasher, VariantComparator> constant_map;
	HashMap<StringName, int> name_map;

	EntryTable<Variant::ValidatedOperatorFunc> operator_func_map;
	EntryTable<Variant::ValidatedSetter> setters_map;
	EntryTable<Variant::ValidatedGetter> getters_map;
	EntryTable<Variant::ValidatedKeyedSetter> keyed_setters_map;
	EntryTable<Variant::ValidatedKeyedGetter> keyed_getters_map;
	EntryTable<Variant::ValidatedIndexedSetter> indexed_setters_map;
	EntryTable<Variant::ValidatedIndexedGetter> indexed_getters_map;
	EntryTable<Variant::ValidatedBuiltInMethod> builtin_method_map;
	EntryTable<Variant::ValidatedConstructor> constructors_map;
	EntryTable<Variant::ValidatedUtilityFunction> utilities_map;
	EntryTable<VNScriptUtilityFunction> script_utilities_map;
	EntryTable<MethodBind *> method_bind_map;
	EntryTable<VNScriptFunction *> lambdas_map;

	// Control flow.
	List<int> if_jmp_addrs;
	List<int> for_jmp_addrs;
	List<Address> for_counter_variables;
	List<Address> for_container_variables;
	List<Address> for_range_from_variables;
	List<Address> for_range_to_variables;
	List<Address> for_range_step_variables;
	List<int> while_jmp_addrs;
	List<int> continue_addrs;

	// Short-circuit and conditional expressions.
	List<int> logic_op_jump_pos1;
	List<int> logic_op_jump_pos2;
	List<Address> ternary_result;
	List<int> ternary_jump_fail_pos;
	List<int> ternary_jump_skip_pos;

	List<List<int>> current_breaks_to_patch;

	void add_stack_identifier(const StringName &p_id, int p_stack_pos);
	void push_stack_identifiers();
	void pop_stack_identifiers();

	int add_or_get_name(const StringName &p_name) { return int(intern_name(p_name)); }
	int get_constant_pos(const Variant &p_constant) { return int(intern_constant(p_constant)) | (VNScriptFunction::ADDR_TYPE_CONSTANT << VNScriptFunction::ADDR_BITS); }

	// Script and native-class operands of typed instructions.
	int get_script_constant(const VNScriptDataType &p_type);
	int get_native_class_constant(const StringName &p_class);
	// The three operands of one element type: script, built-in type, name.
	void append_element_type(const VNScriptDataType &p_type, bool p_with_script);

	int get_operator_func_pos(Variant::ValidatedOperatorFunc p_operation) { return operator_func_map.get_index(p_operation); }
	Variant::Type temporary_pool_type(const Address &p_target) const;

	void append_typed_dictionary_operands(const VNScriptDataType &p_key, const VNScriptDataType &p_value);
	void write_logic_end(const Address &p_target, bool p_is_and);
	bool write_typed_container_assign(const Address &p_target, const Address &p_source);
	void write_assign_to_builtin(const Address &p_target, const Address &p_source);
	void patch_breaks();
	// Writes opcode, condition and a placeholder whose position goes on the list.
	void write_conditional_jump(int p_opcode, const Address &p_condition, List<int> &r_placeholders);

	// Calls that write opcode, count, arguments, [base], target, then p_tail.
	void write_call_block(int p_opcode, const Vector<Address> &p_arguments, const Address *p_base, const Address &p_target, std::initializer_list<int> p_tail);
	void retype_call_target(const Address &p_target, Variant::Type p_type);
	void write_named_call(int p_opcode, const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments);
	void write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, bool p_is_static, const Vector<Address> &p_arguments);
	void write_method_bind_validated(const Address &p_target, const Address *p_base, MethodBind *p_method, const Vector<Address> &p_arguments);

public:
	// The operand word of an address; a temporary's position is recorded
	// and its placeholder returned.
	int encode_address(const Address &p_address);
	void append(int p_code) { opcodes.push_back(p_code); }
	void append_opcode(VNScriptFunction::Opcode p_code) { opcodes.push_back(int(p_code)); }
	void append_address(const Address &p_address);
	void append_name(const StringName &p_name) { opcodes.push_back(add_or_get_name(p_name)); }
	// Writes the current code size into the placeholder at p_position.
	void patch_jump_here(int p_position);
	// A NIL target becomes a fresh temporary of the type; r_temporary tells
	// the caller to pop it after the instruction.
	Address make_call_target(const Address &p_target, Variant::Type p_type, bool &r_temporary);
	int get_code_size() const { return opcodes.size(); }
	const Vector<int> &get_code() const { return opcodes; }

	uint32_t declare_parameter(const StringName &p_name, bool p_is_optional, const VNScriptDataType &p_type) override;
	uint32_t declare_local(const StringName &p_name, const VNScriptDataType &p_type) override;
	uint32_t declare_local_constant(const StringName &p_name, const Variant &p_value) override;
	uint32_t intern_constant(const Variant &p_value) override;
	uint32_t intern_name(const StringName &p_name) override;
	uint32_t acquire_temporary(const VNScriptDataType &p_type = VNScriptDataType()) override;
	void pop_temporary() override;
	void clear_pending_temporaries() override;
	void write_clear(const Address &p_target) override;
	bool is_local_dirty(const Address &p_address) const override;
	void begin_default_arguments() override;
	void end_default_arguments() override;
	void open_block() override;
	void close_block() override;
	void begin_function(VNScript *p_script, const StringName &p_name, bool p_is_static, const Variant &p_rpc_config, const VNScriptDataType &p_return_type) override;
	VNScriptFunction *finish_function() override;
	void set_first_line(int p_line) override;
	void write_retype(const Address &p_target, Variant::Type p_type) override;
	void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_operand) override;
	void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left, const Address &p_right) override;
	void write_type_test(const Address &p_target, const Address &p_source, const VNScriptDataType &p_type) override;
	void write_and_left(const Address &p_left) override;
	void write_and_right(const Address &p_right) override;
	void write_and_end(const Address &p_target) override;
	void write_or_left(const Address &p_left) override;
	void write_or_right(const Address &p_right) override;
	void write_or_end(const Address &p_target) override;
	void write_ternary_begin(const Address &p_target) override;
	void write_ternary_condition(const Address &p_condition) override;
	void write_ternary_true(const Address &p_value) override;
	void write_ternary_false(const Address &p_value) override;
	void write_ternary_end() override;
	void write_set_index(const Address &p_target, const Address &p_index, const Address &p_source) override;
	void write_get_index(const Address &p_target, const Address &p_index, const Address &p_source) override;
	void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) override;
	void write_set_self_property(const Address &p_source, const StringName &p_name) override;
	void write_get_self_property(const Address &p_target, const StringName &p_name) override;
	void write_set_static(const Address &p_source, const Address &p_class, int p_index) override;
	void write_get_static(const Address &p_target, const Address &p_class, int p_index) override;
	void write_assign(const Address &p_target, const Address &p_source) override;
	void write_assign_with_conversion(const Address &p_target, const Address &p_source) override;
	void write_assign_null(const Address &p_target) override;
	void write_assign_true(const Address &p_target) override;
	void write_assign_false(const Address &p_target) override;
	void write_default_argument(const Address &p_target, const Address &p_source, bool p_with_conversion) override;
	void write_load_global(const Address &p_target, int p_index) override;
	void write_load_named_global(const Address &p_target, const StringName &p_name) override;
	void write_cast(const Address &p_target, const Address &p_source, const VNScriptDataType &p_type) override;
	void write_call(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_super(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) override;
	void write_call_script_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) override;
	void write_call_builtin_method(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_builtin_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) override;
	void write_call_self(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_self_async(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) override;
	void write_lambda(const Address &p_target, VNScriptFunction *p_function, const Vector<Address> &p_captures, bool p_binds_self) override;
	void write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) override;
	void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) override;
	void write_construct_typed_array(const Address &p_target, const VNScriptDataType &p_element_type, const Vector<Address> &p_arguments) override;
	void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) override;
	void write_construct_typed_dictionary(const Address &p_target, const VNScriptDataType &p_key_type, const VNScriptDataType &p_value_type, const Vector<Address> &p_arguments) override;
	void write_await(const Address &p_target, const Address &p_operand) override;
	void write_if(const Address &p_condition) override;
	void write_else() override;
	void write_endif() override;
	void write_jump_if_shared(const Address &p_value) override;
	void write_end_jump_if_shared() override;
	void start_for(const VNScriptDataType &p_counter_type, const VNScriptDataType &p_value_type, bool p_is_range) override;
	void write_for_list_assignment(const Address &p_list) override;
	void write_for_range_assignment(const Address &p_from, const Address &p_to, const Address &p_step) override;
	void write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) override;
	void write_endfor(bool p_is_range) override;
	void start_while_condition() override;
	void write_while(const Address &p_condition) override;
	void write_endwhile() override;
	void write_break() override;
	void write_continue() override;
	void write_breakpoint() override;
	void write_newline(int p_line) override;
	void write_return(const Address &p_return_value) override;
	void write_assert(const Address &p_test, const Address &p_message) override;

	VNScriptByteCodeGenerator() {}
	~VNScriptByteCodeGenerator() override;
};
