#pragma once

// The print functions over any values: each value is made a Variant and its
// text form printed. The text-only forms, which the value types use, are in
// print_string.h.

#include "core/string/print_string.h"
#include "core/variant/variant.h"

// The text forms of the values (recursion count 0) joined by single blanks;
// empty for no values.
String stringify_variants(const Variant *p_values, int64_t p_count);

// Each value made a Variant, then joined as above.
template <typename... Args>
String stringify_values(const Args &...p_args) {
	// One Nil past the values, so a call without any still has an array.
	const Variant values[sizeof...(p_args) + 1] = { Variant(p_args)..., Variant() };
	return stringify_variants(values, int64_t(sizeof...(p_args)));
}

// Any number of values of any type as one line.
template <typename... Args>
void print_line(const Args &...p_args) {
	print_text_line(stringify_values(p_args...));
}

template <typename... Args>
void print_error(const Args &...p_args) {
	print_error_text(stringify_values(p_args...));
}
