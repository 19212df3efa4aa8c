#include "core/variant/variant_parser.h"

#include "core/string/char_utils.h"
#include "core/string/string_buffer.h"
#include "core/variant/variant_internal.h"

#include <charconv>

const char *VariantParser::token_kind_names[TOKEN_MAX] = {
    "'{'",
    "'}'",
    "'['",
    "']'",
    "'('",
    "')'",
    "identifier",
    "string",
    "string_name",
    "number",
    "color",
    "':'",
    "','",
    "'.'",
    "'='",
    "EOF",
    "ERROR",
};

namespace variant_tokenizer {

// The String payload of r_value, made a String first: texts are read
// straight into the token, so no share of their buffer is counted.
String &string_payload(Variant &r_value) {
	VariantInternal::initialize(&r_value, Variant::STRING);
	return VariantInternal::get<String>(r_value);
}

Error tokenizer_fail(VariantParser::Token &r_token, String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	r_token.kind = VariantParser::TOKEN_ERROR;
	return ERR_PARSE_ERROR;
}

// A String of p_count characters, taken from the texts the stream read
// lately when one is equal: repeated keys and words then share a buffer.
// Only short ASCII texts, which read the same from either kind of stream,
// qualify; false for the others, which the caller builds.
bool recent_text(VariantParser::Stream *p_stream, const char32_t *p_chars, uint32_t p_count, String &r_text) {
	if (p_count > VariantParser::Stream::RECENT_TEXT_MAX_LENGTH) {
		return false;
	}
	uint32_t hash = 2166136261u;
	for (uint32_t i = 0; i < p_count; i++) {
		if (p_chars[i] >= 128) {
			return false;
		}
		hash = (hash ^ p_chars[i]) * 16777619u;
	}
	String &recent = p_stream->recent_table[hash & p_stream->recent_mask];
	if (recent.length() == p_count && memcmp(recent.get_data(), p_chars, p_count * sizeof(char32_t)) == 0) {
		r_text = recent;
		return true;
	}
	r_text = String();
	r_text.append_utf32(p_chars, p_count);
	recent = r_text;
	if (unlikely(++p_stream->recent_misses == VariantParser::Stream::RECENT_TEXT_MISSES_TO_GROW && p_stream->recent_table == p_stream->recent_texts)) {
		// The texts met so far stay with the values that hold them.
		p_stream->recent_table = memnew_arr(String, VariantParser::Stream::LARGE_RECENT_TEXTS);
		p_stream->recent_mask = VariantParser::Stream::LARGE_RECENT_TEXTS - 1;
	}
	return true;
}

// Text of a quoted string, taken in runs of plain characters. They wait in
// a buffer (on the stack while they fit) until an escape or the end: from a
// UTF-8 source they are bytes, decoded run by run, while escapes contribute
// code points as they are, so an escaped character never goes through the
// byte decoder.
class QuotedText {
	static constexpr uint32_t INLINE_CHARS = 128;

	String text;
	char32_t inline_chars[INLINE_CHARS];
	char32_t *chars = inline_chars;
	uint32_t char_count = 0;
	uint32_t char_capacity = INLINE_CHARS;
	const bool utf8;

	void _reserve_chars(uint32_t p_count) {
		if (p_count <= char_capacity) {
			return;
		}
		const uint32_t capacity = MAX(p_count, char_capacity * 2);
		if (chars == inline_chars) {
			chars = static_cast<char32_t *>(alloc_static(capacity * sizeof(char32_t)));
			memcpy(chars, inline_chars, char_count * sizeof(char32_t));
		} else {
			chars = static_cast<char32_t *>(realloc_static(chars, capacity * sizeof(char32_t)));
		}
		char_capacity = capacity;
	}

	void _flush_chars() {
		if (char_count == 0) {
			return;
		}
		if (utf8) {
			// Narrowed in place: byte i never lands past character i.
			char *bytes = reinterpret_cast<char *>(chars);
			for (uint32_t i = 0; i < char_count; i++) {
				bytes[i] = char(uint8_t(chars[i]));
			}
			text.append_utf8(bytes, char_count);
		} else {
			text.append_utf32(chars, char_count);
		}
		char_count = 0;
	}

public:
	explicit QuotedText(bool p_utf8)
	    : utf8(p_utf8) {}
	~QuotedText() {
		if (chars != inline_chars) {
			free_static(chars);
		}
	}
	QuotedText(const QuotedText &) = delete;
	QuotedText &operator=(const QuotedText &) = delete;

	// Characters as the stream gives them: bytes or code points.
	void append_raw(const char32_t *p_chars, uint32_t p_count) {
		_reserve_chars(char_count + p_count);
		memcpy(chars + char_count, p_chars, p_count * sizeof(char32_t));
		char_count += p_count;
	}
	void append_code_point(char32_t p_char) {
		_flush_chars();
		text.append_utf32(&p_char, 1);
	}
	// U+0000, which append_utf32 refuses as it would any stray 0; only its
	// own escape gives it.
	void append_nul() {
		_flush_chars();
		text.resize(text.is_empty() ? 2 : text.size() + 1); // new elements are 0
	}
	void finish(VariantParser::Stream *p_stream, String &r_text) {
		if (text.is_empty() && recent_text(p_stream, chars, char_count, r_text)) {
			return;
		}
		_flush_chars();
		r_text = std::move(text);
	}
};

// 4 or 6 hex digits of a \u or \U escape.
Error read_hex_escape(VariantParser::Stream *p_stream, int p_digits, char32_t &r_code, VariantParser::Token &r_token, String &r_err_str) {
	char32_t code = 0;
	for (int i = 0; i < p_digits; i++) {
		const char32_t c = p_stream->read_char();
		if (c == 0) {
			return tokenizer_fail(r_token, r_err_str, "Unterminated string");
		}
		const int digit = hex_digit_value(c);
		if (digit < 0) {
			return tokenizer_fail(r_token, r_err_str, "Malformed hex constant in string");
		}
		code = (code << 4) | char32_t(digit);
	}
	r_code = code;
	return OK;
}

// Everything after the opening double quote, up to and including the
// closing one.
Error read_quoted(VariantParser::Stream *p_stream, VariantParser::Token &r_token, int &r_line, String &r_err_str, String &r_text) {
	static const char *UNPAIRED_LEAD = "Invalid UTF-16 sequence in string, unpaired lead surrogate";

	// Most texts are short, plain and whole in the read-ahead buffer: they
	// are looked up (or copied) from there, without a copy on the way.
	const uint32_t start = p_stream->ahead_pos;
	const uint32_t limit = MIN(p_stream->ahead_count, start + VariantParser::Stream::RECENT_TEXT_MAX_LENGTH + 1);
	uint32_t end = start;
	while (end < limit) {
		const char32_t ch = p_stream->ahead[end];
		if (ch == '"' || ch == '\\' || ch == 0 || ch == '\n') {
			break;
		}
		end++;
	}
	if (end < limit && p_stream->ahead[end] == '"' && recent_text(p_stream, p_stream->ahead + start, end - start, r_text)) {
		p_stream->ahead_pos = end + 1;
		return OK;
	}

	QuotedText text(p_stream->has_utf8_bytes());
	char32_t lead = 0;

	while (true) {
		// The plain characters waiting in the read-ahead buffer, at once.
		const uint32_t run_start = p_stream->ahead_pos;
		uint32_t run_end = run_start;
		int lines = 0;
		while (run_end < p_stream->ahead_count) {
			const char32_t ch = p_stream->ahead[run_end];
			if (ch == '"' || ch == '\\' || ch == 0) {
				break;
			}
			lines += ch == '\n';
			run_end++;
		}
		if (run_end > run_start) {
			if (lead != 0) {
				return tokenizer_fail(r_token, r_err_str, UNPAIRED_LEAD);
			}
			r_line += lines;
			text.append_raw(p_stream->ahead + run_start, run_end - run_start);
			p_stream->ahead_pos = run_end;
		}

		char32_t c = p_stream->read_char();
		if (c == 0) {
			return tokenizer_fail(r_token, r_err_str, "Unterminated string");
		}
		if (c == '"') {
			if (lead != 0) {
				return tokenizer_fail(r_token, r_err_str, UNPAIRED_LEAD);
			}
			break;
		}
		if (c != '\\') {
			// The first character of a refill.
			if (lead != 0) {
				return tokenizer_fail(r_token, r_err_str, UNPAIRED_LEAD);
			}
			if (c == '\n') {
				r_line++;
			}
			text.append_raw(&c, 1);
			continue;
		}

		c = p_stream->read_char();
		char32_t code = c;
		switch (c) {
		case 0:
			return tokenizer_fail(r_token, r_err_str, "Unterminated string");
		case '0':
			// The one escape of U+0000; a \u or \U escape of 0 stays a
			// replaced character, as the other codes a String refuses.
			if (lead != 0) {
				return tokenizer_fail(r_token, r_err_str, UNPAIRED_LEAD);
			}
			text.append_nul();
			continue;
		case 'a':
			code = 7;
			break;
		case 'b':
			code = 8;
			break;
		case 't':
			code = 9;
			break;
		case 'n':
			code = 10;
			break;
		case 'v':
			code = 11;
			break;
		case 'f':
			code = 12;
			break;
		case 'r':
			code = 13;
			break;
		case 'u':
		case 'U': {
			const Error err = read_hex_escape(p_stream, c == 'u' ? 4 : 6, code, r_token, r_err_str);
			if (err != OK) {
				return err;
			}
		} break;
		default:
			break; // the character itself
		}

		if (code >= 0xDC00 && code <= 0xDFFF) {
			if (lead == 0) {
				return tokenizer_fail(r_token, r_err_str, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
			}
			code = 0x10000 + ((lead - 0xD800) << 10) + (code - 0xDC00);
			lead = 0;
		} else if (code >= 0xD800 && code <= 0xDBFF) {
			if (lead != 0) {
				return tokenizer_fail(r_token, r_err_str, UNPAIRED_LEAD);
			}
			lead = code;
			continue;
		} else if (lead != 0) {
			return tokenizer_fail(r_token, r_err_str, UNPAIRED_LEAD);
		}
		text.append_code_point(code);
	}

	text.finish(p_stream, r_text);
	return OK;
}

// Correctly rounded, so that the shortest digits the writer gives for a
// double read back to that very double. Out of range values overflow to
// infinity or underflow to 0 as the engine's own reader has them.
double decimal_to_double(const char32_t *p_chars, int p_length) {
	char inline_text[64];
	CharString heap_text;
	char *text = inline_text;
	if (p_length >= int(sizeof(inline_text))) {
		heap_text.resize(p_length + 1);
		text = heap_text.ptrw();
	}
	for (int i = 0; i < p_length; i++) {
		text[i] = char(p_chars[i]); // the tokenizer only collects ASCII here
	}
	double value = 0.0;
	if (std::from_chars(text, text + p_length, value).ec == std::errc()) {
		return value;
	}
	return built_in_strtod<char32_t>(p_chars);
}

// The first character (a digit) is in p_char; the buffer may hold a '-'.
void read_number(VariantParser::Stream *p_stream, char32_t p_char, StringBuffer<> &r_buffer, VariantParser::Token &r_token) {
	enum Part {
		INTEGER,
		FRACTION,
		EXPONENT,
	};
	Part part = INTEGER;
	bool is_float = false;
	bool exponent_digit = false;
	bool exponent_sign = false;
	char32_t c = p_char;
	while (true) {
		if (is_digit(c)) {
			if (part == EXPONENT) {
				exponent_digit = true;
			}
		} else if (c == '.' && part == INTEGER) {
			part = FRACTION;
			is_float = true;
		} else if ((c == 'e' || c == 'E') && part != EXPONENT) {
			part = EXPONENT;
			is_float = true;
		} else if ((c == '+' || c == '-') && part == EXPONENT && !exponent_digit && !exponent_sign) {
			exponent_sign = true;
		} else {
			break;
		}
		r_buffer.append_char(c);
		c = p_stream->read_char();
	}
	p_stream->pushed_back = c;
	r_token.kind = VariantParser::TOKEN_NUMBER;
	if (is_float) {
		r_token.value = decimal_to_double(r_buffer.get_data(), r_buffer.get_length());
	} else {
		r_token.value = r_buffer.parse_int();
	}
}

// Single-character tokens by ASCII code; TOKEN_MAX for the others.
constexpr struct PunctuationTable {
	VariantParser::TokenKind kinds[128];

	constexpr PunctuationTable()
	    : kinds() {
		for (VariantParser::TokenKind &kind : kinds) {
			kind = VariantParser::TOKEN_MAX;
		}
		kinds[int('{')] = VariantParser::TOKEN_BRACE_OPEN;
		kinds[int('}')] = VariantParser::TOKEN_BRACE_CLOSE;
		kinds[int('[')] = VariantParser::TOKEN_BRACKET_OPEN;
		kinds[int(']')] = VariantParser::TOKEN_BRACKET_CLOSE;
		kinds[int('(')] = VariantParser::TOKEN_PAREN_OPEN;
		kinds[int(')')] = VariantParser::TOKEN_PAREN_CLOSE;
		kinds[int(':')] = VariantParser::TOKEN_COLON;
		kinds[int(',')] = VariantParser::TOKEN_COMMA;
		kinds[int('.')] = VariantParser::TOKEN_PERIOD;
		kinds[int('=')] = VariantParser::TOKEN_EQUAL;
	}
} punctuation_table;

_FORCE_INLINE_ VariantParser::TokenKind punctuation_kind(char32_t p_char) {
	return p_char < 128 ? punctuation_table.kinds[p_char] : VariantParser::TOKEN_MAX;
}

} // namespace variant_tokenizer

bool VariantParser::_skip_comment(Stream *p_stream) {
	while (true) {
		const char32_t c = p_stream->read_char();
		if (p_stream->at_end()) {
			return false;
		}
		if (c == '\n') {
			return true;
		}
	}
}

Error VariantParser::_expect(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str, TokenKind p_kind, const char *p_message) {
	get_token(p_stream, r_token, r_line, r_err_str);
	if (r_token.kind != p_kind) {
		r_err_str = p_message;
		return ERR_PARSE_ERROR;
	}
	return OK;
}

Error VariantParser::get_token(Stream *p_stream, Token &r_token, int &r_line, String &r_err_str) {
	while (true) {
		// A character handed back is never past the end, so the end test
		// holds for both.
		char32_t c = p_stream->take_char();
		if (p_stream->at_end()) {
			r_token.kind = TOKEN_EOF;
			return OK;
		}

		const TokenKind punctuation = variant_tokenizer::punctuation_kind(c);
		if (punctuation != TOKEN_MAX) {
			r_token.kind = punctuation;
			return OK;
		}

		switch (c) {
		case 0:
			r_token.kind = TOKEN_EOF;
			return OK;
		case '\n':
			r_line++;
			continue;
		case ';':
			if (!_skip_comment(p_stream)) {
				r_token.kind = TOKEN_EOF;
				return OK;
			}
			r_line++;
			continue;
		case '"':
		case '&':
		case '@': {
			const bool is_name = c != '"';
			if (is_name && p_stream->read_char() != '"') {
				return variant_tokenizer::tokenizer_fail(r_token, r_err_str, "Expected '\"' after '&'");
			}
			if (is_name) {
				String text;
				const Error err = variant_tokenizer::read_quoted(p_stream, r_token, r_line, r_err_str, text);
				if (err != OK) {
					return err;
				}
				r_token.kind = TOKEN_STRING_NAME;
				r_token.value = StringName(text);
				return OK;
			}
			const Error err = variant_tokenizer::read_quoted(p_stream, r_token, r_line, r_err_str, variant_tokenizer::string_payload(r_token.value));
			if (err != OK) {
				return err;
			}
			r_token.kind = TOKEN_STRING;
			return OK;
		}
		case '#': {
			// Any number of hex digits; Color::html judges the count. The
			// end of the input ends the colour as any other character.
			StringBuffer<> color;
			color.append_char('#');
			while (true) {
				const char32_t ch = p_stream->read_char();
				if (!is_hex_digit(ch)) {
					p_stream->pushed_back = ch;
					break;
				}
				color.append_char(ch);
			}
			r_token.kind = TOKEN_COLOR;
			r_token.value = Color::html(color.get_text());
			return OK;
		}
		default:
			break;
		}

		if (c < 33) {
			continue; // white space
		}

		StringBuffer<> token_text;
		if (c == '-') {
			token_text.append_char('-');
			c = p_stream->read_char();
		}
		if (is_digit(c)) {
			variant_tokenizer::read_number(p_stream, c, token_text, r_token);
			return OK;
		}
		if (is_ascii_alphabet_char(c) || c == '_') {
			while (is_ascii_identifier_char(c)) {
				token_text.append_char(c);
				c = p_stream->read_char();
			}
			p_stream->pushed_back = c;
			r_token.kind = TOKEN_IDENTIFIER;
			String &word = variant_tokenizer::string_payload(r_token.value);
			if (!variant_tokenizer::recent_text(p_stream, token_text.get_data(), uint32_t(token_text.get_length()), word)) {
				word = token_text.get_text();
			}
			return OK;
		}
		return variant_tokenizer::tokenizer_fail(r_token, r_err_str, "Unexpected character");
	}
}
