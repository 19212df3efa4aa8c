#include "modules/vnscript/vnscript_byte_codegen.h"

#include "core/error/error_macros.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_language.h"

typedef VNScriptFunction F;

static bool is_builtin(const VNScriptCodeGenerator::Address &p_address) {
	return p_address.type.kind == VNScriptDataType::BUILTIN;
}

// Statically of one built-in type (Nil never counts as a type here).
static bool is_builtin_of(const VNScriptCodeGenerator::Address &p_address, Variant::Type p_type) {
	return is_builtin(p_address) && p_type != Variant::NIL && p_address.type.builtin_type == p_type;
}

static VNScriptLanguage *language() {
	return VNScriptLanguage::get_singleton();
}

static bool tracks_locals() {
	return language() != nullptr && language()->should_track_locals();
}

VNScriptByteCodeGenerator::~VNScriptByteCodeGenerator() {
	if (!ended && function != nullptr) {
		memdelete(function);
	}
}

// Frame, pools and temporaries.

int VNScriptByteCodeGenerator::encode_address(const Address &p_address) {
	switch (p_address.mode) {
	case Address::SELF:
		return F::ADDR_SELF;
	case Address::CLASS:
		return F::ADDR_CLASS;
	case Address::NIL:
		return F::ADDR_NIL;
	case Address::MEMBER:
		return int(p_address.index) | (F::ADDR_TYPE_MEMBER << F::ADDR_BITS);
	case Address::CONSTANT:
		return int(p_address.index) | (F::ADDR_TYPE_CONSTANT << F::ADDR_BITS);
	case Address::LOCAL_VARIABLE:
	case Address::FUNCTION_PARAMETER:
		return int(p_address.index);
	case Address::TEMPORARY:
		CRASH_BAD_INDEX(int(p_address.index), temporaries.size());
		temporaries.write[p_address.index].bytecode_indices.push_back(opcodes.size());
		return -1;
	}
	return -1;
}

void VNScriptByteCodeGenerator::append_address(const Address &p_address) {
	const int word = encode_address(p_address);
	opcodes.push_back(word);
}

void VNScriptByteCodeGenerator::patch_jump_here(int p_position) {
	CRASH_BAD_INDEX(p_position, opcodes.size());
	opcodes.write[p_position] = opcodes.size();
}

VNScriptCodeGenerator::Address VNScriptByteCodeGenerator::make_call_target(const Address &p_target, Variant::Type p_type, bool &r_temporary) {
	r_temporary = false;
	if (p_target.mode != Address::NIL) {
		return p_target;
	}
	const VNScriptDataType type = p_type == Variant::NIL ? VNScriptDataType() : VNScriptDataType::make_builtin(p_type);
	r_temporary = true;
	return Address(Address::TEMPORARY, acquire_temporary(type), type);
}

Variant::Type VNScriptByteCodeGenerator::temporary_pool_type(const Address &p_target) const {
	if (p_target.mode != Address::TEMPORARY || p_target.index >= uint32_t(temporaries.size())) {
		return Variant::NIL;
	}
	return temporaries[p_target.index].type;
}

void VNScriptByteCodeGenerator::begin_function(VNScript *p_script, const StringName &p_name, bool p_is_static, const Variant &p_rpc_config, const VNScriptDataType &p_return_type) {
	function = memnew(VNScriptFunction(p_script, p_name));
	if (p_script != nullptr) {
		function->source = StringName(p_script->get_script_path());
	}
	function->is_static = p_is_static;
	function->return_type = p_return_type;
	function->rpc_config = p_rpc_config;
	function->argument_count = 0;
}

uint32_t VNScriptByteCodeGenerator::declare_parameter(const StringName &p_name, bool p_is_optional, const VNScriptDataType &p_type) {
	function->argument_count++;
	function->argument_types.push_back(p_type);
	if (p_is_optional) {
		function->_default_arg_count++;
	}
	return declare_local(p_name, p_type);
}

uint32_t VNScriptByteCodeGenerator::declare_local(const StringName &p_name, const VNScriptDataType &p_type) {
	const int slot = F::FIXED_ADDRESSES_MAX + locals.size();
	StackSlot record;
	record.type = p_type.builtin_type;
	record.can_contain_object = p_type.can_contain_object();
	locals.push_back(record);
	max_locals = MAX(max_locals, int(locals.size()));
	if (tracks_locals()) {
		add_stack_identifier(p_name, slot);
	}
	return uint32_t(slot);
}

void VNScriptByteCodeGenerator::add_stack_identifier(const StringName &p_id, int p_stack_pos) {
	block_identifiers[p_id] = p_stack_pos;
	VNScriptStackDebug record;
	record.line = current_line;
	record.pos = p_stack_pos;
	record.added = true;
	record.identifier = p_id;
	stack_debug.push_back(record);
}

void VNScriptByteCodeGenerator::push_stack_identifiers() {
	block_identifier_stack.push_back(block_identifiers);
	block_identifiers.clear();
}

void VNScriptByteCodeGenerator::pop_stack_identifiers() {
	for (const KeyValue<StringName, int> &entry : block_identifiers) {
		VNScriptStackDebug record;
		record.line = current_line;
		record.pos = entry.value;
		record.added = false;
		record.identifier = entry.key;
		stack_debug.push_back(record);
	}
	ERR_FAIL_COND(block_identifier_stack.is_empty());
	block_identifiers = block_identifier_stack.back()->get();
	block_identifier_stack.erase(block_identifier_stack.back());
}

uint32_t VNScriptByteCodeGenerator::declare_local_constant(const StringName &p_name, const Variant &p_value) {
	// The compiler keeps the name; only the value lives in the function.
	(void)p_name;
	return intern_constant(p_value);
}

uint32_t VNScriptByteCodeGenerator::intern_constant(const Variant &p_value) {
	const int *found = constant_map.getptr(p_value);
	if (found != nullptr) {
		return uint32_t(*found);
	}
	const int index = constant_map.size();
	constant_map.insert(p_value, index);
	return uint32_t(index);
}

uint32_t VNScriptByteCodeGenerator::intern_name(const StringName &p_name) {
	const int *found = name_map.getptr(p_name);
	if (found != nullptr) {
		return uint32_t(*found);
	}
	const int index = name_map.size();
	name_map.insert(p_name, index);
	return uint32_t(index);
}

uint32_t VNScriptByteCodeGenerator::acquire_temporary(const VNScriptDataType &p_type) {
	Variant::Type pool = Variant::NIL;
	if (p_type.kind == VNScriptDataType::BUILTIN) {
		switch (p_type.builtin_type) {
		case Variant::OBJECT:
		case Variant::DICTIONARY:
		case Variant::ARRAY:
		case Variant::PACKED_BYTE_ARRAY:
		case Variant::PACKED_INT32_ARRAY:
		case Variant::PACKED_INT64_ARRAY:
		case Variant::PACKED_FLOAT32_ARRAY:
		case Variant::PACKED_FLOAT64_ARRAY:
		case Variant::PACKED_STRING_ARRAY:
		case Variant::PACKED_VECTOR2_ARRAY:
		case Variant::PACKED_VECTOR3_ARRAY:
		case Variant::PACKED_COLOR_ARRAY:
		case Variant::PACKED_VECTOR4_ARRAY:
			break;
		default:
			if (p_type.builtin_type > Variant::NIL && p_type.builtin_type < Variant::VARIANT_MAX) {
				pool = p_type.builtin_type;
			}
			break;
		}
	}
	List<int> &free_list = temporaries_pool[pool];
	if (free_list.is_empty()) {
		StackSlot record;
		record.type = pool;
		record.can_contain_object = false;
		temporaries.push_back(record);
		free_list.push_back(temporaries.size() - 1);
	}
	const int index = free_list.front()->get();
	free_list.erase(free_list.front());
	// A pooled temporary serves values of many types over the function: it
	// must be cleared once any of them may hold an object, or it would keep
	// that object alive until the call ends.
	if (p_type.can_contain_object()) {
		temporaries.write[index].can_contain_object = true;
	}
	used_temporaries.push_back(index);
	return uint32_t(index);
}

void VNScriptByteCodeGenerator::pop_temporary() {
	ERR_FAIL_COND(used_temporaries.is_empty());
	const int index = used_temporaries.back()->get();
	if (temporaries[index].can_contain_object && !temporaries_to_clear_set.has(index)) {
		temporaries_to_clear_set.insert(index, true);
		temporaries_to_clear.push_back(index);
	}
	temporaries_pool[temporaries[index].type].push_back(index);
	used_temporaries.erase(used_temporaries.back());
}

void VNScriptByteCodeGenerator::clear_pending_temporaries() {
	for (int index : temporaries_to_clear) {
		if (temporaries[index].can_contain_object) {
			write_clear(Address(Address::TEMPORARY, uint32_t(index)));
		}
	}
	temporaries_to_clear.clear();
	temporaries_to_clear_set.clear();
}

void VNScriptByteCodeGenerator::write_clear(const Address &p_target) {
	const VNScriptDataType &type = p_target.type;
	if (type.kind != VNScriptDataType::BUILTIN || type.builtin_type == Variant::NIL || type.builtin_type == Variant::OBJECT) {
		write_assign_null(p_target);
	} else if (type.builtin_type == Variant::BOOL) {
		write_assign_false(p_target);
	} else if (type.builtin_type == Variant::DICTIONARY && type.has_container_element_type(0)) {
		write_construct_typed_dictionary(p_target, type.get_container_element_type_or_variant(0), type.get_container_element_type_or_variant(1), Vector<Address>());
	} else if (type.builtin_type == Variant::ARRAY && type.has_container_element_type(0)) {
		write_construct_typed_array(p_target, type.container_element_types[0], Vector<Address>());
	} else {
		write_construct(p_target, type.builtin_type, Vector<Address>());
	}
	if (p_target.mode == Address::LOCAL_VARIABLE) {
		dirty_locals.erase(int(p_target.index));
	}
}

bool VNScriptByteCodeGenerator::is_local_dirty(const Address &p_address) const {
	ERR_FAIL_COND_V(p_address.mode != Address::LOCAL_VARIABLE, false);
	return dirty_locals.has(int(p_address.index));
}

void VNScriptByteCodeGenerator::open_block() {
	stack_identifiers_counts.push_back(locals.size());
	if (tracks_locals()) {
		push_stack_identifiers();
	}
}

void VNScriptByteCodeGenerator::close_block() {
	ERR_FAIL_COND(stack_identifiers_counts.is_empty());
	const int count = stack_identifiers_counts.back()->get();
	stack_identifiers_counts.erase(stack_identifiers_counts.back());
	for (int i = count; i < locals.size(); i++) {
		dirty_locals.insert(F::FIXED_ADDRESSES_MAX + i, true);
	}
	locals.resize(count);
	if (tracks_locals()) {
		pop_stack_identifiers();
	}
}

void VNScriptByteCodeGenerator::begin_default_arguments() {
	if (function->_default_arg_count < 1) {
		return;
	}
	append_opcode(F::OPCODE_JUMP_TO_DEFAULT_ARGUMENT);
	function->default_arguments.push_back(opcodes.size());
}

void VNScriptByteCodeGenerator::write_default_argument(const Address &p_target, const Address &p_source, bool p_with_conversion) {
	if (p_with_conversion) {
		write_assign_with_conversion(p_target, p_source);
	} else {
		write_assign(p_target, p_source);
	}
	function->default_arguments.push_back(opcodes.size());
}

void VNScriptByteCodeGenerator::end_default_arguments() {
	function->default_arguments.reverse();
}

void VNScriptByteCodeGenerator::set_first_line(int p_line) {
	function->first_line = p_line;
}

void VNScriptByteCodeGenerator::write_retype(const Address &p_target, Variant::Type p_type) {
	if (p_type <= Variant::NIL || p_type >= Variant::VARIANT_MAX) {
		return;
	}
	append(int(F::OPCODE_ADJUST_BOOL) - int(Variant::BOOL) + int(p_type));
	append_address(p_target);
}

template <typename T>
static void fill_table(Vector<T> &r_table, const LocalVector<T> &p_entries) {
	r_table.resize(p_entries.size());
	for (uint32_t i = 0; i < p_entries.size(); i++) {
		r_table.write[i] = p_entries[i];
	}
}

VNScriptFunction *VNScriptByteCodeGenerator::finish_function() {
	append_opcode(F::OPCODE_END);

	for (int i = 0; i < temporaries.size(); i++) {
		const int slot = F::FIXED_ADDRESSES_MAX + max_locals + i;
		for (int position : temporaries[i].bytecode_indices) {
			opcodes.write[position] = slot;
		}
		if (temporaries[i].type != Variant::NIL) {
			function->temporary_slots[slot] = temporaries[i].type;
		}
	}

	function->constants.resize(constant_map.size());
	for (const KeyValue<Variant, int> &entry : constant_map) {
		function->constants.write[entry.value] = entry.key;
	}
	function->global_names.resize(name_map.size());
	for (const KeyValue<StringName, int> &entry : name_map) {
		function->global_names.write[entry.value] = entry.key;
	}
	function->code = opcodes;

	fill_table(function->operator_funcs, operator_func_map.entries);
	fill_table(function->setters, setters_map.entries);
	fill_table(function->getters, getters_map.entries);
	fill_table(function->keyed_setters, keyed_setters_map.entries);
	fill_table(function->keyed_getters, keyed_getters_map.entries);
	fill_table(function->indexed_setters, indexed_setters_map.entries);
	fill_table(function->indexed_getters, indexed_getters_map.entries);
	fill_table(function->builtin_methods, builtin_method_map.entries);
	fill_table(function->constructors, constructors_map.entries);
	fill_table(function->utilities, utilities_map.entries);
	fill_table(function->script_utilities, script_utilities_map.entries);
	fill_table(function->methods, method_bind_map.entries);
	fill_table(function->lambdas, lambdas_map.entries);

	if (tracks_locals()) {
		function->stack_debug = stack_debug;
	}
	function->stack_size = F::FIXED_ADDRESSES_MAX + max_locals + temporaries.size();
	function->max_instruction_args = instr_args_max;
	function->update_table_caches();

	ended = true;
	return function;
}

// Operators and type tests.

void VNScriptByteCodeGenerator::write_unary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_operand) {
	if (is_builtin(p_operand)) {
		const Variant::ValidatedOperatorFunc evaluator = Variant::get_validated_operator_evaluator(p_operator, p_operand.type.builtin_type, Variant::NIL);
		if (evaluator != nullptr) {
			append_opcode(F::OPCODE_OPERATOR_VALIDATED);
			append_address(p_operand);
			append(F::ADDR_NIL);
			append_address(p_target);
			append(get_operator_func_pos(evaluator));
			return;
		}
	}
	append_opcode(F::OPCODE_OPERATOR);
	append_address(p_operand);
	append(F::ADDR_NIL);
	append_address(p_target);
	append(p_operator);
	// The reader's cache: signature, result type, evaluator.
	for (int i = 0; i < 4; i++) {
		append(0);
	}
}

void VNScriptByteCodeGenerator::write_binary_operator(const Address &p_target, Variant::Operator p_operator, const Address &p_left, const Address &p_right) {
	bool validated = is_builtin(p_left) && is_builtin(p_right);
	if (validated && (p_operator == Variant::OP_DIVIDE || p_operator == Variant::OP_MODULE)) {
		// These keep the generic form, which reports division by zero.
		const Variant::Type left = p_left.type.builtin_type;
		const Variant::Type right = p_right.type.builtin_type;
		if (left == Variant::INT) {
			validated = p_operator == Variant::OP_DIVIDE && right != Variant::INT;
		} else if (left == Variant::VECTOR2I || left == Variant::VECTOR3I || left == Variant::VECTOR4I) {
			validated = right != Variant::INT && right != left;
		}
	}
	if (validated) {
		const Variant::ValidatedOperatorFunc evaluator = Variant::get_validated_operator_evaluator(p_operator, p_left.type.builtin_type, p_right.type.builtin_type);
		if (evaluator != nullptr) {
			if (p_target.mode == Address::TEMPORARY) {
				const Variant::Type result = Variant::get_operator_return_type(p_operator, p_left.type.builtin_type, p_right.type.builtin_type);
				if (result != temporary_pool_type(p_target)) {
					write_retype(p_target, result);
				}
			}
			append_opcode(F::OPCODE_OPERATOR_VALIDATED);
			append_address(p_left);
			append_address(p_right);
			append_address(p_target);
			append(get_operator_func_pos(evaluator));
			return;
		}
	}
	append_opcode(F::OPCODE_OPERATOR);
	append_address(p_left);
	append_address(p_right);
	append_address(p_target);
	append(p_operator);
	for (int i = 0; i < 4; i++) {
		append(0);
	}
}

int VNScriptByteCodeGenerator::get_script_constant(const VNScriptDataType &p_type) {
	return get_constant_pos(Variant(static_cast<Object *>(p_type.script_type)));
}

int VNScriptByteCodeGenerator::get_native_class_constant(const StringName &p_class) {
	VNScriptLanguage *lang = language();
	ERR_FAIL_NULL_V_MSG(lang, get_constant_pos(Variant()), "Compiler bug: no script language to look up native class '" + String(p_class) + "'.");
	const int *index = lang->get_global_map().getptr(p_class);
	ERR_FAIL_NULL_V_MSG(index, get_constant_pos(Variant()), "Compiler bug: native class '" + String(p_class) + "' is not a global.");
	return get_constant_pos(lang->get_global(*index));
}

void VNScriptByteCodeGenerator::append_element_type(const VNScriptDataType &p_type, bool p_with_script) {
	if (p_with_script) {
		append(get_script_constant(p_type));
	}
	append(p_type.builtin_type);
	append_name(p_type.native_type);
}

void VNScriptByteCodeGenerator::append_typed_dictionary_operands(const VNScriptDataType &p_key, const VNScriptDataType &p_value) {
	append(get_script_constant(p_key));
	append(get_script_constant(p_value));
	append_element_type(p_key, false);
	append_element_type(p_value, false);
}

void VNScriptByteCodeGenerator::write_type_test(const Address &p_target, const Address &p_source, const VNScriptDataType &p_type) {
	switch (p_type.kind) {
	case VNScriptDataType::SCRIPT:
	case VNScriptDataType::VNSCRIPT:
		append_opcode(F::OPCODE_IS_SCRIPT);
		append_address(p_target);
		append_address(p_source);
		append(get_script_constant(p_type));
		return;
	case VNScriptDataType::NATIVE:
		append_opcode(F::OPCODE_IS_NATIVE);
		append_address(p_target);
		append_address(p_source);
		append_name(p_type.native_type);
		return;
	case VNScriptDataType::BUILTIN:
		if (p_type.builtin_type == Variant::DICTIONARY && p_type.has_container_element_type(0)) {
			append_opcode(F::OPCODE_IS_TYPED_DICTIONARY);
			append_address(p_target);
			append_address(p_source);
			append_typed_dictionary_operands(p_type.get_container_element_type_or_variant(0), p_type.get_container_element_type_or_variant(1));
		} else if (p_type.builtin_type == Variant::ARRAY && p_type.has_container_element_type(0)) {
			append_opcode(F::OPCODE_IS_TYPED_ARRAY);
			append_address(p_target);
			append_address(p_source);
			append_element_type(p_type.container_element_types[0], true);
		} else {
			append_opcode(F::OPCODE_IS_BUILTIN);
			append_address(p_target);
			append_address(p_source);
			append(p_type.builtin_type);
		}
		return;
	case VNScriptDataType::VARIANT:
		break;
	}
	ERR_PRINT("Compiler bug: unresolved type in type test.");
	append_opcode(F::OPCODE_ASSIGN_FALSE);
	append_address(p_target);
}

// Short-circuit logic and the conditional expression.

void VNScriptByteCodeGenerator::write_and_left(const Address &p_left) {
	write_conditional_jump(F::OPCODE_JUMP_IF_NOT, p_left, logic_op_jump_pos1);
}

void VNScriptByteCodeGenerator::write_and_right(const Address &p_right) {
	write_conditional_jump(F::OPCODE_JUMP_IF_NOT, p_right, logic_op_jump_pos2);
}

void VNScriptByteCodeGenerator::write_logic_end(const Address &p_target, bool p_is_and) {
	append_opcode(p_is_and ? F::OPCODE_ASSIGN_TRUE : F::OPCODE_ASSIGN_FALSE);
	append_address(p_target);
	append_opcode(F::OPCODE_JUMP);
	// Past the ASSIGN_FALSE or ASSIGN_TRUE that follows.
	append(opcodes.size() + 3);
	patch_jump_here(logic_op_jump_pos1.back()->get());
	patch_jump_here(logic_op_jump_pos2.back()->get());
	logic_op_jump_pos1.erase(logic_op_jump_pos1.back());
	logic_op_jump_pos2.erase(logic_op_jump_pos2.back());
	append_opcode(p_is_and ? F::OPCODE_ASSIGN_FALSE : F::OPCODE_ASSIGN_TRUE);
	append_address(p_target);
}

void VNScriptByteCodeGenerator::write_and_end(const Address &p_target) {
	write_logic_end(p_target, true);
}

void VNScriptByteCodeGenerator::write_or_left(const Address &p_left) {
	write_conditional_jump(F::OPCODE_JUMP_IF, p_left, logic_op_jump_pos1);
}

void VNScriptByteCodeGenerator::write_or_right(const Address &p_right) {
	write_conditional_jump(F::OPCODE_JUMP_IF, p_right, logic_op_jump_pos2);
}

void VNScriptByteCodeGenerator::write_or_end(const Address &p_target) {
	write_logic_end(p_target, false);
}

void VNScriptByteCodeGenerator::write_ternary_begin(const Address &p_target) {
	ternary_result.push_back(p_target);
}

void VNScriptByteCodeGenerator::write_ternary_condition(const Address &p_condition) {
	write_conditional_jump(F::OPCODE_JUMP_IF_NOT, p_condition, ternary_jump_fail_pos);
}

void VNScriptByteCodeGenerator::write_ternary_true(const Address &p_value) {
	append_opcode(F::OPCODE_ASSIGN);
	append_address(ternary_result.back()->get());
	append_address(p_value);
	append_opcode(F::OPCODE_JUMP);
	ternary_jump_skip_pos.push_back(opcodes.size());
	append(0);
	patch_jump_here(ternary_jump_fail_pos.back()->get());
	ternary_jump_fail_pos.erase(ternary_jump_fail_pos.back());
}

void VNScriptByteCodeGenerator::write_ternary_false(const Address &p_value) {
	append_opcode(F::OPCODE_ASSIGN);
	append_address(ternary_result.back()->get());
	append_address(p_value);
}

void VNScriptByteCodeGenerator::write_ternary_end() {
	patch_jump_here(ternary_jump_skip_pos.back()->get());
	ternary_jump_skip_pos.erase(ternary_jump_skip_pos.back());
	ternary_result.erase(ternary_result.back());
}

// Keyed, indexed and named access.

void VNScriptByteCodeGenerator::write_set_index(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (is_builtin(p_target)) {
		const Variant::Type type = p_target.type.builtin_type;
		const Variant::ValidatedIndexedSetter indexed = Variant::get_member_validated_indexed_setter(type);
		if (indexed != nullptr && is_builtin_of(p_index, Variant::INT) && is_builtin_of(p_source, Variant::get_indexed_element_type(type))) {
			append_opcode(F::OPCODE_SET_INDEXED_VALIDATED);
			append_address(p_target);
			append_address(p_index);
			append_address(p_source);
			append(indexed_setters_map.get_index(indexed));
			return;
		}
		const Variant::ValidatedKeyedSetter keyed = Variant::get_member_validated_keyed_setter(type);
		if (keyed != nullptr) {
			append_opcode(F::OPCODE_SET_KEYED_VALIDATED);
			append_address(p_target);
			append_address(p_index);
			append_address(p_source);
			append(keyed_setters_map.get_index(keyed));
			return;
		}
	}
	append_opcode(F::OPCODE_SET_KEYED);
	append_address(p_target);
	append_address(p_index);
	append_address(p_source);
}

void VNScriptByteCodeGenerator::write_get_index(const Address &p_target, const Address &p_index, const Address &p_source) {
	if (is_builtin(p_source)) {
		const Variant::Type type = p_source.type.builtin_type;
		const Variant::ValidatedIndexedGetter indexed = Variant::get_member_validated_indexed_getter(type);
		if (indexed != nullptr && is_builtin_of(p_index, Variant::INT)) {
			append_opcode(F::OPCODE_GET_INDEXED_VALIDATED);
			append_address(p_source);
			append_address(p_index);
			append_address(p_target);
			append(indexed_getters_map.get_index(indexed));
			return;
		}
		const Variant::ValidatedKeyedGetter keyed = Variant::get_member_validated_keyed_getter(type);
		if (keyed != nullptr) {
			append_opcode(F::OPCODE_GET_KEYED_VALIDATED);
			append_address(p_source);
			append_address(p_index);
			append_address(p_target);
			append(keyed_getters_map.get_index(keyed));
			return;
		}
	}
	append_opcode(F::OPCODE_GET_KEYED);
	append_address(p_source);
	append_address(p_index);
	append_address(p_target);
}

void VNScriptByteCodeGenerator::write_set_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (is_builtin(p_target) && is_builtin(p_source)) {
		const Variant::ValidatedSetter setter = Variant::get_member_validated_setter(p_target.type.builtin_type, p_name);
		if (setter != nullptr && is_builtin_of(p_source, Variant::get_member_type(p_target.type.builtin_type, p_name))) {
			append_opcode(F::OPCODE_SET_NAMED_VALIDATED);
			append_address(p_target);
			append_address(p_source);
			append(setters_map.get_index(setter));
			return;
		}
	}
	append_opcode(F::OPCODE_SET_NAMED);
	append_address(p_target);
	append_address(p_source);
	append_name(p_name);
}

void VNScriptByteCodeGenerator::write_get_named(const Address &p_target, const StringName &p_name, const Address &p_source) {
	if (is_builtin(p_source)) {
		const Variant::ValidatedGetter getter = Variant::get_member_validated_getter(p_source.type.builtin_type, p_name);
		if (getter != nullptr) {
			append_opcode(F::OPCODE_GET_NAMED_VALIDATED);
			append_address(p_source);
			append_address(p_target);
			append(getters_map.get_index(getter));
			return;
		}
	}
	append_opcode(F::OPCODE_GET_NAMED);
	append_address(p_source);
	append_address(p_target);
	append_name(p_name);
}

void VNScriptByteCodeGenerator::write_set_self_property(const Address &p_source, const StringName &p_name) {
	append_opcode(F::OPCODE_SET_SELF_PROPERTY);
	append_address(p_source);
	append_name(p_name);
}

void VNScriptByteCodeGenerator::write_get_self_property(const Address &p_target, const StringName &p_name) {
	append_opcode(F::OPCODE_GET_SELF_PROPERTY);
	append_address(p_target);
	append_name(p_name);
}

void VNScriptByteCodeGenerator::write_set_static(const Address &p_source, const Address &p_class, int p_index) {
	append_opcode(F::OPCODE_SET_STATIC);
	append_address(p_source);
	append_address(p_class);
	append(p_index);
}

void VNScriptByteCodeGenerator::write_get_static(const Address &p_target, const Address &p_class, int p_index) {
	append_opcode(F::OPCODE_GET_STATIC);
	append_address(p_target);
	append_address(p_class);
	append(p_index);
}

void VNScriptByteCodeGenerator::write_load_global(const Address &p_target, int p_index) {
	append_opcode(F::OPCODE_GET_GLOBAL);
	append_address(p_target);
	append(p_index);
}

void VNScriptByteCodeGenerator::write_load_named_global(const Address &p_target, const StringName &p_name) {
	append_opcode(F::OPCODE_GET_NAMED_GLOBAL);
	append_address(p_target);
	append_name(p_name);
}

// Assignments and casts.

bool VNScriptByteCodeGenerator::write_typed_container_assign(const Address &p_target, const Address &p_source) {
	const VNScriptDataType &type = p_target.type;
	if (type.kind != VNScriptDataType::BUILTIN || !type.has_container_element_type(0)) {
		return false;
	}
	if (type.builtin_type == Variant::ARRAY) {
		append_opcode(F::OPCODE_ASSIGN_TO_TYPED_ARRAY);
		append_address(p_target);
		append_address(p_source);
		append_element_type(type.container_element_types[0], true);
		return true;
	}
	if (type.builtin_type == Variant::DICTIONARY) {
		append_opcode(F::OPCODE_ASSIGN_TO_TYPED_DICTIONARY);
		append_address(p_target);
		append_address(p_source);
		append_typed_dictionary_operands(type.get_container_element_type_or_variant(0), type.get_container_element_type_or_variant(1));
		return true;
	}
	return false;
}

void VNScriptByteCodeGenerator::write_assign_to_builtin(const Address &p_target, const Address &p_source) {
	append_opcode(F::OPCODE_ASSIGN_TO_BUILTIN);
	append_address(p_target);
	append_address(p_source);
	append(p_target.type.builtin_type);
}

void VNScriptByteCodeGenerator::write_assign(const Address &p_target, const Address &p_source) {
	if (write_typed_container_assign(p_target, p_source)) {
		return;
	}
	if (is_builtin(p_target) && is_builtin(p_source) && p_target.type.builtin_type != p_source.type.builtin_type) {
		write_assign_to_builtin(p_target, p_source);
		return;
	}
	append_opcode(F::OPCODE_ASSIGN);
	append_address(p_target);
	append_address(p_source);
}

void VNScriptByteCodeGenerator::write_assign_with_conversion(const Address &p_target, const Address &p_source) {
	switch (p_target.type.kind) {
	case VNScriptDataType::SCRIPT:
	case VNScriptDataType::VNSCRIPT:
		append_opcode(F::OPCODE_ASSIGN_TO_SCRIPT);
		append_address(p_target);
		append_address(p_source);
		append(get_script_constant(p_target.type));
		return;
	case VNScriptDataType::NATIVE:
		append_opcode(F::OPCODE_ASSIGN_TO_NATIVE);
		append_address(p_target);
		append_address(p_source);
		append(get_native_class_constant(p_target.type.native_type));
		return;
	case VNScriptDataType::BUILTIN:
		if (!write_typed_container_assign(p_target, p_source)) {
			write_assign_to_builtin(p_target, p_source);
		}
		return;
	case VNScriptDataType::VARIANT:
		break;
	}
	ERR_PRINT("Compiler bug: unresolved assign.");
	append_opcode(F::OPCODE_ASSIGN);
	append_address(p_target);
	append_address(p_source);
}

void VNScriptByteCodeGenerator::write_assign_null(const Address &p_target) {
	append_opcode(F::OPCODE_ASSIGN_NULL);
	append_address(p_target);
}

void VNScriptByteCodeGenerator::write_assign_true(const Address &p_target) {
	append_opcode(F::OPCODE_ASSIGN_TRUE);
	append_address(p_target);
}

void VNScriptByteCodeGenerator::write_assign_false(const Address &p_target) {
	append_opcode(F::OPCODE_ASSIGN_FALSE);
	append_address(p_target);
}

void VNScriptByteCodeGenerator::write_cast(const Address &p_target, const Address &p_source, const VNScriptDataType &p_type) {
	switch (p_type.kind) {
	case VNScriptDataType::SCRIPT:
	case VNScriptDataType::VNSCRIPT:
		append_opcode(F::OPCODE_CAST_TO_SCRIPT);
		append_address(p_source);
		append_address(p_target);
		append(get_script_constant(p_type));
		return;
	case VNScriptDataType::NATIVE:
		append_opcode(F::OPCODE_CAST_TO_NATIVE);
		append_address(p_source);
		append_address(p_target);
		append(get_native_class_constant(p_type.native_type));
		return;
	case VNScriptDataType::BUILTIN:
		append_opcode(F::OPCODE_CAST_TO_BUILTIN);
		append_address(p_source);
		append_address(p_target);
		append(p_type.builtin_type);
		return;
	case VNScriptDataType::VARIANT:
		return;
	}
}
