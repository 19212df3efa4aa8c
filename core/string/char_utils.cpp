#include "core/string/char_utils.h"

#include "core/string/unicode_case_table.gen.h"
#include "core/string/unicode_char_range.gen.h"

#include <iterator>

char32_t unicode_table_to_upper(char32_t p_char) {
	return case_map_find(p_char, to_upper_table, int(std::size(to_upper_table)));
}

char32_t unicode_table_to_lower(char32_t p_char) {
	return case_map_find(p_char, to_lower_table, int(std::size(to_lower_table)));
}

bool unicode_table_is_upper_case(char32_t p_char) {
	return char_in_ranges(p_char, uppercase_ranges, int(std::size(uppercase_ranges)));
}

bool unicode_table_is_lower_case(char32_t p_char) {
	return char_in_ranges(p_char, lowercase_ranges, int(std::size(lowercase_ranges)));
}

bool is_unicode_letter(char32_t p_char) {
	return char_in_ranges(p_char, unicode_letter, int(std::size(unicode_letter)));
}

bool is_unicode_identifier_start(char32_t p_char) {
	return char_in_ranges(p_char, xid_start, int(std::size(xid_start)));
}

bool is_unicode_identifier_continue(char32_t p_char) {
	return char_in_ranges(p_char, xid_continue, int(std::size(xid_continue)));
}
