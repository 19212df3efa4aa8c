#include "core/string/translation_domain.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_translation_domain_lookups {

TEST(TranslationDomainLookupsTest, FormatPlaceholdersAreAPercentAndAConversion) {
	struct Case {
		const char *text;
		int index;
		bool expected;
	} cases[] = {
	    {"%s", 0, true},
	    {"a %d b", 2, true},
	    {"%X", 0, true},
	    {"%f", 0, true},
	    {"%", 0, false},
	    {"%q", 0, false},
	    {"%%", 0, false},
	    {"ab%", 2, false},
	    {"", 0, false},
	    {"s%s", 0, false},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(TranslationDomain::is_format_placeholder(String::utf8(c.text), c.index), c.expected) << c.text << " @" << c.index;
	}
}

} // namespace test_translation_domain_lookups
