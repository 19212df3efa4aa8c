#pragma once

// Character classes and one-to-one case mapping of single code points, without
// any operating-system or C library service (locale-free by design).

#include "core/typedefs.h"

// Inclusive code-point range; the generated tables hold these sorted and
// disjoint so a lookup is one bisection.
struct CharRange {
	char32_t start;
	char32_t end;
};
static_assert(sizeof(CharRange) == 8, "tables store two 32-bit values per range");

// A code point and its simple (single code point) case partner.
struct CaseMapPair {
	char32_t key;
	char32_t value;
};
static_assert(sizeof(CaseMapPair) == 8, "tables store two 32-bit values per pair");

// --- ASCII classes -----------------------------------------------------------

constexpr bool is_ascii_upper_case(char32_t p_char) {
	return p_char >= 'A' && p_char <= 'Z';
}
constexpr bool is_ascii_lower_case(char32_t p_char) {
	return p_char >= 'a' && p_char <= 'z';
}
constexpr bool is_digit(char32_t p_char) {
	return p_char >= '0' && p_char <= '9';
}
constexpr bool is_hex_digit(char32_t p_char) {
	return is_digit(p_char) || (p_char >= 'a' && p_char <= 'f') || (p_char >= 'A' && p_char <= 'F');
}
constexpr bool is_binary_digit(char32_t p_char) {
	return p_char == '0' || p_char == '1';
}
constexpr bool is_ascii_alphabet_char(char32_t p_char) {
	return is_ascii_upper_case(p_char) || is_ascii_lower_case(p_char);
}
constexpr bool is_ascii_alphanumeric_char(char32_t p_char) {
	return is_ascii_alphabet_char(p_char) || is_digit(p_char);
}
constexpr bool is_ascii_identifier_char(char32_t p_char) {
	return is_ascii_alphanumeric_char(p_char) || p_char == '_';
}
constexpr bool is_underscore(char32_t p_char) {
	return p_char == '_';
}
// The value of a hexadecimal digit of either case, or -1.
constexpr int hex_digit_value(char32_t p_char) {
	if (is_digit(p_char)) {
		return int(p_char - '0');
	}
	if (p_char >= 'a' && p_char <= 'f') {
		return int(p_char - 'a') + 10;
	}
	if (p_char >= 'A' && p_char <= 'F') {
		return int(p_char - 'A') + 10;
	}
	return -1;
}

// Unicode White_Space (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000) plus U+200B.
constexpr bool is_whitespace(char32_t p_char) {
	return (p_char >= 0x09 && p_char <= 0x0d) || p_char == 0x20 || p_char == 0x85 || p_char == 0xa0 || p_char == 0x1680 ||
	       (p_char >= 0x2000 && p_char <= 0x200b) || p_char == 0x2028 || p_char == 0x2029 || p_char == 0x202f ||
	       p_char == 0x205f || p_char == 0x3000;
}
constexpr bool is_linebreak(char32_t p_char) {
	return (p_char >= 0x0a && p_char <= 0x0d) || p_char == 0x85 || p_char == 0x2028 || p_char == 0x2029;
}

// --- Table lookups -----------------------------------------------------------
// Bisection with lo = 0, hi = size - 1: at most 11 steps over 1477 pairs.

constexpr bool char_in_ranges(char32_t p_char, const CharRange *p_ranges, int p_size) {
	int lo = 0;
	int hi = p_size - 1;
	while (lo <= hi) {
		const int mid = (lo + hi) / 2;
		if (p_char < p_ranges[mid].start) {
			hi = mid - 1;
		} else if (p_char > p_ranges[mid].end) {
			lo = mid + 1;
		} else {
			return true;
		}
	}
	return false;
}

// The partner of p_char in a sorted pair table, or p_char itself.
constexpr char32_t case_map_find(char32_t p_char, const CaseMapPair *p_pairs, int p_size) {
	int lo = 0;
	int hi = p_size - 1;
	while (lo <= hi) {
		const int mid = (lo + hi) / 2;
		if (p_char < p_pairs[mid].key) {
			hi = mid - 1;
		} else if (p_char > p_pairs[mid].key) {
			lo = mid + 1;
		} else {
			return p_pairs[mid].value;
		}
	}
	return p_char;
}

// --- Unicode classes and case (tables of Unicode 16.0) -----------------------

// Table searches; the inline forms below answer ASCII without them.
char32_t unicode_table_to_upper(char32_t p_char);
char32_t unicode_table_to_lower(char32_t p_char);
bool unicode_table_is_upper_case(char32_t p_char);
bool unicode_table_is_lower_case(char32_t p_char);

// Simple upper-case mapping (one code point to one; U+00DF stays itself).
inline char32_t unicode_to_upper(char32_t p_char) {
	if (p_char < 0x80) {
		return is_ascii_lower_case(p_char) ? p_char - 32 : p_char;
	}
	return unicode_table_to_upper(p_char);
}
// Simple lower-case mapping (one code point to one).
inline char32_t unicode_to_lower(char32_t p_char) {
	if (p_char < 0x80) {
		return is_ascii_upper_case(p_char) ? p_char + 32 : p_char;
	}
	return unicode_table_to_lower(p_char);
}
// Derived properties Uppercase and Lowercase.
inline bool is_unicode_upper_case(char32_t p_char) {
	return p_char < 0x80 ? is_ascii_upper_case(p_char) : unicode_table_is_upper_case(p_char);
}
inline bool is_unicode_lower_case(char32_t p_char) {
	return p_char < 0x80 ? is_ascii_lower_case(p_char) : unicode_table_is_lower_case(p_char);
}

// General category L.
bool is_unicode_letter(char32_t p_char);
// XID_Start plus "_", and XID_Continue (digits and "_" included).
bool is_unicode_identifier_start(char32_t p_char);
bool is_unicode_identifier_continue(char32_t p_char);
