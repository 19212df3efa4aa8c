// The string and string-name entries of the function table.

#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_interface_entries.h"

#include "core/string/string_name.h"
#include "core/string/ustring.h"

#include <climits>
#include <cstring>

// The decoders' counts are kept to what a 32-bit count holds, so a length
// that would wrap is refused instead of being cut short silently.
static bool vnextension_length_fits(int64_t p_size) {
	ERR_FAIL_COND_V_MSG(p_size > INT32_MAX, false, "Text length exceeds what a 32-bit count holds; nothing was decoded.");
	return true;
}

static int64_t latin1_length(const char *p_text, int64_t p_size) {
	return p_size < 0 ? int64_t(strlen(p_text)) : int64_t(strnlen(p_text, size_t(p_size)));
}

static int64_t utf32_length(const char32_t *p_text, int64_t p_size) {
	int64_t len = 0;
	while ((p_size < 0 || len < p_size) && p_text[len] != 0) {
		len++;
	}
	return len;
}

// --- Construction ----------------------------------------------------------------------

void vnextension_string_new_with_latin1_chars_and_len(String *r_dest, const char *p_contents, int64_t p_size) {
	memnew_placement(r_dest, String);
	if (p_contents) {
		r_dest->append_latin1(p_contents, latin1_length(p_contents, p_size));
	}
}

void vnextension_string_new_with_latin1_chars(String *r_dest, const char *p_contents) {
	vnextension_string_new_with_latin1_chars_and_len(r_dest, p_contents, -1);
}

int64_t vnextension_string_new_with_utf8_chars_and_len2(String *r_dest, const char *p_contents, int64_t p_size) {
	memnew_placement(r_dest, String);
	if (p_contents == nullptr) {
		return ERR_INVALID_DATA;
	}
	if (!vnextension_length_fits(p_size)) {
		return ERR_INVALID_PARAMETER;
	}
	return r_dest->append_utf8(p_contents, p_size);
}

void vnextension_string_new_with_utf8_chars_and_len(String *r_dest, const char *p_contents, int64_t p_size) {
	vnextension_string_new_with_utf8_chars_and_len2(r_dest, p_contents, p_size);
}

void vnextension_string_new_with_utf8_chars(String *r_dest, const char *p_contents) {
	vnextension_string_new_with_utf8_chars_and_len2(r_dest, p_contents, -1);
}

int64_t vnextension_string_new_with_utf16_chars_and_len2(String *r_dest, const char16_t *p_contents, int64_t p_size, bool p_default_little_endian) {
	memnew_placement(r_dest, String);
	if (!vnextension_length_fits(p_size)) {
		return ERR_INVALID_PARAMETER;
	}
	return r_dest->parse_utf16(p_contents, p_size, p_default_little_endian);
}

void vnextension_string_new_with_utf16_chars_and_len(String *r_dest, const char16_t *p_contents, int64_t p_size) {
	vnextension_string_new_with_utf16_chars_and_len2(r_dest, p_contents, p_size, true);
}

void vnextension_string_new_with_utf16_chars(String *r_dest, const char16_t *p_contents) {
	vnextension_string_new_with_utf16_chars_and_len2(r_dest, p_contents, -1, true);
}

void vnextension_string_new_with_utf32_chars_and_len(String *r_dest, const char32_t *p_contents, int64_t p_size) {
	memnew_placement(r_dest, String);
	if (p_contents) {
		r_dest->append_utf32(p_contents, utf32_length(p_contents, p_size));
	}
}

void vnextension_string_new_with_utf32_chars(String *r_dest, const char32_t *p_contents) {
	vnextension_string_new_with_utf32_chars_and_len(r_dest, p_contents, -1);
}

// --- Export ----------------------------------------------------------------------------

// Copies at most p_max units, never a terminator, and gives the full length.
template <typename T>
static int64_t export_units(const T *p_units, int64_t p_length, T *r_buffer, int64_t p_max) {
	if (r_buffer && p_max > 0) {
		memcpy(r_buffer, p_units, size_t(MIN(p_length, p_max)) * sizeof(T));
	}
	return p_length;
}

int64_t vnextension_string_to_latin1_chars(const String *p_self, char *r_text, int64_t p_max_write_length) {
	const CharString text = p_self->ascii(true);
	return export_units(text.get_data(), int64_t(text.length()), r_text, p_max_write_length);
}

int64_t vnextension_string_to_utf8_chars(const String *p_self, char *r_text, int64_t p_max_write_length) {
	const CharString text = p_self->utf8();
	return export_units(text.get_data(), int64_t(text.length()), r_text, p_max_write_length);
}

int64_t vnextension_string_to_utf16_chars(const String *p_self, char16_t *r_text, int64_t p_max_write_length) {
	const Char16String text = p_self->utf16();
	return export_units(text.get_data(), int64_t(text.length()), r_text, p_max_write_length);
}

int64_t vnextension_string_to_utf32_chars(const String *p_self, char32_t *r_text, int64_t p_max_write_length) {
	return export_units(p_self->get_data(), int64_t(p_self->length()), r_text, p_max_write_length);
}

// --- Elements, appending, size ---------------------------------------------------------

// The terminator's slot is addressable; a String without a buffer has none.
static bool string_index_valid(const String *p_self, int64_t p_index) {
	return p_index >= 0 && p_index < int64_t(p_self->size());
}

char32_t *vnextension_string_operator_index(String *p_self, int64_t p_index) {
	return string_index_valid(p_self, p_index) ? p_self->ptrw() + p_index : nullptr;
}

const char32_t *vnextension_string_operator_index_const(const String *p_self, int64_t p_index) {
	return string_index_valid(p_self, p_index) ? p_self->ptr() + p_index : nullptr;
}

void vnextension_string_operator_plus_eq_string(String *p_self, const String *p_b) {
	*p_self += *p_b;
}

void vnextension_string_operator_plus_eq_char(String *p_self, char32_t p_char) {
	if (p_char != 0) {
		p_self->append_utf32(&p_char, 1);
	}
}

void vnextension_string_operator_plus_eq_cstr(String *p_self, const char *p_text) {
	if (p_text) {
		p_self->append_latin1(p_text, int64_t(strlen(p_text)));
	}
}

void vnextension_string_operator_plus_eq_wcstr(String *p_self, const char16_t *p_text) {
	*p_self += String::utf16(p_text);
}

void vnextension_string_operator_plus_eq_c32str(String *p_self, const char32_t *p_text) {
	p_self->append_utf32(p_text, utf32_length(p_text, -1));
}

int64_t vnextension_string_resize(String *p_self, int64_t p_size) {
	ERR_FAIL_COND_V(p_size < 0, ERR_INVALID_PARAMETER);
	return p_self->resize_unfilled(p_size);
}

// --- String names ----------------------------------------------------------------------

void vnextension_string_name_new_with_utf8_chars_and_len(StringName *r_dest, const char *p_contents, int64_t p_size) {
	String text;
	if (p_contents && vnextension_length_fits(p_size)) {
		text.append_utf8(p_contents, p_size);
	}
	memnew_placement(r_dest, StringName(text));
}
