// The analyzer's expressions: the entry, literals, assignments, awaits,
// operators with constant folding, casts, type tests, dictionaries,
// preloads and lambdas.

#include "modules/vnscript/vnscript_analyzer.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/io/resource_loader.h"
#include "core/string/vformat.h"
#include "core/templates/local_vector.h"
#include "modules/vnscript/vnscript.h"

typedef VNScriptAnalyzer::DataType DataType;
typedef VNScriptParser P;
typedef VNScriptParserClassNode ClassNode;

void VNScriptAnalyzer::reduce_expression(P::ExpressionNode *p_expression, bool p_is_root) {
	if (p_expression == nullptr || p_expression->reduced) {
		return;
	}
	p_expression->reduced = true;
	switch (p_expression->type) {
	case P::Node::ARRAY:
		reduce_array(static_cast<P::ArrayNode *>(p_expression));
		break;
	case P::Node::ASSIGNMENT:
		reduce_assignment(static_cast<P::AssignmentNode *>(p_expression));
		break;
	case P::Node::AWAIT:
		reduce_await(static_cast<P::AwaitNode *>(p_expression));
		break;
	case P::Node::BINARY_OPERATOR:
		reduce_binary_op(static_cast<P::BinaryOpNode *>(p_expression));
		break;
	case P::Node::CALL:
		reduce_call(static_cast<P::CallNode *>(p_expression), false, p_is_root);
		break;
	case P::Node::CAST:
		reduce_cast(static_cast<P::CastNode *>(p_expression));
		break;
	case P::Node::DICTIONARY:
		reduce_dictionary(static_cast<P::DictionaryNode *>(p_expression));
		break;
	case P::Node::GET_NODE:
		reduce_get_node(static_cast<P::GetNodeNode *>(p_expression));
		break;
	case P::Node::IDENTIFIER:
		reduce_identifier(static_cast<P::IdentifierNode *>(p_expression));
		break;
	case P::Node::LAMBDA:
		reduce_lambda(static_cast<P::LambdaNode *>(p_expression));
		break;
	case P::Node::LITERAL:
		reduce_literal(static_cast<P::LiteralNode *>(p_expression));
		break;
	case P::Node::PRELOAD:
		reduce_preload(static_cast<P::PreloadNode *>(p_expression));
		break;
	case P::Node::SELF:
		reduce_self(static_cast<P::SelfNode *>(p_expression));
		break;
	case P::Node::SUBSCRIPT:
		reduce_subscript(static_cast<P::SubscriptNode *>(p_expression));
		break;
	case P::Node::TERNARY_OPERATOR:
		reduce_ternary_op(static_cast<P::TernaryOpNode *>(p_expression), p_is_root);
		break;
	case P::Node::TYPE_TEST:
		reduce_type_test(static_cast<P::TypeTestNode *>(p_expression));
		break;
	case P::Node::UNARY_OPERATOR:
		reduce_unary_op(static_cast<P::UnaryOpNode *>(p_expression));
		break;
	default:
		ERR_PRINT("Reaching unreachable case");
		return;
	}
	if (p_expression->get_datatype().kind == DataType::UNRESOLVED) {
		p_expression->set_datatype(DataType::make_variant(DataType::UNDETECTED));
	}
}

void VNScriptAnalyzer::reduce_literal(P::LiteralNode *p_literal) {
	p_literal->reduced = true;
	p_literal->reduced_value = p_literal->value;
	p_literal->is_constant = true;
	p_literal->set_datatype(type_from_variant(p_literal->value, p_literal));
}

void VNScriptAnalyzer::reduce_array(P::ArrayNode *p_array) {
	for (P::ExpressionNode *element : p_array->elements) {
		reduce_expression(element);
	}
	p_array->set_datatype(DataType::make_builtin(Variant::ARRAY, DataType::ANNOTATED_EXPLICIT));
}

void VNScriptAnalyzer::reduce_assignment(P::AssignmentNode *p_assignment) {
	reduce_expression(p_assignment->assigned_value);
	reduce_expression(p_assignment->assignee);
	if (p_assignment->assigned_value == nullptr || p_assignment->assignee == nullptr) {
		return;
	}
	P::ExpressionNode *assignee = p_assignment->assignee;
	P::ExpressionNode *value = p_assignment->assigned_value;
	const DataType assignee_type = assignee->get_datatype();

	if (assignee_type.is_constant) {
		push_error(R"*(Cannot assign a new value to a constant.)*", assignee);
		return;
	}
	if (assignee->type == P::Node::SUBSCRIPT) {
		P::SubscriptNode *subscript = static_cast<P::SubscriptNode *>(assignee);
		if (subscript->base != nullptr && !subscript->base->is_constant) {
			if (assignee_type.is_read_only) {
				push_error(R"*(Cannot assign a new value to a read-only property.)*", assignee);
				return;
			}
			P::ExpressionNode *walk = subscript->base;
			while (walk != nullptr) {
				const DataType walk_type = walk->get_datatype();
				if (!walk_type.is_hard_type() || !walk_type.is_read_only) {
					break;
				}
				if (walk_type.kind == DataType::BUILTIN && walk_type.builtin_type != Variant::OBJECT && walk_type.builtin_type != Variant::DICTIONARY && walk_type.builtin_type != Variant::ARRAY) {
					push_error(R"*(Cannot assign a new value to a read-only property.)*", assignee);
					return;
				}
				walk = walk->type == P::Node::SUBSCRIPT ? static_cast<P::SubscriptNode *>(walk)->base : nullptr;
			}
		} else if (subscript->base != nullptr && subscript->base->is_constant) {
			const DataType base_type = subscript->base->get_datatype();
			if (base_type.kind != DataType::SCRIPT && base_type.kind != DataType::CLASS) {
				push_error(R"*(Cannot assign a new value to a constant.)*", assignee);
				return;
			}
		}
	} else if (assignee_type.is_read_only) {
		push_error(R"*(Cannot assign a new value to a read-only property.)*", assignee);
		return;
	}

	if (assignee_type.is_hard_type() && assignee_type.has_container_element_types()) {
		type_literal_from_context(value, assignee_type);
	}
	if (p_assignment->operation == P::AssignmentNode::OP_NONE && assignee_type.is_hard_type() && value->is_constant) {
		convert_constant_to_type(value, assignee_type, "assign");
	}

	DataType value_type = value->get_datatype();
	DataType result = value_type;
	bool valid = true;
	const bool assignee_hard = assignee_type.is_hard_type();
	const bool value_typed = !value_type.is_variant();
	bool weaken_assignee = false;
	bool weaken_value = false;

	if (p_assignment->operation != P::AssignmentNode::OP_NONE && value_typed) {
		result = operation_result_type(p_assignment->variant_op, assignee_type, value_type, valid);
		if (assignee_type.is_variant()) {
			p_assignment->set_datatype(result);
			return;
		}
		if (valid && result.type_source == DataType::UNDETECTED) {
			weaken_assignee = !assignee_hard;
			weaken_value = !value_type.is_hard_type();
		}
		if (!valid) {
			push_error(vformat(R"*(Invalid operands "%s" and "%s" for assignment operator.)*", assignee_type.to_string(), value_type.to_string()), p_assignment);
		}
		p_assignment->set_datatype(result);
	} else {
		p_assignment->set_datatype(result);
		if (assignee_type.is_variant()) {
			return;
		}
	}

	if (assignee_hard && !value_type.is_hard_type()) {
		p_assignment->use_conversion_assign = true;
		if (value_typed && !weaken_value && !check_type_compatibility(assignee_type, result, true)) {
			weaken_value = true;
		}
	} else if (valid) {
		if (result.is_variant()) {
			if (assignee_hard) {
				p_assignment->use_conversion_assign = true;
			} else {
				weaken_assignee = true;
			}
		} else if (check_type_compatibility(assignee_type, result, assignee_hard)) {
			// Fits as it is.
		} else if (!assignee_hard) {
			weaken_assignee = true;
		} else if (check_type_compatibility(result, assignee_type)) {
			p_assignment->use_conversion_assign = true;
		} else {
			push_error(vformat(R"*(Value of type "%s" cannot be assigned to a variable of type "%s".)*", result.to_string(), assignee_type.to_string()), value);
		}
	}
	if (weaken_assignee) {
		weaken_declaration_type(assignee);
	}
	if (weaken_value) {
		weaken_declaration_type(value);
	}
}

void VNScriptAnalyzer::reduce_await(P::AwaitNode *p_await) {
	if (p_await->to_await == nullptr) {
		p_await->set_datatype(DataType::make_variant(DataType::UNDETECTED));
		return;
	}
	P::ExpressionNode *awaited = p_await->to_await;
	if (awaited->type == P::Node::CALL) {
		if (!awaited->reduced) {
			awaited->reduced = true;
			reduce_call(static_cast<P::CallNode *>(awaited), true, false);
			if (awaited->get_datatype().kind == DataType::UNRESOLVED) {
				awaited->set_datatype(DataType::make_variant(DataType::UNDETECTED));
			}
		}
	} else {
		reduce_expression(awaited);
	}
	DataType type = awaited->get_datatype();
	if (type.is_hard_type() && type.kind == DataType::BUILTIN && type.builtin_type == Variant::SIGNAL) {
		type.kind = DataType::VARIANT;
	} else if (awaited->is_constant) {
		p_await->is_constant = true;
		p_await->reduced_value = awaited->reduced_value;
	}
	type.is_coroutine = false;
	p_await->set_datatype(type);
}

// -- operators ----------------------------------------------------------------------

void VNScriptAnalyzer::reduce_binary_op(P::BinaryOpNode *p_op) {
	reduce_expression(p_op->left_operand);
	reduce_expression(p_op->right_operand);
	const DataType left = p_op->left_operand != nullptr ? p_op->left_operand->get_datatype() : DataType();
	const DataType right = p_op->right_operand != nullptr ? p_op->right_operand->get_datatype() : DataType();
	if (!left.is_set() || !right.is_set()) {
		return;
	}
	const Variant::Operator op = p_op->variant_op;
	if (p_op->left_operand->is_constant && p_op->right_operand->is_constant) {
		p_op->is_constant = true;
		if (op >= Variant::OP_MAX) {
			ERR_PRINT("Parser bug: unknown binary operation.");
			return;
		}
		bool valid = false;
		Variant::evaluate(op, p_op->left_operand->reduced_value, p_op->right_operand->reduced_value, p_op->reduced_value, valid);
		if (!valid) {
			if (p_op->reduced_value.get_type() == Variant::STRING) {
				push_error(vformat(R"*(%s in operator %s.)*", p_op->reduced_value, Variant::get_operator_name(op)), p_op);
			} else {
				push_error(vformat(R"*(Invalid operands to operator %s, %s and %s.)*", Variant::get_operator_name(op), Variant::get_type_name(p_op->left_operand->reduced_value.get_type()), Variant::get_type_name(p_op->right_operand->reduced_value.get_type())), p_op);
			}
		}
		p_op->set_datatype(type_from_variant(p_op->reduced_value, p_op));
		return;
	}
	DataType result;
	if ((op == Variant::OP_EQUAL || op == Variant::OP_NOT_EQUAL) && ((left.kind == DataType::BUILTIN && left.builtin_type == Variant::NIL) || (right.kind == DataType::BUILTIN && right.builtin_type == Variant::NIL))) {
		result = DataType::make_builtin(Variant::BOOL, DataType::ANNOTATED_EXPLICIT);
	} else if (op == Variant::OP_MODULE && left.builtin_type == Variant::STRING) {
		result = DataType::make_builtin(Variant::STRING, left.type_source);
	} else if (left.is_variant() || right.is_variant()) {
		result = DataType::make_variant(DataType::UNDETECTED);
	} else if (op >= Variant::OP_MAX) {
		ERR_PRINT("Parser bug: unknown binary operation.");
	} else {
		bool valid = false;
		result = operation_result_type(op, left, right, valid);
		if (!valid) {
			push_error(vformat(R"*(Invalid operands "%s" and "%s" for "%s" operator.)*", left.to_string(), right.to_string(), Variant::get_operator_name(op)), p_op);
		}
	}
	p_op->set_datatype(result);
}

void VNScriptAnalyzer::reduce_unary_op(P::UnaryOpNode *p_op) {
	reduce_expression(p_op->operand);
	if (p_op->operand == nullptr) {
		p_op->set_datatype(DataType::make_variant(DataType::UNDETECTED));
		return;
	}
	DataType result;
	if (p_op->operand->is_constant) {
		p_op->is_constant = true;
		bool valid = false;
		Variant::evaluate(p_op->variant_op, p_op->operand->reduced_value, Variant(), p_op->reduced_value, valid);
		result = type_from_variant(p_op->reduced_value, p_op);
	}
	const DataType operand = p_op->operand->get_datatype();
	if (operand.is_variant()) {
		result.kind = DataType::VARIANT;
	} else {
		bool valid = false;
		result = operation_result_type(p_op->variant_op, operand, valid);
		if (!valid) {
			push_error(vformat(R"*(Invalid operand of type "%s" for unary operator "%s".)*", operand.to_string(), Variant::get_operator_name(p_op->variant_op)), p_op);
		}
	}
	p_op->set_datatype(result);
}

void VNScriptAnalyzer::reduce_ternary_op(P::TernaryOpNode *p_op, bool p_is_root) {
	reduce_expression(p_op->condition);
	reduce_expression(p_op->true_expr, p_is_root);
	reduce_expression(p_op->false_expr, p_is_root);
	if (p_op->condition != nullptr && p_op->true_expr != nullptr && p_op->false_expr != nullptr && p_op->condition->is_constant && p_op->true_expr->is_constant && p_op->false_expr->is_constant) {
		p_op->is_constant = true;
		p_op->reduced_value = p_op->condition->reduced_value.is_zero() ? p_op->false_expr->reduced_value : p_op->true_expr->reduced_value;
	}
	const DataType true_type = p_op->true_expr != nullptr ? p_op->true_expr->get_datatype() : DataType::make_variant();
	const DataType false_type = p_op->false_expr != nullptr ? p_op->false_expr->get_datatype() : DataType::make_variant();
	DataType result;
	if (!true_type.is_variant() && !false_type.is_variant()) {
		if (check_type_compatibility(true_type, false_type)) {
			result = true_type;
		} else if (check_type_compatibility(false_type, true_type)) {
			result = false_type;
		} else {
			result = DataType::make_variant();
		}
	} else {
		result = DataType::make_variant();
	}
	result.type_source = (!true_type.is_hard_type() || !false_type.is_hard_type()) ? DataType::INFERRED : DataType::ANNOTATED_INFERRED;
	p_op->set_datatype(result);
}

void VNScriptAnalyzer::reduce_cast(P::CastNode *p_cast) {
	reduce_expression(p_cast->operand);
	const DataType cast_type = type_from_metatype(resolve_type_specifier(p_cast->cast_type));
	if (!cast_type.is_set() || p_cast->operand == nullptr) {
		return;
	}
	p_cast->set_datatype(cast_type);
	P::ExpressionNode *operand = p_cast->operand;
	if (operand->is_constant) {
		convert_constant_to_type(operand, cast_type, "cast", true);
		if (cast_type.kind == DataType::VARIANT || operand->get_datatype() == cast_type) {
			p_cast->is_constant = true;
			p_cast->reduced_value = operand->reduced_value;
		}
	}
	type_literal_from_context(operand, cast_type);
	if (cast_type.is_variant()) {
		return;
	}
	const DataType operand_type = operand->get_datatype();
	if (operand_type.is_variant() || !operand_type.is_hard_type()) {
		return;
	}
	bool valid = false;
	if (operand_type.builtin_type == Variant::INT && cast_type.kind == DataType::ENUM) {
		valid = true;
	} else if (operand_type.kind == DataType::ENUM && cast_type.builtin_type == Variant::INT) {
		valid = true;
	} else if (operand_type.kind == DataType::BUILTIN && cast_type.kind == DataType::BUILTIN) {
		valid = Variant::can_convert(operand_type.builtin_type, cast_type.builtin_type);
	} else if (operand_type.kind != DataType::BUILTIN && cast_type.kind != DataType::BUILTIN) {
		valid = check_type_compatibility(cast_type, operand_type) || check_type_compatibility(operand_type, cast_type);
	}
	if (!valid) {
		push_error(vformat(R"*(Invalid cast. Cannot convert from "%s" to "%s".)*", operand_type.to_string(), cast_type.to_string()), p_cast->cast_type);
	}
}

void VNScriptAnalyzer::reduce_type_test(P::TypeTestNode *p_test) {
	p_test->set_datatype(DataType::make_builtin(Variant::BOOL, DataType::ANNOTATED_EXPLICIT));
	if (p_test->operand == nullptr || p_test->test_type == nullptr) {
		return;
	}
	reduce_expression(p_test->operand);
	const DataType operand_type = p_test->operand->get_datatype();
	const DataType test_type = type_from_metatype(resolve_type_specifier(p_test->test_type));
	p_test->test_datatype = test_type;
	if (!operand_type.is_set() || !test_type.is_set()) {
		return;
	}
	if (p_test->operand->is_constant) {
		p_test->is_constant = true;
		p_test->reduced_value = false;
		if (check_type_compatibility(test_type, operand_type)) {
			const DataType value_type = type_from_variant(p_test->operand->reduced_value, p_test->operand);
			if (!value_type.is_set() || check_type_compatibility(test_type, value_type)) {
				if (test_type.builtin_type == Variant::OBJECT) {
					const Variant &value = p_test->operand->reduced_value;
					p_test->reduced_value = value.get_type() == Variant::OBJECT && value.operator Object *() != nullptr;
				} else {
					p_test->reduced_value = true;
				}
			}
		} else {
			push_error(vformat(R"*(Expression is of type "%s" so it can't be of type "%s".)*", operand_type.to_string(), test_type.to_string()), p_test->operand);
		}
		return;
	}
	if (!check_type_compatibility(test_type, operand_type) && !check_type_compatibility(operand_type, test_type)) {
		if (!operand_type.is_hard_type()) {
			weaken_declaration_type(p_test->operand);
		} else {
			push_error(vformat(R"*(Expression is of type "%s" so it can't be of type "%s".)*", operand_type.to_string(), test_type.to_string()), p_test->operand);
		}
	}
}

// -- containers ---------------------------------------------------------------------

// The typing a container element type gives at run time; false when the
// class behind it cannot be had.
static bool element_typing(VNScriptAnalyzer *p_analyzer, const DataType &p_type, Variant::Type &r_builtin, StringName &r_class, Variant &r_script) {
	(void)p_analyzer;
	r_builtin = p_type.is_variant() ? Variant::NIL : p_type.builtin_type;
	r_class = StringName();
	r_script = Variant();
	if (r_builtin == Variant::OBJECT) {
		r_class = p_type.native_type;
		r_script = p_type.get_script_type();
	}
	return true;
}

Variant VNScriptAnalyzer::constant_dictionary_value(P::DictionaryNode *p_dictionary, bool &r_valid) {
	Dictionary dictionary;
	const DataType type = p_dictionary->get_datatype();
	if (type.has_container_element_types()) {
		const DataType key = type.get_container_element_type(0);
		const DataType value = type.get_container_element_types().size() > 1 ? type.get_container_element_types()[1] : DataType::make_variant();
		Variant::Type key_builtin, value_builtin;
		StringName key_class, value_class;
		Variant key_script, value_script;
		bool ok = true;
		for (const DataType *half : {&key, &value}) {
			if (half->kind == DataType::CLASS && half->get_script_type().is_null()) {
				Error err = OK;
				load_dependency_shallow_script(half->get_script_path(), err);
				if (err != OK) {
					push_error(vformat(R"*(Error while getting cache for script "%s".)*", half->get_script_path()), nullptr);
					ok = false;
				}
			}
		}
		element_typing(this, key, key_builtin, key_class, key_script);
		element_typing(this, value, value_builtin, value_class, value_script);
		if (ok) {
			dictionary.set_typed(key_builtin, key_class, key_script, value_builtin, value_class, value_script);
		}
	}
	for (const P::DictionaryNode::Pair &pair : p_dictionary->elements) {
		bool valid = false;
		const Variant key = fold_constant_value(pair.key, valid);
		if (!valid) {
			return Variant();
		}
		const Variant value = fold_constant_value(pair.value, valid);
		if (!valid) {
			return Variant();
		}
		dictionary[key] = value;
	}
	dictionary.make_read_only();
	r_valid = true;
	return dictionary;
}

Variant VNScriptAnalyzer::constant_container_call_value(P::CallNode *p_call, bool &r_valid) {
	if (p_call->callee == nullptr || p_call->callee->type != P::Node::IDENTIFIER) {
		return Variant();
	}
	Variant::Type type;
	if (p_call->function_name == StringName("Array")) {
		type = Variant::ARRAY;
	} else if (p_call->function_name == StringName("Dictionary")) {
		type = Variant::DICTIONARY;
	} else {
		return Variant();
	}
	Vector<Variant> values;
	for (P::ExpressionNode *argument : p_call->arguments) {
		bool valid = false;
		values.push_back(fold_constant_value(argument, valid));
		if (!valid) {
			return Variant();
		}
	}
	LocalVector<const Variant *> pointers;
	for (int i = 0; i < values.size(); i++) {
		pointers.push_back(&values[i]);
	}
	Callable::CallError call_error;
	Variant result;
	Variant::construct(type, result, pointers.ptr(), int(pointers.size()), call_error);
	if (call_error.error != Callable::CallError::CALL_OK) {
		push_error(vformat(R"*(Failed to construct "%s".)*", Variant::get_type_name(type)), p_call);
		return Variant();
	}
	if (type == Variant::ARRAY) {
		Array array = result;
		array.make_read_only();
	} else {
		Dictionary dictionary = result;
		dictionary.make_read_only();
	}
	r_valid = true;
	return result;
}

void VNScriptAnalyzer::reduce_dictionary(P::DictionaryNode *p_dictionary) {
	HashMap<Variant, P::ExpressionNode *, VariantHasher, StringLikeVariantComparator> seen;
	for (const P::DictionaryNode::Pair &pair : p_dictionary->elements) {
		if (p_dictionary->style == P::DictionaryNode::COLON_STYLE) {
			reduce_expression(pair.key);
		}
		reduce_expression(pair.value);
		if (pair.key != nullptr && pair.key->is_constant) {
			const Variant &key = pair.key->reduced_value;
			if (P::ExpressionNode **first = seen.getptr(key)) {
				push_error(vformat(R"*(Key "%s" was already used in this dictionary (at line %d).)*", key, (*first)->start_line), pair.key);
			} else {
				seen.insert(key, pair.value);
			}
		}
	}
	DataType type = DataType::make_builtin(Variant::DICTIONARY, DataType::ANNOTATED_EXPLICIT);
	type.is_constant = true;
	p_dictionary->set_datatype(type);
}

// -- preload and lambdas ------------------------------------------------------------

void VNScriptAnalyzer::reduce_preload(P::PreloadNode *p_preload) {
	if (p_preload->path == nullptr) {
		return;
	}
	reduce_expression(p_preload->path);
	if (!p_preload->path->is_constant) {
		push_error(R"*(Preloaded path must be a constant string.)*", p_preload->path);
		return;
	}
	Ref<Resource> resource;
	if (p_preload->path->reduced_value.get_type() != Variant::STRING) {
		push_error(R"*(Preloaded path must be a constant string.)*", p_preload->path);
	} else {
		String path = p_preload->path->reduced_value;
		const bool absolute = path.begins_with("/") || path.begins_with("\\") || path.contains(":/") || path.contains(":\\");
		if (!absolute) {
			path = parser->script_path.get_base_dir().path_join(path);
		}
		p_preload->resolved_path = path.simplify_path();
		const String &resolved = p_preload->resolved_path;
		if (ResourceLoader::exists(resolved)) {
			if (ResourceLoader::get_resource_type(resolved) == "VNScript") {
				Error err = OK;
				Ref<VNScript> script = load_dependency_shallow_script(resolved, err);
				resource = script;
				if (err != OK) {
					push_error(vformat(R"*(Could not preload resource script "%s".)*", resolved), p_preload->path);
				}
			} else {
				Error err = OK;
				resource = ResourceLoader::load(resolved, "", ResourceFormatLoader::CACHE_MODE_REUSE, &err);
				if (err == ERR_BUSY) {
					resource = ResourceLoader::ensure_resource_ref_override_for_outer_load(resolved, "");
				}
				if (resource.is_null()) {
					push_error(vformat(R"*(Could not preload resource file "%s".)*", resolved), p_preload->path);
				}
			}
		} else if (FileAccess::file_exists(resolved)) {
			push_error(vformat(R"*(Preload file "%s" has no resource loaders (unrecognized file extension).)*", resolved), p_preload->path);
		} else {
			push_error(vformat(R"*(Preload file "%s" does not exist.)*", resolved), p_preload->path);
		}
	}
	p_preload->resource = resource;
	p_preload->is_constant = true;
	p_preload->reduced_value = Variant(resource.ptr());
	const DataType type = type_from_variant(p_preload->reduced_value, p_preload);
	p_preload->set_datatype(type);
	if (type.class_type != nullptr) {
		get_external_parser_for_class(type.class_type, parser->current_class, "Trying to resolve preload", p_preload);
	}
}

void VNScriptAnalyzer::reduce_lambda(P::LambdaNode *p_lambda) {
	p_lambda->set_datatype(DataType::make_builtin(Variant::CALLABLE, DataType::ANNOTATED_INFERRED));
	if (p_lambda->function == nullptr) {
		return;
	}
	P::LambdaNode *previous_lambda = current_lambda;
	current_lambda = p_lambda;
	resolve_function_signature(p_lambda->function, p_lambda, true);
	current_lambda = previous_lambda;
	pending_body_resolution_lambdas.push_back(p_lambda);
}
