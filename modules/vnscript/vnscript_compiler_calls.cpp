#include "modules/vnscript/vnscript_compiler.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_compiler_context.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "modules/vnscript/vnscript_utility_functions.h"

typedef VNScriptCodeGenerator::Address Address;

// The engine class name an object-typed operand stands for; empty for
// built-in and untyped operands.
static StringName class_name_of(const VNScriptDataType &p_type) {
	switch (p_type.kind) {
	case VNScriptDataType::NATIVE:
		return p_type.native_type;
	case VNScriptDataType::SCRIPT:
	case VNScriptDataType::VNSCRIPT:
		if (p_type.native_type != StringName()) {
			return p_type.native_type;
		}
		return p_type.script_type != nullptr ? p_type.script_type->get_instance_base_type() : StringName();
	default:
		return StringName();
	}
}

bool VNScriptCompiler::can_use_validated_call(const MethodBind *p_method, const Vector<Address> &p_arguments) {
	if (p_method->is_vararg()) {
		return false;
	}
	if (p_method->get_argument_count() != p_arguments.size()) {
		return false;
	}
	MethodInfo info;
	ClassDB::get_method_info(p_method->get_instance_class(), p_method->get_name(), &info);
	int i = 0;
	for (const PropertyInfo &argument : info.arguments) {
		if (i >= p_arguments.size()) {
			break;
		}
		const VNScriptDataType &type = p_arguments[i].type;
		i++;
		if (type.kind == VNScriptDataType::VARIANT) {
			return false;
		}
		if (argument.type == Variant::OBJECT) {
			if (type.kind == VNScriptDataType::BUILTIN) {
				return false;
			}
			const StringName class_name = class_name_of(type);
			if (argument.class_name != class_name && !ClassDB::is_parent_class(class_name, argument.class_name)) {
				return false;
			}
		} else {
			if (argument.type == Variant::NIL || type.kind != VNScriptDataType::BUILTIN || type.builtin_type != argument.type) {
				return false;
			}
		}
	}
	return true;
}

Address VNScriptCompiler::compile_call(CodeGenContext &p_context, Error &r_error, const P::CallNode *p_call, bool p_root) {
	VNScriptCodeGenerator *generator = p_context.generator;
	const Address result = p_root ? Address() : p_context.add_temporary(runtime_type_from_datatype(p_call->get_datatype(), p_context.script));

	Vector<Address> arguments;
	for (const P::ExpressionNode *argument : p_call->arguments) {
		const Address address = compile_expression(p_context, r_error, argument);
		if (r_error != OK) {
			return Address();
		}
		arguments.push_back(address);
	}

	const bool is_awaited = p_call == awaited_expression;
	const P::ExpressionNode *callee = p_call->callee;
	const StringName &name = p_call->function_name;

	if (p_call->is_super) {
		generator->write_call_super(result, name, arguments);
	} else if (callee->type == P::Node::IDENTIFIER) {
		const Variant::Type builtin = VNScriptParser::get_builtin_type(name);
		if (builtin < Variant::VARIANT_MAX) {
			generator->write_construct(result, builtin, arguments);
		} else if (Variant::has_utility_function(name)) {
			generator->write_call_utility(result, name, arguments);
		} else if (VNScriptUtilityFunctions::function_exists(name)) {
			generator->write_call_script_utility(result, name, arguments);
		} else {
			StringName native;
			for (VNScript *script = p_context.script; script != nullptr; script = script->base.ptr()) {
				if (script->native.is_valid()) {
					native = script->native->get_name();
				}
			}
			MethodBind *method = native != StringName() && ClassDB::has_method(native, name) ? ClassDB::get_method(native, name) : nullptr;
			if (method != nullptr) {
				if (can_use_validated_call(method, arguments)) {
					generator->write_call_method_bind_validated(result, Address(Address::SELF), method, arguments);
				} else {
					generator->write_call_method_bind(result, Address(Address::SELF), method, arguments);
				}
			} else if (p_call->is_static || p_context.is_static || (p_context.function_node != nullptr && p_context.function_node->is_static) || name == StringName("new")) {
				if (is_awaited) {
					generator->write_call_async(result, Address(Address::CLASS), name, arguments);
				} else {
					generator->write_call(result, Address(Address::CLASS), name, arguments);
				}
			} else if (is_awaited) {
				generator->write_call_self_async(result, name, arguments);
			} else {
				generator->write_call_self(result, name, arguments);
			}
		}
	} else if (callee->type == P::Node::SUBSCRIPT) {
		const P::SubscriptNode *subscript = static_cast<const P::SubscriptNode *>(callee);
		if (!subscript->is_attribute) {
			set_error("Cannot call something that isn't a function.", callee);
			r_error = ERR_COMPILATION_FAILED;
			return Address();
		}
		const StringName &method_name = subscript->attribute->name;
		const P::IdentifierNode *base_identifier = subscript->base->type == P::Node::IDENTIFIER ? static_cast<const P::IdentifierNode *>(subscript->base) : nullptr;
		const Variant::Type base_builtin = base_identifier != nullptr ? VNScriptParser::get_builtin_type(base_identifier->name) : Variant::VARIANT_MAX;
		if (base_builtin < Variant::VARIANT_MAX) {
			generator->write_call_builtin_static(result, base_builtin, method_name, arguments);
		} else if (base_identifier != nullptr && base_identifier->source == P::IdentifierNode::NATIVE_CLASS && name != StringName("new") && !(Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(base_identifier->name))) {
			MethodBind *method = ClassDB::get_method(base_identifier->name, method_name);
			if (method != nullptr && can_use_validated_call(method, arguments)) {
				generator->write_call_native_static_validated(result, method, arguments);
			} else {
				generator->write_call_native_static(result, base_identifier->name, method_name, arguments);
			}
		} else {
			const Address base = compile_expression(p_context, r_error, subscript->base);
			if (r_error != OK) {
				return Address();
			}
			if (is_awaited) {
				generator->write_call_async(result, base, name, arguments);
			} else if (base.type.kind == VNScriptDataType::VARIANT) {
				generator->write_call(result, base, name, arguments);
			} else if (base.type.kind == VNScriptDataType::BUILTIN) {
				generator->write_call_builtin_method(result, base, base.type.builtin_type, name, arguments);
			} else {
				const StringName class_name = class_name_of(base.type);
				MethodBind *method = nullptr;
				if (ClassDB::class_exists(class_name) && ClassDB::is_class_exposed(class_name) && ClassDB::has_method(class_name, name)) {
					method = ClassDB::get_method(class_name, name);
				}
				if (method == nullptr) {
					generator->write_call(result, base, name, arguments);
				} else if (can_use_validated_call(method, arguments)) {
					generator->write_call_method_bind_validated(result, base, method, arguments);
				} else {
					generator->write_call_method_bind(result, base, method, arguments);
				}
			}
			p_context.release(base);
		}
	} else {
		set_error("Compiler bug (please report): incorrect callee type in call node.", callee);
		r_error = ERR_COMPILATION_FAILED;
		return Address();
	}

	for (int i = arguments.size() - 1; i >= 0; i--) {
		p_context.release(arguments[i]);
	}
	return result;
}

namespace {

// What an identifier that is assigned to stands for.
struct AssignTarget {
	bool is_member = false;
	bool is_static = false;
	StringName setter;
	bool has_setter = false;
	bool in_setter = false;
	Address member;
	Address class_address;
	int index = 0;
	VNScriptDataType data_type;
};

// Values held by reference are updated in place and need no write-back.
bool is_shared_type(const VNScriptDataType &p_type) {
	return p_type.kind == VNScriptDataType::BUILTIN && (p_type.builtin_type == Variant::OBJECT || p_type.builtin_type == Variant::DICTIONARY || p_type.builtin_type == Variant::ARRAY);
}

} // namespace

Address VNScriptCompiler::compile_assignment(CodeGenContext &p_context, Error &r_error, const P::AssignmentNode *p_assignment) {
	VNScriptCodeGenerator *generator = p_context.generator;
	const bool compound = p_assignment->operation != P::AssignmentNode::OP_NONE;
	const P::ExpressionNode *assignee = p_assignment->assignee;

	auto classify = [&](const StringName &p_name, AssignTarget &r_target) {
		const VNScript::MemberInfo *member = p_context.script->member_indices.getptr(p_name);
		const VNScript *owner = nullptr;
		if (member != nullptr) {
			r_target.is_member = true;
			r_target.member = Address(Address::MEMBER, uint32_t(member->index), member->data_type);
		} else {
			for (VNScript *script = p_context.script; script != nullptr; script = script->base.ptr()) {
				member = script->static_variable_indices.getptr(p_name);
				if (member != nullptr) {
					owner = script;
					break;
				}
			}
			if (member == nullptr) {
				return;
			}
			r_target.is_static = true;
			r_target.class_address = p_context.add_constant(Variant(const_cast<VNScript *>(owner)));
			r_target.index = member->index;
		}
		r_target.data_type = member->data_type;
		r_target.setter = member->setter;
		r_target.has_setter = member->setter != StringName();
		r_target.in_setter = r_target.has_setter && member->setter == p_context.function_name;
	};

	auto store_to_target = [&](const AssignTarget &p_target, const Address &p_target_address, const Address &p_value) {
		if (p_target.has_setter && !p_target.in_setter) {
			Vector<Address> args;
			args.push_back(p_value);
			generator->write_call(Address(), Address(p_target.is_static ? Address::CLASS : Address::SELF), p_target.setter, args);
		} else if (p_target.is_static) {
			const Address temporary = p_context.add_temporary(p_target.data_type);
			if (p_assignment->use_conversion_assign) {
				generator->write_assign_with_conversion(temporary, p_value);
			} else {
				generator->write_assign(temporary, p_value);
			}
			generator->write_set_static(temporary, p_target.class_address, p_target.index);
			generator->pop_temporary();
		} else if (p_assignment->use_conversion_assign) {
			generator->write_assign_with_conversion(p_target_address, p_value);
		} else {
			generator->write_assign(p_target_address, p_value);
		}
	};

	if (assignee->type == P::Node::IDENTIFIER) {
		const StringName &name = static_cast<const P::IdentifierNode *>(assignee)->name;
		if (_is_class_member_property(p_context, name)) {
			const Address assigned = compile_expression(p_context, r_error, p_assignment->assigned_value);
			if (r_error != OK) {
				return Address();
			}
			Address to_store = assigned;
			if (compound) {
				to_store = p_context.add_temporary(runtime_type_from_datatype(p_assignment->get_datatype(), p_context.script));
				const Address current = p_context.add_temporary(runtime_type_from_datatype(assignee->get_datatype(), p_context.script));
				generator->write_get_self_property(current, name);
				generator->write_binary_operator(to_store, p_assignment->variant_op, current, assigned);
				generator->pop_temporary();
			}
			generator->write_set_self_property(to_store, name);
			p_context.release(to_store);
			if (compound) {
				p_context.release(assigned);
			}
			return Address();
		}

		AssignTarget target;
		if (!p_context.is_local_or_parameter(name)) {
			classify(name, target);
		}
		Address target_address;
		if (target.is_member) {
			target_address = target.member;
		} else if (!target.is_static) {
			target_address = compile_expression(p_context, r_error, assignee);
			if (r_error != OK) {
				return Address();
			}
		}
		const Address assigned = compile_expression(p_context, r_error, p_assignment->assigned_value);
		if (r_error != OK) {
			return Address();
		}
		Address to_store = assigned;
		if (compound) {
			to_store = p_context.add_temporary(runtime_type_from_datatype(p_assignment->get_datatype(), p_context.script));
			const Address current = compile_expression(p_context, r_error, assignee);
			if (r_error != OK) {
				return Address();
			}
			generator->write_binary_operator(to_store, p_assignment->variant_op, current, assigned);
			p_context.release(current);
		}
		store_to_target(target, target_address, to_store);
		p_context.release(to_store);
		if (compound) {
			p_context.release(assigned);
		}
		p_context.release(target_address);
		return Address();
	}

	if (assignee->type != P::Node::SUBSCRIPT) {
		set_error("Compiler bug (please report): Expected the assignee to be an identifier here.", assignee);
		r_error = ERR_COMPILATION_FAILED;
		return Address();
	}

	// Chained assignment: the subscripts from the assignee down to the root.
	const P::SubscriptNode *subscript = static_cast<const P::SubscriptNode *>(assignee);
	Vector<const P::SubscriptNode *> chain;
	chain.push_back(subscript);
	while (chain[chain.size() - 1]->base->type == P::Node::SUBSCRIPT) {
		chain.push_back(static_cast<const P::SubscriptNode *>(chain[chain.size() - 1]->base));
	}
	const P::ExpressionNode *root = chain[chain.size() - 1]->base;

	StringName native_property;
	bool is_member_property = false;
	AssignTarget target;
	if (root->type == P::Node::IDENTIFIER) {
		const StringName &name = static_cast<const P::IdentifierNode *>(root)->name;
		if (_is_class_member_property(p_context, name)) {
			native_property = name;
		} else if (!p_context.is_local_or_parameter(name)) {
			classify(name, target);
			is_member_property = target.is_member || target.is_static;
		}
	}

	const Address base = compile_expression(p_context, r_error, root);
	if (r_error != OK) {
		return Address();
	}
	Address running = base;
	if (!target.in_setter && base.mode == Address::MEMBER && target.has_setter && (base.type.kind == VNScriptDataType::VARIANT || !is_shared_type(base.type))) {
		// The setter must see the changed value: work on a copy.
		running = p_context.add_temporary(base.type);
		generator->write_assign(running, base);
	}

	struct ChainRecord {
		bool named = false;
		Address base;
		Address key;
		StringName name;
	};
	List<ChainRecord> records;
	for (int i = chain.size() - 1; i >= 1; i--) {
		const P::SubscriptNode *element = chain[i];
		const Address value = p_context.add_temporary(runtime_type_from_datatype(element->get_datatype(), p_context.script));
		ChainRecord record;
		record.base = running;
		if (element->is_attribute) {
			record.named = true;
			record.name = element->attribute->name;
			generator->write_get_named(value, record.name, running);
		} else {
			record.key = compile_expression(p_context, r_error, element->index);
			if (r_error != OK) {
				return Address();
			}
			generator->write_get_index(value, record.key, running);
		}
		records.push_front(record);
		running = value;
	}

	Address assigned = compile_expression(p_context, r_error, p_assignment->assigned_value);
	if (r_error != OK) {
		return Address();
	}
	Address key;
	StringName key_name;
	if (subscript->is_attribute) {
		key_name = subscript->attribute->name;
	} else {
		key = compile_expression(p_context, r_error, subscript->index);
		if (r_error != OK) {
			return Address();
		}
	}

	if (compound) {
		const Address operation_result = p_context.add_temporary(runtime_type_from_datatype(p_assignment->get_datatype(), p_context.script));
		const Address current = p_context.add_temporary(runtime_type_from_datatype(subscript->get_datatype(), p_context.script));
		if (subscript->is_attribute) {
			generator->write_get_named(current, key_name, running);
		} else {
			generator->write_get_index(current, key, running);
		}
		generator->write_binary_operator(operation_result, p_assignment->variant_op, current, assigned);
		p_context.release(current);
		p_context.release(assigned);
		assigned = operation_result;
	}

	if (subscript->is_attribute) {
		generator->write_set_named(running, key_name, assigned);
	} else {
		generator->write_set_index(running, key, assigned);
		p_context.release(key);
	}
	p_context.release(assigned);

	// Values held by value were copied out: write them back toward the root.
	Address value = running;
	for (const ChainRecord &record : records) {
		const bool untyped = value.type.kind == VNScriptDataType::VARIANT;
		if (untyped || !is_shared_type(value.type)) {
			if (untyped) {
				generator->write_jump_if_shared(value);
			}
			if (record.named) {
				generator->write_set_named(record.base, record.name, value);
			} else {
				generator->write_set_index(record.base, record.key, value);
			}
			if (untyped) {
				generator->write_end_jump_if_shared();
			}
		}
		if (!record.named) {
			p_context.release(record.key);
		}
		p_context.release(value);
		value = record.base;
	}

	const bool untyped = value.type.kind == VNScriptDataType::VARIANT;
	if (untyped || !is_shared_type(value.type)) {
		if (native_property != StringName() || is_member_property) {
			if (untyped) {
				generator->write_jump_if_shared(value);
			}
			if (native_property != StringName()) {
				generator->write_set_self_property(value, native_property);
			} else if (target.has_setter && !target.in_setter) {
				Vector<Address> args;
				args.push_back(value);
				generator->write_call(Address(), Address(target.is_static ? Address::CLASS : Address::SELF), target.setter, args);
			} else if (target.is_static) {
				const Address temporary = p_context.add_temporary(target.data_type);
				generator->write_assign(temporary, value);
				generator->write_set_static(temporary, target.class_address, target.index);
				generator->pop_temporary();
			} else {
				generator->write_assign(target.member, value);
			}
			if (untyped) {
				generator->write_end_jump_if_shared();
			}
		}
	}
	p_context.release(value);
	return Address();
}
