#include "core/extension/vnextension.h"

#include "tests/test_utils.h"

#include "tests/core/extension/test_vnextension_entries.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace test_vnextension_strings {

class StringEntriesTest : public InterfaceEntriesTest {};

// Constructs into raw storage, as a library does, and hands the value over.
template <typename F, typename... A>
String construct(F p_entry, A... p_args) {
	alignas(String) uint8_t storage[sizeof(String)];
	memset(storage, 0xcd, sizeof(storage));
	p_entry(reinterpret_cast<String *>(storage), p_args...);
	String *made = reinterpret_cast<String *>(storage);
	String out = *made;
	made->~String();
	return out;
}

TEST_F(StringEntriesTest, ConstructionHonoursSizesAndTerminators) {
	typedef void (*Latin1Len)(String *, const char *, int64_t);
	typedef void (*Utf32Len)(String *, const char32_t *, int64_t);
	const char bytes[] = { 'a', 'b', 0, 'c', 'd' };
	const struct {
		int64_t size;
		const char *expected;
	} latin1_cases[] = { { 5, "ab" }, { -1, "ab" }, { 1, "a" }, { 0, "" } };
	for (const auto &c : latin1_cases) {
		EXPECT_EQ(construct(entry<Latin1Len>("string_new_with_latin1_chars_and_len"), bytes, c.size), String(c.expected)) << c.size;
	}
	EXPECT_EQ(construct(entry<Latin1Len>("string_new_with_latin1_chars_and_len"), static_cast<const char *>(nullptr), int64_t(3)), String());
	EXPECT_EQ(construct(entry<Utf32Len>("string_new_with_utf32_chars_and_len"), U"hello", int64_t(2)), String("he"));
	EXPECT_EQ(construct(entry<void (*)(String *, const char *)>("string_new_with_utf8_chars"), "caf\xc3\xa9"), String::utf8("caf\xc3\xa9"));
	EXPECT_EQ(construct(entry<void (*)(String *, const char16_t *)>("string_new_with_utf16_chars"), u"wide"), String("wide"));
}

TEST_F(StringEntriesTest, DecodingResultsAreReturnedByTheSecondForms) {
	typedef int64_t (*Utf8Len2)(String *, const char *, int64_t);
	alignas(String) uint8_t storage[sizeof(String)];
	String *s = reinterpret_cast<String *>(storage);
	EXPECT_EQ(entry<Utf8Len2>("string_new_with_utf8_chars_and_len2")(s, nullptr, 3), int64_t(ERR_INVALID_DATA));
	EXPECT_TRUE(s->is_empty());
	s->~String();
	EXPECT_EQ(entry<Utf8Len2>("string_new_with_utf8_chars_and_len2")(s, "ok", 2), int64_t(OK));
	EXPECT_EQ(*s, "ok");
	s->~String();
}

TEST_F(StringEntriesTest, LengthsBeyondThirtyTwoBitsAreRefusedNotCut) {
	// A count of 2^32 + 2 cut to 32 bits would read two bytes and succeed.
	const int64_t huge = (int64_t(1) << 32) + 2;
	alignas(String) uint8_t storage[sizeof(String)];
	String *s = reinterpret_cast<String *>(storage);
	ErrorCapture capture;
	EXPECT_EQ(entry<int64_t (*)(String *, const char *, int64_t)>("string_new_with_utf8_chars_and_len2")(s, "ab", huge), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_TRUE(s->is_empty());
	s->~String();
	EXPECT_EQ(entry<int64_t (*)(String *, const char16_t *, int64_t, bool)>("string_new_with_utf16_chars_and_len2")(s, u"ab", huge, true), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_TRUE(s->is_empty());
	s->~String();
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(StringEntriesTest, ExportGivesTheFullLengthAndWritesNoTerminator) {
	const String text = String::utf8("h\xc3\xa9llo");
	auto to_utf8 = entry<int64_t (*)(const String *, char *, int64_t)>("string_to_utf8_chars");
	EXPECT_EQ(to_utf8(&text, nullptr, 0), 6);
	char buffer[8];
	memset(buffer, 'x', sizeof(buffer));
	EXPECT_EQ(to_utf8(&text, buffer, 3), 6);
	EXPECT_EQ(std::string(buffer, 4), std::string("h\xc3\xa9x"));
	EXPECT_EQ(entry<int64_t (*)(const String *, char32_t *, int64_t)>("string_to_utf32_chars")(&text, nullptr, 0), 5);

	const String cjk = String::utf8("\xe4\xb8\xad");
	PrintLineCapture printed;
	memset(buffer, 'x', sizeof(buffer));
	EXPECT_EQ(entry<int64_t (*)(const String *, char *, int64_t)>("string_to_latin1_chars")(&cjk, buffer, 8), 1);
	EXPECT_EQ(buffer[0], ' ');
	ASSERT_EQ(printed.lines.size(), 1u);
	EXPECT_NE(printed.lines[0].text.find("Invalid unicode codepoint (4e2d)"), std::string::npos);
}

TEST_F(StringEntriesTest, ElementPointersReachTheTerminatorAndNoFurther) {
	auto index_const = entry<const char32_t *(*)(const String *, int64_t)>("string_operator_index_const");
	const String abc("abc");
	for (int64_t i = 0; i <= 3; i++) {
		EXPECT_EQ(index_const(&abc, i), abc.ptr() + i) << i;
	}
	EXPECT_EQ(index_const(&abc, 4), nullptr);
	EXPECT_EQ(index_const(&abc, -1), nullptr);
	const String empty;
	EXPECT_EQ(index_const(&empty, 0), nullptr);

	// Writing through the non-const form leaves a copy untouched.
	String shared("abc");
	const String copy = shared;
	char32_t *first = entry<char32_t *(*)(String *, int64_t)>("string_operator_index")(&shared, 0);
	ASSERT_NE(first, nullptr);
	*first = 'z';
	EXPECT_EQ(shared, "zbc");
	EXPECT_EQ(copy, "abc");
}

TEST_F(StringEntriesTest, AppendingAndResizing) {
	String s("a");
	const String b("b");
	entry<void (*)(String *, const String *)>("string_operator_plus_eq_string")(&s, &b);
	entry<void (*)(String *, char32_t)>("string_operator_plus_eq_char")(&s, U'c');
	entry<void (*)(String *, char32_t)>("string_operator_plus_eq_char")(&s, 0);
	entry<void (*)(String *, const char *)>("string_operator_plus_eq_cstr")(&s, "d");
	entry<void (*)(String *, const char *)>("string_operator_plus_eq_cstr")(&s, nullptr);
	entry<void (*)(String *, const char16_t *)>("string_operator_plus_eq_wcstr")(&s, u"e");
	entry<void (*)(String *, const char32_t *)>("string_operator_plus_eq_c32str")(&s, U"f");
	EXPECT_EQ(s, "abcdef");

	auto resize = entry<int64_t (*)(String *, int64_t)>("string_resize");
	ErrorCapture capture;
	EXPECT_EQ(resize(&s, -1), int64_t(ERR_INVALID_PARAMETER));
	EXPECT_EQ(capture.count(), 1u);
	EXPECT_EQ(resize(&s, 3), int64_t(OK));
	s.ptrw()[2] = 0;
	EXPECT_EQ(s, "ab");
	EXPECT_EQ(resize(&s, 0), int64_t(OK));
	EXPECT_TRUE(s.is_empty());
}

TEST_F(StringEntriesTest, NamesAreInternedFromTheirText) {
	alignas(StringName) uint8_t storage[sizeof(StringName)];
	StringName *name = reinterpret_cast<StringName *>(storage);
	entry<void (*)(StringName *, const char *, int64_t)>("string_name_new_with_utf8_chars_and_len")(name, "abcdef", 3);
	EXPECT_EQ(*name, StringName("abc"));
	name->~StringName();
	entry<void (*)(StringName *, const char *, uint8_t)>("string_name_new_with_latin1_chars")(name, "xyz", 0);
	EXPECT_EQ(*name, StringName("xyz"));
	name->~StringName();
}

// A static name is meant to live as long as the program: releasing its last
// reference is reported, which shows the flag reached the name.
TEST_F(StringEntriesTest, Latin1NamesAreStaticOnlyWhenAsked) {
	const struct {
		const char *text;
		uint8_t is_static;
		size_t reports;
	} cases[] = {{"latin1_entry_static_name", 1, 1}, {"latin1_entry_plain_name", 0, 0}};
	auto make = entry<void (*)(StringName *, const char *, uint8_t)>("string_name_new_with_latin1_chars");
	for (const auto &c : cases) {
		alignas(StringName) uint8_t storage[sizeof(StringName)];
		StringName *name = reinterpret_cast<StringName *>(storage);
		ErrorCapture capture;
		make(name, c.text, c.is_static);
		EXPECT_EQ(*name, StringName(c.text)) << c.text;
		name->~StringName();
		ASSERT_EQ(capture.reports.size(), c.reports) << c.text;
		if (c.reports) {
			EXPECT_EQ(capture.reports[0].error, std::string("BUG: Unreferenced static string to 0: ") + c.text);
		}
	}
}

} // namespace test_vnextension_strings
