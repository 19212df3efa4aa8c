// The expression parser: one precedence-climbing driver over a table with a
// row per token kind, and the prefix and infix rules it calls.

#include "modules/vnscript/vnscript_parser.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

typedef VNScriptParser P;
typedef VNScriptTokenizer::Token T;

const P::ParseRule *VNScriptParser::get_rule(Token::Type p_token_type) {
	static const ParseRule rules[] = {
	    {nullptr, nullptr, PREC_NONE},                                                    // EMPTY
	    {nullptr, nullptr, PREC_NONE},                                                    // ANNOTATION
	    {&P::parse_identifier, nullptr, PREC_NONE},                                       // IDENTIFIER
	    {&P::parse_literal, nullptr, PREC_NONE},                                          // LITERAL
	    {nullptr, &P::parse_binary_operator, PREC_COMPARISON},                            // <
	    {nullptr, &P::parse_binary_operator, PREC_COMPARISON},                            // <=
	    {nullptr, &P::parse_binary_operator, PREC_COMPARISON},                            // >
	    {nullptr, &P::parse_binary_operator, PREC_COMPARISON},                            // >=
	    {nullptr, &P::parse_binary_operator, PREC_COMPARISON},                            // ==
	    {nullptr, &P::parse_binary_operator, PREC_COMPARISON},                            // !=
	    {nullptr, &P::parse_binary_operator, PREC_LOGIC_AND},                             // and
	    {nullptr, &P::parse_binary_operator, PREC_LOGIC_OR},                              // or
	    {&P::parse_unary_operator, &P::parse_binary_not_in_operator, PREC_CONTENT_TEST},  // not
	    {nullptr, &P::parse_binary_operator, PREC_LOGIC_AND},                             // &&
	    {nullptr, &P::parse_binary_operator, PREC_LOGIC_OR},                              // ||
	    {&P::parse_unary_operator, nullptr, PREC_NONE},                                   // !
	    {nullptr, &P::parse_binary_operator, PREC_BIT_AND},                               // &
	    {nullptr, &P::parse_binary_operator, PREC_BIT_OR},                                // |
	    {&P::parse_unary_operator, nullptr, PREC_NONE},                                   // ~
	    {nullptr, &P::parse_binary_operator, PREC_BIT_XOR},                               // ^
	    {nullptr, &P::parse_binary_operator, PREC_BIT_SHIFT},                             // <<
	    {nullptr, &P::parse_binary_operator, PREC_BIT_SHIFT},                             // >>
	    {&P::parse_unary_operator, &P::parse_binary_operator, PREC_ADDITION_SUBTRACTION}, // +
	    {&P::parse_unary_operator, &P::parse_binary_operator, PREC_ADDITION_SUBTRACTION}, // -
	    {nullptr, &P::parse_binary_operator, PREC_FACTOR},                                // *
	    {nullptr, &P::parse_binary_operator, PREC_POWER},                                 // **
	    {nullptr, &P::parse_binary_operator, PREC_FACTOR},                                // /
	    {&P::parse_get_node, &P::parse_binary_operator, PREC_FACTOR},                     // %
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // =
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // +=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // -=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // *=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // **=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // /=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // %=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // <<=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // >>=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // &=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // |=
	    {nullptr, &P::parse_assignment, PREC_ASSIGNMENT},                                 // ^=
	    {nullptr, &P::parse_ternary_operator, PREC_TERNARY},                              // if
	    {nullptr, nullptr, PREC_NONE},                                                    // elif
	    {nullptr, nullptr, PREC_NONE},                                                    // else
	    {nullptr, nullptr, PREC_NONE},                                                    // for
	    {nullptr, nullptr, PREC_NONE},                                                    // while
	    {nullptr, nullptr, PREC_NONE},                                                    // break
	    {nullptr, nullptr, PREC_NONE},                                                    // continue
	    {nullptr, nullptr, PREC_NONE},                                                    // pass
	    {nullptr, nullptr, PREC_NONE},                                                    // return
	    {nullptr, nullptr, PREC_NONE},                                                    // match
	    {nullptr, nullptr, PREC_NONE},                                                    // when
	    {nullptr, &P::parse_cast, PREC_CAST},                                             // as
	    {nullptr, nullptr, PREC_NONE},                                                    // assert
	    {&P::parse_await, nullptr, PREC_NONE},                                            // await
	    {nullptr, nullptr, PREC_NONE},                                                    // breakpoint
	    {nullptr, nullptr, PREC_NONE},                                                    // class
	    {nullptr, nullptr, PREC_NONE},                                                    // class_name
	    {nullptr, nullptr, PREC_NONE},                                                    // const
	    {nullptr, nullptr, PREC_NONE},                                                    // enum
	    {nullptr, nullptr, PREC_NONE},                                                    // extends
	    {&P::parse_lambda, nullptr, PREC_NONE},                                           // func
	    {nullptr, &P::parse_binary_operator, PREC_CONTENT_TEST},                          // in
	    {nullptr, &P::parse_type_test, PREC_TYPE_TEST},                                   // is
	    {nullptr, nullptr, PREC_NONE},                                                    // namespace
	    {&P::parse_preload, nullptr, PREC_NONE},                                          // preload
	    {&P::parse_self, nullptr, PREC_NONE},                                             // self
	    {nullptr, nullptr, PREC_NONE},                                                    // signal
	    {nullptr, nullptr, PREC_NONE},                                                    // static
	    {&P::parse_call, nullptr, PREC_NONE},                                             // super
	    {nullptr, nullptr, PREC_NONE},                                                    // trait
	    {nullptr, nullptr, PREC_NONE},                                                    // var
	    {nullptr, nullptr, PREC_NONE},                                                    // void
	    {&P::parse_yield, nullptr, PREC_NONE},                                            // yield
	    {&P::parse_array, &P::parse_subscript, PREC_SUBSCRIPT},                           // [
	    {nullptr, nullptr, PREC_NONE},                                                    // ]
	    {&P::parse_dictionary, nullptr, PREC_NONE},                                       // {
	    {nullptr, nullptr, PREC_NONE},                                                    // }
	    {&P::parse_grouping, &P::parse_call, PREC_CALL},                                  // (
	    {nullptr, nullptr, PREC_NONE},                                                    // )
	    {nullptr, nullptr, PREC_NONE},                                                    // ,
	    {nullptr, nullptr, PREC_NONE},                                                    // ;
	    {nullptr, &P::parse_attribute, PREC_ATTRIBUTE},                                   // .
	    {nullptr, nullptr, PREC_NONE},                                                    // ..
	    {nullptr, nullptr, PREC_NONE},                                                    // ...
	    {nullptr, nullptr, PREC_NONE},                                                    // :
	    {&P::parse_get_node, nullptr, PREC_NONE},                                         // $
	    {nullptr, nullptr, PREC_NONE},                                                    // ->
	    {nullptr, nullptr, PREC_NONE},                                                    // _
	    {nullptr, nullptr, PREC_NONE},                                                    // NEWLINE
	    {nullptr, nullptr, PREC_NONE},                                                    // INDENT
	    {nullptr, nullptr, PREC_NONE},                                                    // DEDENT
	    {nullptr, nullptr, PREC_NONE},                                                    // PI (read as an identifier)
	    {nullptr, nullptr, PREC_NONE},                                                    // TAU
	    {nullptr, nullptr, PREC_NONE},                                                    // INF
	    {nullptr, nullptr, PREC_NONE},                                                    // NAN
	    {nullptr, nullptr, PREC_NONE},                                                    // VCS conflict marker
	    {nullptr, nullptr, PREC_NONE},                                                    // `
	    {nullptr, &P::parse_invalid_token, PREC_CAST},                                    // ?
	    {nullptr, nullptr, PREC_NONE},                                                    // ERROR
	    {nullptr, nullptr, PREC_NONE},                                                    // END_OF_FILE
	};
	static_assert(std::size(rules) == T::TK_MAX, "one parse rule per token kind");
	ERR_FAIL_INDEX_V(p_token_type, T::TK_MAX, &rules[0]);
	return &rules[p_token_type];
}

P::ExpressionNode *VNScriptParser::parse_expression(bool p_can_assign, bool p_stop_on_assign) {
	return parse_precedence(PREC_ASSIGNMENT, p_can_assign, p_stop_on_assign);
}

P::ExpressionNode *VNScriptParser::parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign) {
	if (!enter_nesting()) {
		leave_nesting();
		return nullptr;
	}
	const bool opens_bracket = current.type == T::PUNCT_BRACKET_OPEN || current.type == T::PUNCT_BRACE_OPEN || current.type == T::PUNCT_PAREN_OPEN;

	Token::Type token_type = current.type;
	if (current.is_identifier_like()) {
		token_type = T::IDENTIFIER;
	}
	ParseFunction prefix_rule = get_rule(token_type)->prefix;
	if (prefix_rule == nullptr) {
		leave_nesting();
		return nullptr;
	}
	if (opens_bracket) {
		// The rule that consumes the bracket pops this.
		push_multiline(true);
	}

	advance();
	ExpressionNode *previous_operand = (this->*prefix_rule)(nullptr, p_can_assign);

	while (previous_operand != nullptr && p_precedence <= get_rule(current.type)->precedence && !lambda_ended) {
		if (p_stop_on_assign && current.type == T::OP_ASSIGN) {
			break;
		}
		const Token::Type infix_type = current.type;
		if (infix_type == T::PUNCT_BRACKET_OPEN || infix_type == T::PUNCT_PAREN_OPEN) {
			push_multiline(true);
		}
		advance();
		ParseFunction infix_rule = get_rule(infix_type)->infix;
		previous_operand = (this->*infix_rule)(previous_operand, p_can_assign);
	}

	leave_nesting();
	return previous_operand;
}

P::ExpressionNode *VNScriptParser::parse_identifier(ExpressionNode *, bool) {
	return parse_identifier();
}

P::IdentifierNode *VNScriptParser::parse_identifier() {
	ERR_FAIL_COND_V_MSG(!previous.is_identifier_like(), nullptr, "Parser bug: parsing identifier node without identifier token.");
	IdentifierNode *identifier = alloc_node<IdentifierNode>();
	complete_extents(identifier);
	identifier->name = previous.literal;
	if (identifier->name == StringName()) {
		print_line("Empty identifier found.");
	}
	identifier->suite = current_suite;

	if (current_suite != nullptr && current_suite->has_local(identifier->name)) {
		const SuiteNode::Local &declaration = current_suite->get_local(identifier->name);
		identifier->source_function = declaration.source_function;
		switch (declaration.type) {
		case SuiteNode::Local::CONSTANT:
			identifier->source = IdentifierNode::LOCAL_CONSTANT;
			identifier->source_node = declaration.node;
			static_cast<ConstantNode *>(declaration.node)->usages++;
			break;
		case SuiteNode::Local::VARIABLE:
			identifier->source = IdentifierNode::LOCAL_VARIABLE;
			identifier->source_node = declaration.node;
			static_cast<VariableNode *>(declaration.node)->usages++;
			break;
		case SuiteNode::Local::PARAMETER:
			identifier->source = IdentifierNode::FUNCTION_PARAMETER;
			identifier->source_node = declaration.node;
			static_cast<ParameterNode *>(declaration.node)->usages++;
			break;
		case SuiteNode::Local::FOR_VARIABLE:
			identifier->source = IdentifierNode::LOCAL_ITERATOR;
			identifier->source_node = declaration.node;
			static_cast<IdentifierNode *>(declaration.node)->usages++;
			break;
		case SuiteNode::Local::PATTERN_BIND:
			identifier->source = IdentifierNode::LOCAL_BIND;
			identifier->source_node = declaration.node;
			static_cast<IdentifierNode *>(declaration.node)->usages++;
			break;
		case SuiteNode::Local::UNDEFINED:
			ERR_FAIL_V_MSG(nullptr, "Undefined local found.");
		}
	}
	return identifier;
}

P::ExpressionNode *VNScriptParser::parse_literal(ExpressionNode *, bool) {
	return parse_literal();
}

P::LiteralNode *VNScriptParser::parse_literal() {
	if (previous.type != T::LITERAL) {
		push_error("Parser bug: parsing literal node without literal token.");
		ERR_FAIL_V_MSG(nullptr, "Parser bug: parsing literal node without literal token.");
	}
	LiteralNode *literal = alloc_node<LiteralNode>();
	literal->value = previous.literal;
	complete_extents(literal);
	return literal;
}

P::ExpressionNode *VNScriptParser::parse_self(ExpressionNode *, bool) {
	if (current_function && current_function->is_static) {
		push_error(R"(Cannot use "self" inside a static function.)");
	}
	SelfNode *self = alloc_node<SelfNode>();
	complete_extents(self);
	self->current_class = current_class;
	return self;
}

P::ExpressionNode *VNScriptParser::parse_builtin_constant(ExpressionNode *, bool) {
	return parse_identifier();
}

P::ExpressionNode *VNScriptParser::parse_unary_operator(ExpressionNode *, bool) {
	const Token::Type op_type = previous.type;
	UnaryOpNode *operation = alloc_node<UnaryOpNode>();

	switch (op_type) {
	case T::OP_MINUS:
		operation->operation = UnaryOpNode::OP_NEGATIVE;
		operation->variant_op = Variant::OP_NEGATE;
		operation->operand = parse_precedence(PREC_SIGN, false);
		if (operation->operand == nullptr) {
			push_error(R"(Expected expression after "-" operator.)");
		}
		break;
	case T::OP_PLUS:
		operation->operation = UnaryOpNode::OP_POSITIVE;
		operation->variant_op = Variant::OP_POSITIVE;
		operation->operand = parse_precedence(PREC_SIGN, false);
		if (operation->operand == nullptr) {
			push_error(R"(Expected expression after "+" operator.)");
		}
		break;
	case T::OP_TILDE:
		operation->operation = UnaryOpNode::OP_COMPLEMENT;
		operation->variant_op = Variant::OP_BIT_NEGATE;
		operation->operand = parse_precedence(PREC_BIT_NOT, false);
		if (operation->operand == nullptr) {
			push_error(R"(Expected expression after "~" operator.)");
		}
		break;
	case T::KW_NOT:
	case T::OP_BANG:
		operation->operation = UnaryOpNode::OP_LOGIC_NOT;
		operation->variant_op = Variant::OP_NOT;
		operation->operand = parse_precedence(PREC_LOGIC_NOT, false);
		if (operation->operand == nullptr) {
			push_error(vformat(R"(Expected expression after "%s" operator.)", op_type == T::KW_NOT ? "not" : "!"));
		}
		break;
	default:
		complete_extents(operation);
		return nullptr;
	}
	complete_extents(operation);
	return operation;
}

P::ExpressionNode *VNScriptParser::parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign) {
	UnaryOpNode *operation = alloc_node<UnaryOpNode>();
	reset_extents(operation, p_previous_operand);
	consume(T::KW_IN, R"(Expected "in" after "not" in content-test operator.)");
	ExpressionNode *in_operation = parse_binary_operator(p_previous_operand, p_can_assign);
	operation->operation = UnaryOpNode::OP_LOGIC_NOT;
	operation->variant_op = Variant::OP_NOT;
	operation->operand = in_operation;
	complete_extents(operation);
	return operation;
}

P::ExpressionNode *VNScriptParser::parse_binary_operator(ExpressionNode *p_previous_operand, bool) {
	const Token op = previous;
	BinaryOpNode *operation = alloc_node<BinaryOpNode>();
	reset_extents(operation, p_previous_operand);

	Precedence precedence = Precedence(get_rule(op.type)->precedence + 1);
	operation->left_operand = p_previous_operand;
	operation->right_operand = parse_precedence(precedence, false);
	complete_extents(operation);

	if (operation->right_operand == nullptr) {
		push_error(vformat(R"(Expected expression after "%s" operator.)", op.get_name()));
	}

	struct BinaryEntry {
		T::Type token;
		BinaryOpNode::OpType operation;
		Variant::Operator variant_op;
	};
	static const BinaryEntry entries[] = {
	    {T::OP_PLUS, BinaryOpNode::OP_ADDITION, Variant::OP_ADD},
	    {T::OP_MINUS, BinaryOpNode::OP_SUBTRACTION, Variant::OP_SUBTRACT},
	    {T::OP_STAR, BinaryOpNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY},
	    {T::OP_SLASH, BinaryOpNode::OP_DIVISION, Variant::OP_DIVIDE},
	    {T::OP_PERCENT, BinaryOpNode::OP_MODULO, Variant::OP_MODULE},
	    {T::OP_STAR_STAR, BinaryOpNode::OP_POWER, Variant::OP_POWER},
	    {T::OP_SHIFT_LEFT, BinaryOpNode::OP_BIT_LEFT_SHIFT, Variant::OP_SHIFT_LEFT},
	    {T::OP_SHIFT_RIGHT, BinaryOpNode::OP_BIT_RIGHT_SHIFT, Variant::OP_SHIFT_RIGHT},
	    {T::OP_AMPERSAND, BinaryOpNode::OP_BIT_AND, Variant::OP_BIT_AND},
	    {T::OP_PIPE, BinaryOpNode::OP_BIT_OR, Variant::OP_BIT_OR},
	    {T::OP_CARET, BinaryOpNode::OP_BIT_XOR, Variant::OP_BIT_XOR},
	    {T::KW_AND, BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND},
	    {T::OP_AND_AND, BinaryOpNode::OP_LOGIC_AND, Variant::OP_AND},
	    {T::KW_OR, BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR},
	    {T::OP_OR_OR, BinaryOpNode::OP_LOGIC_OR, Variant::OP_OR},
	    {T::KW_IN, BinaryOpNode::OP_CONTENT_TEST, Variant::OP_IN},
	    {T::OP_EQUAL_EQUAL, BinaryOpNode::OP_COMP_EQUAL, Variant::OP_EQUAL},
	    {T::OP_NOT_EQUAL, BinaryOpNode::OP_COMP_NOT_EQUAL, Variant::OP_NOT_EQUAL},
	    {T::OP_LESS, BinaryOpNode::OP_COMP_LESS, Variant::OP_LESS},
	    {T::OP_LESS_EQUAL, BinaryOpNode::OP_COMP_LESS_EQUAL, Variant::OP_LESS_EQUAL},
	    {T::OP_GREATER, BinaryOpNode::OP_COMP_GREATER, Variant::OP_GREATER},
	    {T::OP_GREATER_EQUAL, BinaryOpNode::OP_COMP_GREATER_EQUAL, Variant::OP_GREATER_EQUAL},
	};
	for (const BinaryEntry &entry : entries) {
		if (entry.token == op.type) {
			operation->operation = entry.operation;
			operation->variant_op = entry.variant_op;
			return operation;
		}
	}
	return nullptr; // Only "not" without "in" arrives here.
}

P::ExpressionNode *VNScriptParser::parse_ternary_operator(ExpressionNode *p_previous_operand, bool) {
	TernaryOpNode *operation = alloc_node<TernaryOpNode>();
	reset_extents(operation, p_previous_operand);
	operation->true_expr = p_previous_operand;
	operation->condition = parse_precedence(PREC_TERNARY, false);
	if (operation->condition == nullptr) {
		push_error(R"(Expected expression as ternary condition after "if".)");
	}
	consume(T::KW_ELSE, R"(Expected "else" after ternary operator condition.)");
	operation->false_expr = parse_precedence(PREC_TERNARY, false);
	if (operation->false_expr == nullptr) {
		push_error(R"(Expected expression after "else".)");
	}
	complete_extents(operation);
	return operation;
}

P::ExpressionNode *VNScriptParser::parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign) {
	if (!p_can_assign) {
		push_error("Assignment is not allowed inside an expression.");
		return parse_expression(false);
	}
	if (p_previous_operand == nullptr) {
		return parse_expression(false);
	}
	if (p_previous_operand->type != Node::IDENTIFIER && p_previous_operand->type != Node::SUBSCRIPT) {
		push_error("Only identifier, attribute access, and subscription access can be used as assignment target.");
		return parse_expression(false);
	}

	AssignmentNode *assignment = alloc_node<AssignmentNode>();
	reset_extents(assignment, p_previous_operand);

	static const struct {
		AssignmentNode::Operation operation;
		Variant::Operator variant_op;
	} operations[] = {
	    {AssignmentNode::OP_NONE, Variant::OP_MAX},
	    {AssignmentNode::OP_ADDITION, Variant::OP_ADD},
	    {AssignmentNode::OP_SUBTRACTION, Variant::OP_SUBTRACT},
	    {AssignmentNode::OP_MULTIPLICATION, Variant::OP_MULTIPLY},
	    {AssignmentNode::OP_POWER, Variant::OP_POWER},
	    {AssignmentNode::OP_DIVISION, Variant::OP_DIVIDE},
	    {AssignmentNode::OP_MODULO, Variant::OP_MODULE},
	    {AssignmentNode::OP_BIT_SHIFT_LEFT, Variant::OP_SHIFT_LEFT},
	    {AssignmentNode::OP_BIT_SHIFT_RIGHT, Variant::OP_SHIFT_RIGHT},
	    {AssignmentNode::OP_BIT_AND, Variant::OP_BIT_AND},
	    {AssignmentNode::OP_BIT_OR, Variant::OP_BIT_OR},
	    {AssignmentNode::OP_BIT_XOR, Variant::OP_BIT_XOR},
	};
	const int index = int(previous.type) - int(T::OP_ASSIGN);
	ERR_FAIL_INDEX_V(index, int(std::size(operations)), nullptr);
	assignment->operation = operations[index].operation;
	assignment->variant_op = operations[index].variant_op;
	assignment->assignee = p_previous_operand;
	assignment->assigned_value = parse_expression(false);
	if (assignment->assigned_value == nullptr) {
		push_error(R"(Expected an expression after "=".)");
	}
	complete_extents(assignment);
	return assignment;
}

P::ExpressionNode *VNScriptParser::parse_await(ExpressionNode *, bool) {
	AwaitNode *await = alloc_node<AwaitNode>();
	ExpressionNode *element = parse_precedence(PREC_AWAIT, false);
	if (element == nullptr) {
		push_error(R"(Expected signal or coroutine after "await".)");
	}
	await->to_await = element;
	complete_extents(await);
	if (current_function) {
		current_function->is_coroutine = true;
	}
	return await;
}

P::ExpressionNode *VNScriptParser::parse_array(ExpressionNode *, bool) {
	ArrayNode *array = alloc_node<ArrayNode>();
	if (!check(T::PUNCT_BRACKET_CLOSE)) {
		do {
			if (check(T::PUNCT_BRACKET_CLOSE)) {
				break; // Trailing comma.
			}
			ExpressionNode *element = parse_expression(false);
			if (element == nullptr) {
				push_error("Expected expression as array element.");
			} else {
				array->elements.push_back(element);
			}
		} while (match(T::PUNCT_COMMA) && !is_at_end());
	}
	pop_multiline();
	consume(T::PUNCT_BRACKET_CLOSE, R"(Expected closing "]" after array elements.)");
	complete_extents(array);
	return array;
}

P::ExpressionNode *VNScriptParser::parse_dictionary(ExpressionNode *, bool) {
	DictionaryNode *dictionary = alloc_node<DictionaryNode>();
	bool decided_style = false;
	if (!check(T::PUNCT_BRACE_CLOSE)) {
		do {
			if (check(T::PUNCT_BRACE_CLOSE)) {
				break; // Trailing comma.
			}
			ExpressionNode *key = parse_precedence(PREC_ASSIGNMENT, false, true);
			if (key == nullptr) {
				push_error("Expected expression as dictionary key.");
			}
			if (!decided_style) {
				switch (current.type) {
				case T::PUNCT_COLON:
					dictionary->style = DictionaryNode::COLON_STYLE;
					break;
				case T::OP_ASSIGN:
					dictionary->style = DictionaryNode::EQUALS_STYLE;
					break;
				default:
					push_error(R"(Expected ":" or "=" after dictionary key.)");
					break;
				}
				decided_style = true;
			}

			switch (dictionary->style) {
			case DictionaryNode::EQUALS_STYLE:
				if (key != nullptr && key->type != Node::IDENTIFIER && key->type != Node::LITERAL) {
					push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
				}
				if (key != nullptr && key->type == Node::LITERAL && static_cast<LiteralNode *>(key)->value.get_type() != Variant::STRING) {
					push_error(R"(Expected identifier or string as Lua-style dictionary key (e.g "{ key = value }").)");
				}
				if (!match(T::OP_ASSIGN)) {
					if (match(T::PUNCT_COLON)) {
						push_error(R"(Expected "=" after dictionary key. Mixing dictionary styles is not allowed.)");
						advance(); // Consume wrong separator anyway.
					} else {
						push_error(R"(Expected "=" after dictionary key.)");
					}
				}
				if (key != nullptr) {
					key->is_constant = true;
					if (key->type == Node::IDENTIFIER) {
						key->reduced_value = static_cast<IdentifierNode *>(key)->name;
					} else if (key->type == Node::LITERAL) {
						key->reduced_value = StringName(String(static_cast<LiteralNode *>(key)->value));
					}
				}
				break;
			case DictionaryNode::COLON_STYLE:
				if (!match(T::PUNCT_COLON)) {
					if (match(T::OP_ASSIGN)) {
						push_error(R"(Expected ":" after dictionary key. Mixing dictionary styles is not allowed.)");
						advance(); // Consume wrong separator anyway.
					} else {
						push_error(R"(Expected ":" after dictionary key.)");
					}
				}
				break;
			}

			ExpressionNode *value = parse_expression(false);
			if (value == nullptr) {
				push_error("Expected expression as dictionary value.");
			}
			if (key != nullptr || value != nullptr) {
				// A missing half is kept as an empty literal so later passes
				// see every entry.
				auto empty_literal = [this]() {
					LiteralNode *literal = memnew(LiteralNode);
					literal->next = list;
					list = literal;
					return literal;
				};
				DictionaryNode::Pair pair;
				pair.key = key ? key : empty_literal();
				pair.value = value ? value : empty_literal();
				dictionary->elements.push_back(pair);
			}
		} while (match(T::PUNCT_COMMA) && !is_at_end());
	}
	pop_multiline();
	consume(T::PUNCT_BRACE_CLOSE, R"(Expected closing "}" after dictionary elements.)");
	complete_extents(dictionary);
	return dictionary;
}

P::ExpressionNode *VNScriptParser::parse_grouping(ExpressionNode *, bool) {
	ExpressionNode *grouped = parse_expression(false);
	pop_multiline();
	if (grouped == nullptr) {
		push_error(R"(Expected grouping expression.)");
	} else {
		consume(T::PUNCT_PAREN_CLOSE, R"*(Expected closing ")" after grouping expression.)*");
	}
	return grouped;
}

P::ExpressionNode *VNScriptParser::parse_attribute(ExpressionNode *p_previous_operand, bool) {
	SubscriptNode *attribute = alloc_node<SubscriptNode>();
	reset_extents(attribute, p_previous_operand);
	attribute->base = p_previous_operand;

	if (current.is_node_name_like()) {
		// Keywords are valid attribute names.
		current.type = T::IDENTIFIER;
	}
	if (!consume(T::IDENTIFIER, R"(Expected identifier after "." for attribute access.)")) {
		complete_extents(attribute);
		return attribute;
	}
	attribute->is_attribute = true;
	attribute->attribute = parse_identifier();
	complete_extents(attribute);
	return attribute;
}

P::ExpressionNode *VNScriptParser::parse_subscript(ExpressionNode *p_previous_operand, bool) {
	SubscriptNode *subscript = alloc_node<SubscriptNode>();
	reset_extents(subscript, p_previous_operand);
	subscript->base = p_previous_operand;
	subscript->index = parse_expression(false);
	if (subscript->index == nullptr) {
		push_error(R"(Expected expression after "[".)");
	}
	pop_multiline();
	consume(T::PUNCT_BRACKET_CLOSE, R"(Expected "]" after subscription index.)");
	complete_extents(subscript);
	return subscript;
}

P::ExpressionNode *VNScriptParser::parse_cast(ExpressionNode *p_previous_operand, bool) {
	CastNode *cast = alloc_node<CastNode>();
	reset_extents(cast, p_previous_operand);
	cast->operand = p_previous_operand;
	cast->cast_type = parse_type();
	complete_extents(cast);
	if (cast->cast_type == nullptr) {
		push_error(R"(Expected type specifier after "as".)");
		return p_previous_operand;
	}
	return cast;
}

P::ExpressionNode *VNScriptParser::parse_call(ExpressionNode *p_previous_operand, bool) {
	CallNode *call = alloc_node<CallNode>();

	if (previous.type == T::KW_SUPER) {
		call->is_super = true;
		push_multiline(true);
		if (match(T::PUNCT_PAREN_OPEN)) {
			if (current_function == nullptr) {
				push_error(R"(Cannot use implicit "super" call outside of a function.)");
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			call->function_name = current_function->identifier ? current_function->identifier->name : StringName("<anonymous>");
		} else {
			consume(T::PUNCT_PERIOD, R"*(Expected "." or "(" after "super".)*");
			if (!consume(T::IDENTIFIER, R"(Expected function name after ".".)")) {
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
			IdentifierNode *identifier = parse_identifier();
			call->callee = identifier;
			call->function_name = identifier ? identifier->name : StringName();
			if (!consume(T::PUNCT_PAREN_OPEN, R"*(Expected "(" after function name.)*")) {
				pop_multiline();
				complete_extents(call);
				return nullptr;
			}
		}
	} else {
		call->start_line = p_previous_operand->start_line;
		call->start_column = p_previous_operand->start_column;
		call->callee = p_previous_operand;
		if (p_previous_operand->type == Node::IDENTIFIER) {
			call->function_name = static_cast<IdentifierNode *>(p_previous_operand)->name;
		} else if (p_previous_operand->type == Node::SUBSCRIPT && static_cast<SubscriptNode *>(p_previous_operand)->is_attribute) {
			SubscriptNode *attribute = static_cast<SubscriptNode *>(p_previous_operand);
			if (attribute->attribute) {
				call->function_name = attribute->attribute->name;
			}
		} else {
			push_error(R"*(Cannot call on an expression. Use ".call()" if it's a Callable.)*");
		}
	}

	if (!check(T::PUNCT_PAREN_CLOSE)) {
		do {
			if (check(T::PUNCT_PAREN_CLOSE)) {
				break; // Trailing comma.
			}
			ExpressionNode *argument = parse_expression(false);
			if (argument == nullptr) {
				push_error(R"(Expected expression as the function argument.)");
			} else {
				call->arguments.push_back(argument);
			}
		} while (match(T::PUNCT_COMMA));
	}

	pop_multiline();
	consume(T::PUNCT_PAREN_CLOSE, R"*(Expected closing ")" after call arguments.)*");
	complete_extents(call);
	return call;
}

P::ExpressionNode *VNScriptParser::parse_get_node(ExpressionNode *, bool) {
	if (!current.is_node_name_like() && !check(T::LITERAL) && !check(T::OP_SLASH) && !check(T::OP_PERCENT)) {
		push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}
	if (check(T::LITERAL) && current.literal.get_type() != Variant::STRING) {
		push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous.get_name()));
		return nullptr;
	}

	GetNodeNode *get_node = alloc_node<GetNodeNode>();
	if (previous.type == T::PUNCT_DOLLAR) {
		match(T::OP_SLASH); // An absolute path; the loop writes the "/".
	} else {
		get_node->use_dollar = false;
	}

	enum PathState {
		PATH_STATE_START,
		PATH_STATE_SLASH,
		PATH_STATE_PERCENT,
		PATH_STATE_NODE_NAME,
	} path_state = PATH_STATE_START;

	do {
		if (previous.type == T::OP_PERCENT) {
			if (path_state != PATH_STATE_START && path_state != PATH_STATE_SLASH) {
				push_error(R"("%" is only valid in the beginning of a node name (either after "$" or after "/"))");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "%";
			path_state = PATH_STATE_PERCENT;
		} else if (previous.type == T::OP_SLASH) {
			if (path_state == PATH_STATE_SLASH || path_state == PATH_STATE_PERCENT) {
				push_error(R"("/" is only valid at the beginning of the path or after a node name.)");
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += "/";
			path_state = PATH_STATE_SLASH;
		}

		if (match(T::LITERAL)) {
			if (previous.literal.get_type() != Variant::STRING) {
				String previous_token;
				switch (path_state) {
				case PATH_STATE_START:
					previous_token = "$";
					break;
				case PATH_STATE_PERCENT:
					previous_token = "%";
					break;
				case PATH_STATE_SLASH:
					previous_token = "/";
					break;
				default:
					break;
				}
				push_error(vformat(R"(Expected node path as string or identifier after "%s".)", previous_token));
				complete_extents(get_node);
				return nullptr;
			}
			get_node->full_path += String(previous.literal);
			path_state = PATH_STATE_NODE_NAME;
		} else if (current.is_node_name_like()) {
			advance();
			get_node->full_path += String(previous.literal);
			path_state = PATH_STATE_NODE_NAME;
		} else if (!check(T::OP_SLASH) && !check(T::OP_PERCENT)) {
			push_error(vformat(R"(Unexpected "%s" in node path.)", current.get_name()));
			complete_extents(get_node);
			return nullptr;
		}
	} while (match(T::OP_SLASH) || match(T::OP_PERCENT));

	complete_extents(get_node);
	return get_node;
}

P::ExpressionNode *VNScriptParser::parse_preload(ExpressionNode *, bool) {
	PreloadNode *preload = alloc_node<PreloadNode>();
	preload->resolved_path = "<missing path>";

	push_multiline(true);
	consume(T::PUNCT_PAREN_OPEN, R"*(Expected "(" after "preload".)*");
	preload->path = parse_expression(false);
	if (preload->path == nullptr) {
		push_error(R"*(Expected resource path after "(".)*");
	}
	match(T::PUNCT_COMMA); // Trailing comma.
	pop_multiline();
	consume(T::PUNCT_PAREN_CLOSE, R"*(Expected ")" after preload path.)*");
	complete_extents(preload);
	return preload;
}

P::ExpressionNode *VNScriptParser::parse_lambda(ExpressionNode *, bool) {
	LambdaNode *lambda = alloc_node<LambdaNode>();
	lambda->parent_function = current_function;
	lambda->parent_lambda = current_lambda;

	FunctionNode *function = alloc_node<FunctionNode>();
	function->source_lambda = lambda;
	function->is_static = current_function != nullptr ? current_function->is_static : false;

	if (match(T::IDENTIFIER)) {
		function->identifier = parse_identifier();
	}

	const bool multiline_context = multiline_stack.back()->get();

	// The body is parsed line by line even inside brackets.
	push_multiline(false);
	if (multiline_context) {
		tokenizer->push_expression_indented_block();
	}

	push_multiline(true); // For the parameters.
	if (function->identifier) {
		consume(T::PUNCT_PAREN_OPEN, R"*(Expected opening "(" after lambda name.)*");
	} else {
		consume(T::PUNCT_PAREN_OPEN, R"*(Expected opening "(" after "func".)*");
	}

	FunctionNode *previous_function = current_function;
	current_function = function;
	LambdaNode *previous_lambda = current_lambda;
	current_lambda = lambda;

	SuiteNode *body = alloc_node<SuiteNode>();
	body->parent_function = current_function;
	body->parent_block = current_suite;

	SuiteNode *previous_suite = current_suite;
	current_suite = body;
	parse_function_signature(function, body, "lambda");
	current_suite = previous_suite;

	const bool previous_in_lambda = in_lambda;
	in_lambda = true;
	const bool previous_can_break = can_break;
	const bool previous_can_continue = can_continue;
	can_break = false;
	can_continue = false;

	function->body = parse_suite("lambda declaration", body, true);
	complete_extents(function);
	complete_extents(lambda);

	pop_multiline();

	if (multiline_context) {
		// Layout tokens from the body's end mean nothing in the brackets.
		while (current.type == T::NEWLINE || current.type == T::INDENT || current.type == T::DEDENT) {
			current = tokenizer->scan();
		}
		tokenizer->pop_expression_indented_block();
	}

	current_function = previous_function;
	current_lambda = previous_lambda;
	in_lambda = previous_in_lambda;
	can_break = previous_can_break;
	can_continue = previous_can_continue;
	lambda->function = function;
	return lambda;
}

P::ExpressionNode *VNScriptParser::parse_type_test(ExpressionNode *p_previous_operand, bool) {
	UnaryOpNode *not_node = nullptr;
	if (match(T::KW_NOT)) {
		not_node = alloc_node<UnaryOpNode>();
		not_node->operation = UnaryOpNode::OP_LOGIC_NOT;
		not_node->variant_op = Variant::OP_NOT;
		reset_extents(not_node, p_previous_operand);
	}

	TypeTestNode *type_test = alloc_node<TypeTestNode>();
	reset_extents(type_test, p_previous_operand);
	type_test->operand = p_previous_operand;
	type_test->test_type = parse_type();
	complete_extents(type_test);

	if (not_node != nullptr) {
		not_node->operand = type_test;
		complete_extents(not_node);
	}

	if (type_test->test_type == nullptr) {
		if (not_node == nullptr) {
			push_error(R"(Expected type specifier after "is".)");
		} else {
			push_error(R"(Expected type specifier after "is not".)");
		}
	}
	if (not_node != nullptr) {
		return not_node;
	}
	return type_test;
}

P::ExpressionNode *VNScriptParser::parse_yield(ExpressionNode *, bool) {
	push_error(R"("yield" was removed in Vantor 4. Use "await" instead.)");
	return nullptr;
}

P::ExpressionNode *VNScriptParser::parse_invalid_token(ExpressionNode *p_previous_operand, bool) {
	push_error(R"(Unexpected "?" in source. If you want a ternary operator, use "truthy_value if true_condition else falsy_value".)");
	return p_previous_operand;
}
