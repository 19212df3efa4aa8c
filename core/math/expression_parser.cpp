#include "core/math/expression.h"

#include "core/error/error_macros.h"

// Operands with their postfix parts are read by recursive descent; the
// operators between them are then reduced over a flat list, tightest
// binding first and left to right among equals.

namespace {

constexpr int PRIORITY_LEVELS = 15;

// Binding strength (lower binds tighter), or -1 for an operator the
// expression language does not have.
int operator_priority(Variant::Operator p_op, bool &r_unary) {
	r_unary = false;
	switch (p_op) {
	case Variant::OP_POWER:
		return 0;
	case Variant::OP_BIT_NEGATE:
		r_unary = true;
		return 1;
	case Variant::OP_NEGATE:
		r_unary = true;
		return 2;
	case Variant::OP_MULTIPLY:
	case Variant::OP_DIVIDE:
	case Variant::OP_MODULE:
		return 3;
	case Variant::OP_ADD:
	case Variant::OP_SUBTRACT:
		return 4;
	case Variant::OP_SHIFT_LEFT:
	case Variant::OP_SHIFT_RIGHT:
		return 5;
	case Variant::OP_BIT_AND:
		return 6;
	case Variant::OP_BIT_XOR:
		return 7;
	case Variant::OP_BIT_OR:
		return 8;
	case Variant::OP_EQUAL:
	case Variant::OP_NOT_EQUAL:
	case Variant::OP_LESS:
	case Variant::OP_LESS_EQUAL:
	case Variant::OP_GREATER:
	case Variant::OP_GREATER_EQUAL:
		return 9;
	case Variant::OP_IN:
		return 11;
	case Variant::OP_NOT:
		r_unary = true;
		return 12;
	case Variant::OP_AND:
		return 13;
	case Variant::OP_OR:
		return 14;
	default:
		return -1;
	}
}

// Operator tokens in code order, from TOKEN_IN to TOKEN_BIT_NOT.
constexpr Variant::Operator token_operators[] = {
    Variant::OP_IN,
    Variant::OP_EQUAL,
    Variant::OP_NOT_EQUAL,
    Variant::OP_LESS,
    Variant::OP_LESS_EQUAL,
    Variant::OP_GREATER,
    Variant::OP_GREATER_EQUAL,
    Variant::OP_AND,
    Variant::OP_OR,
    Variant::OP_NOT,
    Variant::OP_ADD,
    Variant::OP_SUBTRACT,
    Variant::OP_MULTIPLY,
    Variant::OP_DIVIDE,
    Variant::OP_MODULE,
    Variant::OP_POWER,
    Variant::OP_SHIFT_LEFT,
    Variant::OP_SHIFT_RIGHT,
    Variant::OP_BIT_AND,
    Variant::OP_BIT_OR,
    Variant::OP_BIT_XOR,
    Variant::OP_BIT_NEGATE,
};
static_assert(std::size(token_operators) == Expression::TOKEN_BIT_NOT - Expression::TOKEN_IN + 1);

// Keeps the reader's recursion count balanced on every return path.
struct NestingGuard {
	int &depth;
	explicit NestingGuard(int &p_depth)
	    : depth(p_depth) { depth++; }
	~NestingGuard() { depth--; }
};

} // namespace

template <typename T>
T *Expression::_create_node() {
	T *node = memnew(T);
	node->kind = T::KIND;
	node->chain_next = node_chain;
	node_chain = node;
	return node;
}

bool Expression::_set_depth(ENode *p_node, const ENode *p_child) {
	if (p_child->depth + 1 > p_node->depth) {
		p_node->depth = p_child->depth + 1;
	}
	if (p_node->depth > MAX_TREE_DEPTH) {
		record_error("Expression is too long or too deeply nested.");
		return false;
	}
	return true;
}

bool Expression::_set_depth(ENode *p_node, const Vector<ENode *> &p_children) {
	for (const ENode *child : p_children) {
		if (!_set_depth(p_node, child)) {
			return false;
		}
	}
	return true;
}

void Expression::_free_nodes() {
	// A loop, not a recursion: a long expression makes a long chain.
	while (node_chain) {
		ENode *next = node_chain->chain_next;
		memdelete(node_chain);
		node_chain = next;
	}
}

Error Expression::parse(const String &p_source, const Vector<String> &p_variable_names) {
	ERR_FAIL_COND_V_MSG(executing > 0, ERR_BUSY, "Cannot parse while the expression is executing.");
	_free_nodes();
	root_node = nullptr;

	error_text = String();
	error_set = false;
	read_pos = 0;
	nesting_depth = 0;

	input_name_list = p_variable_names;
	source_text = p_source;

	root_node = _parse_expression();
	if (error_set) {
		root_node = nullptr;
		_free_nodes();
		return ERR_INVALID_PARAMETER;
	}
	return OK;
}

Expression::ENode *Expression::_parse_expression() {
	if (nesting_depth >= MAX_NESTING_DEPTH) {
		record_error("Too many nested parentheses, brackets or braces in expression.");
		return nullptr;
	}
	NestingGuard guard(nesting_depth);

	Vector<ChainEntry> chain;
	while (true) {
		ENode *operand = _parse_operand(chain);
		if (!operand) {
			return nullptr;
		}
		operand = _parse_postfix(operand);
		if (!operand) {
			return nullptr;
		}
		ChainEntry entry;
		entry.node = operand;
		chain.push_back(entry);

		const int32_t saved = read_pos;
		ExprToken tk;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}
		if (tk.kind >= TOKEN_IN && tk.kind <= TOKEN_BIT_NOT) {
			ChainEntry op;
			op.is_operator = true;
			op.op = token_operators[tk.kind - TOKEN_IN];
			chain.push_back(op);
		} else {
			read_pos = saved;
			break;
		}
	}
	bool parser_bug = false;
	ENode *root = _reduce_chain(chain, parser_bug);
	if (parser_bug) {
		ERR_FAIL_V(nullptr);
	}
	return root;
}

Expression::ENode *Expression::_parse_operand(Vector<ChainEntry> &r_chain) {
	while (true) {
		ExprToken tk;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		switch (tk.kind) {
		case TOKEN_MINUS:
		case TOKEN_NOT:
		case TOKEN_BIT_NOT: {
			// Prefix operators go to the chain; the operand follows.
			ChainEntry op;
			op.is_operator = true;
			op.op = tk.kind == TOKEN_MINUS ? Variant::OP_NEGATE : (tk.kind == TOKEN_NOT ? Variant::OP_NOT : Variant::OP_BIT_NEGATE);
			r_chain.push_back(op);
			continue;
		}
		case TOKEN_BRACE_OPEN: {
			DictionaryNode *dn = _create_node<DictionaryNode>();
			if (!_parse_list(TOKEN_BRACE_CLOSE, "Expected ',' or '}'", dn->pairs, true) || !_set_depth(dn, dn->pairs)) {
				return nullptr;
			}
			return dn;
		}
		case TOKEN_SQUARE_OPEN: {
			ArrayNode *an = _create_node<ArrayNode>();
			if (!_parse_list(TOKEN_SQUARE_CLOSE, "Expected ',' or ']'", an->elements) || !_set_depth(an, an->elements)) {
				return nullptr;
			}
			return an;
		}
		case TOKEN_PAREN_OPEN: {
			// Parentheses only group: they make no node.
			ENode *e = _parse_expression();
			if (error_set) {
				return nullptr;
			}
			_get_token(tk);
			if (tk.kind != TOKEN_PAREN_CLOSE) {
				record_error("Expected ')'");
				return nullptr;
			}
			return e;
		}
		case TOKEN_NAME: {
			const String name = tk.value;
			const int32_t saved = read_pos;
			_get_token(tk);
			if (tk.kind == TOKEN_PAREN_OPEN) {
				// A bare call goes to the base object.
				CallNode *func_call = _create_node<CallNode>();
				func_call->method_name = StringName(name);
				func_call->base = _create_node<SelfNode>();
				if (!_parse_list(TOKEN_PAREN_CLOSE, "Expected ',' or ')'", func_call->arguments) || !_set_depth(func_call, func_call->base) || !_set_depth(func_call, func_call->arguments)) {
					return nullptr;
				}
				return func_call;
			}
			read_pos = saved;

			const int input_index = input_name_list.find(name);
			if (input_index != -1) {
				InputNode *input = _create_node<InputNode>();
				input->index = input_index;
				return input;
			}
			// A bare name reads a member of the base object.
			NamedIndexNode *index = _create_node<NamedIndexNode>();
			index->base = _create_node<SelfNode>();
			index->name = StringName(name);
			_set_depth(index, index->base);
			return index;
		}
		case TOKEN_UTILITY_NAME: {
			const StringName func = String(tk.value);
			_get_token(tk);
			if (tk.kind != TOKEN_PAREN_OPEN) {
				record_error("Expected '('");
				return nullptr;
			}
			BuiltinFuncNode *bifunc = _create_node<BuiltinFuncNode>();
			bifunc->function_name = func;
			if (!_parse_list(TOKEN_PAREN_CLOSE, "Expected ',' or ')'", bifunc->arguments) || !_set_depth(bifunc, bifunc->arguments)) {
				return nullptr;
			}
			if (!Variant::is_utility_function_vararg(func)) {
				const int expected_args = Variant::get_utility_function_argument_count(func);
				if (expected_args != bifunc->arguments.size()) {
					record_error("Builtin func '" + String(func) + "' expects " + String::itos(expected_args) + " argument(s).");
					return nullptr;
				}
			}
			return bifunc;
		}
		case TOKEN_SELF:
			return _create_node<SelfNode>();
		case TOKEN_LITERAL: {
			ConstantNode *constant = _create_node<ConstantNode>();
			constant->value = tk.value;
			return constant;
		}
		case TOKEN_TYPE_NAME: {
			const Variant::Type type = Variant::Type(int(tk.value));
			_get_token(tk);
			if (tk.kind != TOKEN_PAREN_OPEN) {
				record_error("Expected '('");
				return nullptr;
			}
			ConstructorNode *constructor = _create_node<ConstructorNode>();
			constructor->value_type = type;
			if (!_parse_list(TOKEN_PAREN_CLOSE, "Expected ',' or ')'", constructor->arguments) || !_set_depth(constructor, constructor->arguments)) {
				return nullptr;
			}
			return constructor;
		}
		case TOKEN_INPUT: {
			// Not checked against the names: the inputs may be more.
			InputNode *input = _create_node<InputNode>();
			input->index = int(tk.value);
			return input;
		}
		default:
			record_error("Expected expression.");
			return nullptr;
		}
	}
}

Expression::ENode *Expression::_parse_postfix(ENode *p_operand) {
	ENode *expr = p_operand;
	while (true) {
		const int32_t saved = read_pos;
		ExprToken tk;
		_get_token(tk);
		if (error_set) {
			return nullptr;
		}

		if (tk.kind == TOKEN_DOT) {
			_get_token(tk);
			// A utility function's name is an ordinary member name here.
			if (tk.kind != TOKEN_NAME && tk.kind != TOKEN_UTILITY_NAME) {
				record_error("Expected identifier after '.'");
				return nullptr;
			}
			const StringName name = String(tk.value);

			const int32_t before_call = read_pos;
			_get_token(tk);
			if (tk.kind == TOKEN_PAREN_OPEN) {
				CallNode *func_call = _create_node<CallNode>();
				func_call->method_name = name;
				func_call->base = expr;
				if (!_parse_list(TOKEN_PAREN_CLOSE, "Expected ',' or ')'", func_call->arguments) || !_set_depth(func_call, expr) || !_set_depth(func_call, func_call->arguments)) {
					return nullptr;
				}
				expr = func_call;
			} else {
				read_pos = before_call;
				NamedIndexNode *index = _create_node<NamedIndexNode>();
				index->base = expr;
				index->name = name;
				if (!_set_depth(index, expr)) {
					return nullptr;
				}
				expr = index;
			}
		} else if (tk.kind == TOKEN_SQUARE_OPEN) {
			IndexNode *index = _create_node<IndexNode>();
			index->base = expr;
			index->index_expr = _parse_expression();
			if (!index->index_expr) {
				return nullptr;
			}
			_get_token(tk);
			if (tk.kind != TOKEN_SQUARE_CLOSE) {
				record_error("Expected ']' at end of index.");
				return nullptr;
			}
			if (!_set_depth(index, expr) || !_set_depth(index, index->index_expr)) {
				return nullptr;
			}
			expr = index;
		} else {
			read_pos = saved;
			return expr;
		}
	}
}

// Arguments, array elements, and with p_pairs the key: value pairs of a
// dictionary, up to p_close.
bool Expression::_parse_list(TokenKind p_close, const char *p_error, Vector<ENode *> &r_list, bool p_pairs) {
	while (true) {
		const int32_t saved = read_pos;
		ExprToken tk;
		_get_token(tk);
		if (error_set) {
			return false;
		}
		if (tk.kind == p_close) {
			return true;
		}
		read_pos = saved;

		ENode *element = _parse_expression();
		if (!element) {
			return false;
		}
		r_list.push_back(element);

		if (p_pairs) {
			_get_token(tk);
			if (tk.kind != TOKEN_COLON) {
				record_error("Expected ':'");
				return false;
			}
			ENode *value = _parse_expression();
			if (!value) {
				return false;
			}
			r_list.push_back(value);
		}

		// A comma may also stand before the closer.
		const int32_t after_element = read_pos;
		_get_token(tk);
		if (tk.kind == TOKEN_COMMA) {
			continue;
		}
		if (tk.kind == p_close) {
			read_pos = after_element;
			continue;
		}
		record_error(p_error);
		return false;
	}
}

// Reduces one priority level per pass, each pass left to right: the same
// order as repeatedly taking the leftmost tightest operator, in linear time
// per level.
Expression::ENode *Expression::_reduce_chain(Vector<ChainEntry> &p_chain, bool &r_parser_bug) {
	bool level_used[PRIORITY_LEVELS] = {};
	for (const ChainEntry &entry : p_chain) {
		if (!entry.is_operator) {
			continue;
		}
		bool unary;
		const int priority = operator_priority(entry.op, unary);
		if (priority < 0) {
			record_error("Parser bug, invalid operator in expression: " + String::itos(entry.op));
			return nullptr;
		}
		level_used[priority] = true;
	}

	Vector<ChainEntry> reduced;
	for (int level = 0; level < PRIORITY_LEVELS; level++) {
		if (!level_used[level]) {
			continue;
		}
		reduced.clear();
		const int count = p_chain.size();
		for (int i = 0; i < count; i++) {
			const ChainEntry &entry = p_chain[i];
			bool unary = false;
			if (!entry.is_operator || operator_priority(entry.op, unary) != level) {
				reduced.push_back(entry);
				continue;
			}

			if (unary) {
				// A run of prefix operators applies innermost first.
				int operand = i + 1;
				while (operand < count && p_chain[operand].is_operator) {
					operand++;
				}
				if (operand == count) {
					record_error("Unexpected end of expression...");
					return nullptr;
				}
				ENode *node = p_chain[operand].node;
				for (int k = operand - 1; k >= i; k--) {
					OperatorNode *op = _create_node<OperatorNode>();
					op->op = p_chain[k].op;
					op->operands[0] = node;
					if (!_set_depth(op, node)) {
						return nullptr;
					}
					node = op;
				}
				ChainEntry result;
				result.node = node;
				reduced.push_back(result);
				i = operand;
				continue;
			}

			if (reduced.is_empty() || i == count - 1 || reduced[reduced.size() - 1].is_operator) {
				record_error("Parser bug...");
				r_parser_bug = true;
				return nullptr;
			}
			if (p_chain[i + 1].is_operator) {
				record_error("Unexpected two consecutive operators.");
				return nullptr;
			}
			OperatorNode *op = _create_node<OperatorNode>();
			op->op = entry.op;
			ChainEntry &left = reduced.write[reduced.size() - 1];
			op->operands[0] = left.node;
			op->operands[1] = p_chain[i + 1].node;
			if (!_set_depth(op, op->operands[0]) || !_set_depth(op, op->operands[1])) {
				return nullptr;
			}
			left.node = op;
			i++;
		}
		std::swap(p_chain, reduced);
	}

	if (p_chain.size() != 1) {
		// An operator that works only as a prefix stood between two operands.
		record_error("Yet another parser bug....");
		r_parser_bug = true;
		return nullptr;
	}
	return p_chain[0].node;
}
