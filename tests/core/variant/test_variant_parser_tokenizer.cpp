#include "core/variant/variant_parser.h"

#include "tests/core/string/unicode_error_capture.h"
#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace test_variant_parser_tokenizer {

using namespace variant_parser_test;
typedef VariantParser VP;

struct Lexed {
	std::vector<VP::TokenKind> kinds;
	std::vector<Variant> values;
	Error error = OK;
	String error_text;
	int line = 1;
};

// Tokens up to the end of the input or the first failure (included).
Lexed lex_stream(VP::Stream *p_stream) {
	Lexed lexed;
	VP::Token token;
	for (int guard = 0; guard < 1000; guard++) {
		token.value = Variant();
		lexed.error = VP::get_token(p_stream, token, lexed.line, lexed.error_text);
		lexed.kinds.push_back(token.kind);
		lexed.values.push_back(token.value);
		if (token.kind == VP::TOKEN_EOF || token.kind == VP::TOKEN_ERROR) {
			break;
		}
	}
	return lexed;
}

Lexed lex(const std::string &p_utf8, bool p_from_file = false) {
	TestStream stream(p_utf8, p_from_file);
	return lex_stream(stream.get());
}

String lex_string(const std::string &p_utf8, bool p_from_file) {
	const Lexed lexed = lex(p_utf8, p_from_file);
	EXPECT_EQ(lexed.kinds.front(), VP::TOKEN_STRING) << p_utf8 << ": " << utf8(lexed.error_text);
	return lexed.values.front();
}

TEST(VariantParserTokenizerTest, PunctuationGivesOneTokenEach) {
	const Lexed lexed = lex("{}[]():,.=");
	EXPECT_EQ(lexed.kinds, (std::vector<VP::TokenKind>{VP::TOKEN_BRACE_OPEN, VP::TOKEN_BRACE_CLOSE, VP::TOKEN_BRACKET_OPEN, VP::TOKEN_BRACKET_CLOSE, VP::TOKEN_PAREN_OPEN, VP::TOKEN_PAREN_CLOSE, VP::TOKEN_COLON, VP::TOKEN_COMMA, VP::TOKEN_PERIOD, VP::TOKEN_EQUAL, VP::TOKEN_EOF}));
	EXPECT_EQ(lexed.error, OK);
}

TEST(VariantParserTokenizerTest, KindNamesQuotePunctuation) {
	EXPECT_STREQ(VP::token_kind_names[VP::TOKEN_BRACE_OPEN], "'{'");
	EXPECT_STREQ(VP::token_kind_names[VP::TOKEN_STRING_NAME], "string_name");
	EXPECT_STREQ(VP::token_kind_names[VP::TOKEN_EQUAL], "'='");
	EXPECT_STREQ(VP::token_kind_names[VP::TOKEN_EOF], "EOF");
	EXPECT_STREQ(VP::token_kind_names[VP::TOKEN_ERROR], "ERROR");
}

TEST(VariantParserTokenizerTest, BlankInputEndsAndCountsLines) {
	struct Case {
		const char *text;
		int lines;
	};
	const Case cases[] = {
	    {"", 0},
	    {" \t\r\x01 ", 0},
	    {"\n\n; a comment\n\n", 4},
	    {"; comment without line break", 0},
	    {"\n; comment", 1},
	};
	for (const Case &c : cases) {
		for (bool from_file : {false, true}) {
			const Lexed lexed = lex(c.text, from_file);
			EXPECT_EQ(lexed.kinds, std::vector<VP::TokenKind>{VP::TOKEN_EOF}) << c.text;
			EXPECT_EQ(lexed.error, OK);
			EXPECT_EQ(lexed.line, 1 + c.lines) << c.text;
		}
	}
}

TEST(VariantParserTokenizerTest, NulCharacterEndsTheInputOrTheToken) {
	// Where a token would start, a 0 is the end.
	VariantParser::StreamString stream;
	stream.text = raw_text(std::u32string(U" \0a", 3));
	EXPECT_EQ(lex_stream(&stream).kinds, std::vector<VP::TokenKind>{VP::TOKEN_EOF});

	// Right after an identifier it ends that token and is lost; the next
	// token starts behind it.
	VariantParser::StreamString after;
	after.text = raw_text(std::u32string(U"a\0b", 3));
	const Lexed lexed = lex_stream(&after);
	EXPECT_EQ(lexed.kinds, (std::vector<VP::TokenKind>{VP::TOKEN_IDENTIFIER, VP::TOKEN_IDENTIFIER, VP::TOKEN_EOF}));
	EXPECT_EQ(String(lexed.values[1]), "b");
}

TEST(VariantParserTokenizerTest, NumbersFollowTheirStateMachine) {
	struct Case {
		const char *text;
		std::vector<Variant> values; // Nil marks a token without value
		std::vector<VP::TokenKind> kinds;
	};
	const VP::TokenKind N = VP::TOKEN_NUMBER;
	const Case cases[] = {
	    {"-5", {int64_t(-5)}, {N}},
	    {"42 ", {int64_t(42)}, {N}},
	    {"1.5e-3", {1.5e-3}, {N}},
	    {"1e5", {1e5}, {N}},
	    {"7.", {7.0}, {N}},
	    {"2E+2", {200.0}, {N}},
	    {"1e", {1.0}, {N}},
	    {"1e5-3", {1e5, int64_t(-3)}, {N, N}},
	    {"1.2.3", {1.2, Variant(), int64_t(3)}, {N, VP::TOKEN_PERIOD, N}},
	    {"0x10", {int64_t(0), "x10"}, {N, VP::TOKEN_IDENTIFIER}},
	    {".5", {Variant(), int64_t(5)}, {VP::TOKEN_PERIOD, N}},
	    {"3,4", {int64_t(3), Variant(), int64_t(4)}, {N, VP::TOKEN_COMMA, N}},
	};
	for (const Case &c : cases) {
		for (bool from_file : {false, true}) {
			const Lexed lexed = lex(c.text, from_file);
			std::vector<VP::TokenKind> kinds = c.kinds;
			kinds.push_back(VP::TOKEN_EOF);
			ASSERT_EQ(lexed.kinds, kinds) << c.text;
			for (size_t i = 0; i < c.values.size(); i++) {
				if (c.values[i].get_type() == Variant::NIL) {
					continue;
				}
				EXPECT_EQ(lexed.values[i].get_type(), c.values[i].get_type()) << c.text << " #" << i;
				EXPECT_TRUE(lexed.values[i].hash_compare(c.values[i])) << c.text << " #" << i;
			}
		}
	}
}

TEST(VariantParserTokenizerTest, FloatsAreCorrectlyRounded) {
	struct Case {
		const char *text;
		double value;
	};
	const Case cases[] = {
	    {"0.30000000000000004", 0.30000000000000004},
	    {"2.2250738585072014e-308", 2.2250738585072014e-308},
	    {"4.9406564584124654e-324", 4.9406564584124654e-324},
	    {"1.7976931348623157e308", 1.7976931348623157e308},
	    {"9007199254740993.0", 9007199254740992.0},
	    {"123456789012345678901234567890.5", 123456789012345678901234567890.5},
	    {"1e400", std::numeric_limits<double>::infinity()},
	    {"-1e400", -std::numeric_limits<double>::infinity()},
	    {"1e-400", 0.0},
	};
	for (const Case &c : cases) {
		const Lexed lexed = lex(c.text);
		ASSERT_EQ(lexed.kinds.front(), VP::TOKEN_NUMBER) << c.text;
		EXPECT_EQ(double(lexed.values.front()), c.value) << c.text;
	}
	// Past the inline buffer of the number's characters.
	const std::string long_number = "0." + std::string(300, '0') + "1e300";
	EXPECT_EQ(double(lex(long_number).values.front()), 0.1);
}

TEST(VariantParserTokenizerTest, IntegersBeyondRangeClampWithAReport) {
	ErrorCapture capture;
	Lexed lexed = lex("99999999999999999999");
	EXPECT_EQ(lexed.error, OK);
	EXPECT_EQ(int64_t(lexed.values[0]), std::numeric_limits<int64_t>::max());
	lexed = lex("-99999999999999999999");
	EXPECT_EQ(int64_t(lexed.values[0]), std::numeric_limits<int64_t>::min());
	EXPECT_EQ(capture.count(), 2u);
}

TEST(VariantParserTokenizerTest, IdentifiersAndTheirNeighbours) {
	Lexed lexed = lex("-inf _a1 b(");
	EXPECT_EQ(lexed.kinds, (std::vector<VP::TokenKind>{VP::TOKEN_IDENTIFIER, VP::TOKEN_IDENTIFIER, VP::TOKEN_IDENTIFIER, VP::TOKEN_PAREN_OPEN, VP::TOKEN_EOF}));
	EXPECT_EQ(String(lexed.values[0]), "-inf");
	EXPECT_EQ(String(lexed.values[1]), "_a1");

	// An identifier of more than the inline 63 characters.
	const std::string long_name(200, 'q');
	lexed = lex(long_name + " x");
	EXPECT_EQ(utf8(lexed.values[0]), long_name);
	EXPECT_EQ(String(lexed.values[1]), "x");
}

TEST(VariantParserTokenizerTest, CharactersThatStartNoTokenFailAndAreConsumed) {
	const char *texts[] = {"+1", "- 1", "-", "$", "-.5", "\xC3\xA9"};
	for (const char *text : texts) {
		const Lexed lexed = lex(text);
		EXPECT_EQ(lexed.kinds.back(), VP::TOKEN_ERROR) << text;
		EXPECT_EQ(lexed.error, ERR_PARSE_ERROR) << text;
		EXPECT_EQ(lexed.error_text, "Unexpected character") << text;
	}
	// The stream stays usable behind the failure.
	TestStream stream("$ a", false);
	VP::Token token;
	int line = 1;
	String error_text;
	EXPECT_EQ(VP::get_token(stream.get(), token, line, error_text), ERR_PARSE_ERROR);
	EXPECT_EQ(VP::get_token(stream.get(), token, line, error_text), OK);
	EXPECT_EQ(token.kind, VP::TOKEN_IDENTIFIER);
	EXPECT_EQ(String(token.value), "a");
}

TEST(VariantParserTokenizerTest, ColoursTakeAnyRunOfHexDigits) {
	for (bool from_file : {false, true}) {
		// Also at the very end of the input.
		for (const char *text : {"#ff0000", "#ff0000 ", "#F00"}) {
			const Lexed lexed = lex(text, from_file);
			ASSERT_EQ(lexed.kinds, (std::vector<VP::TokenKind>{VP::TOKEN_COLOR, VP::TOKEN_EOF})) << text;
			EXPECT_EQ(Color(lexed.values[0]), Color(1, 0, 0, 1)) << text;
		}
	}
	Lexed lexed = lex("#80808080,");
	EXPECT_EQ(lexed.kinds, (std::vector<VP::TokenKind>{VP::TOKEN_COLOR, VP::TOKEN_COMMA, VP::TOKEN_EOF}));

	// Color::html judges what the digits mean.
	ErrorCapture capture;
	lexed = lex("#g");
	EXPECT_EQ(lexed.kinds, (std::vector<VP::TokenKind>{VP::TOKEN_COLOR, VP::TOKEN_IDENTIFIER, VP::TOKEN_EOF}));
	EXPECT_EQ(Color(lexed.values[0]), Color(0, 0, 0, 1));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid color code: #.");
}

TEST(VariantParserTokenizerTest, EscapesGiveTheirCodePoints) {
	struct Case {
		const char *text;
		std::u32string expected;
	};
	const Case cases[] = {
	    {R"("a\tb")", U"a\tb"},
	    {R"("\a\b\f\n\r\t\v")", U"\a\b\f\n\r\t\v"},
	    {R"("\\ \" \' \x \/")", U"\\ \" ' x /"},
	    {R"("\u00e9\u00C9")", U"\u00e9\u00c9"},
	    {R"("\U01F600")", U"\U0001F600"},
	    {R"("\uD83D\uDE00")", U"\U0001F600"},
	    {"\"multi\nline\"", U"multi\nline"},
	    {"\"\xC3\xA9t\xC3\xA9\"", U"\u00e9t\u00e9"},
	    {R"("\u00e9)"
	     "\xC3\xA9"
	     R"(\u00e9")",
	     U"\u00e9\u00e9\u00e9"},
	    {R"("")", U""},
	};
	for (const Case &c : cases) {
		for (bool from_file : {false, true}) {
			const String expected(c.expected.c_str());
			EXPECT_EQ(lex_string(c.text, from_file), expected) << c.text << (from_file ? " (file)" : "");
		}
	}
}

TEST(VariantParserTokenizerTest, MalformedStringsFail) {
	struct Case {
		const char *text;
		const char *message;
	};
	const Case cases[] = {
	    {R"("abc)", "Unterminated string"},
	    {R"("abc\)", "Unterminated string"},
	    {R"("\u12)", "Unterminated string"},
	    {R"("\uZZZZ")", "Malformed hex constant in string"},
	    {R"("\U01F60g")", "Malformed hex constant in string"},
	    {R"("\uDE00")", "Invalid UTF-16 sequence in string, unpaired trail surrogate"},
	    {R"("\uD83D")", "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
	    {R"("\uD83Da")", "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
	    {R"("\uD83D\uD83D")", "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
	    {R"("\uD83D\n")", "Invalid UTF-16 sequence in string, unpaired lead surrogate"},
	    {"&x", "Expected '\"' after '&'"},
	    {"@", "Expected '\"' after '&'"},
	    {"&\"abc", "Unterminated string"},
	};
	for (const Case &c : cases) {
		for (bool from_file : {false, true}) {
			const Lexed lexed = lex(c.text, from_file);
			EXPECT_EQ(lexed.kinds.back(), VP::TOKEN_ERROR) << c.text;
			EXPECT_EQ(lexed.error, ERR_PARSE_ERROR) << c.text;
			EXPECT_EQ(lexed.error_text, c.message) << c.text;
		}
	}
}

TEST(VariantParserTokenizerTest, OutOfRangeEscapesAreReplacedNotRefused) {
	UnicodeErrorCapture capture;
	EXPECT_EQ(lex_string(R"("\u0000")", false), String(U"\uFFFD"));
	EXPECT_EQ(lex_string(R"("\UFFFFFF")", true), String(U"\uFFFD"));
	const std::vector<std::string> &lines = capture.lines();
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_NE(lines[0].find("Unexpected NUL character"), std::string::npos);
	EXPECT_NE(lines[1].find("Invalid unicode codepoint (ffffff)"), std::string::npos);
}

TEST(VariantParserTokenizerTest, BackslashZeroIsTheNulCharacter) {
	struct Case {
		const char *text;
		std::u32string expected;
	};
	const Case cases[] = {
	    {R"("\0")", std::u32string(U"\0", 1)},
	    {R"("a\0b\00")", std::u32string{U'a', 0, U'b', 0, U'0'}},
	    {"\"\xC3\xA9\\0\xC3\xA9\"", std::u32string(U"\u00e9\0\u00e9", 3)},
	    {R"("\\0")", U"\\0"},
	};
	for (const Case &c : cases) {
		for (bool from_file : {false, true}) {
			UnicodeErrorCapture capture;
			EXPECT_EQ(lex_string(c.text, from_file), raw_text(c.expected)) << c.text << (from_file ? " (file)" : "");
			EXPECT_TRUE(capture.lines().empty()) << c.text;
		}
	}
	const Lexed name = lex(R"(&"a\0")");
	EXPECT_EQ(StringName(name.values[0]), StringName(raw_text(std::u32string(U"a\0", 2))));
	EXPECT_EQ(lex(R"("\uD83D\0")").error_text, "Invalid UTF-16 sequence in string, unpaired lead surrogate");
}

TEST(VariantParserTokenizerTest, StringNamesFollowAmpersandOrAt) {
	const Lexed lexed = lex(R"(&"a b" @"c")");
	ASSERT_EQ(lexed.kinds, (std::vector<VP::TokenKind>{VP::TOKEN_STRING_NAME, VP::TOKEN_STRING_NAME, VP::TOKEN_EOF}));
	EXPECT_EQ(lexed.values[0].get_type(), Variant::STRING_NAME);
	EXPECT_EQ(StringName(lexed.values[0]), StringName("a b"));
	EXPECT_EQ(StringName(lexed.values[1]), StringName("c"));
}

TEST(VariantParserTokenizerTest, LineBreaksInStringsCountUnlessEscaped) {
	Lexed lexed = lex("\"a\nb\" x");
	EXPECT_EQ(lexed.line, 2);
	lexed = lex("\"a\\\nb\" x");
	EXPECT_EQ(String(lexed.values[0]), "a\nb");
	EXPECT_EQ(lexed.line, 1);
	lexed = lex("\"a\r\nb\"");
	EXPECT_EQ(String(lexed.values[0]), "a\r\nb");
}

TEST(VariantParserTokenizerTest, FileStreamsDecodeUtf8WithoutReadAhead) {
	TestStream stream("x \"\xE2\x82\xAC\\u20ac\" #fff", true, false);
	const Lexed lexed = lex_stream(stream.get());
	ASSERT_EQ(lexed.kinds, (std::vector<VP::TokenKind>{VP::TOKEN_IDENTIFIER, VP::TOKEN_STRING, VP::TOKEN_COLOR, VP::TOKEN_EOF}));
	EXPECT_EQ(String(lexed.values[1]), String(U"\u20ac\u20ac"));
	EXPECT_EQ(Color(lexed.values[2]), Color(1, 1, 1, 1));
}

} // namespace test_variant_parser_tokenizer
