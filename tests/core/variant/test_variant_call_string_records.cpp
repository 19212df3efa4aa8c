// The method tables of String and StringName: registration order, flags,
// result and parameter types, and default arguments, as scripts and native
// extensions see them.

#include "tests/core/variant/test_variant_call_math.h"

#include <gtest/gtest.h>

namespace test_variant_call {

namespace string_signature_types {
constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type F = Variant::FLOAT;
constexpr Variant::Type S = Variant::STRING;
constexpr Variant::Type N = Variant::NIL;
constexpr Variant::Type PSA = Variant::PACKED_STRING_ARRAY;
constexpr Variant::Type PBA = Variant::PACKED_BYTE_ARRAY;

// Every String method in registration order.
const std::vector<MethodSignatureRow> &rows() {
	static const std::vector<MethodSignatureRow> table = {
	    {"casecmp_to", I, {S}, {}},
	    {"nocasecmp_to", I, {S}, {}},
	    {"naturalcasecmp_to", I, {S}, {}},
	    {"naturalnocasecmp_to", I, {S}, {}},
	    {"filecasecmp_to", I, {S}, {}},
	    {"filenocasecmp_to", I, {S}, {}},
	    {"length", I, {}, {}},
	    {"substr", S, {I, I}, {-1}},
	    {"get_slice", S, {S, I}, {}},
	    {"get_slicec", S, {I, I}, {}},
	    {"get_slice_count", I, {S}, {}},
	    {"find", I, {S, I}, {0}},
	    {"findn", I, {S, I}, {0}},
	    {"count", I, {S, I, I}, {0, 0}},
	    {"countn", I, {S, I, I}, {0, 0}},
	    {"rfind", I, {S, I}, {-1}},
	    {"rfindn", I, {S, I}, {-1}},
	    {"match", B, {S}, {}},
	    {"matchn", B, {S}, {}},
	    {"begins_with", B, {S}, {}},
	    {"ends_with", B, {S}, {}},
	    {"is_subsequence_of", B, {S}, {}},
	    {"is_subsequence_ofn", B, {S}, {}},
	    {"bigrams", PSA, {}, {}},
	    {"similarity", F, {S}, {}},
	    {"format", S, {N, S}, {"{_}"}},
	    {"replace", S, {S, S}, {}},
	    {"replacen", S, {S, S}, {}},
	    {"replace_char", S, {I, I}, {}},
	    {"replace_chars", S, {S, I}, {}},
	    {"remove_char", S, {I}, {}},
	    {"remove_chars", S, {S}, {}},
	    {"repeat", S, {I}, {}},
	    {"reverse", S, {}, {}},
	    {"insert", S, {I, S}, {}},
	    {"erase", S, {I, I}, {1}},
	    {"capitalize", S, {}, {}},
	    {"to_camel_case", S, {}, {}},
	    {"to_pascal_case", S, {}, {}},
	    {"to_snake_case", S, {}, {}},
	    {"to_kebab_case", S, {}, {}},
	    {"split", PSA, {S, B, I}, {"", true, 0}},
	    {"rsplit", PSA, {S, B, I}, {"", true, 0}},
	    {"split_floats", Variant::PACKED_FLOAT64_ARRAY, {S, B}, {true}},
	    {"join", S, {PSA}, {}},
	    {"to_upper", S, {}, {}},
	    {"to_lower", S, {}, {}},
	    {"left", S, {I}, {}},
	    {"right", S, {I}, {}},
	    {"strip_edges", S, {B, B}, {true, true}},
	    {"strip_escapes", S, {}, {}},
	    {"lstrip", S, {S}, {}},
	    {"rstrip", S, {S}, {}},
	    {"get_extension", S, {}, {}},
	    {"get_basename", S, {}, {}},
	    {"path_join", S, {S}, {}},
	    {"unicode_at", I, {I}, {}},
	    {"indent", S, {S}, {}},
	    {"dedent", S, {}, {}},
	    {"hash", I, {}, {}},
	    {"md5_text", S, {}, {}},
	    {"sha1_text", S, {}, {}},
	    {"sha256_text", S, {}, {}},
	    {"md5_buffer", PBA, {}, {}},
	    {"sha1_buffer", PBA, {}, {}},
	    {"sha256_buffer", PBA, {}, {}},
	    {"is_empty", B, {}, {}},
	    {"contains", B, {S}, {}},
	    {"containsn", B, {S}, {}},
	    {"is_absolute_path", B, {}, {}},
	    {"is_relative_path", B, {}, {}},
	    {"simplify_path", S, {}, {}},
	    {"get_base_dir", S, {}, {}},
	    {"get_file", S, {}, {}},
	    {"xml_escape", S, {B}, {false}},
	    {"xml_unescape", S, {}, {}},
	    {"uri_encode", S, {}, {}},
	    {"uri_decode", S, {}, {}},
	    {"uri_file_decode", S, {}, {}},
	    {"c_escape", S, {}, {}},
	    {"c_unescape", S, {}, {}},
	    {"json_escape", S, {}, {}},
	    {"validate_node_name", S, {}, {}},
	    {"validate_filename", S, {}, {}},
	    {"is_valid_ascii_identifier", B, {}, {}},
	    {"is_valid_unicode_identifier", B, {}, {}},
	    {"is_valid_identifier", B, {}, {}},
	    {"is_valid_int", B, {}, {}},
	    {"is_valid_float", B, {}, {}},
	    {"is_valid_hex_number", B, {B}, {false}},
	    {"is_valid_html_color", B, {}, {}},
	    {"is_valid_ip_address", B, {}, {}},
	    {"is_valid_filename", B, {}, {}},
	    {"to_int", I, {}, {}},
	    {"to_float", F, {}, {}},
	    {"hex_to_int", I, {}, {}},
	    {"bin_to_int", I, {}, {}},
	    {"lpad", S, {I, S}, {" "}},
	    {"rpad", S, {I, S}, {" "}},
	    {"pad_decimals", S, {I}, {}},
	    {"pad_zeros", S, {I}, {}},
	    {"trim_prefix", S, {S}, {}},
	    {"trim_suffix", S, {S}, {}},
	    {"to_ascii_buffer", PBA, {}, {}},
	    {"to_utf8_buffer", PBA, {}, {}},
	    {"to_utf16_buffer", PBA, {}, {}},
	    {"to_utf32_buffer", PBA, {}, {}},
	    {"to_wchar_buffer", PBA, {}, {}},
	    {"to_multibyte_char_buffer", PBA, {S}, {""}},
	    {"hex_decode", PBA, {}, {}},
	    {"num_scientific", S, {F}, {}, true},
	    {"num", S, {F, I}, {-1}, true},
	    {"num_int64", S, {I, I, B}, {10, false}, true},
	    {"num_uint64", S, {I, I, B}, {10, false}, true},
	    {"chr", S, {I}, {}, true},
	    {"humanize_size", S, {I}, {}, true},
	};
	return table;
}

} // namespace string_signature_types

TEST(StringMethodRecordTest, StringMethodsInRegistrationOrder) {
	EXPECT_EQ(string_signature_types::rows().size(), 116u);
	check_method_table(Variant(String()), string_signature_types::rows());
}

// StringName takes every receiver method but String's hash, in the same
// order and with the same record, then a hash of its own.
TEST(StringMethodRecordTest, StringNameTwinsFollowTheSameOrder) {
	std::vector<MethodSignatureRow> twins;
	for (const MethodSignatureRow &row : string_signature_types::rows()) {
		if (!row.is_static && strcmp(row.name, "hash") != 0) {
			twins.push_back(row);
		}
	}
	twins.push_back({"hash", Variant::INT, {}});
	EXPECT_EQ(twins.size(), 110u);
	check_method_table(Variant(StringName()), twins);
}

} // namespace test_variant_call
