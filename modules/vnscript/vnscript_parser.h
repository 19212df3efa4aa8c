#pragma once

// The script language's parser: turns one script's token stream into a
// syntax tree rooted in the script's class. Errors are collected with their
// positions and parsing always runs to the end of the stream.

#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "modules/vnscript/vnscript_data_type.h"
#include "modules/vnscript/vnscript_tokenizer.h"

class VNScriptParserRef;

class VNScriptParser {
public:
	typedef VNScriptParserDataType DataType;
	typedef VNScriptTokenizer::Token Token;
	typedef VNScriptParserClassNode ClassNode;

	struct AnnotationNode;
	struct ExpressionNode;
	struct FunctionNode;
	struct IdentifierNode;
	struct LambdaNode;
	struct LiteralNode;
	struct SuiteNode;
	struct TypeNode;
	struct VariableNode;

	// Nesting beyond this (brackets, blocks, operands) is refused with a
	// parse error instead of running the machine stack out.
	static constexpr int MAX_NESTING_DEPTH = 256;
	// A block gives up after this many statements that made no node.
	static constexpr int MAX_STATEMENT_ERRORS = 101;

	struct ParserError {
		String message;
		int line = 0;
		int column = 0;
	};

	struct Node {
		enum Type : int32_t {
			NONE,
			ANNOTATION,
			ARRAY,
			ASSERT,
			ASSIGNMENT,
			AWAIT,
			BINARY_OPERATOR,
			BREAK,
			BREAKPOINT,
			CALL,
			CAST,
			CLASS,
			CONSTANT,
			CONTINUE,
			DICTIONARY,
			ENUM,
			FOR,
			FUNCTION,
			GET_NODE,
			IDENTIFIER,
			IF,
			LAMBDA,
			LITERAL,
			MATCH,
			MATCH_BRANCH,
			PARAMETER,
			PASS,
			PATTERN,
			PRELOAD,
			RETURN,
			SELF,
			SIGNAL,
			SUBSCRIPT,
			SUITE,
			TERNARY_OPERATOR,
			TYPE,
			TYPE_TEST,
			UNARY_OPERATOR,
			VARIABLE,
			WHILE,
		};

		Type type = NONE;
		int start_line = 0, end_line = 0;
		int start_column = 0, end_column = 0;
		Node *next = nullptr;
		List<AnnotationNode *> annotations;
		DataType datatype;

		virtual DataType get_datatype() const { return datatype; }
		virtual void set_datatype(const DataType &p_datatype) { datatype = p_datatype; }
		virtual bool is_expression() const { return false; }
		virtual ~Node() {}
	};

	struct ExpressionNode : public Node {
		bool reduced = false;
		bool is_constant = false;
		Variant reduced_value;
		bool is_expression() const override { return true; }
	};

	struct AnnotationInfo;

	struct AnnotationNode : public Node {
		StringName name;
		Vector<ExpressionNode *> arguments;
		Vector<Variant> resolved_arguments;
		const AnnotationInfo *info = nullptr;
		PropertyInfo export_info;
		bool is_resolved = false;
		bool is_applied = false;

		// Runs the entry's handler once.
		bool apply(VNScriptParser *p_parser, Node *p_target, ClassNode *p_class);
		AnnotationNode() { type = ANNOTATION; }
	};

	typedef bool (VNScriptParser::*AnnotationAction)(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

	struct AnnotationInfo {
		enum TargetKind : uint32_t {
			NONE = 0,
			SCRIPT = 1 << 0,
			CLASS = 1 << 1,
			VARIABLE = 1 << 2,
			CONSTANT = 1 << 3,
			SIGNAL = 1 << 4,
			FUNCTION = 1 << 5,
			STATEMENT = 1 << 6,
			STANDALONE = 1 << 7,
			CLASS_LEVEL = CLASS | VARIABLE | CONSTANT | SIGNAL | FUNCTION,
		};
		uint32_t target_kind = 0;
		AnnotationAction apply = nullptr;
		MethodInfo info;
	};

	struct ArrayNode : public ExpressionNode {
		Vector<ExpressionNode *> elements;
		ArrayNode() { type = ARRAY; }
	};

	struct AssertNode : public Node {
		ExpressionNode *condition = nullptr;
		ExpressionNode *message = nullptr;
		AssertNode() { type = ASSERT; }
	};

	struct AssignableNode : public Node {
		IdentifierNode *identifier = nullptr;
		ExpressionNode *initializer = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool infer_datatype = false;
		bool use_conversion_assign = false;
		int usages = 0;
	};

	struct AssignmentNode : public ExpressionNode {
		enum Operation : int32_t {
			OP_NONE,
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_SHIFT_LEFT,
			OP_BIT_SHIFT_RIGHT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
		};
		Operation operation = OP_NONE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *assignee = nullptr;
		ExpressionNode *assigned_value = nullptr;
		bool use_conversion_assign = false;
		AssignmentNode() { type = ASSIGNMENT; }
	};

	struct AwaitNode : public ExpressionNode {
		ExpressionNode *to_await = nullptr;
		AwaitNode() { type = AWAIT; }
	};

	struct BinaryOpNode : public ExpressionNode {
		enum OpType : int32_t {
			OP_ADDITION,
			OP_SUBTRACTION,
			OP_MULTIPLICATION,
			OP_DIVISION,
			OP_MODULO,
			OP_POWER,
			OP_BIT_LEFT_SHIFT,
			OP_BIT_RIGHT_SHIFT,
			OP_BIT_AND,
			OP_BIT_OR,
			OP_BIT_XOR,
			OP_LOGIC_AND,
			OP_LOGIC_OR,
			OP_CONTENT_TEST,
			OP_COMP_EQUAL,
			OP_COMP_NOT_EQUAL,
			OP_COMP_LESS,
			OP_COMP_LESS_EQUAL,
			OP_COMP_GREATER,
			OP_COMP_GREATER_EQUAL,
		};
		OpType operation = OP_ADDITION;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *left_operand = nullptr;
		ExpressionNode *right_operand = nullptr;
		BinaryOpNode() { type = BINARY_OPERATOR; }
	};

	struct BreakNode : public Node {
		BreakNode() { type = BREAK; }
	};

	struct BreakpointNode : public Node {
		BreakpointNode() { type = BREAKPOINT; }
	};

	struct CallNode : public ExpressionNode {
		ExpressionNode *callee = nullptr;
		Vector<ExpressionNode *> arguments;
		StringName function_name;
		bool is_super = false;
		bool is_static = false;
		CallNode() { type = CALL; }
	};

	struct CastNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *cast_type = nullptr;
		CastNode() { type = CAST; }
	};

	struct EnumNode : public Node {
		struct Value {
			IdentifierNode *identifier = nullptr;
			ExpressionNode *custom_value = nullptr;
			EnumNode *parent_enum = nullptr;
			int index = -1;
			bool resolved = false;
			int64_t value = 0;
			int line = 0;
			int leftmost_column = 0;
			int rightmost_column = 0;
		};
		IdentifierNode *identifier = nullptr;
		Vector<Value> values;
		Variant dictionary;
		EnumNode() { type = ENUM; }
	};

	struct ConstantNode : public AssignableNode {
		ConstantNode() { type = CONSTANT; }
	};

	struct ContinueNode : public Node {
		ContinueNode() { type = CONTINUE; }
	};

	struct DictionaryNode : public ExpressionNode {
		struct Pair {
			ExpressionNode *key = nullptr;
			ExpressionNode *value = nullptr;
		};
		enum Style : int32_t {
			EQUALS_STYLE,
			COLON_STYLE,
		};
		Vector<Pair> elements;
		Style style = COLON_STYLE;
		DictionaryNode() { type = DICTIONARY; }
	};

	struct ForNode : public Node {
		IdentifierNode *variable = nullptr;
		TypeNode *datatype_specifier = nullptr;
		bool use_conversion_assign = false;
		ExpressionNode *list = nullptr;
		SuiteNode *loop = nullptr;
		ForNode() { type = FOR; }
	};

	struct ParameterNode;

	struct FunctionNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		ParameterNode *rest_parameter = nullptr;
		TypeNode *return_type = nullptr;
		SuiteNode *body = nullptr;
		bool is_abstract = false;
		bool is_static = false;
		bool is_coroutine = false;
		Variant rpc_config;
		MethodInfo info;
		LambdaNode *source_lambda = nullptr;
		Vector<Variant> default_arg_values;
		bool resolved_signature = false;
		bool resolved_body = false;
		FunctionNode() { type = FUNCTION; }
	};

	struct GetNodeNode : public ExpressionNode {
		String full_path;
		bool use_dollar = true;
		GetNodeNode() { type = GET_NODE; }
	};

	struct IdentifierNode : public ExpressionNode {
		enum Source : int32_t {
			UNDEFINED_SOURCE,
			FUNCTION_PARAMETER,
			LOCAL_VARIABLE,
			LOCAL_CONSTANT,
			LOCAL_ITERATOR,
			LOCAL_BIND,
			MEMBER_VARIABLE,
			MEMBER_CONSTANT,
			MEMBER_FUNCTION,
			MEMBER_SIGNAL,
			MEMBER_CLASS,
			INHERITED_VARIABLE,
			STATIC_VARIABLE,
			NATIVE_CLASS,
		};
		StringName name;
		SuiteNode *suite = nullptr;
		Source source = UNDEFINED_SOURCE;
		Node *source_node = nullptr;
		bool function_source_is_static = false;
		FunctionNode *source_function = nullptr;
		int usages = 0;
		IdentifierNode() { type = IDENTIFIER; }
	};

	struct IfNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *true_block = nullptr;
		SuiteNode *false_block = nullptr;
		IfNode() { type = IF; }
	};

	struct LambdaNode : public ExpressionNode {
		FunctionNode *function = nullptr;
		FunctionNode *parent_function = nullptr;
		LambdaNode *parent_lambda = nullptr;
		Vector<IdentifierNode *> captures;
		HashMap<StringName, int> captures_indices;
		bool use_self = false;
		LambdaNode() { type = LAMBDA; }
	};

	struct LiteralNode : public ExpressionNode {
		Variant value;
		LiteralNode() { type = LITERAL; }
	};

	struct PatternNode;

	struct MatchBranchNode : public Node {
		Vector<PatternNode *> patterns;
		SuiteNode *block = nullptr;
		bool has_wildcard = false;
		SuiteNode *guard_body = nullptr;
		MatchBranchNode() { type = MATCH_BRANCH; }
	};

	struct MatchNode : public Node {
		ExpressionNode *test = nullptr;
		Vector<MatchBranchNode *> branches;
		MatchNode() { type = MATCH; }
	};

	struct ParameterNode : public AssignableNode {
		ParameterNode() { type = PARAMETER; }
	};

	struct PassNode : public Node {
		PassNode() { type = PASS; }
	};

	struct PatternNode : public Node {
		enum Type : int32_t {
			PT_LITERAL,
			PT_EXPRESSION,
			PT_BIND,
			PT_ARRAY,
			PT_DICTIONARY,
			PT_REST,
			PT_WILDCARD,
		};
		struct Pair {
			ExpressionNode *key = nullptr;
			PatternNode *value_pattern = nullptr;
		};
		Type pattern_type = PT_LITERAL;
		LiteralNode *literal = nullptr;
		ExpressionNode *expression = nullptr;
		IdentifierNode *bind = nullptr;
		Vector<PatternNode *> array;
		bool rest_used = false;
		Vector<Pair> dictionary;
		HashMap<StringName, IdentifierNode *> binds;
		PatternNode() { type = PATTERN; }
	};

	struct PreloadNode : public ExpressionNode {
		ExpressionNode *path = nullptr;
		String resolved_path;
		Ref<RefCounted> resource;
		PreloadNode() { type = PRELOAD; }
	};

	struct ReturnNode : public Node {
		ExpressionNode *return_value = nullptr;
		bool void_return = false;
		ReturnNode() { type = RETURN; }
	};

	struct SelfNode : public ExpressionNode {
		ClassNode *current_class = nullptr;
		SelfNode() { type = SELF; }
	};

	struct SignalNode : public Node {
		IdentifierNode *identifier = nullptr;
		Vector<ParameterNode *> parameters;
		HashMap<StringName, int> parameters_indices;
		MethodInfo method_info;
		int usages = 0;
		SignalNode() { type = SIGNAL; }
	};

	struct SubscriptNode : public ExpressionNode {
		ExpressionNode *base = nullptr;
		// One of the two, told apart by is_attribute.
		IdentifierNode *attribute = nullptr;
		ExpressionNode *index = nullptr;
		bool is_attribute = false;
		SubscriptNode() { type = SUBSCRIPT; }
	};

	struct SuiteNode : public Node {
		struct Local {
			enum Type : int32_t {
				UNDEFINED,
				CONSTANT,
				VARIABLE,
				PARAMETER,
				FOR_VARIABLE,
				PATTERN_BIND,
			};
			Type type = UNDEFINED;
			StringName name;
			Node *node = nullptr;
			FunctionNode *source_function = nullptr;
			int start_line = 0, end_line = 0, start_column = 0, end_column = 0;
			const char *get_name() const;
		};
		SuiteNode *parent_block = nullptr;
		FunctionNode *parent_function = nullptr;
		IfNode *parent_if = nullptr;
		Vector<Node *> statements;
		Vector<Local> locals;
		HashMap<StringName, int> locals_indices;
		bool has_return = false;
		bool has_continue = false;
		bool has_unreachable_code = false;
		bool is_in_loop = false;

		Local empty;

		bool has_local(const StringName &p_name) const;
		const Local &get_local(const StringName &p_name) const;
		void add_local(const Local &p_local);
		SuiteNode() { type = SUITE; }
	};

	struct TernaryOpNode : public ExpressionNode {
		ExpressionNode *condition = nullptr;
		ExpressionNode *true_expr = nullptr;
		ExpressionNode *false_expr = nullptr;
		TernaryOpNode() { type = TERNARY_OPERATOR; }
	};

	struct TypeNode : public Node {
		Vector<IdentifierNode *> type_chain;
		Vector<TypeNode *> container_types;
		TypeNode() { type = TYPE; }
	};

	struct TypeTestNode : public ExpressionNode {
		ExpressionNode *operand = nullptr;
		TypeNode *test_type = nullptr;
		DataType test_datatype;
		TypeTestNode() { type = TYPE_TEST; }
	};

	struct UnaryOpNode : public ExpressionNode {
		enum OpType : int32_t {
			OP_POSITIVE,
			OP_NEGATIVE,
			OP_COMPLEMENT,
			OP_LOGIC_NOT,
		};
		OpType operation = OP_POSITIVE;
		Variant::Operator variant_op = Variant::OP_MAX;
		ExpressionNode *operand = nullptr;
		UnaryOpNode() { type = UNARY_OPERATOR; }
	};

	struct VariableNode : public AssignableNode {
		enum PropertyStyle : int32_t {
			PROP_NONE,
			PROP_INLINE,
			PROP_SETGET,
		};
		PropertyStyle property = PROP_NONE;
		// Inline accessors are functions, named ones identifiers: the
		// property style tells which member of each pair is in use.
		union {
			FunctionNode *setter = nullptr;
			IdentifierNode *setter_name;
		};
		IdentifierNode *setter_parameter = nullptr;
		union {
			FunctionNode *getter = nullptr;
			IdentifierNode *getter_name;
		};
		bool exported = false;
		bool onready = false;
		PropertyInfo export_info;
		int assignments = 0;
		bool is_static = false;
		VariableNode() { type = VARIABLE; }
	};

	struct WhileNode : public Node {
		ExpressionNode *condition = nullptr;
		SuiteNode *loop = nullptr;
		WhileNode() { type = WHILE; }
	};

	// -- parser state ---------------------------------------------------------

	bool is_tool = false;
	String script_path;
	bool for_completion = false;
	bool read_body = true;
	bool panic_mode = false;
	bool can_break = false;
	bool can_continue = false;
	List<bool> multiline_stack;
	HashMap<String, Ref<VNScriptParserRef>> depended_parsers;

	ClassNode *head = nullptr;
	Node *list = nullptr;
	List<ParserError> errors;

	VNScriptTokenizer *tokenizer = nullptr;
	Token previous;
	Token current;

	ClassNode *current_class = nullptr;
	FunctionNode *current_function = nullptr;
	LambdaNode *current_lambda = nullptr;
	SuiteNode *current_suite = nullptr;
	bool in_lambda = false;
	bool lambda_ended = false;
	List<AnnotationNode *> annotation_stack;
	List<Node *> nodes_in_progress;
	// Open brackets, blocks and operands of the running parse.
	int nesting_depth = 0;

	// The process-wide annotation registry, filled by the first parser.
	static HashMap<StringName, AnnotationInfo> valid_annotations;

	static bool register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments = Vector<Variant>(), bool p_is_vararg = false);
	static void get_annotation_list(List<MethodInfo> *r_annotations);
	static void cleanup();
	// The Variant type of a built-in type name; Variant::VARIANT_MAX for any
	// other name.
	static Variant::Type get_builtin_type(const StringName &p_type);
	// The narrowest engine class or global script class a type denotes;
	// exported object variables are described with it.
	static StringName _find_narrowest_native_or_global_class(const DataType &p_type);
	// The element type of a packed array type; Nil for any other type.
	static Variant::Type packed_element_type(Variant::Type p_packed);

	// -- entry points ---------------------------------------------------------

	Error parse(const String &p_source_code, const String &p_script_path, bool p_for_completion, bool p_parse_body = true);
	Error parse_binary(const Vector<uint8_t> &p_binary, const String &p_script_path);
	// Parses with a tokenizer the caller made and keeps; the token file
	// writer records the stream this way.
	Error parse_with_tokenizer(VNScriptTokenizer *p_tokenizer, const String &p_script_path);
	void clear();

	ClassNode *get_tree() const { return head; }
	bool is_tool_script() const { return is_tool; }
	const List<ParserError> &get_errors() const { return errors; }

	ClassNode *find_class(const String &p_qualified_name) const;
	bool has_class(const ClassNode *p_class) const;
	Ref<VNScriptParserRef> get_depended_parser_for(const String &p_path);

	void push_error(const String &p_message, const Node *p_origin = nullptr);

	VNScriptParser();
	~VNScriptParser();

private:
	// -- token stream (vnscript_parser.cpp) --
	Token advance();
	bool match(Token::Type p_token_type);
	bool check(Token::Type p_token_type) const;
	bool consume(Token::Type p_token_type, const String &p_error_message);
	bool is_at_end() const;
	bool is_statement_end_token() const;
	bool is_statement_end() const;
	void end_statement(const String &p_context);
	void synchronize();
	void push_multiline(bool p_state);
	void pop_multiline();
	bool enter_nesting(const Node *p_origin = nullptr);
	void leave_nesting() { nesting_depth--; }
	Error run_parse();

	template <typename T>
	T *alloc_node() {
		T *node = memnew(T);
		node->next = list;
		list = node;
		reset_extents(node, previous);
		nodes_in_progress.push_back(node);
		return node;
	}
	void reset_extents(Node *p_node, const Token &p_token);
	void reset_extents(Node *p_node, const Node *p_from);
	void complete_extents(Node *p_node);

	// -- class level (vnscript_parser_class.cpp) --
	void parse_program();
	void parse_extends();
	ClassNode *parse_class(bool p_is_static);
	void parse_class_body(bool p_is_multiline);
	template <typename T>
	void parse_class_member(T *(VNScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target, const String &p_member_kind, bool p_is_static = false);
	EnumNode *parse_enum(bool p_is_static);
	ConstantNode *parse_constant(bool p_is_static);
	SignalNode *parse_signal(bool p_is_static);
	FunctionNode *parse_function(bool p_is_static);
	VariableNode *parse_variable(bool p_is_static);
	VariableNode *parse_variable(bool p_is_static, bool p_allow_property);
	VariableNode *parse_property(VariableNode *p_variable, bool p_need_indent);
	void parse_property_getter(VariableNode *p_variable);
	void parse_property_setter(VariableNode *p_variable);
	ParameterNode *parse_parameter();
	bool parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type);
	TypeNode *parse_type(bool p_allow_void = false);
	AnnotationNode *parse_annotation(uint32_t p_valid_targets);
	bool validate_annotation_arguments(AnnotationNode *p_annotation);
	void clear_unused_annotations();
	void add_class_member(ClassNode *p_class, Node *p_member, int p_kind, const String &p_kind_word);
	void add_member_group(AnnotationNode *p_annotation);

	// -- statements (vnscript_parser_statements.cpp) --
	SuiteNode *parse_suite(const String &p_context, SuiteNode *p_suite = nullptr, bool p_for_lambda = false);
	Node *parse_statement();
	IfNode *parse_if(const String &p_token = "if");
	MatchNode *parse_match();
	MatchBranchNode *parse_match_branch();
	PatternNode *parse_match_pattern(PatternNode *p_root_pattern = nullptr);
	ForNode *parse_for();
	WhileNode *parse_while();
	ReturnNode *parse_return();
	AssertNode *parse_assert();

	// -- expressions (vnscript_parser_expressions.cpp) --
public:
	enum Precedence {
		PREC_NONE,
		PREC_ASSIGNMENT,
		PREC_CAST,
		PREC_TERNARY,
		PREC_LOGIC_OR,
		PREC_LOGIC_AND,
		PREC_LOGIC_NOT,
		PREC_CONTENT_TEST,
		PREC_COMPARISON,
		PREC_BIT_OR,
		PREC_BIT_XOR,
		PREC_BIT_AND,
		PREC_BIT_SHIFT,
		PREC_ADDITION_SUBTRACTION,
		PREC_FACTOR,
		PREC_SIGN,
		PREC_BIT_NOT,
		PREC_POWER,
		PREC_TYPE_TEST,
		PREC_AWAIT,
		PREC_CALL,
		PREC_ATTRIBUTE,
		PREC_SUBSCRIPT,
		PREC_PRIMARY,
	};
	typedef ExpressionNode *(VNScriptParser::*ParseFunction)(ExpressionNode *p_previous_operand, bool p_can_assign);
	struct ParseRule {
		ParseFunction prefix = nullptr;
		ParseFunction infix = nullptr;
		Precedence precedence = PREC_NONE;
	};
	static const ParseRule *get_rule(Token::Type p_token_type);

private:
	ExpressionNode *parse_expression(bool p_can_assign, bool p_stop_on_assign = false);
	ExpressionNode *parse_precedence(Precedence p_precedence, bool p_can_assign, bool p_stop_on_assign = false);
	ExpressionNode *parse_literal(ExpressionNode *p_previous_operand, bool p_can_assign);
	LiteralNode *parse_literal();
	ExpressionNode *parse_self(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_identifier(ExpressionNode *p_previous_operand, bool p_can_assign);
	IdentifierNode *parse_identifier();
	ExpressionNode *parse_builtin_constant(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_unary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_binary_not_in_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_ternary_operator(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_assignment(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_array(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_dictionary(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_call(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_get_node(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_preload(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_grouping(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_cast(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_await(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_attribute(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_subscript(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_lambda(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_type_test(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_yield(ExpressionNode *p_previous_operand, bool p_can_assign);
	ExpressionNode *parse_invalid_token(ExpressionNode *p_previous_operand, bool p_can_assign);

	// -- annotation handlers (vnscript_parser_annotations.cpp) --
	bool tool_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	template <PropertyHint t_hint, Variant::Type t_type>
	bool export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool export_tool_button_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	template <PropertyUsageFlags t_usage>
	bool export_group_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool warning_ignore_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool warning_ignore_region_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);
	bool rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class);

	static void fill_annotation_registry();
	friend struct VNScriptParserClassNode;
};

// The class node sits outside the parser so that DataType can point to it
// without the whole parser.
struct VNScriptParserClassNode : public VNScriptParser::Node {
	typedef VNScriptParser P;
	struct Member {
		enum Type : int32_t {
			UNDEFINED,
			CLASS,
			CONSTANT,
			FUNCTION,
			SIGNAL,
			VARIABLE,
			ENUM,
			ENUM_VALUE,
			GROUP,
		};
		Type type = UNDEFINED;
		P::Node *node = nullptr;
		P::EnumNode::Value enum_value;
		const char *get_type_name() const;
		StringName get_name() const;
	};

	P::IdentifierNode *identifier = nullptr;
	String icon_path;
	String simplified_icon_path;
	Vector<Member> members;
	HashMap<StringName, int> members_indices;
	VNScriptParserClassNode *outer = nullptr;
	bool extends_used = false;
	bool onready_used = false;
	bool is_abstract = false;
	bool has_static_data = false;
	bool annotated_static_unload = false;
	String extends_path;
	Vector<P::IdentifierNode *> extends;
	String fully_qualified_name;
	VNScriptParserDataType base_type;
	bool resolved_interface = false;
	bool resolved_body = false;

	bool has_member(const StringName &p_name) const { return members_indices.has(p_name); }
	const Member &get_member(const StringName &p_name) const { return members[members_indices.get(p_name)]; }
	VNScriptParserClassNode() { type = CLASS; }
};
