#include "modules/vnscript/vnscript_compiler.h"

#include "core/error/error_macros.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_compiler_context.h"

PropertyInfo vnscript_compiler_property_info(const VNScriptParser::DataType &p_type, const String &p_name);

// -- functions ----------------------------------------------------------------------

VNScriptFunction *VNScriptCompiler::compile_function(Error &r_error, VNScript *p_script, const P::ClassNode *p_class, const P::FunctionNode *p_func, bool p_for_ready, bool p_for_lambda) {
	r_error = OK;
	CodeGenContext context;
	VNScriptByteCodeGenerator *generator = memnew(VNScriptByteCodeGenerator);
	context.script = p_script;
	context.class_node = p_class;
	context.function_node = p_func;
	context.generator = generator;

	StringName func_name;
	bool is_static = false;
	Variant rpc_config;
	VNScriptDataType return_type;
	MethodInfo method_info;
	method_info.flags = METHOD_FLAG_NORMAL;

	if (p_func != nullptr) {
		func_name = p_func->identifier != nullptr ? p_func->identifier->name : StringName("<anonymous lambda>");
		is_static = p_func->is_static;
		rpc_config = p_func->rpc_config;
		return_type = runtime_type_from_datatype(p_func->get_datatype(), p_script);
		if (p_func->is_abstract) {
			method_info.flags |= METHOD_FLAG_VIRTUAL_REQUIRED;
		}
	} else {
		func_name = p_for_ready ? "@implicit_ready" : "@implicit_new";
		return_type = VNScriptDataType::make_builtin(Variant::NIL);
	}
	if (is_static) {
		method_info.flags |= METHOD_FLAG_STATIC;
	}
	context.function_name = func_name;
	context.is_static = is_static;
	method_info.name = func_name;

	generator->begin_function(p_script, func_name, is_static, rpc_config, return_type);

	int optional_parameters = 0;
	Address rest_address;
	bool has_rest = false;
	if (p_func != nullptr) {
		for (const P::ParameterNode *parameter : p_func->parameters) {
			const VNScriptDataType type = runtime_type_from_datatype(parameter->get_datatype(), p_script);
			const StringName name = parameter->identifier->name;
			const bool optional = parameter->initializer != nullptr;
			const uint32_t slot = generator->declare_parameter(name, optional, type);
			context.parameters.insert(name, Address(Address::FUNCTION_PARAMETER, slot, type));
			method_info.arguments.push_back(vnscript_compiler_property_info(parameter->get_datatype(), name));
			if (optional) {
				optional_parameters++;
			}
		}
		if (p_func->rest_parameter != nullptr) {
			rest_address = context.add_local(p_func->rest_parameter->identifier->name, runtime_type_from_datatype(p_func->rest_parameter->get_datatype(), p_script));
			has_rest = true;
			method_info.flags |= METHOD_FLAG_VARARG;
		}
		for (const Variant &value : p_func->default_arg_values) {
			method_info.default_arguments.push_back(value);
		}
	}

	const bool is_implicit_initializer = p_func == nullptr && !p_for_ready && !p_for_lambda;
	const bool is_implicit_ready = p_func == nullptr && p_for_ready;
	const bool is_initializer = p_func != nullptr && !p_for_lambda && func_name == StringName("_init");

	if (is_implicit_initializer) {
		// Typed members hold their type's empty value before any
		// initializer runs, so an initializer may read a later member.
		for (const P::ClassNode::Member &member : p_class->members) {
			if (member.type != P::ClassNode::Member::VARIABLE) {
				continue;
			}
			const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
			if (variable->is_static) {
				continue;
			}
			const VNScriptDataType type = runtime_type_from_datatype(variable->get_datatype(), p_script);
			if (type.kind == VNScriptDataType::VARIANT) {
				continue;
			}
			generator->write_newline(variable->start_line);
			const Address target(Address::MEMBER, p_script->member_indices[variable->identifier->name].index, type);
			context.write_empty_value(target, type);
		}
	}

	if (p_func == nullptr && !p_for_lambda) {
		for (const P::ClassNode::Member &member : p_class->members) {
			if (member.type != P::ClassNode::Member::VARIABLE) {
				continue;
			}
			const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
			if (variable->is_static || variable->onready != p_for_ready || variable->initializer == nullptr) {
				continue;
			}
			generator->write_newline(variable->initializer->start_line);
			const Address value = compile_expression(context, r_error, variable->initializer, false, true);
			if (r_error != OK) {
				memdelete(generator);
				return nullptr;
			}
			const VNScriptDataType type = runtime_type_from_datatype(variable->get_datatype(), p_script);
			const Address target(Address::MEMBER, p_script->member_indices[variable->identifier->name].index, type);
			if (variable->use_conversion_assign) {
				generator->write_assign_with_conversion(target, value);
			} else {
				generator->write_assign(target, value);
			}
			context.release(value);
		}
	}

	if (p_func != nullptr && optional_parameters > 0) {
		generator->begin_default_arguments();
		const int first = p_func->parameters.size() - optional_parameters;
		for (int i = first; i < p_func->parameters.size(); i++) {
			const P::ParameterNode *parameter = p_func->parameters[i];
			const Address value = compile_expression(context, r_error, parameter->initializer);
			if (r_error != OK) {
				memdelete(generator);
				return nullptr;
			}
			const Address target = context.parameters[parameter->identifier->name];
			generator->write_default_argument(target, value, parameter->use_conversion_assign);
			context.release(value);
		}
		generator->end_default_arguments();
	}

	if (p_func != nullptr && p_func->body != nullptr) {
		r_error = compile_block(context, p_func->body, true, false);
		if (r_error != OK) {
			memdelete(generator);
			return nullptr;
		}
	}

	generator->set_first_line(p_func != nullptr ? p_func->start_line : 0);
	VNScriptFunction *function = generator->finish_function();

	if (is_initializer) {
		p_script->initializer = function;
	} else if (is_implicit_initializer) {
		p_script->implicit_initializer = function;
	} else if (is_implicit_ready) {
		p_script->implicit_ready = function;
	}

	if (p_func != nullptr) {
		if (p_func->body != nullptr && p_func->body->has_return) {
			function->return_type = runtime_type_from_datatype(p_func->get_datatype(), p_script);
			method_info.return_val = vnscript_compiler_property_info(p_func->get_datatype(), String());
		} else {
			function->return_type = VNScriptDataType::make_builtin(Variant::NIL);
		}
		if (has_rest) {
			function->rest_argument_index = int(rest_address.index);
		}
		function->method_info = method_info;
		if (!p_for_lambda) {
			p_script->functions[func_name] = function;
		}
	} else {
		function->method_info = method_info;
	}

	memdelete(generator);
	return function;
}

// -- blocks -------------------------------------------------------------------------

void VNScriptCompiler::clear_block_locals(CodeGenContext &p_context, const Vector<Address> &p_locals) {
	for (const Address &local : p_locals) {
		if (type_may_hold_object(local.type)) {
			p_context.generator->write_clear(local);
		}
	}
}

Error VNScriptCompiler::compile_block(CodeGenContext &p_context, const P::SuiteNode *p_block, bool p_add_locals, bool p_clear_locals) {
	VNScriptCodeGenerator *generator = p_context.generator;
	generator->clear_pending_temporaries();
	p_context.start_block();

	Vector<Address> block_locals;
	if (p_add_locals) {
		block_locals = add_locals_in_block(p_context, p_block);
	}

	for (const P::Node *statement : p_block->statements) {
		generator->write_newline(statement->start_line);
		const Error err = compile_statement(p_context, statement, p_block);
		if (err != OK) {
			return err;
		}
		generator->clear_pending_temporaries();
	}

	if (p_add_locals && p_clear_locals) {
		clear_block_locals(p_context, block_locals);
	}
	p_context.end_block();
	return OK;
}

Error VNScriptCompiler::compile_for(CodeGenContext &p_context, const P::ForNode *p_for) {
	VNScriptCodeGenerator *generator = p_context.generator;
	Error err = OK;
	p_context.start_block();

	const VNScriptDataType variable_type = runtime_type_from_datatype(p_for->variable->get_datatype(), p_context.script);
	const Address iterator = p_context.add_local(p_for->variable->name, variable_type);

	const P::CallNode *range_call = nullptr;
	if (p_for->list != nullptr && p_for->list->type == P::Node::CALL) {
		const P::CallNode *call = static_cast<const P::CallNode *>(p_for->list);
		if (call->callee != nullptr && call->callee->type == P::Node::IDENTIFIER && static_cast<const P::IdentifierNode *>(call->callee)->name == StringName("range")) {
			range_call = call;
		}
	}
	const bool is_range = range_call != nullptr;

	generator->start_for(variable_type, runtime_type_from_datatype(p_for->list->get_datatype(), p_context.script), is_range);

	if (is_range) {
		Vector<Address> arguments;
		for (const P::ExpressionNode *argument : range_call->arguments) {
			const Address address = compile_expression(p_context, err, argument);
			if (err != OK) {
				return err;
			}
			arguments.push_back(address);
		}
		switch (arguments.size()) {
		case 1:
			generator->write_for_range_assignment(p_context.add_constant(int64_t(0)), arguments[0], p_context.add_constant(int64_t(1)));
			break;
		case 2:
			generator->write_for_range_assignment(arguments[0], arguments[1], p_context.add_constant(int64_t(1)));
			break;
		case 3:
			generator->write_for_range_assignment(arguments[0], arguments[1], arguments[2]);
			break;
		default:
			set_error("Analyzer bug: Wrong \"range()\" argument count.", range_call);
			return ERR_BUG;
		}
		for (const Address &argument : arguments) {
			p_context.release(argument);
		}
	} else {
		const Address list = compile_expression(p_context, err, p_for->list);
		if (err != OK) {
			return err;
		}
		generator->write_for_list_assignment(list);
		p_context.release(list);
	}

	generator->write_for(iterator, p_for->use_conversion_assign, is_range);

	const Vector<Address> loop_locals = add_locals_in_block(p_context, p_for->loop);
	err = compile_block(p_context, p_for->loop, false, true);
	if (err != OK) {
		return err;
	}
	generator->write_endfor(is_range);
	clear_block_locals(p_context, loop_locals);
	p_context.end_block();
	return OK;
}

Error VNScriptCompiler::compile_match(CodeGenContext &p_context, const P::MatchNode *p_match) {
	VNScriptCodeGenerator *generator = p_context.generator;
	Error err = OK;
	p_context.start_block();

	const Address value = p_context.add_local("@match_value", runtime_type_from_datatype(p_match->test->get_datatype(), p_context.script));
	const Address tested = compile_expression(p_context, err, p_match->test);
	if (err != OK) {
		return err;
	}
	generator->write_assign(value, tested);
	p_context.release(tested);

	const Address type = p_context.add_local("@match_type", VNScriptDataType::make_builtin(Variant::INT));
	Vector<Address> typeof_args;
	typeof_args.push_back(value);
	generator->write_call_utility(type, "typeof", typeof_args);

	for (int i = 0; i < p_match->branches.size(); i++) {
		const P::MatchBranchNode *branch = p_match->branches[i];
		if (i > 0) {
			generator->write_else();
		}
		p_context.start_block();
		const Vector<Address> branch_locals = add_locals_in_block(p_context, branch->block);
		generator->write_newline(branch->start_line);
		Address pattern_result = p_context.add_temporary();
		for (int j = 0; j < branch->patterns.size(); j++) {
			pattern_result = compile_match_pattern(p_context, err, branch->patterns[j], value, type, pattern_result, j == 0, false);
			if (err != OK) {
				return err;
			}
		}
		if (branch->guard_body != nullptr && !branch->guard_body->statements.is_empty()) {
			generator->write_and_left(pattern_result);
			const P::Node *guard = branch->guard_body->statements[0];
			if (!guard->is_expression()) {
				set_error("Compiler bug (please report): unexpected node in parse tree while parsing statement.", guard);
				return ERR_INVALID_DATA;
			}
			const Address guard_value = compile_expression(p_context, err, static_cast<const P::ExpressionNode *>(guard));
			if (err != OK) {
				return err;
			}
			generator->write_and_right(guard_value);
			generator->write_and_end(pattern_result);
			p_context.release(guard_value);
		}
		generator->write_if(pattern_result);
		generator->pop_temporary();

		err = compile_block(p_context, branch->block, false, true);
		if (err != OK) {
			return err;
		}
		clear_block_locals(p_context, branch_locals);
		p_context.end_block();
	}
	for (int i = 0; i < p_match->branches.size(); i++) {
		generator->write_endif();
	}
	p_context.end_block();
	return OK;
}

Error VNScriptCompiler::compile_statement(CodeGenContext &p_context, const P::Node *p_statement, const P::SuiteNode *p_block) {
	VNScriptCodeGenerator *generator = p_context.generator;
	Error err = OK;
	switch (p_statement->type) {
	case P::Node::PASS:
	case P::Node::ASSERT:
	case P::Node::BREAKPOINT:
		return OK;
	case P::Node::BREAK:
		generator->write_break();
		return OK;
	case P::Node::CONTINUE:
		generator->write_continue();
		return OK;
	case P::Node::CONSTANT: {
		const P::ConstantNode *constant = static_cast<const P::ConstantNode *>(p_statement);
		if (constant->initializer == nullptr || !constant->initializer->is_constant) {
			set_error("Local constant must have a constant value as initializer.", constant->initializer != nullptr ? static_cast<const P::Node *>(constant->initializer) : p_statement);
			return ERR_PARSE_ERROR;
		}
		p_context.add_local_constant(constant->identifier->name, constant->initializer->reduced_value);
		return OK;
	}
	case P::Node::VARIABLE: {
		const P::VariableNode *variable = static_cast<const P::VariableNode *>(p_statement);
		const Address local = p_context.locals[variable->identifier->name];
		if (variable->initializer != nullptr) {
			const Address value = compile_expression(p_context, err, variable->initializer);
			if (err != OK) {
				return err;
			}
			if (variable->use_conversion_assign) {
				generator->write_assign_with_conversion(local, value);
			} else {
				generator->write_assign(local, value);
			}
			p_context.release(value);
		} else if (local.type.kind == VNScriptDataType::BUILTIN || generator->is_local_dirty(local) || p_block->is_in_loop) {
			// A loop iteration never sees the previous iteration's value.
			generator->write_clear(local);
		}
		return OK;
	}
	case P::Node::IF: {
		const P::IfNode *if_node = static_cast<const P::IfNode *>(p_statement);
		const Address condition = compile_expression(p_context, err, if_node->condition);
		if (err != OK) {
			return err;
		}
		generator->write_if(condition);
		p_context.release(condition);
		err = compile_block(p_context, if_node->true_block);
		if (err != OK) {
			return err;
		}
		if (if_node->false_block != nullptr) {
			generator->write_else();
			err = compile_block(p_context, if_node->false_block);
			if (err != OK) {
				return err;
			}
		}
		generator->write_endif();
		return OK;
	}
	case P::Node::WHILE: {
		const P::WhileNode *while_node = static_cast<const P::WhileNode *>(p_statement);
		p_context.start_block();
		generator->start_while_condition();
		const Address condition = compile_expression(p_context, err, while_node->condition);
		if (err != OK) {
			return err;
		}
		generator->write_while(condition);
		p_context.release(condition);
		const Vector<Address> loop_locals = add_locals_in_block(p_context, while_node->loop);
		err = compile_block(p_context, while_node->loop, false, true);
		if (err != OK) {
			return err;
		}
		generator->write_endwhile();
		clear_block_locals(p_context, loop_locals);
		p_context.end_block();
		return OK;
	}
	case P::Node::FOR:
		return compile_for(p_context, static_cast<const P::ForNode *>(p_statement));
	case P::Node::MATCH:
		return compile_match(p_context, static_cast<const P::MatchNode *>(p_statement));
	case P::Node::RETURN: {
		const P::ReturnNode *return_node = static_cast<const P::ReturnNode *>(p_statement);
		Address value;
		if (return_node->return_value != nullptr) {
			value = compile_expression(p_context, err, return_node->return_value);
			if (err != OK) {
				return err;
			}
		}
		if (return_node->void_return) {
			generator->write_return(p_context.add_constant(Variant()));
		} else {
			generator->write_return(value);
		}
		p_context.release(value);
		return OK;
	}
	default:
		break;
	}
	if (p_statement->is_expression()) {
		const Address result = compile_expression(p_context, err, static_cast<const P::ExpressionNode *>(p_statement), true);
		if (err != OK) {
			return err;
		}
		p_context.release(result);
		return OK;
	}
	set_error("Compiler bug (please report): unexpected node in parse tree while parsing statement.", p_statement);
	return ERR_INVALID_DATA;
}
