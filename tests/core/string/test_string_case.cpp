#include "core/string/ustring.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

// Named, so unity builds never merge these helpers with another file's.
namespace string_case_test {

struct MapCase {
	const char32_t *text;
	const char32_t *upper;
	const char32_t *lower;
};

struct OrderCase {
	const char *a;
	const char *b;
	int result;
};

TEST(StringCaseTest, ToUpperAndToLowerMapOneCodePointToOne) {
	const MapCase cases[] = {
	    {U"Hello, World 42", U"HELLO, WORLD 42", U"hello, world 42"},
	    {U"straße", U"STRAßE", U"straße"}, // no one-to-one upper case of U+00DF
	    {U"ΣΑΣ", U"ΣΑΣ", U"σασ"},          // no final-sigma rule
	    {U"\u01C5", U"\u01C4", U"\u01C6"}, // title-case letter
	    {U"Ǆemal", U"ǄEMAL", U"ǆemal"},
	    {U"İi", U"İI", U"ii"},
	    {U"𞤀𞤢", U"𞤀𞤀", U"𞤢𞤢"}, // Adlam, beyond the BMP
	    {U"\U0010FFFF", U"\U0010FFFF", U"\U0010FFFF"},
	};
	for (const MapCase &c : cases) {
		const String s(c.text);
		EXPECT_EQ(s.to_upper(), String(c.upper)) << String(c.text).utf8().get_data();
		EXPECT_EQ(s.to_lower(), String(c.lower)) << String(c.text).utf8().get_data();
	}
}

TEST(StringCaseTest, CaseMappingBuildsANewStringEvenWhenNothingChanges) {
	EXPECT_TRUE(String().to_upper().is_empty());
	const String upper("ABC");
	const String copy = upper.to_upper();
	EXPECT_EQ(copy, upper);
	EXPECT_NE(copy.ptr(), upper.ptr()); // a new String even when nothing changes
}

TEST(StringCaseTest, FindUpperAndLowerAgreeWithTheTables) {
	EXPECT_EQ(String::_find_upper(U'a'), U'A');
	EXPECT_EQ(String::_find_upper(U'A'), U'A');
	EXPECT_EQ(String::_find_lower(U'Z'), U'z');
	EXPECT_EQ(String::_find_upper(0xE9), char32_t(0xC9));
	EXPECT_EQ(String::_find_lower(0x1E921), char32_t(0x1E943));
	EXPECT_EQ(String::_find_upper(0xDF), char32_t(0xDF));
	EXPECT_EQ(String::_find_upper(0x110000), char32_t(0x110000));
}

TEST(StringCaseTest, NocasecmpComparesUpperCasePartners) {
	const OrderCase cases[] = {
	    {"abc", "ABC", 0},
	    {"a", "B", -1},
	    {"B", "a", 1},
	    {"", "", 0},
	    {"", "a", -1},
	    {"a", "", 1},
	    {"ab", "a", 1},
	    {"a", "ab", -1},
	    {"_", "a", 1}, // '_' (0x5F) sorts after 'A' (0x41) once letters are upper case
	};
	for (const OrderCase &c : cases) {
		EXPECT_EQ(String(c.a).nocasecmp_to(c.b), c.result) << c.a << " / " << c.b;
	}
	EXPECT_EQ(String(U"ÉTÉ").nocasecmp_to(String(U"été")), 0);
}

TEST(StringCaseTest, NaturalOrderReadsDigitRunsAsNumbers) {
	const OrderCase cases[] = {
	    {"file2", "file10", -1},
	    {"file10", "file2", 1},
	    {"file02", "file2", 0},
	    {"a01", "a1", 0},
	    {"a1", "ab", -1}, // a digit sorts before a letter
	    {"ab", "a1", 1},
	    {"x10y2", "x10y10", -1},
	    {"x0", "x00", 0},
	    {"9", "10", -1},
	    {"123", "124", -1},
	    {"abc", "abcd", -1},
	    {"abcd", "abc", 1},
	    {"", "", 0},
	    {"", "a", -1},
	    {"a", "", 1},
	    {"B", "a", -1}, // case kept
	    // Leading dots first.
	    {".hidden", "visible", -1},
	    {"visible", ".hidden", 1},
	    {".", ".", 0},
	    {".", "..", -1},
	    {"..", ".", 1},
	    {"..a", ".b", -1},
	    {".a", ".b", -1},
	};
	for (const OrderCase &c : cases) {
		EXPECT_EQ(String(c.a).naturalcasecmp_to(c.b), c.result) << c.a << " / " << c.b;
	}
	EXPECT_EQ(String("B").naturalnocasecmp_to("a"), 1);
	EXPECT_EQ(String("File10").naturalnocasecmp_to("file9"), 1);
	EXPECT_EQ(String("ABC").naturalnocasecmp_to("abc"), 0);
}

TEST(StringCaseTest, FileOrderPutsUnderscoresFirstExceptBeforeDots) {
	const OrderCase cases[] = {
	    {"_a", "b", -1},
	    {"b", "_a", 1},
	    {"_a", ".b", 1},
	    {".b", "_a", -1},
	    {"__x", "__y", -1},
	    {"a_", "a_", 0},
	    {"_", "", 1},
	    {"", "_", -1},
	    {"_", "_", 0},
	    {"_b", "_a", 1},
	    {"_2", "_10", -1},
	    {"a", "b", -1},
	};
	for (const OrderCase &c : cases) {
		EXPECT_EQ(String(c.a).filecasecmp_to(c.b), c.result) << c.a << " / " << c.b;
	}
	EXPECT_EQ(String("_B").filenocasecmp_to("_a"), 1);
	EXPECT_EQ(String("_B").filecasecmp_to("_a"), -1);
}

TEST(StringCaseTest, CompoundWordsSplitAtCaseChangesAndSeparators) {
	struct Case {
		const char *text;
		const char *words, *snake, *kebab, *capitalized, *camel, *pascal;
	};
	const Case cases[] = {
	    {"HelloWorld", "hello world", "hello_world", "hello-world", "Hello World", "helloWorld", "HelloWorld"},
	    {"XMLParser", "xml parser", "xml_parser", "xml-parser", "Xml Parser", "xmlParser", "XmlParser"},
	    {"Node2D", "node 2d", "node_2d", "node-2d", "Node 2d", "node2d", "Node2d"},
	    {"snake_case-name", "snake case name", "snake_case_name", "snake-case-name", "Snake Case Name", "snakeCaseName", "SnakeCaseName"},
	    {"get2ndItem", "get 2 nd item", "get_2_nd_item", "get-2-nd-item", "Get 2 Nd Item", "get2NdItem", "Get2NdItem"},
	    {"hello_world", "hello world", "hello_world", "hello-world", "Hello World", "helloWorld", "HelloWorld"},
	    {"  x  ", "  x  ", "__x__", "--x--", "X", "x", "X"},
	    {" a", " a", "_a", "-a", "A", "a", "A"},
	    {"a__b", "a  b", "a__b", "a--b", "A B", "aB", "AB"},
	    {"_", " ", "_", "-", "", "", ""},
	    {"A", "a", "a", "a", "A", "a", "A"},
	    {"ABC2", "abc 2", "abc_2", "abc-2", "Abc 2", "abc2", "Abc2"},
	};
	for (const Case &c : cases) {
		const String s(c.text);
		SCOPED_TRACE(c.text);
		EXPECT_EQ(s._separate_compound_words(), String(c.words));
		EXPECT_EQ(s.to_snake_case(), String(c.snake));
		EXPECT_EQ(s.to_kebab_case(), String(c.kebab));
		EXPECT_EQ(s.capitalize(), String(c.capitalized));
		EXPECT_EQ(s.to_camel_case(), String(c.camel));
		EXPECT_EQ(s.to_pascal_case(), String(c.pascal));
	}
}

TEST(StringCaseTest, CompoundWordsUseUnicodeCaseAndWhitespace) {
	EXPECT_EQ(String(U"ÉtéHiver").to_snake_case(), String(U"été_hiver"));
	EXPECT_EQ(String(U"a\u3000b\u2010c").capitalize(), String("A B C"));
	EXPECT_EQ(String(U"ΣίσυφοςΜύθος").to_kebab_case(), String(U"σίσυφος-μύθος"));
}

TEST(StringCaseTest, CompoundWordsOfEmptyTextShareItsBuffer) {
	const String empty;
	EXPECT_TRUE(empty._separate_compound_words().is_empty());
	EXPECT_TRUE(empty.capitalize().is_empty());
	EXPECT_TRUE(empty.to_snake_case().is_empty());
	EXPECT_TRUE(String("   ").to_camel_case().is_empty());
}

} // namespace string_case_test
