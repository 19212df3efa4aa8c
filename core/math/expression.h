#pragma once

// Expression: parses one line of a small expression language into a tree
// and evaluates it against input values and an optional base object. Every
// operation is delegated to the Variant services (operators, indexing,
// constructors, utility functions, method calls); this class adds the
// syntax, the evaluation order, the input and self bindings and the error
// texts. One thread at a time per object.

#include "core/object/ref_counted.h"
#include "core/variant/variant.h"

class Expression : public RefCounted {
	VNCLASS(Expression, RefCounted);
	friend class ExpressionTestAccess;

public:
	// The parser treats the run TOKEN_IN .. TOKEN_BIT_NOT as operators.
	enum TokenKind {
		TOKEN_BRACE_OPEN,
		TOKEN_BRACE_CLOSE,
		TOKEN_SQUARE_OPEN,
		TOKEN_SQUARE_CLOSE,
		TOKEN_PAREN_OPEN,
		TOKEN_PAREN_CLOSE,
		TOKEN_NAME,
		TOKEN_UTILITY_NAME,
		TOKEN_SELF,
		TOKEN_LITERAL,
		TOKEN_TYPE_NAME,
		TOKEN_COLON,
		TOKEN_COMMA,
		TOKEN_DOT,
		TOKEN_IN,
		TOKEN_EQUAL,
		TOKEN_NOT_EQUAL,
		TOKEN_LESS,
		TOKEN_LESS_EQUAL,
		TOKEN_GREATER,
		TOKEN_GREATER_EQUAL,
		TOKEN_AND,
		TOKEN_OR,
		TOKEN_NOT,
		TOKEN_PLUS,
		TOKEN_MINUS,
		TOKEN_STAR,
		TOKEN_SLASH,
		TOKEN_PERCENT,
		TOKEN_POWER,
		TOKEN_SHIFT_LEFT,
		TOKEN_SHIFT_RIGHT,
		TOKEN_BIT_AND,
		TOKEN_BIT_OR,
		TOKEN_BIT_XOR,
		TOKEN_BIT_NOT,
		TOKEN_INPUT,
		TOKEN_END,
		TOKEN_ERROR,
		TOKEN_MAX
	};

	struct ExprToken {
		TokenKind kind = TOKEN_ERROR;
		// The literal; a name as a String; a type code or an input index as an int.
		Variant value;
	};

	enum {
		// Nesting of parentheses, brackets, braces and argument lists that
		// the reader follows (each level is one recursion).
		MAX_NESTING_DEPTH = 256,
		// Levels of the parsed tree, long operator chains included: the
		// evaluator recurses once per level.
		MAX_TREE_DEPTH = 1024,
	};

	// Nodes are owned by the chain of their parse, not by their parents.
	struct ENode {
		enum Kind {
			TYPE_INPUT,
			TYPE_CONSTANT,
			TYPE_SELF,
			TYPE_OPERATOR,
			TYPE_INDEX,
			TYPE_NAMED_INDEX,
			TYPE_ARRAY,
			TYPE_DICTIONARY,
			TYPE_CONSTRUCTOR,
			TYPE_BUILTIN_FUNC,
			TYPE_CALL,
		};

		// The next older node of the chain.
		ENode *chain_next = nullptr;
		Kind kind = TYPE_INPUT;
		// Levels of the subtree rooted here; a leaf has 1.
		uint32_t depth = 1;

		virtual ~ENode() {}
	};

	struct InputNode : public ENode {
		static constexpr Kind KIND = TYPE_INPUT;
		int index = 0;
	};

	struct ConstantNode : public ENode {
		static constexpr Kind KIND = TYPE_CONSTANT;
		Variant value;
	};

	struct SelfNode : public ENode {
		static constexpr Kind KIND = TYPE_SELF;
	};

	struct OperatorNode : public ENode {
		static constexpr Kind KIND = TYPE_OPERATOR;
		Variant::Operator op = Variant::OP_ADD;
		// The second is null for a prefix operator.
		ENode *operands[2] = {};
	};

	struct IndexNode : public ENode {
		static constexpr Kind KIND = TYPE_INDEX;
		ENode *base = nullptr;
		ENode *index_expr = nullptr;
	};

	struct NamedIndexNode : public ENode {
		static constexpr Kind KIND = TYPE_NAMED_INDEX;
		ENode *base = nullptr;
		StringName name;
	};

	struct ArrayNode : public ENode {
		static constexpr Kind KIND = TYPE_ARRAY;
		Vector<ENode *> elements;
	};

	struct DictionaryNode : public ENode {
		static constexpr Kind KIND = TYPE_DICTIONARY;
		// Key, value, key, value, ...
		Vector<ENode *> pairs;
	};

	struct ConstructorNode : public ENode {
		static constexpr Kind KIND = TYPE_CONSTRUCTOR;
		Variant::Type value_type = Variant::NIL;
		Vector<ENode *> arguments;
	};

	struct BuiltinFuncNode : public ENode {
		static constexpr Kind KIND = TYPE_BUILTIN_FUNC;
		StringName function_name;
		Vector<ENode *> arguments;
	};

	struct CallNode : public ENode {
		static constexpr Kind KIND = TYPE_CALL;
		ENode *base = nullptr;
		StringName method_name;
		Vector<ENode *> arguments;
	};

private:
	// One entry of the flat operand/operator list of an expression level.
	struct ChainEntry {
		bool is_operator = false;
		Variant::Operator op = Variant::OP_ADD;
		ENode *node = nullptr;
	};

	// Tokenizer state.
	String source_text;
	int32_t read_pos = 0;
	String error_text;
	// Also true before the first successful parse, so execute refuses.
	bool error_set = true;

	// Parser state.
	ENode *root_node = nullptr;
	ENode *node_chain = nullptr;
	Vector<String> input_name_list;
	int nesting_depth = 0;

	bool execute_failed = false;
	// Executions in progress (a called method may execute again); parse
	// refuses meanwhile, as it frees the tree being walked.
	int executing = 0;

	// The first error of a parse wins.
	void record_error(const String &p_text);

	// expression_tokenizer.cpp
	char32_t _next_char();
	char32_t _peek_char() const;
	void _get_token(ExprToken &r_token);
	void _read_string(char32_t p_quote, ExprToken &r_token);
	void _read_number(char32_t p_first, ExprToken &r_token);
	void _read_identifier(ExprToken &r_token);

	// expression_parser.cpp
	template <typename T>
	T *_create_node();
	bool _set_depth(ENode *p_node, const ENode *p_child);
	bool _set_depth(ENode *p_node, const Vector<ENode *> &p_children);
	ENode *_parse_expression();
	ENode *_parse_operand(Vector<ChainEntry> &r_chain);
	ENode *_parse_postfix(ENode *p_operand);
	bool _parse_list(TokenKind p_close, const char *p_error, Vector<ENode *> &r_list, bool p_pairs = false);
	// r_parser_bug: a chain shape the reader should never build.
	ENode *_reduce_chain(Vector<ChainEntry> &p_chain, bool &r_parser_bug);
	void _free_nodes();

	// expression_eval.cpp. Each kind with children has its own step, so a
	// level of recursion costs only the frame of its kind.
	struct EvalContext {
		const Array &inputs;
		Object *base;
		bool const_only;
		String &error;
	};
	bool evaluate_node(const Array &p_inputs, Object *p_base, ENode *p_node, Variant &r_ret, bool p_const_only, String &r_error_str);
	bool _evaluate(const EvalContext &p_ctx, const ENode *p_node, Variant &r_ret);
	bool _evaluate_operator(const EvalContext &p_ctx, const OperatorNode *p_node, Variant &r_ret);
	bool _evaluate_index(const EvalContext &p_ctx, const IndexNode *p_node, Variant &r_ret);
	bool _evaluate_named_index(const EvalContext &p_ctx, const NamedIndexNode *p_node, Variant &r_ret);
	bool _evaluate_array(const EvalContext &p_ctx, const ArrayNode *p_node, Variant &r_ret);
	bool _evaluate_dictionary(const EvalContext &p_ctx, const DictionaryNode *p_node, Variant &r_ret);
	bool _evaluate_constructor(const EvalContext &p_ctx, const ConstructorNode *p_node, Variant &r_ret);
	bool _evaluate_builtin_func(const EvalContext &p_ctx, const BuiltinFuncNode *p_node, Variant &r_ret);
	bool _evaluate_call(const EvalContext &p_ctx, const CallNode *p_node, Variant &r_ret);
	bool _evaluate_arguments(const EvalContext &p_ctx, const Vector<ENode *> &p_nodes, Vector<Variant> &r_values, Vector<const Variant *> &r_pointers);

protected:
	static void _bind_methods();

public:
	Error parse(const String &p_source, const Vector<String> &p_variable_names = Vector<String>());
	Variant execute(const Array &p_values = Array(), Object *p_base_object = nullptr, bool p_show_error = true, bool p_const_only = false);
	bool has_execute_failed() const { return execute_failed; }
	String get_error_text() const { return error_text; }


	Expression() {}
	~Expression();
};
