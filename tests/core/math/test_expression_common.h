#pragma once

// Reads an Expression's tokens and tree for the tokenizer and parser tests:
// tokens as "KIND:value" words, the tree as a prefix form such as
// "(+ 1 (* 2 3))".

#include "core/math/expression.h"
#include "core/variant/dictionary.h"
#include "tests/core/variant/test_variant_setget_env.h"
#include "tests/test_utils.h"

#include <string>
#include <string_view>

// The code points as they are, a 0 included (String's own constructors stop
// at one or replace it).
inline String exact_text(std::u32string_view p_text) {
	String s;
	s.resize(String::Size(p_text.size()) + 1);
	for (size_t i = 0; i < p_text.size(); i++) {
		s.set(String::Size(i), p_text[i]);
	}
	s.set(String::Size(p_text.size()), 0);
	return s;
}

class ExpressionTestAccess {
public:
	static const char *token_name(Expression::TokenKind p_kind) {
		static const char *const names[Expression::TOKEN_MAX] = {
		    "{", "}", "[", "]", "(", ")", "NAME", "UTILITY", "SELF", "LIT", "TYPE", ":", ",", ".",
		    "in", "==", "!=", "<", "<=", ">", ">=", "and", "or", "not", "+", "-", "*", "/", "%", "**",
		    "<<", ">>", "&", "|", "^", "~", "INPUT", "END", "ERROR"};
		return names[p_kind];
	}

	static std::string value_text(const Variant &p_value) {
		const String type = Variant::get_type_name(p_value.get_type());
		if (p_value.get_type() == Variant::STRING) {
			return "\"" + std::string(String(p_value).utf8().get_data()) + "\"";
		}
		return std::string(type.utf8().get_data()) + "=" + p_value.stringify().utf8().get_data();
	}

	// Every token up to the end or the first error, separated by spaces.
	static std::string tokens(const String &p_text) {
		Expression expr;
		expr.source_text = p_text;
		expr.read_pos = 0;
		expr.error_set = false;
		std::string out;
		while (true) {
			Expression::ExprToken tk;
			expr._get_token(tk);
			if (!out.empty()) {
				out += " ";
			}
			out += token_name(tk.kind);
			switch (tk.kind) {
			case Expression::TOKEN_LITERAL:
				out += ":" + value_text(tk.value);
				break;
			case Expression::TOKEN_NAME:
			case Expression::TOKEN_UTILITY_NAME:
				out += ":" + std::string(String(tk.value).utf8().get_data());
				break;
			case Expression::TOKEN_TYPE_NAME:
			case Expression::TOKEN_INPUT:
				out += ":" + std::to_string(int64_t(tk.value));
				break;
			default:
				break;
			}
			if (tk.kind == Expression::TOKEN_END || tk.kind == Expression::TOKEN_ERROR) {
				return out;
			}
		}
	}

	// The first token of p_text and the position the tokenizer stopped at.
	static Expression::ExprToken first_token(const String &p_text, int32_t &r_read_pos, String &r_error) {
		Expression expr;
		expr.source_text = p_text;
		expr.read_pos = 0;
		expr.error_set = false;
		Expression::ExprToken tk;
		expr._get_token(tk);
		r_read_pos = expr.read_pos;
		r_error = expr.error_text;
		return tk;
	}

	static std::string list(const Vector<Expression::ENode *> &p_nodes, const char *p_separator) {
		std::string out;
		for (int i = 0; i < p_nodes.size(); i++) {
			if (i > 0) {
				out += p_separator;
			}
			out += tree(p_nodes[i]);
		}
		return out;
	}

	static std::string tree(const Expression::ENode *p_node) {
		if (!p_node) {
			return "<null>";
		}
		typedef Expression::ENode N;
		switch (p_node->kind) {
		case N::TYPE_INPUT:
			return "$" + std::to_string(static_cast<const Expression::InputNode *>(p_node)->index);
		case N::TYPE_CONSTANT:
			return value_text(static_cast<const Expression::ConstantNode *>(p_node)->value);
		case N::TYPE_SELF:
			return "self";
		case N::TYPE_OPERATOR: {
			const Expression::OperatorNode *op = static_cast<const Expression::OperatorNode *>(p_node);
			std::string out = "(" + std::string(Variant::get_operator_name(op->op).utf8().get_data()) + " " + tree(op->operands[0]);
			if (op->operands[1]) {
				out += " " + tree(op->operands[1]);
			}
			return out + ")";
		}
		case N::TYPE_INDEX: {
			const Expression::IndexNode *index = static_cast<const Expression::IndexNode *>(p_node);
			return "([] " + tree(index->base) + " " + tree(index->index_expr) + ")";
		}
		case N::TYPE_NAMED_INDEX: {
			const Expression::NamedIndexNode *index = static_cast<const Expression::NamedIndexNode *>(p_node);
			return "(. " + tree(index->base) + " " + String(index->name).utf8().get_data() + ")";
		}
		case N::TYPE_ARRAY:
			return "[" + list(static_cast<const Expression::ArrayNode *>(p_node)->elements, ", ") + "]";
		case N::TYPE_DICTIONARY: {
			const Vector<Expression::ENode *> &pairs = static_cast<const Expression::DictionaryNode *>(p_node)->pairs;
			std::string out = "{";
			for (int i = 0; i + 1 < pairs.size(); i += 2) {
				out += (i > 0 ? ", " : "") + tree(pairs[i]) + ": " + tree(pairs[i + 1]);
			}
			return out + "}";
		}
		case N::TYPE_CONSTRUCTOR: {
			const Expression::ConstructorNode *c = static_cast<const Expression::ConstructorNode *>(p_node);
			return "(new " + std::string(Variant::get_type_name(c->value_type).utf8().get_data()) + (c->arguments.is_empty() ? "" : " ") + list(c->arguments, " ") + ")";
		}
		case N::TYPE_BUILTIN_FUNC: {
			const Expression::BuiltinFuncNode *f = static_cast<const Expression::BuiltinFuncNode *>(p_node);
			return "(" + std::string(String(f->function_name).utf8().get_data()) + (f->arguments.is_empty() ? "" : " ") + list(f->arguments, " ") + ")";
		}
		case N::TYPE_CALL: {
			const Expression::CallNode *c = static_cast<const Expression::CallNode *>(p_node);
			return "(call " + tree(c->base) + " " + String(c->method_name).utf8().get_data() + (c->arguments.is_empty() ? "" : " ") + list(c->arguments, " ") + ")";
		}
		}
		return "<bad kind>";
	}

	static std::string tree(const Expression &p_expr) { return tree(p_expr.root_node); }
	static bool has_tree(const Expression &p_expr) { return p_expr.root_node != nullptr || p_expr.node_chain != nullptr; }
	static uint32_t root_depth(const Expression &p_expr) { return p_expr.root_node ? p_expr.root_node->depth : 0; }
};

// Evaluation needs the Variant service tables. The test environment
// registers them, but suites of other files release the member tables when
// they end; they are registered again here and left in place.
class ExpressionTest : public testing::Test {
protected:
	void SetUp() override { ensure_variant_tables(); }
};

inline Array array_of(const Vector<Variant> &p_values) {
	Array arr;
	for (const Variant &v : p_values) {
		arr.push_back(v);
	}
	return arr;
}

inline std::string expression_error(const Expression &p_expr) {
	return p_expr.get_error_text().utf8().get_data();
}
