// The text scanner's literal scanners: identifiers and keywords, annotations,
// numbers and strings. Each continues after the character scan() consumed.

#include "modules/vnscript/vnscript_tokenizer.h"

#include "core/string/char_utils.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/vformat.h"

#include <cstring>

namespace {

struct Keyword {
	const char *word;
	int length;
	VNScriptTokenizer::Token::Type type;
};

#define KW(m_word, m_type) \
	{ m_word, int(sizeof(m_word) - 1), VNScriptTokenizer::Token::m_type }

// Grouped by first letter so a lookup compares a handful of words at most.
const Keyword keywords_a[] = {KW("and", KW_AND), KW("as", KW_AS), KW("assert", KW_ASSERT), KW("await", KW_AWAIT)};
const Keyword keywords_b[] = {KW("break", KW_BREAK), KW("breakpoint", KW_BREAKPOINT)};
const Keyword keywords_c[] = {KW("class", KW_CLASS), KW("class_name", KW_CLASS_NAME), KW("const", KW_CONST), KW("continue", KW_CONTINUE)};
const Keyword keywords_e[] = {KW("elif", KW_ELIF), KW("else", KW_ELSE), KW("enum", KW_ENUM), KW("extends", KW_EXTENDS)};
const Keyword keywords_f[] = {KW("for", KW_FOR), KW("func", KW_FUNC)};
const Keyword keywords_i[] = {KW("if", KW_IF), KW("in", KW_IN), KW("is", KW_IS)};
const Keyword keywords_m[] = {KW("match", KW_MATCH)};
const Keyword keywords_n[] = {KW("namespace", KW_NAMESPACE), KW("not", KW_NOT)};
const Keyword keywords_o[] = {KW("or", KW_OR)};
const Keyword keywords_p[] = {KW("pass", KW_PASS), KW("preload", KW_PRELOAD)};
const Keyword keywords_r[] = {KW("return", KW_RETURN)};
const Keyword keywords_s[] = {KW("self", KW_SELF), KW("signal", KW_SIGNAL), KW("static", KW_STATIC), KW("super", KW_SUPER)};
const Keyword keywords_t[] = {KW("trait", KW_TRAIT)};
const Keyword keywords_v[] = {KW("var", KW_VAR), KW("void", KW_VOID)};
const Keyword keywords_w[] = {KW("while", KW_WHILE), KW("when", KW_WHEN)};
const Keyword keywords_y[] = {KW("yield", KW_YIELD)};
const Keyword keywords_upper_i[] = {KW("INF", KW_INF)};
const Keyword keywords_upper_n[] = {KW("NAN", KW_NAN)};
const Keyword keywords_upper_p[] = {KW("PI", KW_PI)};
const Keyword keywords_upper_t[] = {KW("TAU", KW_TAU)};

#undef KW

template <size_t N>
VNScriptTokenizer::Token::Type find_keyword(const Keyword (&p_table)[N], const char32_t *p_text, int p_length) {
	for (const Keyword &keyword : p_table) {
		if (keyword.length != p_length) {
			continue;
		}
		bool same = true;
		for (int i = 0; i < p_length; i++) {
			if (char32_t(keyword.word[i]) != p_text[i]) {
				same = false;
				break;
			}
		}
		if (same) {
			return keyword.type;
		}
	}
	return VNScriptTokenizer::Token::EMPTY;
}

VNScriptTokenizer::Token::Type keyword_type(const char32_t *p_text, int p_length) {
	switch (p_text[0]) {
	case 'a':
		return find_keyword(keywords_a, p_text, p_length);
	case 'b':
		return find_keyword(keywords_b, p_text, p_length);
	case 'c':
		return find_keyword(keywords_c, p_text, p_length);
	case 'e':
		return find_keyword(keywords_e, p_text, p_length);
	case 'f':
		return find_keyword(keywords_f, p_text, p_length);
	case 'i':
		return find_keyword(keywords_i, p_text, p_length);
	case 'm':
		return find_keyword(keywords_m, p_text, p_length);
	case 'n':
		return find_keyword(keywords_n, p_text, p_length);
	case 'o':
		return find_keyword(keywords_o, p_text, p_length);
	case 'p':
		return find_keyword(keywords_p, p_text, p_length);
	case 'r':
		return find_keyword(keywords_r, p_text, p_length);
	case 's':
		return find_keyword(keywords_s, p_text, p_length);
	case 't':
		return find_keyword(keywords_t, p_text, p_length);
	case 'v':
		return find_keyword(keywords_v, p_text, p_length);
	case 'w':
		return find_keyword(keywords_w, p_text, p_length);
	case 'y':
		return find_keyword(keywords_y, p_text, p_length);
	case 'I':
		return find_keyword(keywords_upper_i, p_text, p_length);
	case 'N':
		return find_keyword(keywords_upper_n, p_text, p_length);
	case 'P':
		return find_keyword(keywords_upper_p, p_text, p_length);
	case 'T':
		return find_keyword(keywords_upper_t, p_text, p_length);
	default:
		return VNScriptTokenizer::Token::EMPTY;
	}
}

bool is_direction_control(char32_t p_char) {
	return p_char == 0x200E || p_char == 0x200F || (p_char >= 0x202A && p_char <= 0x202E) || (p_char >= 0x2066 && p_char <= 0x2069);
}

} // namespace

VNScriptTokenizer::Token VNScriptTokenizerText::potential_identifier() {
	bool only_ascii = _source[position - 1] < 0x80;
	while (is_identifier_continue(_peek())) {
		only_ascii = only_ascii && _peek() < 0x80;
		_advance();
	}
	const int len = position - token_start;
	const char32_t *text = _source + token_start;

	if (len == 1 && text[0] == '_') {
		Token token = make_token(Token::KW_UNDERSCORE);
		token.literal = String("_");
		return token;
	}

	// Only ASCII words of 2 to 10 characters can be keywords.
	if (len == 1 || len > 10 || !only_ascii) {
		return make_identifier(StringName(source.substr(token_start, len)));
	}

	const Token::Type type = keyword_type(text, len);
	if (type != Token::EMPTY) {
		Token token = make_token(type);
		token.literal = source.substr(token_start, len);
		return token;
	}
	if (len == 4 && text[0] == 't' && text[1] == 'r' && text[2] == 'u' && text[3] == 'e') {
		return make_literal(true);
	}
	if (len == 5 && text[0] == 'f' && text[1] == 'a' && text[2] == 'l' && text[3] == 's' && text[4] == 'e') {
		return make_literal(false);
	}
	if (len == 4 && text[0] == 'n' && text[1] == 'u' && text[2] == 'l' && text[3] == 'l') {
		return make_literal(Variant());
	}
	return make_identifier(StringName(source.substr(token_start, len)));
}

VNScriptTokenizer::Token VNScriptTokenizerText::annotation() {
	if (is_identifier_start(_peek())) {
		_advance();
	} else {
		push_error("Expected annotation identifier after \"@\".");
	}
	while (is_identifier_continue(_peek())) {
		_advance();
	}
	Token annotation = make_token(Token::ANNOTATION);
	annotation.literal = StringName(annotation.source_text);
	return annotation;
}

VNScriptTokenizer::Token VNScriptTokenizerText::number() {
	int base = 10;
	bool has_decimal = false;
	bool has_exponent = false;
	bool has_error = false;
	bool need_digits = false;

	auto queue_here = [this](const char *p_message) {
		Token error = make_error(p_message);
		error.start_column = column;
		error.end_column = column + 1;
		push_error(error);
	};
	auto take_digits = [&](bool (*p_is_digit)(char32_t)) {
		bool previous_underscore = false;
		while (p_is_digit(_peek()) || _peek() == '_') {
			if (_peek() == '_') {
				if (previous_underscore) {
					queue_here("Multiple underscores cannot be adjacent in a numeric literal.");
				}
				previous_underscore = true;
			} else {
				need_digits = false;
				previous_underscore = false;
			}
			_advance();
		}
	};

	const char32_t previous = _source[position - 1];
	if ((previous == '+' || previous == '-') && _peek() == '0') {
		_advance();
	}
	const char32_t first = _source[position - 1];
	if (first == '.') {
		has_decimal = true;
	} else if (first == '0') {
		if (_peek() == 'x' || _peek() == 'X') {
			base = 16;
			need_digits = true;
			_advance();
		} else if (_peek() == 'b' || _peek() == 'B') {
			base = 2;
			need_digits = true;
			_advance();
		}
	}

	if (base != 10 && _peek() == '_') {
		Token error = make_error(vformat("Unexpected underscore after \"0%s\".", String(_source[position - 1])));
		error.start_column = column;
		error.end_column = column + 1;
		push_error(error);
		has_error = true;
	}

	if (base == 16) {
		take_digits(is_hex_digit);
	} else if (base == 2) {
		take_digits(is_binary_digit);
	} else {
		take_digits(is_digit);
	}

	bool skip_exponent = false;
	if (_peek() == '.' && _peek(1) != '.') {
		if (base == 10 && !has_decimal) {
			has_decimal = true;
			_advance();
			if (_peek() == '_') {
				queue_here("Unexpected underscore after decimal point.");
				has_error = true;
			}
			take_digits(is_digit);
		} else if (base == 10) {
			queue_here("Cannot use a decimal point twice in a number.");
			has_error = true;
		} else if (base == 16) {
			queue_here("Cannot use a decimal point in a hexadecimal number.");
			has_error = true;
			skip_exponent = true;
		} else {
			queue_here("Cannot use a decimal point in a binary number.");
			has_error = true;
			skip_exponent = true;
		}
	}

	if (base == 10 && !skip_exponent && (_peek() == 'e' || _peek() == 'E')) {
		has_exponent = true;
		_advance();
		if (_peek() == '+' || _peek() == '-') {
			_advance();
		}
		if (!is_digit(_peek())) {
			queue_here("Expected exponent value after \"e\".");
		}
		take_digits(is_digit);
	}

	if (need_digits) {
		Token error = make_error(vformat("Expected %s digit after \"0%s\".", base == 16 ? "hexadecimal" : "binary", base == 16 ? "x" : "b"));
		error.start_column = column;
		error.end_column = column + 1;
		return error;
	}

	if (has_decimal && !has_error && _peek() == '.' && _peek(1) != '.') {
		queue_here("Cannot use a decimal point twice in a number.");
	} else if (is_identifier_start(_peek()) || is_identifier_continue(_peek())) {
		push_error("Invalid numeric notation.");
	}

	String text = source.substr(token_start, position - token_start).remove_char('_');
	if (text.begins_with("+")) {
		text = text.substr(1);
	}
	if (base == 16) {
		return make_literal(text.hex_to_int());
	}
	if (base == 2) {
		return make_literal(text.bin_to_int());
	}
	if (has_decimal || has_exponent) {
		return make_literal(text.is_empty() ? 0.0 : built_in_strtod<char32_t>(text.get_data()));
	}
	return make_literal(String::to_int(text.get_data(), text.length(), true));
}

VNScriptTokenizer::Token VNScriptTokenizerText::string() {
	enum StringType {
		STRING_REGULAR,
		STRING_NAME,
		STRING_NODEPATH,
	};

	bool is_raw = false;
	bool is_multiline = false;
	StringType type = STRING_REGULAR;

	const char32_t prefix = _source[position - 1];
	if (prefix == 'r') {
		is_raw = true;
		_advance();
	} else if (prefix == '&') {
		type = STRING_NAME;
		_advance();
	} else if (prefix == '^') {
		type = STRING_NODEPATH;
		_advance();
	}

	const char32_t quote_char = _source[position - 1];
	if (_peek() == quote_char && _peek(1) == quote_char) {
		is_multiline = true;
		_advance();
		_advance();
	}

	String result;
	char32_t prev = 0;
	int prev_column = 0;

	auto queue_at = [this](const String &p_message, int p_from_column) {
		Token error = make_error(p_message);
		error.start_column = p_from_column;
		error.end_column = p_from_column + 1;
		push_error(error);
	};
	auto drop_pending_lead = [&](const char *p_message) {
		if (prev != 0) {
			queue_at(p_message, prev_column);
			prev = 0;
		}
	};

	for (;;) {
		if (_is_at_end()) {
			return make_error("Unterminated string.");
		}

		const char32_t ch = _peek();
		if (is_direction_control(ch)) {
			if (is_raw) {
				queue_at("Invisible text direction control character present in the string, use regular string literal instead of r-string.", column);
			} else {
				queue_at(String("Invisible text direction control character present in the string, escape it (\"\\u") + String::num_int64(ch, 16) + "\") to avoid confusion.", column);
			}
		}

		if (ch == '\\') {
			_advance();
			if (_is_at_end()) {
				return make_error("Unterminated string.");
			}

			if (is_raw) {
				if (_peek() == quote_char) {
					_advance();
					if (_is_at_end()) {
						return make_error("Unterminated string.");
					}
					result += '\\';
					result += quote_char;
				} else if (_peek() == '\\') {
					_advance();
					if (_is_at_end()) {
						return make_error("Unterminated string.");
					}
					result += '\\';
					result += '\\';
				} else {
					result += '\\';
				}
				continue;
			}

			const char32_t code = _peek();
			_advance();
			if (_is_at_end()) {
				return make_error("Unterminated string.");
			}

			char32_t escaped = 0;
			bool valid_escape = true;
			switch (code) {
			case 'a':
				escaped = '\a';
				break;
			case 'b':
				escaped = '\b';
				break;
			case 'f':
				escaped = '\f';
				break;
			case 'n':
				escaped = '\n';
				break;
			case 'r':
				escaped = '\r';
				break;
			case 't':
				escaped = '\t';
				break;
			case 'v':
				escaped = '\v';
				break;
			case '\'':
				escaped = '\'';
				break;
			case '"':
				escaped = '"';
				break;
			case '\\':
				escaped = '\\';
				break;
			case 'U':
			case 'u': {
				const int hex_len = code == 'U' ? 6 : 4;
				for (int i = 0; i < hex_len; i++) {
					if (_is_at_end()) {
						return make_error("Unterminated string.");
					}
					const char32_t digit = _peek();
					char32_t value = 0;
					if (is_digit(digit)) {
						value = digit - '0';
					} else if (digit >= 'a' && digit <= 'f') {
						value = digit - 'a' + 10;
					} else if (digit >= 'A' && digit <= 'F') {
						value = digit - 'A' + 10;
					} else {
						queue_at("Invalid hexadecimal digit in unicode escape sequence.", column);
						valid_escape = false;
						break;
					}
					escaped <<= 4;
					escaped |= value;
					_advance();
				}
				// Six hex digits reach past the last code point: a String
				// never holds such a value.
				if (valid_escape && escaped > 0x10FFFF) {
					queue_at("Invalid unicode code point.", column - 2);
					valid_escape = false;
				}
			} break;
			case '\r':
				// CRLF after a backslash continues the string like LF; a
				// lone CR is no escape at all.
				if (_peek() == '\n') {
					_advance();
					line++;
					column = 1;
				} else {
					Token error = make_error("Invalid escape in string.");
					error.start_column = column - 2;
					push_error(error);
				}
				valid_escape = false;
				break;
			case '\n':
				line++;
				column = 1;
				valid_escape = false;
				break;
			default: {
				Token error = make_error("Invalid escape in string.");
				error.start_column = column - 2;
				push_error(error);
				valid_escape = false;
			} break;
			}

			if (valid_escape) {
				if ((escaped & 0xfffffc00) == 0xd800) {
					if (prev == 0) {
						prev = escaped;
						prev_column = column - 2;
						continue;
					}
					queue_at("Invalid UTF-16 sequence in string, unpaired lead surrogate.", column - 2);
					prev = 0;
					continue;
				}
				if ((escaped & 0xfffffc00) == 0xdc00) {
					if (prev == 0) {
						queue_at("Invalid UTF-16 sequence in string, unpaired trail surrogate.", column - 2);
						continue;
					}
					escaped = (prev << 10UL) + escaped - ((0xd800 << 10UL) + 0xdc00 - 0x10000);
					prev = 0;
				}
				drop_pending_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate.");
				result += escaped;
			}
			continue;
		}

		if (ch == quote_char) {
			drop_pending_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");
			_advance();
			if (!is_multiline) {
				break;
			}
			if (_peek() == quote_char && _peek(1) == quote_char) {
				_advance();
				_advance();
				break;
			}
			result += quote_char;
			continue;
		}

		drop_pending_lead("Invalid UTF-16 sequence in string, unpaired lead surrogate");
		result += ch;
		_advance();
		if (ch == '\n') {
			line++;
			column = 1;
		}
	}

	switch (type) {
	case STRING_NAME:
		return make_literal(StringName(result));
	case STRING_NODEPATH:
		return make_literal(NodePath(result));
	default:
		return make_literal(result);
	}
}
