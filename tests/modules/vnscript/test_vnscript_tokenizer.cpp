// The text tokenizer: token kinds and their queries, the scan of operators,
// indentation and line ends, and the literal scanners.

#include "modules/vnscript/vnscript_tokenizer.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"

#include <gtest/gtest.h>

using namespace vnscript_test;
typedef Token T;

TEST(VNScriptTokenTest, DisplayNamesAndOutOfRangeKind) {
	EXPECT_STREQ(Token::get_name(T::KW_NAN), "NaN");
	EXPECT_STREQ(Token::get_name(T::END_OF_FILE), "End of file");
	EXPECT_STREQ(Token::get_name(T::OP_NOT_EQUAL), "!=");
	EXPECT_STREQ(Token::get_name(T::PUNCT_BACKTICK), "`");
	ErrorCapture capture;
	EXPECT_STREQ(Token::get_name(T::TK_MAX), "<error>");
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Using token type out of the enum.");
}

TEST(VNScriptTokenTest, DebugNameQuotesIdentifierTextOrKindName) {
	Token identifier(T::IDENTIFIER);
	identifier.source_text = "speed";
	EXPECT_EQ(u8(identifier.get_debug_name()), "identifier \"speed\"");
	EXPECT_EQ(u8(Token(T::PUNCT_COMMA).get_debug_name()), "\",\"");
	EXPECT_EQ(u8(Token(T::LITERAL).get_debug_name()), "\"Literal\"");
}

TEST(VNScriptTokenTest, KindQueries) {
	static const struct {
		T::Type type;
		bool precedes_binary, identifier_like, node_name_like;
	} cases[] = {
	    {T::IDENTIFIER, true, true, true},
	    {T::LITERAL, true, false, false},
	    {T::KW_SELF, true, false, true},
	    {T::KW_INF, true, true, true},
	    {T::PUNCT_PAREN_CLOSE, true, false, false},
	    {T::NEWLINE, false, false, false},
	    {T::PUNCT_PAREN_OPEN, false, false, false},
	    {T::OP_ASSIGN, false, false, false},
	    {T::OP_PLUS, false, false, false},
	    {T::KW_FUNC, false, false, true},
	    {T::KW_NOT, false, false, true},
	    {T::KW_MATCH, false, true, true},
	    {T::KW_UNDERSCORE, false, false, true},
	    {T::PUNCT_DOLLAR, false, false, false},
	};
	for (const auto &c : cases) {
		const Token token(c.type);
		EXPECT_EQ(token.can_precede_binary_operator(), c.precedes_binary) << token.get_name();
		EXPECT_EQ(token.is_identifier_like(), c.identifier_like) << token.get_name();
		EXPECT_EQ(token.is_node_name_like(), c.node_name_like) << token.get_name();
	}
}

TEST(VNScriptTextTokenizerTest, StreamsOfKinds) {
	static const struct {
		const char *source;
		std::vector<T::Type> expected;
	} cases[] = {
	    // The final NEWLINE comes without a line break in the text.
	    {"a = 1", {T::IDENTIFIER, T::OP_ASSIGN, T::LITERAL, T::NEWLINE, T::END_OF_FILE}},
	    {"if a:\n\tb\nc\n", {T::KW_IF, T::IDENTIFIER, T::PUNCT_COLON, T::NEWLINE, T::INDENT, T::IDENTIFIER, T::NEWLINE, T::DEDENT, T::IDENTIFIER, T::NEWLINE, T::END_OF_FILE}},
	    // Blank and comment-only lines make nothing, whatever their indentation.
	    {"a\n\n      \n   # note\nb\n", {T::IDENTIFIER, T::NEWLINE, T::IDENTIFIER, T::NEWLINE, T::END_OF_FILE}},
	    {"a = 1 + \\\n2\n", {T::IDENTIFIER, T::OP_ASSIGN, T::LITERAL, T::OP_PLUS, T::LITERAL, T::NEWLINE, T::END_OF_FILE}},
	    {"<<<<<<<", {T::VCS_CONFLICT_MARKER, T::NEWLINE, T::END_OF_FILE}},
	    {"a << b <<= c", {T::IDENTIFIER, T::OP_SHIFT_LEFT, T::IDENTIFIER, T::OP_SHIFT_LEFT_ASSIGN, T::IDENTIFIER, T::NEWLINE, T::END_OF_FILE}},
	    {"======", {T::OP_EQUAL_EQUAL, T::OP_EQUAL_EQUAL, T::OP_EQUAL_EQUAL, T::NEWLINE, T::END_OF_FILE}},
	    {"a-1", {T::IDENTIFIER, T::OP_MINUS, T::LITERAL, T::NEWLINE, T::END_OF_FILE}},
	    {"(-1", {T::PUNCT_PAREN_OPEN, T::LITERAL, T::NEWLINE, T::END_OF_FILE}},
	    {"x ** = -> ... .. . : $ ? ` ~ ^= |= || &&", {T::IDENTIFIER, T::OP_STAR_STAR, T::OP_ASSIGN, T::PUNCT_ARROW, T::PUNCT_ELLIPSIS, T::PUNCT_PERIOD_PERIOD, T::PUNCT_PERIOD, T::PUNCT_COLON, T::PUNCT_DOLLAR, T::PUNCT_QUESTION, T::PUNCT_BACKTICK, T::OP_TILDE, T::OP_CARET_ASSIGN, T::OP_PIPE_ASSIGN, T::OP_OR_OR, T::OP_AND_AND, T::NEWLINE, T::END_OF_FILE}},
	    {"_ _a breakpoint class_name NAN NaN nan True", {T::KW_UNDERSCORE, T::IDENTIFIER, T::KW_BREAKPOINT, T::KW_CLASS_NAME, T::KW_NAN, T::IDENTIFIER, T::IDENTIFIER, T::IDENTIFIER, T::NEWLINE, T::END_OF_FILE}},
	    {"1..2", {T::LITERAL, T::PUNCT_PERIOD_PERIOD, T::LITERAL, T::NEWLINE, T::END_OF_FILE}},
	};
	for (const auto &c : cases) {
		const std::vector<Token> tokens = scan_text(c.source);
		EXPECT_EQ(kinds(tokens), c.expected) << c.source << "\n"
		                                     << describe(tokens);
	}
}

TEST(VNScriptTextTokenizerTest, IndentationLevelsAndTheirErrors) {
	// 4, 8, then 6: one level closes, the error is queued and 6 continues
	// the block; 4 later closes one more.
	const std::vector<Token> tokens = scan_text("a:\n    b:\n        c\n      d\n      e\n    f\n");
	const std::vector<T::Type> expected = {T::IDENTIFIER, T::PUNCT_COLON, T::NEWLINE, T::INDENT, T::IDENTIFIER, T::PUNCT_COLON, T::NEWLINE, T::INDENT, T::IDENTIFIER, T::NEWLINE, T::ERROR, T::DEDENT, T::IDENTIFIER, T::NEWLINE, T::IDENTIFIER, T::NEWLINE, T::DEDENT, T::IDENTIFIER, T::NEWLINE, T::DEDENT, T::END_OF_FILE};
	EXPECT_EQ(kinds(tokens), expected) << describe(tokens);
	EXPECT_EQ(error_messages(tokens), std::vector<std::string>{"Unindent doesn't match the previous indentation level."});

	static const struct {
		const char *source;
		std::vector<std::string> errors;
	} cases[] = {
	    {"a:\n\tb\nc:\n  d\n", {"Used space character for indentation instead of tab as used before in the file."}},
	    {"a:\n \tb\n", {"Mixed use of tabs and spaces for indentation."}},
	    {"a\rb\n", {"Stray carriage return character in source code."}},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(error_messages(scan_text(c.source)), c.errors) << c.source;
	}
}

TEST(VNScriptTextTokenizerTest, TabIsFourColumnsAndIndentStartsTheLine) {
	const std::vector<Token> tokens = scan_text("if a:\n\tb\n");
	ASSERT_EQ(tokens[4].type, T::INDENT);
	EXPECT_EQ(tokens[4].start_column, 1);
	ASSERT_EQ(tokens[5].type, T::IDENTIFIER);
	EXPECT_EQ(tokens[5].start_column, 5);
	EXPECT_EQ(tokens[5].start_line, 2);
}

TEST(VNScriptTextTokenizerTest, MultilineModeDropsLayoutTokens) {
	VNScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a\n        b\nc");
	tokenizer.set_multiline_mode(true);
	const std::vector<Token> tokens = scan_all(tokenizer);
	EXPECT_EQ(kinds(tokens), (std::vector<T::Type>{T::IDENTIFIER, T::IDENTIFIER, T::IDENTIFIER, T::END_OF_FILE})) << describe(tokens);
	EXPECT_EQ(tokens[2].start_line, 3);
}

TEST(VNScriptTextTokenizerTest, ReturnedErrors) {
	static const struct {
		const char *source;
		const char *error;
	} cases[] = {
	    {"a \\ b", "Expected new line after \"\\\"."},
	    {"a \\\rb", "Unexpected carriage return character."},
	    {"(]", "Closing \"]\" doesn't match the opening \"(\"."},
	    {")", "Closing \")\" doesn't have an opening counterpart."},
	    {"a\u00a0b", "Invalid white space character U+00A0."},
	    {"\u00a7", "Invalid character \"\u00a7\" (U+00A7)."},
	    {"\"abc", "Unterminated string."},
	    {"0x", "Expected hexadecimal digit after \"0x\"."},
	    {"0B", "Expected binary digit after \"0b\"."},
	};
	for (const auto &c : cases) {
		const std::vector<Token> tokens = scan_text(c.source);
		const std::vector<std::string> errors = error_messages(tokens);
		ASSERT_FALSE(errors.empty()) << c.source;
		EXPECT_EQ(errors[0], c.error) << c.source;
	}
	// After a mismatched closing bracket the stack is empty.
	EXPECT_EQ(error_messages(scan_text("(])")), (std::vector<std::string>{"Closing \"]\" doesn't match the opening \"(\".", "Closing \")\" doesn't have an opening counterpart."}));
}

TEST(VNScriptTextTokenizerTest, QueuedErrorsComeAfterTheirTokenLatestFirst) {
	// Two queued inside one number: both follow the literal, the later first.
	const std::vector<Token> tokens = scan_text("0x_1__2");
	ASSERT_GE(tokens.size(), 3u);
	EXPECT_EQ(tokens[0].type, T::LITERAL);
	EXPECT_EQ(int64_t(tokens[0].literal), 0x12);
	EXPECT_EQ(error_messages(tokens), (std::vector<std::string>{"Multiple underscores cannot be adjacent in a numeric literal.", "Unexpected underscore after \"0x\"."}));
}

TEST(VNScriptTextTokenizerTest, NumberLiterals) {
	static const struct {
		const char *source;
		Variant value;
		std::vector<std::string> errors;
	} cases[] = {
	    {"0x1F", int64_t(31), {}},
	    {"0b101", int64_t(5), {}},
	    {"1_000", int64_t(1000), {}},
	    {"1e3", 1000.0, {}},
	    {"1.", 1.0, {}},
	    {".5", 0.5, {}},
	    {"x = -7", int64_t(-7), {}},
	    {"x = -0x10", int64_t(-16), {}},
	    {"9223372036854775807", int64_t(INT64_MAX), {}},
	    {"0x_1", int64_t(1), {"Unexpected underscore after \"0x\"."}},
	    {"1.2.3", 1.2, {"Cannot use a decimal point twice in a number."}},
	    {"0b12", int64_t(1), {"Invalid numeric notation."}},
	    {"12ab", int64_t(12), {"Invalid numeric notation."}},
	    {"1e", 1.0, {"Expected exponent value after \"e\"."}},
	    {"0x1.5", int64_t(1), {"Cannot use a decimal point in a hexadecimal number."}},
	};
	for (const auto &c : cases) {
		const std::vector<Token> tokens = scan_text(c.source);
		const Token *literal = nullptr;
		for (const Token &token : tokens) {
			if (token.type == T::LITERAL) {
				literal = &token;
				break;
			}
		}
		ASSERT_NE(literal, nullptr) << c.source;
		EXPECT_EQ(literal->literal.get_type(), c.value.get_type()) << c.source;
		EXPECT_EQ(literal->literal, c.value) << c.source;
		EXPECT_EQ(error_messages(tokens), c.errors) << c.source;
	}
}

TEST(VNScriptTextTokenizerTest, StringLiterals) {
	static const struct {
		const char *source;
		Variant value;
		std::vector<std::string> errors;
	} cases[] = {
	    {R"("a\tb\n")", String("a\tb\n"), {}},
	    {R"("\u00e9")", String::utf8("\u00e9"), {}},
	    {R"("\ud83d\ude00")", String::utf8("\U0001F600"), {}},
	    {R"("\U01F600")", String::utf8("\U0001F600"), {}},
	    {R"(r"a\"b")", String("a\\\"b"), {}},
	    {R"(r"a\\b")", String("a\\\\b"), {}},
	    {"\"\"\"a'\"b\nc\"\"\"", String("a'\"b\nc"), {}},
	    {R"(&"name")", StringName("name"), {}},
	    {R"(^"a/b")", NodePath("a/b"), {}},
	    {R"("a\qb")", String("ab"), {"Invalid escape in string."}},
	    {R"("\ud83dx")", String("x"), {"Invalid UTF-16 sequence in string, unpaired lead surrogate"}},
	    {R"("\ude00")", String(""), {"Invalid UTF-16 sequence in string, unpaired trail surrogate."}},
	    {R"("\u00zz")", String("zz"), {"Invalid hexadecimal digit in unicode escape sequence."}},
	};
	for (const auto &c : cases) {
		const std::vector<Token> tokens = scan_text(c.source);
		ASSERT_EQ(tokens[0].type, T::LITERAL) << c.source << " " << describe(tokens);
		EXPECT_EQ(tokens[0].literal.get_type(), c.value.get_type()) << c.source;
		EXPECT_EQ(tokens[0].literal, c.value) << c.source;
		EXPECT_EQ(error_messages(tokens), c.errors) << c.source;
	}
}

TEST(VNScriptTextTokenizerTest, EscapeBeyondTheLastCodePointIsRefusedAndDropped) {
	// A six-digit escape reaches 0xFFFFFF; no String may hold such a value.
	const std::vector<Token> tokens = scan_text(R"("a\UFFFFFFb")");
	ASSERT_EQ(tokens[0].type, T::LITERAL);
	EXPECT_EQ(tokens[0].literal, Variant(String("ab")));
	EXPECT_EQ(error_messages(tokens), std::vector<std::string>{"Invalid unicode code point."});
	const std::vector<Token> highest = scan_text(R"("\U10FFFF")");
	EXPECT_EQ(String(highest[0].literal).length(), 1);
	EXPECT_EQ(String(highest[0].literal)[0], char32_t(0x10FFFF));
	EXPECT_TRUE(error_messages(highest).empty());
}

TEST(VNScriptTextTokenizerTest, BackslashCarriageReturnInStrings) {
	// CRLF after a backslash continues the string like LF: nothing is kept.
	const std::vector<Token> crlf = scan_text("\"ab\\\r\ncd\"");
	ASSERT_EQ(crlf[0].type, T::LITERAL);
	EXPECT_EQ(crlf[0].literal, Variant(String("abcd")));
	EXPECT_TRUE(error_messages(crlf).empty());
	// A lone CR is no escape: reported, and no NUL enters the string.
	const std::vector<Token> lone = scan_text("\"ab\\\rcd\"");
	ASSERT_EQ(lone[0].type, T::LITERAL);
	EXPECT_EQ(lone[0].literal, Variant(String("abcd")));
	EXPECT_EQ(error_messages(lone), std::vector<std::string>{"Invalid escape in string."});
}

TEST(VNScriptTextTokenizerTest, AnnotationsKeepTheirAtSign) {
	const std::vector<Token> tokens = scan_text("@export_range @");
	ASSERT_EQ(tokens[0].type, T::ANNOTATION);
	EXPECT_EQ(tokens[0].literal, Variant(StringName("@export_range")));
	EXPECT_EQ(tokens[1].type, T::ANNOTATION);
	EXPECT_EQ(error_messages(tokens), std::vector<std::string>{"Expected annotation identifier after \"@\"."});
}

TEST(VNScriptTextTokenizerTest, CursorPlacement) {
	static const struct {
		int column;
		int offset;
		VNScriptTokenizer::CursorPlace place;
	} cases[] = {
	    {5, 2, VNScriptTokenizer::CURSOR_MIDDLE},
	    {7, 4, VNScriptTokenizer::CURSOR_END},
	    {8, 5, VNScriptTokenizer::CURSOR_END}, // in the blanks after it
	    {3, 0, VNScriptTokenizer::CURSOR_BEGINNING},
	    {10, -1, VNScriptTokenizer::CURSOR_NONE},
	};
	for (const auto &c : cases) {
		VNScriptTokenizerText tokenizer;
		tokenizer.set_source_code("a\nb\n  abcd  x\n");
		tokenizer.set_cursor_position(3, c.column);
		const std::vector<Token> tokens = scan_all(tokenizer);
		const Token *word = nullptr;
		for (const Token &token : tokens) {
			if (token.type == T::IDENTIFIER && token.start_line == 3 && token.start_column == 3) {
				word = &token;
			}
		}
		ASSERT_NE(word, nullptr);
		EXPECT_EQ(word->cursor_offset, c.offset) << c.column;
		EXPECT_EQ(word->cursor_place, c.place) << c.column;
	}
}

TEST(VNScriptTextTokenizerTest, ExpressionIndentedBlockRestoresLevels) {
	VNScriptTokenizerText tokenizer;
	tokenizer.set_source_code("a:\n\tx\n\t\ty\n\t\t\tz\n\t\t\t\tw\n");
	auto scan_to = [&](const char *p_name) {
		for (int i = 0; i < 100; i++) {
			const Token token = tokenizer.scan();
			if (token.type == T::IDENTIFIER && String(token.literal) == p_name) {
				return;
			}
		}
		FAIL() << p_name;
	};
	auto widths = [&]() {
		std::vector<int> result;
		for (int width : tokenizer.get_indent_stack()) {
			result.push_back(width);
		}
		return result;
	};
	scan_to("x");
	EXPECT_EQ(widths(), std::vector<int>{4});
	tokenizer.push_expression_indented_block();
	scan_to("w"); // three more levels open inside the block
	EXPECT_EQ(widths(), (std::vector<int>{4, 8, 12, 16}));
	tokenizer.pop_expression_indented_block();
	EXPECT_EQ(widths(), std::vector<int>{4});

	ErrorCapture capture;
	tokenizer.pop_expression_indented_block();
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_NE(capture.reports[0].error.find("indent_stack_stack.is_empty()"), std::string::npos);
}

TEST(VNScriptTextTokenizerTest, ManyLineContinuationsDoNotRecurse) {
	std::string source = "a = 1";
	for (int i = 0; i < 200000; i++) {
		source += " \\\n";
	}
	source += "+ 2\n";
	const std::vector<Token> tokens = scan_text(source.c_str());
	EXPECT_EQ(kinds(tokens), (std::vector<T::Type>{T::IDENTIFIER, T::OP_ASSIGN, T::LITERAL, T::OP_PLUS, T::LITERAL, T::NEWLINE, T::END_OF_FILE}));
	EXPECT_EQ(tokens[4].start_line, 200001);
}

// The identifier classes against python3's str.isidentifier, code point by
// code point. Python may carry an older Unicode: a difference is accepted
// only for a code point that its database does not assign.
TEST(VNScriptTextTokenizerTest, IdentifierClassesAgreeWithPython) {
	const std::string ranges_path = scratch_path("identifier_ranges.txt");
	std::string ranges;
	for (int which = 0; which < 2; which++) {
		bool in_range = false;
		char32_t first = 0;
		for (char32_t c = 0; c <= 0x110000; c++) {
			const bool member = c <= 0x10FFFF && (which == 0 ? VNScriptTokenizerText::is_identifier_start(c) : VNScriptTokenizerText::is_identifier_continue(c));
			if (member && !in_range) {
				first = c;
				in_range = true;
			} else if (!member && in_range) {
				ranges += (which == 0 ? "S " : "C ") + std::to_string(first) + " " + std::to_string(c - 1) + "\n";
				in_range = false;
			}
		}
	}
	write_file(ranges_path, ranges);
	const std::string command = "python3 data/vnscript/check_identifier_classes.py " + ranges_path;
	EXPECT_EQ(std::system(command.c_str()), 0) << command;
	std::remove(ranges_path.c_str());
}
