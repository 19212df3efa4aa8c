#include "core/config/project_settings.h"
#include "core/string/translation.h"
#include "core/string/translation_server.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/servers/text/fake_text_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <cstdlib>
#include <string>

namespace test_text_server_strings {

TEST(TextServerStringTest, StripDiacritics) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	struct Case {
		const char32_t *in;
		const char32_t *out;
	};
	const Case cases[] = {
	    {U"Ångström", U"Angstrom"},
	    {U"e\u0301", U"e"},
	    {U"ſıĸ", U"sik"},
	    {U"ØĐŁŸ", U"ØĐŁŸ"}, // not in the map; only the lower-case ÿ is
	    {U"ÿ", U"y"},
	    {U"a\u02BCb\u0370", U"ab\u0370"},
	    {U"ἄλφα", U"αλφα"},
	    {U"Йӱ", U"Иу"},
	    {U"", U""},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(ts->strip_diacritics(String(c.in)), String(c.out)) << u8(String(c.in));
	}
}

TEST(TextServerStringTest, IdentifiersLettersAndCharacterBreaks) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	struct Case {
		const char32_t *text;
		bool identifier;
	};
	const Case identifiers[] = {{U"_a1", true}, {U"1a", false}, {U"", false}, {U"a-b", false}, {U"\u2118", true}, {U"x", true}, {U"é_ü", true}};
	for (const Case &c : identifiers) {
		EXPECT_EQ(ts->is_valid_identifier(String(c.text)), c.identifier) << u8(String(c.text));
	}
	struct Letter {
		uint64_t code;
		bool letter;
	};
	const Letter letters[] = {{0x5F, false}, {0x345, true}, {0x2118, false}, {(uint64_t(1) << 32) + 0x41, true}, {0x41, true}, {0x10FFFF, false}};
	for (const Letter &l : letters) {
		EXPECT_EQ(ts->is_valid_letter(l.code), l.letter) << std::hex << l.code;
	}
	EXPECT_EQ(to_std(ts->string_get_character_breaks("abc", "")), (std::vector<int32_t>{1, 2, 3}));
	EXPECT_TRUE(ts->string_get_character_breaks("", "").is_empty());
}

TEST(TextServerStringTest, NumbersFollowTheLanguageOrTheToolLocale) {
	TestOS os;
	ProjectSettings settings;
	TranslationServer translation;
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	struct Case {
		const char *number;
		const char *language;
		const char32_t *formatted;
	};
	const Case cases[] = {{"42", "bn", U"\u09EA\u09E8"}, {"2.5", "my", U"\u1042.\u1045"}, {"12", "en", U"12"}};
	for (const Case &c : cases) {
		EXPECT_EQ(ts->format_number(c.number, c.language), String(c.formatted)) << c.number << " " << c.language;
		EXPECT_EQ(ts->parse_number(String(c.formatted), c.language), String(c.number)) << c.number << " " << c.language;
	}
	EXPECT_EQ(ts->percent_sign("en"), "%");
	// An empty language is the tool locale, never reported as empty.
	Ref<Translation> bengali = Ref<Translation>::instantiate();
	bengali->set_locale("bn");
	translation.add_translation(bengali);
	translation.set_locale("bn");
	ASSERT_EQ(translation.get_tool_locale(), "bn");
	ErrorCapture capture;
	EXPECT_EQ(ts->format_number("42", ""), String(U"\u09EA\u09E8"));
	EXPECT_EQ(capture.count(), 0u);
}

// The tables are Unicode 16.0; ICU here is older. Everything ICU marks must
// be in ours, and everything ours adds must be unassigned in ICU's version.
TEST(TextServerStringTest, UnicodeTablesAgreeWithIcu) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	int added_letters = 0;
	int added_identifier = 0;
	std::vector<uint32_t> dropped_letters;
	std::vector<uint32_t> changed_identifier;
	for (UChar32 c = 0; c <= 0x10FFFF; c++) {
		UVersionInfo age;
		u_charAge(c, age);
		const bool unassigned_in_icu = age[0] == 0;
		const bool letter = ts->is_valid_letter(uint64_t(c));
		const bool icu_letter = u_hasBinaryProperty(c, UCHAR_ALPHABETIC);
		if (letter != icu_letter) {
			if (letter && unassigned_in_icu) {
				added_letters++;
			} else {
				dropped_letters.push_back(uint32_t(c));
			}
		}
		if (c == 0 || (c >= 0xD800 && c <= 0xDFFF)) {
			continue;
		}
		const char32_t one[2] = {char32_t(c), 0};
		const char32_t two[3] = {U'a', char32_t(c), 0};
		const bool start = ts->is_valid_identifier(String(one));
		const bool icu_start = u_hasBinaryProperty(c, UCHAR_XID_START) || c == '_';
		const bool cont = ts->is_valid_identifier(String(two));
		const bool icu_cont = u_hasBinaryProperty(c, UCHAR_XID_CONTINUE);
		if (start != icu_start || cont != icu_cont) {
			if (unassigned_in_icu && start >= icu_start && cont >= icu_cont) {
				added_identifier++;
			} else {
				changed_identifier.push_back(uint32_t(c));
			}
		}
	}
	// Unicode 16.0 added letters and identifier characters; the Alphabetic
	// code points it dropped are all combining marks (the combining Latin
	// small letters from U+0363 on).
	ASSERT_FALSE(dropped_letters.empty());
	EXPECT_EQ(dropped_letters.front(), 0x0363u);
	for (uint32_t c : dropped_letters) {
		EXPECT_EQ(u_charType(UChar32(c)), U_NON_SPACING_MARK) << std::hex << c;
	}
	EXPECT_GT(added_letters, 0);
	// Identifier changes to code points ICU already has: the joiners and the
	// katakana middle dots became XID_Continue.
	EXPECT_EQ(changed_identifier, (std::vector<uint32_t>{0x200C, 0x200D, 0x30FB, 0xFF65}));
	EXPECT_GT(added_identifier, 0);
}

// Every letter folded to a base letter decomposes (NFD, or the compatibility
// forms for ſ, ı and ĸ's neighbours) to that letter in python3's data.
TEST(TextServerStringTest, DiacriticBaseLettersAgreeWithPythonDecomposition) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	const char *script =
	    "import unicodedata\n"
	    "out=[]\n"
	    "for c in range(0xC0, 0x2000):\n"
	    "    ch=chr(c)\n"
	    "    d=unicodedata.normalize('NFKD', ch)\n"
	    "    if len(d) > 1 and unicodedata.category(d[0]).startswith('L') and all(unicodedata.combining(x) for x in d[1:]):\n"
	    "        out.append('%x:%x' % (c, ord(d[0])))\n"
	    "print(' '.join(out))\n";
	const std::string path = testing::TempDir() + "text_server_nfd.py";
	FILE *f = fopen(path.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fputs(script, f);
	fclose(f);
	FILE *pipe = popen(("python3 " + path).c_str(), "r");
	ASSERT_NE(pipe, nullptr);
	std::string output;
	char buffer[4096];
	size_t n;
	while ((n = fread(buffer, 1, sizeof(buffer), pipe)) > 0) {
		output.append(buffer, n);
	}
	ASSERT_EQ(pclose(pipe), 0);
	int checked = 0;
	size_t pos = 0;
	while (pos < output.size()) {
		const size_t colon = output.find(':', pos);
		const size_t end = output.find_first_of(" \n", colon);
		if (colon == std::string::npos || end == std::string::npos) {
			break;
		}
		const char32_t letter = char32_t(strtoul(output.substr(pos, colon - pos).c_str(), nullptr, 16));
		const char32_t base = char32_t(strtoul(output.substr(colon + 1, end - colon - 1).c_str(), nullptr, 16));
		pos = end + 1;
		const char32_t in[2] = {letter, 0};
		const String stripped = ts->strip_diacritics(String(in));
		// A letter the map leaves alone is copied; one it folds goes to the
		// letter python decomposes it to.
		if (stripped != String(in)) {
			// Folding is transitive: ẛ decomposes to ſ, which folds to s.
			const char32_t decomposed[2] = {base, 0};
			EXPECT_EQ(stripped, ts->strip_diacritics(String(decomposed))) << std::hex << uint32_t(letter);
			checked++;
		}
	}
	EXPECT_GT(checked, 600);
}

} // namespace test_text_server_strings
