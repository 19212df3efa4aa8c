// The method tables of String and StringName. Every String method but hash
// and the static constructors is registered for StringName right after its
// String row; the StringName form runs on the name's text, shared.

#include "core/variant/variant_call.h"

namespace {

// Overloaded operations, and those whose index and count parameters are
// 32-bit for scripts, go through these.

String _substr(const String &p_self, int p_from, int p_chars) {
	return p_self.substr(p_from, p_chars);
}
String _get_slice(const String &p_self, const String &p_splitter, int p_slice) {
	return p_self.get_slice(p_splitter, p_slice);
}
int _get_slice_count(const String &p_self, const String &p_splitter) {
	return p_self.get_slice_count(p_splitter);
}
int _find(const String &p_self, const String &p_what, int p_from) {
	return p_self.find(p_what, p_from);
}
int _findn(const String &p_self, const String &p_what, int p_from) {
	return p_self.findn(p_what, p_from);
}
bool _begins_with(const String &p_self, const String &p_string) {
	return p_self.begins_with(p_string);
}
bool _ends_with(const String &p_self, const String &p_string) {
	return p_self.ends_with(p_string);
}
String _replace(const String &p_self, const String &p_what, const String &p_forwhat) {
	return p_self.replace(p_what, p_forwhat);
}
String _replace_chars(const String &p_self, const String &p_keys, char32_t p_with) {
	return p_self.replace_chars(p_keys, p_with);
}
String _remove_chars(const String &p_self, const String &p_chars) {
	return p_self.remove_chars(p_chars);
}
String _insert(const String &p_self, int p_position, const String &p_what) {
	return p_self.insert(p_position, p_what);
}
String _erase(const String &p_self, int p_position, int p_chars) {
	return p_self.erase(p_position, p_chars);
}
PackedStringArray _split(const String &p_self, const String &p_delimiter, bool p_allow_empty, int p_maxsplit) {
	return p_self.split(p_delimiter, p_allow_empty, p_maxsplit);
}
PackedStringArray _rsplit(const String &p_self, const String &p_delimiter, bool p_allow_empty, int p_maxsplit) {
	return p_self.rsplit(p_delimiter, p_allow_empty, p_maxsplit);
}
String _left(const String &p_self, int p_length) {
	return p_self.left(p_length);
}
uint32_t _hash(const String &p_self) {
	return p_self.hash();
}
bool _contains(const String &p_self, const String &p_what) {
	return p_self.contains(p_what);
}
bool _containsn(const String &p_self, const String &p_what) {
	return p_self.containsn(p_what);
}
int64_t _to_int(const String &p_self) {
	return p_self.to_int();
}
double _to_float(const String &p_self) {
	return p_self.is_empty() ? 0.0 : built_in_strtod<char32_t>(p_self.get_data());
}

// Padding repeats the fill text whole; refuse a width whose result could
// not be held, instead of allocating toward it.
constexpr int64_t PAD_MAX_LENGTH = 2147483647 - 1;

bool _pad_too_long(const String &p_self, int p_min_length, const String &p_character) {
	const int64_t count = int64_t(p_min_length) - p_self.length();
	return count > 0 && count * p_character.length() + p_self.length() > PAD_MAX_LENGTH;
}
String _lpad(const String &p_self, int p_min_length, const String &p_character) {
	ERR_FAIL_COND_V_MSG(_pad_too_long(p_self, p_min_length, p_character), String(), "Resulting string would be too long.");
	return p_self.lpad(p_min_length, p_character);
}
String _rpad(const String &p_self, int p_min_length, const String &p_character) {
	ERR_FAIL_COND_V_MSG(_pad_too_long(p_self, p_min_length, p_character), String(), "Resulting string would be too long.");
	return p_self.rpad(p_min_length, p_character);
}

String _trim_prefix(const String &p_self, const String &p_prefix) {
	return p_self.trim_prefix(p_prefix);
}
String _trim_suffix(const String &p_self, const String &p_suffix) {
	return p_self.trim_suffix(p_suffix);
}

String _num_scientific(double p_num) {
	return String::num_scientific(p_num);
}
// The low 32 bits are the code point; invalid ones become U+FFFD (reported).
String _chr(int p_code) {
	const char32_t c = char32_t(uint32_t(p_code));
	String s;
	s.append_utf32(&c, 1);
	return s;
}

// The hash the name's record stored when it was made.
uint32_t _string_name_hash(const StringName &p_self) {
	return p_self.hash();
}

template <auto M>
void bind_string_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	bind_builtin_method<M, String>(p_name, p_defaults);
	bind_builtin_method<M, StringName>(p_name, p_defaults);
}

} // namespace

void register_builtin_string_methods() {
	// Comparison, length and slicing.
	bind_string_method<&String::casecmp_to>("casecmp_to");
	bind_string_method<&String::nocasecmp_to>("nocasecmp_to");
	bind_string_method<&String::naturalcasecmp_to>("naturalcasecmp_to");
	bind_string_method<&String::naturalnocasecmp_to>("naturalnocasecmp_to");
	bind_string_method<&String::filecasecmp_to>("filecasecmp_to");
	bind_string_method<&String::filenocasecmp_to>("filenocasecmp_to");
	bind_string_method<&String::length>("length");
	bind_string_method<&_substr>("substr", {-1});
	bind_string_method<&_get_slice>("get_slice");
	bind_string_method<&String::get_slicec>("get_slicec");
	bind_string_method<&_get_slice_count>("get_slice_count");

	// Search and matching.
	bind_string_method<&_find>("find", {0});
	bind_string_method<&_findn>("findn", {0});
	bind_string_method<&String::count>("count", {0, 0});
	bind_string_method<&String::countn>("countn", {0, 0});
	bind_string_method<&String::rfind>("rfind", {-1});
	bind_string_method<&String::rfindn>("rfindn", {-1});
	bind_string_method<&String::match>("match");
	bind_string_method<&String::matchn>("matchn");
	bind_string_method<&_begins_with>("begins_with");
	bind_string_method<&_ends_with>("ends_with");
	bind_string_method<&String::is_subsequence_of>("is_subsequence_of");
	bind_string_method<&String::is_subsequence_ofn>("is_subsequence_ofn");
	bind_string_method<&String::bigrams>("bigrams");
	bind_string_method<&String::similarity>("similarity");

	// Formatting, editing and case conversion.
	bind_string_method<&String::format>("format", {"{_}"});
	bind_string_method<&_replace>("replace");
	bind_string_method<&String::replacen>("replacen");
	bind_string_method<&String::replace_char>("replace_char");
	bind_string_method<&_replace_chars>("replace_chars");
	bind_string_method<&String::remove_char>("remove_char");
	bind_string_method<&_remove_chars>("remove_chars");
	bind_string_method<&String::repeat>("repeat");
	bind_string_method<&String::reverse>("reverse");
	bind_string_method<&_insert>("insert");
	bind_string_method<&_erase>("erase", {1});
	bind_string_method<&String::capitalize>("capitalize");
	bind_string_method<&String::to_camel_case>("to_camel_case");
	bind_string_method<&String::to_pascal_case>("to_pascal_case");
	bind_string_method<&String::to_snake_case>("to_snake_case");
	bind_string_method<&String::to_kebab_case>("to_kebab_case");

	// Splitting, joining, trimming and indentation.
	bind_string_method<&_split>("split", {"", true, 0});
	bind_string_method<&_rsplit>("rsplit", {"", true, 0});
	bind_string_method<&String::split_floats>("split_floats", {true});
	bind_string_method<&String::join>("join");
	bind_string_method<&String::to_upper>("to_upper");
	bind_string_method<&String::to_lower>("to_lower");
	bind_string_method<&_left>("left");
	bind_string_method<&String::right>("right");
	bind_string_method<&String::strip_edges>("strip_edges", {true, true});
	bind_string_method<&String::strip_escapes>("strip_escapes");
	bind_string_method<&String::lstrip>("lstrip");
	bind_string_method<&String::rstrip>("rstrip");
	bind_string_method<&String::get_extension>("get_extension");
	bind_string_method<&String::get_basename>("get_basename");
	bind_string_method<&String::path_join>("path_join");
	bind_string_method<&String::unicode_at>("unicode_at");
	bind_string_method<&String::indent>("indent");
	bind_string_method<&String::dedent>("dedent");

	// Hashing, containment and paths. StringName has a hash of its own.
	bind_builtin_method<&_hash, String>("hash");
	bind_string_method<&String::md5_text>("md5_text");
	bind_string_method<&String::sha1_text>("sha1_text");
	bind_string_method<&String::sha256_text>("sha256_text");
	bind_string_method<&String::md5_buffer>("md5_buffer");
	bind_string_method<&String::sha1_buffer>("sha1_buffer");
	bind_string_method<&String::sha256_buffer>("sha256_buffer");
	bind_string_method<&String::is_empty>("is_empty");
	bind_string_method<&_contains>("contains");
	bind_string_method<&_containsn>("containsn");
	bind_string_method<&String::is_absolute_path>("is_absolute_path");
	bind_string_method<&String::is_relative_path>("is_relative_path");
	bind_string_method<&String::simplify_path>("simplify_path");
	bind_string_method<&String::get_base_dir>("get_base_dir");
	bind_string_method<&String::get_file>("get_file");

	// Escaping and validation.
	bind_string_method<&String::xml_escape>("xml_escape", {false});
	bind_string_method<&String::xml_unescape>("xml_unescape");
	bind_string_method<&String::uri_encode>("uri_encode");
	bind_string_method<&String::uri_decode>("uri_decode");
	bind_string_method<&String::uri_file_decode>("uri_file_decode");
	bind_string_method<&String::c_escape>("c_escape");
	bind_string_method<&String::c_unescape>("c_unescape");
	bind_string_method<&String::json_escape>("json_escape");
	bind_string_method<&String::validate_node_name>("validate_node_name");
	bind_string_method<&String::validate_filename>("validate_filename");
	bind_string_method<&String::is_valid_ascii_identifier>("is_valid_ascii_identifier");
	bind_string_method<&String::is_valid_unicode_identifier>("is_valid_unicode_identifier");
	bind_string_method<&String::is_valid_ascii_identifier>("is_valid_identifier");
	bind_string_method<&String::is_valid_int>("is_valid_int");
	bind_string_method<&String::is_valid_float>("is_valid_float");
	bind_string_method<&String::is_valid_hex_number>("is_valid_hex_number", {false});
	bind_string_method<&String::is_valid_html_color>("is_valid_html_color");
	bind_string_method<&String::is_valid_ip_address>("is_valid_ip_address");
	bind_string_method<&String::is_valid_filename>("is_valid_filename");

	// Number parsing, padding and affixes.
	bind_string_method<&_to_int>("to_int");
	bind_string_method<&_to_float>("to_float");
	bind_string_method<&String::hex_to_int>("hex_to_int");
	bind_string_method<&String::bin_to_int>("bin_to_int");
	bind_string_method<&_lpad>("lpad", {" "});
	bind_string_method<&_rpad>("rpad", {" "});
	bind_string_method<&String::pad_decimals>("pad_decimals");
	bind_string_method<&String::pad_zeros>("pad_zeros");
	bind_string_method<&_trim_prefix>("trim_prefix");
	bind_string_method<&_trim_suffix>("trim_suffix");

	// Byte buffers.
	bind_string_method<&String::to_ascii_buffer>("to_ascii_buffer");
	bind_string_method<&String::to_utf8_buffer>("to_utf8_buffer");
	bind_string_method<&String::to_utf16_buffer>("to_utf16_buffer");
	bind_string_method<&String::to_utf32_buffer>("to_utf32_buffer");
	bind_string_method<&String::to_wchar_buffer>("to_wchar_buffer");
	bind_string_method<&String::to_multibyte_char_buffer>("to_multibyte_char_buffer", {""});
	bind_string_method<&String::hex_decode>("hex_decode");

	// Static constructors, String only.
	bind_builtin_static_method<String, &_num_scientific>("num_scientific");
	bind_builtin_static_method<String, &String::num>("num", {-1});
	bind_builtin_static_method<String, &String::num_int64>("num_int64", {10, false});
	bind_builtin_static_method<String, &String::num_uint64>("num_uint64", {10, false});
	bind_builtin_static_method<String, &_chr>("chr");
	bind_builtin_static_method<String, &String::humanize_size>("humanize_size");

	bind_builtin_method<&_string_name_hash, StringName>("hash");
}
