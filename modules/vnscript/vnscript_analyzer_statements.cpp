// The analyzer's statements and declarations: suites, control statements,
// match patterns, returns, declared types and the expected types pushed into
// literals and constants.

#include "modules/vnscript/vnscript_analyzer.h"

#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"

typedef VNScriptAnalyzer::DataType DataType;
typedef VNScriptParser P;
typedef VNScriptParserClassNode ClassNode;

static DataType void_type() {
	DataType type = DataType::make_builtin(Variant::NIL, DataType::ANNOTATED_EXPLICIT);
	type.is_constant = true;
	return type;
}

static bool is_void(const DataType &p_type) {
	return p_type.kind == DataType::BUILTIN && p_type.builtin_type == Variant::NIL;
}

// -- dispatch -----------------------------------------------------------------------

void VNScriptAnalyzer::resolve_node(P::Node *p_node, bool p_is_root) {
	ERR_FAIL_NULL_MSG(p_node, "Trying to resolve type of a null node.");
	switch (p_node->type) {
	case P::Node::NONE:
		break;
	case P::Node::ANNOTATION:
		resolve_annotation(static_cast<P::AnnotationNode *>(p_node));
		break;
	case P::Node::ASSERT: {
		P::AssertNode *assert_node = static_cast<P::AssertNode *>(p_node);
		reduce_expression(assert_node->condition);
		if (assert_node->message != nullptr) {
			reduce_expression(assert_node->message);
			const DataType message_type = assert_node->message->get_datatype();
			if (!message_type.has_no_type() && (message_type.kind != DataType::BUILTIN || message_type.builtin_type != Variant::STRING)) {
				push_error(R"*(Expected string for assert error message.)*", assert_node->message);
			}
		}
		if (assert_node->condition != nullptr) {
			assert_node->set_datatype(assert_node->condition->get_datatype());
		}
	} break;
	case P::Node::BREAK:
	case P::Node::BREAKPOINT:
	case P::Node::CONTINUE:
	case P::Node::ENUM:
	case P::Node::FUNCTION:
	case P::Node::PASS:
	case P::Node::SIGNAL:
		break;
	case P::Node::CLASS: {
		ClassNode *class_node = static_cast<ClassNode *>(p_node);
		if (resolve_class_inheritance(class_node, true) != OK) {
			break;
		}
		resolve_class_interface(class_node, nullptr, true);
		resolve_class_body(class_node, nullptr, true);
	} break;
	case P::Node::CONSTANT:
		resolve_assignable(static_cast<P::AssignableNode *>(p_node), "constant");
		break;
	case P::Node::VARIABLE:
		resolve_assignable(static_cast<P::AssignableNode *>(p_node), "variable");
		break;
	case P::Node::PARAMETER:
		resolve_assignable(static_cast<P::AssignableNode *>(p_node), "parameter");
		break;
	case P::Node::FOR:
		resolve_for(static_cast<P::ForNode *>(p_node));
		break;
	case P::Node::IF: {
		P::IfNode *if_node = static_cast<P::IfNode *>(p_node);
		reduce_expression(if_node->condition);
		resolve_suite(if_node->true_block);
		if_node->set_datatype(if_node->true_block->get_datatype());
		if (if_node->false_block != nullptr) {
			resolve_suite(if_node->false_block);
		}
	} break;
	case P::Node::MATCH: {
		P::MatchNode *match = static_cast<P::MatchNode *>(p_node);
		reduce_expression(match->test);
		for (P::MatchBranchNode *branch : match->branches) {
			resolve_match_branch(branch, match->test);
		}
	} break;
	case P::Node::MATCH_BRANCH:
		resolve_match_branch(static_cast<P::MatchBranchNode *>(p_node), nullptr);
		break;
	case P::Node::PATTERN:
		resolve_match_pattern(static_cast<P::PatternNode *>(p_node), nullptr);
		break;
	case P::Node::RETURN:
		resolve_return(static_cast<P::ReturnNode *>(p_node));
		break;
	case P::Node::SUITE:
		resolve_suite(static_cast<P::SuiteNode *>(p_node));
		break;
	case P::Node::TYPE:
		resolve_type_specifier(static_cast<P::TypeNode *>(p_node));
		break;
	case P::Node::WHILE: {
		P::WhileNode *while_node = static_cast<P::WhileNode *>(p_node);
		resolve_node(while_node->condition, false);
		resolve_suite(while_node->loop);
		while_node->set_datatype(while_node->loop->get_datatype());
	} break;
	default:
		if (p_node->is_expression()) {
			reduce_expression(static_cast<P::ExpressionNode *>(p_node), p_is_root);
		}
		break;
	}
}

void VNScriptAnalyzer::resolve_suite(P::SuiteNode *p_suite, bool p_is_root) {
	if (p_suite == nullptr) {
		return;
	}
	for (P::Node *statement : p_suite->statements) {
		for (P::AnnotationNode *annotation : statement->annotations) {
			resolve_annotation(annotation);
			if (!annotation->is_applied) {
				annotation->apply(parser, statement, nullptr);
			}
		}
		resolve_node(statement, p_is_root);
		resolve_pending_lambda_bodies();
		update_suite_type(p_suite, statement);
	}
}

void VNScriptAnalyzer::update_suite_type(P::Node *p_suite, P::Node *p_statement) {
	switch (p_statement->type) {
	case P::Node::FOR:
	case P::Node::IF:
	case P::Node::MATCH:
	case P::Node::PATTERN:
	case P::Node::RETURN:
	case P::Node::WHILE:
		break;
	default:
		return;
	}
	DataType suite_type = p_suite->get_datatype();
	const DataType statement_type = p_statement->get_datatype();
	if (suite_type.is_set() && !(suite_type == statement_type)) {
		suite_type = DataType::make_variant(DataType::UNDETECTED);
	} else {
		suite_type = statement_type;
		suite_type.type_source = DataType::INFERRED;
	}
	p_suite->set_datatype(suite_type);
}

// -- for ----------------------------------------------------------------------------

void VNScriptAnalyzer::resolve_for(P::ForNode *p_for) {
	DataType variable_type;
	DataType list_type;
	if (p_for->list != nullptr) {
		resolve_node(p_for->list, false);
		bool is_range = false;
		if (p_for->list->type == P::Node::CALL) {
			P::CallNode *call = static_cast<P::CallNode *>(p_for->list);
			if (call->callee != nullptr && call->callee->type == P::Node::IDENTIFIER && static_cast<P::IdentifierNode *>(call->callee)->name == StringName("range")) {
				is_range = true;
				if (call->arguments.is_empty()) {
					push_error(R"*(Invalid call for "range()" function. Expected at least 1 argument, none given.)*", call);
				} else if (call->arguments.size() > 3) {
					push_error(vformat(R"*(Invalid call for "range()" function. Expected at most 3 arguments, %d given.)*", call->arguments.size()), call);
				}
				variable_type = DataType::make_builtin(Variant::INT, DataType::ANNOTATED_INFERRED);
				list_type = call->get_datatype();
			}
		}
		if (!is_range) {
			list_type = p_for->list->get_datatype();
			if (list_type.is_variant()) {
				variable_type = DataType::make_variant(DataType::UNDETECTED);
			} else if (list_type.has_container_element_types()) {
				variable_type = list_type.get_container_element_types()[0];
				variable_type.type_source = list_type.type_source;
			} else if (list_type.kind == DataType::BUILTIN && VNScriptParser::packed_element_type(list_type.builtin_type) != Variant::NIL) {
				variable_type = DataType::make_builtin(VNScriptParser::packed_element_type(list_type.builtin_type), list_type.type_source);
			} else {
				switch (list_type.builtin_type) {
				case Variant::INT:
				case Variant::FLOAT:
				case Variant::STRING:
					variable_type = DataType::make_builtin(list_type.builtin_type, list_type.type_source);
					break;
				case Variant::VECTOR2:
				case Variant::VECTOR3:
					variable_type = DataType::make_builtin(Variant::FLOAT, list_type.type_source);
					break;
				case Variant::VECTOR2I:
				case Variant::VECTOR3I:
					variable_type = DataType::make_builtin(Variant::INT, list_type.type_source);
					break;
				case Variant::OBJECT: {
					DataType return_type;
					List<DataType> par_types;
					int default_count = 0;
					uint32_t flags = METHOD_FLAG_NORMAL;
					if (get_function_signature(p_for->list, false, list_type, StringName("_iter_get"), return_type, par_types, default_count, flags)) {
						variable_type = return_type;
						variable_type.type_source = list_type.type_source;
					} else if (!list_type.is_hard_type()) {
						variable_type = DataType::make_variant(DataType::UNDETECTED);
					} else {
						push_error(vformat(R"*(Unable to iterate on object of type "%s".)*", list_type.to_string()), p_for->list);
					}
				} break;
				case Variant::DICTIONARY:
				case Variant::ARRAY:
					variable_type = DataType::make_variant(DataType::UNDETECTED);
					break;
				default:
					if (!list_type.is_hard_type()) {
						variable_type = DataType::make_variant(DataType::UNDETECTED);
					} else {
						push_error(vformat(R"*(Unable to iterate on value of type "%s".)*", list_type.to_string()), p_for->list);
					}
					break;
				}
			}
		}
	}
	if (p_for->variable != nullptr) {
		if (p_for->datatype_specifier != nullptr) {
			const DataType declared = type_from_metatype(resolve_type_specifier(p_for->datatype_specifier));
			if (!declared.is_variant()) {
				if (variable_type.is_variant() || !variable_type.is_hard_type()) {
					p_for->use_conversion_assign = true;
				} else if (!check_type_compatibility(declared, variable_type)) {
					if (check_type_compatibility(declared, variable_type, true)) {
						p_for->use_conversion_assign = true;
					} else if (check_type_compatibility(variable_type, declared)) {
						p_for->use_conversion_assign = true;
					} else {
						push_error(vformat(R"*(Unable to iterate on value of type "%s" with variable of type "%s".)*", list_type.to_string(), declared.to_string()), p_for->datatype_specifier);
					}
				}
				if (p_for->list != nullptr) {
					if (p_for->list->type == P::Node::DICTIONARY) {
						type_dictionary_literal(static_cast<P::DictionaryNode *>(p_for->list), declared, DataType::make_variant(DataType::INFERRED));
					} else if (p_for->list->type == P::Node::ARRAY) {
						type_array_literal(static_cast<P::ArrayNode *>(p_for->list), declared);
					}
				}
			}
			p_for->variable->set_datatype(declared);
		} else {
			p_for->variable->set_datatype(variable_type);
		}
	}
	resolve_suite(p_for->loop);
	if (p_for->loop != nullptr) {
		p_for->set_datatype(p_for->loop->get_datatype());
	}
}

// -- match --------------------------------------------------------------------------

void VNScriptAnalyzer::resolve_match_branch(P::MatchBranchNode *p_branch, P::ExpressionNode *p_test) {
	for (P::AnnotationNode *annotation : p_branch->annotations) {
		resolve_annotation(annotation);
		if (!annotation->is_applied) {
			annotation->apply(parser, p_branch, nullptr);
		}
	}
	for (P::PatternNode *pattern : p_branch->patterns) {
		resolve_match_pattern(pattern, p_test);
	}
	if (p_branch->guard_body != nullptr) {
		resolve_suite(p_branch->guard_body, false);
	}
	resolve_suite(p_branch->block);
	if (p_branch->block != nullptr) {
		p_branch->set_datatype(p_branch->block->get_datatype());
	}
}

void VNScriptAnalyzer::resolve_match_pattern(P::PatternNode *p_pattern, P::ExpressionNode *p_test) {
	if (p_pattern == nullptr) {
		return;
	}
	DataType result;
	switch (p_pattern->pattern_type) {
	case P::PatternNode::PT_LITERAL:
		if (p_pattern->literal != nullptr) {
			reduce_literal(p_pattern->literal);
			result = p_pattern->literal->get_datatype();
		}
		break;
	case P::PatternNode::PT_EXPRESSION:
		if (p_pattern->expression != nullptr) {
			P::ExpressionNode *expression = p_pattern->expression;
			reduce_expression(expression);
			result = expression->get_datatype();
			if (!expression->is_constant) {
				P::ExpressionNode *walk = expression;
				while (walk != nullptr && walk->type == P::Node::SUBSCRIPT) {
					P::SubscriptNode *subscript = static_cast<P::SubscriptNode *>(walk);
					if (!subscript->is_attribute) {
						break;
					}
					walk = subscript->base;
				}
				if (walk == nullptr || walk->type != P::Node::IDENTIFIER) {
					push_error(R"*(Expression in match pattern must be a constant expression, an identifier, or an attribute access ("A.B").)*", walk);
				}
			}
		}
		break;
	case P::PatternNode::PT_BIND:
		result = p_test != nullptr ? p_test->get_datatype() : DataType::make_variant(DataType::UNDETECTED);
		if (p_pattern->bind != nullptr) {
			p_pattern->bind->set_datatype(result);
		}
		break;
	case P::PatternNode::PT_ARRAY:
		for (P::PatternNode *element : p_pattern->array) {
			resolve_match_pattern(element, nullptr);
			update_suite_type(p_pattern, element);
		}
		result = p_pattern->get_datatype();
		break;
	case P::PatternNode::PT_DICTIONARY:
		for (const P::PatternNode::Pair &pair : p_pattern->dictionary) {
			if (pair.key != nullptr) {
				reduce_expression(pair.key);
				if (!pair.key->is_constant) {
					push_error(R"*(Expression in dictionary pattern key must be a constant.)*", pair.key);
				}
			}
			if (pair.value_pattern != nullptr) {
				resolve_match_pattern(pair.value_pattern, nullptr);
				update_suite_type(p_pattern, pair.value_pattern);
			}
		}
		result = p_pattern->get_datatype();
		break;
	case P::PatternNode::PT_REST:
	case P::PatternNode::PT_WILDCARD:
		result = DataType::make_variant(DataType::UNDETECTED);
		break;
	}
	p_pattern->set_datatype(result);
}

// -- return -------------------------------------------------------------------------

void VNScriptAnalyzer::resolve_return(P::ReturnNode *p_return) {
	DataType expected;
	P::FunctionNode *function = parser->current_function;
	if (function != nullptr) {
		expected = function->get_datatype();
	}
	DataType result;
	P::ExpressionNode *value = p_return->return_value;
	if (value != nullptr) {
		if (expected.is_hard_type() && is_void(expected)) {
			if (value->type == P::Node::CALL) {
				if (!value->reduced) {
					value->reduced = true;
					reduce_call(static_cast<P::CallNode *>(value), false, true);
					if (value->get_datatype().kind == DataType::UNRESOLVED) {
						value->set_datatype(DataType::make_variant(DataType::UNDETECTED));
					}
				}
				p_return->void_return = true;
			} else {
				reduce_expression(value);
				p_return->void_return = true;
				push_error(R"*(A void function cannot return a value.)*", p_return);
			}
			result = void_type();
		} else {
			reduce_expression(value);
			if (function != nullptr && expected.has_container_element_types()) {
				type_literal_from_context(value, expected);
			}
			if (expected.is_hard_type() && value->is_constant) {
				convert_constant_to_type(value, expected, "return");
			}
			result = value->get_datatype();
		}
	} else {
		result = void_type();
	}
	if (function != nullptr && !expected.is_variant()) {
		if (result.is_hard_type() && !result.is_variant()) {
			if (!check_type_compatibility(expected, result, true) && !check_type_compatibility(result, expected)) {
				push_error(vformat(R"*(Cannot return value of type "%s" because the function return type is "%s".)*", result.to_string(), expected.to_string()), p_return);
			}
		} else if (!check_type_compatibility(expected, result, true) && value != nullptr) {
			weaken_declaration_type(value);
		}
	}
	p_return->set_datatype(result);
}

// -- declarations -------------------------------------------------------------------

void VNScriptAnalyzer::type_literal_from_context(P::ExpressionNode *p_value, const DataType &p_context) {
	if (p_value == nullptr || !p_context.has_container_element_types()) {
		return;
	}
	if (p_value->type == P::Node::ARRAY) {
		type_array_literal(static_cast<P::ArrayNode *>(p_value), p_context.get_container_element_types()[0]);
	} else if (p_value->type == P::Node::DICTIONARY) {
		const DataType key = p_context.get_container_element_type(0);
		const DataType value = p_context.get_container_element_types().size() > 1 ? p_context.get_container_element_types()[1] : DataType::make_variant(DataType::INFERRED);
		type_dictionary_literal(static_cast<P::DictionaryNode *>(p_value), key, value);
	}
}

void VNScriptAnalyzer::resolve_assignable(P::AssignableNode *p_assignable, const char *p_kind) {
	DataType declared = DataType::make_variant(DataType::UNDETECTED);
	DataType specified;
	const bool has_specifier = p_assignable->datatype_specifier != nullptr;
	if (has_specifier) {
		specified = type_from_metatype(resolve_type_specifier(p_assignable->datatype_specifier));
		declared = specified;
	}
	const bool is_constant = p_assignable->type == P::Node::CONSTANT;
	const StringName name = p_assignable->identifier != nullptr ? p_assignable->identifier->name : StringName();
	P::ExpressionNode *initializer = p_assignable->initializer;
	if (initializer != nullptr) {
		reduce_expression(initializer);
		if (has_specifier) {
			type_literal_from_context(initializer, specified);
		}
		if (is_constant && !initializer->is_constant) {
			bool valid = false;
			const Variant value = fold_constant_value(initializer, valid);
			if (valid) {
				initializer->is_constant = true;
				initializer->reduced_value = value;
			} else {
				push_error(vformat(R"*(Assigned value for %s "%s" isn't a constant expression.)*", p_kind, name), initializer);
			}
		}
		if (has_specifier && initializer->is_constant) {
			convert_constant_to_type(initializer, specified, "assign");
		}
		const DataType initializer_type = initializer->get_datatype();
		if (p_assignable->infer_datatype) {
			if (!initializer_type.is_set() || !initializer_type.is_hard_type()) {
				push_error(vformat(R"*(Cannot infer the type of "%s" %s because the value doesn't have a set type.)*", name, p_kind), initializer);
			} else if (is_void(initializer_type) && !is_constant) {
				push_error(vformat(R"*(Cannot infer the type of "%s" %s because the value is "null".)*", name, p_kind), initializer);
			}
		} else if (!initializer_type.is_set()) {
			push_error(vformat(R"*(Could not resolve type for %s "%s".)*", p_kind, name), initializer);
		}
		if (!has_specifier) {
			declared = initializer_type;
			if (!declared.is_set() || (declared.is_hard_type() && is_void(declared) && !is_constant)) {
				declared = DataType::make_variant(DataType::UNDETECTED);
			}
			declared.type_source = (p_assignable->infer_datatype || is_constant) ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
		} else if (!specified.is_variant()) {
			if (initializer_type.is_variant()) {
				p_assignable->use_conversion_assign = true;
			} else if (!initializer_type.is_hard_type()) {
				p_assignable->use_conversion_assign = true;
				if (!check_type_compatibility(specified, initializer_type, true)) {
					weaken_declaration_type(initializer);
				}
			} else if (!check_type_compatibility(specified, initializer_type, true)) {
				if (!is_constant && check_type_compatibility(initializer_type, specified)) {
					p_assignable->use_conversion_assign = true;
				} else {
					push_error(vformat(R"*(Cannot assign a value of type %s to %s "%s" with specified type %s.)*", initializer_type.to_string(), p_kind, name, specified.to_string()), initializer);
				}
			}
		}
	}
	declared.is_constant = is_constant;
	p_assignable->set_datatype(declared);
}

void VNScriptAnalyzer::type_array_literal(P::ArrayNode *p_array, const DataType &p_element_type) {
	// Nested typing is not propagated: the element type stands alone.
	DataType element_type = p_element_type;
	if (element_type.has_container_element_types()) {
		DataType plain;
		plain.kind = element_type.kind;
		plain.type_source = element_type.type_source;
		plain.builtin_type = element_type.builtin_type;
		plain.native_type = element_type.native_type;
		plain.enum_type = element_type.enum_type;
		plain.class_type = element_type.class_type;
		plain.set_script_type(element_type.get_script_type());
		plain.set_script_path(element_type.get_script_path());
		element_type = plain;
	}
	for (P::ExpressionNode *element : p_array->elements) {
		if (element == nullptr) {
			continue;
		}
		if (element->is_constant) {
			convert_constant_to_type(element, element_type, "include");
		}
		const DataType type = element->get_datatype();
		if (type.is_hard_type() && !type.is_variant() && !check_type_compatibility(element_type, type, true) && !check_type_compatibility(type, element_type)) {
			push_error(vformat(R"*(Cannot have an element of type "%s" in an array of type "Array[%s]".)*", type.to_string(), element_type.to_string()), element);
			return;
		}
	}
	DataType array_type = p_array->get_datatype();
	array_type.set_container_element_type(0, element_type);
	p_array->set_datatype(array_type);
}

void VNScriptAnalyzer::type_dictionary_literal(P::DictionaryNode *p_dictionary, const DataType &p_key_type, const DataType &p_value_type) {
	for (const P::DictionaryNode::Pair &pair : p_dictionary->elements) {
		if (pair.key != nullptr) {
			if (pair.key->is_constant) {
				convert_constant_to_type(pair.key, p_key_type, "include");
			}
			const DataType type = pair.key->get_datatype();
			if (type.is_hard_type() && !type.is_variant() && !check_type_compatibility(p_key_type, type, true) && !check_type_compatibility(type, p_key_type)) {
				push_error(vformat(R"*(Cannot have a key of type "%s" in a dictionary of type "Dictionary[%s, %s]".)*", type.to_string(), p_key_type.to_string(), p_value_type.to_string()), pair.key);
				return;
			}
		}
		if (pair.value != nullptr) {
			if (pair.value->is_constant) {
				convert_constant_to_type(pair.value, p_value_type, "include");
			}
			const DataType type = pair.value->get_datatype();
			if (type.is_hard_type() && !type.is_variant() && !check_type_compatibility(p_value_type, type, true) && !check_type_compatibility(type, p_value_type)) {
				push_error(vformat(R"*(Cannot have a value of type "%s" in a dictionary of type "Dictionary[%s, %s]".)*", type.to_string(), p_key_type.to_string(), p_value_type.to_string()), pair.value);
				return;
			}
		}
	}
	DataType dictionary_type = p_dictionary->get_datatype();
	dictionary_type.set_container_element_type(0, p_key_type);
	dictionary_type.set_container_element_type(1, p_value_type);
	p_dictionary->set_datatype(dictionary_type);
}

void VNScriptAnalyzer::convert_constant_to_type(P::ExpressionNode *p_expression, const DataType &p_type, const char *p_usage, bool p_is_cast) {
	const DataType expression_type = p_expression->get_datatype();
	if (expression_type == p_type || (p_type.kind != DataType::BUILTIN && p_type.kind != DataType::ENUM)) {
		return;
	}
	const bool enum_cast = p_is_cast && p_type.kind == DataType::ENUM && !p_type.is_meta_type && expression_type.builtin_type == Variant::INT;
	if (!enum_cast && expression_type.is_set() && !check_type_compatibility(p_type, expression_type, true)) {
		push_error(vformat(R"*(Cannot %s a value of type "%s" as "%s".)*", p_usage, expression_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	const DataType value_type = type_from_variant(p_expression->reduced_value, p_expression);
	if (expression_type.is_variant() && !enum_cast && value_type.is_set() && !check_type_compatibility(p_type, value_type, true)) {
		push_error(vformat(R"*(Cannot %s a value of type "%s" as "%s".)*", p_usage, value_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	if (value_type.builtin_type == p_type.builtin_type) {
		p_expression->set_datatype(p_type);
		return;
	}
	Callable::CallError call_error;
	const Variant *args[] = {&p_expression->reduced_value};
	Variant converted;
	Variant::construct(p_type.builtin_type, converted, args, 1, call_error);
	if (call_error.error != Callable::CallError::CALL_OK) {
		push_error(vformat(R"*(Failed to convert a value of type "%s" to "%s".)*", value_type.to_string(), p_type.to_string()), p_expression);
		return;
	}
	p_expression->reduced_value = converted;
	p_expression->set_datatype(p_type);
}

Variant VNScriptAnalyzer::fold_constant_value(P::ExpressionNode *p_expression, bool &r_valid) {
	r_valid = false;
	if (p_expression == nullptr) {
		return Variant();
	}
	if (p_expression->is_constant) {
		r_valid = true;
		return p_expression->reduced_value;
	}
	switch (p_expression->type) {
	case P::Node::ARRAY: {
		P::ArrayNode *array_node = static_cast<P::ArrayNode *>(p_expression);
		Array array;
		const DataType type = array_node->get_datatype();
		if (type.has_container_element_types()) {
			const DataType element = type.get_container_element_types()[0];
			if (!element.is_variant()) {
				Variant script = element.get_script_type();
				if (element.kind == DataType::CLASS && element.get_script_type().is_null()) {
					Error err = OK;
					Ref<VNScript> shallow = load_dependency_shallow_script(element.get_script_path(), err);
					if (err != OK) {
						push_error(vformat(R"*(Error while getting cache for script "%s".)*", element.get_script_path()), nullptr);
						script = Variant();
						return Variant();
					}
					script = shallow;
				}
				array.set_typed(element.builtin_type, element.builtin_type == Variant::OBJECT ? element.native_type : StringName(), script);
			}
		}
		for (P::ExpressionNode *element : array_node->elements) {
			bool valid = false;
			const Variant value = fold_constant_value(element, valid);
			if (!valid) {
				return Variant();
			}
			array.push_back(value);
		}
		array.make_read_only();
		r_valid = true;
		return array;
	}
	case P::Node::CALL:
		return constant_container_call_value(static_cast<P::CallNode *>(p_expression), r_valid);
	case P::Node::DICTIONARY:
		return constant_dictionary_value(static_cast<P::DictionaryNode *>(p_expression), r_valid);
	case P::Node::SUBSCRIPT: {
		P::SubscriptNode *subscript = static_cast<P::SubscriptNode *>(p_expression);
		if (subscript->base == nullptr) {
			return Variant();
		}
		bool valid = false;
		const Variant base = fold_constant_value(subscript->base, valid);
		if (!valid) {
			return Variant();
		}
		if (subscript->is_attribute) {
			if (subscript->attribute == nullptr) {
				return Variant();
			}
			const Variant value = base.get_named(subscript->attribute->name, r_valid);
			return value;
		}
		const Variant index = fold_constant_value(subscript->index, valid);
		if (!valid) {
			return Variant();
		}
		return base.get(index, &r_valid);
	}
	default:
		return Variant();
	}
}

void VNScriptAnalyzer::weaken_declaration_type(P::ExpressionNode *p_expression) {
	P::IdentifierNode *identifier = nullptr;
	if (p_expression->type == P::Node::IDENTIFIER) {
		identifier = static_cast<P::IdentifierNode *>(p_expression);
	} else if (p_expression->type == P::Node::SUBSCRIPT) {
		P::SubscriptNode *subscript = static_cast<P::SubscriptNode *>(p_expression);
		if (subscript->is_attribute) {
			identifier = subscript->attribute;
		}
	}
	if (identifier == nullptr || identifier->source_node == nullptr) {
		return;
	}
	switch (identifier->source) {
	case P::IdentifierNode::FUNCTION_PARAMETER:
	case P::IdentifierNode::LOCAL_VARIABLE:
	case P::IdentifierNode::LOCAL_ITERATOR:
	case P::IdentifierNode::MEMBER_VARIABLE:
		identifier->source_node->set_datatype(DataType::make_variant(DataType::UNDETECTED));
		break;
	default:
		break;
	}
}
