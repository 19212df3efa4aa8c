#include "core/string/string_buffer.h"

#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_string_buffer {

String text_of_length(int p_length) {
	String text;
	for (int i = 0; i < p_length; i++) {
		text += char32_t('a' + i % 26);
	}
	return text;
}

TEST(StringBufferTest, CollectsTextInlineAndOnTheHeap) {
	// Around the 64 inline characters (one kept for the terminator) and the
	// heap's power-of-two steps.
	for (int length : {0, 1, 62, 63, 64, 65, 127, 128, 129, 1000}) {
		StringBuffer<> buffer;
		const String expected = text_of_length(length);
		for (int i = 0; i < length; i++) {
			buffer.append_char(expected[i]);
		}
		EXPECT_EQ(buffer.get_length(), length);
		EXPECT_EQ(buffer.get_text(), expected) << length;
	}
}

TEST(StringBufferTest, TextStaysValidAfterFurtherAppends) {
	StringBuffer<4> buffer;
	for (char32_t c : U"abcdefgh") {
		if (c) {
			buffer.append_char(c);
		}
	}
	const String first = buffer.get_text();
	buffer.append_char('i');
	EXPECT_EQ(first, "abcdefgh");
	EXPECT_EQ(buffer.get_text(), "abcdefghi");
}

TEST(StringBufferTest, ParsesNumbers) {
	struct Case {
		const char *text;
		int64_t integer;
		double real;
	};
	const Case cases[] = {
	    {"-42", -42, -42.0},
	    {"1.5e3", 1, 1500.0},
	    {"007", 7, 7.0},
	};
	for (const Case &c : cases) {
		StringBuffer<> buffer;
		for (const char *p = c.text; *p; p++) {
			buffer.append_char(char32_t(*p));
		}
		EXPECT_EQ(buffer.parse_int(), c.integer) << c.text;
		EXPECT_EQ(buffer.parse_float(), c.real) << c.text;
	}
}

TEST(StringBufferTest, ShrinkingReserveWarnsOnlyWhenVerbose) {
	StringBuffer<4> buffer;
	for (int i = 0; i < 10; i++) {
		buffer.append_char('x');
	}
	TestOS os;
	ErrorCapture capture;
	buffer.reserve(2);
	EXPECT_EQ(capture.count(), 0u);
	os.set_verbose_stdout(true);
	buffer.reserve(2);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "reserve() called with a capacity smaller than the current size. This is likely a mistake.");
	EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_WARNING));
	EXPECT_EQ(buffer.get_text(), "xxxxxxxxxx");
}

} // namespace test_string_buffer
