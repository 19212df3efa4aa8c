#pragma once

// The static analyzer of one script's parse tree: it resolves class
// inheritance, member types and function bodies, gives every expression a
// static type, folds constants and links every name to its declaration, so
// the compiler only reads what is recorded on the nodes.

#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_parser.h"

class VNScript;

class VNScriptAnalyzer {
public:
	typedef VNScriptParserDataType DataType;
	typedef VNScriptParser P;
	typedef VNScriptParserClassNode ClassNode;

private:
	VNScriptParser *parser = nullptr;
	P::EnumNode *current_enum = nullptr;
	P::LambdaNode *current_lambda = nullptr;
	List<P::LambdaNode *> pending_body_resolution_lambdas;
	HashMap<const ClassNode *, Ref<VNScriptParserRef>> external_parser_cache;
	bool static_context = false;

	// -- classes, inheritance and members (vnscript_analyzer_classes.cpp) --
	Ref<VNScriptParserRef> get_external_parser_for_class(const ClassNode *p_class, const ClassNode *p_from_class, const char *p_context, const P::Node *p_source);
	Ref<VNScriptParserRef> find_external_parser_in_ref(const ClassNode *p_class, const Ref<VNScriptParserRef> &p_ref);
	Ref<VNScriptParserRef> find_external_parser_in_parser(const ClassNode *p_class, VNScriptParser *p_parser);
	void cache_external_parsers_of_chain(ClassNode *p_class, const P::Node *p_source);
	void apply_annotations(P::Node *p_target, ClassNode *p_class, bool p_skip_warning_ignore = false);
	void resolve_class_member(ClassNode *p_class, int p_index, const P::Node *p_source = nullptr);
	void resolve_member_work(ClassNode *p_class, ClassNode::Member &r_member, const P::Node *p_source);
	void resolve_enum_value_member(ClassNode *p_class, ClassNode::Member &r_member, const P::Node *p_source);
	void reduce_enum_value(P::EnumNode::Value &r_value, P::EnumNode *p_enum);
	void run_external_class_step(const Ref<VNScriptParserRef> &p_ref, ClassNode *p_class, const P::Node *p_source, bool p_body);
	void resolve_class_interface(ClassNode *p_class, const P::Node *p_source, bool p_recursive);
	void resolve_class_body(ClassNode *p_class, const P::Node *p_source, bool p_recursive);
	void check_class_accessors(ClassNode *p_class);
	void check_abstract_methods(ClassNode *p_class);
	void resolve_pending_lambda_bodies();
	void resolve_function_signature(P::FunctionNode *p_function, const P::Node *p_source, bool p_is_lambda);
	void resolve_function_body(P::FunctionNode *p_function, bool p_is_lambda);

	// -- names and types (vnscript_analyzer_names.cpp) --
	DataType resolve_type_specifier(P::TypeNode *p_type);
	DataType type_from_local_script_constant(const Variant &p_value, const P::Node *p_error_node, const P::Node *p_fallback_node);
	DataType head_type_of_script_path(const String &p_path, bool &r_ok);
	void reduce_identifier_from_base(P::IdentifierNode *p_identifier, const DataType *p_base = nullptr);
	void reduce_identifier_from_base_set_class(P::IdentifierNode *p_identifier, const DataType &p_type);
	void reduce_identifier(P::IdentifierNode *p_identifier, bool p_can_be_builtin = false);
	void reduce_subscript(P::SubscriptNode *p_subscript, bool p_can_be_pseudo_type = false);
	void reduce_self(P::SelfNode *p_self);
	void reduce_get_node(P::GetNodeNode *p_get_node);
	void mark_lambda_use_self();
	DataType type_of_global_class(const StringName &p_name, const P::Node *p_source);

	// -- statements and declarations (vnscript_analyzer_statements.cpp) --
	void resolve_node(P::Node *p_node, bool p_is_root = true);
	void resolve_suite(P::SuiteNode *p_suite, bool p_is_root = true);
	void update_suite_type(P::Node *p_suite, P::Node *p_statement);
	void resolve_for(P::ForNode *p_for);
	void resolve_match_branch(P::MatchBranchNode *p_branch, P::ExpressionNode *p_test);
	void resolve_match_pattern(P::PatternNode *p_pattern, P::ExpressionNode *p_test);
	void resolve_return(P::ReturnNode *p_return);
	void resolve_assignable(P::AssignableNode *p_assignable, const char *p_kind);
	void type_array_literal(P::ArrayNode *p_array, const DataType &p_element_type);
	void type_dictionary_literal(P::DictionaryNode *p_dictionary, const DataType &p_key_type, const DataType &p_value_type);
	void type_literal_from_context(P::ExpressionNode *p_value, const DataType &p_context);
	void convert_constant_to_type(P::ExpressionNode *p_expression, const DataType &p_type, const char *p_usage, bool p_is_cast = false);
	Variant fold_constant_value(P::ExpressionNode *p_expression, bool &r_valid);
	void weaken_declaration_type(P::ExpressionNode *p_expression);

	// -- expressions (vnscript_analyzer_expressions.cpp) --
	void reduce_expression(P::ExpressionNode *p_expression, bool p_is_root = false);
	void reduce_literal(P::LiteralNode *p_literal);
	void reduce_array(P::ArrayNode *p_array);
	void reduce_assignment(P::AssignmentNode *p_assignment);
	void reduce_await(P::AwaitNode *p_await);
	void reduce_binary_op(P::BinaryOpNode *p_op);
	void reduce_unary_op(P::UnaryOpNode *p_op);
	void reduce_ternary_op(P::TernaryOpNode *p_op, bool p_is_root);
	void reduce_cast(P::CastNode *p_cast);
	void reduce_type_test(P::TypeTestNode *p_test);
	void reduce_dictionary(P::DictionaryNode *p_dictionary);
	void reduce_preload(P::PreloadNode *p_preload);
	void reduce_lambda(P::LambdaNode *p_lambda);
	Variant constant_dictionary_value(P::DictionaryNode *p_dictionary, bool &r_valid);
	Variant constant_container_call_value(P::CallNode *p_call, bool &r_valid);

	// -- calls (vnscript_analyzer_calls.cpp) --
	void reduce_call(P::CallNode *p_call, bool p_is_await = false, bool p_is_root = false);
	bool reduce_builtin_construction(P::CallNode *p_call, Variant::Type p_type, bool p_all_constant);
	void reduce_utility_call(P::CallNode *p_call, const MethodInfo &p_info, bool p_all_constant, bool p_can_fold, bool p_is_vnscript_utility, bool p_is_await, bool p_is_root);
	bool get_function_signature(P::Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, uint32_t &r_method_flags, StringName *r_native_class = nullptr);
	void validate_call_args(const List<DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, const P::CallNode *p_call);
	void validate_call_args_from_info(const MethodInfo &p_info, const P::CallNode *p_call);
	bool signature_from_method_info(const MethodInfo &p_info, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, uint32_t &r_method_flags);

	// -- type builders (vnscript_analyzer_types.cpp) --
	DataType type_from_variant(const Variant &p_value, const P::Node *p_source);
	DataType type_from_property(const PropertyInfo &p_property, bool p_is_arg = false, bool p_is_readonly = false) const;
	Ref<VNScript> load_dependency_shallow_script(const String &p_path, Error &r_error);

	void push_error(const String &p_message, const P::Node *p_origin);

public:
	// Names the language's utility table provides, until that table is
	// joined to the analyzer: the name's description, and whether a call
	// with constant arguments may be run at analysis time.
	typedef bool (*UtilityLookup)(const StringName &p_name, MethodInfo *r_info, bool *r_is_constant);
	static inline UtilityLookup utility_lookup = nullptr;
	// Runs one language utility at analysis time (constant arguments only).
	typedef void (*UtilityCall)(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static inline UtilityCall utility_call = nullptr;
	// The Callable a utility function's name stands for as a value.
	typedef Variant (*UtilityCallableMaker)(const StringName &p_name);
	static inline UtilityCallableMaker make_utility_callable = nullptr;

	// Whether a value typed p_source may be used where p_target is expected;
	// implicit conversion admits strict conversions between built-in types.
	static bool check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion = false);
	// The static result of a Variant operator; r_valid is false for an
	// undefined operation between hard types.
	static DataType operation_result_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid);
	static DataType operation_result_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid);

	// Type builders shared with the compiler.
	static DataType type_from_metatype(const DataType &p_meta_type);
	static DataType make_builtin_meta_type(Variant::Type p_type);
	static DataType make_native_meta_type(const StringName &p_class);
	static DataType make_script_meta_type(const Ref<Script> &p_script);
	static DataType make_enum_type(const StringName &p_enum_name, const String &p_owner, bool p_meta);
	static DataType make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta);
	static DataType make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta);
	static DataType make_global_enum_type(const StringName &p_enum_name, const StringName &p_owner, bool p_meta);
	static DataType make_class_enum_type(const StringName &p_enum_name, const ClassNode *p_class, const String &p_script_path, bool p_meta);
	static DataType make_callable_type(const MethodInfo &p_info);
	static DataType make_signal_type(const MethodInfo &p_info);
	static DataType member_datatype(const ClassNode::Member &p_member);
	static const P::Node *member_source_node(const ClassNode::Member &p_member);
	static String member_name(const ClassNode::Member &p_member);
	static bool class_has_function(const ClassNode *p_class, const StringName &p_name);
	static MethodInfo info_from_utility_func(const StringName &p_function);

	// Reports, at p_member_node, the first clash of a member's name with a
	// parent class's member, the native base's members, an engine class or
	// a built-in type.
	void check_member_name_conflict(const ClassNode *p_class_node, const StringName &p_member_name, const P::Node *p_member_node);

	// The passes. Inheritance of one class (and its inner classes when
	// recursive); interface and bodies over the head class.
	Error resolve_class_inheritance(ClassNode *p_class, const P::Node *p_source = nullptr);
	Error resolve_class_inheritance(ClassNode *p_class, bool p_recursive);
	void resolve_class_member(ClassNode *p_class, const StringName &p_name, const P::Node *p_source = nullptr);
	void get_class_node_current_scope_classes(ClassNode *p_node, List<ClassNode *> *p_list, const P::Node *p_source);
	void resolve_annotation(P::AnnotationNode *p_annotation);
	Error resolve_inheritance();
	Error resolve_interface();
	Error resolve_body();
	Error resolve_dependencies();
	Error analyze();

	// The parser reference's steps past the parse.
	static Error run_step(VNScriptParserRef *p_ref, VNScriptParserRef::Status p_step);
	// Makes parser references run the analyzer for their steps.
	static void install();

	VNScriptParser *get_parser() const { return parser; }
	explicit VNScriptAnalyzer(VNScriptParser *p_parser);
	~VNScriptAnalyzer();
};
