// Branches, loops, returns, await and the debug instructions of the
// byte-code generator.

#include "modules/vnscript/vnscript_byte_codegen.h"

#include "core/error/error_macros.h"
#include "modules/vnscript/vnscript_language.h"

typedef VNScriptFunction F;

void VNScriptByteCodeGenerator::write_if(const Address &p_condition) {
	write_conditional_jump(F::OPCODE_JUMP_IF_NOT, p_condition, if_jmp_addrs);
}

void VNScriptByteCodeGenerator::write_else() {
	append_opcode(F::OPCODE_JUMP);
	const int placeholder = opcodes.size();
	append(0);
	patch_jump_here(if_jmp_addrs.back()->get());
	if_jmp_addrs.erase(if_jmp_addrs.back());
	if_jmp_addrs.push_back(placeholder);
}

void VNScriptByteCodeGenerator::write_endif() {
	patch_jump_here(if_jmp_addrs.back()->get());
	if_jmp_addrs.erase(if_jmp_addrs.back());
}

void VNScriptByteCodeGenerator::write_jump_if_shared(const Address &p_value) {
	write_conditional_jump(F::OPCODE_JUMP_IF_SHARED, p_value, if_jmp_addrs);
}

void VNScriptByteCodeGenerator::write_end_jump_if_shared() {
	// Shares the pending-branch stack with if regions.
	write_endif();
}

void VNScriptByteCodeGenerator::start_while_condition() {
	current_breaks_to_patch.push_back(List<int>());
	continue_addrs.push_back(opcodes.size());
}

void VNScriptByteCodeGenerator::write_while(const Address &p_condition) {
	write_conditional_jump(F::OPCODE_JUMP_IF_NOT, p_condition, while_jmp_addrs);
}

void VNScriptByteCodeGenerator::write_conditional_jump(int p_opcode, const Address &p_condition, List<int> &r_placeholders) {
	append(p_opcode);
	append_address(p_condition);
	r_placeholders.push_back(opcodes.size());
	append(0);
}

void VNScriptByteCodeGenerator::patch_breaks() {
	for (int position : current_breaks_to_patch.back()->get()) {
		patch_jump_here(position);
	}
	current_breaks_to_patch.erase(current_breaks_to_patch.back());
}

void VNScriptByteCodeGenerator::write_endwhile() {
	append_opcode(F::OPCODE_JUMP);
	append(continue_addrs.back()->get());
	continue_addrs.erase(continue_addrs.back());
	patch_jump_here(while_jmp_addrs.back()->get());
	while_jmp_addrs.erase(while_jmp_addrs.back());
	patch_breaks();
}

void VNScriptByteCodeGenerator::write_break() {
	append_opcode(F::OPCODE_JUMP);
	current_breaks_to_patch.back()->get().push_back(opcodes.size());
	append(0);
}

void VNScriptByteCodeGenerator::write_continue() {
	append_opcode(F::OPCODE_JUMP);
	append(continue_addrs.back()->get());
}

// For loops.

// The begin opcode of a loop over a value of a built-in type; the iterate
// opcode is always 22 further.
static int iterate_begin_opcode(Variant::Type p_type) {
	switch (p_type) {
	case Variant::INT:
		return F::OPCODE_ITERATE_BEGIN_INT;
	case Variant::FLOAT:
		return F::OPCODE_ITERATE_BEGIN_FLOAT;
	case Variant::VECTOR2:
		return F::OPCODE_ITERATE_BEGIN_VECTOR2;
	case Variant::VECTOR2I:
		return F::OPCODE_ITERATE_BEGIN_VECTOR2I;
	case Variant::VECTOR3:
		return F::OPCODE_ITERATE_BEGIN_VECTOR3;
	case Variant::VECTOR3I:
		return F::OPCODE_ITERATE_BEGIN_VECTOR3I;
	case Variant::STRING:
		return F::OPCODE_ITERATE_BEGIN_STRING;
	case Variant::DICTIONARY:
		return F::OPCODE_ITERATE_BEGIN_DICTIONARY;
	case Variant::ARRAY:
		return F::OPCODE_ITERATE_BEGIN_ARRAY;
	case Variant::PACKED_BYTE_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY;
	case Variant::PACKED_INT32_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY;
	case Variant::PACKED_INT64_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY;
	case Variant::PACKED_FLOAT32_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY;
	case Variant::PACKED_FLOAT64_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_FLOAT64_ARRAY;
	case Variant::PACKED_STRING_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_STRING_ARRAY;
	case Variant::PACKED_VECTOR2_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_VECTOR2_ARRAY;
	case Variant::PACKED_VECTOR3_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_VECTOR3_ARRAY;
	case Variant::PACKED_COLOR_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_COLOR_ARRAY;
	case Variant::PACKED_VECTOR4_ARRAY:
		return F::OPCODE_ITERATE_BEGIN_PACKED_VECTOR4_ARRAY;
	default:
		return F::OPCODE_ITERATE_BEGIN;
	}
}

static_assert(F::OPCODE_ITERATE - F::OPCODE_ITERATE_BEGIN == 22 && F::OPCODE_ITERATE_OBJECT - F::OPCODE_ITERATE_BEGIN_OBJECT == 22);

void VNScriptByteCodeGenerator::start_for(const VNScriptDataType &p_counter_type, const VNScriptDataType &p_value_type, bool p_is_range) {
	const VNScriptDataType int_type = VNScriptDataType::make_builtin(Variant::INT);
	for_counter_variables.push_back(Address(Address::LOCAL_VARIABLE, declare_local("@counter_pos", p_counter_type), p_counter_type));
	if (p_is_range) {
		for_range_from_variables.push_back(Address(Address::LOCAL_VARIABLE, declare_local("@range_from", int_type), int_type));
		for_range_to_variables.push_back(Address(Address::LOCAL_VARIABLE, declare_local("@range_to", int_type), int_type));
		for_range_step_variables.push_back(Address(Address::LOCAL_VARIABLE, declare_local("@range_step", int_type), int_type));
	} else {
		for_container_variables.push_back(Address(Address::LOCAL_VARIABLE, declare_local("@container_pos", p_value_type), p_value_type));
	}
}

void VNScriptByteCodeGenerator::write_for_list_assignment(const Address &p_list) {
	append_opcode(F::OPCODE_ASSIGN);
	append_address(for_container_variables.back()->get());
	append_address(p_list);
}

void VNScriptByteCodeGenerator::write_for_range_assignment(const Address &p_from, const Address &p_to, const Address &p_step) {
	const Address locals_of_range[3] = {for_range_from_variables.back()->get(), for_range_to_variables.back()->get(), for_range_step_variables.back()->get()};
	const Address *values[3] = {&p_from, &p_to, &p_step};
	for (int i = 0; i < 3; i++) {
		if (locals_of_range[i].type == values[i]->type) {
			write_assign(locals_of_range[i], *values[i]);
		} else {
			write_assign_with_conversion(locals_of_range[i], *values[i]);
		}
	}
}

void VNScriptByteCodeGenerator::write_for(const Address &p_variable, bool p_use_conversion, bool p_is_range) {
	const Address counter = for_counter_variables.back()->get();
	Address container, from, to, step;
	if (p_is_range) {
		from = for_range_from_variables.back()->get();
		to = for_range_to_variables.back()->get();
		step = for_range_step_variables.back()->get();
	} else {
		container = for_container_variables.back()->get();
	}
	current_breaks_to_patch.push_back(List<int>());

	int begin_opcode = F::OPCODE_ITERATE_BEGIN_RANGE;
	int iterate_opcode = F::OPCODE_ITERATE_RANGE;
	if (!p_is_range) {
		switch (container.type.kind) {
		case VNScriptDataType::VARIANT:
			begin_opcode = F::OPCODE_ITERATE_BEGIN;
			break;
		case VNScriptDataType::BUILTIN:
			begin_opcode = iterate_begin_opcode(container.type.builtin_type);
			break;
		default:
			begin_opcode = F::OPCODE_ITERATE_BEGIN_OBJECT;
			break;
		}
		iterate_opcode = begin_opcode + 22;
	}

	Address target = p_variable;
	if (p_use_conversion) {
		target = Address(Address::LOCAL_VARIABLE, declare_local("@iterator_temp", VNScriptDataType()));
	}

	append(begin_opcode);
	append_address(counter);
	if (p_is_range) {
		append_address(from);
		append_address(to);
		append_address(step);
	} else {
		append_address(container);
	}
	append_address(target);
	for_jmp_addrs.push_back(opcodes.size());
	append(0);

	// Over the iterate instruction, into the body.
	append_opcode(F::OPCODE_JUMP);
	append(opcodes.size() + (p_is_range ? 7 : 6));

	continue_addrs.push_back(opcodes.size());
	append(iterate_opcode);
	append_address(counter);
	if (p_is_range) {
		append_address(to);
		append_address(step);
	} else {
		append_address(container);
	}
	append_address(target);
	for_jmp_addrs.push_back(opcodes.size());
	append(0);

	if (p_use_conversion) {
		write_assign_with_conversion(p_variable, target);
		if (p_variable.type.can_contain_object()) {
			write_clear(target);
		}
	}
}

void VNScriptByteCodeGenerator::write_endfor(bool p_is_range) {
	append_opcode(F::OPCODE_JUMP);
	append(continue_addrs.back()->get());
	continue_addrs.erase(continue_addrs.back());

	patch_jump_here(for_jmp_addrs.back()->get());
	for_jmp_addrs.erase(for_jmp_addrs.back());
	patch_jump_here(for_jmp_addrs.back()->get());
	for_jmp_addrs.erase(for_jmp_addrs.back());

	patch_breaks();

	for_counter_variables.erase(for_counter_variables.back());
	if (p_is_range) {
		for_range_from_variables.erase(for_range_from_variables.back());
		for_range_to_variables.erase(for_range_to_variables.back());
		for_range_step_variables.erase(for_range_step_variables.back());
	} else {
		for_container_variables.erase(for_container_variables.back());
	}
}

// Returns, await and debug instructions.

void VNScriptByteCodeGenerator::write_return(const Address &p_return_value) {
	const VNScriptDataType &type = function->return_type;
	const VNScriptDataType &value = p_return_value.type;
	const bool value_untyped = value.kind == VNScriptDataType::VARIANT;
	switch (type.kind) {
	case VNScriptDataType::VARIANT:
		break;
	case VNScriptDataType::BUILTIN:
		if (type.builtin_type == Variant::DICTIONARY && type.has_container_element_type(0)) {
			append_opcode(F::OPCODE_RETURN_TYPED_DICTIONARY);
			append_address(p_return_value);
			append_typed_dictionary_operands(type.get_container_element_type_or_variant(0), type.get_container_element_type_or_variant(1));
			return;
		}
		if (type.builtin_type == Variant::ARRAY && type.has_container_element_type(0)) {
			append_opcode(F::OPCODE_RETURN_TYPED_ARRAY);
			append_address(p_return_value);
			append_element_type(type.container_element_types[0], true);
			return;
		}
		if (value_untyped || (value.kind == VNScriptDataType::BUILTIN && value.builtin_type != type.builtin_type)) {
			append_opcode(F::OPCODE_RETURN_TYPED_BUILTIN);
			append_address(p_return_value);
			append(type.builtin_type);
			return;
		}
		break;
	case VNScriptDataType::NATIVE:
		if (value_untyped) {
			append_opcode(F::OPCODE_RETURN_TYPED_NATIVE);
			append_address(p_return_value);
			append(get_native_class_constant(type.native_type));
			return;
		}
		break;
	case VNScriptDataType::SCRIPT:
	case VNScriptDataType::VNSCRIPT:
		if (value_untyped) {
			append_opcode(F::OPCODE_RETURN_TYPED_SCRIPT);
			append_address(p_return_value);
			append(get_script_constant(type));
			return;
		}
		break;
	default:
		if (value_untyped) {
			ERR_PRINT("Compiler bug: unresolved return.");
		}
		break;
	}
	append_opcode(F::OPCODE_RETURN);
	append_address(p_return_value);
}

void VNScriptByteCodeGenerator::write_await(const Address &p_target, const Address &p_operand) {
	append_opcode(F::OPCODE_AWAIT);
	append_address(p_operand);
	append_opcode(F::OPCODE_AWAIT_RESUME);
	append_address(p_target);
}

void VNScriptByteCodeGenerator::write_newline(int p_line) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language == nullptr || !language->should_track_call_stack()) {
		return;
	}
	append_opcode(F::OPCODE_LINE);
	append(p_line);
	current_line = p_line;
}

void VNScriptByteCodeGenerator::write_assert(const Address &p_test, const Address &p_message) {
	append_opcode(F::OPCODE_ASSERT);
	append_address(p_test);
	append_address(p_message);
}

void VNScriptByteCodeGenerator::write_breakpoint() {
	append_opcode(F::OPCODE_BREAKPOINT);
}
