// The class-level grammar: the script header, class bodies and their
// members, declarations with their signatures and accessors, type
// specifiers and annotations.

#include "modules/vnscript/vnscript_parser.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"

typedef VNScriptParser P;
typedef VNScriptTokenizer::Token T;

static String canonical_script_path(const String &p_path) {
	if (p_path.get_extension() == "vnc") {
		return p_path.get_basename() + ".vn";
	}
	return p_path;
}

static const StringName &annotation_name(int p_which) {
	static const StringName names[] = {
	    StringName("@tool"),
	    StringName("@icon"),
	    StringName("@static_unload"),
	    StringName("@abstract"),
	    StringName("@export_category"),
	    StringName("@export_group"),
	    StringName("@export_subgroup"),
	    StringName("@warning_ignore_start"),
	    StringName("@warning_ignore_restore"),
	};
	return names[p_which];
}
enum {
	NAME_TOOL,
	NAME_ICON,
	NAME_STATIC_UNLOAD,
	NAME_ABSTRACT,
	NAME_EXPORT_CATEGORY,
	NAME_EXPORT_GROUP,
	NAME_EXPORT_SUBGROUP,
	NAME_WARNING_IGNORE_START,
	NAME_WARNING_IGNORE_RESTORE,
};

static bool is_group_annotation(const StringName &p_name) {
	return p_name == annotation_name(NAME_EXPORT_CATEGORY) || p_name == annotation_name(NAME_EXPORT_GROUP) || p_name == annotation_name(NAME_EXPORT_SUBGROUP);
}

static bool is_warning_region_annotation(const StringName &p_name) {
	return p_name == annotation_name(NAME_WARNING_IGNORE_START) || p_name == annotation_name(NAME_WARNING_IGNORE_RESTORE);
}

void VNScriptParser::add_member_group(AnnotationNode *p_annotation) {
	ClassNode::Member member;
	member.type = ClassNode::Member::GROUP;
	member.node = p_annotation;
	// The generated name never collides with a declared one.
	const String name = vformat("@group_%d_%s", current_class->members.size(), p_annotation->export_info.name);
	current_class->members_indices[StringName(name)] = current_class->members.size();
	current_class->members.push_back(member);
}

void VNScriptParser::parse_program() {
	head = alloc_node<ClassNode>();
	head->start_line = 1;
	head->end_line = 1;
	head->fully_qualified_name = canonical_script_path(script_path);
	current_class = head;

	auto move_pending_to_script = [this]() {
		for (AnnotationNode *annotation : annotation_stack) {
			head->annotations.push_back(annotation);
		}
		annotation_stack.clear();
	};

	bool can_have_class_or_extends = true;
	bool header_closed = false;
	while (!check(T::END_OF_FILE)) {
		if (match(T::ANNOTATION)) {
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::SCRIPT | AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STANDALONE);
			if (annotation == nullptr) {
				continue;
			}
			const uint32_t kinds = annotation->info->target_kind;
			if (kinds & AnnotationInfo::CLASS) {
				annotation_stack.push_back(annotation);
			} else if (kinds & AnnotationInfo::SCRIPT) {
				move_pending_to_script();
				if (annotation->name == annotation_name(NAME_TOOL) || annotation->name == annotation_name(NAME_ICON) || annotation->name == annotation_name(NAME_STATIC_UNLOAD)) {
					annotation->apply(this, head, nullptr);
				} else {
					head->annotations.push_back(annotation);
				}
			} else if (!(kinds & AnnotationInfo::STANDALONE)) {
				// It belongs to a member: the header is over.
				annotation_stack.push_back(annotation);
				header_closed = true;
				break;
			} else {
				if (previous.type != T::NEWLINE) {
					push_error(R"(Expected newline after a standalone annotation.)");
				}
				if (is_group_annotation(annotation->name)) {
					add_member_group(annotation);
					header_closed = true;
					break;
				} else if (is_warning_region_annotation(annotation->name)) {
					annotation->apply(this, nullptr, nullptr);
				} else {
					push_error(R"(Unexpected standalone annotation.)");
				}
			}
		} else if (check(T::LITERAL) && current.literal.get_type() == Variant::STRING) {
			// A string on its own line is a comment.
			advance();
			if (check(T::NEWLINE)) {
				advance();
			} else {
				push_error("Expected newline after comment string.");
			}
		} else {
			break;
		}
	}

	if (current.type == T::KW_CLASS_NAME || current.type == T::KW_EXTENDS) {
		reset_extents(head, current);
	}

	while (!header_closed && can_have_class_or_extends) {
		switch (current.type) {
		case T::KW_CLASS_NAME:
			move_pending_to_script();
			advance();
			if (head->identifier != nullptr) {
				push_error(R"("class_name" can only be used once.)");
			} else {
				if (consume(T::IDENTIFIER, R"(Expected identifier for the global class name after "class_name".)")) {
					current_class->identifier = parse_identifier();
					current_class->fully_qualified_name = String(current_class->identifier->name);
				}
				if (match(T::KW_EXTENDS)) {
					parse_extends();
					end_statement("superclass");
				} else {
					end_statement("class_name statement");
				}
			}
			break;
		case T::KW_EXTENDS:
			move_pending_to_script();
			advance();
			if (head->extends_used) {
				push_error(R"("extends" can only be used once.)");
			} else {
				parse_extends();
				end_statement("superclass");
			}
			break;
		case T::LITERAL:
			if (current.literal.get_type() == Variant::STRING) {
				advance();
				if (check(T::NEWLINE)) {
					advance();
				} else {
					push_error("Expected newline after comment string.");
				}
			} else {
				can_have_class_or_extends = false;
			}
			break;
		case T::END_OF_FILE:
			move_pending_to_script();
			can_have_class_or_extends = false;
			break;
		default:
			can_have_class_or_extends = false;
			break;
		}
		if (panic_mode) {
			synchronize();
		}
	}

	for (AnnotationNode *annotation : head->annotations) {
		if (annotation->name == annotation_name(NAME_ABSTRACT)) {
			annotation->apply(this, head, nullptr);
		}
	}

	if (!read_body) {
		return;
	}

	parse_class_body(true);
	head->end_line = current.end_line;
	head->end_column = current.end_column;
	complete_extents(head);

	if (!check(T::END_OF_FILE)) {
		push_error("Expected end of file.");
	}
	clear_unused_annotations();
}

void VNScriptParser::parse_extends() {
	current_class->extends_used = true;

	if (match(T::LITERAL)) {
		if (previous.literal.get_type() != Variant::STRING) {
			push_error(vformat(R"(Only strings or identifiers can be used after "extends", found "%s" instead.)", Variant::get_type_name(previous.literal.get_type())));
		}
		current_class->extends_path = previous.literal;
		if (!match(T::PUNCT_PERIOD)) {
			return;
		}
	}

	if (!consume(T::IDENTIFIER, R"(Expected superclass name after "extends".)")) {
		return;
	}
	current_class->extends.push_back(parse_identifier());

	while (match(T::PUNCT_PERIOD)) {
		if (!consume(T::IDENTIFIER, R"(Expected superclass name after ".".)")) {
			return;
		}
		current_class->extends.push_back(parse_identifier());
	}
}

void VNScriptParser::add_class_member(ClassNode *p_class, Node *p_member, int p_kind, const String &p_kind_word) {
	IdentifierNode *identifier = nullptr;
	switch (p_member->type) {
	case Node::CLASS:
		identifier = static_cast<ClassNode *>(p_member)->identifier;
		break;
	case Node::CONSTANT:
	case Node::VARIABLE:
		identifier = static_cast<AssignableNode *>(p_member)->identifier;
		break;
	case Node::SIGNAL:
		identifier = static_cast<SignalNode *>(p_member)->identifier;
		break;
	case Node::FUNCTION:
		identifier = static_cast<FunctionNode *>(p_member)->identifier;
		break;
	case Node::ENUM:
		identifier = static_cast<EnumNode *>(p_member)->identifier;
		break;
	default:
		break;
	}
	if (identifier == nullptr) {
		return;
	}
	const StringName name = identifier->name;
	if (name != StringName() && p_class->members_indices.has(name)) {
		const String capitalized = p_kind_word.substr(0, 1).to_upper() + p_kind_word.substr(1);
		push_error(vformat(R"(%s "%s" has the same name as a previously declared %s.)", capitalized, name, p_class->get_member(name).get_type_name()), identifier);
		return;
	}
	ClassNode::Member member;
	member.type = ClassNode::Member::Type(p_kind);
	member.node = p_member;
	p_class->members_indices[name] = p_class->members.size();
	p_class->members.push_back(member);
}

template <typename T>
void VNScriptParser::parse_class_member(T *(VNScriptParser::*p_parse_function)(bool), AnnotationInfo::TargetKind p_target, const String &p_member_kind, bool p_is_static) {
	advance();

	List<AnnotationNode *> annotations;
	while (!annotation_stack.is_empty()) {
		AnnotationNode *last_annotation = annotation_stack.back()->get();
		if (last_annotation->info->target_kind & p_target) {
			annotations.push_front(last_annotation);
			annotation_stack.erase(annotation_stack.back());
		} else {
			push_error(vformat(R"(Annotation "%s" cannot be applied to a %s.)", last_annotation->name, p_member_kind));
			clear_unused_annotations();
		}
	}

	T *member = (this->*p_parse_function)(p_is_static);
	if (member == nullptr) {
		return;
	}
	for (AnnotationNode *annotation : annotations) {
		member->annotations.push_back(annotation);
	}

	static const struct {
		Node::Type node_type;
		int member_kind;
	} kinds[] = {
	    {Node::CLASS, ClassNode::Member::CLASS},
	    {Node::CONSTANT, ClassNode::Member::CONSTANT},
	    {Node::FUNCTION, ClassNode::Member::FUNCTION},
	    {Node::SIGNAL, ClassNode::Member::SIGNAL},
	    {Node::VARIABLE, ClassNode::Member::VARIABLE},
	    {Node::ENUM, ClassNode::Member::ENUM},
	};
	for (const auto &kind : kinds) {
		if (kind.node_type == member->type) {
			add_class_member(current_class, member, kind.member_kind, p_member_kind);
			break;
		}
	}
}

void VNScriptParser::parse_class_body(bool p_is_multiline) {
	bool class_end = false;
	bool next_is_static = false;
	while (!class_end && !is_at_end()) {
		const Token::Type token_type = current.type;
		bool is_static = false;
		if (next_is_static) {
			is_static = true;
		}
		switch (token_type) {
		case T::KW_VAR:
			parse_class_member(static_cast<VariableNode *(VNScriptParser::*)(bool)>(&VNScriptParser::parse_variable), AnnotationInfo::VARIABLE, "variable", is_static);
			if (is_static) {
				current_class->has_static_data = true;
			}
			break;
		case T::KW_CONST:
			parse_class_member(&VNScriptParser::parse_constant, AnnotationInfo::CONSTANT, "constant");
			break;
		case T::KW_SIGNAL:
			parse_class_member(&VNScriptParser::parse_signal, AnnotationInfo::SIGNAL, "signal");
			break;
		case T::KW_FUNC:
			parse_class_member(&VNScriptParser::parse_function, AnnotationInfo::FUNCTION, "function", is_static);
			break;
		case T::KW_CLASS:
			parse_class_member(&VNScriptParser::parse_class, AnnotationInfo::CLASS, "class");
			break;
		case T::KW_ENUM:
			parse_class_member(&VNScriptParser::parse_enum, AnnotationInfo::NONE, "enum");
			break;
		case T::KW_STATIC:
			advance();
			next_is_static = true;
			if (!check(T::KW_FUNC) && !check(T::KW_VAR)) {
				push_error(R"(Expected "func" or "var" after "static".)");
			}
			break;
		case T::ANNOTATION: {
			advance();
			AnnotationNode *annotation = parse_annotation(AnnotationInfo::CLASS_LEVEL | AnnotationInfo::STANDALONE);
			if (annotation == nullptr) {
				break;
			}
			if (annotation->info->target_kind & AnnotationInfo::STANDALONE) {
				if (previous.type != T::NEWLINE) {
					push_error(R"(Expected newline after a standalone annotation.)");
				}
				if (is_group_annotation(annotation->name)) {
					add_member_group(annotation);
				} else if (is_warning_region_annotation(annotation->name)) {
					annotation->apply(this, nullptr, nullptr);
				} else {
					push_error(R"(Unexpected standalone annotation.)");
				}
			} else {
				annotation_stack.push_back(annotation);
			}
		} break;
		case T::KW_PASS:
			advance();
			end_statement(R"("pass")");
			break;
		case T::DEDENT:
			class_end = true;
			break;
		case T::LITERAL:
			if (current.literal.get_type() == Variant::STRING) {
				advance();
				if (!match(T::NEWLINE)) {
					push_error("Expected newline after comment string.");
				}
				break;
			}
			[[fallthrough]];
		default: {
			advance();
			const Variant::Type literal_type = previous.literal.get_type();
			const StringName name = (literal_type == Variant::STRING || literal_type == Variant::STRING_NAME) ? StringName(String(previous.literal)) : StringName();
			static const struct {
				const char *keyword;
				const char *message;
			} removed[] = {
			    {"export", R"(The "export" keyword was removed in Vantor 4. Use an export annotation ("@export", "@export_range", etc.) instead.)"},
			    {"tool", R"(The "tool" keyword was removed in Vantor 4. Use the "@tool" annotation instead.)"},
			    {"onready", R"(The "onready" keyword was removed in Vantor 4. Use the "@onready" annotation instead.)"},
			    {"remote", R"(The "remote" keyword was removed in Vantor 4. Use the "@rpc" annotation with "any_peer" instead.)"},
			    {"remotesync", R"(The "remotesync" keyword was removed in Vantor 4. Use the "@rpc" annotation with "any_peer" and "call_local" instead.)"},
			    {"puppet", R"(The "puppet" keyword was removed in Vantor 4. Use the "@rpc" annotation with "authority" instead.)"},
			    {"puppetsync", R"(The "puppetsync" keyword was removed in Vantor 4. Use the "@rpc" annotation with "authority" and "call_local" instead.)"},
			    {"master", R"(The "master" keyword was removed in Vantor 4. Use the "@rpc" annotation with "any_peer" and perform a check inside the function instead.)"},
			    {"mastersync", R"(The "mastersync" keyword was removed in Vantor 4. Use the "@rpc" annotation with "any_peer" and "call_local", and perform a check inside the function instead.)"},
			};
			bool reported = false;
			if (name != StringName()) {
				for (const auto &entry : removed) {
					if (String(name) == entry.keyword) {
						push_error(entry.message);
						reported = true;
						break;
					}
				}
			}
			if (!reported) {
				push_error(vformat(R"(Unexpected %s in class body.)", previous.get_debug_name()));
			}
		} break;
		}
		if (token_type != T::KW_STATIC) {
			next_is_static = false;
		}
		if (panic_mode) {
			synchronize();
		}
		if (!p_is_multiline) {
			class_end = true;
		}
	}
}

P::ClassNode *VNScriptParser::parse_class(bool) {
	ClassNode *n_class = alloc_node<ClassNode>();
	ClassNode *previous_class = current_class;
	current_class = n_class;
	n_class->outer = previous_class;

	if (consume(T::IDENTIFIER, R"(Expected identifier for the class name after "class".)")) {
		n_class->identifier = parse_identifier();
		const String outer_name = n_class->outer->fully_qualified_name.is_empty() ? canonical_script_path(script_path) : n_class->outer->fully_qualified_name;
		n_class->fully_qualified_name = outer_name + "::" + String(n_class->identifier->name);
	}
	if (match(T::KW_EXTENDS)) {
		parse_extends();
	}
	consume(T::PUNCT_COLON, R"(Expected ":" after class declaration.)");

	const bool multiline = match(T::NEWLINE);
	if (multiline && !consume(T::INDENT, R"(Expected indented block after class declaration.)")) {
		current_class = previous_class;
		complete_extents(n_class);
		return n_class;
	}

	if (!enter_nesting(n_class)) {
		leave_nesting();
		current_class = previous_class;
		complete_extents(n_class);
		return n_class;
	}

	if (match(T::KW_EXTENDS)) {
		if (n_class->extends_used) {
			push_error(R"(Cannot use "extends" more than once in the same class.)");
		}
		parse_extends();
		end_statement("superclass");
	}

	parse_class_body(multiline);
	complete_extents(n_class);

	if (multiline) {
		consume(T::DEDENT, R"(Missing unindent at the end of the class body.)");
	}
	leave_nesting();
	current_class = previous_class;
	return n_class;
}

P::EnumNode *VNScriptParser::parse_enum(bool) {
	EnumNode *enum_node = alloc_node<EnumNode>();
	bool named = false;
	if (match(T::IDENTIFIER)) {
		enum_node->identifier = parse_identifier();
		named = true;
	}

	push_multiline(true);
	consume(T::PUNCT_BRACE_OPEN, vformat(R"(Expected "{" after %s.)", named ? "enum name" : R"("enum")"));

	HashMap<StringName, int> elements;
	if (!check(T::PUNCT_BRACE_CLOSE)) {
		do {
			if (!consume(T::IDENTIFIER, R"(Expected identifier for enum key.)")) {
				break;
			}
			EnumNode::Value item;
			IdentifierNode *identifier = parse_identifier();
			item.identifier = identifier;
			item.parent_enum = enum_node;
			item.line = previous.start_line;
			item.leftmost_column = previous.start_column;
			item.rightmost_column = previous.end_column;

			if (elements.has(identifier->name)) {
				push_error(vformat(R"(Name "%s" was already in this enum (at line %d).)", identifier->name, elements[identifier->name]), identifier);
			} else if (!named && current_class->members_indices.has(identifier->name)) {
				push_error(vformat(R"(Name "%s" is already used as a class %s.)", identifier->name, current_class->get_member(identifier->name).get_type_name()));
			}
			elements[identifier->name] = previous.start_line;

			if (match(T::OP_ASSIGN)) {
				ExpressionNode *value = parse_expression(false);
				if (value == nullptr) {
					push_error(R"(Expected expression value after "=".)");
				}
				item.custom_value = value;
			}
			item.index = enum_node->values.size();
			enum_node->values.push_back(item);
			if (!named) {
				ClassNode::Member member;
				member.type = ClassNode::Member::ENUM_VALUE;
				member.enum_value = item;
				current_class->members_indices[identifier->name] = current_class->members.size();
				current_class->members.push_back(member);
			}
		} while (match(T::PUNCT_COMMA) && !check(T::PUNCT_BRACE_CLOSE));
	}

	pop_multiline();
	consume(T::PUNCT_BRACE_CLOSE, R"(Expected closing "}" for enum.)");
	complete_extents(enum_node);
	end_statement("enum");
	return enum_node;
}

P::ConstantNode *VNScriptParser::parse_constant(bool) {
	ConstantNode *constant = alloc_node<ConstantNode>();
	if (!consume(T::IDENTIFIER, R"(Expected constant name after "const".)")) {
		complete_extents(constant);
		return nullptr;
	}
	constant->identifier = parse_identifier();

	if (match(T::PUNCT_COLON)) {
		if (check(T::OP_ASSIGN)) {
			constant->infer_datatype = true;
		} else {
			constant->datatype_specifier = parse_type();
		}
	}

	if (!consume(T::OP_ASSIGN, R"(Expected initializer after constant name.)")) {
		complete_extents(constant);
		return nullptr;
	}
	constant->initializer = parse_precedence(PREC_ASSIGNMENT, false);
	if (constant->initializer == nullptr) {
		push_error(R"(Expected initializer expression for constant.)");
		complete_extents(constant);
		return nullptr;
	}
	complete_extents(constant);
	end_statement("constant declaration");
	return constant;
}

P::ParameterNode *VNScriptParser::parse_parameter() {
	if (!consume(T::IDENTIFIER, R"(Expected parameter name.)")) {
		return nullptr;
	}
	ParameterNode *parameter = alloc_node<ParameterNode>();
	parameter->identifier = parse_identifier();

	if (match(T::PUNCT_COLON)) {
		if (check(T::OP_ASSIGN)) {
			parameter->infer_datatype = true;
		} else {
			parameter->datatype_specifier = parse_type();
		}
	}
	if (match(T::OP_ASSIGN)) {
		parameter->initializer = parse_precedence(PREC_ASSIGNMENT, false);
	}
	complete_extents(parameter);
	return parameter;
}

P::SignalNode *VNScriptParser::parse_signal(bool) {
	SignalNode *signal = alloc_node<SignalNode>();
	if (!consume(T::IDENTIFIER, R"(Expected signal name after "signal".)")) {
		complete_extents(signal);
		return nullptr;
	}
	signal->identifier = parse_identifier();

	if (check(T::PUNCT_PAREN_OPEN)) {
		push_multiline(true);
		advance();
		do {
			if (check(T::PUNCT_PAREN_CLOSE)) {
				break; // Trailing comma.
			}
			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				push_error("Expected signal parameter name.");
				break;
			}
			if (parameter->initializer != nullptr) {
				push_error(R"(Signal parameters cannot have a default value.)");
			}
			if (signal->parameters_indices.has(parameter->identifier->name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this signal.)", parameter->identifier->name));
			} else {
				signal->parameters_indices[parameter->identifier->name] = signal->parameters.size();
				signal->parameters.push_back(parameter);
			}
		} while (match(T::PUNCT_COMMA) && !is_at_end());
		pop_multiline();
		consume(T::PUNCT_PAREN_CLOSE, R"*(Expected closing ")" after signal parameters.)*");
	}
	complete_extents(signal);
	end_statement("signal declaration");
	return signal;
}

bool VNScriptParser::parse_function_signature(FunctionNode *p_function, SuiteNode *p_body, const String &p_type) {
	if (!check(T::PUNCT_PAREN_CLOSE) && !is_at_end()) {
		bool default_used = false;
		do {
			if (check(T::PUNCT_PAREN_CLOSE)) {
				break; // Trailing comma.
			}
			bool is_rest = false;
			if (match(T::PUNCT_ELLIPSIS)) {
				is_rest = true;
			}
			ParameterNode *parameter = parse_parameter();
			if (parameter == nullptr) {
				break;
			}
			if (p_function->rest_parameter != nullptr) {
				push_error("Cannot have parameters after the rest parameter.");
				continue;
			}
			if (parameter->initializer != nullptr) {
				if (is_rest) {
					push_error("The rest parameter cannot have a default value.");
					continue;
				}
				default_used = true;
			} else if (default_used && !is_rest) {
				push_error("Cannot have mandatory parameters after optional parameters.");
				continue;
			}
			if (p_function->parameters_indices.has(parameter->identifier->name)) {
				push_error(vformat(R"(Parameter with name "%s" was already declared for this %s.)", parameter->identifier->name, p_type));
				continue;
			}
			if (is_rest) {
				p_function->rest_parameter = parameter;
			} else {
				p_function->parameters_indices[parameter->identifier->name] = p_function->parameters.size();
				p_function->parameters.push_back(parameter);
			}
			SuiteNode::Local local;
			local.type = SuiteNode::Local::PARAMETER;
			local.name = parameter->identifier->name;
			local.node = parameter;
			local.source_function = p_function;
			local.start_line = parameter->start_line;
			local.end_line = parameter->end_line;
			local.start_column = parameter->start_column;
			local.end_column = parameter->end_column;
			p_body->add_local(local);
		} while (match(T::PUNCT_COMMA));
	}

	pop_multiline();
	consume(T::PUNCT_PAREN_CLOSE, vformat(R"*(Expected closing ")" after %s parameters.)*", p_type));

	if (match(T::PUNCT_ARROW)) {
		p_function->return_type = parse_type(true);
		if (p_function->return_type == nullptr) {
			push_error(R"(Expected return type or "void" after "->".)");
		}
	}

	if (!p_function->source_lambda && p_function->identifier && p_function->identifier->name == StringName("_static_init")) {
		if (!p_function->is_static) {
			push_error(R"(Static constructor must be declared static.)");
		}
		if (!p_function->parameters.is_empty() || p_function->rest_parameter != nullptr) {
			push_error(R"(Static constructor cannot have parameters.)");
		}
		current_class->has_static_data = true;
	}

	if (p_type == "lambda") {
		return consume(T::PUNCT_COLON, R"(Expected ":" after lambda declaration.)");
	}
	return match(T::PUNCT_COLON);
}

P::FunctionNode *VNScriptParser::parse_function(bool p_is_static) {
	FunctionNode *function = alloc_node<FunctionNode>();
	function->is_static = p_is_static;

	if (!consume(T::IDENTIFIER, R"(Expected function name after "func".)")) {
		complete_extents(function);
		return nullptr;
	}

	FunctionNode *previous_function = current_function;
	current_function = function;
	function->identifier = parse_identifier();

	SuiteNode *body = alloc_node<SuiteNode>();
	SuiteNode *previous_suite = current_suite;
	current_suite = body;

	push_multiline(true);
	consume(T::PUNCT_PAREN_OPEN, R"*(Expected opening "(" after function name.)*");
	const bool has_body = parse_function_signature(function, body, "function");

	current_suite = previous_suite;

	if (has_body) {
		function->body = parse_suite("function declaration", body);
	} else {
		end_statement("bodyless function declaration");
		reset_extents(body, current);
		complete_extents(body);
		function->body = body;
	}

	current_function = previous_function;
	complete_extents(function);
	return function;
}

P::VariableNode *VNScriptParser::parse_variable(bool p_is_static) {
	return parse_variable(p_is_static, true);
}

P::VariableNode *VNScriptParser::parse_variable(bool p_is_static, bool p_allow_property) {
	VariableNode *variable = alloc_node<VariableNode>();

	if (!consume(T::IDENTIFIER, R"(Expected variable name after "var".)")) {
		complete_extents(variable);
		return nullptr;
	}

	variable->identifier = parse_identifier();
	variable->export_info.name = variable->identifier->name;
	variable->is_static = p_is_static;

	if (match(T::PUNCT_COLON)) {
		if (check(T::NEWLINE)) {
			if (p_allow_property) {
				advance();
				return parse_property(variable, true);
			}
			push_error(R"(Expected type after ":")");
			complete_extents(variable);
			return nullptr;
		} else if (check(T::OP_ASSIGN)) {
			variable->infer_datatype = true;
		} else {
			if (p_allow_property && check(T::IDENTIFIER) && (String(current.literal) == "get" || String(current.literal) == "set")) {
				return parse_property(variable, false);
			}
			variable->datatype_specifier = parse_type();
		}
	}

	if (match(T::OP_ASSIGN)) {
		variable->initializer = parse_expression(false);
		if (variable->initializer == nullptr) {
			push_error(R"(Expected expression for variable initial value after "=".)");
		}
		variable->assignments++;
	}

	if (p_allow_property && match(T::PUNCT_COLON)) {
		if (match(T::NEWLINE)) {
			return parse_property(variable, true);
		}
		return parse_property(variable, false);
	}

	complete_extents(variable);
	end_statement("variable declaration");
	return variable;
}

P::VariableNode *VNScriptParser::parse_property(VariableNode *p_variable, bool p_need_indent) {
	if (p_need_indent && !consume(T::INDENT, R"(Expected indented block for property after ":".)")) {
		complete_extents(p_variable);
		return nullptr;
	}

	VariableNode *property = p_variable;
	if (!consume(T::IDENTIFIER, R"(Expected "get" or "set" for property declaration.)")) {
		complete_extents(p_variable);
		return nullptr;
	}

	IdentifierNode *function = parse_identifier();
	if (check(T::OP_ASSIGN)) {
		property->property = VariableNode::PROP_SETGET;
	} else {
		property->property = VariableNode::PROP_INLINE;
		if (!p_need_indent) {
			push_error("Property with inline code must go to an indented block.");
		}
	}

	bool getter_used = false;
	bool setter_used = false;

	// Run with a loop because order doesn't matter.
	for (int i = 0; i < 2; i++) {
		if (function != nullptr && function->name == StringName("set")) {
			if (setter_used) {
				push_error(R"(Properties can only have one setter.)");
			} else {
				parse_property_setter(property);
				setter_used = true;
			}
		} else if (function != nullptr && function->name == StringName("get")) {
			if (getter_used) {
				push_error(R"(Properties can only have one getter.)");
			} else {
				parse_property_getter(property);
				getter_used = true;
			}
		} else {
			push_error(R"(Expected "get" or "set" for property declaration.)");
			break;
		}

		if (i == 0 && p_variable->property == VariableNode::PROP_SETGET) {
			if (match(T::PUNCT_COMMA)) {
				// Consume potential newline.
				if (match(T::NEWLINE)) {
					if (!p_need_indent) {
						push_error(R"(Inline setter/getter setting cannot span across multiple lines (use "\\"" if needed).)");
					}
				}
			} else {
				break;
			}
		}

		if (!match(T::IDENTIFIER)) {
			break;
		}
		function = parse_identifier();
	}

	complete_extents(p_variable);

	if (p_variable->property == VariableNode::PROP_SETGET) {
		end_statement("property declaration");
	}
	if (p_need_indent) {
		consume(T::DEDENT, R"(Expected end of indented block for property.)");
	}
	return property;
}

void VNScriptParser::parse_property_setter(VariableNode *p_variable) {
	switch (p_variable->property) {
	case VariableNode::PROP_INLINE: {
		FunctionNode *function = alloc_node<FunctionNode>();
		IdentifierNode *identifier = alloc_node<IdentifierNode>();
		complete_extents(identifier);
		identifier->name = "@" + String(p_variable->identifier->name) + "_setter";
		function->identifier = identifier;
		function->is_static = p_variable->is_static;

		consume(T::PUNCT_PAREN_OPEN, R"*(Expected "(" after "set".)*");

		ParameterNode *parameter = alloc_node<ParameterNode>();
		if (consume(T::IDENTIFIER, R"*(Expected parameter name after "(".)*")) {
			reset_extents(parameter, previous);
			p_variable->setter_parameter = parse_identifier();
			parameter->identifier = p_variable->setter_parameter;
			function->parameters_indices[parameter->identifier->name] = 0;
			function->parameters.push_back(parameter);
		}
		complete_extents(parameter);

		consume(T::PUNCT_PAREN_CLOSE, R"*(Expected ")" after parameter name.)*");
		consume(T::PUNCT_COLON, R"*(Expected ":" after ")".)*");

		FunctionNode *previous_function = current_function;
		current_function = function;
		if (p_variable->setter_parameter != nullptr) {
			SuiteNode *body = alloc_node<SuiteNode>();
			SuiteNode::Local local;
			local.type = SuiteNode::Local::PARAMETER;
			local.name = parameter->identifier->name;
			local.node = parameter;
			local.source_function = function;
			local.start_line = parameter->start_line;
			local.end_line = parameter->end_line;
			local.start_column = parameter->start_column;
			local.end_column = parameter->end_column;
			body->add_local(local);
			function->body = parse_suite("setter declaration", body);
			p_variable->setter = function;
		}
		current_function = previous_function;
		complete_extents(function);
	} break;
	case VariableNode::PROP_SETGET:
		consume(T::OP_ASSIGN, R"(Expected "=" after "set")");
		if (consume(T::IDENTIFIER, R"(Expected setter function name after "=".)")) {
			p_variable->setter_name = parse_identifier();
		}
		break;
	case VariableNode::PROP_NONE:
		break;
	}
}

void VNScriptParser::parse_property_getter(VariableNode *p_variable) {
	switch (p_variable->property) {
	case VariableNode::PROP_INLINE: {
		FunctionNode *function = alloc_node<FunctionNode>();
		if (match(T::PUNCT_PAREN_OPEN)) {
			consume(T::PUNCT_PAREN_CLOSE, R"*(Expected ")" after "get(".)*");
			consume(T::PUNCT_COLON, R"*(Expected ":" after "get()".)*");
		} else {
			consume(T::PUNCT_COLON, R"*(Expected ":" or "(" after "get".)*");
		}

		IdentifierNode *identifier = alloc_node<IdentifierNode>();
		complete_extents(identifier);
		identifier->name = "@" + String(p_variable->identifier->name) + "_getter";
		function->identifier = identifier;
		function->is_static = p_variable->is_static;

		FunctionNode *previous_function = current_function;
		current_function = function;
		SuiteNode *body = alloc_node<SuiteNode>();
		function->body = parse_suite("getter declaration", body);
		p_variable->getter = function;
		current_function = previous_function;
		complete_extents(function);
	} break;
	case VariableNode::PROP_SETGET:
		consume(T::OP_ASSIGN, R"(Expected "=" after "get")");
		if (consume(T::IDENTIFIER, R"(Expected getter function name after "=".)")) {
			p_variable->getter_name = parse_identifier();
		}
		break;
	case VariableNode::PROP_NONE:
		break;
	}
}

P::TypeNode *VNScriptParser::parse_type(bool p_allow_void) {
	TypeNode *type = alloc_node<TypeNode>();
	if (!match(T::IDENTIFIER)) {
		if (match(T::KW_VOID)) {
			if (p_allow_void) {
				complete_extents(type);
				return type;
			}
			push_error(R"("void" is only allowed for a function return type.)");
		}
		complete_extents(type);
		return nullptr;
	}

	IdentifierNode *type_element = parse_identifier();
	type->type_chain.push_back(type_element);

	if (match(T::PUNCT_BRACKET_OPEN)) {
		TypeNode *result = type;
		bool first = true;
		do {
			TypeNode *container_type = parse_type(false);
			if (container_type == nullptr) {
				push_error(vformat(R"(Expected type for collection after "%s".)", first ? "[" : ","));
				complete_extents(type);
				result = nullptr;
				break;
			}
			if (!container_type->container_types.is_empty()) {
				push_error("Nested typed collections are not supported.");
			} else {
				type->container_types.push_back(container_type);
			}
			first = false;
		} while (match(T::PUNCT_COMMA));
		consume(T::PUNCT_BRACKET_CLOSE, R"(Expected closing "]" after collection type.)");
		if (result != nullptr) {
			complete_extents(type);
		}
		return result;
	}

	while (match(T::PUNCT_PERIOD)) {
		if (consume(T::IDENTIFIER, R"(Expected inner type name after ".".)")) {
			type->type_chain.push_back(parse_identifier());
		}
	}
	complete_extents(type);
	return type;
}

P::AnnotationNode *VNScriptParser::parse_annotation(uint32_t p_valid_targets) {
	AnnotationNode *annotation = alloc_node<AnnotationNode>();
	annotation->name = previous.literal;

	bool valid = true;
	const AnnotationInfo *entry = valid_annotations.getptr(annotation->name);
	if (entry == nullptr) {
		if (annotation->name == StringName("@deprecated")) {
			push_error(R"("@deprecated" annotation does not exist. Use "## @deprecated: Reason here." instead.)");
		} else if (annotation->name == StringName("@experimental")) {
			push_error(R"("@experimental" annotation does not exist. Use "## @experimental: Reason here." instead.)");
		} else if (annotation->name == StringName("@tutorial")) {
			push_error(R"("@tutorial" annotation does not exist. Use "## @tutorial(Title): https://example.com" instead.)");
		} else {
			push_error(vformat(R"(Unrecognized annotation: "%s".)", annotation->name));
		}
		valid = false;
	} else {
		annotation->info = entry;
		if (!(entry->target_kind & p_valid_targets)) {
			if (entry->target_kind & AnnotationInfo::SCRIPT) {
				push_error(vformat(R"(Annotation "%s" must be at the top of the script, before "extends" and "class_name".)", annotation->name));
			} else {
				push_error(vformat(R"(Annotation "%s" is not allowed in this level.)", annotation->name));
			}
			valid = false;
		}
	}

	if (check(T::PUNCT_PAREN_OPEN)) {
		push_multiline(true);
		advance();
		do {
			if (check(T::PUNCT_PAREN_CLOSE)) {
				break;
			}
			ExpressionNode *argument = parse_expression(false);
			if (argument == nullptr) {
				push_error("Expected expression as the annotation argument.");
				valid = false;
			} else {
				annotation->arguments.push_back(argument);
			}
		} while (match(T::PUNCT_COMMA));
		pop_multiline();
		if (check(T::PUNCT_PAREN_CLOSE)) {
			advance();
		} else {
			push_error(R"*(Expected ")" after annotation arguments.)*");
		}
	}
	complete_extents(annotation);

	match(T::NEWLINE); // At most one newline after an annotation.

	if (!valid) {
		return nullptr;
	}
	return validate_annotation_arguments(annotation) ? annotation : nullptr;
}

bool VNScriptParser::validate_annotation_arguments(AnnotationNode *p_annotation) {
	const MethodInfo &info = p_annotation->info->info;
	const int given = p_annotation->arguments.size();
	const int declared = info.arguments.size();
	const int defaults = info.default_arguments.size();
	if (!(info.flags & METHOD_FLAG_VARARG) && given > declared) {
		push_error(vformat(R"(Annotation "%s" requires at most %d arguments, but %d were given.)", p_annotation->name, declared, given));
		return false;
	}
	if (given < declared - defaults) {
		push_error(vformat(R"(Annotation "%s" requires at least %d arguments, but %d were given.)", p_annotation->name, declared - defaults, given));
		return false;
	}

	if (p_annotation->name == annotation_name(NAME_ICON) || is_warning_region_annotation(p_annotation->name)) {
		for (int i = 0; i < given; i++) {
			const ExpressionNode *argument = p_annotation->arguments[i];
			if (argument->type != Node::LITERAL || static_cast<const LiteralNode *>(argument)->value.get_type() != Variant::STRING) {
				push_error(vformat(R"(Argument %d of annotation "%s" must be a string literal.)", i + 1, p_annotation->name), argument);
				return false;
			}
			p_annotation->resolved_arguments.push_back(static_cast<const LiteralNode *>(argument)->value);
		}
	}
	return true;
}

void VNScriptParser::clear_unused_annotations() {
	for (const AnnotationNode *annotation : annotation_stack) {
		push_error(vformat(R"(Annotation "%s" does not precede a valid target, so it will have no effect.)", annotation->name), annotation);
	}
	annotation_stack.clear();
}
