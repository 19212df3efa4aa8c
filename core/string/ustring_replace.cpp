#include "core/string/ustring.h"

// Operations that build a changed copy: replacing, repeating, line edits and
// wildcard matching. Each returns the receiver itself when nothing changes.

namespace {

// Positions and lengths of a String are 32-bit; a result must leave room for
// its terminator.
constexpr int64_t REPLACE_MAX_LENGTH = 2147483647 - 1;

// A String of p_length code points with its terminator written; the caller
// fills the rest through r_dst.
String replace_make(int64_t p_length, char32_t *&r_dst) {
	String ret;
	ret.resize_unfilled(p_length + 1);
	r_dst = ret.ptrw();
	r_dst[p_length] = 0;
	return ret;
}

int replace_key_length(const String &p_key) {
	return p_key.length();
}
int replace_key_length(const char *p_key) {
	return p_key ? (int)strlen(p_key) : 0;
}

template <typename K>
int replace_find(const String &p_this, const K &p_key, int p_from, bool p_case_insensitive) {
	return p_case_insensitive ? p_this.findn(p_key, p_from) : p_this.find(p_key, p_from);
}

template <typename K>
String _replace_common(const String &p_this, const K &p_key, const String &p_with, bool p_case_insensitive) {
	const int64_t key_length = replace_key_length(p_key);
	if (key_length == 0 || p_this.is_empty()) {
		return p_this;
	}

	Vector<int> found;
	int64_t result = replace_find(p_this, p_key, 0, p_case_insensitive);
	while (result >= 0) {
		found.push_back((int)result);
		ERR_FAIL_COND_V_MSG((result + key_length) > 2147483647, p_this, "Key length too long");
		result = replace_find(p_this, p_key, (int)(result + key_length), p_case_insensitive);
	}
	if (found.is_empty()) {
		return p_this;
	}

	const int64_t with_length = p_with.length();
	const int64_t new_length = p_this.length() + found.size() * (with_length - key_length);
	ERR_FAIL_COND_V_MSG(new_length > REPLACE_MAX_LENGTH, p_this, "Resulting string would be too long.");

	char32_t *dst = nullptr;
	String ret = replace_make(new_length, dst);
	const char32_t *src = p_this.get_data();
	const char32_t *with = p_with.get_data();
	int64_t copied = 0; // Receiver code points consumed so far.
	for (int i = 0; i < found.size(); i++) {
		const int64_t gap = found[i] - copied;
		memcpy(dst, src + copied, gap * sizeof(char32_t));
		dst += gap;
		memcpy(dst, with, with_length * sizeof(char32_t));
		dst += with_length;
		copied = found[i] + key_length;
	}
	memcpy(dst, src + copied, (p_this.length() - copied) * sizeof(char32_t));
	return ret;
}

template <typename K>
String replace_first_common(const String &p_this, const K &p_key, const String &p_with) {
	const int pos = p_this.find(p_key);
	if (pos < 0) {
		return p_this;
	}
	const int64_t key_length = replace_key_length(p_key);
	const int64_t with_length = p_with.length();
	const int64_t new_length = p_this.length() + with_length - key_length;
	ERR_FAIL_COND_V_MSG(new_length > REPLACE_MAX_LENGTH, p_this, "Resulting string would be too long.");
	char32_t *dst = nullptr;
	String ret = replace_make(new_length, dst);
	const char32_t *src = p_this.get_data();
	memcpy(dst, src, pos * sizeof(char32_t));
	memcpy(dst + pos, p_with.get_data(), with_length * sizeof(char32_t));
	memcpy(dst + pos + with_length, src + pos + key_length, (p_this.length() - pos - key_length) * sizeof(char32_t));
	return ret;
}

_FORCE_INLINE_ char32_t replace_cp(char32_t p_c) {
	return p_c;
}
_FORCE_INLINE_ char32_t replace_cp(char p_c) {
	return (char32_t)(uint8_t)p_c;
}

template <typename C>
_FORCE_INLINE_ bool replace_is_key(const C *p_keys, int p_count, char32_t p_c) {
	for (int i = 0; i < p_count; i++) {
		if (replace_cp(p_keys[i]) == p_c) {
			return true;
		}
	}
	return false;
}

template <typename C>
String _replace_chars_common(const String &p_this, const C *p_keys, int p_key_count, char32_t p_with) {
	ERR_FAIL_COND_V_MSG(p_with == 0, p_this, "`with` must not be the NUL character.");
	if (p_key_count == 0) {
		return p_this;
	}
	if (p_key_count == 1) {
		return p_this.replace_char(replace_cp(p_keys[0]), p_with);
	}
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int first = 0;
	while (first < len && !replace_is_key(p_keys, p_key_count, src[first])) {
		first++;
	}
	if (first == len) {
		return p_this;
	}
	char32_t *dst = nullptr;
	String ret = replace_make(len, dst);
	memcpy(dst, src, first * sizeof(char32_t));
	for (int i = first; i < len; i++) {
		dst[i] = replace_is_key(p_keys, p_key_count, src[i]) ? p_with : src[i];
	}
	return ret;
}

// Iterative glob matcher. Only the most recent '*' ever needs to be retried:
// an earlier star can never absorb more than the later one could, so the
// result equals trying every split while staying linear per star restart.
// '?' takes any one code point but '.'.
bool wildcard_match(const char32_t *p_pattern, int p_pattern_len, const char32_t *p_text, int p_text_len, bool p_case_sensitive) {
	int p = 0;
	int t = 0;
	int star = -1;     // Pattern index of the last '*' seen.
	int star_text = 0; // Text index that '*' is currently taken to end at.
	while (t < p_text_len) {
		if (p < p_pattern_len && p_pattern[p] == '*') {
			star = p++;
			star_text = t;
			continue;
		}
		if (p < p_pattern_len) {
			const char32_t pc = p_pattern[p];
			const char32_t tc = p_text[t];
			bool same;
			if (pc == '?') {
				same = tc != '.';
			} else if (p_case_sensitive) {
				same = pc == tc;
			} else {
				same = String::_find_upper(pc) == String::_find_upper(tc);
			}
			if (same) {
				p++;
				t++;
				continue;
			}
		}
		if (star < 0) {
			return false;
		}
		p = star + 1;
		t = ++star_text;
	}
	while (p < p_pattern_len && p_pattern[p] == '*') {
		p++;
	}
	return p == p_pattern_len;
}

// Both sides are read up to their first 0, as the matcher has always done.
int replace_terminated_length(const String &p_str) {
	const char32_t *s = p_str.get_data();
	const int len = p_str.length();
	int i = 0;
	while (i < len && s[i] != 0) {
		i++;
	}
	return i;
}

bool replace_match(const String &p_this, const String &p_pattern, bool p_case_sensitive) {
	if (p_pattern.is_empty() || p_this.is_empty()) {
		return false;
	}
	return wildcard_match(p_pattern.get_data(), replace_terminated_length(p_pattern), p_this.get_data(), replace_terminated_length(p_this), p_case_sensitive);
}

_FORCE_INLINE_ bool replace_in_set(const String &p_set, char32_t p_c) {
	return p_set.find_char(p_c) >= 0;
}

} // namespace

String String::replace(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key, p_with, false);
}

String String::replace(const char *p_key, const char *p_with) const {
	return _replace_common(*this, p_key, String(p_with), false);
}

String String::replacen(const String &p_key, const String &p_with) const {
	return _replace_common(*this, p_key, p_with, true);
}

String String::replace_first(const String &p_key, const String &p_with) const {
	return replace_first_common(*this, p_key, p_with);
}

String String::replace_first(const char *p_key, const char *p_with) const {
	return replace_first_common(*this, p_key, String(p_with));
}

String String::replace_chars(const String &p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys.get_data(), p_keys.length(), p_with);
}

String String::replace_chars(const char *p_keys, char32_t p_with) const {
	return _replace_chars_common(*this, p_keys ? p_keys : "", p_keys ? (int)strlen(p_keys) : 0, p_with);
}

String String::repeat(int p_count) const {
	ERR_FAIL_COND_V_MSG(p_count < 0, "", "Parameter count should be a positive number.");
	if (p_count == 0 || is_empty()) {
		return String();
	}
	if (p_count == 1) {
		return *this;
	}
	const int64_t len = length();
	const int64_t new_length = len * p_count;
	ERR_FAIL_COND_V_MSG(new_length > REPLACE_MAX_LENGTH, "", "Resulting string would be too long.");

	char32_t *dst = nullptr;
	String ret = replace_make(new_length, dst);
	memcpy(dst, get_data(), len * sizeof(char32_t));
	// Doubling: each step copies what is already there, up to what is missing.
	int64_t copies = 1;
	while (copies < p_count) {
		const int64_t step = MIN<int64_t>(copies, p_count - copies);
		memcpy(dst + copies * len, dst, step * len * sizeof(char32_t));
		copies += step;
	}
	return ret;
}

String String::reverse() const {
	const int len = length();
	if (len <= 1) {
		return *this;
	}
	char32_t *dst = nullptr;
	String ret = replace_make(len, dst);
	const char32_t *src = get_data();
	for (int i = 0; i < len; i++) {
		dst[i] = src[len - 1 - i];
	}
	return ret;
}

String String::right(int p_chars) const {
	const int len = length();
	if (p_chars < 0) {
		p_chars += len;
	}
	if (p_chars <= 0) {
		return String();
	}
	if (p_chars >= len) {
		return *this;
	}
	return substr(len - p_chars);
}

char32_t String::unicode_at(int p_idx) const {
	ERR_FAIL_INDEX_V(p_idx, length(), 0);
	return get_data()[p_idx];
}

String String::indent(const String &p_prefix) const {
	const int len = length();
	const int prefix_len = p_prefix.length();
	if (len == 0 || prefix_len == 0) {
		return *this;
	}
	const char32_t *src = get_data();
	// A line is prefixed unless it is a bare "\n"; a line ends after its "\n".
	int64_t prefixed = 0;
	for (int line_start = 0; line_start < len;) {
		if (src[line_start] != '\n') {
			prefixed++;
		}
		const int nl = find_char('\n', line_start);
		line_start = nl < 0 ? len : nl + 1;
	}
	const int64_t new_length = len + prefixed * prefix_len;
	ERR_FAIL_COND_V_MSG(new_length > REPLACE_MAX_LENGTH, *this, "Resulting string would be too long.");

	char32_t *dst = nullptr;
	String ret = replace_make(new_length, dst);
	for (int line_start = 0; line_start < len;) {
		const int nl = find_char('\n', line_start);
		const int line_end = nl < 0 ? len : nl + 1;
		if (src[line_start] != '\n') {
			memcpy(dst, p_prefix.get_data(), prefix_len * sizeof(char32_t));
			dst += prefix_len;
		}
		memcpy(dst, src + line_start, (line_end - line_start) * sizeof(char32_t));
		dst += line_end - line_start;
		line_start = line_end;
	}
	return ret;
}

String String::dedent() const {
	const int len = length();
	const char32_t *src = get_data();
	// The output is never longer than the input.
	char32_t *dst = nullptr;
	String ret = replace_make(len, dst);
	int written = 0;

	int ref_start = 0; // The reference indentation is src[ref_start, ref_start + ref_len).
	int ref_len = -1;  // -1 until a line with text fixes it.
	int line_start = 0;
	int keep_from = -1; // Where the kept text of this line starts; -1 while undecided.
	bool has_text = false;
	auto flush_line = [&](int p_end) {
		if (has_text) {
			memcpy(dst + written, src + keep_from, (p_end - keep_from) * sizeof(char32_t));
			written += p_end - keep_from;
		}
	};
	for (int i = 0; i < len; i++) {
		const char32_t c = src[i];
		if (c == '\n') {
			flush_line(i);
			dst[written++] = '\n';
			has_text = false;
			line_start = i + 1;
			keep_from = -1;
			continue;
		}
		if (has_text) {
			continue;
		}
		if (c > 0x20) {
			has_text = true;
			if (ref_len < 0) {
				ref_start = line_start;
				ref_len = i - line_start;
				keep_from = i;
			}
		}
		if (ref_len >= 0 && keep_from < 0) {
			const int j = i - line_start;
			if (j >= ref_len || c != src[ref_start + j]) {
				keep_from = i;
			}
		}
	}
	flush_line(len);

	if (written == len) {
		return *this;
	}
	dst[written] = 0;
	ret.resize(written + 1);
	return ret;
}

String String::strip_escapes() const {
	const int len = length();
	const char32_t *src = get_data();
	int first = 0;
	while (first < len && src[first] >= 0x20) {
		first++;
	}
	if (first == len) {
		return *this;
	}
	char32_t *dst = nullptr;
	String ret = replace_make(len, dst);
	memcpy(dst, src, first * sizeof(char32_t));
	int kept = first;
	for (int i = first + 1; i < len; i++) {
		if (src[i] >= 0x20) {
			dst[kept++] = src[i];
		}
	}
	dst[kept] = 0;
	ret.resize(kept + 1);
	return ret;
}

String String::lstrip(const String &p_chars) const {
	const int len = length();
	const char32_t *src = get_data();
	int begin = 0;
	while (begin < len && replace_in_set(p_chars, src[begin])) {
		begin++;
	}
	return begin == 0 ? *this : substr(begin);
}

String String::rstrip(const String &p_chars) const {
	const char32_t *src = get_data();
	int end = length();
	while (end > 0 && replace_in_set(p_chars, src[end - 1])) {
		end--;
	}
	return end == length() ? *this : left(end);
}

String String::trim_prefix(const String &p_prefix) const {
	if (!p_prefix.is_empty() && begins_with(p_prefix)) {
		return substr(p_prefix.length());
	}
	return *this;
}

String String::trim_prefix(const char *p_prefix) const {
	if (p_prefix != nullptr && p_prefix[0] != 0 && begins_with(p_prefix)) {
		return substr((int)strlen(p_prefix));
	}
	return *this;
}

String String::trim_suffix(const String &p_suffix) const {
	if (!p_suffix.is_empty() && ends_with(p_suffix)) {
		return left(length() - p_suffix.length());
	}
	return *this;
}

String String::trim_suffix(const char *p_suffix) const {
	if (p_suffix != nullptr && p_suffix[0] != 0 && ends_with(p_suffix)) {
		return left(length() - (int)strlen(p_suffix));
	}
	return *this;
}

bool String::match(const String &p_wildcard) const {
	return replace_match(*this, p_wildcard, true);
}

bool String::matchn(const String &p_wildcard) const {
	return replace_match(*this, p_wildcard, false);
}
