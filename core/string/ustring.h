#pragma once

// String: copy-on-write UTF-32 text with a terminating 0, and the 8- and
// 16-bit companion buffers that carry encoded text in and out.

#include "core/error/error_list.h"
#include "core/templates/cowdata.h"
#include "core/templates/vector.h"
#include "core/typedefs.h"

class String;
class Variant;

// Copy-on-write buffer of 8- or 16-bit code units; size counts the final 0.
template <typename T>
class CharStringT {
	CowData<T> _cowdata;
	static constexpr T _null = 0;

public:
	typedef int64_t Size;

	_FORCE_INLINE_ T *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const T *ptr() const { return _cowdata.ptr(); }
	// Never null: an empty buffer reads as an empty C string.
	_FORCE_INLINE_ const T *get_data() const { return ptr() ? ptr() : &_null; }
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Size length() const { return ptr() ? size() - 1 : 0; }
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	Error resize_unfilled(Size p_size) { return _cowdata.resize_unfilled(p_size); }

	_FORCE_INLINE_ T get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(Size p_index, const T &p_elem) { _cowdata.set(p_index, p_elem); }
	_FORCE_INLINE_ const T &operator[](Size p_index) const {
		if (unlikely(p_index == 0 && !ptr())) {
			return _null;
		}
		return _cowdata.get(p_index);
	}

	bool operator==(const CharStringT<T> &p_other) const {
		const Size len = length();
		if (len != p_other.length()) {
			return false;
		}
		return len == 0 || memcmp(ptr(), p_other.ptr(), size_t(len) * sizeof(T)) == 0;
	}
	bool operator<(const CharStringT<T> &p_other) const {
		const T *a = get_data();
		const T *b = p_other.get_data();
		typedef std::make_unsigned_t<T> U;
		while (*a && U(*a) == U(*b)) {
			a++;
			b++;
		}
		return U(*a) < U(*b);
	}

	CharStringT<T> &operator+=(T p_char) {
		const Size len = length();
		resize_unfilled(len + 2);
		T *dst = ptrw();
		dst[len] = p_char;
		dst[len + 1] = 0;
		return *this;
	}

	// Copies NUL-terminated text (null gives an empty buffer).
	void copy_from(const T *p_cstr) {
		if (!p_cstr) {
			resize(0);
			return;
		}
		Size len = 0;
		while (p_cstr[len]) {
			len++;
		}
		if (len == 0) {
			resize(0);
			return;
		}
		CharStringT<T> fresh; // p_cstr may point into this buffer
		fresh.resize_unfilled(len + 1);
		memcpy(fresh.ptrw(), p_cstr, size_t(len + 1) * sizeof(T));
		*this = fresh;
	}

	void operator=(const T *p_cstr) { copy_from(p_cstr); }
	void operator=(const CharStringT<T> &p_other) { _cowdata = p_other._cowdata; }
	void operator=(CharStringT<T> &&p_other) { _cowdata = std::move(p_other._cowdata); }

	CharStringT() {}
	CharStringT(const CharStringT<T> &p_other) :
			_cowdata(p_other._cowdata) {}
	CharStringT(CharStringT<T> &&p_other) :
			_cowdata(std::move(p_other._cowdata)) {}
	CharStringT(const T *p_cstr) { copy_from(p_cstr); }
};

typedef CharStringT<char> CharString;
typedef CharStringT<char16_t> Char16String;

class String {
	CowData<char32_t> _cowdata;
	static constexpr char32_t _null = 0;

	void copy_from(const char *p_cstr);
	void copy_from(const char32_t *p_cstr);
	// Grows to p_extra more code points plus the terminator; returns where to write.
	_FORCE_INLINE_ char32_t *_grow_for_append(int64_t p_extra) {
		// The old terminator becomes the first new code point.
		return _cowdata.size() == 0 ? _cowdata.append_unfilled(uint64_t(p_extra) + 1) : _cowdata.append_unfilled(uint64_t(p_extra)) - 1;
	}
	void _append_latin1_without_nul(const char *p_cstr, int64_t p_len);

public:
	typedef int64_t Size;

	// -- storage ------------------------------------------------------------

	_FORCE_INLINE_ char32_t *ptrw() { return _cowdata.ptrw(); }
	_FORCE_INLINE_ const char32_t *ptr() const { return _cowdata.ptr(); }
	// Never null: an empty String reads as a lone terminator.
	_FORCE_INLINE_ const char32_t *get_data() const { return ptr() ? ptr() : &_null; }
	// Element count, terminator included (0 without a buffer).
	_FORCE_INLINE_ Size size() const { return _cowdata.size(); }
	_FORCE_INLINE_ Size length() const {
		const Size s = size();
		return s ? s - 1 : 0;
	}
	_FORCE_INLINE_ bool is_empty() const { return length() == 0; }
	// Resizes the element array (terminator included); new elements are 0.
	Error resize(Size p_size) { return _cowdata.resize(p_size); }
	Error resize_unfilled(Size p_size) { return _cowdata.resize_unfilled(p_size); }
	_FORCE_INLINE_ void clear() { _cowdata.clear(); }
	// Number of Strings sharing this buffer (0 when there is none).
	_FORCE_INLINE_ uint64_t refcount() const { return _cowdata.refcount(); }

	_FORCE_INLINE_ char32_t get(Size p_index) const { return _cowdata.get(p_index); }
	_FORCE_INLINE_ void set(Size p_index, char32_t p_char) { _cowdata.set(p_index, p_char); }
	// Index length reads the terminator, also of an empty String.
	_FORCE_INLINE_ const char32_t &operator[](Size p_index) const {
		if (unlikely(p_index == 0 && !ptr())) {
			return _null;
		}
		return _cowdata.get(p_index);
	}

	// -- construction and appending -----------------------------------------

	// 8-bit text is Latin-1: each byte is the code point of its value.
	void append_latin1(const char *p_cstr, Size p_len);
	Error append_utf32(const char32_t *p_cstr, Size p_len);

	String &operator+=(const String &p_str);
	String &operator+=(const char *p_str);
	String &operator+=(const wchar_t *p_str);
	String &operator+=(const char16_t *p_str);
	String &operator+=(const char32_t *p_str);
	String &operator+=(char32_t p_char);

	String operator+(const String &p_str) const;
	String operator+(const char *p_str) const;
	String operator+(const char32_t *p_str) const;
	String operator+(char32_t p_char) const;

	friend String operator+(const char *p_chr, const String &p_str);
	friend String operator+(const char32_t *p_chr, const String &p_str);
	friend String operator+(char32_t p_chr, const String &p_str);

	// -- comparison and hashing -----------------------------------------------

	// Inequality and the reversed operand orders follow from these.
	bool operator==(const String &p_str) const;
	bool operator==(const char *p_str) const;
	bool operator==(const char32_t *p_str) const;
	bool operator<(const String &p_str) const;
	bool operator<=(const String &p_str) const { return !(p_str < *this); }
	bool operator>(const String &p_str) const { return p_str < *this; }
	bool operator>=(const String &p_str) const { return !(*this < p_str); }

	// -1, 0 or 1 in code-point order.
	int casecmp_to(const String &p_str) const;

	// djb2 over the code points.
	uint32_t hash() const;
	uint64_t hash64() const;
	static uint32_t hash(const char *p_cstr);
	static uint32_t hash(const char *p_cstr, Size p_len);
	static uint32_t hash(const char32_t *p_cstr);
	static uint32_t hash(const char32_t *p_cstr, Size p_len);

	// -- slicing and editing --------------------------------------------------

	String substr(Size p_from, Size p_chars = -1) const;
	String left(Size p_len) const;
	String insert(Size p_at_pos, const String &p_string) const;
	String erase(Size p_pos, Size p_chars = 1) const;

	// -- encodings --------------------------------------------------------------

	Error append_ascii(const char *p_cstr, Size p_len);
	CharString ascii(bool p_allow_extended = false) const;

	// p_len -1: up to the first 0 byte. A leading byte-order mark is skipped.
	Error append_utf8(const char *p_utf8, Size p_len = -1);
	// r_ch_length_map (optional) gets the UTF-8 byte count of each code point.
	CharString utf8(Vector<uint8_t> *r_ch_length_map = nullptr) const;
	static String utf8(const char *p_utf8, Size p_len = -1);

	// Replaces the content; unpaired surrogates are kept and reported.
	Error parse_utf16(const char16_t *p_utf16, Size p_len = -1, bool p_default_little_endian = true);
	Char16String utf16() const;
	static String utf16(const char16_t *p_utf16, Size p_len = -1);

	// -- numbers (ustring_numbers.cpp) --

	// p_decimals -1: automatic, 14 significant places around the point.
	static String num(double p_num, int p_decimals = -1);
	static String num_int64(int64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static String num_uint64(uint64_t p_num, int p_base = 10, bool p_capitalize_hex = false);
	static String itos(int64_t p_num);
	// Integral values as integers (".0" appended when p_trailing is set).
	static String num_real(double p_num, bool p_trailing = true);
	static String num_real(float p_num, bool p_trailing = true);
	// Text that reads back to the same value (Grisu2 digits).
	static String num_scientific(double p_num);
	static String num_scientific(float p_num);
	// Characters of the decimal text, "-" included.
	static int num_characters(int64_t p_num);

	// Reads the digits before the first '.', skipping every other character.
	int64_t to_int() const;
	// Skips to the first sign or digit, then stops at the first non-digit.
	// p_len -1: up to the first 0.
	static int64_t to_int(const char32_t *p_str, Size p_len = -1, bool p_clamp = false);
	int64_t hex_to_int() const;
	int64_t bin_to_int() const;
	double to_float() const;
	static double to_float(const char32_t *p_str, const char32_t **r_end = nullptr);
	Vector<int32_t> split_ints(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<double> split_floats(const String &p_splitter, bool p_allow_empty = true) const;
	Vector<float> split_floats_multi(const Vector<String> &p_splitters, bool p_allow_empty = true) const;
	bool is_valid_int() const;
	bool is_numeric() const;


	// -- search, slicing, splitting (ustring_search.cpp) --
	int find(const String &p_str, int p_from = 0) const;
	int find(const char *p_str, int p_from = 0) const;
	int findn(const String &p_str, int p_from = 0) const;
	int findn(const char *p_str, int p_from = 0) const;
	int rfind(const String &p_str, int p_from = -1) const;
	int rfindn(const String &p_str, int p_from = -1) const;
	int find_char(char32_t p_char, int p_from = 0) const;
	int rfind_char(char32_t p_char, int p_from = -1) const;
	int count(const String &p_string, int p_from = 0, int p_to = 0) const;
	int countn(const String &p_string, int p_from = 0, int p_to = 0) const;
	bool begins_with(const String &p_string) const;
	bool begins_with(const char *p_string) const;
	bool ends_with(const String &p_string) const;
	bool ends_with(const char *p_string) const;
	bool is_enclosed_in(const String &p_string) const;
	bool is_quoted() const;
	bool is_subsequence_of(const String &p_string) const;
	bool is_subsequence_ofn(const String &p_string) const;
	// An empty p_string is never contained (ustring_extra.cpp).
	bool contains(const String &p_string) const;
	bool containsn(const String &p_string) const;
	Vector<String> split(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const String &p_splitter = "", bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> rsplit(const char *p_splitter, bool p_allow_empty = true, int p_maxsplit = 0) const;
	Vector<String> split_spaces(int p_maxsplit = 0) const;
	String get_slice(const String &p_splitter, int p_slice) const;
	String get_slice(const char *p_splitter, int p_slice) const;
	String get_slicec(char32_t p_splitter, int p_slice) const;
	int get_slice_count(const String &p_splitter) const;
	int get_slice_count(const char *p_splitter) const;
	String join(const Vector<String> &p_parts) const;
	String strip_edges(bool p_left = true, bool p_right = true) const;
	String remove_char(char32_t p_what) const;
	String remove_chars(const String &p_chars) const;
	String remove_chars(const char *p_chars) const;
	String replace_char(char32_t p_key, char32_t p_with) const;
	Vector<String> bigrams() const;
	float similarity(const String &p_string) const;
	Error parse_url(String &r_scheme, String &r_host, int &r_port, String &r_path, String &r_fragment) const;



	// -- case mapping and orders (ustring_case.cpp) --
	// Simple (one code point to one) case partners; itself when there is none.
	static _FORCE_INLINE_ char32_t _find_upper(char32_t p_char) {
		if (p_char < 0x80) {
			return (p_char >= 'a' && p_char <= 'z') ? p_char - 32 : p_char;
		}
		return _find_upper_table(p_char);
	}
	static _FORCE_INLINE_ char32_t _find_lower(char32_t p_char) {
		if (p_char < 0x80) {
			return (p_char >= 'A' && p_char <= 'Z') ? p_char + 32 : p_char;
		}
		return _find_lower_table(p_char);
	}
	static char32_t _find_upper_table(char32_t p_char);
	static char32_t _find_lower_table(char32_t p_char);
	String to_upper() const;
	String to_lower() const;
	// Three-way orders: -1, 0 or 1.
	signed char nocasecmp_to(const String &p_str) const;
	signed char naturalcasecmp_to(const String &p_str) const;
	signed char naturalnocasecmp_to(const String &p_str) const;
	signed char filecasecmp_to(const String &p_str) const;
	signed char filenocasecmp_to(const String &p_str) const;
	// Lower-case words split at case changes, digits and separators.
	String _separate_compound_words() const;
	String capitalize() const;
	String to_camel_case() const;
	String to_pascal_case() const;
	String to_snake_case() const;
	String to_kebab_case() const;


	// -- digests and hex (ustring_digest.cpp) --

	// Digests of the UTF-8 bytes; the text forms are lower-case hexadecimal.
	String md5_text() const;
	String sha1_text() const;
	String sha256_text() const;
	Vector<uint8_t> md5_buffer() const;
	Vector<uint8_t> sha1_buffer() const;
	Vector<uint8_t> sha256_buffer() const;
	// The 32 hexadecimal digits of a 16-byte MD5 digest.
	static String md5(const uint8_t *p_md5);
	static String hex_encode_buffer(const uint8_t *p_buffer, Size p_len);
	// Pairs of hexadecimal digits to bytes; empty on odd length or a bad digit.
	Vector<uint8_t> hex_decode() const;


	// -- formatting (ustring_format.cpp) --

	// printf-like directives (% - + u 0 digits . * d o x X f v s c) over
	// p_count values. On failure the result is the error message alone and
	// *r_error stays true.
	String sprintf(const Variant *p_values, int64_t p_count, bool *r_error = nullptr) const;
	// Placeholders from an Array (by index, by key-value pairs, or in order
	// when the placeholder has no "_"), a Dictionary or an Object's
	// properties; "_" in the placeholder stands for the key.
	String format(const Variant &p_values, const String &p_placeholder = String("{_}")) const;
	// A fill text of several characters is repeated whole, so the result may
	// be longer than p_min_length.
	String lpad(int p_min_length, const String &p_character = String(" ")) const;
	String rpad(int p_min_length, const String &p_character = String(" ")) const;
	// Exactly p_digits characters after the first '.' (truncating, not rounding).
	String pad_decimals(int p_digits) const;
	// At least p_digits digits before the first '.'.
	String pad_zeros(int p_digits) const;
	// Bytes in binary units: "1024 B", "1.00 KiB", "117.7 MiB".
	static String humanize_size(uint64_t p_size);


	// -- replace, repeat, line edits (ustring_replace.cpp) --
	String replace(const String &p_key, const String &p_with) const;
	String replace(const char *p_key, const char *p_with) const;
	String replacen(const String &p_key, const String &p_with) const;
	String replace_first(const String &p_key, const String &p_with) const;
	String replace_first(const char *p_key, const char *p_with) const;
	String replace_chars(const String &p_keys, char32_t p_with) const;
	String replace_chars(const char *p_keys, char32_t p_with) const;
	String repeat(int p_count) const;
	String reverse() const;
	String right(int p_chars) const;
	char32_t unicode_at(int p_idx) const;
	String indent(const String &p_prefix) const;
	String dedent() const;
	String strip_escapes() const;
	String lstrip(const String &p_chars) const;
	String rstrip(const String &p_chars) const;
	String trim_prefix(const String &p_prefix) const;
	String trim_prefix(const char *p_prefix) const;
	String trim_suffix(const String &p_suffix) const;
	String trim_suffix(const char *p_suffix) const;
	bool match(const String &p_wildcard) const;
	bool matchn(const String &p_wildcard) const;



	// -- paths (ustring_paths.cpp) --
	bool is_absolute_path() const;
	bool is_relative_path() const;
	bool is_network_share_path() const;
	bool is_resource_file() const;
	String simplify_path() const;
	String get_base_dir() const;
	String get_file() const;
	String get_basename() const;
	String get_extension() const;
	String path_join(const String &p_file) const;
	String path_to(const String &p_path) const;
	String relative_file_path(const String &p_path) const;
	String validate_filename() const;
	bool is_valid_filename() const;



	// -- escapes and byte buffers (ustring_escape.cpp) --
	String c_escape() const;
	String c_escape_multiline() const;
	String json_escape() const;
	String c_unescape() const;
	String xml_escape(bool p_escape_quotes = false) const;
	String xml_unescape() const;
	String uri_encode() const;
	String uri_decode() const;
	String uri_file_decode() const;
	String encode_property_name() const;
	String quoted(const String &p_quote = String("\"")) const;
	String unquoted() const;
	PackedByteArray to_ascii_buffer() const;
	PackedByteArray to_utf8_buffer() const;
	PackedByteArray to_utf16_buffer() const;
	PackedByteArray to_utf32_buffer() const;
	PackedByteArray to_wchar_buffer() const;
	// The text in a named code page, converted by the OS layer; empty
	// without one or for an encoding it does not know.
	PackedByteArray to_multibyte_char_buffer(const String &p_encoding = String()) const;


	// -- validation (ustring_validate.cpp) --
	bool is_valid_ascii_identifier() const;
	bool is_valid_unicode_identifier() const;
	String to_unicode_identifier() const;
	String validate_node_name() const;
	bool is_valid_hex_number(bool p_with_prefix = false) const;
	bool is_valid_float() const;
	bool is_valid_html_color() const;
	bool is_valid_ip_address() const;


	// -- constructors -----------------------------------------------------------

	void operator=(const String &p_str) { _cowdata = p_str._cowdata; }
	void operator=(String &&p_str) { _cowdata = std::move(p_str._cowdata); }
	void operator=(const char *p_str);
	void operator=(const char32_t *p_str);

	String() {}
	String(const String &p_str) :
			_cowdata(p_str._cowdata) {}
	String(String &&p_str) :
			_cowdata(std::move(p_str._cowdata)) {}
	String(const char *p_str);
	String(const char32_t *p_str);
	explicit String(char32_t p_char);
};

static_assert(sizeof(String) == sizeof(void *), "a String is one pointer");

// Reports malformed text met by a decoder; critical reports say that
// characters were replaced with U+FFFD.
void print_unicode_error(const String &p_message, bool p_critical = false);

typedef Vector<String> PackedStringArray;

// -- free functions: numbers --

// Decimal text (leading blanks, optional sign, digits with at most one '.',
// optional exponent) to the nearest double; r_end receives where reading
// stopped. No "inf", "nan" or hexadecimal forms. The first form reads up to
// a 0 code, the second at most up to p_end.
template <typename C>
double built_in_strtod(const C *p_string, const C **r_end = nullptr);
template <typename C>
double built_in_strtod(const C *p_begin, const C *p_end, const C **r_end);
extern template double built_in_strtod<char>(const char *, const char **);
extern template double built_in_strtod<char32_t>(const char32_t *, const char32_t **);
extern template double built_in_strtod<char>(const char *, const char *, const char **);
extern template double built_in_strtod<char32_t>(const char32_t *, const char32_t *, const char32_t **);

// -- free functions: formatting --

// Automatic decimals (String::num with -1).
String rtos(double p_val);

// The text translated by the translation server's main domain; unchanged
// while no server exists.
String runtime_translate(const String &p_text, const String &p_context = String());


