#include "core/object/script_language.h"

#include "tests/core/object/test_script_fixtures.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_script_language {

using Option = ScriptLanguage::CodeCompletionOption;

Option option(const char *p_display, std::initializer_list<std::pair<int, int>> p_matches, int p_location = 1024) {
	Option result;
	result.display = p_display;
	for (const std::pair<int, int> &piece : p_matches) {
		result.matches.push_back(piece);
	}
	result.location = p_location;
	return result;
}

Array key(std::initializer_list<int> p_values) {
	Array result;
	for (int value : p_values) {
		result.push_back(value);
	}
	return result;
}

TEST(CodeCompletionOptionTest, TheKeyRanksHowTheTypedTextMatched) {
	struct Case {
		const char *name;
		Option option;
		const char *base;
		Array expected;
	};
	const Case cases[] = {
	    {"nothing typed", option("Node", {{0, 3}}, 256), "", key({256})},
	    {"lower case prefix", option("Node", {{0, 3}}), "nod", key({1, 0, 1, 1024, 0})},
	    {"upper case prefix", option("Node", {{0, 3}}), "NOD", key({1, 0, 2, 1024, 0})},
	    {"exact prefix", option("Node", {{0, 3}}), "Nod", key({1, 0, 0, 1024, 0})},
	    {"inner piece", option("get_node", {{4, 4}}), "node", key({1, 1, 0, 1024, 4})},
	    {"two pieces", option("get_node", {{0, 1}, {4, 2}}), "gNo", key({2, 0, 1, 1024, 0})},
	    {"no pieces", option("Node", {}), "x", key({1024})},
	    // Pieces reaching past either text count what lies outside as
	    // mismatched instead of reading beyond it.
	    {"piece past the display", option("get_node", {{6, 4}}), "node", key({1, 1, 4, 1024, 6})},
	    {"piece longer than typed", option("get_node", {{4, 4}}), "n", key({1, 1, 3, 1024, 4})},
	    {"piece before the display", option("Node", {{-2, 3}}), "xxN", key({1, 1, 2, 1024, -2})},
	};
	for (const Case &c : cases) {
		Option subject = c.option;
		const Array computed = subject.get_option_characteristics(c.base);
		EXPECT_EQ(computed, c.expected) << c.name;
		EXPECT_FALSE(subject.matches_dirty) << c.name;
		EXPECT_EQ(subject.cached_characteristics, c.expected) << c.name;
		EXPECT_EQ(computed.get_typed_builtin(), uint32_t(Variant::INT)) << c.name;
	}
}

TEST(CodeCompletionOptionTest, TheKeyIsKeptUntilTheMatchesChange) {
	Option subject = option("Node", {{0, 3}});
	const Array first = subject.get_option_characteristics("nod");
	EXPECT_EQ(subject.get_option_characteristics("NOD"), first);
	// The caller's copy is its own.
	Array copy = subject.get_option_characteristics("nod");
	copy.push_back(9);
	EXPECT_EQ(subject.cached_characteristics, first);

	subject.matches.write[0] = {0, 4};
	subject.matches_dirty = true;
	ErrorCapture capture;
	EXPECT_EQ(subject.get_option_cached_characteristics(), first);
	EXPECT_EQ(subject.get_option_cached_characteristics(), first);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Characteristics are not up to date.");
	EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_WARNING));

	EXPECT_EQ(subject.get_option_characteristics("Node"), key({1, 0, 0, 1024, 0}));
	subject.clear_characteristics();
	EXPECT_TRUE(subject.cached_characteristics.is_empty());
	EXPECT_EQ(subject.cached_characteristics.get_typed_builtin(), uint32_t(Variant::INT));
}

TEST(CodeCompletionOptionTest, OptionsSortByKeyThenPiecesThenNaturalText) {
	std::vector<Option> options = {
	    option("item10", {{0, 2}}),
	    option("Item9", {{0, 2}}),
	    option("it_long", {{0, 3}}),
	    option("get_it", {{4, 2}}),
	    option("local", {{0, 2}}, 0),
	};
	// Equal keys for the first three; the typed text is two or three
	// characters, so the piece lengths differ.
	for (Option &E : options) {
		E.get_option_characteristics(E.display.substr(E.matches[0].first, E.matches[0].second));
	}
	options[2].cached_characteristics = options[0].cached_characteristics;
	std::sort(options.begin(), options.end(), ScriptLanguage::CodeCompletionOptionCompare());
	std::vector<String> order;
	for (const Option &E : options) {
		order.push_back(E.display);
	}
	EXPECT_EQ(order, std::vector<String>({"local", "it_long", "Item9", "item10", "get_it"}));
}

TEST(ScriptLanguageDefaultsTest, ALanguageAnswersTheNeutralDefaults) {
	script_test::TableScriptLanguage language;
	EXPECT_EQ(language.preferred_file_name_casing(), ScriptLanguage::SCRIPT_NAME_CASING_SNAKE_CASE);
	EXPECT_TRUE(language.can_make_function());
	EXPECT_FALSE(language.overrides_external_editor());
	EXPECT_EQ(language.open_in_external_editor(Ref<Script>(), 1, 1), ERR_UNAVAILABLE);
	EXPECT_EQ(language.validate_path("res://a.tbl"), "");
	ScriptLanguage::SymbolLookupResult result;
	EXPECT_EQ(language.lookup_code("", "", "", nullptr, result), ERR_UNAVAILABLE);
}

} // namespace test_script_language
