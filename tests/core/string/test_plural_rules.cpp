#include "core/string/plural_rules.h"

#include "core/os/memory.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Owns the parsed rules for the test's scope.
struct ParsedRules {
	PluralRules *rules;
	explicit ParsedRules(const String &p_text)
	    : rules(PluralRules::parse(p_text)) {}
	~ParsedRules() {
		if (rules) {
			memdelete(rules);
		}
	}
	PluralRules *operator->() const { return rules; }
};

} // namespace

// The compiled expressions against the same rules written in C++, over a
// range of counts that crosses every modulus the rules use.
TEST(PluralRulesTest, CompiledRulesAgreeWithTheirCppForm) {
	const struct {
		const char *rules;
		int nplurals;
		std::function<int(int)> expected;
	} cases[] = {
	    {"nplurals=1; plural=0;", 1, [](int) { return 0; }},
	    {"nplurals=2; plural=(n != 1);", 2, [](int n) { return int(n != 1); }},
	    {"nplurals=2; plural=(n > 1);", 2, [](int n) { return int(n > 1); }},
	    {"nplurals=3; plural=(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2);", 3,
	     [](int n) { return n % 10 == 1 && n % 100 != 11 ? 0 : n % 10 >= 2 && n % 10 <= 4 && (n % 100 < 10 || n % 100 >= 20) ? 1
		                                                                                                                     : 2; }},
	    {"nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;", 3,
	     [](int n) { return n == 1 ? 0 : (n >= 2 && n <= 4) ? 1
		                                                    : 2; }},
	    {"nplurals=3; plural=n==1 ? 0 : (n==0 || (n%100 > 0 && n%100 < 20)) ? 1 : 2;", 3,
	     [](int n) { return n == 1 ? 0 : (n == 0 || (n % 100 > 0 && n % 100 < 20)) ? 1
		                                                                           : 2; }},
	    {"nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5);", 6,
	     [](int n) { return n == 0 ? 0 : n == 1                       ? 1
		                             : n == 2                         ? 2
		                             : n % 100 >= 3 && n % 100 <= 10  ? 3
		                             : n % 100 >= 11 && n % 100 <= 99 ? 4
		                                                              : 5; }},
	    // Precedence: * before +, + before <, < before ==, == before &&, && before ||.
	    {"nplurals=9; plural=n*2+1 < 7 == 1 && !(n - 1) || n % 5 == 4;", 9,
	     [](int n) { return int(((n * 2 + 1 < 7) == 1 && !(n - 1)) || n % 5 == 4); }},
	    {"nplurals=9; plural=-n + +8 - n / 3;", 9, [](int n) { return -n + 8 - n / 3; }},
	};
	for (const auto &c : cases) {
		ParsedRules rules(c.rules);
		ASSERT_NE(rules.rules, nullptr) << c.rules;
		EXPECT_EQ(rules->get_nplurals(), c.nplurals) << c.rules;
		for (int n = 0; n <= 1200; n++) {
			ASSERT_EQ(rules->evaluate(n), c.expected(n)) << c.rules << " n=" << n;
		}
	}
}

// The evaluation cache is indexed by n modulo its size: counts that share a
// slot must not share an answer.
TEST(PluralRulesTest, CountsSharingACacheSlotKeepTheirOwnForms) {
	ParsedRules rules("nplurals=2; plural=(n != 1);");
	for (int round = 0; round < 2; round++) {
		EXPECT_EQ(rules->evaluate(1), 0);
		EXPECT_EQ(rules->evaluate(17), 1);
		EXPECT_EQ(rules->evaluate(33), 1);
		EXPECT_EQ(rules->evaluate(1), 0);
	}
}

TEST(PluralRulesTest, MalformedRuleTextsAreRefusedWithAReport) {
	const struct {
		const char *rules;
		const char *message;
	} cases[] = {
	    {"plural=(n != 1);", "Invalid plural rules format. Missing `nplurals`."},
	    {"nplurals 2; plural=(n != 1);", "Invalid plural rules format. Missing equal sign after `nplurals`."},
	    {"nplurals x=2; plural=(n != 1);", "Invalid plural rules format. Missing equal sign after `nplurals`."},
	    {"nplurals=2 plural=(n != 1)", "Invalid plural rules format. Missing semicolon after `nplurals`."},
	    {"nplurals=two; plural=(n != 1);", "Invalid plural rules format. `nplurals` should be an integer."},
	    {"nplurals=0; plural=0;", "Invalid plural rules format. `nplurals` should be at least 1."},
	    {"nplurals=-3; plural=0;", "Invalid plural rules format. `nplurals` should be at least 1."},
	    {"nplurals=99999999999; plural=0;", "Invalid plural rules format. `nplurals` is too large."},
	    {"nplurals=2; plural (n != 1);", "Invalid plural rules format. Missing equal sign after `plural`."},
	    {"nplurals=2;", "Invalid plural rules format. Missing equal sign after `plural`."},
	    {"nplurals=2; plural=  ;", "Invalid plural rules format. `plural` expression is empty."},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		ParsedRules rules(c.rules);
		EXPECT_EQ(rules.rules, nullptr) << c.rules;
		ASSERT_EQ(capture.count(), 1u) << c.rules;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.rules;
		EXPECT_EQ(capture.reports[0].function, "parse");
	}
}

TEST(PluralRulesTest, AMissingFinalSemicolonOnlyWarns) {
	ErrorCapture capture;
	ParsedRules rules("nplurals=2; plural=(n > 1)");
	ASSERT_NE(rules.rules, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports[0].error, "Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
	EXPECT_EQ(rules->evaluate(1), 0);
	EXPECT_EQ(rules->evaluate(2), 1);
}

TEST(PluralRulesTest, BadExpressionsReportOnEvaluationAndGiveFormZero) {
	const struct {
		const char *expression;
		const char *error;
	} cases[] = {
	    {"(n != 1", "Cannot parse expression \"(n != 1\". Error: Expected ')'."},
	    {"n ? 1", "Cannot parse expression \"n ? 1\". Error: Expected ':'."},
	    {"n ==", "Cannot parse expression \"n ==\". Error: Unexpected end of expression."},
	    {"n = 1", "Cannot parse expression \"n = 1\". Error: Unexpected character '='."},
	    {"x > 1", "Cannot parse expression \"x > 1\". Error: Unexpected character 'x'."},
	    {"n 1", "Cannot parse expression \"n 1\". Error: Unexpected character '1'."},
	    {"99999999999999999999", "Cannot parse expression \"99999999999999999999\". Error: Number is too large."},
	    {"10 / (n - 3)", "Cannot evaluate expression \"10 / (n - 3)\"."},
	    {"n % (n - 3)", "Cannot evaluate expression \"n % (n - 3)\"."},
	    {"9223372036854775807 + n", "Cannot evaluate expression \"9223372036854775807 + n\"."},
	    {"-9223372036854775807 - n - 1", "Cannot evaluate expression \"-9223372036854775807 - n - 1\"."},
	    {"4611686018427387904 * (n - 1)", "Cannot evaluate expression \"4611686018427387904 * (n - 1)\"."},
	};
	for (const auto &c : cases) {
		ParsedRules rules(String("nplurals=2; plural=") + c.expression + ";");
		ASSERT_NE(rules.rules, nullptr) << c.expression;
		ErrorCapture capture;
		EXPECT_EQ(rules->evaluate(3), 0) << c.expression;
		ASSERT_EQ(capture.count(), 1u) << c.expression;
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(capture.reports[0].function, "evaluate");
	}
}

TEST(PluralRulesTest, LogicalOperatorsAndConditionalsSkipTheBranchNotTaken) {
	ParsedRules rules("nplurals=3; plural=(n != 0 && 10 / n > 2) || (n == 0 ? 0 : 5 % n == 1);");
	ErrorCapture capture;
	EXPECT_EQ(rules->evaluate(0), 0);
	EXPECT_EQ(rules->evaluate(3), 1);
	EXPECT_EQ(rules->evaluate(4), 1);
	EXPECT_EQ(rules->evaluate(5), 0);
	EXPECT_EQ(capture.count(), 0u);
}

// Rules come from translation files: nesting, prefix chains and operator
// chains of any length end in a report, never in a stack overflow.
TEST(PluralRulesTest, DeepOrLongExpressionsAreRefused) {
	String parens;
	for (int i = 0; i < 2000; i++) {
		parens += "(";
	}
	String bangs;
	for (int i = 0; i < 2000; i++) {
		bangs += "!";
	}
	String sum = "n";
	for (int i = 0; i < 500; i++) {
		sum += "+n";
	}
	String ternary = "0";
	for (int i = 0; i < 300; i++) {
		ternary = String("n ? 1 : ") + ternary;
	}
	for (const String &expression : {parens + "n", bangs + "n", sum, ternary}) {
		ParsedRules rules("nplurals=2; plural=" + expression + ";");
		ASSERT_NE(rules.rules, nullptr);
		ErrorCapture capture;
		EXPECT_EQ(rules->evaluate(1), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_NE(capture.reports[0].error.find("Error: Expression is nested too deeply."), std::string::npos);
	}

	// Within the limit all is well.
	String nested = "n";
	for (int i = 0; i < 40; i++) {
		nested = "(" + nested + ")";
	}
	ParsedRules rules("nplurals=2; plural=" + nested + " != 1;");
	ErrorCapture capture;
	EXPECT_EQ(rules->evaluate(1), 0);
	EXPECT_EQ(rules->evaluate(2), 1);
	EXPECT_EQ(capture.count(), 0u);
}
