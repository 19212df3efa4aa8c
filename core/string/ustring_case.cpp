// String case mapping, case-insensitive, natural and file-name orders, and the
// compound-word rewrites (snake_case and friends).

#include "core/string/ustring.h"

#include "core/string/char_utils.h"

char32_t String::_find_upper_table(char32_t p_char) {
	return unicode_table_to_upper(p_char);
}

char32_t String::_find_lower_table(char32_t p_char) {
	return unicode_table_to_lower(p_char);
}

template <char32_t (*MAP)(char32_t)>
static String map_code_points(const String &p_string) {
	const String::Size len = p_string.length();
	if (len == 0) {
		return p_string;
	}
	String result;
	result.resize_unfilled(len + 1);
	const char32_t *src = p_string.ptr();
	char32_t *dst = result.ptrw();
	for (String::Size i = 0; i < len; i++) {
		dst[i] = MAP(src[i]);
	}
	dst[len] = 0;
	return result;
}

String String::to_upper() const {
	return map_code_points<String::_find_upper>(*this);
}

String String::to_lower() const {
	return map_code_points<String::_find_lower>(*this);
}

// --- Orders -----------------------------------------------------------------

static _FORCE_INLINE_ char32_t fold(char32_t p_char, bool p_nocase) {
	return p_nocase ? String::_find_upper(p_char) : p_char;
}

static signed char compare_code_points(char32_t p_a, char32_t p_b) {
	return p_a < p_b ? -1 : (p_a > p_b ? 1 : 0);
}

signed char String::nocasecmp_to(const String &p_str) const {
	if (is_empty() && p_str.is_empty()) {
		return 0;
	}
	if (is_empty()) {
		return -1;
	}
	if (p_str.is_empty()) {
		return 1;
	}
	const char32_t *a = ptr();
	const char32_t *b = p_str.ptr();
	while (true) {
		if (*b == 0) {
			return *a ? 1 : 0;
		}
		if (*a == 0) {
			return -1;
		}
		if (*a != *b) { // equal code points need no lookup
			const signed char c = compare_code_points(_find_upper(*a), _find_upper(*b));
			if (c != 0) {
				return c;
			}
		}
		a++;
		b++;
	}
}

// Natural order from the given positions: leading dots first, digit runs read
// as numbers (leading zeros ignored), everything else code point by code point.
static signed char natural_compare(const char32_t *p_a, const char32_t *p_b, bool p_nocase) {
	const char32_t *a = p_a;
	const char32_t *b = p_b;

	while (*a == '.') {
		if (*b != '.') {
			return -1;
		}
		a++;
		b++;
		if (!*a && !*b) {
			return 0;
		}
		if (!*b) {
			return 1;
		}
		if (!*a) {
			return -1;
		}
	}
	if (*b == '.') {
		return 1;
	}

	while (*a) {
		if (!*b) {
			return 1;
		}
		if (!is_digit(*a)) {
			if (is_digit(*b)) {
				return 1;
			}
			if (*a != *b) {
				const signed char c = compare_code_points(fold(*a, p_nocase), fold(*b, p_nocase));
				if (c != 0) {
					return c;
				}
			}
			a++;
			b++;
			continue;
		}
		if (!is_digit(*b)) {
			return -1;
		}
		while (*a == '0') {
			a++;
		}
		while (*b == '0') {
			b++;
		}
		int64_t a_digits = 0;
		int64_t b_digits = 0;
		while (is_digit(a[a_digits])) {
			a_digits++;
		}
		while (is_digit(b[b_digits])) {
			b_digits++;
		}
		if (a_digits != b_digits) {
			return a_digits < b_digits ? -1 : 1;
		}
		for (int64_t i = 0; i < a_digits; i++) {
			if (a[i] != b[i]) {
				return a[i] < b[i] ? -1 : 1;
			}
		}
		a += a_digits;
		b += b_digits;
	}
	return *b ? -1 : 0;
}

// "_" sorts before every character except "." at the same position.
static signed char file_compare(const char32_t *p_a, const char32_t *p_b, bool p_nocase) {
	const char32_t *a = p_a;
	const char32_t *b = p_b;
	while (*a == '_' || *b == '_') {
		if (*a == '_' && *b == '_') {
			a++;
			b++;
			continue;
		}
		if (*a == '_') {
			if (*b == 0) {
				break;
			}
			return *b == '.' ? 1 : -1;
		}
		if (*a == 0) {
			break;
		}
		return *a == '.' ? -1 : 1;
	}
	return natural_compare(a, b, p_nocase);
}

signed char String::naturalcasecmp_to(const String &p_str) const {
	return natural_compare(get_data(), p_str.get_data(), false);
}

signed char String::naturalnocasecmp_to(const String &p_str) const {
	return natural_compare(get_data(), p_str.get_data(), true);
}

signed char String::filecasecmp_to(const String &p_str) const {
	return file_compare(get_data(), p_str.get_data(), false);
}

signed char String::filenocasecmp_to(const String &p_str) const {
	return file_compare(get_data(), p_str.get_data(), true);
}

// --- Compound words -----------------------------------------------------------

enum WordClass : uint8_t {
	WORD_NONE,
	WORD_UPPER,
	WORD_LOWER,
	WORD_DIGIT,
};

static WordClass word_class(char32_t p_char) {
	if (is_unicode_upper_case(p_char)) {
		return WORD_UPPER;
	}
	if (is_unicode_lower_case(p_char)) {
		return WORD_LOWER;
	}
	return is_digit(p_char) ? WORD_DIGIT : WORD_NONE;
}

static bool is_word_separator(char32_t p_char) {
	return is_whitespace(p_char) || p_char == '-' || p_char == 0x2010 || p_char == 0x2011 || p_char == '_';
}

// The lower-case words of the text joined by p_joiner, in one pass: a break
// goes before each case change ('aB', 'ABc', '2Bc', '2bc', 'a2'), and every
// separator character becomes p_joiner too.
static String separate_words(const String &p_string, char32_t p_joiner) {
	const String::Size len = p_string.length();
	if (len == 0) {
		return p_string;
	}
	const char32_t *src = p_string.ptr();
	String result;
	result.resize_unfilled(2 * len); // at most one break before each code point but the first
	char32_t *dst = result.ptrw();
	String::Size n = 0;

	WordClass prev = WORD_NONE;
	WordClass cur = word_class(src[0]);
	for (String::Size i = 0; i < len; i++) {
		const WordClass next = i + 1 < len ? word_class(src[i + 1]) : WORD_NONE;
		if (i > 0) {
			const bool brk = (prev == WORD_LOWER && cur == WORD_UPPER) ||
			                 ((prev == WORD_UPPER || prev == WORD_DIGIT) && cur == WORD_UPPER && next == WORD_LOWER) ||
			                 (prev == WORD_DIGIT && cur == WORD_LOWER && next == WORD_LOWER) ||
			                 ((prev == WORD_UPPER || prev == WORD_LOWER) && cur == WORD_DIGIT);
			if (brk) {
				dst[n++] = p_joiner;
			}
		}
		dst[n++] = is_word_separator(src[i]) ? p_joiner : String::_find_lower(src[i]);
		prev = cur;
		cur = next;
	}
	dst[n] = 0;
	result.resize(n + 1);
	return result;
}

String String::_separate_compound_words() const {
	return separate_words(*this, ' ');
}

String String::to_snake_case() const {
	return separate_words(*this, '_');
}

String String::to_kebab_case() const {
	return separate_words(*this, '-');
}

enum WordJoin : uint8_t {
	JOIN_CAPITALIZE, // "Hello World"
	JOIN_PASCAL,     // "HelloWorld"
	JOIN_CAMEL,      // "helloWorld"
};

// Cuts the separated words, stripped of blanks at both ends, at single spaces
// and joins the non-empty fields with their first code point re-cased.
static String join_words(const String &p_string, WordJoin p_join) {
	const String words = p_string._separate_compound_words();
	const char32_t *src = words.get_data();
	String::Size begin = 0;
	String::Size end = words.length();
	while (begin < end && src[begin] <= 0x20) {
		begin++;
	}
	while (end > begin && src[end - 1] <= 0x20) {
		end--;
	}
	if (begin == end) {
		return String();
	}

	String result;
	result.resize_unfilled(end - begin + 1);
	char32_t *dst = result.ptrw();
	String::Size n = 0;
	bool first_field = true;
	String::Size i = begin;
	while (i < end) {
		if (src[i] == ' ') {
			i++;
			continue;
		}
		if (!first_field && p_join == JOIN_CAPITALIZE) {
			dst[n++] = ' ';
		}
		const bool lower_first = first_field && p_join == JOIN_CAMEL;
		dst[n++] = lower_first ? String::_find_lower(src[i]) : String::_find_upper(src[i]);
		for (i++; i < end && src[i] != ' '; i++) {
			dst[n++] = src[i];
		}
		first_field = false;
	}
	dst[n] = 0;
	result.resize(n + 1);
	return result;
}

String String::capitalize() const {
	return join_words(*this, JOIN_CAPITALIZE);
}

String String::to_camel_case() const {
	return join_words(*this, JOIN_CAMEL);
}

String String::to_pascal_case() const {
	return join_words(*this, JOIN_PASCAL);
}
