// Statement blocks and statements: suites with their locals, the simple
// statements, loops, if chains and match with its patterns.

#include "modules/vnscript/vnscript_parser.h"

#include "core/string/vformat.h"

typedef VNScriptParser P;
typedef VNScriptTokenizer::Token T;

P::SuiteNode *VNScriptParser::parse_suite(const String &p_context, SuiteNode *p_suite, bool p_for_lambda) {
	SuiteNode *suite = p_suite != nullptr ? p_suite : alloc_node<SuiteNode>();
	suite->parent_block = current_suite;
	suite->parent_function = current_function;
	current_suite = suite;

	if (!p_for_lambda && suite->parent_block != nullptr && suite->parent_block->is_in_loop) {
		suite->is_in_loop = true;
	}

	const bool nested = enter_nesting(suite);

	bool multiline = false;
	if (match(T::NEWLINE)) {
		multiline = true;
	}

	if (multiline) {
		if (!consume(T::INDENT, vformat(R"(Expected indented block after %s.)", p_context))) {
			current_suite = suite->parent_block;
			complete_extents(suite);
			leave_nesting();
			return suite;
		}
	}
	reset_extents(suite, current);

	int error_count = 0;
	do {
		if (!nested) {
			// Too deep: skip the block's contents instead of recursing on.
			while (!is_at_end() && !check(T::DEDENT) && !(check(T::NEWLINE) && !multiline)) {
				advance();
			}
			break;
		}
		if (is_at_end() || (!multiline && previous.type == T::PUNCT_SEMICOLON && check(T::NEWLINE))) {
			break;
		}
		Node *statement = parse_statement();
		if (statement == nullptr) {
			if (error_count++ > MAX_STATEMENT_ERRORS - 1) {
				push_error("Too many statement errors.", suite);
				break;
			}
			continue;
		}
		suite->statements.push_back(statement);

		if (statement->type == Node::VARIABLE || statement->type == Node::CONSTANT) {
			AssignableNode *declaration = static_cast<AssignableNode *>(statement);
			if (declaration->identifier != nullptr) {
				const StringName name = declaration->identifier->name;
				const SuiteNode::Local &local = current_suite->get_local(name);
				if (local.type != SuiteNode::Local::UNDEFINED) {
					const char *kind = statement->type == Node::CONSTANT && local.type != SuiteNode::Local::CONSTANT ? "variable" : local.get_name();
					if (statement->type == Node::VARIABLE) {
						kind = local.get_name();
					}
					push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", kind, name), declaration->identifier);
				}
				SuiteNode::Local new_local;
				new_local.type = statement->type == Node::VARIABLE ? SuiteNode::Local::VARIABLE : SuiteNode::Local::CONSTANT;
				new_local.name = name;
				new_local.node = statement;
				new_local.source_function = current_function;
				new_local.start_line = statement->start_line;
				new_local.end_line = statement->end_line;
				new_local.start_column = statement->start_column;
				new_local.end_column = statement->end_column;
				current_suite->add_local(new_local);
			}
		}
	} while ((multiline || previous.type == T::PUNCT_SEMICOLON) && !lambda_ended && !check(T::END_OF_FILE) && !check(T::DEDENT));

	complete_extents(suite);

	if (multiline) {
		if (!lambda_ended) {
			consume(T::DEDENT, vformat(R"(Missing unindent at the end of %s.)", p_context));
		} else {
			match(T::DEDENT);
		}
	} else if (previous.type == T::PUNCT_SEMICOLON) {
		consume(T::NEWLINE, vformat(R"(Expected newline after ";" at the end of %s.)", p_context));
	}

	if (p_for_lambda) {
		lambda_ended = true;
	}
	current_suite = suite->parent_block;
	leave_nesting();
	return suite;
}

P::Node *VNScriptParser::parse_statement() {
	Node *result = nullptr;

	List<AnnotationNode *> annotations;
	if (current.type != T::ANNOTATION) {
		while (!annotation_stack.is_empty()) {
			AnnotationNode *last_annotation = annotation_stack.back()->get();
			if (last_annotation->info->target_kind & AnnotationInfo::STATEMENT) {
				annotations.push_front(last_annotation);
				annotation_stack.erase(annotation_stack.back());
			} else {
				push_error(vformat(R"(Annotation "%s" cannot be applied to a statement.)", last_annotation->name));
				clear_unused_annotations();
			}
		}
	}

	switch (current.type) {
	case T::KW_PASS: {
		advance();
		result = alloc_node<PassNode>();
		complete_extents(result);
		end_statement(R"("pass")");
	} break;
	case T::KW_VAR:
		advance();
		result = parse_variable(false, false);
		break;
	case T::KW_CONST:
		advance();
		result = parse_constant(false);
		break;
	case T::KW_IF:
		advance();
		result = parse_if();
		break;
	case T::KW_FOR:
		advance();
		result = parse_for();
		break;
	case T::KW_WHILE:
		advance();
		result = parse_while();
		break;
	case T::KW_MATCH:
		advance();
		result = parse_match();
		break;
	case T::KW_BREAK:
		advance();
		if (!can_break) {
			push_error(R"(Cannot use "break" outside of a loop.)");
		}
		result = alloc_node<BreakNode>();
		complete_extents(result);
		end_statement(R"("break")");
		break;
	case T::KW_CONTINUE:
		advance();
		if (!can_continue) {
			push_error(R"(Cannot use "continue" outside of a loop.)");
		}
		current_suite->has_continue = true;
		result = alloc_node<ContinueNode>();
		complete_extents(result);
		end_statement(R"("continue")");
		break;
	case T::KW_RETURN:
		advance();
		result = parse_return();
		break;
	case T::KW_BREAKPOINT:
		advance();
		result = alloc_node<BreakpointNode>();
		complete_extents(result);
		end_statement(R"("breakpoint")");
		break;
	case T::KW_ASSERT:
		advance();
		result = parse_assert();
		break;
	case T::ANNOTATION: {
		advance();
		AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT | AnnotationInfo::STANDALONE);
		if (annotation != nullptr) {
			if (annotation->info->target_kind & AnnotationInfo::STANDALONE) {
				if (previous.type != T::NEWLINE) {
					push_error(R"(Expected newline after a standalone annotation.)");
				}
				if (annotation->name == StringName("@warning_ignore_start") || annotation->name == StringName("@warning_ignore_restore")) {
					annotation->apply(this, nullptr, nullptr);
				} else {
					push_error(R"(Unexpected standalone annotation.)");
				}
			} else {
				annotation_stack.push_back(annotation);
			}
		}
	} break;
	default: {
		ExpressionNode *expression = parse_expression(true);
		if (expression == nullptr) {
			if (in_lambda) {
				// The token belongs to the expression around the lambda.
				lambda_ended = true;
			} else {
				advance();
				push_error(vformat(R"(Expected statement, found "%s" instead.)", previous.get_name()));
			}
		} else {
			end_statement("expression");
		}
		result = expression;
	} break;
	}

	if (result != nullptr && !annotations.is_empty()) {
		for (AnnotationNode *annotation : annotations) {
			result->annotations.push_back(annotation);
		}
	}

	if (panic_mode) {
		synchronize();
	}
	return result;
}

P::AssertNode *VNScriptParser::parse_assert() {
	AssertNode *assert = alloc_node<AssertNode>();
	push_multiline(true);
	consume(T::PUNCT_PAREN_OPEN, R"*(Expected "(" after "assert".)*");
	assert->condition = parse_expression(false);
	if (assert->condition == nullptr) {
		push_error("Expected expression to assert.");
		pop_multiline();
		complete_extents(assert);
		return nullptr;
	}
	if (match(T::PUNCT_COMMA) && !check(T::PUNCT_PAREN_CLOSE)) {
		assert->message = parse_expression(false);
		if (assert->message == nullptr) {
			push_error(R"(Expected error message for assert after ",".)");
			pop_multiline();
			complete_extents(assert);
			return nullptr;
		}
		match(T::PUNCT_COMMA);
	}
	pop_multiline();
	consume(T::PUNCT_PAREN_CLOSE, R"*(Expected ")" after assert expression.)*");
	complete_extents(assert);
	end_statement(R"("assert")");
	return assert;
}

P::ForNode *VNScriptParser::parse_for() {
	ForNode *n_for = alloc_node<ForNode>();

	if (consume(T::IDENTIFIER, R"(Expected loop variable name after "for".)")) {
		n_for->variable = parse_identifier();
	}
	if (match(T::PUNCT_COLON)) {
		n_for->datatype_specifier = parse_type();
		if (n_for->datatype_specifier == nullptr) {
			push_error(R"(Expected type specifier after ":".)");
		}
	}
	if (n_for->datatype_specifier == nullptr) {
		consume(T::KW_IN, R"(Expected "in" or ":" after "for" variable name.)");
	} else {
		consume(T::KW_IN, R"(Expected "in" after "for" variable type specifier.)");
	}

	n_for->list = parse_expression(false);
	if (!n_for->list) {
		push_error(R"(Expected iterable after "in".)");
	}
	consume(T::PUNCT_COLON, R"(Expected ":" after "for" condition.)");

	const bool could_break = can_break;
	const bool could_continue = can_continue;
	can_break = true;
	can_continue = true;

	SuiteNode *suite = alloc_node<SuiteNode>();
	if (n_for->variable) {
		const SuiteNode::Local &local = current_suite->get_local(n_for->variable->name);
		if (local.type != SuiteNode::Local::UNDEFINED) {
			push_error(vformat(R"(There is already a %s named "%s" declared in this scope.)", local.get_name(), n_for->variable->name), n_for->variable);
		}
		SuiteNode::Local variable;
		variable.type = SuiteNode::Local::FOR_VARIABLE;
		variable.name = n_for->variable->name;
		variable.node = n_for->variable;
		variable.source_function = current_function;
		variable.start_line = n_for->variable->start_line;
		variable.end_line = n_for->variable->end_line;
		variable.start_column = n_for->variable->start_column;
		variable.end_column = n_for->variable->end_column;
		suite->add_local(variable);
	}
	suite->is_in_loop = true;
	n_for->loop = parse_suite(R"("for" block)", suite);
	complete_extents(n_for);

	can_break = could_break;
	can_continue = could_continue;
	return n_for;
}

P::WhileNode *VNScriptParser::parse_while() {
	WhileNode *n_while = alloc_node<WhileNode>();
	n_while->condition = parse_expression(false);
	if (n_while->condition == nullptr) {
		push_error(R"(Expected conditional expression after "while".)");
	}
	consume(T::PUNCT_COLON, R"(Expected ":" after "while" condition.)");

	const bool could_break = can_break;
	const bool could_continue = can_continue;
	can_break = true;
	can_continue = true;

	SuiteNode *suite = alloc_node<SuiteNode>();
	suite->is_in_loop = true;
	n_while->loop = parse_suite(R"("while" block)", suite);
	complete_extents(n_while);

	can_break = could_break;
	can_continue = could_continue;
	return n_while;
}

P::ReturnNode *VNScriptParser::parse_return() {
	ReturnNode *return_node = alloc_node<ReturnNode>();
	if (!in_lambda && !lambda_ended) {
		if (!is_statement_end_token()) {
			if (current_function && current_function->identifier &&
			    (current_function->identifier->name == StringName("_init") || current_function->identifier->name == StringName("_static_init"))) {
				push_error(R"(Constructor cannot return a value.)");
			}
			return_node->return_value = parse_expression(false);
		}
	} else if (in_lambda && !is_statement_end_token()) {
		return_node->return_value = parse_expression(false);
	}
	complete_extents(return_node);
	current_suite->has_return = true;
	end_statement("return statement");
	return return_node;
}

P::IfNode *VNScriptParser::parse_if(const String &p_token) {
	IfNode *n_if = alloc_node<IfNode>();

	n_if->condition = parse_expression(false);
	if (n_if->condition == nullptr) {
		push_error(vformat(R"(Expected conditional expression after "%s".)", p_token));
	}
	consume(T::PUNCT_COLON, vformat(R"(Expected ":" after "%s" condition.)", p_token));

	n_if->true_block = parse_suite(vformat(R"("%s" block)", p_token));
	n_if->true_block->parent_if = n_if;
	if (n_if->true_block->has_continue) {
		current_suite->has_continue = true;
	}

	if (match(T::KW_ELIF)) {
		SuiteNode *else_block = alloc_node<SuiteNode>();
		else_block->parent_function = current_function;
		else_block->parent_block = current_suite;
		else_block->is_in_loop = current_suite->is_in_loop;

		SuiteNode *previous_suite = current_suite;
		current_suite = else_block;
		if (enter_nesting(else_block)) {
			IfNode *elif = parse_if("elif");
			else_block->statements.push_back(elif);
		}
		leave_nesting();
		complete_extents(else_block);
		n_if->false_block = else_block;
		current_suite = previous_suite;
	} else if (match(T::KW_ELSE)) {
		consume(T::PUNCT_COLON, R"(Expected ":" after "else".)");
		n_if->false_block = parse_suite(R"("else" block)");
	}
	complete_extents(n_if);

	if (n_if->false_block != nullptr && n_if->false_block->has_return && n_if->true_block->has_return) {
		current_suite->has_return = true;
	}
	if (n_if->false_block != nullptr && n_if->false_block->has_continue) {
		current_suite->has_continue = true;
	}
	return n_if;
}

P::MatchNode *VNScriptParser::parse_match() {
	MatchNode *match_node = alloc_node<MatchNode>();

	match_node->test = parse_expression(false);
	if (match_node->test == nullptr) {
		push_error(R"(Expected expression to test after "match".)");
	}
	consume(T::PUNCT_COLON, R"(Expected ":" after "match" expression.)");
	consume(T::NEWLINE, R"(Expected a newline after "match" statement.)");

	if (!consume(T::INDENT, R"(Expected an indented block after "match" statement.)")) {
		complete_extents(match_node);
		return match_node;
	}

	bool all_have_return = true;
	bool have_wildcard = false;
	List<AnnotationNode *> match_branch_annotation_stack;

	while (!check(T::DEDENT) && !is_at_end()) {
		if (match(T::KW_PASS)) {
			consume(T::NEWLINE, R"(Expected newline after "pass".)");
			continue;
		}
		if (match(T::ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::STATEMENT);
			if (annotation == nullptr) {
				continue;
			}
			if (annotation->name != StringName("@warning_ignore")) {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name), annotation);
				continue;
			}
			match_branch_annotation_stack.push_back(annotation);
			continue;
		}

		MatchBranchNode *branch = parse_match_branch();
		for (AnnotationNode *annotation : match_branch_annotation_stack) {
			branch->annotations.push_back(annotation);
		}
		match_branch_annotation_stack.clear();

		have_wildcard = have_wildcard || branch->has_wildcard;
		all_have_return = all_have_return && branch->block->has_return;
		match_node->branches.push_back(branch);
	}
	complete_extents(match_node);

	consume(T::DEDENT, R"(Expected an indented block after "match" statement.)");

	if (all_have_return && have_wildcard) {
		current_suite->has_return = true;
	}
	for (const AnnotationNode *annotation : match_branch_annotation_stack) {
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}
	return match_node;
}

P::MatchBranchNode *VNScriptParser::parse_match_branch() {
	MatchBranchNode *branch = alloc_node<MatchBranchNode>();
	reset_extents(branch, current);

	bool has_bind = false;
	do {
		PatternNode *pattern = parse_match_pattern();
		if (pattern == nullptr) {
			continue;
		}
		if (pattern->binds.size() > 0) {
			has_bind = true;
		}
		if (branch->patterns.size() > 0 && has_bind) {
			push_error(R"(Cannot use a variable bind with multiple patterns.)");
		}
		if (pattern->pattern_type == PatternNode::PT_REST) {
			push_error(R"(Rest pattern can only be used inside array and dictionary patterns.)");
		} else if (pattern->pattern_type == PatternNode::PT_BIND || pattern->pattern_type == PatternNode::PT_WILDCARD) {
			branch->has_wildcard = true;
		}
		branch->patterns.push_back(pattern);
	} while (match(T::PUNCT_COMMA));

	if (branch->patterns.is_empty()) {
		push_error(R"(No pattern found for "match" branch.)");
	}

	auto declare_binds = [this, branch](SuiteNode *p_block) {
		if (branch->patterns.is_empty()) {
			return;
		}
		for (const KeyValue<StringName, IdentifierNode *> &E : branch->patterns[0]->binds) {
			SuiteNode::Local local;
			local.type = SuiteNode::Local::PATTERN_BIND;
			local.name = E.key;
			local.node = E.value;
			local.source_function = current_function;
			local.start_line = E.value->start_line;
			local.end_line = E.value->end_line;
			local.start_column = E.value->start_column;
			local.end_column = E.value->end_column;
			p_block->add_local(local);
		}
	};

	bool has_guard = false;
	if (match(T::KW_WHEN)) {
		has_guard = true;
		branch->guard_body = alloc_node<SuiteNode>();
		declare_binds(branch->guard_body);
		SuiteNode *parent_block = current_suite;
		branch->guard_body->parent_block = parent_block;
		current_suite = branch->guard_body;
		ExpressionNode *guard = parse_expression(false);
		if (guard == nullptr) {
			push_error(R"(Expected expression for pattern guard after "when".)");
		} else {
			branch->guard_body->statements.push_back(guard);
		}
		current_suite = parent_block;
		complete_extents(branch->guard_body);
		branch->has_wildcard = false;
	}

	if (!consume(T::PUNCT_COLON, vformat(R"(Expected ":"%s after "match" %s.)", has_guard ? "" : R"( or "when")", has_guard ? "pattern guard" : "patterns"))) {
		SuiteNode *recovery = memnew(SuiteNode);
		recovery->next = list;
		list = recovery;
		recovery->parent_block = current_suite;
		recovery->parent_function = current_function;
		recovery->is_in_loop = current_suite ? current_suite->is_in_loop : false;
		branch->block = recovery;
		complete_extents(branch);
		while (!is_at_end() && !check(T::NEWLINE)) {
			advance();
		}
		if (!is_at_end()) {
			advance();
		}
		return branch;
	}

	SuiteNode *suite = alloc_node<SuiteNode>();
	declare_binds(suite);
	branch->block = parse_suite("match pattern block", suite);
	complete_extents(branch);
	return branch;
}

P::PatternNode *VNScriptParser::parse_match_pattern(PatternNode *p_root_pattern) {
	PatternNode *pattern = alloc_node<PatternNode>();
	reset_extents(pattern, current);

	if (!enter_nesting(pattern)) {
		// Too deep: give up on this pattern.
		leave_nesting();
		while (!is_at_end() && !check(T::NEWLINE)) {
			advance();
		}
		complete_extents(pattern);
		return nullptr;
	}

	PatternNode *root_pattern = p_root_pattern == nullptr ? pattern : p_root_pattern;
	bool failed = false;

	switch (current.type) {
	case T::KW_VAR: {
		advance();
		if (!consume(T::IDENTIFIER, R"(Expected bind name after "var".)")) {
			failed = true;
			break;
		}
		pattern->pattern_type = PatternNode::PT_BIND;
		pattern->bind = parse_identifier();
		const StringName name = pattern->bind->name;
		if (p_root_pattern != nullptr && p_root_pattern->binds.has(name)) {
			push_error(vformat(R"(Bind variable name "%s" was already used in this pattern.)", name));
			failed = true;
			break;
		}
		if (current_suite->has_local(name)) {
			push_error(vformat(R"(There's already a %s named "%s" in this scope.)", current_suite->get_local(name).get_name(), name));
			failed = true;
			break;
		}
		root_pattern->binds[name] = pattern->bind;
	} break;
	case T::PUNCT_BRACKET_OPEN: {
		push_multiline(true);
		advance();
		pattern->pattern_type = PatternNode::PT_ARRAY;
		while (!check(T::PUNCT_BRACKET_CLOSE) && !is_at_end()) {
			PatternNode *sub_pattern = parse_match_pattern(root_pattern);
			if (sub_pattern != nullptr) {
				if (pattern->rest_used) {
					push_error(R"(The ".." pattern must be the last element in the pattern array.)");
				} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
					pattern->rest_used = true;
				}
				pattern->array.push_back(sub_pattern);
			}
			if (!match(T::PUNCT_COMMA)) {
				break;
			}
		}
		consume(T::PUNCT_BRACKET_CLOSE, R"(Expected "]" to close the array pattern.)");
		pop_multiline();
	} break;
	case T::PUNCT_BRACE_OPEN: {
		push_multiline(true);
		advance();
		pattern->pattern_type = PatternNode::PT_DICTIONARY;
		while (!check(T::PUNCT_BRACE_CLOSE) && !is_at_end()) {
			if (match(T::PUNCT_PERIOD_PERIOD)) {
				if (pattern->rest_used) {
					push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
				} else {
					PatternNode *sub_pattern = alloc_node<PatternNode>();
					complete_extents(sub_pattern);
					sub_pattern->pattern_type = PatternNode::PT_REST;
					PatternNode::Pair pair;
					pair.value_pattern = sub_pattern;
					pattern->dictionary.push_back(pair);
					pattern->rest_used = true;
				}
			} else {
				ExpressionNode *key = parse_expression(false);
				if (key == nullptr) {
					push_error(R"(Expected expression as key for dictionary pattern.)");
				}
				if (match(T::PUNCT_COLON)) {
					PatternNode *sub_pattern = parse_match_pattern(root_pattern);
					if (sub_pattern != nullptr) {
						if (pattern->rest_used) {
							push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
						} else if (sub_pattern->pattern_type == PatternNode::PT_REST) {
							push_error(R"(The ".." pattern cannot be used as a value.)");
						} else {
							PatternNode::Pair pair;
							pair.key = key;
							pair.value_pattern = sub_pattern;
							pattern->dictionary.push_back(pair);
						}
					}
				} else {
					if (pattern->rest_used) {
						push_error(R"(The ".." pattern must be the last element in the pattern dictionary.)");
					} else {
						PatternNode::Pair pair;
						pair.key = key;
						pattern->dictionary.push_back(pair);
					}
				}
			}
			if (!match(T::PUNCT_COMMA)) {
				break;
			}
		}
		consume(T::PUNCT_BRACE_CLOSE, R"(Expected "}" to close the dictionary pattern.)");
		pop_multiline();
	} break;
	case T::PUNCT_PERIOD_PERIOD:
		advance();
		pattern->pattern_type = PatternNode::PT_REST;
		break;
	case T::KW_UNDERSCORE:
		advance();
		pattern->pattern_type = PatternNode::PT_WILDCARD;
		break;
	default: {
		ExpressionNode *expression = parse_expression(false);
		if (expression == nullptr) {
			push_error(R"(Expected expression for match pattern.)");
			failed = true;
		} else if (expression->type == Node::LITERAL) {
			pattern->pattern_type = PatternNode::PT_LITERAL;
			pattern->literal = static_cast<LiteralNode *>(expression);
		} else {
			pattern->pattern_type = PatternNode::PT_EXPRESSION;
			pattern->expression = expression;
		}
	} break;
	}

	leave_nesting();
	complete_extents(pattern);
	return failed ? nullptr : pattern;
}
