#include "modules/vnscript/vnscript_parser.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_tokenizer_buffer.h"

// -- nodes ---------------------------------------------------------------------

const char *VNScriptParser::SuiteNode::Local::get_name() const {
	switch (type) {
	case UNDEFINED:
		return "<undefined>";
	case CONSTANT:
		return "constant";
	case VARIABLE:
		return "variable";
	case PARAMETER:
		return "parameter";
	case FOR_VARIABLE:
		return "for loop iterator";
	case PATTERN_BIND:
		return "pattern bind";
	}
	return "";
}

bool VNScriptParser::SuiteNode::has_local(const StringName &p_name) const {
	for (const SuiteNode *block = this; block; block = block->parent_block) {
		if (block->locals_indices.has(p_name)) {
			return true;
		}
	}
	return false;
}

const VNScriptParser::SuiteNode::Local &VNScriptParser::SuiteNode::get_local(const StringName &p_name) const {
	const SuiteNode *outermost = this;
	for (const SuiteNode *block = this; block; block = block->parent_block) {
		const int *index = block->locals_indices.getptr(p_name);
		if (index) {
			return block->locals[*index];
		}
		outermost = block;
	}
	return outermost->empty;
}

void VNScriptParser::SuiteNode::add_local(const Local &p_local) {
	locals_indices[p_local.name] = locals.size();
	locals.push_back(p_local);
}

const char *VNScriptParserClassNode::Member::get_type_name() const {
	static const char *names[] = {"???", "class", "constant", "function", "signal", "variable", "enum", "enum value", "group"};
	if (int(type) < 0 || int(type) >= int(std::size(names))) {
		return "";
	}
	return names[type];
}

StringName VNScriptParserClassNode::Member::get_name() const {
	switch (type) {
	case CLASS:
		return static_cast<VNScriptParserClassNode *>(node)->identifier ? static_cast<VNScriptParserClassNode *>(node)->identifier->name : StringName();
	case CONSTANT:
		return static_cast<P::ConstantNode *>(node)->identifier->name;
	case FUNCTION:
		return static_cast<P::FunctionNode *>(node)->identifier->name;
	case SIGNAL:
		return static_cast<P::SignalNode *>(node)->identifier->name;
	case VARIABLE:
		return static_cast<P::VariableNode *>(node)->identifier->name;
	case ENUM:
		return static_cast<P::EnumNode *>(node)->identifier ? static_cast<P::EnumNode *>(node)->identifier->name : StringName();
	case ENUM_VALUE:
		return enum_value.identifier ? enum_value.identifier->name : StringName();
	case GROUP:
		return static_cast<P::AnnotationNode *>(node)->export_info.name;
	default:
		return StringName();
	}
}

bool VNScriptParser::AnnotationNode::apply(VNScriptParser *p_parser, Node *p_target, ClassNode *p_class) {
	if (is_applied) {
		return true;
	}
	is_applied = true;
	ERR_FAIL_NULL_V(info, false);
	return (p_parser->*(info->apply))(this, p_target, p_class);
}

// -- parser ------------------------------------------------------------------------

VNScriptParser::VNScriptParser() {
	fill_annotation_registry();
}

VNScriptParser::~VNScriptParser() {
	clear();
}

void VNScriptParser::clear() {
	while (list != nullptr) {
		Node *element = list;
		list = list->next;
		memdelete(element);
	}
	head = nullptr;
	list = nullptr;
	errors.clear();
	depended_parsers.clear();
	multiline_stack.clear();
	annotation_stack.clear();
	nodes_in_progress.clear();
	previous = Token();
	current = Token();
	current_class = nullptr;
	current_function = nullptr;
	current_lambda = nullptr;
	current_suite = nullptr;
	is_tool = false;
	for_completion = false;
	read_body = true;
	panic_mode = false;
	can_break = false;
	can_continue = false;
	in_lambda = false;
	lambda_ended = false;
	nesting_depth = 0;
	script_path = String();
}

void VNScriptParser::push_error(const String &p_message, const Node *p_origin) {
	panic_mode = true;
	ParserError error;
	error.message = p_message;
	if (p_origin == nullptr) {
		error.line = previous.start_line;
		error.column = previous.start_column;
	} else {
		error.line = p_origin->start_line;
		error.column = p_origin->start_column;
	}
	errors.push_back(error);
}

Error VNScriptParser::run_parse() {
	current = tokenizer->scan();
	// Leading line ends carry nothing; errors before the first real token
	// are still reported.
	while (current.type == Token::NEWLINE || current.type == Token::ERROR) {
		if (current.type == Token::ERROR) {
			push_error(current.literal);
		}
		current = tokenizer->scan();
	}

	push_multiline(false);
	parse_program();
	pop_multiline();
	return errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VNScriptParser::parse(const String &p_source_code, const String &p_script_path, bool p_for_completion, bool p_parse_body) {
	clear();
	for_completion = p_for_completion;
	read_body = p_parse_body;

	VNScriptTokenizerText *text_tokenizer = memnew(VNScriptTokenizerText);
	text_tokenizer->set_source_code(p_source_code);
	text_tokenizer->set_cursor_position(-1, -1);
	tokenizer = text_tokenizer;
	script_path = p_script_path.simplify_path();

	const Error err = run_parse();
	memdelete(text_tokenizer);
	tokenizer = nullptr;
	return err;
}

Error VNScriptParser::parse_binary(const Vector<uint8_t> &p_binary, const String &p_script_path) {
	VNScriptTokenizerBuffer *buffer_tokenizer = memnew(VNScriptTokenizerBuffer);
	const Error err = buffer_tokenizer->set_code_buffer(p_binary);
	if (err != OK) {
		memdelete(buffer_tokenizer);
		return err;
	}
	tokenizer = buffer_tokenizer;
	script_path = p_script_path.simplify_path();

	const Error result = run_parse();
	memdelete(buffer_tokenizer);
	tokenizer = nullptr;
	return result;
}

Error VNScriptParser::parse_with_tokenizer(VNScriptTokenizer *p_tokenizer, const String &p_script_path) {
	clear();
	tokenizer = p_tokenizer;
	script_path = p_script_path.simplify_path();
	const Error err = run_parse();
	tokenizer = nullptr;
	return err;
}

VNScriptTokenizer::Token VNScriptParser::advance() {
	lambda_ended = false;
	ERR_FAIL_COND_V_MSG(current.type == Token::END_OF_FILE, current, "VNScript parser bug: Trying to advance past the end of stream.");
	previous = current;
	current = tokenizer->scan();
	while (current.type == Token::ERROR) {
		push_error(current.literal);
		current = tokenizer->scan();
	}
	if (previous.type != Token::DEDENT) {
		for (Node *node : nodes_in_progress) {
			node->end_line = previous.end_line;
			node->end_column = previous.end_column;
		}
	}
	return previous;
}

bool VNScriptParser::match(Token::Type p_token_type) {
	if (!check(p_token_type)) {
		return false;
	}
	advance();
	return true;
}

bool VNScriptParser::check(Token::Type p_token_type) const {
	if (p_token_type == Token::IDENTIFIER) {
		return current.is_identifier_like();
	}
	return current.type == p_token_type;
}

bool VNScriptParser::consume(Token::Type p_token_type, const String &p_error_message) {
	if (match(p_token_type)) {
		return true;
	}
	push_error(p_error_message);
	return false;
}

bool VNScriptParser::is_at_end() const {
	return check(Token::END_OF_FILE);
}

bool VNScriptParser::is_statement_end_token() const {
	return check(Token::NEWLINE) || check(Token::PUNCT_SEMICOLON) || check(Token::END_OF_FILE);
}

bool VNScriptParser::is_statement_end() const {
	return lambda_ended || in_lambda || is_statement_end_token();
}

void VNScriptParser::end_statement(const String &p_context) {
	if (is_statement_end_token()) {
		if (is_at_end()) {
			return;
		}
		advance();
	} else if (lambda_ended || in_lambda) {
		// The lambda's end may stand for the statement's end, or the
		// statement ended before the lambda did.
		lambda_ended = !lambda_ended;
		return;
	} else {
		push_error(vformat("Expected end of statement after %s, found \"%s\" instead.", p_context, current.get_name()));
		return;
	}
	while (check(Token::PUNCT_SEMICOLON) || check(Token::NEWLINE)) {
		advance();
	}
	if ((lambda_ended || in_lambda) && !is_at_end()) {
		lambda_ended = false;
	}
}

void VNScriptParser::synchronize() {
	panic_mode = false;
	while (!is_at_end()) {
		if (previous.type == Token::NEWLINE || previous.type == Token::PUNCT_SEMICOLON) {
			return;
		}
		switch (current.type) {
		case Token::KW_FOR:
		case Token::KW_WHILE:
		case Token::KW_RETURN:
		case Token::KW_MATCH:
		case Token::KW_CLASS:
		case Token::KW_CONST:
		case Token::KW_FUNC:
		case Token::KW_SIGNAL:
		case Token::KW_STATIC:
		case Token::KW_VAR:
		case Token::ANNOTATION:
			return;
		default:
			break;
		}
		advance();
	}
}

void VNScriptParser::push_multiline(bool p_state) {
	multiline_stack.push_back(p_state);
	tokenizer->set_multiline_mode(p_state);
	if (p_state) {
		// Layout tokens already waiting mean nothing inside brackets.
		while (current.type == Token::NEWLINE || current.type == Token::INDENT || current.type == Token::DEDENT) {
			current = tokenizer->scan();
		}
	}
}

void VNScriptParser::pop_multiline() {
	ERR_FAIL_COND_MSG(multiline_stack.is_empty(), "Parser bug: trying to pop from multiline stack without available value.");
	multiline_stack.erase(multiline_stack.back());
	tokenizer->set_multiline_mode(multiline_stack.is_empty() ? false : multiline_stack.back()->get());
}

bool VNScriptParser::enter_nesting(const Node *p_origin) {
	if (nesting_depth >= MAX_NESTING_DEPTH) {
		// Report once per overflow; the enclosing rules unwind on their own.
		if (nesting_depth == MAX_NESTING_DEPTH) {
			push_error(vformat("Code is nested too deeply (more than %d levels).", MAX_NESTING_DEPTH), p_origin);
		}
		nesting_depth++;
		return false;
	}
	nesting_depth++;
	return true;
}

void VNScriptParser::reset_extents(Node *p_node, const Token &p_token) {
	p_node->start_line = p_token.start_line;
	p_node->end_line = p_token.end_line;
	p_node->start_column = p_token.start_column;
	p_node->end_column = p_token.end_column;
}

void VNScriptParser::reset_extents(Node *p_node, const Node *p_from) {
	if (p_from == nullptr) {
		return;
	}
	p_node->start_line = p_from->start_line;
	p_node->start_column = p_from->start_column;
}

void VNScriptParser::complete_extents(Node *p_node) {
	while (!nodes_in_progress.is_empty()) {
		Node *last = nodes_in_progress.back()->get();
		nodes_in_progress.erase(nodes_in_progress.back());
		if (last == p_node) {
			return;
		}
		ERR_PRINT("Parser bug: Mismatch in extents tracking stack.");
	}
	ERR_PRINT("Parser bug: Extents tracking stack is empty.");
}

// -- class lookup and dependency parsers ------------------------------------------

VNScriptParser::ClassNode *VNScriptParser::find_class(const String &p_qualified_name) const {
	if (head == nullptr) {
		return nullptr;
	}
	String first = p_qualified_name.get_slice("::", 0);

	Vector<String> class_names;
	ClassNode *result = nullptr;
	if (first.is_empty() || (head->identifier && first == String(head->identifier->name))) {
		class_names = p_qualified_name.split("::");
		result = head;
	} else if (p_qualified_name.begins_with(script_path)) {
		class_names = p_qualified_name.trim_prefix(script_path).split("::");
		result = head;
	} else if (head->has_member(first)) {
		class_names = p_qualified_name.split("::");
		const ClassNode::Member &member = head->get_member(first);
		if (member.type == ClassNode::Member::CLASS) {
			result = static_cast<ClassNode *>(member.node);
		}
	}

	for (int i = 1; result != nullptr && i < class_names.size(); i++) {
		const StringName name = class_names[i];
		if (!result->has_member(name)) {
			return nullptr;
		}
		const ClassNode::Member &member = result->get_member(name);
		if (member.type != ClassNode::Member::CLASS) {
			return nullptr;
		}
		result = static_cast<ClassNode *>(member.node);
	}
	return result;
}

bool VNScriptParser::has_class(const ClassNode *p_class) const {
	if (head == nullptr || p_class == nullptr) {
		return false;
	}
	if (head->fully_qualified_name.is_empty() && p_class->fully_qualified_name.get_slice("::", 0).is_empty()) {
		return p_class == head;
	}
	if (p_class->fully_qualified_name.begins_with(head->fully_qualified_name)) {
		return find_class(p_class->fully_qualified_name.trim_prefix(head->fully_qualified_name)) == p_class;
	}
	return false;
}

Ref<VNScriptParserRef> VNScriptParser::get_depended_parser_for(const String &p_path) {
	const Ref<VNScriptParserRef> *found = depended_parsers.getptr(p_path);
	if (found) {
		return *found;
	}
	Error err = OK;
	Ref<VNScriptParserRef> ref = VNScriptCache::get_parser(p_path, VNScriptParserRef::EMPTY, err, script_path);
	if (ref.is_valid()) {
		depended_parsers[p_path] = ref;
	}
	return ref;
}
