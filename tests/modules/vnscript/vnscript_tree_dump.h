#pragma once

// A compact text form of a syntax tree, for golden comparisons: one
// parenthesised form per node, children in source order.

#include "modules/vnscript/vnscript_parser.h"
#include "tests/test_utils.h"

#include <string>

namespace vnscript_test {

typedef VNScriptParser P;

inline std::string dump(const P::Node *p_node);

inline std::string dump_list(const char *p_tag, const Vector<P::Node *> &p_nodes) {
	std::string text = std::string("(") + p_tag;
	for (const P::Node *node : p_nodes) {
		text += " " + dump(node);
	}
	return text + ")";
}

template <typename N>
inline Vector<P::Node *> as_nodes(const Vector<N *> &p_nodes) {
	Vector<P::Node *> nodes;
	for (N *node : p_nodes) {
		nodes.push_back(node);
	}
	return nodes;
}

inline std::string name_of(const P::IdentifierNode *p_identifier) {
	return p_identifier ? u8(String(p_identifier->name)) : "_";
}

inline std::string annotations_of(const P::Node *p_node) {
	std::string text;
	for (const P::AnnotationNode *annotation : p_node->annotations) {
		text += dump(annotation) + " ";
	}
	return text;
}

inline std::string dump(const P::Node *p_node) {
	if (p_node == nullptr) {
		return "null";
	}
	typedef P::Node N;
	switch (p_node->type) {
	case N::ANNOTATION: {
		const P::AnnotationNode *n = static_cast<const P::AnnotationNode *>(p_node);
		return dump_list(u8(String(n->name)).c_str(), as_nodes(n->arguments));
	}
	case N::ARRAY:
		return dump_list("array", as_nodes(static_cast<const P::ArrayNode *>(p_node)->elements));
	case N::ASSERT: {
		const P::AssertNode *n = static_cast<const P::AssertNode *>(p_node);
		return "(assert " + dump(n->condition) + " " + dump(n->message) + ")";
	}
	case N::ASSIGNMENT: {
		const P::AssignmentNode *n = static_cast<const P::AssignmentNode *>(p_node);
		return "(= op" + std::to_string(n->operation) + " " + dump(n->assignee) + " " + dump(n->assigned_value) + ")";
	}
	case N::AWAIT:
		return "(await " + dump(static_cast<const P::AwaitNode *>(p_node)->to_await) + ")";
	case N::BINARY_OPERATOR: {
		const P::BinaryOpNode *n = static_cast<const P::BinaryOpNode *>(p_node);
		return "(bin" + std::to_string(n->operation) + " " + dump(n->left_operand) + " " + dump(n->right_operand) + ")";
	}
	case N::BREAK:
		return "(break)";
	case N::BREAKPOINT:
		return "(breakpoint)";
	case N::CALL: {
		const P::CallNode *n = static_cast<const P::CallNode *>(p_node);
		std::string text = std::string("(call ") + (n->is_super ? "super " : "") + dump(n->callee);
		for (const P::ExpressionNode *argument : n->arguments) {
			text += " " + dump(argument);
		}
		return text + ")";
	}
	case N::CAST: {
		const P::CastNode *n = static_cast<const P::CastNode *>(p_node);
		return "(as " + dump(n->operand) + " " + dump(n->cast_type) + ")";
	}
	case N::CLASS: {
		const P::ClassNode *n = static_cast<const P::ClassNode *>(p_node);
		std::string text = annotations_of(n) + "(class " + name_of(n->identifier);
		if (n->extends_used) {
			text += " extends " + (n->extends_path.is_empty() ? std::string() : "\"" + u8(n->extends_path) + "\"");
			for (const P::IdentifierNode *part : n->extends) {
				text += "." + name_of(part);
			}
		}
		for (const P::ClassNode::Member &member : n->members) {
			text += " ";
			if (member.type == P::ClassNode::Member::ENUM_VALUE) {
				text += "(enum_value " + name_of(member.enum_value.identifier) + ")";
			} else if (member.type == P::ClassNode::Member::GROUP) {
				text += "(group " + dump(member.node) + ")";
			} else {
				text += dump(member.node);
			}
		}
		return text + ")";
	}
	case N::CONSTANT:
	case N::VARIABLE:
	// Declarations print their own annotations.
	case N::PARAMETER: {
		const P::AssignableNode *n = static_cast<const P::AssignableNode *>(p_node);
		const char *tag = p_node->type == N::CONSTANT ? "const" : (p_node->type == N::VARIABLE ? "var" : "param");
		std::string text = annotations_of(n) + "(" + tag + " " + name_of(n->identifier);
		if (p_node->type == N::VARIABLE && static_cast<const P::VariableNode *>(n)->is_static) {
			text += " static";
		}
		if (n->infer_datatype) {
			text += " :=";
		}
		if (n->datatype_specifier) {
			text += " : " + dump(n->datatype_specifier);
		}
		if (n->initializer) {
			text += " = " + dump(n->initializer);
		}
		if (p_node->type == N::VARIABLE) {
			const P::VariableNode *v = static_cast<const P::VariableNode *>(n);
			if (v->property == P::VariableNode::PROP_INLINE) {
				text += " get " + dump(v->getter) + " set " + dump(v->setter);
			} else if (v->property == P::VariableNode::PROP_SETGET) {
				text += " get=" + name_of(v->getter_name) + " set=" + name_of(v->setter_name);
			}
		}
		return text + ")";
	}
	case N::CONTINUE:
		return "(continue)";
	case N::DICTIONARY: {
		const P::DictionaryNode *n = static_cast<const P::DictionaryNode *>(p_node);
		std::string text = n->style == P::DictionaryNode::EQUALS_STYLE ? "(dict=" : "(dict:";
		for (const P::DictionaryNode::Pair &pair : n->elements) {
			text += " " + dump(pair.key) + " " + dump(pair.value);
		}
		return text + ")";
	}
	case N::ENUM: {
		const P::EnumNode *n = static_cast<const P::EnumNode *>(p_node);
		std::string text = "(enum " + name_of(n->identifier);
		for (const P::EnumNode::Value &value : n->values) {
			text += " " + name_of(value.identifier);
			if (value.custom_value) {
				text += "=" + dump(value.custom_value);
			}
		}
		return text + ")";
	}
	case N::FOR: {
		const P::ForNode *n = static_cast<const P::ForNode *>(p_node);
		return "(for " + name_of(n->variable) + " " + dump(n->list) + " " + dump(n->loop) + ")";
	}
	case N::FUNCTION: {
		const P::FunctionNode *n = static_cast<const P::FunctionNode *>(p_node);
		std::string text = annotations_of(n) + "(func " + name_of(n->identifier);
		if (n->is_static) {
			text += " static";
		}
		text += " " + dump_list("params", as_nodes(n->parameters));
		if (n->rest_parameter) {
			text += " ..." + dump(n->rest_parameter);
		}
		if (n->return_type) {
			text += " -> " + dump(n->return_type);
		}
		return text + " " + dump(n->body) + ")";
	}
	case N::GET_NODE: {
		const P::GetNodeNode *n = static_cast<const P::GetNodeNode *>(p_node);
		return std::string(n->use_dollar ? "$" : "%") + "\"" + u8(n->full_path) + "\"";
	}
	case N::IDENTIFIER:
		return name_of(static_cast<const P::IdentifierNode *>(p_node));
	case N::IF: {
		const P::IfNode *n = static_cast<const P::IfNode *>(p_node);
		return "(if " + dump(n->condition) + " " + dump(n->true_block) + " " + dump(n->false_block) + ")";
	}
	case N::LAMBDA:
		return "(lambda " + dump(static_cast<const P::LambdaNode *>(p_node)->function) + ")";
	case N::LITERAL: {
		const Variant &value = static_cast<const P::LiteralNode *>(p_node)->value;
		switch (value.get_type()) {
		case Variant::STRING:
			return "\"" + u8(value) + "\"";
		case Variant::STRING_NAME:
			return "&\"" + u8(String(value)) + "\"";
		case Variant::NODE_PATH:
			return "^\"" + u8(String(NodePath(value))) + "\"";
		case Variant::NIL:
			return "nil";
		default:
			return u8(value.stringify());
		}
	}
	case N::MATCH: {
		const P::MatchNode *n = static_cast<const P::MatchNode *>(p_node);
		return "(match " + dump(n->test) + " " + dump_list("branches", as_nodes(n->branches)) + ")";
	}
	case N::MATCH_BRANCH: {
		const P::MatchBranchNode *n = static_cast<const P::MatchBranchNode *>(p_node);
		std::string text = dump_list("branch", as_nodes(n->patterns));
		if (n->guard_body) {
			text += " when " + dump(n->guard_body);
		}
		return text + " " + dump(n->block);
	}
	case N::PASS:
		return "(pass)";
	case N::PATTERN: {
		const P::PatternNode *n = static_cast<const P::PatternNode *>(p_node);
		switch (n->pattern_type) {
		case P::PatternNode::PT_LITERAL:
			return dump(n->literal);
		case P::PatternNode::PT_EXPRESSION:
			return dump(n->expression);
		case P::PatternNode::PT_BIND:
			return "(bind " + name_of(n->bind) + ")";
		case P::PatternNode::PT_ARRAY:
			return dump_list("parray", as_nodes(n->array));
		case P::PatternNode::PT_DICTIONARY: {
			std::string text = "(pdict";
			for (const P::PatternNode::Pair &pair : n->dictionary) {
				text += " " + dump(pair.key) + ":" + dump(pair.value_pattern);
			}
			return text + ")";
		}
		case P::PatternNode::PT_REST:
			return "..";
		case P::PatternNode::PT_WILDCARD:
			return "_";
		}
		return "?";
	}
	case N::PRELOAD:
		return "(preload " + dump(static_cast<const P::PreloadNode *>(p_node)->path) + ")";
	case N::RETURN:
		return "(return " + dump(static_cast<const P::ReturnNode *>(p_node)->return_value) + ")";
	case N::SELF:
		return "self";
	case N::SIGNAL: {
		const P::SignalNode *n = static_cast<const P::SignalNode *>(p_node);
		return annotations_of(n) + "(signal " + name_of(n->identifier) + " " + dump_list("params", as_nodes(n->parameters)) + ")";
	}
	case N::SUBSCRIPT: {
		const P::SubscriptNode *n = static_cast<const P::SubscriptNode *>(p_node);
		if (n->is_attribute) {
			return "(. " + dump(n->base) + " " + name_of(n->attribute) + ")";
		}
		return "([] " + dump(n->base) + " " + dump(n->index) + ")";
	}
	case N::SUITE: {
		const P::SuiteNode *n = static_cast<const P::SuiteNode *>(p_node);
		std::string text = "{";
		for (const P::Node *statement : n->statements) {
			text += " " + dump(statement);
		}
		return text + " }";
	}
	case N::TERNARY_OPERATOR: {
		const P::TernaryOpNode *n = static_cast<const P::TernaryOpNode *>(p_node);
		return "(?: " + dump(n->condition) + " " + dump(n->true_expr) + " " + dump(n->false_expr) + ")";
	}
	case N::TYPE: {
		const P::TypeNode *n = static_cast<const P::TypeNode *>(p_node);
		std::string text;
		for (int i = 0; i < n->type_chain.size(); i++) {
			text += (i ? "." : "") + name_of(n->type_chain[i]);
		}
		if (n->type_chain.is_empty()) {
			text = "void";
		}
		if (!n->container_types.is_empty()) {
			text += "[";
			for (int i = 0; i < n->container_types.size(); i++) {
				text += (i ? "," : "") + dump(n->container_types[i]);
			}
			text += "]";
		}
		return text;
	}
	case N::TYPE_TEST: {
		const P::TypeTestNode *n = static_cast<const P::TypeTestNode *>(p_node);
		return "(is " + dump(n->operand) + " " + dump(n->test_type) + ")";
	}
	case N::UNARY_OPERATOR: {
		const P::UnaryOpNode *n = static_cast<const P::UnaryOpNode *>(p_node);
		return "(un" + std::to_string(n->operation) + " " + dump(n->operand) + ")";
	}
	case N::WHILE: {
		const P::WhileNode *n = static_cast<const P::WhileNode *>(p_node);
		return "(while " + dump(n->condition) + " " + dump(n->loop) + ")";
	}
	default:
		return "?";
	}
}

} // namespace vnscript_test
