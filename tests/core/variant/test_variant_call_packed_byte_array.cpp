// PackedByteArray methods as scripts call them: the table, text decoding
// and hex, compression, numbers at byte offsets (half floats included),
// reinterpretation as other packed arrays and byte swaps, with their reports.

#include "core/io/compression.h"
#include "core/variant/variant_call_packed_byte_array.h"

#include "tests/core/variant/test_variant_call_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_packed_byte_array {

using namespace test_variant_call;

namespace {

PackedByteArray bytes(std::initializer_list<uint8_t> p_values) {
	return PackedByteArray(p_values);
}

// A call on a Variant holding p_base; r_base gets the array afterwards.
Variant call_on_bytes(const PackedByteArray &p_base, const char *p_method, const std::vector<Variant> &p_args, PackedByteArray *r_base = nullptr, Variant p_ret = Variant()) {
	Variant base = p_base;
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Callable::CallError error;
	base.callp(p_method, pointers.data(), int(pointers.size()), p_ret, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	if (r_base) {
		*r_base = base;
	}
	return p_ret;
}

// The array after an in-place method, and the reports it made.
struct WriteCase {
	PackedByteArray before;
	const char *method;
	std::vector<Variant> args;
	PackedByteArray after;
	std::string report; // empty: none
};

void run_write_cases(const std::vector<WriteCase> &p_cases) {
	for (const WriteCase &c : p_cases) {
		const std::string where = describe(c.before) + "." + c.method + " " + std::to_string(c.args.size());
		ErrorCapture capture;
		PackedByteArray after;
		call_on_bytes(c.before, c.method, c.args, &after);
		EXPECT_EQ(to_std(after), to_std(c.after)) << where;
		EXPECT_EQ(capture.errors(), c.report.empty() ? std::vector<std::string>() : std::vector<std::string>({c.report})) << where;
	}
}

String code_point(char32_t p_char) {
	String s;
	s += p_char;
	return s;
}

struct ByteMethodRow {
	const char *name;
	std::vector<Variant::Type> args;
	std::vector<Variant> defaults;
	Variant::Type ret;
	bool returns = true;
	bool is_const = true;
};

} // namespace

TEST(PackedByteArrayMethodTest, TableMatchesTheScriptInterface) {
	const Variant::Type I = Variant::INT;
	const Variant::Type F = Variant::FLOAT;
	const Variant::Type B = Variant::BOOL;
	const Variant::Type S = Variant::STRING;
	const Variant::Type P = Variant::PACKED_BYTE_ARRAY;
	const std::vector<ByteMethodRow> rows = {
	    {"get", {I}, {}, I},
	    {"set", {I, I}, {}, Variant::NIL, false, false},
	    {"size", {}, {}, I},
	    {"is_empty", {}, {}, B},
	    {"push_back", {I}, {}, B, true, false},
	    {"append", {I}, {}, B, true, false},
	    {"append_array", {P}, {}, Variant::NIL, false, false},
	    {"remove_at", {I}, {}, Variant::NIL, false, false},
	    {"insert", {I, I}, {}, I, true, false},
	    {"fill", {I}, {}, Variant::NIL, false, false},
	    {"resize", {I}, {}, I, true, false},
	    {"clear", {}, {}, Variant::NIL, false, false},
	    {"has", {I}, {}, B},
	    {"reverse", {}, {}, Variant::NIL, false, false},
	    {"slice", {I, I}, {2147483647}, P},
	    {"sort", {}, {}, Variant::NIL, false, false},
	    {"bsearch", {I, B}, {true}, I},
	    {"duplicate", {}, {}, P},
	    {"find", {I, I}, {0}, I},
	    {"rfind", {I, I}, {-1}, I},
	    {"count", {I}, {}, I},
	    {"erase", {I}, {}, B, true, false},
	    {"get_string_from_ascii", {}, {}, S},
	    {"get_string_from_utf8", {}, {}, S},
	    {"get_string_from_utf16", {}, {}, S},
	    {"get_string_from_utf32", {}, {}, S},
	    {"get_string_from_wchar", {}, {}, S},
	    {"get_string_from_multibyte_char", {S}, {String()}, S},
	    {"hex_encode", {}, {}, S},
	    {"compress", {I}, {0}, P},
	    {"decompress", {I, I}, {0}, P},
	    {"decompress_dynamic", {I, I}, {0}, P},
	    {"decode_u8", {I}, {}, I},
	    {"decode_s8", {I}, {}, I},
	    {"decode_u16", {I}, {}, I},
	    {"decode_s16", {I}, {}, I},
	    {"decode_u32", {I}, {}, I},
	    {"decode_s32", {I}, {}, I},
	    {"decode_u64", {I}, {}, I},
	    {"decode_s64", {I}, {}, I},
	    {"decode_half", {I}, {}, F},
	    {"decode_float", {I}, {}, F},
	    {"decode_double", {I}, {}, F},
	    {"has_encoded_var", {I, B}, {false}, B},
	    {"decode_var", {I, B}, {false}, Variant::NIL},
	    {"decode_var_size", {I, B}, {false}, I},
	    {"to_int32_array", {}, {}, Variant::PACKED_INT32_ARRAY},
	    {"to_int64_array", {}, {}, Variant::PACKED_INT64_ARRAY},
	    {"to_float32_array", {}, {}, Variant::PACKED_FLOAT32_ARRAY},
	    {"to_float64_array", {}, {}, Variant::PACKED_FLOAT64_ARRAY},
	    {"to_vector2_array", {}, {}, Variant::PACKED_VECTOR2_ARRAY},
	    {"to_vector3_array", {}, {}, Variant::PACKED_VECTOR3_ARRAY},
	    {"to_vector4_array", {}, {}, Variant::PACKED_VECTOR4_ARRAY},
	    {"to_color_array", {}, {}, Variant::PACKED_COLOR_ARRAY},
	    {"bswap16", {I, I}, {0, -1}, Variant::NIL, false, false},
	    {"bswap32", {I, I}, {0, -1}, Variant::NIL, false, false},
	    {"bswap64", {I, I}, {0, -1}, Variant::NIL, false, false},
	    {"encode_u8", {I, I}, {}, Variant::NIL, false, false},
	    {"encode_s8", {I, I}, {}, Variant::NIL, false, false},
	    {"encode_u16", {I, I}, {}, Variant::NIL, false, false},
	    {"encode_s16", {I, I}, {}, Variant::NIL, false, false},
	    {"encode_u32", {I, I}, {}, Variant::NIL, false, false},
	    {"encode_s32", {I, I}, {}, Variant::NIL, false, false},
	    {"encode_u64", {I, I}, {}, Variant::NIL, false, false},
	    {"encode_s64", {I, I}, {}, Variant::NIL, false, false},
	    {"encode_half", {I, F}, {}, Variant::NIL, false, false},
	    {"encode_float", {I, F}, {}, Variant::NIL, false, false},
	    {"encode_double", {I, F}, {}, Variant::NIL, false, false},
	    {"encode_var", {I, Variant::NIL, B}, {false}, I, true, false},
	};
	const Variant::Type type = Variant::PACKED_BYTE_ARRAY;
	ASSERT_EQ(size_t(builtin_method_names[type].size()), rows.size());
	size_t i = 0;
	for (const StringName &name : builtin_method_names[type]) {
		const ByteMethodRow &row = rows[i++];
		ASSERT_EQ(name, StringName(row.name));
		const BuiltinMethodInfo &info = *builtin_method_info[type].getptr(name);
		EXPECT_EQ(info.is_const, row.is_const) << row.name;
		EXPECT_FALSE(info.is_static || info.is_vararg) << row.name;
		EXPECT_EQ(info.has_return_type, row.returns) << row.name;
		EXPECT_EQ(info.return_type, row.ret) << row.name;
		ASSERT_EQ(info.argument_count, int(row.args.size())) << row.name;
		for (int a = 0; a < info.argument_count; a++) {
			EXPECT_EQ(info.get_argument_type(a), row.args[a]) << row.name << " argument " << a;
		}
		EXPECT_EQ(info.get_argument_type(info.argument_count), Variant::NIL) << row.name;
		EXPECT_EQ(info.get_argument_type(-1), Variant::NIL) << row.name;
		ASSERT_EQ(size_t(info.default_arguments.size()), row.defaults.size()) << row.name;
		for (size_t d = 0; d < row.defaults.size(); d++) {
			EXPECT_TRUE(same_value(info.default_arguments[d], row.defaults[d])) << row.name;
		}
	}
}

TEST(PackedByteArrayMethodTest, OlderNonConstSignaturesAreFoundByTheirHashes) {
	const Variant::Type type = Variant::PACKED_BYTE_ARRAY;
	EXPECT_EQ(Variant::get_builtin_method_hash(type, "duplicate"), 247621236u);
	EXPECT_EQ(Variant::get_builtin_method_hash(type, "bsearch"), 954237325u);
	const Variant::PTRBuiltInMethod current = Variant::get_ptr_builtin_method_with_compatibility(type, "duplicate", 247621236u);
	const Variant::PTRBuiltInMethod older = Variant::get_ptr_builtin_method_with_compatibility(type, "duplicate", 851781288u);
	ASSERT_NE(current, nullptr);
	ASSERT_NE(older, nullptr);
	EXPECT_NE(Variant::get_ptr_builtin_method_with_compatibility(type, "bsearch", 3380005890u), nullptr);
	EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, "duplicate", 1u), nullptr);

	// The older duplicate gives an independent copy, like the current one.
	PackedByteArray source = bytes({1, 2});
	PackedByteArray copy;
	older(&source, nullptr, &copy, 0);
	copy.set(0, 9);
	EXPECT_EQ(to_std(source), to_std(bytes({1, 2})));
}

TEST(PackedByteArrayMethodTest, CommonMethodsFollowTheirIndexRules) {
	const PackedByteArray a = bytes({1, 2, 1});
	run_cases({
	    {a, "get", {2}, int64_t(1)},
	    {a, "get", {-1}, int64_t(0), 1}, // not counted from the end
	    {a, "find", {1}, int64_t(0)},
	    {a, "find", {1, 1}, int64_t(2)},
	    {a, "find", {1, -1}, int64_t(2)},
	    {a, "find", {1, -4}, int64_t(-1)},
	    {a, "find", {1, 3}, int64_t(-1)},
	    {a, "rfind", {1}, int64_t(2)},
	    {a, "rfind", {1, 1}, int64_t(0)},
	    {a, "rfind", {1, -4}, int64_t(-1)},
	    {a, "has", {257}, true}, // the low 8 bits
	    {a, "count", {1}, int64_t(2)},
	    {bytes({1, 2, 2, 3}), "bsearch", {2}, int64_t(1)},
	    {bytes({1, 2, 2, 3}), "bsearch", {2, false}, int64_t(3)},
	    {bytes({1, 2, 2, 3}), "bsearch", {9}, int64_t(4)},
	    {PackedByteArray(), "bsearch", {0}, int64_t(0)},
	    {bytes({1, 2, 3, 4, 5}), "slice", {1}, bytes({2, 3, 4, 5})},
	    {bytes({1, 2, 3, 4, 5}), "slice", {-2}, bytes({4, 5})},
	    {bytes({1, 2, 3, 4, 5}), "slice", {1, -1}, bytes({2, 3, 4})},
	    {bytes({1, 2, 3, 4, 5}), "slice", {-10, 2}, bytes({1, 2})},
	    {bytes({1, 2, 3, 4, 5}), "slice", {3, 1}, PackedByteArray(), 1},
	});
	run_write_cases({
	    {a, "set", {0, 300}, bytes({44, 2, 1}), ""},
	    {a, "set", {3, 9}, a, "Index p_index = 3 is out of bounds (p_instance->size() = 3)."},
	    {bytes({5, 5}), "erase", {5}, bytes({5}), ""},
	    {bytes({3, 1, 2}), "sort", {}, bytes({1, 2, 3}), ""},
	    {a, "insert", {3, 7}, bytes({1, 2, 1, 7}), ""},
	});
}

TEST(PackedByteArrayMethodTest, TextDecodersTakeWholeUnitsAndStopAtZero) {
	const String e_acute = code_point(0xE9);
	struct Case {
		PackedByteArray input;
		const char *method;
		String expected;
		int reports;
	};
	const std::vector<Case> cases = {
	    {bytes({0x48, 0x69, 0x00, 0x21}), "get_string_from_ascii", "Hi", 0},
	    {bytes({0x48, 0x69, 0x00, 0x21}), "get_string_from_utf8", "Hi", 0},
	    {bytes({0xE9}), "get_string_from_ascii", e_acute, 0},
	    {bytes({0xE9}), "get_string_from_utf8", code_point(0xFFFD), 1},
	    {bytes({0xEF, 0xBB, 0xBF, 0x41}), "get_string_from_utf8", "A", 0},
	    {bytes({0x41, 0x00, 0x42, 0x00, 0x43}), "get_string_from_utf16", "AB", 0},
	    {bytes({0x41, 0x00, 0x42, 0x00, 0x43}), "get_string_from_wchar", "AB", 0},
	    {bytes({0xFE, 0xFF, 0x00, 0x41}), "get_string_from_utf16", "A", 0},
	    {bytes({0xFF, 0xFE, 0x41, 0x00}), "get_string_from_utf16", "A", 0},
	    {bytes({0x41}), "get_string_from_utf16", "", 0},
	    {bytes({0x41, 0, 0, 0, 0x42}), "get_string_from_utf32", "A", 0},
	    {bytes({0x41, 0, 0, 0, 0, 0, 0, 0}), "get_string_from_utf32", String("A") + code_point(0xFFFD), 1},
	    {bytes({0x00, 0xFF, 0x10, 0xAB}), "hex_encode", "00ff10ab", 0},
	};
	// Malformed text is reported by the decoders as printed error lines.
	for (const Case &c : cases) {
		PrintLineCapture lines;
		EXPECT_TRUE(same_value(call_on_bytes(c.input, c.method, {}), c.expected)) << c.method << " " << describe(c.input);
		EXPECT_EQ(lines.lines.size(), size_t(c.reports)) << c.method << " " << describe(c.input);
	}
	// Nothing to decode is an empty String at once, even for a bad encoding.
	ErrorCapture capture;
	for (const char *method : {"get_string_from_ascii", "get_string_from_utf8", "get_string_from_utf16", "get_string_from_utf32", "get_string_from_wchar", "hex_encode"}) {
		EXPECT_TRUE(same_value(call_on_bytes(PackedByteArray(), method, {}), String())) << method;
	}
	EXPECT_TRUE(same_value(call_on_bytes(PackedByteArray(), "get_string_from_multibyte_char", {"no such code page"}), String()));
	EXPECT_EQ(capture.count(), 0u);
}

TEST(PackedByteArrayMethodTest, HexEncodeWritesEveryByteValueAndSizesIn64Bits) {
	PackedByteArray all;
	std::string expected;
	for (int b = 0; b < 256; b++) {
		all.push_back(uint8_t(b));
		const char digits[] = "0123456789abcdef";
		expected += digits[b >> 4];
		expected += digits[b & 15];
	}
	EXPECT_EQ(u8(call_on_bytes(all, "hex_encode", {})), expected);
	// 2^30 bytes make 2^31 digits, past a 32-bit count; beyond a String's
	// reach the size is refused rather than wrapped.
	EXPECT_EQ(packed_byte_array_hex_length(int64_t(1) << 30), int64_t(1) << 31);
	EXPECT_EQ(packed_byte_array_hex_length(int64_t(1) << 61), -1);
	EXPECT_EQ(packed_byte_array_hex_length(-1), -1);
}

TEST(PackedByteArrayMethodTest, DecodersReadLittleEndianInsideTheArrayOnly) {
	const PackedByteArray ff4 = bytes({0xFF, 0xFF, 0xFF, 0xFF});
	const PackedByteArray ff8 = bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
	run_cases({
	    {bytes({52, 18}), "decode_u16", {0}, int64_t(4660)},
	    {ff4, "decode_u32", {0}, int64_t(4294967295)},
	    {ff4, "decode_s32", {0}, int64_t(-1)},
	    {ff4, "decode_u16", {2}, int64_t(65535)},
	    {ff4, "decode_s8", {0}, int64_t(-1)},
	    {ff4, "decode_u8", {3}, int64_t(255)},
	    {bytes({0, 128}), "decode_s16", {0}, int64_t(-32768)},
	    {ff8, "decode_u64", {0}, int64_t(-1)},
	    {ff8, "decode_s64", {0}, int64_t(-1)},
	    {bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), "decode_double", {0}, 1.0},
	    {bytes({0, 0, 0x80, 0x3F}), "decode_float", {0}, 1.0},
	    {bytes({52, 18}), "decode_u16", {1}, int64_t(0), 1},
	    {bytes({52, 18}), "decode_u16", {-1}, int64_t(0), 1},
	    {PackedByteArray(), "decode_u8", {0}, int64_t(0), 1},
	    {PackedByteArray(), "decode_double", {0}, 0.0, 1},
	    // Offsets are never cut to 32 bits: 2^32 is not offset 0.
	    {ff4, "decode_u8", {int64_t(1) << 32}, int64_t(0), 1},
	    {ff4, "decode_u32", {int64_t(1) << 32}, int64_t(0), 1},
	    {ff8, "decode_float", {INT64_MAX}, 0.0, 1},
	});
	ErrorCapture capture;
	call_on_bytes(bytes({1}), "decode_u16", {0});
	call_on_bytes(bytes({1}), "decode_u8", {1});
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].function, "func_PackedByteArray_decode_u16");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_offset < 0 || p_offset > (int64_t(size) - 2)\" is true. Returning: 0");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true. Returning: 0");
}

TEST(PackedByteArrayMethodTest, EncodedVariantsAreWrittenOverExistingBytesAndReadBack) {
	// Too small: the array never grows, nothing is written, nothing reported.
	{
		ErrorCapture capture;
		PackedByteArray after;
		EXPECT_EQ(call_on_bytes(bytes({9, 9, 9, 9}), "encode_var", {0, Variant(7)}, &after), Variant(int64_t(-1)));
		EXPECT_EQ(to_std(after), to_std(bytes({9, 9, 9, 9})));
		EXPECT_EQ(capture.count(), 0u);
	}
	PackedByteArray buffer;
	buffer.resize(32);
	memset(buffer.ptrw(), 0xEE, 32);
	const Variant value = Array({ Variant("text"), Variant(2.5) });
	const Variant length = call_on_bytes(buffer, "encode_var", {4, value}, &buffer);
	ASSERT_EQ(length.get_type(), Variant::INT);
	ASSERT_GT(int64_t(length), 0);
	ASSERT_LE(int64_t(length), 28);
	EXPECT_EQ(buffer[0], 0xEE); // bytes before the offset untouched
	EXPECT_EQ(call_on_bytes(buffer, "decode_var_size", {4}), length);
	EXPECT_EQ(call_on_bytes(buffer, "has_encoded_var", {4}), Variant(true));
	EXPECT_TRUE(call_on_bytes(buffer, "decode_var", {4}).hash_compare(value, 0, true));
	// Past the end, and offsets that must not wrap to 32 bits: the
	// decoder's own refusal.
	for (int64_t offset : {int64_t(30), int64_t(1) << 32, INT64_MAX}) {
		ErrorCapture capture;
		EXPECT_EQ(call_on_bytes(buffer, "has_encoded_var", {offset}), Variant(false)) << offset;
		EXPECT_EQ(call_on_bytes(buffer, "decode_var", {offset}), Variant()) << offset;
		EXPECT_EQ(call_on_bytes(buffer, "decode_var_size", {offset}), Variant(int64_t(0))) << offset;
		EXPECT_EQ(capture.count(), 3u) << offset;
		EXPECT_EQ(call_on_bytes(buffer, "encode_var", {offset, value}), Variant(int64_t(-1))) << offset;
	}
	// Negative offsets, each with its own neutral value.
	ErrorCapture capture;
	EXPECT_EQ(call_on_bytes(buffer, "has_encoded_var", {-1}), Variant(false));
	EXPECT_EQ(call_on_bytes(buffer, "decode_var", {-1}), Variant());
	EXPECT_EQ(call_on_bytes(buffer, "decode_var_size", {-1}), Variant(int64_t(0)));
	EXPECT_EQ(call_on_bytes(buffer, "encode_var", {-1, value}), Variant(int64_t(-1)));
	ASSERT_EQ(capture.count(), 4u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_offset < 0\" is true. Returning: false");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_offset < 0\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports[2].error, "Condition \"p_offset < 0\" is true. Returning: 0");
	EXPECT_EQ(capture.reports[3].error, "Condition \"p_offset < 0\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[3].function, "func_PackedByteArray_encode_var");
}

TEST(PackedByteArrayMethodTest, HalfFloatsDecodeExactlyAndEncodeByTruncation) {
	struct Decode {
		uint8_t lo, hi;
		double value;
	};
	const double inf = std::numeric_limits<double>::infinity();
	for (const Decode &d : std::vector<Decode>{
	         {0x00, 0x3C, 1.0},
	         {0x00, 0xBC, -1.0},
	         {0x00, 0x7C, inf},
	         {0x00, 0xFC, -inf},
	         {0x01, 0x00, 5.960464477539063e-08},
	         {0x00, 0x04, std::ldexp(1.0, -14)},
	         {0xFF, 0x03, std::ldexp(1023.0, -24)},
	         {0xFF, 0x7B, 65504.0},
	     }) {
		EXPECT_EQ(double(call_on_bytes(bytes({d.lo, d.hi}), "decode_half", {0})), d.value) << int(d.hi) << " " << int(d.lo);
	}
	const double negative_zero = double(call_on_bytes(bytes({0x00, 0x80}), "decode_half", {0}));
	EXPECT_TRUE(negative_zero == 0.0 && std::signbit(negative_zero));
	EXPECT_TRUE(std::isnan(double(call_on_bytes(bytes({0xFF, 0x7F}), "decode_half", {0}))));

	struct Encode {
		double value;
		uint8_t lo, hi;
	};
	for (const Encode &e : std::vector<Encode>{
	         {1.0, 0x00, 0x3C},
	         {-1.0, 0x00, 0xBC},
	         {65535.0, 0xFF, 0x7B},
	         {65519.0, 0xFF, 0x7B},
	         {70000.0, 0x00, 0x7C},
	         {-inf, 0x00, 0xFC},
	         {std::nan(""), 0xFF, 0x7F},
	         {0.00001, 0x00, 0x00},
	         {-0.00001, 0x00, 0x00},
	         {-0.0, 0x00, 0x00},
	         {1.0009765625, 0x01, 0x3C},
	         {1.00048828125, 0x00, 0x3C},
	         {std::ldexp(1.0, -14), 0x00, 0x04},
	     }) {
		PackedByteArray after;
		call_on_bytes(bytes({9, 9}), "encode_half", {0, e.value}, &after);
		EXPECT_EQ(to_std(after), to_std(bytes({e.lo, e.hi}))) << e.value;
	}
	// Every finite half from 2^-14 up survives the round trip unchanged.
	for (uint32_t h = 0x0400; h < 0x7C00; h++) {
		const float f = Math::half_to_float(uint16_t(h));
		ASSERT_EQ(Math::float_to_half(f), h);
		ASSERT_EQ(Math::float_to_half(-f), h | 0x8000u);
	}
}

TEST(PackedByteArrayMethodTest, EncodersStoreLowBitsInPlaceWithinBounds) {
	const PackedByteArray zero4 = bytes({0, 0, 0, 0});
	run_write_cases({
	    {bytes({0}), "encode_u8", {0, 300}, bytes({44}), ""},
	    {bytes({0}), "encode_s8", {0, -1}, bytes({255}), ""},
	    {bytes({0}), "encode_u8", {0, -1}, bytes({255}), ""},
	    {zero4, "encode_u32", {0, 305419896}, bytes({120, 86, 52, 18}), ""},
	    {zero4, "encode_s16", {2, -2}, bytes({0, 0, 0xFE, 0xFF}), ""},
	    {zero4, "encode_float", {0, 1.0}, bytes({0, 0, 0x80, 0x3F}), ""},
	    {bytes({0, 0, 0, 0, 0, 0, 0, 0}), "encode_s64", {0, -2}, bytes({0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), ""},
	    {bytes({0, 0}), "encode_u16", {1, 1}, bytes({0, 0}), "Condition \"p_offset < 0 || p_offset > int64_t(size) - 2\" is true."},
	    {PackedByteArray(), "encode_u8", {0, 1}, PackedByteArray(), "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true."},
	    {zero4, "encode_double", {0, 1.0}, zero4, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 8\" is true."},
	    {zero4, "encode_u8", {int64_t(1) << 32, 1}, zero4, "Condition \"p_offset < 0 || p_offset > int64_t(size) - 1\" is true."},
	});
	// Round trips through the Variant float and the sign of narrow ints.
	PackedByteArray after;
	call_on_bytes(zero4, "encode_float", {0, 0.1}, &after);
	EXPECT_EQ(double(call_on_bytes(after, "decode_float", {0})), double(0.1f));
	call_on_bytes(zero4, "encode_s8", {0, 200}, &after);
	EXPECT_EQ(int64_t(call_on_bytes(after, "decode_s8", {0})), -56);
}

TEST(PackedByteArrayMethodTest, InPlaceWritersKeepTheResultAndCopyOnlySharedStorage) {
	// Their general call leaves the caller's result Variant alone.
	for (const char *method : {"encode_u8", "bswap16", "set"}) {
		const Variant ret = call_on_bytes(bytes({1, 2}), method, {0, 0}, nullptr, String("kept"));
		EXPECT_TRUE(same_value(ret, String("kept"))) << method;
	}
	// A Vector sharing the storage keeps its bytes; the Variant sees the write.
	Variant holder = bytes({1, 2, 3, 4});
	const PackedByteArray taken = holder;
	const Variant shared_holder = holder;
	const Variant offset = 0;
	const Variant value = 0x01020304;
	const Variant *args[] = {&offset, &value};
	Variant ret;
	Callable::CallError error;
	holder.callp("encode_u32", args, 2, ret, error);
	EXPECT_EQ(to_std(taken), to_std(bytes({1, 2, 3, 4})));
	EXPECT_EQ(to_std(PackedByteArray(holder)), to_std(bytes({4, 3, 2, 1})));
	holder.callp("bswap32", args, 1, ret, error);
	EXPECT_EQ(to_std(PackedByteArray(shared_holder)), to_std(bytes({1, 2, 3, 4})));
	EXPECT_EQ(to_std(taken), to_std(bytes({1, 2, 3, 4})));
}

TEST(PackedByteArrayMethodTest, ByteSwapsReverseWholeUnitsOnly) {
	const PackedByteArray five = bytes({1, 2, 3, 4, 5});
	const PackedByteArray eight = bytes({1, 2, 3, 4, 5, 6, 7, 8});
	run_write_cases({
	    {five, "bswap16", {}, bytes({2, 1, 4, 3, 5}), ""},
	    {five, "bswap32", {}, bytes({4, 3, 2, 1, 5}), ""},
	    {five, "bswap16", {1}, bytes({1, 3, 2, 5, 4}), ""},
	    {eight, "bswap32", {}, bytes({4, 3, 2, 1, 8, 7, 6, 5}), ""},
	    {eight, "bswap64", {}, bytes({8, 7, 6, 5, 4, 3, 2, 1}), ""},
	    {eight, "bswap16", {2, 1}, bytes({1, 2, 4, 3, 5, 6, 7, 8}), ""},
	    {five, "bswap16", {0, 3}, five, "Condition \"p_count > floor((sz - p_offset) / 2)\" is true."},
	    {bytes({1, 2, 3, 4}), "bswap32", {0, 2}, bytes({1, 2, 3, 4}), "Condition \"p_count > floor((sz - p_offset) / 4)\" is true."},
	    {bytes({1, 2, 3, 4, 5, 6, 7}), "bswap64", {}, bytes({1, 2, 3, 4, 5, 6, 7}), "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 8\" is true."},
	    {five, "bswap16", {-1}, five, "Condition \"p_offset < 0 || p_offset > int64_t(sz) - 2\" is true."},
	    {five, "bswap16", {100, 0}, five, ""},
	    {PackedByteArray(), "bswap32", {}, PackedByteArray(), ""},
	});
}

TEST(PackedByteArrayMethodTest, ReinterpretationCopiesWholeElements) {
	const PackedByteArray one_minus_one = bytes({1, 0, 0, 0, 255, 255, 255, 255});
	const PackedByteArray float_one = bytes({0, 0, 0x80, 0x3F});
	PackedByteArray four_ones;
	for (int i = 0; i < 4; i++) {
		four_ones.append_array(float_one);
	}
	PackedByteArray twenty_four;
	twenty_four.resize(24);
	run_cases({
	    {one_minus_one, "to_int32_array", {}, PackedInt32Array({1, -1})},
	    {one_minus_one, "to_int64_array", {}, PackedInt64Array({-4294967295LL})},
	    {float_one, "to_float32_array", {}, PackedFloat32Array({1.0f})},
	    {bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F}), "to_float64_array", {}, PackedFloat64Array({1.0})},
	    {bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0}), "to_vector2_array", {}, PackedVector2Array({Vector2(1, 0)})},
	    {twenty_four, "to_vector3_array", {}, PackedVector3Array({Vector3(), Vector3()})},
	    {four_ones, "to_vector4_array", {}, PackedVector4Array({Vector4(1, 1, 1, 1)})},
	    {four_ones, "to_color_array", {}, PackedColorArray({Color(1, 1, 1, 1)})},
	    {PackedByteArray(), "to_color_array", {}, PackedColorArray()},
	});
	struct Refusal {
		PackedByteArray input;
		const char *method;
		const char *function;
		const char *error;
		const char *message;
	};
	PackedByteArray six;
	six.resize(6);
	PackedByteArray sixteen;
	sixteen.resize(16);
	for (const Refusal &r : std::vector<Refusal>{
	         {six, "to_int32_array", "func_PackedByteArray_decode_s32_array", "Condition \"size % sizeof(int32_t)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 4 (size of 32-bit integer) to convert to PackedInt32Array."},
	         {six, "to_float64_array", "func_PackedByteArray_decode_double_array", "Condition \"size % sizeof(double)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 8 (size of 64-bit double) to convert to PackedFloat64Array."},
	         {sixteen, "to_vector3_array", "func_PackedByteArray_decode_vector3_array", "Condition \"size % sizeof(Vector3)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 12 (size of Vector3) to convert to PackedVector3Array."},
	         {six, "to_color_array", "func_PackedByteArray_decode_color_array", "Condition \"size % sizeof(Color)\" is true. Returning: dest", "PackedByteArray size must be a multiple of 16 (size of Color variant) to convert to PackedColorArray."},
	     }) {
		ErrorCapture capture;
		const Variant result = call_on_bytes(r.input, r.method, {});
		EXPECT_TRUE(same_value(result, Variant::default_of(builtin_method_info[Variant::PACKED_BYTE_ARRAY].getptr(r.method)->return_type))) << r.method;
		ASSERT_EQ(capture.count(), 1u) << r.method;
		EXPECT_EQ(capture.reports[0].function, r.function);
		EXPECT_EQ(capture.reports[0].error, r.error);
		EXPECT_EQ(capture.reports[0].message, r.message);
	}
}

TEST(PackedByteArrayMethodTest, CompressionRoundTripsThroughTheScriptMethods) {
	PackedByteArray text;
	for (int i = 0; i < 3000; i++) {
		text.push_back(uint8_t("abcabd"[i % 6]));
	}
	for (int mode = Compression::MODE_FASTLZ; mode <= Compression::MODE_GZIP; mode++) {
		ErrorCapture capture;
		const PackedByteArray packed = call_on_bytes(text, "compress", {mode});
		EXPECT_GT(packed.size(), 0) << mode;
		EXPECT_LT(packed.size(), text.size()) << mode;
		EXPECT_TRUE(same_value(call_on_bytes(packed, "decompress", {text.size(), mode}), text)) << mode;
		EXPECT_EQ(capture.count(), 0u) << mode;
	}
	// The default mode is FastLZ; short sources come back padded to 16.
	const PackedByteArray five = bytes({1, 2, 3, 4, 5});
	const PackedByteArray packed = call_on_bytes(five, "compress", {});
	EXPECT_EQ(PackedByteArray(call_on_bytes(packed, "decompress", {100})).size(), 16);
	EXPECT_TRUE(same_value(call_on_bytes(packed, "decompress", {5}), five));

	// Deflate and GZip streams of unknown size.
	const PackedByteArray deflate = call_on_bytes(text, "compress", {1});
	EXPECT_TRUE(same_value(call_on_bytes(deflate, "decompress_dynamic", {-1, 1}), text));
	EXPECT_TRUE(same_value(call_on_bytes(deflate, "decompress_dynamic", {text.size(), 1}), text));
	ErrorCapture capture;
	EXPECT_TRUE(same_value(call_on_bytes(deflate, "decompress_dynamic", {text.size() - 1, 1}), PackedByteArray()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Decompression failed.");
}

TEST(PackedByteArrayMethodTest, CompressionRefusalsReportAndGiveNothing) {
	struct Case {
		PackedByteArray input;
		const char *method;
		std::vector<Variant> args;
		std::vector<std::string> messages;
	};
	const PackedByteArray some = bytes({1, 2, 3});
	for (const Case &c : std::vector<Case>{
	         {PackedByteArray(), "compress", {}, {}},
	         {PackedByteArray(), "decompress", {0}, {"Decompression buffer size must be greater than zero."}},
	         {PackedByteArray(), "decompress", {10}, {"Compressed buffer size must be greater than zero."}},
	         {some, "decompress", {-5}, {"Decompression buffer size must be greater than zero."}},
	         // The bound is refused, so no output is sized and the service is
	         // never asked to write into missing storage.
	         {some, "compress", {4}, {"Only brotli decompression is supported."}},
	         {some, "compress", {7}, {""}},
	         // Sizes the mode cannot decode into are refused before a buffer of
	         // that size is made (a terabyte here).
	         {some, "decompress", {int64_t(1) << 40}, {"Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."}},
	         {some, "decompress", {int64_t(1) << 40, 7}, {""}},
	         // The default FastLZ mode cannot grow its output: two reports.
	         {some, "decompress_dynamic", {-1}, {"", "Decompression failed."}},
	         {PackedByteArray(), "decompress_dynamic", {-1, 1}, {"", "Decompression failed."}},
	     }) {
		ErrorCapture capture;
		EXPECT_TRUE(same_value(call_on_bytes(c.input, c.method, c.args), PackedByteArray())) << c.method;
		std::vector<std::string> messages;
		for (const ErrorReport &r : capture.reports) {
			messages.push_back(r.message);
		}
		EXPECT_EQ(messages, c.messages) << c.method;
	}
}

TEST(PackedByteArrayMethodTest, CallFormsAgree) {
	const PackedByteArray data = bytes({0x00, 0x3C, 0xFF, 0x7F, 1, 2, 3, 4});
	check_direct_forms<PackedByteArray, int64_t>(data, "decode_u32", Variant(0), int64_t(2));
	check_direct_forms<PackedByteArray, double>(data, "decode_half", Variant(0.0), int64_t(0));
	check_direct_forms<PackedByteArray, String>(data, "hex_encode", Variant(String()));
	check_direct_forms<PackedByteArray, PackedInt32Array>(data, "to_int32_array", Variant(PackedInt32Array()));
	check_direct_forms<PackedByteArray, PackedByteArray>(data, "slice", Variant(PackedByteArray()), int64_t(1), int64_t(3));
}

} // namespace test_packed_byte_array
