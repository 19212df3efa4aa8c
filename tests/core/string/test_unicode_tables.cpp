#include "core/string/char_utils.h"
#include "core/string/unicode_case_table.gen.h"
#include "core/string/unicode_char_range.gen.h"

#include <gtest/gtest.h>

#include <iterator>

// Named, so unity builds never merge these helpers with another file's.
namespace unicode_tables_test {

struct RangeTable {
	const char *name;
	const CharRange *ranges;
	size_t size;
	size_t expected_size;
	CharRange first, last;
};

const RangeTable range_tables[] = {
    {"uppercase_ranges", uppercase_ranges, std::size(uppercase_ranges), 656, {0x41, 0x5A}, {0x1F170, 0x1F189}},
    {"lowercase_ranges", lowercase_ranges, std::size(lowercase_ranges), 675, {0x61, 0x7A}, {0x1E922, 0x1E943}},
    {"xid_start", xid_start, std::size(xid_start), 685, {0x41, 0x5A}, {0x31350, 0x323AF}},
    {"xid_continue", xid_continue, std::size(xid_continue), 800, {0x30, 0x39}, {0xE0100, 0xE01EF}},
};

struct PairTable {
	const char *name;
	const CaseMapPair *pairs;
	size_t size;
	size_t expected_size;
	CaseMapPair first, last;
};

const PairTable pair_tables[] = {
    {"to_upper_table", to_upper_table, std::size(to_upper_table), 1477, {0x61, 0x41}, {0x1E943, 0x1E921}},
    {"to_lower_table", to_lower_table, std::size(to_lower_table), 1460, {0x41, 0x61}, {0x1E921, 0x1E943}},
};

TEST(UnicodeTablesTest, RangeTablesHaveTheUnicode16CountsAndEnds) {
	for (const RangeTable &t : range_tables) {
		SCOPED_TRACE(t.name);
		ASSERT_EQ(t.size, t.expected_size);
		EXPECT_EQ(t.ranges[0].start, t.first.start);
		EXPECT_EQ(t.ranges[0].end, t.first.end);
		EXPECT_EQ(t.ranges[t.size - 1].start, t.last.start);
		EXPECT_EQ(t.ranges[t.size - 1].end, t.last.end);
	}
}

TEST(UnicodeTablesTest, RangeTablesAreSortedDisjointAndNonEmpty) {
	const RangeTable letter = {"unicode_letter", unicode_letter, std::size(unicode_letter), 0, {}, {}};
	for (const RangeTable &t : {range_tables[0], range_tables[1], range_tables[2], range_tables[3], letter}) {
		SCOPED_TRACE(t.name);
		for (size_t i = 0; i < t.size; i++) {
			EXPECT_LE(t.ranges[i].start, t.ranges[i].end) << i;
			EXPECT_LE(t.ranges[i].end, 0x10FFFFu) << i;
			if (i > 0) {
				EXPECT_GT(t.ranges[i].start, t.ranges[i - 1].end) << i;
			}
		}
	}
}

TEST(UnicodeTablesTest, PairTablesHaveTheUnicode16CountsEndsAndRisingKeys) {
	for (const PairTable &t : pair_tables) {
		SCOPED_TRACE(t.name);
		ASSERT_EQ(t.size, t.expected_size);
		EXPECT_EQ(t.pairs[0].key, t.first.key);
		EXPECT_EQ(t.pairs[0].value, t.first.value);
		EXPECT_EQ(t.pairs[t.size - 1].key, t.last.key);
		EXPECT_EQ(t.pairs[t.size - 1].value, t.last.value);
		for (size_t i = 1; i < t.size; i++) {
			EXPECT_GT(t.pairs[i].key, t.pairs[i - 1].key) << i;
			EXPECT_NE(t.pairs[i].key, t.pairs[i].value) << i;
		}
	}
}

TEST(UnicodeTablesTest, IdentifierTablesBeginWithTheAsciiClasses) {
	const CharRange start[] = {{0x41, 0x5A}, {0x5F, 0x5F}, {0x61, 0x7A}, {0xAA, 0xAA}, {0xB5, 0xB5}, {0xBA, 0xBA}, {0xC0, 0xD6}};
	const CharRange cont[] = {{0x30, 0x39}, {0x41, 0x5A}, {0x5F, 0x5F}, {0x61, 0x7A}, {0xAA, 0xAA}, {0xB5, 0xB5}, {0xB7, 0xB7}, {0xBA, 0xBA}};
	for (size_t i = 0; i < std::size(start); i++) {
		EXPECT_EQ(xid_start[i].start, start[i].start) << i;
		EXPECT_EQ(xid_start[i].end, start[i].end) << i;
	}
	for (size_t i = 0; i < std::size(cont); i++) {
		EXPECT_EQ(xid_continue[i].start, cont[i].start) << i;
		EXPECT_EQ(xid_continue[i].end, cont[i].end) << i;
	}
}

TEST(UnicodeTablesTest, CaseMappingIsOneToOneOnly) {
	struct Case {
		char32_t c, upper, lower;
	};
	const Case cases[] = {
	    {U'a', U'A', U'a'},
	    {U'Z', U'Z', U'z'},
	    {U'5', U'5', U'5'},
	    {0x00DF, 0x00DF, 0x00DF}, // sharp s: only a one-to-many upper mapping
	    {0x01C5, 0x01C4, 0x01C6}, // title-case dz is in both tables
	    {0x03A3, 0x03A3, 0x03C3}, // no final-sigma rule
	    {0x03C2, 0x03A3, 0x03C2},
	    {0x00E9, 0x00C9, 0x00E9},
	    {0x0130, 0x0130, 0x0069},
	    {0x1E921, 0x1E921, 0x1E943},
	    {0x1E943, 0x1E921, 0x1E943},
	    {0x10FFFF, 0x10FFFF, 0x10FFFF},
	    {0x110000, 0x110000, 0x110000},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(unicode_to_upper(c.c), c.upper) << std::hex << uint32_t(c.c);
		EXPECT_EQ(unicode_to_lower(c.c), c.lower) << std::hex << uint32_t(c.c);
	}
}

TEST(UnicodeTablesTest, ClassesAnswerRepresentativeCodePoints) {
	struct Case {
		char32_t c;
		bool upper, lower, letter, start, cont;
	};
	const Case cases[] = {
	    {U'A', true, false, true, true, true},
	    {U'z', false, true, true, true, true},
	    {U'_', false, false, false, true, true},
	    {U'7', false, false, false, false, true},
	    {U' ', false, false, false, false, false},
	    {0x00AA, false, true, true, true, true},    // feminine ordinal: Lo but Lowercase
	    {0x00B7, false, false, false, false, true}, // middle dot continues only
	    {0x01C5, false, false, true, true, true},   // title case is neither
	    {0x0416, true, false, true, true, true},
	    {0x4E00, false, false, true, true, true},
	    {0x0301, false, false, false, false, true}, // combining acute
	    {0x2160, true, false, false, true, true},   // Roman numeral one: Nl
	    {0xE0100, false, false, false, false, true},
	    {0x110000, false, false, false, false, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << std::hex << uint32_t(c.c));
		EXPECT_EQ(is_unicode_upper_case(c.c), c.upper);
		EXPECT_EQ(is_unicode_lower_case(c.c), c.lower);
		EXPECT_EQ(is_unicode_letter(c.c), c.letter);
		EXPECT_EQ(is_unicode_identifier_start(c.c), c.start);
		EXPECT_EQ(is_unicode_identifier_continue(c.c), c.cont);
	}
}

// The ASCII shortcuts must agree with a plain search of the tables everywhere.
TEST(UnicodeTablesTest, FastPathsMatchTheTablesForEveryCodePoint) {
	size_t mismatches = 0;
	for (char32_t c = 0; c <= 0x110000; c++) {
		mismatches += unicode_to_upper(c) != case_map_find(c, to_upper_table, int(std::size(to_upper_table)));
		mismatches += unicode_to_lower(c) != case_map_find(c, to_lower_table, int(std::size(to_lower_table)));
		mismatches += is_unicode_upper_case(c) != char_in_ranges(c, uppercase_ranges, int(std::size(uppercase_ranges)));
		mismatches += is_unicode_lower_case(c) != char_in_ranges(c, lowercase_ranges, int(std::size(lowercase_ranges)));
	}
	EXPECT_EQ(mismatches, 0u);
}

TEST(UnicodeTablesTest, BisectionFindsEveryEntryAndNothingBetween) {
	for (const PairTable &t : pair_tables) {
		for (size_t i = 0; i < t.size; i++) {
			ASSERT_EQ(case_map_find(t.pairs[i].key, t.pairs, int(t.size)), t.pairs[i].value) << t.name << " " << i;
		}
	}
	for (const RangeTable &t : range_tables) {
		for (size_t i = 0; i < t.size; i++) {
			ASSERT_TRUE(char_in_ranges(t.ranges[i].start, t.ranges, int(t.size))) << t.name << " " << i;
			ASSERT_TRUE(char_in_ranges(t.ranges[i].end, t.ranges, int(t.size))) << t.name << " " << i;
			if (i + 1 < t.size && t.ranges[i].end + 1 < t.ranges[i + 1].start) {
				ASSERT_FALSE(char_in_ranges(t.ranges[i].end + 1, t.ranges, int(t.size))) << t.name << " " << i;
			}
		}
	}
	EXPECT_FALSE(char_in_ranges(U'a', xid_start, 0));
	EXPECT_EQ(case_map_find(U'a', to_upper_table, 0), U'a');
}

TEST(CharUtilsTest, AsciiClassesAndHexDigits) {
	for (char32_t c = 0; c < 0x100; c++) {
		const bool upper = c >= 'A' && c <= 'Z';
		const bool lower = c >= 'a' && c <= 'z';
		const bool digit = c >= '0' && c <= '9';
		EXPECT_EQ(is_ascii_alphabet_char(c), upper || lower) << int(c);
		EXPECT_EQ(is_ascii_identifier_char(c), upper || lower || digit || c == '_') << int(c);
		const bool hex = digit || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
		EXPECT_EQ(is_hex_digit(c), hex) << int(c);
		EXPECT_EQ(hex_digit_value(c) >= 0, hex) << int(c);
	}
	EXPECT_EQ(hex_digit_value(U'0'), 0);
	EXPECT_EQ(hex_digit_value(U'9'), 9);
	EXPECT_EQ(hex_digit_value(U'a'), 10);
	EXPECT_EQ(hex_digit_value(U'F'), 15);
}

TEST(CharUtilsTest, WhitespaceIsTheEngineSet) {
	const char32_t spaces[] = {0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x20, 0x85, 0xA0, 0x1680, 0x2000, 0x200A, 0x200B, 0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
	const char32_t others[] = {0x08, 0x0E, 0x1F, 0x21, 0x84, 0x86, 0x9F, 0x200C, 0x2027, 0x202A, 0x205E, 0x2060, 0x3001, 0xFEFF};
	for (char32_t c : spaces) {
		EXPECT_TRUE(is_whitespace(c)) << std::hex << uint32_t(c);
	}
	for (char32_t c : others) {
		EXPECT_FALSE(is_whitespace(c)) << std::hex << uint32_t(c);
	}
}

} // namespace unicode_tables_test
