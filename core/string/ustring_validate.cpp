// String tests for identifiers, node names, numbers, colours and addresses,
// and the repairs that make a text a valid identifier or node name.

#include "core/string/ustring.h"

#include "core/math/color.h"
#include "core/string/char_utils.h"

bool String::is_valid_ascii_identifier() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = ptr();
	if (is_digit(src[0])) {
		return false;
	}
	for (Size i = 0; i < len; i++) {
		if (!is_ascii_identifier_char(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_unicode_identifier() const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = ptr();
	if (!is_unicode_identifier_start(src[0])) {
		return false;
	}
	for (Size i = 1; i < len; i++) {
		if (!is_unicode_identifier_continue(src[i])) {
			return false;
		}
	}
	return true;
}

String String::to_unicode_identifier() const {
	const Size len = length();
	if (len == 0) {
		return "_";
	}
	const char32_t *src = ptr();
	const Size prefix = is_unicode_identifier_start(src[0]) ? 0 : 1;
	String result;
	result.resize_unfilled(len + prefix + 1);
	char32_t *dst = result.ptrw();
	if (prefix) {
		*dst++ = '_';
	}
	for (Size i = 0; i < len; i++) {
		*dst++ = is_unicode_identifier_continue(src[i]) ? src[i] : U'_';
	}
	*dst = 0;
	return result;
}

static bool is_node_name_forbidden(char32_t p_char) {
	return p_char == '.' || p_char == ':' || p_char == '@' || p_char == '/' || p_char == '"' || p_char == '%';
}

String String::validate_node_name() const {
	const char32_t *src = get_data();
	Size first = 0;
	while (src[first] && !is_node_name_forbidden(src[first])) {
		first++;
	}
	if (!src[first]) {
		return *this;
	}
	String result = *this;
	char32_t *dst = result.ptrw();
	for (Size i = first; dst[i]; i++) {
		if (is_node_name_forbidden(dst[i])) {
			dst[i] = '_';
		}
	}
	return result;
}

bool String::is_valid_hex_number(bool p_with_prefix) const {
	const Size len = length();
	if (len == 0) {
		return false;
	}
	const char32_t *src = ptr();
	if (len == 1) {
		return !p_with_prefix && is_hex_digit(src[0]);
	}
	Size from = (src[0] == '+' || src[0] == '-') ? 1 : 0;
	if (p_with_prefix) {
		if (len < 3 || from + 2 > len || src[from] != '0' || src[from + 1] != 'x') {
			return false;
		}
		from += 2;
	}
	if (from >= len) {
		return false;
	}
	for (Size i = from; i < len; i++) {
		if (!is_hex_digit(src[i])) {
			return false;
		}
	}
	return true;
}

bool String::is_valid_float() const {
	const Size len = length();
	const char32_t *src = get_data();
	Size from = (len > 0 && (src[0] == '+' || src[0] == '-')) ? 1 : 0;
	if (from >= len) {
		return false;
	}
	bool digits = false;
	bool exponent = false;
	bool point = false;
	bool exponent_digits = false;
	bool exponent_sign = false;
	for (Size i = from; i < len; i++) {
		const char32_t c = src[i];
		if (is_digit(c)) {
			if (exponent) {
				exponent_digits = true;
			} else {
				digits = true;
			}
		} else if ((c == 'e' || c == 'E') && digits && !exponent) {
			exponent = true;
		} else if (c == '.' && !point && !exponent) {
			point = true;
		} else if ((c == '+' || c == '-') && exponent && !exponent_digits && !exponent_sign) {
			exponent_sign = true;
		} else {
			return false;
		}
	}
	return digits;
}

bool String::is_valid_html_color() const {
	return Color::html_is_valid(*this);
}
