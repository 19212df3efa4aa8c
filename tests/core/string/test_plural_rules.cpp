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

// The split rules against the same rules written in C++, over counts that
// cross every modulus the rules use.
TEST(PluralRulesTest, RulesAgreeWithTheirCppForm) {
	const struct {
		const char *rules;
		int nplurals;
		std::function<int(int)> expected;
	} cases[] = {
	    {"nplurals=1; plural=0;", 1, [](int) { return 0; }},
	    {"nplurals=2; plural=(n != 1);", 2, [](int n) { return int(n != 1); }},
	    {"nplurals=2; plural=(n > 1);", 2, [](int n) { return int(n > 1); }},
	    {"nplurals=3; plural=n==1 ? 0 : n==2 ? 1 : 2;", 3, [](int n) { return n == 1 ? 0 : n == 2 ? 1
		                                                                                          : 2; }},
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
	    // A parenthesised conditional between "?" and ":".
	    {"nplurals=4; plural=n < 10 ? (n == 1 ? 0 : 1) : n % 2 == 0 ? 2 : 3;", 4,
	     [](int n) { return n < 10 ? (n == 1 ? 0 : 1) : n % 2 == 0 ? 2
		                                                           : 3; }},
	    // Outer parentheses that do not enclose the whole text stay.
	    {"nplurals=300; plural=(n % 7)+(n % 3);", 300, [](int n) { return n % 7 + n % 3; }},
	};
	for (const auto &c : cases) {
		ParsedRules rules(c.rules);
		ASSERT_NE(rules.rules, nullptr) << c.rules;
		EXPECT_EQ(rules->get_nplurals(), c.nplurals) << c.rules;
		for (int n = 0; n <= 230; n++) {
			ASSERT_EQ(rules->evaluate(n), c.expected(n)) << c.rules << " n=" << n;
		}
	}
}

TEST(PluralRulesTest, MalformedHeadersAreRefusedWithAReport) {
	const struct {
		const char *rules;
		const char *condition;
		const char *message;
	} cases[] = {
	    {"nplurals 2; plural 1;", "nplurals_eq == -1", "Invalid plural rules format. Missing equal sign for `nplurals`."},
	    {"nplurals=2 plural=n!=1", "nplurals_semi_col == -1", "Invalid plural rules format. Missing semicolon for `nplurals`."},
	    {"nplurals=two; plural=0;", "!nplurals_str.is_valid_int()", "Invalid plural rules format. `nplurals` should be an integer."},
	    {"nplurals=0; plural=0;", "nplurals < 1", "Invalid plural rules format. `nplurals` should be at least 1."},
	    {"nplurals=-3; plural=0;", "nplurals < 1", "Invalid plural rules format. `nplurals` should be at least 1."},
	    {"nplurals=2;", "expression_eq == -1", "Invalid plural rules format. Missing equal sign for `plural`."},
	    {"nplurals=2; plural=;", "expression_end <= expression_start", "Invalid plural rules format. `plural` expression is empty."},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		ParsedRules rules(c.rules);
		EXPECT_EQ(rules.rules, nullptr) << c.rules;
		ASSERT_EQ(capture.count(), 1u) << c.rules;
		EXPECT_EQ(capture.reports[0].error, std::string("Condition \"") + c.condition + "\" is true. Returning: nullptr") << c.rules;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.rules;
	}
}

// Only the "=" and ";" positions matter; the words before them are not read.
TEST(PluralRulesTest, KeyWordsAreNotLookedAt) {
	ParsedRules rules("count = 3 ; which = n % 3 ;");
	ASSERT_NE(rules.rules, nullptr);
	EXPECT_EQ(rules->get_nplurals(), 3);
	EXPECT_EQ(rules->get_plural(), "n % 3");
	EXPECT_EQ(rules->evaluate(5), 2);
}

TEST(PluralRulesTest, AMissingFinalSemicolonOnlyWarns) {
	ErrorCapture capture;
	ParsedRules rules("nplurals=2; plural=n != 1");
	ASSERT_NE(rules.rules, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports[0].error, "Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
	EXPECT_EQ(rules->evaluate(1), 0);
	EXPECT_EQ(rules->evaluate(0), 1);
	EXPECT_EQ(rules->evaluate(2), 1);
}

// A "?" without its ":" used to split into the same text forever.
TEST(PluralRulesTest, ConditionalsWithoutColonOrTooDeepAreRefused) {
	String chain = "0";
	for (int i = 0; i < PluralRules::MAX_SPLIT_DEPTH + 1; i++) {
		chain = "n == " + String::num_int64(i) + " ? 1 : " + chain;
	}
	const String cases[] = {
	    "n ? 1",
	    "n == 1 ? (n ? 1) : 2",
	    "n : 1 ? 2",
	    chain,
	};
	for (const String &expression : cases) {
		ErrorCapture capture;
		ParsedRules rules("nplurals=2; plural=" + expression + ";");
		EXPECT_EQ(rules.rules, nullptr) << u8(expression);
		EXPECT_EQ(capture.count(), 1u) << u8(expression);
	}

	// A chain within the limit works.
	String shorter = "0";
	for (int i = 0; i < 40; i++) {
		shorter = "n == " + String::num_int64(i) + " ? 1 : " + shorter;
	}
	ParsedRules rules("nplurals=2; plural=" + shorter + ";");
	ASSERT_NE(rules.rules, nullptr);
	EXPECT_EQ(rules->evaluate(39), 1);
	EXPECT_EQ(rules->evaluate(40), 0);
}

// A node the evaluator cannot handle gives 0 and one report per uncached
// count; the 0 is cached like any answer.
TEST(PluralRulesTest, BadNodesGiveFormZeroWithAReport) {
	const struct {
		const char *expression;
		const char *condition;
		const char *message_start;
	} cases[] = {
	    {"n ==", "err != OK", "Cannot parse expression \"n ==\". Error: "},
	    {"n == 3 ? 1 + : 1", "err != OK", "Cannot parse expression \"1 +\". Error: "},
	    {"n == 3 ? x : 1", "expr->has_execute_failed()", "Cannot evaluate expression \"x\"."},
	    {"10 % (n - 3) == 1", "expr->has_execute_failed()", "Cannot evaluate expression \"10 % (n - 3) == 1\"."},
	};
	for (const auto &c : cases) {
		ParsedRules rules(String("nplurals=2; plural=") + c.expression + ";");
		ASSERT_NE(rules.rules, nullptr) << c.expression;
		ErrorCapture capture;
		EXPECT_EQ(rules->evaluate(3), 0) << c.expression;
		ASSERT_GE(capture.count(), 1u) << c.expression;
		const ErrorReport &last = capture.reports.back();
		EXPECT_EQ(last.error, std::string("Condition \"") + c.condition + "\" is true. Returning: 0") << c.expression;
		EXPECT_EQ(last.message.rfind(c.message_start, 0), 0u) << last.message;
		const size_t reports = capture.count();
		EXPECT_EQ(rules->evaluate(3), 0);
		EXPECT_EQ(capture.count(), reports) << c.expression;
	}
}

TEST(PluralRulesTest, CacheDropsTheLeastRecentlyUsedCount) {
	ParsedRules rules("nplurals=2; plural=(n != 1);");
	ASSERT_NE(rules.rules, nullptr);
	for (int n = 0; n < PluralRules::CACHE_CAPACITY; n++) {
		EXPECT_EQ(rules->evaluate(n), int(n != 1));
	}
	EXPECT_EQ(rules->evaluate(0), 1);    // 0 becomes the most recent
	EXPECT_EQ(rules->evaluate(1000), 1); // the 65th distinct count
	EXPECT_TRUE(rules->is_cached(0));
	EXPECT_FALSE(rules->is_cached(1));
	EXPECT_TRUE(rules->is_cached(2));
	EXPECT_TRUE(rules->is_cached(1000));
	EXPECT_EQ(rules->evaluate(1), 0); // recomputed, evicting 2
	EXPECT_FALSE(rules->is_cached(2));
}

TEST(PluralRulesTest, IsAPlainObjectAndNotRefCounted) {
	ParsedRules rules("nplurals=1; plural=0;");
	ASSERT_NE(rules.rules, nullptr);
	EXPECT_EQ(rules->get_class(), "Object");
	EXPECT_FALSE(rules->is_ref_counted());
}
