#include "modules/vnscript/vnscript_compiler.h"

#include "core/error/error_macros.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_compiler_context.h"

typedef VNScriptCodeGenerator::Address Address;

// -- match patterns -----------------------------------------------------------------

Address VNScriptCompiler::compile_match_pattern(CodeGenContext &p_context, Error &r_error, const P::PatternNode *p_pattern, const Address &p_value, const Address &p_type, const Address &p_previous_test, bool p_is_first, bool p_is_nested) {
	VNScriptCodeGenerator *generator = p_context.generator;
	const VNScriptDataType bool_type = VNScriptDataType::make_builtin(Variant::BOOL);

	// Top-level patterns of a branch are or-ed, sub-patterns and-ed.
	auto prefix = [&]() {
		if (p_is_nested) {
			generator->write_and_left(p_previous_test);
		} else if (!p_is_first) {
			generator->write_or_left(p_previous_test);
		}
	};
	auto suffix = [&](const Address &p_result) {
		if (p_is_nested) {
			generator->write_and_right(p_result);
			generator->write_and_end(p_previous_test);
		} else if (!p_is_first) {
			generator->write_or_right(p_result);
			generator->write_or_end(p_previous_test);
		} else {
			generator->write_assign(p_previous_test, p_result);
		}
	};
	auto equal = [&](const Address &p_target, const Address &p_left, const Address &p_right) {
		generator->write_binary_operator(p_target, Variant::OP_EQUAL, p_left, p_right);
	};
	auto typeof_into = [&](const Address &p_target, const Address &p_of) {
		Vector<Address> args;
		args.push_back(p_of);
		generator->write_call_utility(p_target, "typeof", args);
	};

	switch (p_pattern->pattern_type) {
	case P::PatternNode::PT_LITERAL: {
		prefix();
		const Variant::Type literal_type = p_pattern->literal->value.get_type();
		const Address type_constant = p_context.add_constant(int64_t(literal_type));
		const Address type_equal = p_context.add_temporary(bool_type);
		equal(type_equal, p_type, type_constant);
		if (literal_type == Variant::STRING || literal_type == Variant::STRING_NAME) {
			// Strings and string names match each other.
			const Address other_constant = p_context.add_constant(int64_t(literal_type == Variant::STRING ? Variant::STRING_NAME : Variant::STRING));
			const Address other_equal = p_context.add_temporary(bool_type);
			equal(other_equal, p_type, other_constant);
			generator->write_binary_operator(type_equal, Variant::OP_OR, type_equal, other_equal);
			generator->pop_temporary();
		}
		generator->write_and_left(type_equal);
		const Address literal = compile_expression(p_context, r_error, p_pattern->literal);
		if (r_error != OK) {
			return Address();
		}
		const Address value_equal = p_context.add_temporary(bool_type);
		equal(value_equal, p_value, literal);
		generator->write_and_right(value_equal);
		generator->write_and_end(type_equal);
		generator->pop_temporary();
		p_context.release(literal);
		suffix(type_equal);
		generator->pop_temporary();
		return p_previous_test;
	}
	case P::PatternNode::PT_EXPRESSION: {
		prefix();
		const Address string_type = p_context.add_constant(int64_t(Variant::STRING));
		const Address string_name_type = p_context.add_constant(int64_t(Variant::STRING_NAME));
		const Address result = p_context.add_temporary(bool_type);
		const Address value_equal = p_context.add_temporary(bool_type);
		const Address test1 = p_context.add_temporary(bool_type);
		const Address test2 = p_context.add_temporary(bool_type);
		const Address expression_type = p_context.add_temporary();
		const Address expression = compile_expression(p_context, r_error, p_pattern->expression);
		if (r_error != OK) {
			return Address();
		}
		typeof_into(expression_type, expression);
		equal(result, p_type, expression_type);
		equal(test1, p_type, string_type);
		equal(test2, expression_type, string_name_type);
		generator->write_binary_operator(test1, Variant::OP_AND, test1, test2);
		generator->write_binary_operator(result, Variant::OP_OR, result, test1);
		equal(test1, p_type, string_name_type);
		equal(test2, expression_type, string_type);
		generator->write_binary_operator(test1, Variant::OP_AND, test1, test2);
		generator->write_binary_operator(result, Variant::OP_OR, result, test1);
		if (expression.mode == Address::TEMPORARY) {
			// The expression's own temporary sits above the three tests.
			generator->write_and_left(result);
			equal(value_equal, p_value, expression);
			generator->write_and_right(value_equal);
			generator->write_and_end(result);
			generator->pop_temporary();
			generator->pop_temporary();
			generator->pop_temporary();
			generator->pop_temporary();
			generator->pop_temporary();
		} else {
			generator->pop_temporary();
			generator->pop_temporary();
			generator->pop_temporary();
			generator->write_and_left(result);
			equal(value_equal, p_value, expression);
			generator->write_and_right(value_equal);
			generator->write_and_end(result);
			generator->pop_temporary();
		}
		suffix(result);
		generator->pop_temporary();
		return p_previous_test;
	}
	case P::PatternNode::PT_BIND:
	case P::PatternNode::PT_WILDCARD: {
		prefix();
		if (p_pattern->pattern_type == P::PatternNode::PT_BIND) {
			// The bind is assigned even when a later sub-pattern fails.
			generator->write_assign(p_context.locals[p_pattern->bind->name], p_value);
		}
		if (p_is_nested) {
			generator->write_and_right(p_context.add_constant(true));
			generator->write_and_end(p_previous_test);
		} else if (!p_is_first) {
			generator->write_or_right(p_context.add_constant(true));
			generator->write_or_end(p_previous_test);
		} else {
			generator->write_assign_true(p_previous_test);
		}
		return p_previous_test;
	}
	case P::PatternNode::PT_REST:
		return p_previous_test;
	case P::PatternNode::PT_ARRAY:
	case P::PatternNode::PT_DICTIONARY: {
		const bool is_array = p_pattern->pattern_type == P::PatternNode::PT_ARRAY;
		prefix();
		const Address result = p_context.add_temporary(bool_type);
		equal(result, p_type, p_context.add_constant(int64_t(is_array ? Variant::ARRAY : Variant::DICTIONARY)));
		generator->write_and_left(result);

		const int count = is_array ? p_pattern->array.size() : p_pattern->dictionary.size();
		const Address length_constant = p_context.add_constant(int64_t(p_pattern->rest_used ? count - 1 : count));
		const Address length = p_context.add_temporary(VNScriptDataType::make_builtin(Variant::INT));
		Vector<Address> len_args;
		len_args.push_back(p_value);
		generator->write_call_script_utility(length, "len", len_args);
		const Address length_test = p_context.add_temporary(bool_type);
		generator->write_binary_operator(length_test, p_pattern->rest_used ? Variant::OP_GREATER_EQUAL : Variant::OP_EQUAL, length, length_constant);
		generator->write_and_right(length_test);
		generator->write_and_end(result);
		generator->pop_temporary();
		generator->pop_temporary();

		const Address element = p_context.add_temporary();
		const Address element_type = p_context.add_temporary();
		if (is_array) {
			for (int i = 0; i < p_pattern->array.size(); i++) {
				const P::PatternNode *sub = p_pattern->array[i];
				if (sub->pattern_type == P::PatternNode::PT_REST) {
					break;
				}
				generator->write_and_left(result);
				generator->write_get_index(element, p_context.add_constant(int64_t(i)), p_value);
				typeof_into(element_type, element);
				compile_match_pattern(p_context, r_error, sub, element, element_type, result, false, true);
				if (r_error != OK) {
					return Address();
				}
				generator->write_and_right(result);
				generator->write_and_end(result);
			}
		} else {
			for (const P::PatternNode::Pair &pair : p_pattern->dictionary) {
				if (pair.value_pattern != nullptr && pair.value_pattern->pattern_type == P::PatternNode::PT_REST) {
					break;
				}
				generator->write_and_left(result);
				const Address key = compile_expression(p_context, r_error, pair.key);
				if (r_error != OK) {
					return Address();
				}
				Vector<Address> has_args;
				has_args.push_back(key);
				generator->write_call(result, p_value, "has", has_args);
				if (pair.value_pattern != nullptr) {
					generator->write_and_left(result);
					generator->write_get_index(element, key, p_value);
					typeof_into(element_type, element);
					compile_match_pattern(p_context, r_error, pair.value_pattern, element, element_type, result, false, true);
					if (r_error != OK) {
						return Address();
					}
					generator->write_and_right(result);
					generator->write_and_end(result);
				}
				generator->write_and_right(result);
				generator->write_and_end(result);
				p_context.release(key);
			}
		}
		generator->pop_temporary();
		generator->pop_temporary();
		suffix(result);
		generator->pop_temporary();
		return p_previous_test;
	}
	default:
		break;
	}
	set_error("Compiler bug (please report): Reaching the end of pattern compilation without matching a pattern.", p_pattern);
	r_error = ERR_COMPILATION_FAILED;
	return p_previous_test;
}

// -- lambda replacement on recompile ------------------------------------------------

VNScriptCompiler::LambdaReplacementInfo VNScriptCompiler::_get_function_replacement_info(VNScriptFunction *p_func, int p_index, int p_depth, VNScriptFunction *p_parent_func) {
	LambdaReplacementInfo info;
	info.function = p_func;
	info.parent_function = p_parent_func;
	info.script = p_func->get_script();
	info.name = p_func->get_name();
	info.initial_line = p_func->first_line;
	info.position = p_index;
	info.depth = p_depth;
	info.argument_count = p_func->argument_count;
	info.default_argument_count = p_func->get_default_argument_count();
	for (int i = 0; i < p_func->lambdas.size(); i++) {
		info.nested_lambdas.push_back(_get_function_replacement_info(p_func->lambdas[i], i, p_depth + 1, p_func));
	}
	ERR_FAIL_NULL_V(info.script, info);
	const VNScript::LambdaInfo *extra = info.script->lambda_info.getptr(p_func);
	if (extra != nullptr) {
		info.capture_count = extra->capture_count;
		info.uses_self = extra->use_self;
	}
	return info;
}

static void collect_function_lambdas(Vector<VNScriptCompiler::LambdaReplacementInfo> &r_list, VNScriptFunction *p_function, VNScriptCompiler::LambdaReplacementInfo (*p_info)(VNScriptFunction *, int, int, VNScriptFunction *)) {
	if (p_function == nullptr) {
		return;
	}
	for (int i = 0; i < p_function->lambdas.size(); i++) {
		r_list.push_back(p_info(p_function->lambdas[i], i, 1, p_function));
	}
}

VNScriptCompiler::ScriptReplacementInfo VNScriptCompiler::collect_script_lambda_info(VNScript *p_script) {
	ScriptReplacementInfo info;
	collect_function_lambdas(info.implicit_new_lambdas, p_script->implicit_initializer, &_get_function_replacement_info);
	collect_function_lambdas(info.implicit_ready_lambdas, p_script->implicit_ready, &_get_function_replacement_info);
	collect_function_lambdas(info.static_initializer_lambdas, p_script->static_initializer, &_get_function_replacement_info);
	for (const KeyValue<StringName, VNScriptFunction *> &entry : p_script->functions) {
		Vector<LambdaReplacementInfo> list;
		collect_function_lambdas(list, entry.value, &_get_function_replacement_info);
		info.member_function_lambdas.insert(entry.key, list);
	}
	for (const KeyValue<StringName, Ref<VNScript>> &entry : p_script->subclasses) {
		info.inner_class_infos.insert(entry.key, collect_script_lambda_info(entry.value.ptr()));
	}
	return info;
}

void VNScriptCompiler::_get_function_ptr_replacements(HashMap<VNScriptFunction *, VNScriptFunction *> &r_replacements, const LambdaReplacementInfo &p_old_info, const LambdaReplacementInfo *p_new_info) {
	ERR_FAIL_COND(r_replacements.has(p_old_info.function));
	bool matches = false;
	if (p_new_info != nullptr && p_new_info->capture_count == p_old_info.capture_count && p_new_info->uses_self == p_old_info.uses_self) {
		const int old_required = p_old_info.argument_count - p_old_info.default_argument_count;
		const int new_required = p_new_info->argument_count - p_new_info->default_argument_count;
		matches = old_required >= new_required && old_required <= p_new_info->argument_count;
	}
	r_replacements.insert(p_old_info.function, matches ? p_new_info->function : nullptr);
	const bool pair_nested = matches && p_old_info.nested_lambdas.size() == p_new_info->nested_lambdas.size();
	for (int i = 0; i < p_old_info.nested_lambdas.size(); i++) {
		_get_function_ptr_replacements(r_replacements, p_old_info.nested_lambdas[i], pair_nested ? &p_new_info->nested_lambdas[i] : nullptr);
	}
}

static void pair_lambda_lists(HashMap<VNScriptFunction *, VNScriptFunction *> &r_replacements, const Vector<VNScriptCompiler::LambdaReplacementInfo> &p_old, const Vector<VNScriptCompiler::LambdaReplacementInfo> *p_new, void (*p_pair)(HashMap<VNScriptFunction *, VNScriptFunction *> &, const VNScriptCompiler::LambdaReplacementInfo &, const VNScriptCompiler::LambdaReplacementInfo *)) {
	const bool by_position = p_new != nullptr && p_new->size() == p_old.size();
	for (int i = 0; i < p_old.size(); i++) {
		p_pair(r_replacements, p_old[i], by_position ? &(*p_new)[i] : nullptr);
	}
}

void VNScriptCompiler::get_script_ptr_replacements(HashMap<VNScriptFunction *, VNScriptFunction *> &r_replacements, const ScriptReplacementInfo &p_old_info, const ScriptReplacementInfo *p_new_info) {
	pair_lambda_lists(r_replacements, p_old_info.implicit_new_lambdas, p_new_info != nullptr ? &p_new_info->implicit_new_lambdas : nullptr, &_get_function_ptr_replacements);
	pair_lambda_lists(r_replacements, p_old_info.implicit_ready_lambdas, p_new_info != nullptr ? &p_new_info->implicit_ready_lambdas : nullptr, &_get_function_ptr_replacements);
	pair_lambda_lists(r_replacements, p_old_info.static_initializer_lambdas, p_new_info != nullptr ? &p_new_info->static_initializer_lambdas : nullptr, &_get_function_ptr_replacements);
	for (const KeyValue<StringName, Vector<LambdaReplacementInfo>> &entry : p_old_info.member_function_lambdas) {
		const Vector<LambdaReplacementInfo> *new_list = p_new_info != nullptr ? p_new_info->member_function_lambdas.getptr(entry.key) : nullptr;
		pair_lambda_lists(r_replacements, entry.value, new_list, &_get_function_ptr_replacements);
	}
	for (const KeyValue<StringName, ScriptReplacementInfo> &entry : p_old_info.inner_class_infos) {
		const ScriptReplacementInfo *new_info = p_new_info != nullptr ? p_new_info->inner_class_infos.getptr(entry.key) : nullptr;
		get_script_ptr_replacements(r_replacements, entry.value, new_info);
	}
}
