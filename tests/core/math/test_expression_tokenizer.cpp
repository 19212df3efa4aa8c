#include "tests/core/math/test_expression_common.h"

#include <gtest/gtest.h>

namespace test_expression_tokenizer {

using namespace std::literals;

struct TokenCase {
	std::u32string_view text;
	const char *tokens;
};

void PrintTo(const TokenCase &p_case, std::ostream *p_os) {
	*p_os << exact_text(p_case.text).utf8().get_data();
}

class ExpressionTokenizerTest : public testing::TestWithParam<TokenCase> {};

TEST_P(ExpressionTokenizerTest, ReadsTokens) {
	const TokenCase &c = GetParam();
	EXPECT_EQ(ExpressionTestAccess::tokens(exact_text(c.text)), c.tokens);
}

INSTANTIATE_TEST_SUITE_P(Punctuation, ExpressionTokenizerTest,
                         testing::Values(
                             TokenCase{U"", "END"},
                             TokenCase{U" \t\n\r\v\x01 ", "END"},
                             TokenCase{U"{}[]():,", "{ } [ ] ( ) : , END"},
                             TokenCase{U"+ - * / % ** ^ ~", "+ - * / % ** ^ ~ END"},
                             TokenCase{U"& && | || ! !=", "& and | or not != END"},
                             TokenCase{U"< << <= > >> >= ==", "< << <= > >> >= == END"},
                             // The longest form wins only for the pairs the language has.
                             TokenCase{U"<<=", "<< ERROR"},
                             TokenCase{U"***", "** * END"},
                             TokenCase{U"&&&", "and & END"},
                             TokenCase{U"a.b", "NAME:a . NAME:b END"},
                             // A 0 code point ends the text.
                             TokenCase{U"1 +\0 2"sv, "LIT:int=1 + END"}));

INSTANTIATE_TEST_SUITE_P(Numbers, ExpressionTokenizerTest,
                         testing::Values(
                             TokenCase{U"1.5", "LIT:float=1.5 END"},
                             TokenCase{U"1", "LIT:int=1 END"},
                             TokenCase{U".5", "LIT:float=0.5 END"},
                             TokenCase{U"1.", "LIT:float=1.0 END"},
                             TokenCase{U"1e3 1E3", "LIT:float=1000.0 LIT:float=1000.0 END"},
                             TokenCase{U"2e-3", "LIT:float=0.002 END"},
                             TokenCase{U"1.5.3", "LIT:float=1.5 LIT:float=0.3 END"},
                             TokenCase{U"1e+-5", "LIT:float=1.0 - LIT:int=5 END"},
                             TokenCase{U"0x1F 0X1f", "LIT:int=31 LIT:int=31 END"},
                             TokenCase{U"0xfFx", "LIT:int=255 NAME:x END"},
                             TokenCase{U"0b101", "LIT:int=5 END"},
                             TokenCase{U"0b12", "LIT:int=1 LIT:int=2 END"},
                             TokenCase{U"1_000", "LIT:int=1 NAME:_000 END"},
                             TokenCase{U"-7", "- LIT:int=7 END"},
                             TokenCase{U"9223372036854775807", "LIT:int=9223372036854775807 END"},
                             TokenCase{U"007", "LIT:int=7 END"},
                             TokenCase{U"1.5e2.5", "LIT:float=150.0 LIT:float=0.5 END"}));

INSTANTIATE_TEST_SUITE_P(Inputs, ExpressionTokenizerTest,
                         testing::Values(
                             TokenCase{U"$12", "INPUT:12 END"},
                             TokenCase{U"$0$1", "INPUT:0 INPUT:1 END"},
                             // 32-bit signed arithmetic that wraps.
                             TokenCase{U"$4294967296", "INPUT:0 END"},
                             TokenCase{U"$2147483648", "INPUT:-2147483648 END"},
                             TokenCase{U"$a", "ERROR"},
                             TokenCase{U"$", "ERROR"}));

INSTANTIATE_TEST_SUITE_P(Strings, ExpressionTokenizerTest,
                         testing::Values(
                             TokenCase{U"'a\"b'", "LIT:\"a\"b\" END"},
                             TokenCase{U"\"a'b\"", "LIT:\"a'b\" END"},
                             TokenCase{U"'it\\'s'", "LIT:\"it's\" END"},
                             TokenCase{U"'a\\\\b'", "LIT:\"a\\b\" END"},
                             TokenCase{U"'\\q\\0'", "LIT:\"q0\" END"},
                             TokenCase{U"'\\u0041\\U01F600'", "LIT:\"A\U0001F600\" END"},
                             TokenCase{U"'\\uD83D\\uDE00'", "LIT:\"\U0001F600\" END"},
                             TokenCase{U"'\\uDBFF\\uDFFF'", "LIT:\"\U0010FFFF\" END"},
                             TokenCase{U"'\u540d' 'x'", "LIT:\"\u540d\" LIT:\"x\" END"},
                             TokenCase{U"'abc", "ERROR"}));

INSTANTIATE_TEST_SUITE_P(Names, ExpressionTokenizerTest,
                         testing::Values(
                             TokenCase{U"in null true false", "in LIT:Nil=<null> LIT:bool=true LIT:bool=false END"},
                             TokenCase{U"not or and self", "not or and SELF END"},
                             TokenCase{U"PI TAU", "LIT:float=3.14159265358979 LIT:float=6.28318530717959 END"},
                             TokenCase{U"INF NAN", "LIT:float=inf LIT:float=nan END"},
                             TokenCase{U"pi Pi tau", "NAME:pi NAME:Pi NAME:tau END"},
                             TokenCase{U"Vector2 int Nil", "TYPE:5 TYPE:2 TYPE:0 END"},
                             TokenCase{U"PackedVector4Array Dictionary", "TYPE:38 TYPE:27 END"},
                             TokenCase{U"vector2 Int", "NAME:vector2 NAME:Int END"},
                             TokenCase{U"sin abs max", "UTILITY:sin UTILITY:abs UTILITY:max END"},
                             TokenCase{U"_a1 a_b", "NAME:_a1 NAME:a_b END"},
                             TokenCase{U"\u00e9t\u00e9 \u540d\u524d", "NAME:\u00e9t\u00e9 NAME:\u540d\u524d END"},
                             TokenCase{U"inx notx", "NAME:inx NAME:notx END"},
                             TokenCase{U"a and", "NAME:a and END"}));

struct TokenErrorCase {
	std::u32string_view text;
	const char *error;
	// Where the tokenizer stopped after the failing token.
	int32_t read_pos;
};

void PrintTo(const TokenErrorCase &p_case, std::ostream *p_os) {
	*p_os << exact_text(p_case.text).utf8().get_data();
}

class ExpressionTokenErrorTest : public testing::TestWithParam<TokenErrorCase> {};

TEST_P(ExpressionTokenErrorTest, RecordsTheErrorText) {
	const TokenErrorCase &c = GetParam();
	int32_t read_pos = -1;
	String error;
	const Expression::ExprToken tk = ExpressionTestAccess::first_token(exact_text(c.text), read_pos, error);
	EXPECT_EQ(tk.kind, Expression::TOKEN_ERROR);
	EXPECT_EQ(error, String(c.error));
	EXPECT_EQ(read_pos, c.read_pos);
}

INSTANTIATE_TEST_SUITE_P(Lexical, ExpressionTokenErrorTest,
                         testing::Values(
                             TokenErrorCase{U"= b", "Expected '='", 2},
                             // The character after "=" is consumed whatever it is.
                             TokenErrorCase{U"=> b", "Expected '='", 2},
                             TokenErrorCase{U"=", "Expected '='", 1},
                             TokenErrorCase{U"$x", "Expected number after '$'", 1},
                             TokenErrorCase{U"'abc", "Unterminated String", 4},
                             TokenErrorCase{U"'abc\\", "Unterminated String", 5},
                             TokenErrorCase{U"'\\u12", "Unterminated String", 5},
                             TokenErrorCase{U"'ab\0c'"sv, "Unterminated String", 4},
                             TokenErrorCase{U"'\\u12G4'", "Malformed hex constant in string", 6},
                             TokenErrorCase{U"'\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 8},
                             TokenErrorCase{U"'\\uD83Dx'", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 8},
                             TokenErrorCase{U"'\\uD83D\\n'", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 9},
                             TokenErrorCase{U"'\\uD83D\\u0041'", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 13},
                             TokenErrorCase{U"'\\uD83D\\uD83D'", "Invalid UTF-16 sequence in string, unpaired lead surrogate", 13},
                             TokenErrorCase{U"'\\uDE00'", "Invalid UTF-16 sequence in string, unpaired trail surrogate", 7},
                             TokenErrorCase{U"\u00a0", "Unexpected character.", 1},
                             TokenErrorCase{U"\u20ac", "Unexpected character.", 1},
                             TokenErrorCase{U"#", "Unexpected character.", 1},
                             TokenErrorCase{U";", "Unexpected character.", 1},
                             TokenErrorCase{U"?", "Unexpected character.", 1},
                             TokenErrorCase{U"@", "Unexpected character.", 1},
                             TokenErrorCase{U"`", "Unexpected character.", 1},
                             TokenErrorCase{U"\\", "Unexpected character.", 1}));

TEST(ExpressionTokenizerStateTest, ErrorsAfterTheFirstKeepTheFirstText) {
	EXPECT_EQ(ExpressionTestAccess::tokens(U"a \u00a0 b"), "NAME:a ERROR");
	// "! =" is a not and then a lone "=".
	EXPECT_EQ(ExpressionTestAccess::tokens(U"! ="), "not ERROR");
	int32_t pos;
	String error;
	ExpressionTestAccess::first_token(U"'\\uDE00' $", pos, error);
	EXPECT_EQ(error, "Invalid UTF-16 sequence in string, unpaired trail surrogate");
}

TEST(ExpressionTokenizerStateTest, ReadPositionEndsJustAfterTheToken) {
	struct Case {
		std::u32string_view text;
		int32_t read_pos;
	} cases[] = {
	    {U"and", 3}, // a name at the very end of the text
	    {U"abc+", 3},
	    {U"12+", 2},
	    {U"12", 2},
	    {U"1\0+"sv, 2}, // a 0 code point ending a number stays consumed
	    {U"  <= 1", 4},
	    {U"'x' 1", 3},
	    {U"$15)", 3},
	};
	for (const Case &c : cases) {
		int32_t pos = -1;
		String error;
		ExpressionTestAccess::first_token(exact_text(c.text), pos, error);
		EXPECT_EQ(pos, c.read_pos) << exact_text(c.text).utf8().get_data();
		EXPECT_TRUE(error.is_empty());
	}
}

TEST(ExpressionTokenizerStateTest, LiteralValuesKeepTheirExactBits) {
	int32_t pos;
	String error;
	const Variant pi = ExpressionTestAccess::first_token(U"PI", pos, error).value;
	const Variant tau = ExpressionTestAccess::first_token(U"TAU", pos, error).value;
	const Variant nan = ExpressionTestAccess::first_token(U"NAN", pos, error).value;
	ASSERT_EQ(pi.get_type(), Variant::FLOAT);
	uint64_t bits;
	double value = pi;
	memcpy(&bits, &value, 8);
	EXPECT_EQ(bits, 0x400921FB54442D18ull);
	value = tau;
	memcpy(&bits, &value, 8);
	EXPECT_EQ(bits, 0x401921FB54442D18ull);
	value = nan;
	memcpy(&bits, &value, 8);
	EXPECT_EQ(bits, 0x7FF8000000000000ull);
}

TEST(ExpressionTokenizerStateTest, ConversionProblemsAreReportedButStillGiveLiterals) {
	struct Case {
		std::u32string_view text;
		const char *tokens;
		size_t reports;
	} cases[] = {
	    // The hexadecimal conversion reports a lone prefix and gives 0.
	    {U"0x", "LIT:int=0 END", 1},
	    // Out-of-range integers are clamped by the conversion.
	    {U"9223372036854775808", "LIT:int=9223372036854775807 END", 1},
	    {U"0x8000000000000000", "LIT:int=9223372036854775807 END", 1},
	    // Code points the String service refuses become U+FFFD; it prints
	    // its own line, not through the error handlers.
	    {U"'\\U110000'", "LIT:\"\uFFFD\" END", 0},
	    {U"'\\u0000'", "LIT:\"\uFFFD\" END", 0},
	    {U"'\xD800'", "LIT:\"\uFFFD\" END", 0},
	};
	for (const Case &c : cases) {
		const String text = exact_text(c.text);
		ErrorCapture capture;
		EXPECT_EQ(ExpressionTestAccess::tokens(text), c.tokens) << text.utf8().get_data();
		EXPECT_EQ(capture.count(), c.reports) << text.utf8().get_data();
	}
}

} // namespace test_expression_tokenizer
