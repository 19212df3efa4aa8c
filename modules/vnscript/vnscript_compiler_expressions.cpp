#include "modules/vnscript/vnscript_compiler.h"

#include "core/config/project_settings.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_compiler_context.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"

typedef VNScriptCodeGenerator::Address Address;

// The engine class at the bottom of a script's chain of bases.
static StringName native_class_of(VNScript *p_script) {
	StringName native;
	for (VNScript *script = p_script; script != nullptr; script = script->get_base().ptr()) {
		if (script->get_native().is_valid()) {
			native = script->get_native()->get_name();
		}
	}
	return native;
}

Address VNScriptCompiler::compile_identifier(CodeGenContext &p_context, Error &r_error, const P::IdentifierNode *p_identifier, bool p_initializer) {
	VNScriptCodeGenerator *generator = p_context.generator;
	const StringName &name = p_identifier->name;

	switch (p_identifier->source) {
	case P::IdentifierNode::FUNCTION_PARAMETER:
	case P::IdentifierNode::LOCAL_VARIABLE:
	case P::IdentifierNode::LOCAL_CONSTANT:
	case P::IdentifierNode::LOCAL_ITERATOR:
	case P::IdentifierNode::LOCAL_BIND: {
		const Address *found = p_context.parameters.getptr(name);
		if (found == nullptr && !p_initializer) {
			found = p_context.locals.getptr(name);
		}
		if (found != nullptr) {
			return *found;
		}
	} break;
	case P::IdentifierNode::MEMBER_VARIABLE:
	case P::IdentifierNode::MEMBER_FUNCTION:
	case P::IdentifierNode::MEMBER_SIGNAL:
	case P::IdentifierNode::INHERITED_VARIABLE: {
		if (_is_class_member_property(p_context, name)) {
			const Address temporary = p_context.add_temporary(runtime_type_from_datatype(p_identifier->get_datatype(), p_context.script));
			generator->write_get_self_property(temporary, name);
			return temporary;
		}
		if (p_context.function_node == nullptr || !p_context.function_node->is_static) {
			const VNScript::MemberInfo *member = p_context.script->member_indices.getptr(name);
			if (member != nullptr) {
				if (member->getter != StringName() && member->getter != p_context.function_name) {
					const Address temporary = p_context.add_temporary(member->data_type);
					generator->write_call_self(temporary, member->getter, Vector<Address>());
					return temporary;
				}
				return Address(Address::MEMBER, uint32_t(member->index), member->data_type);
			}
		}
		for (const P::ClassNode *class_node = p_context.class_node; class_node != nullptr; class_node = class_node->base_type.class_type) {
			if (!class_node->has_member(name)) {
				continue;
			}
			const P::ClassNode::Member &member = class_node->get_member(name);
			if (member.type == P::ClassNode::Member::FUNCTION || member.type == P::ClassNode::Member::SIGNAL) {
				bool is_static = false;
				if (member.type == P::ClassNode::Member::FUNCTION) {
					is_static = static_cast<const P::FunctionNode *>(member.node)->is_static;
				}
				const Address temporary = p_context.add_temporary();
				generator->write_get_named(temporary, name, Address(is_static ? Address::CLASS : Address::SELF));
				return temporary;
			}
		}
		const StringName native = native_class_of(p_context.script);
		if (native != StringName() && (name == StringName("free") || ClassDB::has_signal(native, name) || ClassDB::has_method(native, name))) {
			const Address temporary = p_context.add_temporary();
			generator->write_get_named(temporary, name, Address(Address::SELF));
			return temporary;
		}
	} break;
	case P::IdentifierNode::MEMBER_CONSTANT:
	case P::IdentifierNode::MEMBER_CLASS: {
		for (VNScript *owner = p_context.script; owner != nullptr; owner = owner->outer) {
			StringName native;
			for (VNScript *script = owner; script != nullptr; script = script->base.ptr()) {
				const Variant *value = script->constants.getptr(name);
				if (value != nullptr) {
					return p_context.add_constant(*value);
				}
				if (script->native.is_valid()) {
					native = script->native->get_name();
				}
			}
			if (native != StringName() && ClassDB::has_integer_constant(native, name)) {
				return p_context.add_constant(ClassDB::get_integer_constant(native, name));
			}
		}
	} break;
	case P::IdentifierNode::STATIC_VARIABLE: {
		for (VNScript *script = p_context.script; script != nullptr; script = script->base.ptr()) {
			const VNScript::MemberInfo *info = script->static_variable_indices.getptr(name);
			if (info == nullptr) {
				continue;
			}
			const Address temporary = p_context.add_temporary(info->data_type);
			if (info->getter != StringName() && info->getter != p_context.function_name) {
				generator->write_call(temporary, Address(Address::CLASS), info->getter, Vector<Address>());
			} else {
				const Address class_address = p_context.add_constant(Variant(script));
				generator->write_get_static(temporary, class_address, info->index);
			}
			return temporary;
		}
	} break;
	case P::IdentifierNode::UNDEFINED_SOURCE:
	case P::IdentifierNode::NATIVE_CLASS: {
		VNScriptLanguage *language = VNScriptLanguage::get_singleton();
		const int *global_index = language != nullptr ? language->get_global_map().getptr(name) : nullptr;
		if (global_index != nullptr) {
			ProjectSettings *settings = ProjectSettings::get_singleton();
			if (settings != nullptr && settings->has_autoload(name) && settings->get_autoload(name).is_global) {
				// Read when the code runs: the singleton is made later.
				const Address temporary = p_context.add_temporary(runtime_type_from_datatype(p_identifier->get_datatype(), p_context.script));
				generator->write_load_global(temporary, *global_index);
				return temporary;
			}
			return p_context.add_constant(language->get_global(*global_index));
		}
		if (ScriptServer::is_global_class(name)) {
			const P::ClassNode *outermost = p_context.class_node;
			while (outermost->outer != nullptr) {
				outermost = outermost->outer;
			}
			if (outermost->identifier != nullptr && outermost->identifier->name == name) {
				return p_context.add_constant(Variant(main_script));
			}
			const String path = ScriptServer::get_global_class_path(name);
			Variant value;
			if (ResourceLoader::get_resource_type(path) == "VNScript") {
				Error err = OK;
				const Ref<VNScript> script = VNScriptCache::get_shallow_script(path, err);
				if (err != OK) {
					set_error("Can't load global class " + String(name), p_identifier);
					r_error = ERR_COMPILATION_FAILED;
					return Address();
				}
				value = script;
			} else {
				const Ref<Resource> resource = ResourceLoader::load(path);
				if (resource.is_null()) {
					set_error("Can't load global class " + String(name) + ", cyclic reference?", p_identifier);
					r_error = ERR_COMPILATION_FAILED;
					return Address();
				}
				value = resource;
			}
			return p_context.add_constant(value);
		}
	} break;
	default:
		break;
	}

	set_error("Identifier not found: " + String(name), p_identifier);
	r_error = ERR_COMPILATION_FAILED;
	return Address();
}

Address VNScriptCompiler::compile_subscript(CodeGenContext &p_context, Error &r_error, const P::SubscriptNode *p_subscript) {
	VNScriptCodeGenerator *generator = p_context.generator;
	const Address result = p_context.add_temporary(runtime_type_from_datatype(p_subscript->get_datatype(), p_context.script));
	const Address base = compile_expression(p_context, r_error, p_subscript->base);
	if (r_error != OK) {
		return Address();
	}
	if (p_subscript->is_attribute) {
		const StringName &name = p_subscript->attribute->name;
		if (p_subscript->base->type == P::Node::SELF && p_context.script != nullptr) {
			const VNScript::MemberInfo *member = p_context.script->member_indices.getptr(name);
			if (member != nullptr && member->getter == StringName()) {
				// A plain member read through self is its slot.
				generator->pop_temporary();
				return Address(Address::MEMBER, uint32_t(member->index), runtime_type_from_datatype(p_subscript->get_datatype(), p_context.script));
			}
		}
		generator->write_get_named(result, name, base);
	} else if (p_subscript->index->is_constant && p_subscript->index->reduced_value.get_type() == Variant::STRING_NAME) {
		generator->write_get_named(result, p_subscript->index->reduced_value, base);
	} else {
		const Address index = compile_expression(p_context, r_error, p_subscript->index);
		if (r_error != OK) {
			return Address();
		}
		generator->write_get_index(result, index, base);
		p_context.release(index);
	}
	p_context.release(base);
	return result;
}

Address VNScriptCompiler::compile_lambda(CodeGenContext &p_context, Error &r_error, const P::LambdaNode *p_lambda) {
	const Address result = p_context.add_temporary(runtime_type_from_datatype(p_lambda->get_datatype(), p_context.script));
	Vector<Address> captures;
	captures.resize(p_lambda->captures.size());
	for (int i = 0; i < p_lambda->captures.size(); i++) {
		captures.write[i] = compile_expression(p_context, r_error, p_lambda->captures[i]);
		if (r_error != OK) {
			return Address();
		}
	}
	VNScriptFunction *function = compile_function(r_error, p_context.script, p_context.class_node, p_lambda->function, false, true);
	if (r_error != OK) {
		return Address();
	}
	VNScript::LambdaInfo info;
	info.capture_count = p_lambda->captures.size();
	info.use_self = p_lambda->use_self;
	p_context.script->lambda_info[function] = info;
	p_context.generator->write_lambda(result, function, captures, p_lambda->use_self);
	for (const Address &capture : captures) {
		p_context.release(capture);
	}
	return result;
}

Address VNScriptCompiler::compile_expression(CodeGenContext &p_context, Error &r_error, const P::ExpressionNode *p_expression, bool p_root, bool p_initializer) {
	VNScriptCodeGenerator *generator = p_context.generator;
	if (p_expression->is_constant && !(p_expression->get_datatype().is_meta_type && p_expression->get_datatype().kind == P::DataType::CLASS)) {
		return p_context.add_constant(p_expression->reduced_value);
	}

	switch (p_expression->type) {
	case P::Node::LITERAL:
		return p_context.add_constant(static_cast<const P::LiteralNode *>(p_expression)->value);
	case P::Node::PRELOAD:
		return p_context.add_constant(Variant(static_cast<const P::PreloadNode *>(p_expression)->resource));
	case P::Node::SELF:
		if (p_context.function_node != nullptr && p_context.function_node->is_static) {
			set_error("'self' not present in static function.", p_expression);
			r_error = ERR_COMPILATION_FAILED;
			return Address();
		}
		return Address(Address::SELF);
	case P::Node::ARRAY: {
		const P::ArrayNode *array = static_cast<const P::ArrayNode *>(p_expression);
		const Address result = p_context.add_temporary(runtime_type_from_datatype(array->get_datatype(), p_context.script));
		Vector<Address> elements;
		elements.resize(array->elements.size());
		for (int i = 0; i < array->elements.size(); i++) {
			elements.write[i] = compile_expression(p_context, r_error, array->elements[i]);
			if (r_error != OK) {
				return Address();
			}
		}
		if (result.type.has_container_element_type(0)) {
			generator->write_construct_typed_array(result, result.type.get_container_element_type(0), elements);
		} else {
			generator->write_construct_array(result, elements);
		}
		for (const Address &element : elements) {
			p_context.release(element);
		}
		return result;
	}
	case P::Node::DICTIONARY: {
		const P::DictionaryNode *dictionary = static_cast<const P::DictionaryNode *>(p_expression);
		const Address result = p_context.add_temporary(runtime_type_from_datatype(dictionary->get_datatype(), p_context.script));
		Vector<Address> elements;
		for (const P::DictionaryNode::Pair &pair : dictionary->elements) {
			if (dictionary->style == P::DictionaryNode::EQUALS_STYLE) {
				// Bare names as keys: the name itself, never evaluated.
				const Variant &key = pair.key->reduced_value;
				StringName key_name;
				if (key.get_type() == Variant::STRING) {
					key_name = StringName(String(key));
				} else if (key.get_type() == Variant::STRING_NAME) {
					key_name = key;
				}
				elements.push_back(p_context.add_constant(key_name));
			} else {
				const Address key = compile_expression(p_context, r_error, pair.key);
				if (r_error != OK) {
					return Address();
				}
				elements.push_back(key);
			}
			const Address value = compile_expression(p_context, r_error, pair.value);
			if (r_error != OK) {
				return Address();
			}
			elements.push_back(value);
		}
		if (result.type.has_container_element_type(0)) {
			generator->write_construct_typed_dictionary(result, result.type.get_container_element_type_or_variant(0), result.type.get_container_element_type_or_variant(1), elements);
		} else {
			generator->write_construct_dictionary(result, elements);
		}
		for (const Address &element : elements) {
			p_context.release(element);
		}
		return result;
	}
	case P::Node::AWAIT: {
		const P::AwaitNode *await = static_cast<const P::AwaitNode *>(p_expression);
		const Address result = p_context.add_temporary(runtime_type_from_datatype(await->get_datatype(), p_context.script));
		const P::ExpressionNode *previous = awaited_expression;
		awaited_expression = await->to_await;
		const Address operand = compile_expression(p_context, r_error, await->to_await);
		awaited_expression = previous;
		if (r_error != OK) {
			return Address();
		}
		generator->write_await(result, operand);
		p_context.release(operand);
		return result;
	}
	case P::Node::BINARY_OPERATOR: {
		const P::BinaryOpNode *binary = static_cast<const P::BinaryOpNode *>(p_expression);
		const Address result = p_context.add_temporary(runtime_type_from_datatype(binary->get_datatype(), p_context.script));
		Address left;
		Address right;
		if (binary->operation == P::BinaryOpNode::OP_LOGIC_AND) {
			left = compile_expression(p_context, r_error, binary->left_operand);
			generator->write_and_left(left);
			right = compile_expression(p_context, r_error, binary->right_operand);
			generator->write_and_right(right);
			generator->write_and_end(result);
		} else if (binary->operation == P::BinaryOpNode::OP_LOGIC_OR) {
			left = compile_expression(p_context, r_error, binary->left_operand);
			generator->write_or_left(left);
			right = compile_expression(p_context, r_error, binary->right_operand);
			generator->write_or_right(right);
			generator->write_or_end(result);
		} else {
			left = compile_expression(p_context, r_error, binary->left_operand);
			right = compile_expression(p_context, r_error, binary->right_operand);
			generator->write_binary_operator(result, binary->variant_op, left, right);
		}
		p_context.release(right);
		p_context.release(left);
		return result;
	}
	case P::Node::UNARY_OPERATOR: {
		const P::UnaryOpNode *unary = static_cast<const P::UnaryOpNode *>(p_expression);
		const Address result = p_context.add_temporary(runtime_type_from_datatype(unary->get_datatype(), p_context.script));
		const Address operand = compile_expression(p_context, r_error, unary->operand);
		if (r_error != OK) {
			return Address();
		}
		generator->write_unary_operator(result, unary->variant_op, operand);
		p_context.release(operand);
		return result;
	}
	case P::Node::TERNARY_OPERATOR: {
		const P::TernaryOpNode *ternary = static_cast<const P::TernaryOpNode *>(p_expression);
		const Address result = p_context.add_temporary(runtime_type_from_datatype(ternary->get_datatype(), p_context.script));
		generator->write_ternary_begin(result);
		const Address condition = compile_expression(p_context, r_error, ternary->condition);
		if (r_error != OK) {
			return Address();
		}
		generator->write_ternary_condition(condition);
		p_context.release(condition);
		const Address true_value = compile_expression(p_context, r_error, ternary->true_expr);
		if (r_error != OK) {
			return Address();
		}
		generator->write_ternary_true(true_value);
		p_context.release(true_value);
		const Address false_value = compile_expression(p_context, r_error, ternary->false_expr);
		if (r_error != OK) {
			return Address();
		}
		generator->write_ternary_false(false_value);
		p_context.release(false_value);
		generator->write_ternary_end();
		return result;
	}
	case P::Node::TYPE_TEST: {
		const P::TypeTestNode *test = static_cast<const P::TypeTestNode *>(p_expression);
		const Address result = p_context.add_temporary(runtime_type_from_datatype(test->get_datatype(), p_context.script));
		const Address operand = compile_expression(p_context, r_error, test->operand);
		const VNScriptDataType tested = runtime_type_from_datatype(test->test_datatype, p_context.script, false);
		if (r_error != OK) {
			return Address();
		}
		if (tested.kind == VNScriptDataType::VARIANT) {
			generator->write_assign_true(result);
		} else {
			generator->write_type_test(result, operand, tested);
		}
		p_context.release(operand);
		return result;
	}
	case P::Node::CAST: {
		const P::CastNode *cast = static_cast<const P::CastNode *>(p_expression);
		const VNScriptDataType cast_type = runtime_type_from_datatype(cast->get_datatype(), p_context.script, false);
		if (cast_type.kind == VNScriptDataType::VARIANT) {
			return compile_expression(p_context, r_error, cast->operand);
		}
		const Address result = p_context.add_temporary(cast_type);
		const Address operand = compile_expression(p_context, r_error, cast->operand);
		generator->write_cast(result, operand, cast_type);
		p_context.release(operand);
		return result;
	}
	case P::Node::GET_NODE: {
		const P::GetNodeNode *get_node = static_cast<const P::GetNodeNode *>(p_expression);
		Vector<Address> arguments;
		arguments.push_back(p_context.add_constant(NodePath(get_node->full_path)));
		const Address result = p_context.add_temporary(runtime_type_from_datatype(get_node->get_datatype(), p_context.script));
		MethodBind *get_node_method = ClassDB::get_method("Node", "get_node");
		if (get_node_method == nullptr) {
			set_error("Compiler bug (please report): Unexpected node in parse tree while parsing expression.", p_expression);
			r_error = ERR_COMPILATION_FAILED;
			return Address();
		}
		generator->write_call_method_bind_validated(result, Address(Address::SELF), get_node_method, arguments);
		return result;
	}
	case P::Node::SUBSCRIPT:
		return compile_subscript(p_context, r_error, static_cast<const P::SubscriptNode *>(p_expression));
	case P::Node::LAMBDA:
		return compile_lambda(p_context, r_error, static_cast<const P::LambdaNode *>(p_expression));
	case P::Node::IDENTIFIER:
		return compile_identifier(p_context, r_error, static_cast<const P::IdentifierNode *>(p_expression), p_initializer);
	case P::Node::CALL:
		return compile_call(p_context, r_error, static_cast<const P::CallNode *>(p_expression), p_root);
	case P::Node::ASSIGNMENT:
		return compile_assignment(p_context, r_error, static_cast<const P::AssignmentNode *>(p_expression));
	default:
		break;
	}
	set_error("Compiler bug (please report): Unexpected node in parse tree while parsing expression.", p_expression);
	r_error = ERR_COMPILATION_FAILED;
	return Address();
}
