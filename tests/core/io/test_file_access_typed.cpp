#include "core/io/file_access.h"
#include "core/io/file_access_memory.h"

#include "tests/core/io/test_file_access_fixture.h"

#include <cmath>
#include <cstring>

class FileAccessTypedTest : public FileSystemTest {
protected:
	// A file holding p_bytes, open for reading and writing at position 0.
	Ref<FileAccess> file_with(const std::string &p_bytes) {
		write("f.bin", p_bytes);
		Ref<FileAccess> fa = FileAccess::open(path("f.bin"), FileAccess::READ_WRITE);
		EXPECT_TRUE(fa.is_valid());
		return fa;
	}
	Ref<FileAccess> empty_file() { return FileAccess::open(path("f.bin"), FileAccess::WRITE_READ); }
	// Everything written so far.
	std::string written(const Ref<FileAccess> &p_file) {
		p_file->flush();
		return read("f.bin");
	}
	static float bits_to_float(uint32_t p_bits) {
		float value;
		memcpy(&value, &p_bits, sizeof(value));
		return value;
	}
};

TEST_F(FileAccessTypedTest, IntegersFollowTheByteOrderFlag) {
	for (const bool big : {false, true}) {
		Ref<FileAccess> fa = empty_file();
		fa->set_big_endian(big);
		EXPECT_TRUE(fa->store_8(0xAB));
		EXPECT_TRUE(fa->store_16(0x0102));
		EXPECT_TRUE(fa->store_32(0x01020304));
		EXPECT_TRUE(fa->store_64(0x0102030405060708ull));
		const std::string expected = big ? std::string("\xAB\x01\x02\x01\x02\x03\x04\x01\x02\x03\x04\x05\x06\x07\x08", 15)
		                                 : std::string("\xAB\x02\x01\x04\x03\x02\x01\x08\x07\x06\x05\x04\x03\x02\x01", 15);
		EXPECT_EQ(written(fa), expected) << big;
		fa->seek(0);
		EXPECT_EQ(fa->get_8(), 0xAB);
		EXPECT_EQ(fa->get_16(), 0x0102);
		EXPECT_EQ(fa->get_32(), 0x01020304u);
		EXPECT_EQ(fa->get_64(), 0x0102030405060708ull);
		EXPECT_FALSE(fa->eof_reached());
		EXPECT_EQ(fa->get_32(), 0u); // past the end: zero, and the end is flagged
		EXPECT_TRUE(fa->eof_reached());
	}
}

TEST_F(FileAccessTypedTest, HalvesAreWrittenByTruncation) {
	const struct {
		float value;
		uint16_t half;
	} cases[] = {
	    {1.0f, 0x3C00},
	    {-2.0f, 0xC000},
	    {65504.0f, 0x7BFF},
	    {65535.0f, 0x7BFF}, // no rounding
	    {65536.0f, 0x7C00},
	    {-INFINITY, 0xFC00},
	    {NAN, 0x7FFF},
	    {-1e-6f, 0x0000}, // too small: plus zero, no subnormals
	    {1.0009765625f, 0x3C01},
	};
	for (const auto &c : cases) {
		Ref<FileAccess> fa = empty_file();
		fa->store_half(c.value);
		const std::string bytes = written(fa);
		ASSERT_EQ(bytes.size(), 2u);
		EXPECT_EQ(uint16_t(uint8_t(bytes[0]) | uint8_t(bytes[1]) << 8), c.half) << c.value;
	}
}

TEST_F(FileAccessTypedTest, HalvesAreReadExactly) {
	const struct {
		uint16_t half;
		uint32_t float_bits;
	} cases[] = {
	    {0x0001, 0x33800000}, // 2^-24, the smallest subnormal
	    {0x03FF, 0x387FC000}, // the largest subnormal
	    {0x8000, 0x80000000}, // minus zero keeps its sign
	    {0x3C00, 0x3F800000},
	    {0x7BFF, 0x477FE000},
	    {0xFC00, 0xFF800000},
	    {0x7E01, 0x7FC02000}, // NaN keeps its mantissa
	};
	for (const auto &c : cases) {
		Ref<FileAccess> fa = file_with(std::string{char(c.half & 0xFF), char(c.half >> 8)});
		const float value = fa->get_half();
		uint32_t bits;
		memcpy(&bits, &value, sizeof(bits));
		EXPECT_EQ(bits, c.float_bits) << std::hex << c.half;
	}
}

TEST_F(FileAccessTypedTest, RealsAreFloatsUnlessTheFileDeclaresDoubles) {
	Ref<FileAccess> fa = empty_file();
	EXPECT_TRUE(fa->store_real(1.5f));
	EXPECT_TRUE(fa->store_double(2.25));
	EXPECT_EQ(written(fa).size(), 12u);
	fa->seek(0);
	EXPECT_EQ(fa->get_real(), 1.5f);
	fa->real_is_double = true;
	EXPECT_EQ(fa->get_real(), 2.25f);
	EXPECT_EQ(fa->get_position(), 12u);
}

TEST_F(FileAccessTypedTest, LinesEndAtLfCrLfLoneCrOrZero) {
	const std::string long_line(1000, 'x'); // past the inline line buffer
	const struct {
		std::string bytes;
		std::vector<std::string> lines;
	} cases[] = {
	    {"a\rb", {"a", "b"}},
	    {"a\r\nb", {"a", "b"}},
	    {std::string("a\0b", 3), {"a", "b"}},
	    {"a\n\nb\n", {"a", "", "b"}},
	    {"\xC3\xA9t\xC3\xA9\r", {"\xC3\xA9t\xC3\xA9"}},
	    {long_line + "\n" + long_line, {long_line, long_line}},
	    {"ab\ncd\nlast line", {"ab", "cd", "last line"}},
	    {"x", {"x"}},
	    {"a\r", {"a"}},
	};
	// A file on disk and one in memory give the same lines, the last one whole.
	for (const auto &c : cases) {
		std::string bytes = c.bytes;
		Ref<FileAccessMemory> memory = Ref<FileAccessMemory>(memnew(FileAccessMemory));
		ASSERT_EQ(memory->open_custom(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size()), OK);
		for (const Ref<FileAccess> &fa : {file_with(c.bytes), Ref<FileAccess>(memory)}) {
			ErrorCapture capture; // no read past the end of a memory file
			std::vector<std::string> lines;
			while (!fa->eof_reached()) {
				const String line = fa->get_line();
				if (!fa->eof_reached() || !line.is_empty()) {
					lines.push_back(u8(line));
				}
			}
			EXPECT_EQ(lines, c.lines) << (fa.ptr() == memory.ptr() ? "memory" : "disk");
			EXPECT_EQ(capture.count(), 0u);
		}
	}
}

TEST_F(FileAccessTypedTest, WordsAreSplitAtWhitespaceAndControlBytes) {
	Ref<FileAccess> fa = file_with("  one\ttwo\n\xC3\xA9\x01x");
	EXPECT_EQ(fa->get_next_word(), "one");
	EXPECT_EQ(fa->get_next_word(), "two");
	EXPECT_EQ(fa->get_next_word(), String::utf8("\xC3\xA9"));
	EXPECT_EQ(fa->get_next_word(), "x");
	EXPECT_EQ(fa->get_next_word(), "");
	const uint8_t bytes[] = {'o', 'n', 'e', ' ', 'l', 'a', 's', 't'};
	Ref<FileAccessMemory> memory = Ref<FileAccessMemory>(memnew(FileAccessMemory));
	ASSERT_EQ(memory->open_custom(bytes, sizeof(bytes)), OK);
	EXPECT_EQ(memory->get_next_word(), "one");
	EXPECT_EQ(memory->get_next_word(), "last");
}

TEST_F(FileAccessTypedTest, CsvRecordsKeepQuotedDelimitersAndLineEnds) {
	const struct {
		std::string bytes;
		const char *delim;
		std::vector<std::string> fields;
	} cases[] = {
	    {"x,\"a\nb\",y\n", ",", {"x", "a\nb", "y"}},
	    {"x,\"a\r\nb\",y", ",", {"x", "a\nb", "y"}},
	    {"\"say \"\"hi\"\"\",2", ",", {"say \"hi\"", "2"}},
	    {"a;b,c", ";", {"a", "b,c"}},
	    {"\n", ",", {""}},
	    {"", ",", {""}},
	};
	for (const auto &c : cases) {
		Ref<FileAccess> fa = file_with(c.bytes);
		std::vector<std::string> fields;
		for (const String &field : fa->get_csv_line(c.delim)) {
			fields.push_back(u8(field));
		}
		EXPECT_EQ(fields, c.fields) << c.bytes;
	}
}

TEST_F(FileAccessTypedTest, CsvRefusesDelimitersItCannotParse) {
	Ref<FileAccess> fa = file_with("a,b");
	ErrorCapture capture;
	EXPECT_TRUE(fa->get_csv_line(",,").is_empty());
	EXPECT_TRUE(fa->get_csv_line("\"").is_empty());
	EXPECT_FALSE(fa->store_csv_line({"a"}, ""));
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "Condition \"p_delim.length() != 1\" is true. Returning: Vector<String>()",
	                                "Condition \"p_delim[0] == '\"'\" is true. Returning: Vector<String>()",
	                                "Condition \"p_delim.length() != 1\" is true. Returning: false",
	                            }));
}

TEST_F(FileAccessTypedTest, CsvWarnsOfAQuoteLeftOpenAtTheEnd) {
	Ref<FileAccess> fa = file_with("a,\"b");
	ErrorCapture capture;
	EXPECT_EQ(to_std(fa->get_csv_line()), (std::vector<String>{"a", "b"}));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Reached end of file before closing '\"' in CSV file '" + u8(path("f.bin")) + "'.");
}

TEST_F(FileAccessTypedTest, CsvLinesQuoteOnlyWhatNeedsIt) {
	Ref<FileAccess> fa = empty_file();
	EXPECT_TRUE(fa->store_csv_line({"a\"b", "c,d", "e\nf", "g\rh", ""}));
	EXPECT_EQ(written(fa), "\"a\"\"b\",\"c,d\",\"e\nf\",g\rh,\n");
}

TEST_F(FileAccessTypedTest, StringsAreWrittenAsUtf8WithoutTerminator) {
	Ref<FileAccess> fa = empty_file();
	EXPECT_TRUE(fa->store_string(""));
	EXPECT_TRUE(fa->store_string(String::utf8("\xC3\xA9")));
	EXPECT_TRUE(fa->store_line("x"));
	EXPECT_EQ(written(fa), "\xC3\xA9x\n");
}

TEST_F(FileAccessTypedTest, PascalStringsCarryTheirByteLength) {
	Ref<FileAccess> fa = empty_file();
	fa->set_big_endian(true);
	EXPECT_TRUE(fa->store_pascal_string(""));
	EXPECT_TRUE(fa->store_pascal_string(String::utf8("\xC3\xA9")));
	EXPECT_EQ(written(fa), std::string("\0\0\0\0\0\0\0\x02\xC3\xA9", 10));
	fa->seek(0);
	EXPECT_EQ(fa->get_pascal_string(), "");
	EXPECT_EQ(fa->get_pascal_string(), String::utf8("\xC3\xA9"));

	// A length with the top bit set is no length.
	Ref<FileAccess> bad = file_with(std::string("\xFF\xFF\xFF\xFF"
	                                            "abc",
	                                            7));
	EXPECT_EQ(bad->get_pascal_string(), "");
	// A length past the end gives what is there.
	Ref<FileAccess> short_file = file_with(std::string("\x09\0\0\0"
	                                                   "abc",
	                                                   7));
	EXPECT_EQ(short_file->get_pascal_string(), "abc");
	// A damaged length near 2 GiB reads what is there without reserving it all.
	Ref<FileAccess> damaged = file_with(std::string("\xF0\xFF\xFF\x7F"
	                                                "abc",
	                                                7));
	EXPECT_EQ(damaged->get_pascal_string(), "abc");
	std::string long_text(200000, 'z');
	Ref<FileAccess> long_file = file_with(std::string("\x40\x0D\x03\0", 4) + long_text);
	EXPECT_EQ(long_file->get_pascal_string(), String(long_text.c_str()));
}

TEST_F(FileAccessTypedTest, VariantsCarryTheirEncodedLength) {
	Ref<FileAccess> fa = empty_file();
	fa->set_big_endian(true); // the length word only; the encoding keeps its own order
	const Variant value = Array({ Variant(int64_t(7)), Variant("text") });
	EXPECT_TRUE(fa->store_var(value));
	EXPECT_TRUE(fa->store_var(Variant(2.5)));
	const std::string bytes = written(fa);
	ASSERT_GE(bytes.size(), 8u);
	const uint32_t first = (uint8_t(bytes[0]) << 24) | (uint8_t(bytes[1]) << 16) | (uint8_t(bytes[2]) << 8) | uint8_t(bytes[3]);
	EXPECT_EQ(uint8_t(bytes[4]), uint8_t(Variant::ARRAY)); // little-endian type word
	fa->seek(0);
	EXPECT_TRUE(fa->get_var().hash_compare(value, 0, true));
	EXPECT_EQ(fa->get_var(), Variant(2.5));

	// Cut inside the first value: the length mismatch is reported, Nil given.
	Ref<FileAccess> cut = file_with(bytes.substr(0, 4 + first - 2));
	cut->set_big_endian(true);
	{
		ErrorCapture capture;
		EXPECT_EQ(cut->get_var(), Variant());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()");
	}
	// A damaged length near 4 GiB is the same short read, with nothing
	// reserved for it; bytes that are no encoding are refused.
	{
		Ref<FileAccess> damaged = file_with(std::string("\xF0\xFF\xFF\xFF"
		                                                "abc",
		                                                7));
		ErrorCapture capture;
		EXPECT_EQ(damaged->get_var(), Variant());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"(uint32_t)buff.size() != len\" is true. Returning: Variant()");
	}
	Ref<FileAccess> garbage = file_with(std::string("\x04\0\0\0\xFF\0\0\0", 8));
	ErrorCapture capture;
	EXPECT_EQ(garbage->get_var(), Variant());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, "Error when trying to encode Variant.");
}

TEST_F(FileAccessTypedTest, ByteArraysAreReadUpToTheEnd) {
	Ref<FileAccess> fa = file_with("abcdef");
	EXPECT_TRUE(fa->get_buffer(int64_t(0)).is_empty());
	EXPECT_EQ(fa->get_buffer(int64_t(4)).size(), 4);
	const PackedByteArray rest = fa->get_buffer(int64_t(100));
	ASSERT_EQ(rest.size(), 2);
	EXPECT_EQ(rest[1], 'f');

	ErrorCapture capture;
	EXPECT_TRUE(fa->get_buffer(int64_t(-1)).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_length < 0\" is true. Returning: data");
	EXPECT_EQ(capture.reports[0].message, "Length of buffer cannot be smaller than 0.");

	Ref<FileAccess> out = empty_file();
	EXPECT_TRUE(out->store_buffer(PackedByteArray()));
	EXPECT_EQ(written(out), "");
}

TEST_F(FileAccessTypedTest, TextOfTheWholeFileKeepsThePosition) {
	Ref<FileAccess> fa = file_with("\xEF\xBB\xBFline1\nline2");
	fa->seek(3);
	EXPECT_EQ(fa->get_as_text(), "line1\nline2");
	EXPECT_EQ(fa->get_position(), 3u);

	// The plain form reads from where the file stands and needs the whole length.
	ErrorCapture capture;
	EXPECT_EQ(fa->get_as_utf8_string(), "");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"r != len\" is true. Returning: String()");
	fa->seek(0);
	EXPECT_EQ(fa->get_as_utf8_string(), "line1\nline2");
}
