// String escapes for C-like, JSON, XML and URI text, quoting, and the byte
// buffers of the encodings.

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

// --- Escapes ------------------------------------------------------------------

// Maps a code point to its escape sequence, or null to keep it.
typedef const char *(*EscapeFunc)(char32_t p_char);

// Every code point escaped in one pass. The escape sequences never contain a
// character that another step would escape again (except the backslash or
// ampersand, escaped before anything else), so this gives the same text as
// applying the replacements one after the other.
static String escape_with(const String &p_string, EscapeFunc p_escape) {
	const String::Size len = p_string.length();
	const char32_t *src = p_string.get_data();
	String::Size out_len = 0;
	for (String::Size i = 0; i < len; i++) {
		const char *esc = p_escape(src[i]);
		out_len += esc ? String::Size(strlen(esc)) : 1;
	}
	if (out_len == len) {
		return p_string;
	}
	String result;
	result.resize_unfilled(out_len + 1);
	char32_t *dst = result.ptrw();
	for (String::Size i = 0; i < len; i++) {
		const char *esc = p_escape(src[i]);
		if (!esc) {
			*dst++ = src[i];
			continue;
		}
		while (*esc) {
			*dst++ = char32_t(uint8_t(*esc++));
		}
	}
	*dst = 0;
	return result;
}

static const char *c_escape_char(char32_t p_char) {
	switch (p_char) {
	case '\\':
		return "\\\\";
	case '\a':
		return "\\a";
	case '\b':
		return "\\b";
	case '\f':
		return "\\f";
	case '\n':
		return "\\n";
	case '\r':
		return "\\r";
	case '\t':
		return "\\t";
	case '\v':
		return "\\v";
	case '\'':
		return "\\'";
	case '"':
		return "\\\"";
	default:
		return nullptr;
	}
}

// As C, without BEL and single quotes.
static const char *json_escape_char(char32_t p_char) {
	return (p_char == '\a' || p_char == '\'') ? nullptr : c_escape_char(p_char);
}

static const char *c_escape_multiline_char(char32_t p_char) {
	return (p_char == '\\' || p_char == '"') ? c_escape_char(p_char) : nullptr;
}

static const char *xml_escape_char(char32_t p_char) {
	switch (p_char) {
	case '&':
		return "&amp;";
	case '<':
		return "&lt;";
	case '>':
		return "&gt;";
	default:
		return nullptr;
	}
}

static const char *xml_escape_quotes_char(char32_t p_char) {
	switch (p_char) {
	case '\'':
		return "&apos;";
	case '"':
		return "&quot;";
	default:
		return xml_escape_char(p_char);
	}
}

String String::c_escape() const {
	return escape_with(*this, c_escape_char);
}

String String::c_escape_multiline() const {
	return escape_with(*this, c_escape_multiline_char);
}

String String::json_escape() const {
	return escape_with(*this, json_escape_char);
}

String String::xml_escape(bool p_escape_quotes) const {
	return escape_with(*this, p_escape_quotes ? xml_escape_quotes_char : xml_escape_char);
}

// The character a backslash and p_char stand for, or 0 when they are no escape.
static char32_t c_unescape_char(char32_t p_char) {
	switch (p_char) {
	case 'a':
		return '\a';
	case 'b':
		return '\b';
	case 'f':
		return '\f';
	case 'n':
		return '\n';
	case 'r':
		return '\r';
	case 't':
		return '\t';
	case 'v':
		return '\v';
	case '\'':
	case '"':
	case '\\':
		return p_char;
	default:
		return 0;
	}
}

// One pass from the left, so an escaped backslash is never read again as the
// start of another escape ("\\\\n" is a backslash and an "n").
String String::c_unescape() const {
	const Size len = length();
	const char32_t *src = get_data();
	Size escapes = 0;
	for (Size i = 0; i + 1 < len; i++) {
		if (src[i] == '\\' && c_unescape_char(src[i + 1])) {
			escapes++;
			i++;
		}
	}
	if (escapes == 0) {
		return *this;
	}
	String result;
	result.resize_unfilled(len - escapes + 1);
	char32_t *dst = result.ptrw();
	for (Size i = 0; i < len; i++) {
		const char32_t decoded = (src[i] == '\\' && i + 1 < len) ? c_unescape_char(src[i + 1]) : 0;
		if (decoded) {
			*dst++ = decoded;
			i++;
		} else {
			*dst++ = src[i];
		}
	}
	*dst = 0;
	return result;
}

// A numeric character reference at p_src (just after "&#"): its code point
// and length up to and including ";", or 0 when it is not a usable one. Zero,
// surrogates and values beyond U+10FFFF name no character and are refused.
static char32_t xml_numeric_entity(const char32_t *p_src, String::Size p_left, String::Size &r_len) {
	const bool hex = p_left > 0 && p_src[0] == 'x';
	String::Size i = hex ? 1 : 0;
	uint32_t value = 0;
	bool digits = false;
	for (; i < p_left && p_src[i] != ';'; i++) {
		const int d = hex ? hex_digit_value(p_src[i]) : (is_digit(p_src[i]) ? int(p_src[i] - '0') : -1);
		if (d < 0) {
			return 0;
		}
		value = value * (hex ? 16 : 10) + uint32_t(d);
		if (value > 0x10FFFF) {
			return 0;
		}
		digits = true;
	}
	if (i == p_left || !digits || value == 0 || (value >= 0xD800 && value <= 0xDFFF)) {
		return 0;
	}
	r_len = i + 1;
	return value;
}

struct XmlNamedEntity {
	const char *name; // after "&", with the ";"
	char32_t value;
};

static const XmlNamedEntity xml_named_entities[] = {
    {"gt;", '>'},
    {"lt;", '<'},
    {"amp;", '&'},
    {"quot;", '"'},
    {"apos;", '\''},
};

// The entity at p_src (an "&"): its code point and length, or 0 to keep the "&".
static char32_t xml_entity(const char32_t *p_src, String::Size p_left, String::Size &r_len) {
	if (p_left >= 4 && p_src[1] == '#') {
		String::Size num_len = 0;
		const char32_t c = xml_numeric_entity(p_src + 2, p_left - 2, num_len);
		r_len = num_len + 2;
		return c;
	}
	for (const XmlNamedEntity &e : xml_named_entities) {
		String::Size n = 0;
		while (e.name[n] && n + 1 < p_left && p_src[n + 1] == char32_t(e.name[n])) {
			n++;
		}
		if (e.name[n] == 0) {
			r_len = n + 1;
			return e.value;
		}
	}
	return 0;
}

String String::xml_unescape() const {
	const Size len = length();
	const char32_t *src = get_data();
	// Entities only ever shrink the text.
	String result;
	result.resize_unfilled(len + 1);
	char32_t *dst = result.ptrw();
	Size n = 0;
	for (Size i = 0; i < len; i++) {
		if (src[i] == '&') {
			Size entity_len = 0;
			const char32_t c = xml_entity(src + i, len - i, entity_len);
			if (c) {
				dst[n++] = c;
				i += entity_len - 1;
				continue;
			}
		}
		dst[n++] = src[i];
	}
	if (n == 0) {
		return String();
	}
	dst[n] = 0;
	result.resize(n + 1);
	return result;
}

static bool is_uri_unreserved(uint8_t p_byte) {
	return is_ascii_alphanumeric_char(p_byte) || p_byte == '-' || p_byte == '.' || p_byte == '_' || p_byte == '~';
}

String String::uri_encode() const {
	static const char hex[] = "0123456789ABCDEF";
	const CharString bytes = utf8();
	const uint8_t *src = reinterpret_cast<const uint8_t *>(bytes.get_data());
	const CharString::Size len = bytes.length();
	Size out_len = 0;
	for (CharString::Size i = 0; i < len; i++) {
		out_len += is_uri_unreserved(src[i]) ? 1 : 3;
	}
	if (out_len == 0) {
		return String();
	}
	String result;
	result.resize_unfilled(out_len + 1);
	char32_t *dst = result.ptrw();
	for (CharString::Size i = 0; i < len; i++) {
		const uint8_t b = src[i];
		if (is_uri_unreserved(b)) {
			*dst++ = b;
		} else {
			*dst++ = '%';
			*dst++ = char32_t(hex[b >> 4]);
			*dst++ = char32_t(hex[b & 0xF]);
		}
	}
	*dst = 0;
	return result;
}

// Percent escapes name a byte only with two upper-case hexadecimal digits;
// anything else after "%" stays as text instead of becoming a 0 byte that
// would cut the decoded text short.
static bool is_uri_hex_digit(uint8_t p_byte) {
	return is_digit(p_byte) || (p_byte >= 'A' && p_byte <= 'F');
}

static String uri_decode_bytes(const String &p_string, bool p_plus_is_space) {
	const CharString src = p_string.utf8();
	const CharString::Size len = src.length();
	const uint8_t *s = reinterpret_cast<const uint8_t *>(src.get_data());
	CharString bytes;
	bytes.resize_unfilled(len + 1);
	uint8_t *dst = reinterpret_cast<uint8_t *>(bytes.ptrw());
	CharString::Size n = 0;
	for (CharString::Size i = 0; i < len; i++) {
		if (s[i] == '+' && p_plus_is_space) {
			dst[n++] = ' ';
		} else if (s[i] == '%' && i + 2 < len && is_uri_hex_digit(s[i + 1]) && is_uri_hex_digit(s[i + 2])) {
			dst[n++] = uint8_t(hex_digit_value(s[i + 1]) << 4 | hex_digit_value(s[i + 2]));
			i += 2;
		} else {
			dst[n++] = s[i];
		}
	}
	String result;
	result.append_utf8(bytes.get_data(), n);
	return result;
}

String String::uri_decode() const {
	return uri_decode_bytes(*this, true);
}

String String::uri_file_decode() const {
	return uri_decode_bytes(*this, false);
}

String String::encode_property_name() const {
	const char32_t *src = get_data();
	for (Size i = 0; i < length(); i++) {
		const char32_t c = src[i];
		if (c == '"' || c == ';' || c == '=' || c == '[' || c == ']' || c < 0x21 || c > 0x7E) {
			return "\"" + c_escape_multiline() + "\"";
		}
	}
	return *this;
}

// --- Quoting ------------------------------------------------------------------

String String::quoted(const String &p_quote) const {
	return p_quote + *this + p_quote;
}

// Quoted as by is_quoted: begins and ends with the same quote character (a
// lone quote character counts).
String String::unquoted() const {
	const Size len = length();
	const char32_t *src = get_data();
	const bool quoted = len > 0 && (src[0] == '"' || src[0] == '\'') && src[len - 1] == src[0];
	return quoted ? substr(1, len - 2) : *this;
}

// --- Byte buffers ---------------------------------------------------------------

static PackedByteArray bytes_of(const char *p_data, int64_t p_len) {
	PackedByteArray result;
	if (p_len > 0) {
		result.resize_unfilled(p_len);
		memcpy(result.ptrw(), p_data, size_t(p_len));
	}
	return result;
}

// Units of any width as little-endian bytes, whatever the host order.
template <typename T>
static PackedByteArray little_endian_bytes(const T *p_units, int64_t p_count) {
	PackedByteArray result;
	if (p_count <= 0) {
		return result;
	}
	result.resize_unfilled(p_count * int64_t(sizeof(T)));
	uint8_t *dst = result.ptrw();
	for (int64_t i = 0; i < p_count; i++) {
		const uint32_t unit = uint32_t(p_units[i]);
		for (size_t b = 0; b < sizeof(T); b++) {
			*dst++ = uint8_t(unit >> (8 * b));
		}
	}
	return result;
}

PackedByteArray String::to_ascii_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const CharString bytes = ascii();
	return bytes_of(bytes.get_data(), bytes.length());
}

PackedByteArray String::to_utf8_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const CharString bytes = utf8();
	return bytes_of(bytes.get_data(), bytes.length());
}

PackedByteArray String::to_utf16_buffer() const {
	if (is_empty()) {
		return PackedByteArray();
	}
	const Char16String units = utf16();
	return little_endian_bytes(units.get_data(), units.length());
}

PackedByteArray String::to_utf32_buffer() const {
	return little_endian_bytes(get_data(), length());
}

// Wide characters are 16 bits on the engine's platform.
PackedByteArray String::to_wchar_buffer() const {
	return to_utf16_buffer();
}
