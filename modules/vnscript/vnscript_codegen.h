#pragma once

// The operations the compiler uses to write one function: it declares
// parameters and locals, asks for temporaries, opens and closes blocks and
// passes operand records; positions, stack slots and table indices stay
// inside the implementation.

#include "modules/vnscript/vnscript_function.h"

class MethodBind;
class VNScript;

class VNScriptCodeGenerator {
public:
	// One operand of a writing operation.
	struct Address {
		enum AddressMode {
			SELF,
			CLASS,
			MEMBER,
			CONSTANT,
			LOCAL_VARIABLE,
			FUNCTION_PARAMETER,
			TEMPORARY,
			NIL,
		};
		AddressMode mode = NIL;
		uint32_t index = 0;
		VNScriptDataType type;

		Address() = default;
		explicit Address(AddressMode p_mode, const VNScriptDataType &p_type = VNScriptDataType())
		    : mode(p_mode), type(p_type) {}
		Address(AddressMode p_mode, uint32_t p_index, const VNScriptDataType &p_type = VNScriptDataType())
		    : mode(p_mode), index(p_index), type(p_type) {}
	};

	virtual uint32_t declare_parameter(const StringName &p_name, bool p_is_optional, const VNScriptDataType &p_type) = 0;
	virtual uint32_t declare_local(const StringName &p_name, const VNScriptDataType &p_type) = 0;
	virtual uint32_t declare_local_constant(const StringName &p_name, const Variant &p_value) = 0;
	virtual uint32_t intern_constant(const Variant &p_value) = 0;
	virtual uint32_t intern_name(const StringName &p_name) = 0;
	virtual uint32_t acquire_temporary(const VNScriptDataType &p_type = VNScriptDataType()) = 0;
	virtual void pop_temporary() = 0;
	virtual void clear_pending_temporaries() = 0;
	virtual void write_clear(const Address &p_target) = 0;
	virtual bool is_local_dirty(const Address &p_address) const = 0;
	virtual void begin_default_arguments() = 0;
	virtual void end_default_arguments() = 0;
	virtual void open_block() = 0;
	virtual void close_block() = 0;
	virtual void begin_function(VNScript *p_script, const StringName &p_name, bool p_is_static, const Variant &p_rpc_config, const VNScriptDataType &p_return_type) = 0;
	virtual VNScriptFunction *finish_function() = 0;
	virtual void set_first_line(int p_line) = 0;
	virtual void write_retype(const Address &p_target, Variant::Type p_type) = 0;
	virtual void write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_operand) = 0;
	virtual void write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left, const Address &p_right) = 0;
	virtual void write_type_test(const Address &p_target, const Address &p_source, const VNScriptDataType &p_type) = 0;
	virtual void write_and_left(const Address &p_left) = 0;
	virtual void write_and_right(const Address &p_right) = 0;
	virtual void write_and_end(const Address &p_target) = 0;
	virtual void write_or_left(const Address &p_left) = 0;
	virtual void write_or_right(const Address &p_right) = 0;
	virtual void write_or_end(const Address &p_target) = 0;
	virtual void write_ternary_begin(const Address &p_target) = 0;
	virtual void write_ternary_condition(const Address &p_condition) = 0;
	virtual void write_ternary_true(const Address &p_value) = 0;
	virtual void write_ternary_false(const Address &p_value) = 0;
	virtual void write_ternary_end() = 0;
	virtual void write_set_index(const Address &p_target, const Address &p_index, const Address &p_source) = 0;
	virtual void write_get_index(const Address &p_target, const Address &p_index, const Address &p_source) = 0;
	virtual void write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) = 0;
	virtual void write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) = 0;
	virtual void write_set_self_property(const Address &p_source, const StringName &p_name) = 0;
	virtual void write_get_self_property(const Address &p_target, const StringName &p_name) = 0;
	virtual void write_set_static(const Address &p_source, const Address &p_class, int p_index) = 0;
	virtual void write_get_static(const Address &p_target, const Address &p_class, int p_index) = 0;
	virtual void write_assign(const Address &p_target, const Address &p_source) = 0;
	virtual void write_assign_with_conversion(const Address &p_target, const Address &p_source) = 0;
	virtual void write_assign_null(const Address &p_target) = 0;
	virtual void write_assign_true(const Address &p_target) = 0;
	virtual void write_assign_false(const Address &p_target) = 0;
	virtual void write_default_argument(const Address &p_target, const Address &p_source, bool p_with_conversion) = 0;
	virtual void write_load_global(const Address &p_target, int p_index) = 0;
	virtual void write_load_named_global(const Address &p_target, const StringName &p_name) = 0;
	virtual void write_cast(const Address &p_target, const Address &p_source, const VNScriptDataType &p_type) = 0;
	virtual void write_call(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_super(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_async(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_script_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_builtin_method(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_builtin_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_self(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_self_async(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) = 0;
	virtual void write_lambda(const Address &p_target, VNScriptFunction *p_function, const Vector<Address> &p_captures, bool p_binds_self) = 0;
	virtual void write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_typed_array(const Address &p_target, const VNScriptDataType &p_element_type, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) = 0;
	virtual void write_construct_typed_dictionary(const Address &p_target, const VNScriptDataType &p_key_type, const VNScriptDataType &p_value_type, const Vector<Address> &p_arguments) = 0;
	virtual void write_await(const Address &p_target, const Address &p_operand) = 0;
	virtual void write_if(const Address &p_condition) = 0;
	virtual void write_else() = 0;
	virtual void write_endif() = 0;
	virtual void write_jump_if_shared(const Address &p_value) = 0;
	virtual void write_end_jump_if_shared() = 0;
	virtual void start_for(const VNScriptDataType &p_counter_type, const VNScriptDataType &p_value_type, bool p_is_range) = 0;
	virtual void write_for_list_assignment(const Address &p_list) = 0;
	virtual void write_for_range_assignment(const Address &p_from, const Address &p_to, const Address &p_step) = 0;
	virtual void write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) = 0;
	virtual void write_endfor(bool p_is_range) = 0;
	virtual void start_while_condition() = 0;
	virtual void write_while(const Address &p_condition) = 0;
	virtual void write_endwhile() = 0;
	virtual void write_break() = 0;
	virtual void write_continue() = 0;
	virtual void write_breakpoint() = 0;
	virtual void write_newline(int p_line) = 0;
	virtual void write_return(const Address &p_return_value) = 0;
	virtual void write_assert(const Address &p_test, const Address &p_message) = 0;

	virtual ~VNScriptCodeGenerator() {}
};
