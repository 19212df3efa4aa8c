#include "core/io/json.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/vformat.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant_internal.h"

#include <atomic>
#include <cmath>
#include <cstring>

namespace {

// Keys sort by value: String and StringName by code points, other types by
// type code, same-typed values by their less-than operator.
struct JSONKeyLess {
	_FORCE_INLINE_ bool operator()(const Variant &p_a, const Variant &p_b) const { return Variant::string_like_less(p_a, p_b); }
};

// Set once the first NaN was replaced; the warning is not repeated.
std::atomic<bool> nan_warned{false};

} // namespace

// The text being written: one growing buffer of code points, copied into a
// String once at the end, instead of a String reallocated per character.
class JSON::Output {
	char32_t *data = nullptr;
	int64_t size = 0;
	int64_t capacity = 0;

	void _grow(int64_t p_needed) {
		int64_t new_capacity = MAX(capacity * 2, int64_t(256));
		while (new_capacity < p_needed) {
			new_capacity *= 2;
		}
		data = static_cast<char32_t *>(Memory::realloc_static(data, size_t(new_capacity) * sizeof(char32_t)));
		capacity = new_capacity;
	}

public:
	_FORCE_INLINE_ void reserve_more(int64_t p_count) {
		if (unlikely(size + p_count > capacity)) {
			_grow(size + p_count);
		}
	}
	_FORCE_INLINE_ void put(char32_t p_char) {
		reserve_more(1);
		data[size++] = p_char;
	}
	_FORCE_INLINE_ void put_unchecked(char32_t p_char) { data[size++] = p_char; }
	void put(const char *p_ascii) {
		const int64_t length = int64_t(strlen(p_ascii));
		reserve_more(length);
		for (int64_t i = 0; i < length; i++) {
			data[size + i] = char32_t(uint8_t(p_ascii[i]));
		}
		size += length;
	}
	void put(const char32_t *p_chars, int64_t p_length) {
		reserve_more(p_length);
		memcpy(data + size, p_chars, size_t(p_length) * sizeof(char32_t));
		size += p_length;
	}
	void put(const String &p_text) { put(p_text.get_data(), p_text.length()); }
	String take() const {
		String result;
		if (size > 0) {
			result.append_utf32(data, size);
		}
		return result;
	}
	~Output() {
		if (data) {
			Memory::free_static(data);
		}
	}
};

void JSON::_append_indent(Output &r_output, const String &p_indent, int p_times) {
	for (int i = 0; i < p_times; i++) {
		r_output.put(p_indent);
	}
}

void JSON::_append_quoted(Output &r_output, const String &p_text) {
	const char32_t *chars = p_text.get_data();
	const int64_t length = p_text.length();
	// At most six characters per code point ("\u000b"), and the quotes.
	r_output.reserve_more(length + 2);
	r_output.put_unchecked('"');
	int64_t run_start = 0;
	for (int64_t i = 0; i < length; i++) {
		const char32_t c = chars[i];
		const char *escape = nullptr;
		switch (c) {
		case '\\':
			escape = "\\\\";
			break;
		case '\b':
			escape = "\\b";
			break;
		case '\f':
			escape = "\\f";
			break;
		case '\n':
			escape = "\\n";
			break;
		case '\r':
			escape = "\\r";
			break;
		case '\t':
			escape = "\\t";
			break;
		case '\v':
			// JSON has no "\v": readers would reject it.
			escape = "\\u000b";
			break;
		case '"':
			escape = "\\\"";
			break;
		default:
			continue;
		}
		r_output.put(chars + run_start, i - run_start);
		r_output.put(escape);
		run_start = i + 1;
	}
	r_output.put(chars + run_start, length - run_start);
	r_output.put('"');
}

void JSON::_append_number(Output &r_output, double p_num, bool p_full_precision) {
	if (std::isnan(p_num)) {
		if (!nan_warned.exchange(true)) {
			WARN_PRINT("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
		}
		r_output.put("null");
		return;
	}
	if (std::isinf(p_num)) {
		// Out of double range, so readers turn it back into an infinity.
		r_output.put(p_num < 0 ? "-1e99999" : "1e99999");
		return;
	}
	if (p_num == 0) {
		r_output.put("0.0");
		return;
	}
	if (p_full_precision) {
		const String text = String::num_scientific(p_num);
		r_output.put(text);
		if (text.find_char('.') < 0 && text.find_char('e') < 0) {
			r_output.put(".0");
		}
		return;
	}
	const int decimals = MAX(1, 14 - int(std::floor(std::log10(std::fabs(p_num)))));
	r_output.put(String::num(p_num, decimals));
}

static void _append_int(JSON::Output &r_output, int64_t p_num) {
	char32_t digits[24];
	int count = 0;
	// Negated as unsigned, so the smallest int64 has its digits too.
	uint64_t magnitude = p_num < 0 ? uint64_t(0) - uint64_t(p_num) : uint64_t(p_num);
	do {
		digits[count++] = char32_t('0' + magnitude % 10);
		magnitude /= 10;
	} while (magnitude > 0);
	r_output.reserve_more(count + 1);
	if (p_num < 0) {
		r_output.put_unchecked('-');
	}
	while (count > 0) {
		r_output.put_unchecked(digits[--count]);
	}
}

void JSON::_stringify(Output &r_output, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, MarkerSet &p_markers, bool p_full_precision) {
	if (p_cur_indent > MAX_DEPTH) {
		r_output.put("...");
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}

	const bool pretty = !p_indent.is_empty();

	switch (p_var.get_type()) {
	case Variant::NIL:
		r_output.put("null");
		return;
	case Variant::BOOL:
		r_output.put(bool(p_var) ? "true" : "false");
		return;
	case Variant::INT:
		_append_int(r_output, int64_t(p_var));
		return;
	case Variant::FLOAT:
		_append_number(r_output, double(p_var), p_full_precision);
		return;
	case Variant::PACKED_INT32_ARRAY:
	case Variant::PACKED_INT64_ARRAY:
	case Variant::PACKED_FLOAT32_ARRAY:
	case Variant::PACKED_FLOAT64_ARRAY:
	case Variant::PACKED_STRING_ARRAY:
	case Variant::ARRAY: {
		// Packed arrays convert to a new Array, which can never be on the path.
		const Array array = p_var;
		const void *id = array.shared_id();
		if (p_markers.has(id)) {
			r_output.put("\"[...]\"");
			ERR_FAIL_MSG("Converting circular structure to JSON.");
		}
		if (array.is_empty()) {
			r_output.put("[]");
			return;
		}
		r_output.put('[');
		if (pretty) {
			r_output.put('\n');
		}
		p_markers.insert(id, true);
		const int64_t count = array.size();
		for (int64_t i = 0; i < count; i++) {
			if (i > 0) {
				r_output.put(',');
				if (pretty) {
					r_output.put('\n');
				}
			}
			_append_indent(r_output, p_indent, p_cur_indent + 1);
			_stringify(r_output, array[i], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
		}
		if (pretty) {
			r_output.put('\n');
		}
		_append_indent(r_output, p_indent, p_cur_indent);
		r_output.put(']');
		p_markers.erase(id);
		return;
	}
	case Variant::DICTIONARY: {
		const Dictionary dictionary = p_var;
		const void *id = dictionary.id();
		if (p_markers.has(id)) {
			r_output.put("\"{...}\"");
			ERR_FAIL_MSG("Converting circular structure to JSON.");
		}
		r_output.put('{');
		if (pretty) {
			r_output.put('\n');
		}
		p_markers.insert(id, true);
		bool first = true;
		const auto member = [&](const Variant &p_key, const Variant &p_value) {
			if (!first) {
				r_output.put(',');
				if (pretty) {
					r_output.put('\n');
				}
			}
			first = false;
			_append_indent(r_output, p_indent, p_cur_indent + 1);
			if (p_key.get_type() == Variant::STRING) {
				_append_quoted(r_output, VariantInternal::get<String>(p_key));
			} else {
				_append_quoted(r_output, p_key.operator String());
			}
			r_output.put(pretty ? ": " : ":");
			_stringify(r_output, p_value, p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
		};
		if (p_sort_keys && dictionary.size() > 1) {
			LocalVector<Variant> keys = dictionary.get_key_list();
			SortArray<Variant, JSONKeyLess>().sort(keys.ptr(), keys.size());
			for (const Variant &key : keys) {
				member(key, dictionary[key]);
			}
		} else {
			// Insertion order, without a lookup per member.
			for (const KeyValue<Variant, Variant> &kv : dictionary) {
				member(kv.key, kv.value);
			}
		}
		if (pretty) {
			r_output.put('\n');
		}
		_append_indent(r_output, p_indent, p_cur_indent);
		r_output.put('}');
		p_markers.erase(id);
		return;
	}
	case Variant::STRING:
		_append_quoted(r_output, VariantInternal::get<String>(p_var));
		return;
	default:
		_append_quoted(r_output, p_var.operator String());
		return;
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	Output output;
	MarkerSet markers;
	_stringify(output, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return output.take();
}

const char *JSON::token_names[TK_MAX] = {
	"'{'",
	"'}'",
	"'['",
	"']'",
	"identifier",
	"string",
	"number",
	"':'",
	"','",
	"EOF",
};

namespace {

// Four hex digits after "\u"; r_index is left on the last one.
Error read_hex_quad(const char32_t *p_str, int &r_index, char32_t &r_value, String &r_err_str) {
	r_value = 0;
	for (int j = 0; j < 4; j++) {
		const char32_t c = p_str[r_index + 1];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		const int digit = hex_digit_value(c);
		if (digit < 0) {
			r_err_str = "Malformed hex constant in string";
			return ERR_PARSE_ERROR;
		}
		r_value = (r_value << 4) | char32_t(digit);
		r_index++;
	}
	return OK;
}

// Short texts already read in the current parse, so a document's repeated
// keys and values share one buffer instead of each allocating its own.
struct RepeatedTexts {
	static constexpr uint32_t SLOTS = 256;
	static constexpr int MAX_LENGTH = 32;
	String slots[SLOTS];
};

thread_local RepeatedTexts *repeated_texts = nullptr;

// Lives for one top-level parse; nested parses keep their own.
struct RepeatedTextsScope {
	RepeatedTexts texts;
	RepeatedTexts *previous;
	RepeatedTextsScope() :
			previous(repeated_texts) { repeated_texts = &texts; }
	~RepeatedTextsScope() { repeated_texts = previous; }
};

// A short text without escapes, shared with an equal one read before.
String repeated_text(const char32_t *p_chars, int p_length) {
	uint32_t hash = uint32_t(p_length);
	for (int i = 0; i < p_length; i++) {
		hash = hash * 31 + uint32_t(p_chars[i]);
	}
	String &slot = repeated_texts->slots[(hash ^ (hash >> 8)) & (RepeatedTexts::SLOTS - 1)];
	if (slot.length() != p_length || memcmp(slot.get_data(), p_chars, size_t(p_length) * sizeof(char32_t)) != 0) {
		slot = String();
		slot.append_utf32(p_chars, p_length);
	}
	return slot;
}

} // namespace

Error JSON::_read_string(const char32_t *p_str, int &r_index, Token &r_token, int &r_line, String &r_err_str) {
	r_index++; // past the opening quote
	if (repeated_texts != nullptr) {
		int end = r_index;
		int lines = 0;
		while (end - r_index <= RepeatedTexts::MAX_LENGTH && p_str[end] != 0 && p_str[end] != '"' && p_str[end] != '\\') {
			lines += p_str[end] == '\n';
			end++;
		}
		if (p_str[end] == '"' && end - r_index <= RepeatedTexts::MAX_LENGTH) {
			r_token.type = TK_STRING;
			r_token.value = repeated_text(p_str + r_index, end - r_index);
			r_line += lines;
			r_index = end + 1;
			return OK;
		}
	}
	String text;
	while (true) {
		// Plain characters go in one run; raw control characters are kept.
		const int run_start = r_index;
		while (p_str[r_index] != 0 && p_str[r_index] != '"' && p_str[r_index] != '\\') {
			if (p_str[r_index] == '\n') {
				r_line++;
			}
			r_index++;
		}
		text.append_utf32(p_str + run_start, r_index - run_start);
		char32_t c = p_str[r_index];
		if (c == 0) {
			r_err_str = "Unterminated string";
			return ERR_PARSE_ERROR;
		}
		if (c == '"') {
			r_index++;
			break;
		}
		if (c == '\\') {
			r_index++;
			const char32_t escape = p_str[r_index];
			switch (escape) {
			case 0:
				r_err_str = "Unterminated string";
				return ERR_PARSE_ERROR;
			case 'b':
				c = '\b';
				break;
			case 't':
				c = '\t';
				break;
			case 'n':
				c = '\n';
				break;
			case 'f':
				c = '\f';
				break;
			case 'r':
				c = '\r';
				break;
			case '"':
			case '\\':
			case '/':
				c = escape;
				break;
			case 'u': {
				Error err = read_hex_quad(p_str, r_index, c, r_err_str);
				if (err != OK) {
					return err;
				}
				if (c >= 0xD800 && c <= 0xDBFF) {
					if (p_str[r_index + 1] != '\\' || p_str[r_index + 2] != 'u') {
						r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
						return ERR_PARSE_ERROR;
					}
					r_index += 2;
					char32_t trail = 0;
					err = read_hex_quad(p_str, r_index, trail, r_err_str);
					if (err != OK) {
						return err;
					}
					if (trail < 0xDC00 || trail > 0xDFFF) {
						r_err_str = "Invalid UTF-16 sequence in string, unpaired lead surrogate";
						return ERR_PARSE_ERROR;
					}
					c = 0x10000 + ((c - 0xD800) << 10) + (trail - 0xDC00);
				} else if (c >= 0xDC00 && c <= 0xDFFF) {
					r_err_str = "Invalid UTF-16 sequence in string, unpaired trail surrogate";
					return ERR_PARSE_ERROR;
				}
			} break;
			default:
				r_err_str = "Invalid escape sequence";
				return ERR_PARSE_ERROR;
			}
		}
		text.append_utf32(&c, 1);
		r_index++;
	}
	r_token.type = TK_STRING;
	r_token.value = text;
	return OK;
}

Error JSON::_get_token(const char32_t *p_str, int &r_index, int p_len, Token &r_token, int &r_line, String &r_err_str) {
	if (p_len < 1) {
		r_err_str = "Unknown error getting token";
		return ERR_PARSE_ERROR;
	}
	while (true) {
		const char32_t c = p_str[r_index];
		TokenType single = TK_MAX;
		switch (c) {
		case 0:
			r_token.type = TK_EOF;
			r_token.value = Variant();
			return OK;
		case '\n':
			r_line++;
			r_index++;
			continue;
		case '{':
			single = TK_CURLY_BRACKET_OPEN;
			break;
		case '}':
			single = TK_CURLY_BRACKET_CLOSE;
			break;
		case '[':
			single = TK_BRACKET_OPEN;
			break;
		case ']':
			single = TK_BRACKET_CLOSE;
			break;
		case ':':
			single = TK_COLON;
			break;
		case ',':
			single = TK_COMMA;
			break;
		case '"':
			return _read_string(p_str, r_index, r_token, r_line, r_err_str);
		default:
			break;
		}
		if (single != TK_MAX) {
			r_token.type = single;
			r_token.value = Variant();
			r_index++;
			return OK;
		}
		if (c <= 32) {
			r_index++;
			continue;
		}
		if (c == '-' || (c >= '0' && c <= '9')) {
			const char32_t *begin = p_str + r_index;
			const char32_t *end = begin;
			double number = built_in_strtod<char32_t>(begin, &end);
			if (end == begin) {
				number = -0.0; // a lone '-': nothing is consumed
			}
			r_index += int(end - begin);
			r_token.type = TK_NUMBER;
			r_token.value = number;
			return OK;
		}
		if (is_ascii_alphabet_char(c)) {
			const int start = r_index;
			while (is_ascii_alphabet_char(p_str[r_index])) {
				r_index++;
			}
			r_token.type = TK_IDENTIFIER;
			String identifier;
			identifier.append_utf32(p_str + start, r_index - start);
			r_token.value = identifier;
			return OK;
		}
		r_err_str = "Unexpected character";
		return ERR_PARSE_ERROR;
	}
}

Error JSON::_read_object(Variant &r_value, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	Dictionary object;
	bool need_comma = false;
	Token token;
	while (r_index < p_len) {
		Error err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type == TK_CURLY_BRACKET_CLOSE) {
			r_value = object;
			return OK;
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				r_err_str = "Expected '}' or ','";
				return ERR_PARSE_ERROR;
			}
			if (r_index >= p_len) {
				break;
			}
			err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.type == TK_CURLY_BRACKET_CLOSE) {
				r_value = object;
				return OK;
			}
		}
		if (token.type != TK_STRING) {
			r_err_str = "Expected key";
			return ERR_PARSE_ERROR;
		}
		const String key = token.value;
		err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type != TK_COLON) {
			r_err_str = "Expected ':'";
			return ERR_PARSE_ERROR;
		}
		if (r_index >= p_len) {
			break;
		}
		err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		Variant member;
		err = _read_value(member, token, p_str, r_index, p_len, r_line, p_depth + 1, r_err_str);
		if (err != OK) {
			return err;
		}
		object[key] = member;
		need_comma = true;
	}
	r_err_str = "Expected '}'";
	return ERR_PARSE_ERROR;
}

Error JSON::_read_array(Variant &r_value, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	Array array;
	bool need_comma = false;
	Token token;
	while (r_index < p_len) {
		Error err = _get_token(p_str, r_index, p_len, token, r_line, r_err_str);
		if (err != OK) {
			return err;
		}
		if (token.type == TK_BRACKET_CLOSE) {
			r_value = array;
			return OK;
		}
		if (need_comma) {
			if (token.type != TK_COMMA) {
				r_err_str = "Expected ','";
				return ERR_PARSE_ERROR;
			}
			need_comma = false;
			continue;
		}
		Variant element;
		err = _read_value(element, token, p_str, r_index, p_len, r_line, p_depth + 1, r_err_str);
		if (err != OK) {
			return err;
		}
		array.push_back(element);
		need_comma = true;
	}
	r_err_str = "Expected ']'";
	return ERR_PARSE_ERROR;
}

Error JSON::_read_value(Variant &r_value, Token &p_token, const char32_t *p_str, int &r_index, int p_len, int &r_line, int p_depth, String &r_err_str) {
	if (p_depth > MAX_DEPTH) {
		r_err_str = "JSON structure is too deep";
		return ERR_OUT_OF_MEMORY;
	}
	switch (p_token.type) {
	case TK_CURLY_BRACKET_OPEN:
		return _read_object(r_value, p_str, r_index, p_len, r_line, p_depth, r_err_str);
	case TK_BRACKET_OPEN:
		return _read_array(r_value, p_str, r_index, p_len, r_line, p_depth, r_err_str);
	case TK_IDENTIFIER: {
		const String id = p_token.value;
		if (id == "true") {
			r_value = true;
		} else if (id == "false") {
			r_value = false;
		} else if (id == "null") {
			r_value = Variant();
		} else {
			r_err_str = vformat("Expected 'true', 'false', or 'null', got '%s'", id);
			return ERR_PARSE_ERROR;
		}
		return OK;
	}
	case TK_STRING:
	case TK_NUMBER:
		r_value = p_token.value;
		return OK;
	default:
		r_err_str = vformat("Expected value, got '%s'", String(token_names[p_token.type]));
		return ERR_PARSE_ERROR;
	}
}

Error JSON::_parse_string(const String &p_json, Variant &r_ret, String &r_err_str, int &r_err_line) {
	RepeatedTextsScope repeated;
	const char32_t *str = p_json.get_data();
	const int len = int(p_json.length());
	int index = 0;
	r_err_line = 0;
	Token token;
	Error err = _get_token(str, index, len, token, r_err_line, r_err_str);
	if (err != OK) {
		return err;
	}
	err = _read_value(r_ret, token, str, index, len, r_err_line, 0, r_err_str);
	if (err == OK && index < len) {
		err = _get_token(str, index, len, token, r_err_line, r_err_str);
		if (err != OK || token.type != TK_EOF) {
			r_err_str = "Expected 'EOF'";
			r_ret = Variant();
			return ERR_PARSE_ERROR;
		}
	}
	return err;
}
