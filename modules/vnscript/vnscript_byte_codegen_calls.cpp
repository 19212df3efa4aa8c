// Calls, lambdas and constructions of the byte-code generator.

#include "modules/vnscript/vnscript_byte_codegen.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"

typedef VNScriptFunction F;

static VNScriptByteCodeGenerator::ScriptUtilityResolver script_utility_resolver = nullptr;

void VNScriptByteCodeGenerator::set_script_utility_resolver(ScriptUtilityResolver p_resolver) {
	script_utility_resolver = p_resolver;
}

// Every argument statically of the parameter type the callee declares.
template <typename TypeOf>
static bool arguments_match(const Vector<VNScriptCodeGenerator::Address> &p_arguments, TypeOf p_type_of) {
	for (int i = 0; i < p_arguments.size(); i++) {
		const VNScriptCodeGenerator::Address &argument = p_arguments[i];
		const Variant::Type expected = p_type_of(i);
		if (argument.type.kind != VNScriptDataType::BUILTIN || expected == Variant::NIL || argument.type.builtin_type != expected) {
			return false;
		}
	}
	return true;
}

void VNScriptByteCodeGenerator::write_call_block(int p_opcode, const Vector<Address> &p_arguments, const Address *p_base, const Address &p_target, std::initializer_list<int> p_tail) {
	append(p_opcode);
	const int count = p_arguments.size() + (p_base != nullptr ? 1 : 0) + 1;
	append(count);
	instr_args_max = MAX(instr_args_max, count);
	for (const Address &argument : p_arguments) {
		append_address(argument);
	}
	if (p_base != nullptr) {
		append_address(*p_base);
	}
	append_address(p_target);
	for (int word : p_tail) {
		append(word);
	}
}

// Validated calls write into a slot of the result type.
void VNScriptByteCodeGenerator::retype_call_target(const Address &p_target, Variant::Type p_type) {
	if (p_target.mode == Address::TEMPORARY && temporary_pool_type(p_target) != p_type) {
		write_retype(p_target, p_type);
	}
}

void VNScriptByteCodeGenerator::write_named_call(int p_opcode, const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) {
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	write_call_block(p_opcode, p_arguments, &p_base, target, {int(p_arguments.size()), add_or_get_name(p_method)});
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_call(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_named_call(p_target.mode == Address::NIL ? F::OPCODE_CALL : F::OPCODE_CALL_RETURN, p_target, p_base, p_method, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_script_function(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_call(p_target, p_base, p_method, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_self(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_call(p_target, Address(Address::SELF), p_method, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_async(const Address &p_target, const Address &p_base, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_named_call(F::OPCODE_CALL_ASYNC, p_target, p_base, p_method, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_self_async(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_call_async(p_target, Address(Address::SELF), p_method, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_super(const Address &p_target, const StringName &p_method, const Vector<Address> &p_arguments) {
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	write_call_block(F::OPCODE_CALL_SUPER, p_arguments, nullptr, target, {int(p_arguments.size()), add_or_get_name(p_method)});
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_call_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) {
	const bool validated = Variant::has_utility_function(p_function) && !Variant::is_utility_function_vararg(p_function) && Variant::get_utility_function_argument_count(p_function) == p_arguments.size() && arguments_match(p_arguments, [&](int i) { return Variant::get_utility_function_argument_type(p_function, i); });
	const Variant::ValidatedUtilityFunction entry = validated ? Variant::get_validated_utility_function(p_function) : nullptr;
	bool temporary = false;
	if (entry != nullptr) {
		const Variant::Type result = Variant::has_utility_function_return_value(p_function) ? Variant::get_utility_function_return_type(p_function) : Variant::NIL;
		const Address target = make_call_target(p_target, result, temporary);
		retype_call_target(target, result);
		write_call_block(F::OPCODE_CALL_UTILITY_VALIDATED, p_arguments, nullptr, target, {int(p_arguments.size()), utilities_map.get_index(entry)});
	} else {
		const Address target = make_call_target(p_target, Variant::NIL, temporary);
		write_call_block(F::OPCODE_CALL_UTILITY, p_arguments, nullptr, target, {int(p_arguments.size()), add_or_get_name(p_function)});
	}
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_call_script_utility(const Address &p_target, const StringName &p_function, const Vector<Address> &p_arguments) {
	const VNScriptUtilityFunction entry = script_utility_resolver != nullptr ? script_utility_resolver(p_function) : nullptr;
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	if (entry != nullptr) {
		write_call_block(F::OPCODE_CALL_SCRIPT_UTILITY, p_arguments, nullptr, target, {int(p_arguments.size()), script_utilities_map.get_index(entry)});
	} else {
		// A null table entry would crash the call; the call by name fails
		// with a script error instead.
		ERR_PRINT("Compiler bug: unknown script utility function '" + String(p_function) + "'.");
		write_call_block(F::OPCODE_CALL_UTILITY, p_arguments, nullptr, target, {int(p_arguments.size()), add_or_get_name(p_function)});
	}
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_call_builtin_type(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, bool p_is_static, const Vector<Address> &p_arguments) {
	const bool validated = Variant::has_builtin_method(p_type, p_method) && !Variant::is_builtin_method_vararg(p_type, p_method) && Variant::get_builtin_method_argument_count(p_type, p_method) == p_arguments.size() && arguments_match(p_arguments, [&](int i) { return Variant::get_builtin_method_argument_type(p_type, p_method, i); });
	const Variant::ValidatedBuiltInMethod entry = validated ? Variant::get_validated_builtin_method(p_type, p_method) : nullptr;
	if (entry == nullptr) {
		if (!p_is_static) {
			write_call(p_target, p_base, p_method, p_arguments);
			return;
		}
		bool temporary = false;
		const Address target = make_call_target(p_target, Variant::NIL, temporary);
		write_call_block(F::OPCODE_CALL_BUILTIN_STATIC, p_arguments, nullptr, target, {int(p_type), add_or_get_name(p_method), int(p_arguments.size())});
		if (temporary) {
			pop_temporary();
		}
		return;
	}
	const Variant::Type result = Variant::get_builtin_method_return_type(p_type, p_method);
	bool temporary = false;
	const Address target = make_call_target(p_target, result, temporary);
	retype_call_target(target, result);
	const Address base = p_is_static ? Address() : p_base;
	write_call_block(F::OPCODE_CALL_BUILTIN_METHOD_VALIDATED, p_arguments, &base, target, {int(p_arguments.size()), builtin_method_map.get_index(entry)});
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_call_builtin_method(const Address &p_target, const Address &p_base, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_call_builtin_type(p_target, p_base, p_type, p_method, false, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_builtin_static(const Address &p_target, Variant::Type p_type, const StringName &p_method, const Vector<Address> &p_arguments) {
	write_call_builtin_type(p_target, Address(), p_type, p_method, true, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_native_static(const Address &p_target, const StringName &p_class, const StringName &p_method, const Vector<Address> &p_arguments) {
	MethodBind *method = ClassDB::get_method(p_class, p_method);
	ERR_FAIL_NULL_MSG(method, "Compiler bug: unknown engine method '" + String(p_class) + "." + String(p_method) + "'.");
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	write_call_block(F::OPCODE_CALL_NATIVE_STATIC, p_arguments, nullptr, target, {method_bind_map.get_index(method), int(p_arguments.size())});
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_method_bind_validated(const Address &p_target, const Address *p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	const bool returns = p_method->has_return();
	const Variant::Type result = returns ? p_method->get_return_info().type : Variant::NIL;
	bool temporary = false;
	const Address target = make_call_target(p_target, result, temporary);
	if (returns) {
		retype_call_target(target, result);
	}
	int opcode;
	if (p_base != nullptr) {
		opcode = returns ? F::OPCODE_CALL_METHOD_BIND_VALIDATED_RETURN : F::OPCODE_CALL_METHOD_BIND_VALIDATED;
	} else {
		opcode = returns ? F::OPCODE_CALL_NATIVE_STATIC_VALIDATED_RETURN : F::OPCODE_CALL_NATIVE_STATIC_VALIDATED;
	}
	write_call_block(opcode, p_arguments, p_base, target, {int(p_arguments.size()), method_bind_map.get_index(p_method)});
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_call_native_static_validated(const Address &p_target, MethodBind *p_method, const Vector<Address> &p_arguments) {
	ERR_FAIL_NULL(p_method);
	write_method_bind_validated(p_target, nullptr, p_method, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_method_bind_validated(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	ERR_FAIL_NULL(p_method);
	write_method_bind_validated(p_target, &p_base, p_method, p_arguments);
}

void VNScriptByteCodeGenerator::write_call_method_bind(const Address &p_target, const Address &p_base, MethodBind *p_method, const Vector<Address> &p_arguments) {
	ERR_FAIL_NULL(p_method);
	const int opcode = p_target.mode == Address::NIL ? F::OPCODE_CALL_METHOD_BIND : F::OPCODE_CALL_METHOD_BIND_RETURN;
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	write_call_block(opcode, p_arguments, &p_base, target, {int(p_arguments.size()), method_bind_map.get_index(p_method)});
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_lambda(const Address &p_target, VNScriptFunction *p_function, const Vector<Address> &p_captures, bool p_binds_self) {
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	write_call_block(p_binds_self ? F::OPCODE_MAKE_SELF_LAMBDA : F::OPCODE_MAKE_LAMBDA, p_captures, nullptr, target, {int(p_captures.size()), lambdas_map.get_index(p_function)});
	if (temporary) {
		pop_temporary();
	}
}

// Constructions.

void VNScriptByteCodeGenerator::write_construct(const Address &p_target, Variant::Type p_type, const Vector<Address> &p_arguments) {
	Variant::ValidatedConstructor entry = nullptr;
	bool typed = true;
	for (const Address &argument : p_arguments) {
		if (argument.type.kind != VNScriptDataType::BUILTIN) {
			typed = false;
			break;
		}
	}
	if (typed && p_type >= 0 && p_type < Variant::VARIANT_MAX) {
		const int count = Variant::get_constructor_count(p_type);
		for (int i = 0; i < count && entry == nullptr; i++) {
			if (Variant::get_constructor_argument_count(p_type, i) != p_arguments.size()) {
				continue;
			}
			bool matches = true;
			for (int j = 0; j < p_arguments.size() && matches; j++) {
				matches = Variant::get_constructor_argument_type(p_type, i, j) == p_arguments[j].type.builtin_type;
			}
			if (matches) {
				entry = Variant::get_validated_constructor(p_type, i);
			}
		}
	}
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	if (entry != nullptr) {
		write_call_block(F::OPCODE_CONSTRUCT_VALIDATED, p_arguments, nullptr, target, {int(p_arguments.size()), constructors_map.get_index(entry)});
	} else {
		write_call_block(F::OPCODE_CONSTRUCT, p_arguments, nullptr, target, {int(p_arguments.size()), int(p_type)});
	}
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_construct_array(const Address &p_target, const Vector<Address> &p_arguments) {
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	write_call_block(F::OPCODE_CONSTRUCT_ARRAY, p_arguments, nullptr, target, {int(p_arguments.size())});
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_construct_typed_array(const Address &p_target, const VNScriptDataType &p_element_type, const Vector<Address> &p_arguments) {
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	// The script constant is an address word, so it counts in the block.
	write_call_block(F::OPCODE_CONSTRUCT_TYPED_ARRAY, p_arguments, nullptr, target, {});
	opcodes.write[opcodes.size() - p_arguments.size() - 2] = p_arguments.size() + 2;
	instr_args_max = MAX(instr_args_max, int(p_arguments.size()) + 2);
	append(get_script_constant(p_element_type));
	append(p_arguments.size());
	append_element_type(p_element_type, false);
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_construct_dictionary(const Address &p_target, const Vector<Address> &p_arguments) {
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	write_call_block(F::OPCODE_CONSTRUCT_DICTIONARY, p_arguments, nullptr, target, {int(p_arguments.size() / 2)});
	if (temporary) {
		pop_temporary();
	}
}

void VNScriptByteCodeGenerator::write_construct_typed_dictionary(const Address &p_target, const VNScriptDataType &p_key_type, const VNScriptDataType &p_value_type, const Vector<Address> &p_arguments) {
	bool temporary = false;
	const Address target = make_call_target(p_target, Variant::NIL, temporary);
	write_call_block(F::OPCODE_CONSTRUCT_TYPED_DICTIONARY, p_arguments, nullptr, target, {});
	opcodes.write[opcodes.size() - p_arguments.size() - 2] = p_arguments.size() + 3;
	instr_args_max = MAX(instr_args_max, int(p_arguments.size()) + 3);
	append(get_script_constant(p_key_type));
	append(get_script_constant(p_value_type));
	append(p_arguments.size() / 2);
	append_element_type(p_key_type, false);
	append_element_type(p_value_type, false);
	if (temporary) {
		pop_temporary();
	}
}
