#include "core/string/ustring.h"

// Searching, slicing and splitting. The 8-bit forms read their argument as
// Latin-1, so one template serves both needle types; the fold (identity or
// lower case) is a template parameter so the case-sensitive scan stays tight.

namespace {

_FORCE_INLINE_ char32_t search_cp(char32_t p_c) {
	return p_c;
}
_FORCE_INLINE_ char32_t search_cp(char p_c) {
	return (char32_t)(uint8_t)p_c;
}

struct SearchSame {
	_FORCE_INLINE_ char32_t operator()(char32_t p_c) const { return p_c; }
};
struct SearchLower {
	_FORCE_INLINE_ char32_t operator()(char32_t p_c) const { return String::_find_lower(p_c); }
};

int search_text_length(const char *p_str) {
	return p_str ? (int)strlen(p_str) : 0;
}

// Needle as (pointer, length); both text kinds go through the same code.
template <typename C>
struct SearchNeedle {
	const C *ptr;
	int len;
};

SearchNeedle<char32_t> search_needle(const String &p_str) {
	return {p_str.get_data(), (int)p_str.length()};
}
SearchNeedle<char> search_needle(const char *p_str) {
	return {p_str ? p_str : "", search_text_length(p_str)};
}

template <typename C, typename F>
_FORCE_INLINE_ bool search_match_at(const char32_t *p_src, const C *p_what, int p_len, F p_fold) {
	for (int j = 0; j < p_len; j++) {
		if (p_fold(p_src[j]) != p_fold(search_cp(p_what[j]))) {
			return false;
		}
	}
	return true;
}

// First index in [p_from, p_last] where the needle starts; the caller has
// checked that the needle fits at p_last.
template <typename C, typename F>
int search_forward(const char32_t *p_src, int p_from, int p_last, const C *p_what, int p_len, F p_fold) {
	const char32_t first = p_fold(search_cp(p_what[0]));
	for (int i = p_from; i <= p_last; i++) {
		if (p_fold(p_src[i]) == first && search_match_at(p_src + i + 1, p_what + 1, p_len - 1, p_fold)) {
			return i;
		}
	}
	return -1;
}

// Case-sensitive form: the first code point is found by a plain scan over
// pointers, the rest compared only where it matched.
template <typename C>
int search_forward(const char32_t *p_src, int p_from, int p_last, const C *p_what, int p_len, SearchSame p_fold) {
	const char32_t first = search_cp(p_what[0]);
	const char32_t *p = p_src + p_from;
	const char32_t *const end = p_src + p_last + 1; // One past the last candidate.
	for (; p < end; p++) {
		if (*p == first && search_match_at(p + 1, p_what + 1, p_len - 1, p_fold)) {
			return int(p - p_src);
		}
	}
	return -1;
}

template <typename C, typename F>
int search_backward(const char32_t *p_src, int p_from, const C *p_what, int p_len, F p_fold) {
	const char32_t first = p_fold(search_cp(p_what[0]));
	for (int i = p_from; i >= 0; i--) {
		if (p_fold(p_src[i]) == first && search_match_at(p_src + i + 1, p_what + 1, p_len - 1, p_fold)) {
			return i;
		}
	}
	return -1;
}

// Resolves the start of a substring search: a negative start counts back from
// the last index where the needle fits. False when nothing can match.
bool search_window(int p_len, int p_what_len, int &r_from, int &r_last) {
	if (p_what_len == 0) {
		return false;
	}
	const int64_t last = (int64_t)p_len - p_what_len;
	int64_t from = r_from;
	if (from < 0) {
		from += last + 1;
	}
	if (from < 0 || from > last) {
		return false;
	}
	r_from = (int)from;
	r_last = (int)last;
	return true;
}

template <typename C, typename F>
int search_find(const String &p_this, SearchNeedle<C> p_what, int p_from, F p_fold) {
	int last = 0;
	if (!search_window(p_this.length(), p_what.len, p_from, last)) {
		return -1;
	}
	return search_forward(p_this.get_data(), p_from, last, p_what.ptr, p_what.len, p_fold);
}

template <typename C, typename F>
int search_rfind(const String &p_this, SearchNeedle<C> p_what, int p_from, F p_fold) {
	int last = 0;
	if (!search_window(p_this.length(), p_what.len, p_from, last)) {
		return -1;
	}
	return search_backward(p_this.get_data(), p_from, p_what.ptr, p_what.len, p_fold);
}

// Non-overlapping occurrences inside [p_from, p_to) of the receiver.
template <typename F>
int search_count(const String &p_this, const String &p_what, int p_from, int p_to, F p_fold) {
	const int len = p_this.length();
	const int what_len = p_what.length();
	if (what_len == 0 || len < what_len || p_from < 0 || p_to < 0) {
		return 0;
	}
	if (p_to == 0) {
		p_to = len;
	} else if (p_from >= p_to) {
		return 0;
	}
	p_to = MIN(p_to, len);
	const int last = p_to - what_len;
	int found = 0;
	int pos = p_from;
	while (pos <= last) {
		pos = search_forward(p_this.get_data(), pos, last, p_what.get_data(), what_len, p_fold);
		if (pos < 0) {
			break;
		}
		found++;
		pos += what_len;
	}
	return found;
}

template <typename C>
bool search_begins_with(const String &p_this, SearchNeedle<C> p_what) {
	return p_what.len <= p_this.length() && search_match_at(p_this.get_data(), p_what.ptr, p_what.len, SearchSame());
}

template <typename C>
bool search_ends_with(const String &p_this, SearchNeedle<C> p_what) {
	const int len = p_this.length();
	return p_what.len <= len && search_match_at(p_this.get_data() + len - p_what.len, p_what.ptr, p_what.len, SearchSame());
}

template <typename F>
bool search_is_subsequence(const String &p_this, const String &p_other, F p_fold) {
	const int len = p_this.length();
	if (len == 0) {
		return true;
	}
	if (len > p_other.length()) {
		return false;
	}
	const char32_t *src = p_this.get_data();
	const char32_t *tgt = p_other.get_data();
	const int other_len = p_other.length();
	int matched = 0;
	for (int i = 0; i < other_len; i++) {
		if (p_fold(tgt[i]) == p_fold(src[matched])) {
			matched++;
			if (matched == len) {
				return true;
			}
		}
	}
	return false;
}

// Index where the field starting at p_from ends: the next splitter, or the
// end. An empty splitter makes every code point a field.
template <typename C>
int search_field_end(const String &p_this, SearchNeedle<C> p_splitter, int p_from) {
	if (p_splitter.len == 0) {
		return p_from + 1;
	}
	const int end = search_find(p_this, p_splitter, p_from, SearchSame());
	return end < 0 ? p_this.length() : end;
}

template <typename C>
Vector<String> search_split(const String &p_this, SearchNeedle<C> p_splitter, bool p_allow_empty, int p_maxsplit) {
	Vector<String> ret;
	const int len = p_this.length();
	if (len == 0) {
		if (p_allow_empty) {
			ret.push_back(String());
		}
		return ret;
	}
	int from = 0;
	while (true) {
		const int end = search_field_end(p_this, p_splitter, from);
		if (p_allow_empty || end > from) {
			if (p_maxsplit > 0 && ret.size() == p_maxsplit) {
				ret.push_back(p_this.substr(from));
				break;
			}
			ret.push_back(p_this.substr(from, end - from));
		}
		if (end >= len) {
			break;
		}
		from = end + p_splitter.len;
	}
	return ret;
}

template <typename C>
Vector<String> search_rsplit(const String &p_this, SearchNeedle<C> p_splitter, bool p_allow_empty, int p_maxsplit) {
	Vector<String> ret;
	int remaining = p_this.length();
	bool done = false;
	while (remaining >= p_splitter.len) {
		if (p_maxsplit > 0 && ret.size() == p_maxsplit) {
			break;
		}
		int pos;
		if (p_splitter.len == 0) {
			pos = remaining - 1 > 0 ? remaining - 1 : -1;
		} else {
			pos = search_rfind(p_this, p_splitter, remaining - p_splitter.len, SearchSame());
		}
		if (pos < 0) {
			ret.push_back(p_this.substr(0, remaining));
			done = true;
			break;
		}
		const int field_start = pos + p_splitter.len;
		if (p_allow_empty || remaining > field_start) {
			ret.push_back(p_this.substr(field_start, remaining - field_start));
		}
		remaining = pos;
	}
	if (!done && (p_allow_empty || remaining > 0)) {
		ret.push_back(p_this.substr(0, remaining));
	}
	ret.reverse();
	return ret;
}

template <typename C>
String search_get_slice(const String &p_this, SearchNeedle<C> p_splitter, int p_slice) {
	if (p_this.is_empty() || p_splitter.len == 0 || p_slice < 0) {
		return String();
	}
	int from = 0;
	int end = search_find(p_this, p_splitter, 0, SearchSame());
	if (end < 0) {
		return p_this;
	}
	for (int i = 0; i < p_slice; i++) {
		if (end < 0) {
			return String();
		}
		from = end + p_splitter.len;
		end = search_find(p_this, p_splitter, from, SearchSame());
	}
	if (end < 0) {
		end = p_this.length();
	}
	return p_this.substr(from, end - from);
}

template <typename C>
int search_get_slice_count(const String &p_this, SearchNeedle<C> p_splitter) {
	if (p_this.is_empty() || p_splitter.len == 0) {
		return 0;
	}
	int slices = 1;
	int pos = 0;
	while ((pos = search_find(p_this, p_splitter, pos, SearchSame())) >= 0) {
		slices++;
		pos += p_splitter.len;
	}
	return slices;
}

template <typename C>
bool search_set_has(SearchNeedle<C> p_set, char32_t p_c) {
	for (int i = 0; i < p_set.len; i++) {
		if (search_cp(p_set.ptr[i]) == p_c) {
			return true;
		}
	}
	return false;
}

// The receiver without the code points p_drop accepts; the receiver itself
// when there are none.
template <typename P>
String search_filter(const String &p_this, P p_drop) {
	const int len = p_this.length();
	const char32_t *src = p_this.get_data();
	int first = 0;
	while (first < len && !p_drop(src[first])) {
		first++;
	}
	if (first == len) {
		return p_this;
	}
	String ret;
	ret.resize_unfilled(len + 1);
	char32_t *dst = ret.ptrw();
	memcpy(dst, src, first * sizeof(char32_t));
	int kept = first;
	for (int i = first + 1; i < len; i++) {
		if (!p_drop(src[i])) {
			dst[kept++] = src[i];
		}
	}
	dst[kept] = 0;
	ret.resize(kept + 1);
	return ret;
}

template <typename C>
String search_remove_chars(const String &p_this, SearchNeedle<C> p_set) {
	if (p_set.len == 0) {
		return p_this;
	}
	if (p_set.len == 1) {
		return p_this.remove_char(search_cp(p_set.ptr[0]));
	}
	return search_filter(p_this, [p_set](char32_t p_c) { return search_set_has(p_set, p_c); });
}

// Start of a one-code-point scan: a negative start counts from the end; -1
// when it lies outside the text.
int search_char_start(int p_len, int p_from) {
	if (p_from < 0) {
		p_from += p_len;
	}
	return (p_from < 0 || p_from >= p_len) ? -1 : p_from;
}

_FORCE_INLINE_ bool search_is_blank(char32_t p_c) {
	return p_c <= 0x20;
}

_FORCE_INLINE_ bool search_is_scheme_char(char32_t p_c) {
	return (p_c >= 'a' && p_c <= 'z') || (p_c >= 'A' && p_c <= 'Z') || (p_c >= '0' && p_c <= '9') || p_c == '+' || p_c == '-' || p_c == '.';
}

} // namespace

int String::find(const String &p_str, int p_from) const {
	return search_find(*this, search_needle(p_str), p_from, SearchSame());
}

int String::find(const char *p_str, int p_from) const {
	return search_find(*this, search_needle(p_str), p_from, SearchSame());
}

int String::findn(const String &p_str, int p_from) const {
	return search_find(*this, search_needle(p_str), p_from, SearchLower());
}

int String::findn(const char *p_str, int p_from) const {
	return search_find(*this, search_needle(p_str), p_from, SearchLower());
}

int String::rfind(const String &p_str, int p_from) const {
	return search_rfind(*this, search_needle(p_str), p_from, SearchSame());
}

int String::rfindn(const String &p_str, int p_from) const {
	return search_rfind(*this, search_needle(p_str), p_from, SearchLower());
}

int String::find_char(char32_t p_char, int p_from) const {
	const int len = length();
	const int start = search_char_start(len, p_from);
	if (start < 0) {
		return -1;
	}
	const char32_t *src = get_data();
	for (int i = start; i < len; i++) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

int String::rfind_char(char32_t p_char, int p_from) const {
	const int len = length();
	const int start = search_char_start(len, p_from);
	const char32_t *src = get_data();
	for (int i = start; i >= 0; i--) {
		if (src[i] == p_char) {
			return i;
		}
	}
	return -1;
}

int String::count(const String &p_string, int p_from, int p_to) const {
	return search_count(*this, p_string, p_from, p_to, SearchSame());
}

int String::countn(const String &p_string, int p_from, int p_to) const {
	return search_count(*this, p_string, p_from, p_to, SearchLower());
}

bool String::begins_with(const String &p_string) const {
	return search_begins_with(*this, search_needle(p_string));
}

bool String::begins_with(const char *p_string) const {
	return p_string != nullptr && search_begins_with(*this, search_needle(p_string));
}

bool String::ends_with(const String &p_string) const {
	return search_ends_with(*this, search_needle(p_string));
}

bool String::ends_with(const char *p_string) const {
	return p_string != nullptr && search_ends_with(*this, search_needle(p_string));
}

bool String::is_enclosed_in(const String &p_string) const {
	return begins_with(p_string) && ends_with(p_string);
}

bool String::is_quoted() const {
	return is_enclosed_in("\"") || is_enclosed_in("'");
}

bool String::is_subsequence_of(const String &p_string) const {
	return search_is_subsequence(*this, p_string, SearchSame());
}

bool String::is_subsequence_ofn(const String &p_string) const {
	return search_is_subsequence(*this, p_string, SearchLower());
}

Vector<String> String::split(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return search_split(*this, search_needle(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::split(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return search_split(*this, search_needle(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const String &p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return search_rsplit(*this, search_needle(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::rsplit(const char *p_splitter, bool p_allow_empty, int p_maxsplit) const {
	return search_rsplit(*this, search_needle(p_splitter), p_allow_empty, p_maxsplit);
}

Vector<String> String::split_spaces(int p_maxsplit) const {
	Vector<String> ret;
	const int len = length();
	const char32_t *src = get_data();
	int i = 0;
	while (i < len) {
		while (i < len && search_is_blank(src[i])) {
			i++;
		}
		if (i == len) {
			break;
		}
		const int word_start = i;
		while (i < len && !search_is_blank(src[i])) {
			i++;
		}
		if (p_maxsplit > 0 && ret.size() == p_maxsplit) {
			ret.push_back(substr(word_start));
			break;
		}
		ret.push_back(substr(word_start, i - word_start));
	}
	return ret;
}

String String::get_slice(const String &p_splitter, int p_slice) const {
	return search_get_slice(*this, search_needle(p_splitter), p_slice);
}

String String::get_slice(const char *p_splitter, int p_slice) const {
	return search_get_slice(*this, search_needle(p_splitter), p_slice);
}

String String::get_slicec(char32_t p_splitter, int p_slice) const {
	if (is_empty() || p_slice < 0) {
		return String();
	}
	const int len = length();
	const char32_t *src = get_data();
	int field = 0;
	int from = 0;
	for (int i = 0; i <= len; i++) {
		if (i == len || src[i] == p_splitter) {
			if (field == p_slice) {
				return substr(from, i - from);
			}
			field++;
			from = i + 1;
		}
	}
	return String();
}

int String::get_slice_count(const String &p_splitter) const {
	return search_get_slice_count(*this, search_needle(p_splitter));
}

int String::get_slice_count(const char *p_splitter) const {
	return search_get_slice_count(*this, search_needle(p_splitter));
}

String String::join(const Vector<String> &p_parts) const {
	const int parts = p_parts.size();
	if (parts == 0) {
		return String();
	}
	if (parts == 1) {
		return p_parts[0];
	}
	const int sep_len = length();
	int64_t total = (int64_t)sep_len * (parts - 1);
	for (int i = 0; i < parts; i++) {
		total += p_parts[i].length();
	}
	String ret;
	if (total == 0) {
		return ret;
	}
	ret.resize_unfilled(total + 1);
	char32_t *dst = ret.ptrw();
	for (int i = 0; i < parts; i++) {
		if (i > 0) {
			memcpy(dst, get_data(), sep_len * sizeof(char32_t));
			dst += sep_len;
		}
		const int part_len = p_parts[i].length();
		memcpy(dst, p_parts[i].get_data(), part_len * sizeof(char32_t));
		dst += part_len;
	}
	*dst = 0;
	return ret;
}

String String::strip_edges(bool p_left, bool p_right) const {
	const int len = length();
	const char32_t *src = get_data();
	int begin = 0;
	int end = len;
	if (p_left) {
		while (begin < len && search_is_blank(src[begin])) {
			begin++;
		}
	}
	if (p_right) {
		while (end > begin && search_is_blank(src[end - 1])) {
			end--;
		}
	}
	if (begin == 0 && end == len) {
		return *this;
	}
	return substr(begin, end - begin);
}

String String::remove_char(char32_t p_what) const {
	if (p_what == 0) {
		return *this;
	}
	return search_filter(*this, [p_what](char32_t p_c) { return p_c == p_what; });
}

String String::remove_chars(const String &p_chars) const {
	return search_remove_chars(*this, search_needle(p_chars));
}

String String::remove_chars(const char *p_chars) const {
	return search_remove_chars(*this, search_needle(p_chars));
}

String String::replace_char(char32_t p_key, char32_t p_with) const {
	ERR_FAIL_COND_V_MSG(p_with == 0, *this, "`with` must not be the NUL character.");
	if (p_key == 0) {
		return *this;
	}
	const int first = find_char(p_key);
	if (first < 0) {
		return *this;
	}
	const int len = length();
	String ret;
	ret.resize_unfilled(len + 1);
	char32_t *dst = ret.ptrw();
	const char32_t *src = get_data();
	memcpy(dst, src, first * sizeof(char32_t));
	for (int i = first; i < len; i++) {
		dst[i] = src[i] == p_key ? p_with : src[i];
	}
	dst[len] = 0;
	return ret;
}

Vector<String> String::bigrams() const {
	Vector<String> ret;
	const int len = length();
	for (int i = 0; i + 1 < len; i++) {
		ret.push_back(substr(i, 2));
	}
	return ret;
}

float String::similarity(const String &p_string) const {
	if (*this == p_string) {
		return 1.0f;
	}
	const int len = length();
	const int other_len = p_string.length();
	if (len < 2 || other_len < 2) {
		return 0.0f;
	}
	const char32_t *src = get_data();
	const char32_t *other = p_string.get_data();
	int shared = 0;
	for (int i = 0; i + 1 < len; i++) {
		for (int j = 0; j + 1 < other_len; j++) {
			if (src[i] == other[j] && src[i + 1] == other[j + 1]) {
				shared++;
				break;
			}
		}
	}
	return (2.0f * shared) / (float)((len - 1) + (other_len - 1));
}

Error String::parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const {
	r_scheme = String();
	r_host = String();
	r_port = 0;
	r_path = String();
	r_fragment = String();
	String base = *this;

	const int scheme_end = find("://");
	if (scheme_end >= 0) {
		bool valid = true;
		for (int i = 0; i < scheme_end; i++) {
			if (!search_is_scheme_char(get_data()[i])) {
				valid = false;
				break;
			}
		}
		if (valid) {
			r_scheme = substr(0, scheme_end + 3).to_lower();
			base = substr(scheme_end + 3);
		}
	}

	int pos = base.find_char('#');
	if (pos >= 0) {
		r_fragment = base.substr(pos + 1);
		base = base.left(pos);
	}
	pos = base.find_char('/');
	if (pos >= 0) {
		r_path = base.substr(pos);
		base = base.left(pos);
	}
	pos = base.find_char('@');
	if (pos >= 0) {
		base = base.substr(pos + 1);
	}

	if (base.begins_with("[")) {
		const int close = base.rfind_char(']');
		if (close < 0) {
			return ERR_INVALID_PARAMETER;
		}
		r_host = base.substr(1, close - 1);
		base = base.substr(close + 1);
	} else {
		const int colon = base.find_char(':');
		if (colon >= 0 && base.find_char(':', colon + 1) >= 0) {
			return ERR_INVALID_PARAMETER;
		}
		if (colon >= 0) {
			r_host = base.left(colon);
			base = base.substr(colon);
		} else {
			r_host = base;
			base = String();
		}
	}
	if (r_host.is_empty()) {
		return ERR_INVALID_PARAMETER;
	}
	r_host = r_host.to_lower();

	if (base.begins_with(":")) {
		const String port_text = base.substr(1);
		if (!port_text.is_valid_int()) {
			return ERR_INVALID_PARAMETER;
		}
		// Range-checked before narrowing, so a huge number cannot wrap into 1..65535.
		const int64_t port = port_text.to_int();
		r_port = (int)CLAMP<int64_t>(port, INT32_MIN, INT32_MAX);
		if (port < 1 || port > 65535) {
			return ERR_INVALID_PARAMETER;
		}
	}
	return OK;
}
