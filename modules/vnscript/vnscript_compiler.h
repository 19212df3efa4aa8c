#pragma once

// Turns the analyzed tree of one script file into the runtime objects of a
// VNScript: one script object per class, the member tables of each and one
// compiled function per function, accessor, implicit initializer, static
// initializer and lambda. The first error of a compile wins.

#include "core/error/error_list.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"
#include "modules/vnscript/vnscript_codegen.h"
#include "modules/vnscript/vnscript_parser.h"

class MethodBind;
class VNScript;
class VNScriptFunction;
struct VNScriptCodeGenContext;

class VNScriptCompiler {
public:
	typedef VNScriptParser P;
	typedef VNScriptCodeGenContext CodeGenContext;
	typedef VNScriptCodeGenerator::Address Address;

	// Where one lambda function sits, to pair it with its counterpart after
	// a recompile.
	struct LambdaReplacementInfo {
		VNScriptFunction *function = nullptr;
		VNScriptFunction *parent_function = nullptr;
		VNScript *script = nullptr;
		StringName name;
		int32_t initial_line = 0;
		int32_t position = 0;
		int32_t depth = 0;
		int32_t capture_count = 0;
		bool uses_self = false;
		int32_t argument_count = 0;
		int32_t default_argument_count = 0;
		Vector<LambdaReplacementInfo> nested_lambdas;
	};

	struct ScriptReplacementInfo {
		Vector<LambdaReplacementInfo> implicit_new_lambdas;
		Vector<LambdaReplacementInfo> implicit_ready_lambdas;
		Vector<LambdaReplacementInfo> static_initializer_lambdas;
		HashMap<StringName, Vector<LambdaReplacementInfo>> member_function_lambdas;
		HashMap<StringName, ScriptReplacementInfo> inner_class_infos;
	};

private:
	const VNScriptParser *parser = nullptr;
	HashMap<VNScript *, bool> prepared_scripts;
	HashMap<VNScript *, bool> preparing_scripts;
	VNScript *main_script = nullptr;
	int32_t error_line = -1;
	int32_t error_column = -1;
	String error;
	const P::ExpressionNode *awaited_expression = nullptr;
	bool has_static_data = false;

	// -- entry and classes (vnscript_compiler.cpp) --
	void create_class_scripts(VNScript *p_script, const P::ClassNode *p_class, bool p_keep_state);
	Error compile_class(VNScript *p_script, const P::ClassNode *p_class);
	void set_error(const String &p_error, const P::Node *p_node);
	static VNScript *lookup_class_script(VNScript *p_script, const String &p_fqcn);
	static bool owns_class_script(VNScript *p_script, VNScript *p_other);
	static void initialize_static_defaults(VNScript *p_script);

	// -- run-time types and shared operations (vnscript_compiler.cpp) --
	VNScriptDataType runtime_type_from_datatype(const P::DataType &p_datatype, VNScript *p_owner, bool p_handle_metatype = true);
	bool _is_class_member_property(CodeGenContext &p_context, const StringName &p_name);
	Vector<Address> add_locals_in_block(CodeGenContext &p_context, const P::SuiteNode *p_block);

	// -- members and static initializer (vnscript_compiler_members.cpp) --
	Error populate_class_members(VNScript *p_script, const P::ClassNode *p_class);
	VNScriptFunction *make_static_initializer(VNScript *p_script, const P::ClassNode *p_class, Error &r_error);

	// -- functions and statements (vnscript_compiler_function.cpp) --
	VNScriptFunction *compile_function(Error &r_error, VNScript *p_script, const P::ClassNode *p_class, const P::FunctionNode *p_func, bool p_for_ready, bool p_for_lambda);
	Error compile_block(CodeGenContext &p_context, const P::SuiteNode *p_block, bool p_add_locals = true, bool p_clear_locals = true);
	Error compile_statement(CodeGenContext &p_context, const P::Node *p_statement, const P::SuiteNode *p_block);
	Error compile_for(CodeGenContext &p_context, const P::ForNode *p_for);
	Error compile_match(CodeGenContext &p_context, const P::MatchNode *p_match);
	void clear_block_locals(CodeGenContext &p_context, const Vector<Address> &p_locals);

	// -- expressions (vnscript_compiler_expressions.cpp) --
	Address compile_expression(CodeGenContext &p_context, Error &r_error, const P::ExpressionNode *p_expression, bool p_root = false, bool p_initializer = false);
	Address compile_identifier(CodeGenContext &p_context, Error &r_error, const P::IdentifierNode *p_identifier, bool p_initializer);
	Address compile_subscript(CodeGenContext &p_context, Error &r_error, const P::SubscriptNode *p_subscript);
	Address compile_lambda(CodeGenContext &p_context, Error &r_error, const P::LambdaNode *p_lambda);

	// -- calls and assignments (vnscript_compiler_calls.cpp) --
	Address compile_call(CodeGenContext &p_context, Error &r_error, const P::CallNode *p_call, bool p_root);
	Address compile_assignment(CodeGenContext &p_context, Error &r_error, const P::AssignmentNode *p_assignment);
	bool can_use_validated_call(const MethodBind *p_method, const Vector<Address> &p_arguments);

	// -- match patterns and lambda replacement (vnscript_compiler_match.cpp) --
	Address compile_match_pattern(CodeGenContext &p_context, Error &r_error, const P::PatternNode *p_pattern, const Address &p_value, const Address &p_type, const Address &p_previous_test, bool p_is_first, bool p_is_nested);
	static LambdaReplacementInfo _get_function_replacement_info(VNScriptFunction *p_func, int p_index, int p_depth, VNScriptFunction *p_parent_func);
	static ScriptReplacementInfo collect_script_lambda_info(VNScript *p_script);
	static void _get_function_ptr_replacements(HashMap<VNScriptFunction *, VNScriptFunction *> &r_replacements, const LambdaReplacementInfo &p_old_info, const LambdaReplacementInfo *p_new_info);
	static void get_script_ptr_replacements(HashMap<VNScriptFunction *, VNScriptFunction *> &r_replacements, const ScriptReplacementInfo &p_old_info, const ScriptReplacementInfo *p_new_info);

public:
	// Compiles p_parser's tree into p_script. p_keep_state only decides
	// whether inner-class scripts of an earlier compile are reused by name.
	Error compile(const VNScriptParser *p_parser, VNScript *p_script, bool p_keep_state);

	const String &get_error() const { return error; }
	int get_error_line() const { return error_line; }
	int get_error_column() const { return error_column; }

	// Whether a slot of this type may keep an object alive.
	static bool type_may_hold_object(const VNScriptDataType &p_type);

	// Joins the parse, analysis and code generation steps to the
	// language's utility functions and to script reloading; the module
	// calls it once its utility table is registered.
	static void install();

	VNScriptCompiler();
	~VNScriptCompiler();
};
