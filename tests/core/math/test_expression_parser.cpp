#include "tests/core/math/test_expression_common.h"

#include <gtest/gtest.h>

namespace test_expression_parser {

// Names a, b and x read inputs 0, 1 and 2 in every case below.
const Vector<String> input_names = {"a", "b", "x"};

struct TreeCase {
	const char *text;
	const char *tree;
};

void PrintTo(const TreeCase &p_case, std::ostream *p_os) {
	*p_os << p_case.text;
}

class ExpressionTreeTest : public testing::TestWithParam<TreeCase> {};

TEST_P(ExpressionTreeTest, BuildsTheTree) {
	const TreeCase &c = GetParam();
	Expression expr;
	ErrorCapture capture;
	ASSERT_EQ(expr.parse(c.text, input_names), OK) << expression_error(expr);
	EXPECT_EQ(ExpressionTestAccess::tree(expr), c.tree);
	EXPECT_TRUE(expr.get_error_text().is_empty());
	EXPECT_EQ(capture.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Precedence, ExpressionTreeTest,
                         testing::Values(
                             TreeCase{"1 + 2 * 3", "(+ int=1 (* int=2 int=3))"},
                             TreeCase{"(1 + 2) * 3", "(* (+ int=1 int=2) int=3)"},
                             TreeCase{"1 - 2 - 3", "(- (- int=1 int=2) int=3)"},
                             // Equal priorities reduce left to right, the power too.
                             TreeCase{"2 ** 3 ** 2", "(** (** int=2 int=3) int=2)"},
                             TreeCase{"-2 ** 2", "(unary- (** int=2 int=2))"},
                             TreeCase{"2 * -1", "(* int=2 (unary- int=1))"},
                             TreeCase{"not a == b", "(not (== $0 $1))"},
                             TreeCase{"a and not b", "(and $0 (not $1))"},
                             TreeCase{"a or b and x", "(or $0 (and $1 $2))"},
                             TreeCase{"a && b || !x", "(or (and $0 $1) (not $2))"},
                             TreeCase{"1 & 2 == 2", "(== (& int=1 int=2) int=2)"},
                             TreeCase{"1 | 2 ^ 3 & 4", "(| int=1 (^ int=2 (& int=3 int=4)))"},
                             TreeCase{"1 << 2 + 3", "(<< int=1 (+ int=2 int=3))"},
                             TreeCase{"1 + 2 < 3 >> 1", "(< (+ int=1 int=2) (>> int=3 int=1))"},
                             TreeCase{"not 1 in [1]", "(not (in int=1 [int=1]))"},
                             TreeCase{"1 in [1] == true", "(in int=1 (== [int=1] bool=true))"},
                             TreeCase{"-!x", "(unary- (not $2))"},
                             TreeCase{"- - x", "(unary- (unary- $2))"},
                             TreeCase{"~-x", "(~ (unary- $2))"},
                             TreeCase{"-~x", "(unary- (~ $2))"},
                             TreeCase{"~5", "(~ int=5)"},
                             TreeCase{"-x * 2", "(* (unary- $2) int=2)"},
                             TreeCase{"a % b / x", "(/ (% $0 $1) $2)"},
                             TreeCase{"a != b <= x", "(<= (!= $0 $1) $2)"},
                             TreeCase{"a >= b > x", "(> (>= $0 $1) $2)"}));

INSTANTIATE_TEST_SUITE_P(Operands, ExpressionTreeTest,
                         testing::Values(
                             // Text after the first complete expression is ignored.
                             TreeCase{"1 2", "int=1"},
                             TreeCase{"a.1", "$0"},
                             TreeCase{"[1, 2,]", "[int=1, int=2]"},
                             TreeCase{"[]", "[]"},
                             TreeCase{"{1: 2,}", "{int=1: int=2}"},
                             TreeCase{"{}", "{}"},
                             TreeCase{"{'k': [a], 2: {}}", "{\"k\": [$0], int=2: {}}"},
                             TreeCase{"f(1,)", "(call self f int=1)"},
                             TreeCase{"f()", "(call self f)"},
                             TreeCase{"foo", "(. self foo)"},
                             TreeCase{"self", "self"},
                             TreeCase{"self.foo", "(. self foo)"},
                             TreeCase{"$5", "$5"},
                             TreeCase{"null", "Nil=<null>"},
                             TreeCase{"max(1)", "(max int=1)"},
                             TreeCase{"max(1, 2, 3)", "(max int=1 int=2 int=3)"},
                             TreeCase{"abs(-1)", "(abs (unary- int=1))"},
                             TreeCase{"Vector2(1, 2).x", "(. (new Vector2 int=1 int=2) x)"},
                             TreeCase{"Array()", "(new Array)"},
                             TreeCase{"'abc'.length()", "(call \"abc\" length)"},
                             TreeCase{"[1, 2][0]", "([] [int=1, int=2] int=0)"},
                             TreeCase{"a[b][x]", "([] ([] $0 $1) $2)"},
                             TreeCase{"a.b.c(1).d", "(. (call (. $0 b) c int=1) d)"},
                             // A utility function's name after "." is an ordinary method.
                             TreeCase{"x.max(1)", "(call $2 max int=1)"},
                             TreeCase{"x.sin", "(. $2 sin)"},
                             TreeCase{"(((a)))", "$0"}));

TEST(ExpressionParserTest, TheFirstEqualInputNameWins) {
	Expression expr;
	ASSERT_EQ(expr.parse("x + y", {"x", "x", "y"}), OK);
	EXPECT_EQ(ExpressionTestAccess::tree(expr), "(+ $0 $2)");
	// Names compare exactly.
	ASSERT_EQ(expr.parse("X", {"x"}), OK);
	EXPECT_EQ(ExpressionTestAccess::tree(expr), "(. self X)");
}

TEST(ExpressionParserTest, EachOperatorTokenMapsToItsOperator) {
	const char *const operators[] = {"in", "==", "!=", "<", "<=", ">", ">=", "+", "-", "*", "/", "%", "**", "<<", ">>", "&", "|", "^"};
	for (const char *op : operators) {
		Expression expr;
		ASSERT_EQ(expr.parse(String("a ") + op + " b", input_names), OK) << op;
		EXPECT_EQ(ExpressionTestAccess::tree(expr), std::string("(") + op + " $0 $1)");
	}
	const char *const spelled[][2] = {{"and", "and"}, {"&&", "and"}, {"or", "or"}, {"||", "or"}};
	for (const auto &pair : spelled) {
		Expression expr;
		ASSERT_EQ(expr.parse(String("a ") + pair[0] + " b", input_names), OK);
		EXPECT_EQ(ExpressionTestAccess::tree(expr), std::string("(") + pair[1] + " $0 $1)");
	}
}

struct ParseErrorCase {
	const char *text;
	const char *error;
	// Errors the parser also reports through the engine's error output.
	size_t reports;
};

void PrintTo(const ParseErrorCase &p_case, std::ostream *p_os) {
	*p_os << p_case.text;
}

class ExpressionParseErrorTest : public testing::TestWithParam<ParseErrorCase> {};

TEST_P(ExpressionParseErrorTest, FailsWithTheFirstError) {
	const ParseErrorCase &c = GetParam();
	Expression expr;
	ErrorCapture capture;
	EXPECT_EQ(expr.parse(c.text, input_names), ERR_INVALID_PARAMETER);
	EXPECT_EQ(expression_error(expr), c.error);
	EXPECT_FALSE(ExpressionTestAccess::has_tree(expr));
	EXPECT_EQ(capture.count(), c.reports);
}

INSTANTIATE_TEST_SUITE_P(Syntax, ExpressionParseErrorTest,
                         testing::Values(
                             ParseErrorCase{"", "Expected expression.", 0},
                             ParseErrorCase{"+1", "Expected expression.", 0},
                             ParseErrorCase{")", "Expected expression.", 0},
                             ParseErrorCase{"1 +", "Expected expression.", 0},
                             ParseErrorCase{"in", "Expected expression.", 0},
                             ParseErrorCase{"[,]", "Expected expression.", 0},
                             ParseErrorCase{"(1", "Expected ')'", 0},
                             ParseErrorCase{"(1]", "Expected ')'", 0},
                             ParseErrorCase{"Vector2", "Expected '('", 0},
                             ParseErrorCase{"sin 1", "Expected '('", 0},
                             ParseErrorCase{"f(1 2)", "Expected ',' or ')'", 0},
                             ParseErrorCase{"Vector2(1 2)", "Expected ',' or ')'", 0},
                             ParseErrorCase{"[1 2]", "Expected ',' or ']'", 0},
                             ParseErrorCase{"{1 2}", "Expected ':'", 0},
                             ParseErrorCase{"{1: 2 3}", "Expected ',' or '}'", 0},
                             ParseErrorCase{"a.", "Expected identifier after '.'", 0},
                             ParseErrorCase{"a.+", "Expected identifier after '.'", 0},
                             ParseErrorCase{"a.self", "Expected identifier after '.'", 0},
                             ParseErrorCase{"a[1", "Expected ']' at end of index.", 0},
                             ParseErrorCase{"abs()", "Builtin func 'abs' expects 1 argument(s).", 0},
                             ParseErrorCase{"pow(1)", "Builtin func 'pow' expects 2 argument(s).", 0},
                             ParseErrorCase{"2 ** -1", "Unexpected two consecutive operators.", 0},
                             ParseErrorCase{"a == not b", "Unexpected two consecutive operators.", 0},
                             ParseErrorCase{"a not b", "Yet another parser bug....", 1},
                             ParseErrorCase{"a ~ b", "Yet another parser bug....", 1},
                             // The token read after the expression is still checked.
                             ParseErrorCase{"1 $", "Expected number after '$'", 0},
                             ParseErrorCase{"1 = 2", "Expected '='", 0},
                             // Only the first error survives.
                             ParseErrorCase{"(1 ] $", "Expected ')'", 0},
                             ParseErrorCase{"f(1, 'x", "Unterminated String", 0}));

TEST(ExpressionParserTest, TheReportedParserBugNamesItsFunction) {
	Expression expr;
	ErrorCapture capture;
	EXPECT_EQ(expr.parse("a not b"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_parse_expression");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: nullptr");
}

TEST(ExpressionParserTest, ANewParseStartsClean) {
	Expression expr;
	ASSERT_EQ(expr.parse("(1"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(expression_error(expr), "Expected ')'");
	ASSERT_EQ(expr.parse("1 + 1"), OK);
	EXPECT_TRUE(expr.get_error_text().is_empty());
	EXPECT_EQ(ExpressionTestAccess::tree(expr), "(+ int=1 int=1)");
	// The input names of the last parse apply.
	ASSERT_EQ(expr.parse("a", {"a"}), OK);
	EXPECT_EQ(ExpressionTestAccess::tree(expr), "$0");
	ASSERT_EQ(expr.parse("a"), OK);
	EXPECT_EQ(ExpressionTestAccess::tree(expr), "(. self a)");
}

String repeated(const char *p_piece, int p_count) {
	String s;
	for (int i = 0; i < p_count; i++) {
		s += p_piece;
	}
	return s;
}

TEST(ExpressionParserLimitsTest, NestingIsBounded) {
	Expression expr;
	const int allowed = Expression::MAX_NESTING_DEPTH - 1;
	EXPECT_EQ(expr.parse(repeated("(", allowed) + "1" + repeated(")", allowed)), OK) << expression_error(expr);
	EXPECT_EQ(expr.parse(repeated("[", allowed) + repeated("]", allowed)), OK) << expression_error(expr);

	const char *const openers[] = {"(", "[", "f(", "{1:", "a["};
	for (const char *opener : openers) {
		ErrorCapture capture;
		EXPECT_EQ(expr.parse(repeated(opener, 100000) + "1"), ERR_INVALID_PARAMETER) << opener;
		EXPECT_EQ(expression_error(expr), "Too many nested parentheses, brackets or braces in expression.");
		EXPECT_EQ(capture.count(), 0u);
	}
}

TEST(ExpressionParserLimitsTest, TreeDepthIsBoundedAlsoForFlatChains) {
	Expression expr;
	const int allowed = Expression::MAX_TREE_DEPTH - 1;
	// A sum of n terms is a left spine n levels deep.
	ASSERT_EQ(expr.parse("1" + repeated(" + 1", allowed - 1)), OK) << expression_error(expr);
	EXPECT_EQ(ExpressionTestAccess::root_depth(expr), uint32_t(allowed));

	const String too_deep[] = {
	    "1" + repeated(" + 1", 200000),
	    repeated("-", 200000) + "1",
	    "a" + repeated(".b", 200000),
	    "a" + repeated("[0]", 5000),
	    "[" + repeated("-", Expression::MAX_TREE_DEPTH) + "1]",
	};
	for (const String &text : too_deep) {
		EXPECT_EQ(expr.parse(text), ERR_INVALID_PARAMETER);
		EXPECT_EQ(expression_error(expr), "Expression is too long or too deeply nested.");
		EXPECT_FALSE(ExpressionTestAccess::has_tree(expr));
	}
}

TEST(ExpressionParserLimitsTest, WideExpressionsWithinTheDepthParse) {
	// Many operands side by side keep the tree shallow.
	Expression expr;
	ASSERT_EQ(expr.parse("[" + repeated("1 * 2 + ", 50000) + "0]"), ERR_INVALID_PARAMETER);
	ASSERT_EQ(expr.parse("[" + repeated("1, ", 100000) + "0]"), OK) << expression_error(expr);
	EXPECT_EQ(ExpressionTestAccess::root_depth(expr), 2u);
	ASSERT_EQ(expr.parse("f(" + repeated("(1 + 2) * 3, ", 10000) + "0)"), OK) << expression_error(expr);
}

} // namespace test_expression_parser
