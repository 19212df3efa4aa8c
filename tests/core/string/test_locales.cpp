#include "core/string/locale_data.h"
#include "core/string/locale_utils.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

struct LocalePair {
	const char *input;
	const char *expected;
};

String u32(const char32_t *p_text) {
	return String(p_text);
}

// Words of a space-separated source list.
Vector<String> words(const char *p_list) {
	return String(p_list).split(" ");
}

TEST(LocaleTest, StandardizeCanonicalForm) {
	const LocalePair cases[] = {
	    {"en-US", "en_US"},
	    {"en_us", "en"},    // lower-case country dropped, not corrected
	    {"EN_US", "EN_US"}, // the language keeps its case
	    {"en__US", "en_US"},
	    {"en_Abcd_US", "en_US"}, // unknown script dropped
	    {"en_latn_US", "en_US"}, // script not in title case
	    {"in_ID", "id_ID"},
	    {"iw", "he"},
	    {"no_NO", "nb_NO"},
	    {"C", "en"},
	    {"en_UK", "en_GB"},
	    {"my_BU", "my_MM"},
	    {"sr@latin", "sr_Latn"},
	    {"sr_RS@cyrillic", "sr_Cyrl_RS"},
	    {"hi@Devanagari", "hi_Deva"},
	    {"sr@latin;valencia", "sr_Latn"},
	    {"ca@valencia;latin", "ca_Latn_valencia"},
	    {"ca_ES@valencia", "ca_ES_valencia"},
	    {"ca_ES_VALENCIA", "ca_ES_valencia"},
	    {"ca_Latn_ES_valencia", "ca_Latn_ES_valencia"},
	    {"es_ES_valencia", "es_ES"}, // a variant of another language
	    {"ca_ES_US", "ca_US"},       // element 2 as country replaces element 1
	    {"ca_ES_x_valencia", "ca_ES_valencia"},
	    {"ca_ES_x_y_valencia", "ca_ES"}, // elements after the fourth are ignored
	    {"tt@iqtelif", "tt_iqtelif"},
	    {"tt@iqtelif@latin", "tt_iqtelif"}, // only the first extras block is read
	    {"@latin", "_Latn"},
	    {"", ""},
	    {"xx_YY", "xx_YY"},
	    {"zh", "zh"}, // no defaults asked
	};
	for (const LocalePair &c : cases) {
		EXPECT_EQ(LocaleUtils::standardize_locale(c.input), String(c.expected)) << c.input;
	}
}

TEST(LocaleTest, StandardizeWithDefaultsAddsScriptAndCountry) {
	const LocalePair cases[] = {
	    {"zh", "zh_Hans_CN"},
	    {"zh_TW", "zh_Hant_TW"},
	    {"zh_HK", "zh_Hant_HK"},
	    {"zh_SG", "zh_Hans_SG"},
	    {"zh_Hant", "zh_Hant_TW"},
	    {"zh-Hans-SG", "zh_Hans_SG"},
	    {"zh_US", "zh_US"}, // no entry supports the country
	    {"sr", "sr_Cyrl"},  // its default country is empty
	    {"sr_ME", "sr_Latn_ME"},
	    {"sr_XK", "sr_Cyrl_XK"},
	    {"sr_KV", "sr_Cyrl_XK"}, // renamed before the defaults are looked up
	    {"az", "az_Latn"},
	    {"az_IR", "az_Arab_IR"},
	    {"uz_AF", "uz_Arab_AF"},
	    {"uz_Arab", "uz_Arab_AF"},
	    {"pa_PK", "pa_Arab_PK"},
	    {"pa", "pa_Arab_PK"},
	    {"pa_Guru", "pa_Guru_IN"},
	    {"ff_SN", "ff_Latn_SN"},
	    {"yue", "yue_Hans_CN"},
	    {"en_US", "en_US"},
	    {"", ""},
	};
	for (const LocalePair &c : cases) {
		EXPECT_EQ(LocaleUtils::standardize_locale(c.input, true), String(c.expected)) << c.input;
	}
}

TEST(LocaleTest, ParseKeepsPartsApart) {
	const ParsedLocale p = LocaleUtils::parse_locale("ca-Latn-ES@valencia", false);
	EXPECT_EQ(p.language, String("ca"));
	EXPECT_EQ(p.script, String("Latn"));
	EXPECT_EQ(p.country, String("ES"));
	EXPECT_EQ(p.variant, String("valencia"));

	const ParsedLocale empty = LocaleUtils::parse_locale("", true);
	EXPECT_TRUE(empty == ParsedLocale());
	EXPECT_TRUE(empty.to_string().is_empty());
}

struct CompareCase {
	const char *a;
	const char *b;
	int score;
};

const CompareCase compare_cases[] = {
    {"en_US", "en_US", 10},
    {"en-US", "en_US", 10},
    {"zh_TW", "zh_Hant", 10},
    {"zh", "zh_Hans", 10},
    {"en_US", "en", 5},
    {"en_US", "en_GB", 4},
    {"pt_BR", "pt_PT", 4},
    {"sr_Cyrl", "sr_Latn", 4},
    {"zh_TW", "zh_CN", 3},
    {"zh_HK", "zh_TW", 5},
    {"ca_ES_valencia", "ca_ES", 6},
    {"ca_valencia", "ca_ES", 5},
    {"sr_Latn_RS", "sr_Latn_ME", 5},
    {"sr_Cyrl_RS", "sr_Latn_ME", 3},
    {"de", "fr", 0},
    {"", "en", 0},
    {"iw", "he_IL", 5},
};

TEST(LocaleTest, ScoresMatchPartByPart) {
	for (const CompareCase &c : compare_cases) {
		EXPECT_EQ(LocaleUtils::score_locales(c.a, c.b), c.score) << c.a << " " << c.b;
		EXPECT_EQ(LocaleUtils::score_locales(c.b, c.a), c.score) << c.b << " " << c.a;
	}
}

TEST(LocaleTest, CompareCacheStoresEachOrderedPairOnce) {
	LocaleCompareCache cache;
	EXPECT_EQ(cache.compare_locales("en_US", "en_US"), 10);
	EXPECT_EQ(cache.size(), 0u); // equal texts are not cached

	for (const CompareCase &c : compare_cases) {
		EXPECT_EQ(cache.compare_locales(c.a, c.b), c.score) << c.a << " " << c.b;
	}
	const uint32_t filled = cache.size();
	for (const CompareCase &c : compare_cases) {
		EXPECT_EQ(cache.compare_locales(c.a, c.b), c.score) << c.a << " " << c.b;
	}
	EXPECT_EQ(cache.size(), filled);
	EXPECT_EQ(cache.compare_locales("en_GB", "en_US"), 4);
	EXPECT_EQ(cache.size(), filled + 1); // (b, a) is a key of its own
}

TEST(LocaleTest, CompareCacheSurvivesConcurrentCallers) {
	LocaleCompareCache cache;
	constexpr int THREADS = 8;
	std::atomic<int> wrong{0};
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([&cache, &wrong, t]() {
			// Each thread adds pairs of its own (forcing rehashes) and reads
			// the shared ones.
			for (int i = 0; i < 200; i++) {
				const String own = String("xx_") + String::itos(t * 1000 + i);
				if (cache.compare_locales(own, "xx") != 10) { // the number part is ignored
					wrong++;
				}
				const CompareCase &c = compare_cases[i % std::size(compare_cases)];
				if (cache.compare_locales(c.a, c.b) != c.score) {
					wrong++;
				}
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(wrong.load(), 0);
	uint32_t distinct_shared = 0;
	for (const CompareCase &c : compare_cases) {
		distinct_shared += String(c.a) != String(c.b); // equal texts are not cached
	}
	EXPECT_EQ(cache.size(), uint32_t(THREADS * 200) + distinct_shared);
}

TEST(LocaleTest, DisplayNames) {
	const LocalePair cases[] = {
	    {"zh_Hant_TW", "Chinese (Traditional Han), Taiwan"},
	    {"sr-Latn-RS", "Serbian (Latin), Serbia"},
	    {"en_US", "English, United States of America"},
	    {"nb", "Norwegian Bokm\xe5l"},
	    {"xx_YY", "xx, YY"},
	    {"en_Zzzz", "English"}, // unknown script dropped by the canonical form
	    {"ca_ES_valencia", "Catalan, Spain"},
	    {"en_EU", "English, European Union"},
	    {"", ""},
	};
	for (const LocalePair &c : cases) {
		EXPECT_EQ(LocaleUtils::get_locale_name(c.input), String(c.expected)) << c.input;
	}
}

TEST(LocaleTest, CodeNamesDecodeUtf8) {
	EXPECT_EQ(LocaleUtils::get_language_name("mi"), u32(U"M\u0101ori"));
	EXPECT_EQ(LocaleUtils::get_language_name("gwi"), u32(U"Gwich\u02BCin"));
	EXPECT_EQ(LocaleUtils::get_language_name("mgo"), u32(U"Meta\u02BC"));
	EXPECT_EQ(LocaleUtils::get_language_name("vro"), u32(U"V\u00F5ro"));
	EXPECT_EQ(LocaleUtils::get_language_name("nan"), String("Min Nan Chinese"));
	EXPECT_EQ(LocaleUtils::get_language_name("zza"), String("Zaza"));
	EXPECT_EQ(LocaleUtils::get_language_name("ase"), String("American Sign Language"));
	EXPECT_EQ(LocaleUtils::get_script_name("Nshu"), u32(U"N\u00FCshu"));
	EXPECT_EQ(LocaleUtils::get_script_name("Hans"), String("Simplified Han"));
	EXPECT_EQ(LocaleUtils::get_script_name("Zanb"), String("Zanabazar Square"));
	EXPECT_EQ(LocaleUtils::get_country_name("CW"), u32(U"Cura\u00E7ao"));
	EXPECT_EQ(LocaleUtils::get_country_name("AX"), u32(U"\u00C5land Islands"));
	EXPECT_EQ(LocaleUtils::get_country_name("XK"), String("Kosovo"));
	// Unknown codes, and codes of another kind, stand for themselves.
	EXPECT_EQ(LocaleUtils::get_language_name("xx"), String("xx"));
	EXPECT_EQ(LocaleUtils::get_script_name("Jpan"), String("Jpan"));
	EXPECT_EQ(LocaleUtils::get_country_name("us"), String("us"));
}

TEST(LocaleTest, CodeListsKeepTableOrder) {
	const PackedStringArray languages = LocaleUtils::get_all_languages();
	ASSERT_EQ(languages.size(), 615);
	EXPECT_EQ(languages[0], String("aa"));
	EXPECT_EQ(languages[1], String("ab"));
	EXPECT_EQ(languages[2], String("ace"));
	EXPECT_EQ(languages[613], String("zun"));
	EXPECT_EQ(languages[614], String("zza"));
	EXPECT_EQ(languages.count("nan"), 1);

	const PackedStringArray scripts = LocaleUtils::get_all_scripts();
	ASSERT_EQ(scripts.size(), 191);
	EXPECT_EQ(scripts[0], String("Adlm"));
	EXPECT_EQ(scripts[190], String("Zanb"));

	const PackedStringArray countries = LocaleUtils::get_all_countries();
	ASSERT_EQ(countries.size(), 261);
	EXPECT_LT(countries.find("CR"), countries.find("CQ"));
	EXPECT_EQ(countries[260], String("ZW"));
}

TEST(LocaleTest, LanguageScriptsReferToKnownCodes) {
	const PackedStringArray languages = LocaleUtils::get_all_languages();
	const PackedStringArray scripts = LocaleUtils::get_all_scripts();
	for (const LocaleCodeName &row : locale_language_scripts) {
		EXPECT_TRUE(languages.has(row.code)) << row.code;
		for (const String &script : words(row.name)) {
			// Japanese and Korean name their mixed writing systems.
			EXPECT_TRUE(scripts.has(script) || script == "Jpan" || script == "Kore") << row.code;
		}
	}
}

// Distinct locales of space-separated lists; a locale listed twice would
// silently take the later row.
template <typename Row>
int count_distinct_locales(const Row *p_rows, int p_count, int &r_listed) {
	HashMap<String, bool> seen;
	r_listed = 0;
	for (int i = 0; i < p_count; i++) {
		for (const String &locale : words(p_rows[i].locales)) {
			seen[locale] = true;
			r_listed++;
		}
	}
	return int(seen.size());
}

TEST(LocaleTest, SourceTablesListEachLocaleOnce) {
	int listed = 0;
	EXPECT_EQ(count_distinct_locales(locale_plural_rules, LOCALE_PLURAL_RULE_COUNT, listed), 219);
	EXPECT_EQ(listed, 219);
	EXPECT_EQ(count_distinct_locales(locale_number_systems, LOCALE_NUMBER_SYSTEM_COUNT, listed), 92);
	EXPECT_EQ(listed, 92);
}

TEST(LocaleTest, PluralRulesPreferTheMostSpecificKey) {
	const char *one_form = "nplurals=1; plural=0;";
	const char *not_one = "nplurals=2; plural=(n != 1);";
	const char *above_one = "nplurals=2; plural=(n > 1);";
	const char *arabic = "nplurals=6; plural=(n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : n%100>=3 && n%100<=10 ? 3 : n%100>=11 && n%100<=99 ? 4 : 5);";
	const LocalePair cases[] = {
	    {"pt_BR", above_one},
	    {"pt-BR", above_one}, // found after parsing
	    {"pt_PT", not_one},
	    {"pt", not_one},
	    {"ar_EG", arabic},
	    {"zh_Hant", one_form},
	    {"iw", "nplurals=3; plural=(n==1 ? 0 : n==2 ? 1 : 2);"}, // its own row
	    {"iw_IL", not_one},                                      // renamed to "he" once parsed
	    {"gd", "nplurals=4; plural=(n==1 || n==11 ? 0 : n==2 || n==12 ? 1 : (n>=3 && n<=10) || (n>=13 && n<=19) ? 2 : 3);"},
	    {"xx", ""},
	    {"", ""},
	};
	for (const LocalePair &c : cases) {
		EXPECT_EQ(LocaleUtils::get_plural_rules(c.input), String(c.expected)) << c.input;
	}
}

TEST(LocaleTest, ScriptSupport) {
	struct Case {
		const char *locale;
		const char *script;
		bool supported;
	} cases[] = {
	    {"en", "Latn", true},
	    {"ja", "Hira", true},
	    {"ja", "Latn", false},
	    {"zh_TW", "Hani", true},
	    {"zh_TW", "Hant", true},
	    {"sr", "Latn", true}, // via the language's set
	    {"sr", "Cyrl", true},
	    {"nan", "Latn", true},  // merged from both of its rows
	    {"ase", "Latn", false}, // no script row
	    {"xx", "Latn", false},
	    {"en_Cyrl", "Cyrl", true}, // the locale's own script
	};
	for (const Case &c : cases) {
		EXPECT_EQ(LocaleUtils::is_script_supported_by_locale(c.locale, c.script), c.supported) << c.locale << " " << c.script;
	}
}

struct NumberCase {
	const char *number;
	const char *locale;
	const char32_t *formatted;
	const char *parsed_back;
};

TEST(LocaleTest, NumbersInNativeDigits) {
	const NumberCase cases[] = {
	    {"1,234.5", "ar", U"\u0661\u066B\u0662\u0663\u0664\u066B\u0665", "1.234.5"},
	    {"3.5e+10", "fa", U"\u06F3\u066B\u06F5\u0627\u0633+\u06F1\u06F0", "3.5e+10"},
	    {"1E5", "ar", U"\u0661\u0627\u0633\u0665", "1e5"},
	    {"42", "bn", U"\u09EA\u09E8", "42"},
	    {"7", "ff", U"\U0001E957", "7"},
	    {"1.5E3", "ff", U"\U0001E951.\U0001E955\U0001E909\U0001E953", "1.5e3"},
	    {"2.5", "my", U"\u1042.\u1045", "2.5"},
	    {"9e-1", "ccp", U"\U0001113Fe-\U00011137", "9e-1"},
	    {"-0.25%", "mr", U"-\u0966.\u0968\u096B%", "-0.25%"},
	    {"12", "pa_PK", U"\u06F1\u06F2", "12"},
	    {"12", "ar_US", U"12", "12"}, // lookups are by exact key
	    {"12", "ar-EG", U"12", "12"},
	    {"12", "pa", U"12", "12"},
	    {"5", "", U"5", "5"},
	};
	for (const NumberCase &c : cases) {
		const String formatted = LocaleUtils::format_number(c.number, c.locale);
		EXPECT_EQ(formatted, String(c.formatted)) << c.number << " " << c.locale;
		EXPECT_EQ(LocaleUtils::parse_number(formatted, c.locale), String(c.parsed_back)) << c.number << " " << c.locale;
	}
}

TEST(LocaleTest, ParseNumberKeepsForeignText) {
	// A lone alef is not an exponent mark; ASCII digits stay as they are.
	EXPECT_EQ(LocaleUtils::parse_number(u32(U"\u0661\u0627x3"), "ar"), u32(U"1\u0627x3"));
	EXPECT_EQ(LocaleUtils::parse_number(u32(U"\u0627\u0633\u0627"), "ar"), u32(U"e\u0627"));
	EXPECT_EQ(LocaleUtils::parse_number("1,5", "ar"), String("1,5")); // ',' is never produced
}

TEST(LocaleTest, PercentSigns) {
	EXPECT_EQ(LocaleUtils::get_percent_sign("ar"), u32(U"\u066A"));
	EXPECT_EQ(LocaleUtils::get_percent_sign("fa_IR"), u32(U"\u066A"));
	EXPECT_EQ(LocaleUtils::get_percent_sign("bn"), String("%"));
	EXPECT_EQ(LocaleUtils::get_percent_sign("en"), String("%"));
	EXPECT_EQ(LocaleUtils::get_percent_sign(""), String("%"));
}

} // namespace
