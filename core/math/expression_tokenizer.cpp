#include "core/math/expression.h"

#include "core/math/math_defs.h"
#include "core/string/char_utils.h"

#include <limits>

// Tokens are read on demand; the parser looks ahead by saving read_pos,
// reading and restoring it.

void Expression::record_error(const String &p_text) {
	if (error_set) {
		return;
	}
	error_text = p_text;
	error_set = true;
}

char32_t Expression::_next_char() {
	if (read_pos >= source_text.length()) {
		return 0;
	}
	return source_text[read_pos++];
}

char32_t Expression::_peek_char() const {
	if (read_pos >= source_text.length()) {
		return 0;
	}
	return source_text[read_pos];
}

void Expression::_get_token(ExprToken &r_token) {
	char32_t c;
	do {
		c = _next_char();
	} while (c >= 1 && c <= 32);

	if (c == 0) {
		r_token.kind = TOKEN_END;
		return;
	}

	// One-character tokens and the two-character forms that extend them.
	auto single_or_double = [&](TokenKind p_single, char32_t p_second, TokenKind p_double) {
		if (_peek_char() == p_second) {
			read_pos++;
			r_token.kind = p_double;
		} else {
			r_token.kind = p_single;
		}
	};

	switch (c) {
	case '{':
		r_token.kind = TOKEN_BRACE_OPEN;
		return;
	case '}':
		r_token.kind = TOKEN_BRACE_CLOSE;
		return;
	case '[':
		r_token.kind = TOKEN_SQUARE_OPEN;
		return;
	case ']':
		r_token.kind = TOKEN_SQUARE_CLOSE;
		return;
	case '(':
		r_token.kind = TOKEN_PAREN_OPEN;
		return;
	case ')':
		r_token.kind = TOKEN_PAREN_CLOSE;
		return;
	case ':':
		r_token.kind = TOKEN_COLON;
		return;
	case ',':
		r_token.kind = TOKEN_COMMA;
		return;
	case '+':
		r_token.kind = TOKEN_PLUS;
		return;
	case '-':
		r_token.kind = TOKEN_MINUS;
		return;
	case '/':
		r_token.kind = TOKEN_SLASH;
		return;
	case '%':
		r_token.kind = TOKEN_PERCENT;
		return;
	case '^':
		r_token.kind = TOKEN_BIT_XOR;
		return;
	case '~':
		r_token.kind = TOKEN_BIT_NOT;
		return;
	case '!':
		single_or_double(TOKEN_NOT, '=', TOKEN_NOT_EQUAL);
		return;
	case '&':
		single_or_double(TOKEN_BIT_AND, '&', TOKEN_AND);
		return;
	case '|':
		single_or_double(TOKEN_BIT_OR, '|', TOKEN_OR);
		return;
	case '*':
		single_or_double(TOKEN_STAR, '*', TOKEN_POWER);
		return;
	case '<':
		if (_peek_char() == '<') {
			read_pos++;
			r_token.kind = TOKEN_SHIFT_LEFT;
		} else {
			single_or_double(TOKEN_LESS, '=', TOKEN_LESS_EQUAL);
		}
		return;
	case '>':
		if (_peek_char() == '>') {
			read_pos++;
			r_token.kind = TOKEN_SHIFT_RIGHT;
		} else {
			single_or_double(TOKEN_GREATER, '=', TOKEN_GREATER_EQUAL);
		}
		return;
	case '=':
		// The second character is consumed whatever it is.
		if (_next_char() == '=') {
			r_token.kind = TOKEN_EQUAL;
		} else {
			record_error("Expected '='");
			r_token.kind = TOKEN_ERROR;
		}
		return;
	case '$': {
		if (!is_digit(_peek_char())) {
			record_error("Expected number after '$'");
			r_token.kind = TOKEN_ERROR;
			return;
		}
		// Wraps like 32-bit signed arithmetic on overflow.
		uint32_t index = 0;
		while (is_digit(_peek_char())) {
			index = index * 10 + uint32_t(_next_char() - '0');
		}
		r_token.kind = TOKEN_INPUT;
		r_token.value = int32_t(index);
		return;
	}
	case '"':
	case '\'':
		_read_string(c, r_token);
		return;
	default:
		break;
	}

	if (is_digit(c) || (c == '.' && is_digit(_peek_char()))) {
		_read_number(c, r_token);
	} else if (is_unicode_identifier_start(c)) {
		_read_identifier(r_token);
	} else if (c == '.') {
		r_token.kind = TOKEN_DOT;
	} else {
		record_error("Unexpected character.");
		r_token.kind = TOKEN_ERROR;
	}
}

void Expression::_read_string(char32_t p_quote, ExprToken &r_token) {
	String str;
	// A lead surrogate escape waiting for its trail.
	char32_t lead = 0;
	r_token.kind = TOKEN_ERROR;

	auto fail = [&](const char *p_text) {
		record_error(p_text);
	};
	const char *unpaired_lead = "Invalid UTF-16 sequence in string, unpaired lead surrogate";

	while (true) {
		char32_t c = _next_char();
		if (c == 0) {
			fail("Unterminated String");
			return;
		}
		if (c == p_quote) {
			if (lead != 0) {
				fail(unpaired_lead);
				return;
			}
			break;
		}
		if (c != '\\') {
			if (lead != 0) {
				fail(unpaired_lead);
				return;
			}
			str.append_utf32(&c, 1);
			continue;
		}

		const char32_t escape = _next_char();
		char32_t res = 0;
		switch (escape) {
		case 0:
			fail("Unterminated String");
			return;
		case 'b':
			res = 8;
			break;
		case 't':
			res = 9;
			break;
		case 'n':
			res = 10;
			break;
		case 'f':
			res = 12;
			break;
		case 'r':
			res = 13;
			break;
		default:
			break;
		}
		if (res != 0) {
			// A control escape cannot complete a surrogate pair.
			if (lead != 0) {
				fail(unpaired_lead);
				return;
			}
			str.append_utf32(&res, 1);
			continue;
		}

		if (escape == 'u' || escape == 'U') {
			const int digits = escape == 'u' ? 4 : 6;
			for (int j = 0; j < digits; j++) {
				const char32_t h = _next_char();
				if (h == 0) {
					fail("Unterminated String");
					return;
				}
				const int digit = hex_digit_value(h);
				if (digit < 0) {
					fail("Malformed hex constant in string");
					return;
				}
				res = (res << 4) | char32_t(digit);
			}
		} else {
			// Any other escaped character stands for itself.
			res = escape;
		}

		if (res >= 0xD800 && res <= 0xDBFF) {
			if (lead != 0) {
				fail(unpaired_lead);
				return;
			}
			lead = res;
			continue;
		}
		if (res >= 0xDC00 && res <= 0xDFFF) {
			if (lead == 0) {
				fail("Invalid UTF-16 sequence in string, unpaired trail surrogate");
				return;
			}
			res = 0x10000 + ((lead - 0xD800) << 10) + (res - 0xDC00);
			lead = 0;
		} else if (lead != 0) {
			fail(unpaired_lead);
			return;
		}
		str.append_utf32(&res, 1);
	}

	r_token.kind = TOKEN_LITERAL;
	r_token.value = str;
}

void Expression::_read_number(char32_t p_first, ExprToken &r_token) {
	enum State {
		READING_INT,
		READING_HEX,
		READING_BIN,
		READING_DEC,
		READING_EXP,
	};

	State state = READING_INT;
	bool is_float = false;
	if (p_first == '0' && (_peek_char() == 'x' || _peek_char() == 'X')) {
		state = READING_HEX;
	} else if (p_first == '0' && (_peek_char() == 'b' || _peek_char() == 'B')) {
		state = READING_BIN;
	} else if (p_first == '.') {
		state = READING_DEC;
		is_float = true;
	}

	String num;
	num += p_first;
	bool prefix_seen = false;
	bool exp_sign = false;
	bool exp_digit = false;
	char32_t c;
	while (true) {
		c = _next_char();
		bool keep = false;
		switch (state) {
		case READING_INT:
			if (is_digit(c)) {
				keep = true;
			} else if (c == '.') {
				state = READING_DEC;
				is_float = true;
				keep = true;
			} else if (c == 'e' || c == 'E') {
				state = READING_EXP;
				is_float = true;
				keep = true;
			}
			break;
		case READING_DEC:
			if (is_digit(c)) {
				keep = true;
			} else if (c == 'e' || c == 'E') {
				state = READING_EXP;
				keep = true;
			}
			break;
		case READING_EXP:
			if (is_digit(c)) {
				exp_digit = true;
				keep = true;
			} else if ((c == '+' || c == '-') && !exp_sign && !exp_digit) {
				exp_sign = true;
				keep = true;
			}
			break;
		case READING_HEX:
			if (!prefix_seen) {
				prefix_seen = true; // the 'x' or 'X'
				keep = true;
			} else if (is_hex_digit(c)) {
				keep = true;
			}
			break;
		case READING_BIN:
			if (!prefix_seen) {
				prefix_seen = true; // the 'b' or 'B'
				keep = true;
			} else if (c == '0' || c == '1') {
				keep = true;
			}
			break;
		}
		if (!keep) {
			break;
		}
		num += c;
	}
	// A 0 at the end of the text did not advance; a U+0000 in the text
	// stays consumed.
	if (c != 0) {
		read_pos--;
	}

	r_token.kind = TOKEN_LITERAL;
	if (is_float) {
		r_token.value = built_in_strtod<char32_t>(num.get_data());
	} else if (state == READING_HEX) {
		r_token.value = num.hex_to_int();
	} else if (state == READING_BIN) {
		r_token.value = num.bin_to_int();
	} else {
		r_token.value = num.to_int();
	}
}

void Expression::_read_identifier(ExprToken &r_token) {
	const int32_t start = read_pos - 1;
	while (is_unicode_identifier_continue(_peek_char())) {
		read_pos++;
	}
	const String id = source_text.substr(start, read_pos - start);

	r_token.kind = TOKEN_LITERAL;
	if (id == "in") {
		r_token.kind = TOKEN_IN;
	} else if (id == "null") {
		r_token.value = Variant();
	} else if (id == "true") {
		r_token.value = true;
	} else if (id == "false") {
		r_token.value = false;
	} else if (id == "PI") {
		r_token.value = Math::PI_D;
	} else if (id == "TAU") {
		r_token.value = Math::TAU_D;
	} else if (id == "INF") {
		r_token.value = std::numeric_limits<double>::infinity();
	} else if (id == "NAN") {
		r_token.value = std::numeric_limits<double>::quiet_NaN();
	} else if (id == "not") {
		r_token.kind = TOKEN_NOT;
	} else if (id == "or") {
		r_token.kind = TOKEN_OR;
	} else if (id == "and") {
		r_token.kind = TOKEN_AND;
	} else if (id == "self") {
		r_token.kind = TOKEN_SELF;
	} else {
		const Variant::Type type = Variant::get_type_by_name(id);
		if (type != Variant::VARIANT_MAX) {
			r_token.kind = TOKEN_TYPE_NAME;
			r_token.value = int(type);
		} else {
			r_token.kind = Variant::has_utility_function(StringName(id)) ? TOKEN_UTILITY_NAME : TOKEN_NAME;
			r_token.value = id;
		}
	}
}
