#include "core/string/ustring.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

std::string number_text(const String &p_str) {
	return p_str.utf8().get_data();
}

String from_utf8(const char *p_text) {
	return String::utf8(p_text);
}

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

const char *const TOO_LARGE = "too large.";
const char *const TOO_SMALL = "too small.";

std::string cannot_represent(const std::string &p_text, const char *p_which) {
	return "Cannot represent " + p_text + " as a 64-bit signed integer, since the value is " + p_which;
}

} // namespace

// --- Writing numbers ---------------------------------------------------------

TEST(StringNumbersTest, NumFormatsWithAutomaticOrFixedDecimals) {
	struct Case {
		double value;
		int decimals;
		const char *expected;
	} cases[] = {
		{ 3.14159, 2, "3.14" },
		{ 5.0, -1, "5.0" },
		{ 5.0, 0, "5" },
		{ 0.1, -1, "0.1" },
		{ 1e-20, -1, "0.0" },
		{ 123.456, -1, "123.456" },
		{ 1e20, -1, "100000000000000000000.0" },
		{ -2.5, -1, "-2.5" },
		{ 2.0, 3, "2.0" },
		{ 100.0, 0, "100" }, // no point: zeros of the integer stay
		{ 0.125, 40, "0.125" }, // decimals above 32 are taken as 32
		{ 1.0 / 3.0, 40, "0.33333333333333331482961625624739" },
		{ 1e14 + 0.25, -1, "100000000000000" }, // no decimals left: no point
		{ 1234567.891, -1, "1234567.891" },
		{ NaN, -1, "nan" },
		{ INF, 3, "inf" },
		{ -INF, -1, "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(number_text(String::num(c.value, c.decimals)), c.expected) << c.value << " decimals " << c.decimals;
	}
}

TEST(StringNumbersTest, NumHoldsTheWidestValuesAtThirtyTwoDecimals) {
	// 309 integral digits and 32 decimals: more than a 325-byte buffer holds.
	char expected[512];
	for (double v : { DBL_MAX, -DBL_MAX, 1e308 }) {
		snprintf(expected, sizeof(expected), "%.32f", v);
		std::string text = expected;
		text.erase(text.find_last_not_of('0') + 1);
		text += '0'; // one zero stays after the point
		const std::string got = number_text(String::num(v, 32));
		EXPECT_EQ(got, text);
		EXPECT_EQ(got.size(), (v < 0 ? 1u : 0u) + 309u + 2u);
	}
}

TEST(StringNumbersTest, NumInt64WritesEveryBase) {
	struct Case {
		int64_t value;
		int base;
		bool capitalize;
		const char *expected;
	} cases[] = {
		{ -255, 16, false, "-ff" },
		{ -255, 16, true, "-FF" },
		{ 0, 10, false, "0" },
		{ 0, 2, false, "0" },
		{ INT64_MIN, 10, false, "-9223372036854775808" },
		{ INT64_MIN, 16, false, "-8000000000000000" },
		{ INT64_MAX, 36, false, "1y2p0ij32e8e7" },
		{ INT64_MAX, 36, true, "1Y2P0IJ32E8E7" },
		{ 5, 2, false, "101" },
		{ -10, 10, false, "-10" },
		{ 35, 36, false, "z" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(number_text(String::num_int64(c.value, c.base, c.capitalize)), c.expected) << c.value << " base " << c.base;
	}
	EXPECT_EQ(number_text(String::itos(-42)), "-42");
	EXPECT_EQ(number_text(String::num_uint64(UINT64_MAX)), "18446744073709551615");
	EXPECT_EQ(number_text(String::num_uint64(UINT64_MAX, 16, true)), "FFFFFFFFFFFFFFFF");
	EXPECT_EQ(number_text(String::num_uint64(0, 2)), "0");
}

TEST(StringNumbersTest, BadBaseIsReportedAndGivesEmpty) {
	ErrorCapture capture;
	EXPECT_TRUE(String::num_int64(10, 1).is_empty());
	EXPECT_TRUE(String::num_uint64(10, 37).is_empty());
	ASSERT_EQ(capture.reports.size(), 2u);
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.error, "Condition \"base < 2 || base > 36\" is true. Returning: \"\"");
	}
	EXPECT_EQ(capture.reports[0].message, "Cannot convert to base 1, since the value is less than 2.");
	EXPECT_EQ(capture.reports[1].message, "Cannot convert to base 37, since the value is greater than 36.");
}

TEST(StringNumbersTest, NumRealWritesIntegralValuesAsIntegers) {
	struct Case {
		double value;
		bool trailing;
		const char *expected;
	} cases[] = {
		{ 3.0, true, "3.0" },
		{ 3.0, false, "3" },
		{ 2.5, true, "2.5" },
		{ -7.0, true, "-7.0" },
		{ 9223372036854775808.0, true, "9223372036854775808.0" }, // just outside int64: "%lf"
		{ -9223372036854775808.0, false, "-9223372036854775808" },
		{ 0.1, true, "0.1" },
		{ 1234.5678, true, "1234.5678" },
		{ NaN, true, "nan" },
		{ -INF, true, "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(number_text(String::num_real(c.value, c.trailing)), c.expected) << c.value;
	}
	struct FloatCase {
		float value;
		bool trailing;
		const char *expected;
	} float_cases[] = {
		{ 3.0f, true, "3.0" },
		{ 3.0f, false, "3" },
		{ 0.1f, true, "0.1" }, // six decimals hide the float's error
		{ 123.456f, true, "123.456" },
		{ 16777216.0f, true, "16777216.0" },
	};
	for (const FloatCase &c : float_cases) {
		EXPECT_EQ(number_text(String::num_real(c.value, c.trailing)), c.expected) << c.value;
	}
}

TEST(StringNumbersTest, NumScientificLaysOutByDecimalPoint) {
	struct Case {
		double value;
		const char *expected;
	} cases[] = {
		{ 0.1, "0.1" },
		{ 1e15, "1e+15" },
		{ 1e14, "100000000000000" },
		{ 123456789012345.0, "123456789012345" },
		{ 123456789012345.6, "123456789012345.6" },
		{ 1234567890123456.0, "1.234567890123456e+15" },
		{ 1.23e5, "123000" },
		{ 12.5, "12.5" },
		{ 0.001, "0.001" },
		{ 0.0001, "0.0001" },
		{ 0.00001, "1e-05" },
		{ 1.5e-7, "1.5e-07" },
		{ 1.5e300, "1.5e+300" },
		{ 1e100, "1e+100" },
		{ 1e-100, "1e-100" },
		{ DBL_MAX, "1.7976931348623157e+308" },
		{ 5e-324, "5e-324" },
		{ DBL_MIN, "2.2250738585072014e-308" },
		{ -0.0, "-0" },
		{ 0.0, "0" },
		{ -2.5, "-2.5" },
		{ NaN, "nan" },
		{ INF, "inf" },
		{ -INF, "-inf" },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(number_text(String::num_scientific(c.value)), c.expected) << c.expected;
	}
	struct FloatCase {
		float value;
		const char *expected;
	} float_cases[] = {
		{ 0.1f, "0.1" },
		{ 1e10f, "10000000000" },
		{ FLT_MAX, "3.4028235e+38" },
		{ std::numeric_limits<float>::denorm_min(), "1e-45" },
		{ FLT_MIN, "1.1754944e-38" },
		{ 16777216.0f, "16777216" },
		{ -0.0f, "-0" },
		{ 1.5e-7f, "1.5e-07" },
	};
	for (const FloatCase &c : float_cases) {
		EXPECT_EQ(number_text(String::num_scientific(c.value)), c.expected) << c.expected;
	}
}

// Digit count of the shortest read-back text (the mantissa of to_chars).
template <typename T>
int shortest_digits(T p_value) {
	char buf[64];
	const auto res = std::to_chars(buf, buf + sizeof(buf), p_value, std::chars_format::scientific);
	int count = 0;
	for (const char *p = buf; p < res.ptr && *p != 'e'; p++) {
		count += *p >= '0' && *p <= '9';
	}
	return count;
}

int text_digits(const std::string &p_text) {
	// Digits of the significand, without the zeros that only place the point.
	std::string mantissa = p_text.substr(0, p_text.find('e'));
	std::string digits;
	for (char c : mantissa) {
		if (c >= '0' && c <= '9') {
			digits += c;
		}
	}
	const size_t first = digits.find_first_not_of('0');
	const size_t last = digits.find_last_not_of('0');
	return first == std::string::npos ? 0 : int(last - first + 1);
}

TEST(StringNumbersTest, NumScientificReadsBackToTheSameValue) {
	std::mt19937_64 rng(20241216);
	int longer = 0;
	constexpr int COUNT = 100000;
	for (int i = 0; i < COUNT; i++) {
		const double v = std::bit_cast<double>(rng());
		if (!std::isfinite(v)) {
			continue;
		}
		const std::string text = number_text(String::num_scientific(v));
		ASSERT_EQ(strtod(text.c_str(), nullptr), v) << text;
		const int got = text_digits(text);
		const int shortest = shortest_digits(v);
		ASSERT_GE(got, v == 0 ? 0 : shortest) << text;
		longer += got > shortest;
	}
	// Grisu2 misses the shortest form only rarely.
	EXPECT_LT(longer, COUNT / 100);

	int float_longer = 0;
	for (int i = 0; i < COUNT; i++) {
		const float v = std::bit_cast<float>(uint32_t(rng()));
		if (!std::isfinite(v)) {
			continue;
		}
		const std::string text = number_text(String::num_scientific(v));
		ASSERT_EQ(strtof(text.c_str(), nullptr), v) << text;
		const int got = text_digits(text);
		ASSERT_GE(got, v == 0 ? 0 : shortest_digits(v)) << text;
		float_longer += got > shortest_digits(v);
	}
	EXPECT_LT(float_longer, COUNT / 100);
}

TEST(StringNumbersTest, NumCharactersCountsSign) {
	const std::pair<int64_t, int> cases[] = {
		{ 0, 1 }, { 9, 1 }, { 10, 2 }, { -1, 2 }, { -10, 3 }, { 999999, 6 }, { INT64_MAX, 19 }, { INT64_MIN, 20 }
	};
	for (const auto &[value, chars] : cases) {
		EXPECT_EQ(String::num_characters(value), chars) << value;
		EXPECT_EQ(String::num_characters(value), String::itos(value).length());
	}
}

// --- Reading integers ----------------------------------------------------------

TEST(StringNumbersTest, ToIntSkipsNonDigitsBeforeThePoint) {
	struct Case {
		const char *text;
		int64_t expected;
	} cases[] = {
		{ "", 0 },
		{ "12.9", 12 },
		{ ".5", 0 },
		{ "x-7", -7 },
		{ "-0-5", 5 },
		{ "1 2", 12 },
		{ "1a2", 12 },
		{ "--5", 5 },
		{ "5-", 5 },
		{ "abc", 0 },
		{ "9223372036854775807", INT64_MAX },
		{ "-9223372036854775808", INT64_MIN },
		{ "+42", 42 },
		{ "0000000000000000000000000012", 12 },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).to_int(), c.expected) << c.text;
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringNumbersTest, ToIntOverflowIsReportedAndClamped) {
	struct Case {
		const char *text;
		int64_t expected;
		const char *which;
	} cases[] = {
		{ "9223372036854775808", INT64_MAX, TOO_LARGE },
		{ "-9223372036854775809", INT64_MIN, TOO_SMALL },
		{ "99999999999999999999.5", INT64_MAX, TOO_LARGE },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(String(c.text).to_int(), c.expected) << c.text;
		ASSERT_EQ(capture.reports.size(), 1u) << c.text;
		EXPECT_EQ(capture.reports[0].function, "_to_int");
		EXPECT_EQ(capture.reports[0].error, "Condition \"overflow\" is true. Returning: positive ? 9223372036854775807LL : (-9223372036854775807LL - 1)");
		EXPECT_EQ(capture.reports[0].message, cannot_represent(c.text, c.which));
	}
}

TEST(StringNumbersTest, SpanToIntStopsAtTheFirstNonDigit) {
	struct Case {
		const char32_t *text;
		int64_t len;
		bool clamp;
		int64_t expected;
	} cases[] = {
		{ U"  -42abc", -1, false, -42 },
		{ U"abc", -1, false, 0 },
		{ U"", -1, false, 0 },
		{ U"12", 0, false, 0 },
		{ U"+-5", -1, false, 0 },
		{ U"12ab3", -1, false, 12 },
		{ U"x+7", -1, false, 7 },
		{ U"12345", 3, false, 123 },
		{ U"ab12", 3, false, 1 },
		{ U"99999999999999999999", -1, true, INT64_MAX },
		{ U"-99999999999999999999", -1, true, INT64_MIN },
		{ U"-9223372036854775808", -1, false, INT64_MIN },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(String::to_int(c.text, c.len, c.clamp), c.expected) << String(c.text).utf8().get_data();
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringNumbersTest, SpanToIntReportsOverflowWithTheSpanText) {
	ErrorCapture capture;
	EXPECT_EQ(String::to_int(U"99999999999999999999,5", 20), INT64_MAX);
	EXPECT_EQ(String::to_int(U"x-99999999999999999999", -1), INT64_MIN);
	ASSERT_EQ(capture.reports.size(), 2u);
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.error, "Method/function failed. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1)");
	}
	EXPECT_EQ(capture.reports[0].message, cannot_represent("99999999999999999999", TOO_LARGE));
	EXPECT_EQ(capture.reports[1].message, cannot_represent("x-99999999999999999999", TOO_SMALL));
}

TEST(StringNumbersTest, HexAndBinaryToInt) {
	struct Case {
		const char *text;
		bool hex;
		int64_t expected;
	} cases[] = {
		{ "0xFF", true, 255 },
		{ "0Xff", true, 255 },
		{ "-0x10", true, -16 },
		{ "ff", true, 255 },
		{ "", true, 0 },
		{ "-", true, 0 },
		{ "-0x", true, 0 },
		{ "7fffffffffffffff", true, INT64_MAX },
		{ "-0x8000000000000000", true, INT64_MIN },
		{ "0b101", false, 5 },
		{ "0B11", false, 3 },
		{ "-0b1", false, -1 },
		{ "101", false, 5 },
		{ "102", false, 0 },
		{ "0x1", false, 0 },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		const String s(c.text);
		EXPECT_EQ(c.hex ? s.hex_to_int() : s.bin_to_int(), c.expected) << c.text;
	}
	const std::string min_bits = "-0b1" + std::string(63, '0');
	EXPECT_EQ(String(min_bits.c_str()).bin_to_int(), INT64_MIN);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(StringNumbersTest, HexToIntReportsBadCharactersAndOverflow) {
	ErrorCapture capture;
	EXPECT_EQ(String("0xG").hex_to_int(), 0);
	EXPECT_EQ(String("0x").hex_to_int(), 0); // too short for the prefix: 'x' is a bad digit
	EXPECT_EQ(from_utf8("1\xc3\xa9").hex_to_int(), 0);
	EXPECT_EQ(String("0x8000000000000000").hex_to_int(), INT64_MAX);
	EXPECT_EQ(String("-0x8000000000000001").hex_to_int(), INT64_MIN);
	EXPECT_EQ(String(("1" + std::string(63, '0')).c_str()).bin_to_int(), INT64_MAX);
	ASSERT_EQ(capture.reports.size(), 6u);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(capture.reports[i].error, "Method/function failed. Returning: 0");
	}
	EXPECT_EQ(capture.reports[0].message, "Invalid hexadecimal notation character \"G\" (U+0047) in string \"0xG\".");
	EXPECT_EQ(capture.reports[1].message, "Invalid hexadecimal notation character \"x\" (U+0078) in string \"0x\".");
	EXPECT_EQ(capture.reports[2].message, "Invalid hexadecimal notation character \"\xc3\xa9\" (U+00E9) in string \"1\xc3\xa9\".");
	const char *overflow = "Condition \"overflow\" is true. Returning: sign == 1 ? 9223372036854775807LL : (-9223372036854775807LL - 1)";
	EXPECT_EQ(capture.reports[3].error, overflow);
	EXPECT_EQ(capture.reports[3].message, cannot_represent("0x8000000000000000", TOO_LARGE));
	EXPECT_EQ(capture.reports[4].message, cannot_represent("-0x8000000000000001", TOO_SMALL));
	EXPECT_EQ(capture.reports[5].error, overflow);
}

// --- Reading reals ---------------------------------------------------------------

TEST(StringNumbersTest, ToFloatParsesLeadingNumber) {
	struct Case {
		const char *text;
		double expected;
	} cases[] = {
		{ "", 0.0 },
		{ " 1.5e3", 1500.0 },
		{ "1e", 1.0 },
		{ "1e+", 1.0 },
		{ "-.5", -0.5 },
		{ "+2", 2.0 },
		{ "abc", 0.0 },
		{ "inf", 0.0 },
		{ "0x10", 0.0 },
		{ "\t\n 7", 7.0 },
		{ "\r7", 0.0 }, // only tab, line feed and space are skipped
		{ "1.2.3", 1.2 },
		{ "2E-2", 0.02 },
		{ "123456789012345678", 123456789012345678.0 },
		{ "0.1", 0.1 },
		{ "3.14159", 3.14159 },
		{ "-0", -0.0 },
		{ "12.5xyz", 12.5 },
		{ "1e-400", 0.0 },
	};
	for (const Case &c : cases) {
		const double got = String(c.text).to_float();
		EXPECT_EQ(got, c.expected) << c.text;
		EXPECT_EQ(std::signbit(got), std::signbit(c.expected)) << c.text;
	}
}

TEST(StringNumbersTest, ToFloatLeadingZerosDoNotUseUpDigits) {
	EXPECT_EQ(String("0.0000000000000000001").to_float(), 1e-19);
	EXPECT_EQ(String("-000000000000000000000000123.5").to_float(), -123.5);
	EXPECT_DOUBLE_EQ(String("0.000000000000000000012345678901234567").to_float(), 1.2345678901234567e-20);
	// Digits after the eighteenth only move the decimal exponent.
	EXPECT_EQ(String("1234567890123456789999").to_float(), 123456789012345678.0 * 1e4);
}

TEST(StringNumbersTest, ToFloatLimitsTheExponent) {
	ErrorCapture capture;
	EXPECT_EQ(String("1e600").to_float(), INF);
	EXPECT_EQ(String("-1e600").to_float(), -INF);
	EXPECT_EQ(String("1e-99999999999999999999999").to_float(), 0.0);
	// A zero mantissa stays zero however large the exponent.
	const double zero = String("0e999").to_float();
	EXPECT_EQ(zero, 0.0);
	EXPECT_FALSE(std::isnan(zero));
	ASSERT_EQ(capture.reports.size(), 4u);
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.error, "Exponent too high");
		EXPECT_EQ(r.type, ERR_HANDLER_WARNING);
	}
	EXPECT_EQ(String("1e511").to_float(), INF);
	EXPECT_EQ(String("1e-300").to_float(), 1e-300);
	EXPECT_EQ(capture.reports.size(), 4u);
}

TEST(StringNumbersTest, StrtodReportsWhereReadingStopped) {
	struct Case {
		const char *text;
		int end; // offset of the end position
	} cases[] = {
		{ "1.5e3x", 5 },
		{ "1e", 1 },
		{ "1e-", 1 },
		{ "  -abc", 0 }, // no digit: the very start, blanks and sign included
		{ ".", 0 },
		{ "  12", 4 },
		{ "1.2.3", 3 },
		{ "7E+2;", 4 },
	};
	for (const Case &c : cases) {
		const char *end = nullptr;
		built_in_strtod<char>(c.text, &end);
		EXPECT_EQ(end - c.text, c.end) << c.text;

		const String wide(c.text);
		const char32_t *wide_end = nullptr;
		String::to_float(wide.get_data(), &wide_end);
		EXPECT_EQ(wide_end - wide.get_data(), c.end) << c.text;
	}
}

TEST(StringNumbersTest, StrtodStaysCloseToCorrectRounding) {
	// The power of ten is a product of nine constants, so large exponents
	// can be a few units in the last place off; never more.
	std::mt19937_64 rng(7);
	char text[64];
	for (int i = 0; i < 20000; i++) {
		const double v = std::bit_cast<double>(rng() & ~(uint64_t(1) << 63));
		// Seventeen digits below about 1e-292 need a power of ten beyond the
		// double range, which reads as 0.
		if (!std::isnormal(v) || v > 1e300 || v < 1e-280) {
			continue;
		}
		snprintf(text, sizeof(text), "%.17g", v);
		const double got = built_in_strtod<char>(text);
		ASSERT_NEAR(got, v, std::fabs(v) * 1e-14) << text;
	}
}

TEST(StringNumbersTest, ToFloatRoundsHardCasesCorrectly) {
	// 2^53 + 1, the halfway point between 2^53 and 2^53 + 2, followed by
	// 800 zeros: digits far past any fixed buffer decide the rounding.
	const std::string halfway_long = "9007199254740993" + std::string(800, '0');
	struct Case {
		std::string text;
		double expected;
	} cases[] = {
		{ "2.2250738585072014e-308", DBL_MIN },
		{ "2.2250738585072011e-308", 0x0.fffffffffffffp-1022 }, // largest subnormal
		{ "4.9406564584124654e-324", DBL_TRUE_MIN },
		{ "2.4703282292062328e-324", DBL_TRUE_MIN }, // just above half of it
		{ "2.4703282292062327e-324", 0.0 }, // just below
		{ "1e-320", 0x0.00000000007e8p-1022 },
		{ "1.2345678901234568e-300", 0x1.a74fe1c1e8908p-997 },
		{ "1.7976931348623157e308", DBL_MAX },
		{ "1.7976931348623158e308", DBL_MAX },
		{ "1.7976931348623159e308", INF }, // past the halfway point to 2^1024
		{ "451.76368894069356", 0x1.c3c3811e50988p+8 },
		// Halfway cases round to the even neighbour.
		{ "9007199254740993", 0x1p53 },
		{ "9007199254740995", 0x1.0000000000002p53 },
		{ "9007199254740993.0000000000000000001", 0x1.0000000000001p53 },
		{ "0.500000000000000055511151231257827021181583404541015625", 0x1p-1 }, // 1/2 + 2^-54
		{ "0.500000000000000055511151231257827021181583404541015626", 0x1.0000000000001p-1 },
		{ halfway_long + "e-800", 0x1p53 },
		{ halfway_long + "1e-801", 0x1.0000000000001p53 },
		// Mantissas of 19 and more digits.
		{ "1234567890123456789", 0x1.12210f47de981p60 },
		{ "0.1000000000000000055511151231257827021181583404541015625", 0.1 },
		{ "-3.14159265358979323846264338327950288", -0x1.921fb54442d18p1 },
		{ "0." + std::string(400, '0') + "1e400", 0.1 },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(built_in_strtod<char>(c.text.c_str()), c.expected) << c.text;
		EXPECT_EQ(String(c.text.c_str()).to_float(), c.expected) << c.text;
	}
}

TEST(StringNumbersTest, ToFloatAgreesWithTheCLibrary) {
	// Random digit strings of up to 40 digits over the whole exponent range,
	// against glibc's correctly rounded strtod.
	std::mt19937_64 rng(11);
	for (int i = 0; i < 20000; i++) {
		std::string text;
		const int digits = 1 + int(rng() % 40);
		for (int d = 0; d < digits; d++) {
			text += char('0' + rng() % 10);
		}
		if (rng() & 1) {
			text.insert(rng() % text.size(), ".");
		}
		text += "e" + std::to_string(int(rng() % 700) - 360);
		ASSERT_EQ(built_in_strtod<char>(text.c_str()), strtod(text.c_str(), nullptr)) << text;
	}
}

TEST(StringNumbersTest, NumScientificTextReadsBackExactly) {
	std::mt19937_64 rng(5);
	std::uniform_real_distribution<double> decades(-6.0, 9.0);
	for (int i = 0; i < 40000; i++) {
		// Half over every bit pattern, half between 1e-6 and 1e9 where
		// scene and settings values live.
		const double v = (i & 1) ? std::pow(10.0, decades(rng)) : std::bit_cast<double>(rng());
		if (!std::isfinite(v)) {
			continue;
		}
		const String text = String::num_scientific(v);
		const double got = text.to_float();
		ASSERT_EQ(std::bit_cast<uint64_t>(got), std::bit_cast<uint64_t>(v)) << number_text(text);
	}
}

TEST(StringNumbersTest, StrtodOnARangeStopsAtItsEnd) {
	struct Case {
		const char *text;
		int length; // of the range read
		double expected;
		int end;
	} cases[] = {
		{ "1.25e3", 4, 1.25, 4 },
		{ "12345", 3, 123.0, 3 },
		{ "1e5", 2, 1.0, 1 }, // the 'e' is left without its digits
		{ "-7.5e-1", 7, -0.75, 7 },
		{ "  8", 2, 0.0, 0 },
		{ "9", 0, 0.0, 0 },
	};
	for (const Case &c : cases) {
		const char *end = nullptr;
		EXPECT_EQ(built_in_strtod<char>(c.text, c.text + c.length, &end), c.expected) << c.text;
		EXPECT_EQ(end - c.text, c.end) << c.text;

		const String wide(c.text);
		const char32_t *wide_end = nullptr;
		EXPECT_EQ(built_in_strtod<char32_t>(wide.get_data(), wide.get_data() + c.length, &wide_end), c.expected) << c.text;
		EXPECT_EQ(wide_end - wide.get_data(), c.end) << c.text;
	}
}

// --- Syntax tests ------------------------------------------------------------------

TEST(StringNumbersTest, ValidIntAndNumericSyntax) {
	struct Case {
		const char *text;
		bool valid_int;
		bool numeric;
	} cases[] = {
		{ "+5", true, false },
		{ "+", false, false },
		{ "-", false, true },
		{ "5-", false, false },
		{ "", false, false },
		{ "-12", true, true },
		{ "007", true, true },
		{ ".", false, true },
		{ "1.", false, true },
		{ ".5", false, true },
		{ "-1.5", false, true },
		{ "1.2.3", false, false },
		{ "1e5", false, false },
		{ " 1", false, false },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(String(c.text).is_valid_int(), c.valid_int) << c.text;
		EXPECT_EQ(String(c.text).is_numeric(), c.numeric) << c.text;
	}
}

// --- Numbers from fields --------------------------------------------------------

TEST(StringNumbersTest, SplitFloatsParsesEachField) {
	struct Case {
		const char *text;
		const char *splitter;
		bool allow_empty;
		std::vector<double> expected;
	} cases[] = {
		{ "1,2,,3", ",", false, { 1, 2, 3 } },
		{ "1,2,,3", ",", true, { 1, 2, 0, 3 } },
		{ "1;2", "", true, { 1 } }, // an empty splitter never matches
		{ "", ",", true, {} },
		{ "1e2,5", ",", true, { 100, 5 } },
		{ "1e,5", ",", true, { 1, 5 } },
		{ "1.5 -2.5", " ", true, { 1.5, -2.5 } },
		{ "1::2::", "::", true, { 1, 2, 0 } },
		{ ",", ",", true, { 0, 0 } },
		// The field ends where the splitter starts, even inside an exponent.
		{ "1e5e3", "e", true, { 1, 5, 3 } },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String(c.text).split_floats(c.splitter, c.allow_empty)), c.expected) << c.text;
	}
}

TEST(StringNumbersTest, SplitIntsKeepsLowBits) {
	struct Case {
		const char *text;
		const char *splitter;
		bool allow_empty;
		std::vector<int32_t> expected;
	} cases[] = {
		{ "4,-5,x", ",", true, { 4, -5, 0 } },
		{ "4,,5", ",", false, { 4, 5 } },
		{ "4,,5", ",", true, { 4, 0, 5 } },
		{ "", ",", true, {} },
		{ "12ab3 7", " ", true, { 12, 7 } },
		{ "4294967297", ",", true, { 1 } }, // 2^32 + 1
		{ "1 2", "", true, { 1 } },
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String(c.text).split_ints(c.splitter, c.allow_empty)), c.expected) << c.text;
	}
	EXPECT_EQ(capture.count(), 0u);
	// A field's overflow is reported with the field's own text.
	EXPECT_EQ(to_std(String("1,99999999999999999999,2").split_ints(",")), (std::vector<int32_t>{1, -1, 2}));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].message, cannot_represent("99999999999999999999", TOO_LARGE));
}

TEST(StringNumbersTest, SplitFloatsMultiTakesTheEarliestSplitter) {
	Vector<String> splitters;
	splitters.push_back(",");
	splitters.push_back(", ");
	splitters.push_back(";");
	struct Case {
		const char *text;
		bool allow_empty;
		std::vector<float> expected;
	} cases[] = {
		{ "1;2,3", true, { 1, 2, 3 } },
		{ "1, 2", true, { 1, 2 } },
		{ "1;;2", false, { 1, 2 } },
		{ "1;;2", true, { 1, 0, 2 } },
		{ "0.1", true, { 0.1f } },
		{ "", true, {} },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(to_std(String(c.text).split_floats_multi(splitters, c.allow_empty)), c.expected) << c.text;
	}
	EXPECT_EQ(to_std(String("1;2").split_floats_multi(Vector<String>())), (std::vector<float>{1}));
	// At one position the first splitter in the list wins.
	Vector<String> overlapping;
	overlapping.push_back("ab");
	overlapping.push_back("a");
	EXPECT_EQ(to_std(String("1a2ab3").split_floats_multi(overlapping)), (std::vector<float>{1, 2, 3}));
	// An empty splitter is passed over instead of matching everywhere.
	Vector<String> with_empty;
	with_empty.push_back("");
	with_empty.push_back(";");
	EXPECT_EQ(to_std(String("1;2").split_floats_multi(with_empty)), (std::vector<float>{1, 2}));
}
