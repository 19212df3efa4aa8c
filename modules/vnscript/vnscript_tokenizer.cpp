#include "modules/vnscript/vnscript_tokenizer.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/vformat.h"

#include <cstdio>

static const char *token_names[] = {
    "Empty",
    "Annotation",
    "Identifier",
    "Literal",
    "<",
    "<=",
    ">",
    ">=",
    "==",
    "!=",
    "and",
    "or",
    "not",
    "&&",
    "||",
    "!",
    "&",
    "|",
    "~",
    "^",
    "<<",
    ">>",
    "+",
    "-",
    "*",
    "**",
    "/",
    "%",
    "=",
    "+=",
    "-=",
    "*=",
    "**=",
    "/=",
    "%=",
    "<<=",
    ">>=",
    "&=",
    "|=",
    "^=",
    "if",
    "elif",
    "else",
    "for",
    "while",
    "break",
    "continue",
    "pass",
    "return",
    "match",
    "when",
    "as",
    "assert",
    "await",
    "breakpoint",
    "class",
    "class_name",
    "const",
    "enum",
    "extends",
    "func",
    "in",
    "is",
    "namespace",
    "preload",
    "self",
    "signal",
    "static",
    "super",
    "trait",
    "var",
    "void",
    "yield",
    "[",
    "]",
    "{",
    "}",
    "(",
    ")",
    ",",
    ";",
    ".",
    "..",
    "...",
    ":",
    "$",
    "->",
    "_",
    "Newline",
    "Indent",
    "Dedent",
    "PI",
    "TAU",
    "INF",
    "NaN",
    "VCS conflict marker",
    "`",
    "?",
    "Error",
    "End of file",
};
static_assert(std::size(token_names) == VNScriptTokenizer::Token::TK_MAX, "one display name per token kind");

const char *VNScriptTokenizer::Token::get_name(Type p_type) {
	ERR_FAIL_INDEX_V_MSG(p_type, TK_MAX, "<error>", "Using token type out of the enum.");
	return token_names[p_type];
}

String VNScriptTokenizer::Token::get_debug_name() const {
	if (type == IDENTIFIER) {
		return String("identifier \"") + source_text + "\"";
	}
	return String("\"") + get_name() + "\"";
}

bool VNScriptTokenizer::Token::can_precede_binary_operator() const {
	switch (type) {
	case IDENTIFIER:
	case LITERAL:
	case KW_SELF:
	case PUNCT_BRACKET_CLOSE:
	case PUNCT_BRACE_CLOSE:
	case PUNCT_PAREN_CLOSE:
	case KW_PI:
	case KW_TAU:
	case KW_INF:
	case KW_NAN:
		return true;
	default:
		return false;
	}
}

bool VNScriptTokenizer::Token::is_identifier_like() const {
	switch (type) {
	case IDENTIFIER:
	case KW_MATCH:
	case KW_WHEN:
	case KW_PI:
	case KW_TAU:
	case KW_INF:
	case KW_NAN:
		return true;
	default:
		return false;
	}
}

bool VNScriptTokenizer::Token::is_node_name_like() const {
	if (type >= KW_IF && type <= KW_YIELD) {
		return true;
	}
	switch (type) {
	case IDENTIFIER:
	case KW_AND:
	case KW_OR:
	case KW_NOT:
	case KW_UNDERSCORE:
	case KW_PI:
	case KW_TAU:
	case KW_INF:
	case KW_NAN:
		return true;
	default:
		return false;
	}
}

void VNScriptTokenizer::push_expression_indented_block() {
	indent_stack_stack.push_back(indent_stack);
}

void VNScriptTokenizer::pop_expression_indented_block() {
	ERR_FAIL_COND(indent_stack_stack.is_empty());
	indent_stack = indent_stack_stack.back()->get();
	indent_stack_stack.erase(indent_stack_stack.back());
}

// -- text scanner ------------------------------------------------------------

static bool is_unicode_whitespace(char32_t p_char) {
	return (p_char >= 0x09 && p_char <= 0x0D) || p_char == 0x20 || p_char == 0x85 || p_char == 0xA0 || p_char == 0x1680 ||
	       (p_char >= 0x2000 && p_char <= 0x200B) || p_char == 0x2028 || p_char == 0x2029 || p_char == 0x202F || p_char == 0x205F ||
	       p_char == 0x3000;
}

bool VNScriptTokenizerText::is_identifier_start(char32_t p_char) {
	if (p_char < 0x80) {
		return (p_char >= 'a' && p_char <= 'z') || (p_char >= 'A' && p_char <= 'Z') || p_char == '_';
	}
	return is_unicode_identifier_start(p_char);
}

bool VNScriptTokenizerText::is_identifier_continue(char32_t p_char) {
	if (p_char < 0x80) {
		return is_ascii_identifier_char(p_char);
	}
	return is_unicode_identifier_continue(p_char);
}

static String hex4(char32_t p_char) {
	char buffer[16];
	snprintf(buffer, sizeof(buffer), "%04X", unsigned(p_char));
	return String(buffer);
}

void VNScriptTokenizerText::set_source_code(const String &p_source_code) {
	source = p_source_code;
	_source = source.get_data();
	position = 0;
	length = int(source.length());
	token_start = 0;
	line = 1;
	column = 1;
}

void VNScriptTokenizerText::set_cursor_position(int p_line, int p_column) {
	cursor_line = p_line;
	cursor_column = p_column;
}

bool VNScriptTokenizerText::is_past_cursor() const {
	if (line < cursor_line) {
		return false;
	}
	if (line > cursor_line) {
		return true;
	}
	return column >= cursor_column;
}

char32_t VNScriptTokenizerText::_peek(int p_offset) const {
	const int64_t index = int64_t(position) + p_offset;
	if (index < 0 || index >= length) {
		return 0;
	}
	return _source[index];
}

char32_t VNScriptTokenizerText::_advance() {
	if (_is_at_end()) {
		return 0;
	}
	const char32_t c = _source[position];
	position++;
	column++;
	if (_is_at_end()) {
		// Every text ends with a NEWLINE and the closing DEDENTs, even
		// without a final line break.
		_newline(true);
		_check_indent();
	}
	return c;
}

VNScriptTokenizer::Token VNScriptTokenizerText::make_token_if_next(char32_t p_next, Token::Type p_longer, Token::Type p_shorter) {
	if (_peek() == p_next) {
		_advance();
		return make_token(p_longer);
	}
	return make_token(p_shorter);
}

VNScriptTokenizer::Token VNScriptTokenizerText::make_token(Token::Type p_type) {
	Token token(p_type);
	token.start_line = start_line;
	token.end_line = line;
	token.start_column = start_column;
	token.end_column = column;
	const int from = MIN(token_start, length);
	const int to = MIN(position, length);
	if (to > from) {
		token.source_text = source.substr(from, to - from);
	}

	if (p_type != Token::ERROR && cursor_line > -1) {
		int trailing = 0;
		while (position + trailing < length && (_source[position + trailing] == ' ' || _source[position + trailing] == '\t')) {
			trailing++;
		}
		const int last = column + trailing;
		if (start_line == line) {
			if (cursor_line == start_line && cursor_column >= start_column && cursor_column <= last) {
				token.cursor_offset = cursor_column - start_column;
				if (token.cursor_offset == 0) {
					token.cursor_place = CURSOR_BEGINNING;
				} else if (cursor_column < column) {
					token.cursor_place = CURSOR_MIDDLE;
				} else {
					token.cursor_place = CURSOR_END;
				}
			}
		} else if (cursor_line == start_line && cursor_column >= start_column) {
			token.cursor_offset = cursor_column - start_column;
			token.cursor_place = token.cursor_offset == 0 ? CURSOR_BEGINNING : CURSOR_MIDDLE;
		} else if (cursor_line == line && cursor_column <= last) {
			token.cursor_offset = cursor_column - start_column;
			token.cursor_place = cursor_column < column ? CURSOR_MIDDLE : CURSOR_END;
		} else if (cursor_line > start_line && cursor_line < line) {
			token.cursor_place = CURSOR_MIDDLE;
		}
	}
	last_token = token;
	return token;
}

VNScriptTokenizer::Token VNScriptTokenizerText::make_literal(const Variant &p_literal) {
	Token token = make_token(Token::LITERAL);
	token.literal = p_literal;
	last_token.literal = p_literal;
	return token;
}

VNScriptTokenizer::Token VNScriptTokenizerText::make_identifier(const StringName &p_identifier) {
	Token identifier = make_token(Token::IDENTIFIER);
	identifier.literal = p_identifier;
	last_token.literal = identifier.literal;
	return identifier;
}

VNScriptTokenizer::Token VNScriptTokenizerText::make_error(const String &p_message) {
	Token error = make_token(Token::ERROR);
	error.literal = p_message;
	return error;
}

void VNScriptTokenizerText::push_error(const String &p_message) {
	Token error = make_error(p_message);
	error_stack.push_back(error);
}

void VNScriptTokenizerText::push_error(const Token &p_error) {
	error_stack.push_back(p_error);
}

VNScriptTokenizer::Token VNScriptTokenizerText::make_paren_error(char32_t p_paren) {
	if (paren_stack.is_empty()) {
		return make_error(String("Closing \"") + String(p_paren) + "\" doesn't have an opening counterpart.");
	}
	const char32_t opening = paren_stack.back()->get();
	paren_stack.erase(paren_stack.back());
	return make_error(String("Closing \"") + String(p_paren) + "\" doesn't match the opening \"" + String(opening) + "\".");
}

VNScriptTokenizer::Token VNScriptTokenizerText::check_vcs_marker(char32_t p_test, Token::Type p_double_type) {
	int run = 2;
	while (_peek(run - 1) == p_test) {
		run++;
	}
	if (run >= 7) {
		for (int i = 1; i < run; i++) {
			_advance();
		}
		return make_token(Token::VCS_CONFLICT_MARKER);
	}
	_advance();
	return make_token(p_double_type);
}

void VNScriptTokenizerText::_newline(bool p_make_token) {
	if (p_make_token && !pending_newline && !line_continuation) {
		Token newline(Token::NEWLINE);
		newline.start_line = line;
		newline.end_line = line;
		newline.start_column = column - 1;
		newline.end_column = column;
		pending_newline = true;
		last_token = newline;
		last_newline = newline;
	}
	line++;
	column = 1;
}

static String indent_char_name(char32_t p_char) {
	if (p_char == ' ') {
		return "space";
	}
	if (p_char == '\t') {
		return "tab";
	}
	return String(p_char).c_escape();
}

void VNScriptTokenizerText::_check_indent() {
	ERR_FAIL_COND_MSG(column != 1, "Checking tokenizer indentation in the middle of a line.");

	auto close_all = [this]() {
		pending_indents -= indent_stack.size();
		indent_stack.clear();
	};

	if (_is_at_end()) {
		close_all();
		return;
	}

	char32_t current_indent_char = 0;
	int indent_count = 0;
	bool mixed = false;
	for (;;) {
		current_indent_char = _peek();
		if (current_indent_char != ' ' && current_indent_char != '\t' && current_indent_char != '\r' && current_indent_char != '\n' && current_indent_char != '#') {
			if (line_continuation || multiline_mode) {
				return;
			}
			// A line at column 1 closes every block.
			close_all();
			return;
		}

		if (_peek() == '\r') {
			_advance();
			if (_peek() != '\n') {
				push_error("Stray carriage return character in source code.");
			}
		}
		if (_peek() == '\n') {
			_advance();
			_newline(false);
			continue;
		}

		indent_count = 0;
		mixed = false;
		while (!_is_at_end()) {
			const char32_t space = _peek();
			if (space == '\t') {
				column += tab_size - 1;
				indent_count += tab_size;
			} else if (space == ' ') {
				indent_count += 1;
			} else {
				break;
			}
			mixed = mixed || space != current_indent_char;
			_advance();
		}

		if (_is_at_end()) {
			close_all();
			return;
		}

		if (_peek() == '\r') {
			_advance();
			if (_peek() != '\n') {
				push_error("Stray carriage return character in source code.");
			}
		}
		if (_peek() == '\n') {
			_advance();
			_newline(false);
			continue;
		}
		if (_peek() == '#') {
			while (_peek() != '\n' && !_is_at_end()) {
				_advance();
			}
			if (_is_at_end()) {
				close_all();
				return;
			}
			_advance();
			_newline(false);
			continue;
		}
		break;
	}

	if (mixed && !line_continuation && !multiline_mode) {
		Token error = make_error("Mixed use of tabs and spaces for indentation.");
		error.start_line = line;
		error.start_column = 1;
		push_error(error);
	}

	if (line_continuation || multiline_mode) {
		return;
	}

	if (indent_char == '\0') {
		indent_char = current_indent_char;
	} else if (current_indent_char != indent_char) {
		Token error = make_error(vformat("Used %s character for indentation instead of %s as used before in the file.",
		                                 indent_char_name(current_indent_char), indent_char_name(indent_char)));
		error.start_line = line;
		error.start_column = 1;
		push_error(error);
	}

	const int previous_indent = indent_stack.is_empty() ? 0 : indent_stack.back()->get();
	if (indent_count == previous_indent) {
		return;
	}
	if (indent_count > previous_indent) {
		indent_stack.push_back(indent_count);
		pending_indents++;
		return;
	}
	if (indent_stack.is_empty()) {
		push_error("Tokenizer bug: trying to dedent without previous indent.");
		return;
	}
	while (!indent_stack.is_empty() && indent_stack.back()->get() > indent_count) {
		indent_stack.erase(indent_stack.back());
		pending_indents--;
	}
	if ((indent_stack.is_empty() && indent_count != 0) || (!indent_stack.is_empty() && indent_stack.back()->get() != indent_count)) {
		Token error = make_error("Unindent doesn't match the previous indentation level.");
		error.start_line = line;
		error.start_column = 1;
		error.end_column = column + 1;
		push_error(error);
		// Following lines at this width continue the block.
		indent_stack.push_back(indent_count);
	}
}

void VNScriptTokenizerText::_skip_whitespace() {
	if (pending_indents != 0) {
		return;
	}
	if (column == 1) {
		_check_indent();
		return;
	}
	for (;;) {
		const char32_t c = _peek();
		switch (c) {
		case ' ':
			_advance();
			break;
		case '\t':
			_advance();
			column += tab_size - 1;
			break;
		case '\r':
			_advance();
			if (_peek() != '\n') {
				push_error("Stray carriage return character in source code.");
				return;
			}
			break;
		case '\n':
			_advance();
			_newline(true);
			_check_indent();
			break;
		case '#':
			while (_peek() != '\n' && !_is_at_end()) {
				_advance();
			}
			if (_is_at_end()) {
				return;
			}
			_advance();
			_newline(true);
			_check_indent();
			break;
		default:
			return;
		}
	}
}

VNScriptTokenizer::Token VNScriptTokenizerText::scan() {
	// A line continuation starts the scan over; looping instead of
	// recursing keeps any number of them off the machine stack.
	for (;;) {
		Token token = _scan();
		if (!rescan) {
			return token;
		}
		rescan = false;
	}
}

VNScriptTokenizer::Token VNScriptTokenizerText::_scan() {
	if (!error_stack.is_empty()) {
		Token error = error_stack.back()->get();
		error_stack.erase(error_stack.back());
		return error;
	}

	_skip_whitespace();

	if (pending_newline) {
		pending_newline = false;
		if (!multiline_mode) {
			return last_newline;
		}
	}

	if (!error_stack.is_empty()) {
		Token error = error_stack.back()->get();
		error_stack.erase(error_stack.back());
		return error;
	}

	token_start = position;
	start_line = line;
	start_column = column;

	if (pending_indents != 0) {
		// Owed INDENT/DEDENT tokens span from the start of the line.
		token_start = position - (column - 1);
		if (token_start < 0) {
			token_start = 0;
		}
		start_column = 1;
		if (pending_indents > 0) {
			pending_indents--;
			return make_token(Token::INDENT);
		}
		pending_indents++;
		Token dedent = make_token(Token::DEDENT);
		dedent.end_column += 1;
		return dedent;
	}

	if (_is_at_end()) {
		return make_token(Token::END_OF_FILE);
	}

	const char32_t c = _advance();

	if (c == '\\') {
		if (_peek() == '\r') {
			if (_peek(1) != '\n') {
				return make_error("Unexpected carriage return character.");
			}
			_advance();
		}
		if (_peek() != '\n') {
			return make_error("Expected new line after \"\\\".");
		}
		_advance();
		line_continuation = true;
		_newline(false);
		_skip_whitespace();
		rescan = true;
		return Token();
	}

	token_continues_line = line_continuation;
	line_continuation = false;

	if (is_digit(c)) {
		return number();
	}
	if (c == 'r' && (_peek() == '"' || _peek() == '\'')) {
		return string();
	}
	if (is_identifier_start(c)) {
		return potential_identifier();
	}

	switch (c) {
	case '"':
	case '\'':
		return string();
	case '@':
		return annotation();
	case '~':
		return make_token(Token::OP_TILDE);
	case ',':
		return make_token(Token::PUNCT_COMMA);
	case ':':
		return make_token(Token::PUNCT_COLON);
	case ';':
		return make_token(Token::PUNCT_SEMICOLON);
	case '$':
		return make_token(Token::PUNCT_DOLLAR);
	case '?':
		return make_token(Token::PUNCT_QUESTION);
	case '`':
		return make_token(Token::PUNCT_BACKTICK);
	case '(':
		paren_stack.push_back(c);
		return make_token(Token::PUNCT_PAREN_OPEN);
	case '[':
		paren_stack.push_back(c);
		return make_token(Token::PUNCT_BRACKET_OPEN);
	case '{':
		paren_stack.push_back(c);
		return make_token(Token::PUNCT_BRACE_OPEN);
	case ')':
		if (!paren_stack.is_empty() && paren_stack.back()->get() == '(') {
			paren_stack.erase(paren_stack.back());
			return make_token(Token::PUNCT_PAREN_CLOSE);
		}
		return make_paren_error(c);
	case ']':
		if (!paren_stack.is_empty() && paren_stack.back()->get() == '[') {
			paren_stack.erase(paren_stack.back());
			return make_token(Token::PUNCT_BRACKET_CLOSE);
		}
		return make_paren_error(c);
	case '}':
		if (!paren_stack.is_empty() && paren_stack.back()->get() == '{') {
			paren_stack.erase(paren_stack.back());
			return make_token(Token::PUNCT_BRACE_CLOSE);
		}
		return make_paren_error(c);
	case '!':
		return make_token_if_next('=', Token::OP_NOT_EQUAL, Token::OP_BANG);
	case '.':
		if (_peek() == '.') {
			if (_peek(1) == '.') {
				_advance();
				_advance();
				return make_token(Token::PUNCT_ELLIPSIS);
			}
			_advance();
			return make_token(Token::PUNCT_PERIOD_PERIOD);
		}
		if (is_digit(_peek())) {
			return number();
		}
		return make_token(Token::PUNCT_PERIOD);
	case '+':
		if (_peek() == '=') {
			_advance();
			return make_token(Token::OP_PLUS_ASSIGN);
		}
		if (is_digit(_peek()) && !last_token.can_precede_binary_operator()) {
			return number();
		}
		return make_token(Token::OP_PLUS);
	case '-':
		if (_peek() == '=') {
			_advance();
			return make_token(Token::OP_MINUS_ASSIGN);
		}
		if (is_digit(_peek()) && !last_token.can_precede_binary_operator()) {
			return number();
		}
		return make_token_if_next('>', Token::PUNCT_ARROW, Token::OP_MINUS);
	case '*':
		if (_peek() == '*') {
			if (_peek(1) == '=') {
				_advance();
				_advance();
				return make_token(Token::OP_STAR_STAR_ASSIGN);
			}
			_advance();
			return make_token(Token::OP_STAR_STAR);
		}
		return make_token_if_next('=', Token::OP_STAR_ASSIGN, Token::OP_STAR);
	case '/':
		return make_token_if_next('=', Token::OP_SLASH_ASSIGN, Token::OP_SLASH);
	case '%':
		return make_token_if_next('=', Token::OP_PERCENT_ASSIGN, Token::OP_PERCENT);
	case '^':
		if (_peek() == '"' || _peek() == '\'') {
			return string();
		}
		return make_token_if_next('=', Token::OP_CARET_ASSIGN, Token::OP_CARET);
	case '&':
		if (_peek() == '"' || _peek() == '\'') {
			return string();
		}
		if (_peek() == '&') {
			_advance();
			return make_token(Token::OP_AND_AND);
		}
		return make_token_if_next('=', Token::OP_AMPERSAND_ASSIGN, Token::OP_AMPERSAND);
	case '|':
		if (_peek() == '|') {
			_advance();
			return make_token(Token::OP_OR_OR);
		}
		return make_token_if_next('=', Token::OP_PIPE_ASSIGN, Token::OP_PIPE);
	case '=':
		if (_peek() == '=') {
			return check_vcs_marker('=', Token::OP_EQUAL_EQUAL);
		}
		return make_token(Token::OP_ASSIGN);
	case '<':
		if (_peek() == '=') {
			_advance();
			return make_token(Token::OP_LESS_EQUAL);
		}
		if (_peek() == '<') {
			if (_peek(1) == '=') {
				_advance();
				_advance();
				return make_token(Token::OP_SHIFT_LEFT_ASSIGN);
			}
			return check_vcs_marker('<', Token::OP_SHIFT_LEFT);
		}
		return make_token(Token::OP_LESS);
	case '>':
		if (_peek() == '=') {
			_advance();
			return make_token(Token::OP_GREATER_EQUAL);
		}
		if (_peek() == '>') {
			if (_peek(1) == '=') {
				_advance();
				_advance();
				return make_token(Token::OP_SHIFT_RIGHT_ASSIGN);
			}
			return check_vcs_marker('>', Token::OP_SHIFT_RIGHT);
		}
		return make_token(Token::OP_GREATER);
	default:
		if (is_unicode_whitespace(c)) {
			return make_error(String("Invalid white space character U+") + hex4(c) + ".");
		}
		return make_error(String("Invalid character \"") + String(c) + "\" (U+" + hex4(c) + ").");
	}
}
