#include "core/string/ustring.h"

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/templates/hashfuncs.h"

#include <cstdarg>
#include <cstdio>

static constexpr char32_t ustring_replacement_char = 0xFFFD;

// Formats a decoder report ("%x" lower-case hex, "%d" decimal) and prints it.
static void ustring_report(bool p_critical, const char *p_format, ...) {
	char buf[256];
	va_list args;
	va_start(args, p_format);
	vsnprintf(buf, sizeof(buf), p_format, args);
	va_end(args);
	print_unicode_error(String(buf), p_critical);
}

void print_unicode_error(const String &p_message, bool p_critical) {
	String line = p_critical ? String(U"Unicode parsing error, some characters were replaced with \uFFFD (U+FFFD): ") : String("Unicode parsing error: ");
	line += p_message;
	// Through the error print, so print handlers (log files, the editor
	// console, tests) see decoder reports like every other error line.
	print_error_text(line);
}

/* Storage and construction */

// Text measured by strlen holds no 0 byte: a plain widening loop, which the
// compiler vectorises.
void String::_append_latin1_without_nul(const char *p_cstr, Size p_len) {
	if (p_len <= 0) {
		return;
	}
	char32_t *dst = _grow_for_append(p_len);
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr);
	for (Size i = 0; i < p_len; i++) {
		dst[i] = src[i];
	}
	dst[p_len] = 0;
}

void String::append_latin1(const char *p_cstr, Size p_len) {
	if (p_len <= 0) {
		return;
	}
	ERR_FAIL_NULL(p_cstr);
	const Size start = length();
	_append_latin1_without_nul(p_cstr, p_len);
	if (likely(memchr(p_cstr, 0, size_t(p_len)) == nullptr)) {
		return;
	}
	char32_t *dst = ptrw() + start;
	for (Size i = 0; i < p_len; i++) {
		if (dst[i] == 0) {
			print_unicode_error("Unexpected NUL character", true);
			dst[i] = ustring_replacement_char;
		}
	}
}

Error String::append_utf32(const char32_t *p_cstr, Size p_len) {
	if (p_len <= 0) {
		return OK;
	}
	ERR_FAIL_NULL_V(p_cstr, ERR_INVALID_PARAMETER);
	// Text taken from this String's own buffer must outlive the resize.
	String keep;
	if (ptr() && p_cstr >= ptr() && p_cstr < ptr() + size()) {
		keep = *this;
	}
	Error result = OK;
	char32_t *dst = _grow_for_append(p_len);
	for (Size i = 0; i < p_len; i++) {
		const char32_t c = p_cstr[i];
		if (unlikely(c == 0)) {
			print_unicode_error("Unexpected NUL character", true);
		} else if (unlikely(c >= 0xD800 && c <= 0xDFFF)) {
			ustring_report(true, "Unpaired surrogate (%x)", unsigned(c));
		} else if (unlikely(c >= 0x110000)) {
			ustring_report(true, "Invalid unicode codepoint (%x)", unsigned(c));
		} else {
			dst[i] = c;
			continue;
		}
		dst[i] = ustring_replacement_char;
		result = ERR_PARSE_ERROR;
	}
	dst[p_len] = 0;
	return result;
}

void String::copy_from(const char *p_cstr) {
	if (p_cstr) {
		_append_latin1_without_nul(p_cstr, Size(strlen(p_cstr)));
	}
}

void String::copy_from(const char32_t *p_cstr) {
	if (!p_cstr) {
		return;
	}
	Size len = 0;
	while (p_cstr[len]) {
		len++;
	}
	append_utf32(p_cstr, len);
}

String::String(const char *p_str) {
	copy_from(p_str);
}

String::String(const char32_t *p_str) {
	copy_from(p_str);
}

String::String(char32_t p_char) {
	append_utf32(&p_char, 1);
}

void String::operator=(const char *p_str) {
	resize(0);
	copy_from(p_str);
}

void String::operator=(const char32_t *p_str) {
	// The text may live in this String's buffer: build apart, then install.
	String fresh(p_str);
	*this = std::move(fresh);
}

String &String::operator+=(const String &p_str) {
	if (is_empty()) {
		*this = p_str;
		return *this;
	}
	const Size other_len = p_str.length();
	if (other_len == 0) {
		return *this;
	}
	char32_t *dst = _grow_for_append(other_len);
	// Read after growing: for s += s the grown buffer still starts with the
	// old text, and another String sharing the old buffer keeps it alive.
	memcpy(dst, p_str.ptr(), size_t(other_len) * sizeof(char32_t));
	dst[other_len] = 0;
	return *this;
}

String &String::operator+=(const char *p_str) {
	copy_from(p_str);
	return *this;
}

String &String::operator+=(const wchar_t *p_str) {
	if (!p_str) {
		return *this;
	}
	if constexpr (sizeof(wchar_t) == 2) {
		*this += reinterpret_cast<const char16_t *>(p_str);
	} else {
		Size len = 0;
		while (p_str[len]) {
			len++;
		}
		append_utf32(reinterpret_cast<const char32_t *>(p_str), len);
	}
	return *this;
}

String &String::operator+=(const char16_t *p_str) {
	if (p_str) {
		*this += utf16(p_str);
	}
	return *this;
}

String &String::operator+=(const char32_t *p_str) {
	copy_from(p_str);
	return *this;
}

String &String::operator+=(char32_t p_char) {
	append_utf32(&p_char, 1);
	return *this;
}

String String::operator+(const String &p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(const char32_t *p_str) const {
	String res = *this;
	res += p_str;
	return res;
}

String String::operator+(char32_t p_char) const {
	String res = *this;
	res += p_char;
	return res;
}

String operator+(const char *p_chr, const String &p_str) {
	String tmp(p_chr);
	tmp += p_str;
	return tmp;
}

String operator+(const char32_t *p_chr, const String &p_str) {
	String tmp(p_chr);
	tmp += p_str;
	return tmp;
}

String operator+(char32_t p_chr, const String &p_str) {
	String tmp(p_chr);
	tmp += p_str;
	return tmp;
}

/* Comparison */

bool String::operator==(const String &p_str) const {
	const Size len = length();
	if (len != p_str.length()) {
		return false;
	}
	if (len == 0 || ptr() == p_str.ptr()) {
		return true;
	}
	return memcmp(ptr(), p_str.ptr(), size_t(len) * sizeof(char32_t)) == 0;
}

bool String::operator==(const char *p_str) const {
	if (!p_str) {
		return is_empty();
	}
	const Size len = length();
	const char32_t *a = get_data();
	const uint8_t *b = reinterpret_cast<const uint8_t *>(p_str);
	for (Size i = 0; i < len; i++) {
		if (b[i] == 0 || a[i] != char32_t(b[i])) {
			return false;
		}
	}
	return b[len] == 0;
}

bool String::operator==(const char32_t *p_str) const {
	if (!p_str) {
		return is_empty();
	}
	const Size len = length();
	const char32_t *a = get_data();
	for (Size i = 0; i < len; i++) {
		if (p_str[i] == 0 || a[i] != p_str[i]) {
			return false;
		}
	}
	return p_str[len] == 0;
}

bool String::operator<(const String &p_str) const {
	const char32_t *a = get_data();
	const char32_t *b = p_str.get_data();
	while (*a == *b) {
		if (*a == 0) {
			return false;
		}
		a++;
		b++;
	}
	return uint32_t(*a) < uint32_t(*b);
}

int String::casecmp_to(const String &p_str) const {
	const char32_t *a = get_data();
	const char32_t *b = p_str.get_data();
	while (*a == *b) {
		if (*a == 0) {
			return 0;
		}
		a++;
		b++;
	}
	return uint32_t(*a) < uint32_t(*b) ? -1 : 1;
}

/* Hashes: djb2, h = h * 33 + c */

uint32_t String::hash(const char32_t *p_cstr) {
	uint32_t hashv = 5381;
	for (uint32_t c = *p_cstr; c; c = *++p_cstr) {
		hashv = ((hashv << 5) + hashv) + c;
	}
	return hashv;
}

uint32_t String::hash(const char32_t *p_cstr, Size p_len) {
	uint32_t hashv = 5381;
	for (Size i = 0; i < p_len; i++) {
		hashv = ((hashv << 5) + hashv) + uint32_t(p_cstr[i]);
	}
	return hashv;
}

uint32_t String::hash(const char *p_cstr) {
	return hash_djb2(p_cstr);
}

uint32_t String::hash(const char *p_cstr, Size p_len) {
	return hash_djb2(p_cstr, p_len);
}

uint32_t String::hash() const {
	return hash(get_data());
}

uint64_t String::hash64() const {
	uint64_t hashv = 5381;
	for (const char32_t *p = get_data(); *p; p++) {
		hashv = ((hashv << 5) + hashv) + uint64_t(*p);
	}
	return hashv;
}

/* Slicing and editing */

String String::substr(Size p_from, Size p_chars) const {
	const Size len = length();
	if (p_chars == -1) {
		p_chars = len - p_from;
	}
	if (p_from < 0 || p_from >= len || p_chars <= 0) {
		return String();
	}
	const Size count = MIN(p_chars, len - p_from);
	if (p_from == 0 && count == len) {
		return *this;
	}
	String s;
	char32_t *dst = s._grow_for_append(count);
	memcpy(dst, ptr() + p_from, size_t(count) * sizeof(char32_t));
	dst[count] = 0;
	return s;
}

String String::left(Size p_len) const {
	const Size len = length();
	if (p_len < 0) {
		p_len = len + p_len;
	}
	if (p_len <= 0) {
		return String();
	}
	if (p_len >= len) {
		return *this;
	}
	return substr(0, p_len);
}

String String::insert(Size p_at_pos, const String &p_string) const {
	const Size ins_len = p_string.length();
	if (ins_len == 0 || p_at_pos < 0) {
		return *this;
	}
	const Size len = length();
	const Size at = MIN(p_at_pos, len);
	String s;
	s.resize_unfilled(len + ins_len + 1);
	char32_t *dst = s.ptrw();
	const char32_t *src = get_data();
	memcpy(dst, src, size_t(at) * sizeof(char32_t));
	memcpy(dst + at, p_string.ptr(), size_t(ins_len) * sizeof(char32_t));
	memcpy(dst + at + ins_len, src + at, size_t(len - at) * sizeof(char32_t));
	dst[len + ins_len] = 0;
	return s;
}

String String::erase(Size p_pos, Size p_chars) const {
	ERR_FAIL_COND_V_MSG(p_pos < 0, "", "Invalid starting position for `String.erase()`: " + num_int64(p_pos) + ". Starting position must be positive or zero.");
	ERR_FAIL_COND_V_MSG(p_chars < 0, "", "Invalid character count for `String.erase()`: " + num_int64(p_chars) + ". Character count must be positive or zero.");
	const Size len = length();
	// p_pos + p_chars could overflow; anything past the end means "to the end".
	if (p_pos >= len || p_chars >= len - p_pos) {
		return left(p_pos);
	}
	return left(p_pos) + substr(p_pos + p_chars);
}

/* ASCII and Latin-1 */

Error String::append_ascii(const char *p_cstr, Size p_len) {
	if (p_len <= 0) {
		return OK;
	}
	ERR_FAIL_NULL_V(p_cstr, ERR_INVALID_DATA);
	Error result = OK;
	char32_t *dst = _grow_for_append(p_len);
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_cstr);
	for (Size i = 0; i < p_len; i++) {
		const uint8_t c = src[i];
		if (likely(c != 0 && c < 0x80)) {
			dst[i] = c;
			continue;
		}
		if (c == 0) {
			print_unicode_error("Unexpected NUL character", true);
		} else {
			ustring_report(true, "Invalid ASCII codepoint (%x)", unsigned(c));
			result = ERR_INVALID_DATA;
		}
		dst[i] = ustring_replacement_char;
	}
	dst[p_len] = 0;
	return result;
}

CharString String::ascii(bool p_allow_extended) const {
	if (is_empty()) {
		return CharString();
	}
	CharString cs;
	cs.resize_unfilled(size());
	char *dst = cs.ptrw();
	const char32_t *src = ptr();
	for (Size i = 0; i < size(); i++) {
		const char32_t c = src[i];
		if (c <= 0x7F || (p_allow_extended && c <= 0xFF)) {
			dst[i] = char(uint8_t(c));
		} else {
			ustring_report(false, "Invalid unicode codepoint (%x), cannot represent as ASCII/Latin-1", unsigned(c));
			dst[i] = ' ';
		}
	}
	return cs;
}

/* UTF-8 */

// One step of the decoder: the code point (or U+FFFD) and the bytes consumed.
struct UStringUtf8Step {
	char32_t cp;
	int consumed;
};

static inline bool ustring_utf8_is_continuation(uint8_t p_byte) {
	return p_byte >= 0x80 && p_byte <= 0xBF;
}

// Decodes the sequence at p_src[0] (a lead byte >= 0x80); bytes past p_left
// read as 0. Reports malformed input and sets r_bad.
static UStringUtf8Step ustring_utf8_decode_one(const uint8_t *p_src, int64_t p_left, bool &r_bad) {
	const uint8_t h = p_src[0];
	const uint8_t b1 = p_left > 1 ? p_src[1] : 0;
	const uint8_t b2 = p_left > 2 ? p_src[2] : 0;
	const uint8_t b3 = p_left > 3 ? p_src[3] : 0;
	r_bad = true;

	if (h >= 0xC0 && h <= 0xDF) {
		if (p_left < 2) {
			ustring_report(true, "Missing %x UTF-8 continuation byte", h);
		} else if (!ustring_utf8_is_continuation(b1)) {
			ustring_report(false, "Byte %x is not a correct continuation byte after %x", b1, h);
		} else if (h < 0xC2) {
			ustring_report(false, "Overlong encoding (%x %x)", h, b1);
		} else {
			r_bad = false;
			return { char32_t(((h & 0x1F) << 6) | (b1 & 0x3F)), 2 };
		}
		return { ustring_replacement_char, 1 };
	}

	if (h >= 0xE0 && h <= 0xF7) {
		// Three- and four-byte forms. Narrowed ranges for the first continuation
		// byte reject overlong forms, encoded surrogates and values past U+10FFFF.
		const bool four = h >= 0xF0;
		const uint8_t lo = h == 0xE0 ? 0xA0 : (h == 0xF0 ? 0x90 : 0x80);
		const uint8_t hi = h == 0xED ? 0x9F : (h == 0xF4 ? 0x8F : 0xBF);
		if (b1 == 0) {
			ustring_report(true, "Missing %x UTF-8 continuation byte", h);
			return { ustring_replacement_char, 1 };
		}
		if (b1 < lo || b1 > hi) {
			ustring_report(false, "Byte %x is not a correct continuation byte after %x", b1, h);
			return { ustring_replacement_char, 1 };
		}
		if (b2 == 0) {
			ustring_report(true, "Missing %x %x UTF-8 continuation byte", h, b1);
			return { ustring_replacement_char, 1 };
		}
		if (!ustring_utf8_is_continuation(b2)) {
			ustring_report(false, "Byte %x is not a correct continuation byte after %x %x", b2, h, b1);
			return { ustring_replacement_char, 2 };
		}
		if (!four) {
			r_bad = false;
			return { char32_t(((h & 0x0F) << 12) | ((b1 & 0x3F) << 6) | (b2 & 0x3F)), 3 };
		}
		if (b3 == 0) {
			ustring_report(true, "Missing %x %x %x UTF-8 continuation byte", h, b1, b2);
			return { ustring_replacement_char, 1 };
		}
		if (!ustring_utf8_is_continuation(b3)) {
			ustring_report(false, "Byte %x is not a correct continuation byte after %x %x %x", b3, h, b1, b2);
			return { ustring_replacement_char, 3 };
		}
		const uint32_t c = (uint32_t(h & 0x07) << 18) | (uint32_t(b1 & 0x3F) << 12) | (uint32_t(b2 & 0x3F) << 6) | uint32_t(b3 & 0x3F);
		if (c >= 0x110000) {
			ustring_report(true, "Invalid unicode codepoint (%d)", int(c));
			return { ustring_replacement_char, 1 };
		}
		r_bad = false;
		return { char32_t(c), 4 };
	}

	ustring_report(true, "Invalid UTF-8 leading byte (%x)", h);
	return { ustring_replacement_char, 1 };
}

Error String::append_utf8(const char *p_utf8, Size p_len) {
	if (!p_utf8) {
		return ERR_INVALID_DATA;
	}
	const uint8_t *src = reinterpret_cast<const uint8_t *>(p_utf8);
	// Byte-order mark; a count of 0 to 2 is never tested for it.
	if ((p_len < 0 || p_len >= 3) && src[0] == 0xEF && src[1] == 0xBB && src[2] == 0xBF) {
		src += 3;
		if (p_len > 0) {
			p_len -= 3;
		}
	}
	if (p_len < 0) {
		p_len = Size(strlen(reinterpret_cast<const char *>(src)));
	}
	if (p_len == 0) {
		return OK;
	}

	const Size base_len = length();
	char32_t *const start = _grow_for_append(p_len); // upper bound: one code point per byte
	char32_t *dst = start;
	Error result = OK;
	Size i = 0;
	while (i < p_len) {
		const uint8_t h = src[i];
		if (h == 0) {
			break; // a 0 byte ends the text without a report
		}
		if (h < 0x80) {
			*dst++ = h;
			i++;
			continue;
		}
		bool bad;
		const UStringUtf8Step step = ustring_utf8_decode_one(src + i, p_len - i, bad);
		*dst++ = step.cp;
		i += step.consumed;
		if (bad) {
			result = ERR_INVALID_DATA;
		}
	}
	const Size decoded = Size(dst - start);
	*dst = 0;
	resize(base_len + decoded + 1);
	return result;
}

String String::utf8(const char *p_utf8, Size p_len) {
	String ret;
	ret.append_utf8(p_utf8, p_len);
	return ret;
}

CharString String::utf8(Vector<uint8_t> *r_ch_length_map) const {
	if (is_empty()) {
		return CharString();
	}
	const Size len = length();
	const char32_t *src = ptr();
	uint8_t *map = nullptr;
	if (r_ch_length_map) {
		r_ch_length_map->resize_unfilled(len);
		map = r_ch_length_map->ptrw();
	}

	Size total = 0;
	for (Size i = 0; i < len; i++) {
		const uint32_t c = src[i];
		uint8_t bytes;
		if (c < 0x80) {
			bytes = 1;
		} else if (c < 0x800) {
			bytes = 2;
		} else if (c < 0x10000) {
			bytes = 3; // surrogates are written as they are
		} else if (c < 0x200000) {
			bytes = 4;
		} else if (c < 0x4000000) {
			ustring_report(false, "Invalid unicode codepoint (%x)", c);
			bytes = 5;
		} else if (c < 0x80000000) {
			ustring_report(false, "Invalid unicode codepoint (%x)", c);
			bytes = 6;
		} else {
			ustring_report(true, "Invalid unicode codepoint (%x), cannot represent as UTF-8", c);
			bytes = 3;
		}
		if (map) {
			map[i] = bytes;
		}
		total += bytes;
	}

	CharString utf8s;
	utf8s.resize_unfilled(total + 1);
	uint8_t *dst = reinterpret_cast<uint8_t *>(utf8s.ptrw());
	for (Size i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c < 0x80) {
			*dst++ = uint8_t(c);
		} else if (c < 0x800) {
			*dst++ = uint8_t(0xC0 | (c >> 6));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c < 0x10000) {
			*dst++ = uint8_t(0xE0 | (c >> 12));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c < 0x200000) {
			*dst++ = uint8_t(0xF0 | (c >> 18));
			*dst++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c < 0x4000000) {
			*dst++ = uint8_t(0xF8 | (c >> 24));
			*dst++ = uint8_t(0x80 | ((c >> 18) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else if (c < 0x80000000) {
			*dst++ = uint8_t(0xFC | (c >> 30));
			*dst++ = uint8_t(0x80 | ((c >> 24) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 18) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 12) & 0x3F));
			*dst++ = uint8_t(0x80 | ((c >> 6) & 0x3F));
			*dst++ = uint8_t(0x80 | (c & 0x3F));
		} else {
			ustring_report(true, "Non scalar value (%x)", c);
			*dst++ = 0xEF;
			*dst++ = 0xBF;
			*dst++ = 0xBD;
		}
	}
	*dst = 0;
	return utf8s;
}

/* UTF-16 */

static inline bool ustring_is_lead_surrogate(char32_t p_c) {
	return p_c >= 0xD800 && p_c <= 0xDBFF;
}

static inline bool ustring_is_trail_surrogate(char32_t p_c) {
	return p_c >= 0xDC00 && p_c <= 0xDFFF;
}

Error String::parse_utf16(const char16_t *p_utf16, Size p_len, bool p_default_little_endian) {
	if (!p_utf16) {
		return ERR_INVALID_DATA;
	}
	clear();
	if (p_len == 0) {
		return OK;
	}

	bool byteswap = !p_default_little_endian;
	const char16_t *src = p_utf16;
	if (src[0] == 0xFEFF) {
		byteswap = false;
		src++;
		p_len = p_len > 0 ? p_len - 1 : p_len;
	} else if (src[0] == 0xFFFE) {
		byteswap = true;
		src++;
		p_len = p_len > 0 ? p_len - 1 : p_len;
	}
	if (p_len == 0) {
		return OK;
	}
	auto unit = [&](Size p_i) -> char32_t {
		const uint16_t u = uint16_t(src[p_i]);
		return byteswap ? char32_t(uint16_t((u >> 8) | (u << 8))) : char32_t(u);
	};

	// First pass: count code points and report unpaired surrogates.
	Error result = OK;
	Size units = 0;
	Size count = 0;
	char32_t prev = 0;
	for (; p_len < 0 || units < p_len; units++) {
		const char32_t c = unit(units);
		if (c == 0) {
			break;
		}
		if (ustring_is_lead_surrogate(prev) && !ustring_is_trail_surrogate(c)) {
			// A lead must be followed by a trail, whatever comes instead.
			ustring_report(false, "Unpaired lead surrogate (%x [trail?] %x)", unsigned(prev), unsigned(c));
			result = ERR_PARSE_ERROR;
		} else if (ustring_is_trail_surrogate(c)) {
			if (ustring_is_lead_surrogate(prev)) {
				count--; // the pair makes one code point
			} else {
				ustring_report(false, "Unpaired trail surrogate (%x [lead?] %x)", unsigned(prev), unsigned(c));
				result = ERR_PARSE_ERROR;
			}
		}
		count++;
		prev = c;
	}
	if (ustring_is_lead_surrogate(prev)) {
		ustring_report(false, "Unpaired lead surrogate (%x [eol])", unsigned(prev));
		result = ERR_PARSE_ERROR;
	}
	if (count == 0) {
		return OK;
	}

	// Second pass: join pairs, keep everything else (lone surrogates included).
	resize_unfilled(count + 1);
	char32_t *dst = ptrw();
	for (Size i = 0; i < units; i++) {
		const char32_t c = unit(i);
		if (ustring_is_lead_surrogate(c) && i + 1 < units && ustring_is_trail_surrogate(unit(i + 1))) {
			*dst++ = (c << 10) + unit(i + 1) - 0x35FDC00;
			i++;
		} else {
			*dst++ = c;
		}
	}
	*dst = 0;
	return result;
}

String String::utf16(const char16_t *p_utf16, Size p_len) {
	String ret;
	ret.parse_utf16(p_utf16, p_len, true);
	return ret;
}

Char16String String::utf16() const {
	if (is_empty()) {
		return Char16String();
	}
	const Size len = length();
	const char32_t *src = ptr();

	Size total = 0;
	for (Size i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c <= 0xFFFF) {
			if (c >= 0xD800 && c <= 0xDFFF) {
				ustring_report(false, "Unpaired surrogate (%x)", c);
			}
			total += 1;
		} else if (c <= 0x10FFFF) {
			total += 2;
		} else {
			ustring_report(true, "Invalid unicode codepoint (%x), cannot represent as UTF-16", c);
			total += 1;
		}
	}

	Char16String utf16s;
	utf16s.resize_unfilled(total + 1);
	char16_t *dst = utf16s.ptrw();
	for (Size i = 0; i < len; i++) {
		const uint32_t c = src[i];
		if (c <= 0xFFFF) {
			*dst++ = char16_t(c);
		} else if (c <= 0x10FFFF) {
			*dst++ = char16_t((c >> 10) + 0xD7C0);
			*dst++ = char16_t((c & 0x3FF) | 0xDC00);
		} else {
			*dst++ = char16_t(0xFFFD);
		}
	}
	*dst = 0;
	return utf16s;
}
