// The pack writer: the bytes it lays down, what it refuses, and packs it
// writes read back by the pack reader.

#include "core/io/pck_packer.h"
#include "tests/core/io/test_pack_fixture.h"

#include <cstring>

class PackWriterTest : public PackTest {
protected:
	std::string bytes(const std::string &p_name) const {
		std::ifstream in(root + "/" + p_name, std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
	static uint64_t le(const std::string &p_bytes, size_t p_at, int p_size) {
		uint64_t v = 0;
		memcpy(&v, p_bytes.data() + p_at, p_size);
		return v;
	}
	static String zero_key() { return String("0").repeat(64); }
};

TEST_F(PackWriterTest, EmptyPackIsHeaderPaddingAndCount) {
	Ref<PCKPacker> packer(memnew(PCKPacker));
	ASSERT_EQ(packer->pck_start(scratch("empty.pck")), OK);
	ASSERT_EQ(packer->flush(), OK);
	const std::string pck = bytes("empty.pck");
	ASSERT_EQ(pck.size(), 132u);
	EXPECT_EQ(pck.substr(0, 4), "VNPC");
	static const struct {
		size_t at;
		int size;
		uint64_t value;
	} fields[] = {{4, 4, 3}, {8, 4, 4}, {12, 4, 6}, {20, 4, 2}, {24, 8, 128}, {32, 8, 128}, {128, 4, 0}};
	for (const auto &f : fields) {
		EXPECT_EQ(le(pck, f.at, f.size), f.value) << "field at " << f.at;
	}
	EXPECT_EQ(pck.substr(40, 88), std::string(88, '\0'));
}

TEST_F(PackWriterTest, DataAndPathsAreAligned) {
	write("five.txt", "12345");
	write("six.txt", "abcdef");
	Ref<PCKPacker> packer(memnew(PCKPacker));
	ASSERT_EQ(packer->pck_start(scratch("out.pck"), 32), OK);
	ASSERT_EQ(packer->add_file("res://dir/../a.txt", scratch("five.txt")), OK);
	ASSERT_EQ(packer->add_file("b/c.txt", scratch("six.txt")), OK);
	ASSERT_EQ(packer->flush(), OK);
	const std::string pck = bytes("out.pck");
	EXPECT_EQ(pck.substr(128, 32), "12345" + std::string(27, '\0'));
	EXPECT_EQ(pck.substr(160, 6), "abcdef");
	EXPECT_EQ(le(pck, 32, 8), 192u); // the directory after the second file's padding
	EXPECT_EQ(le(pck, 192, 4), 2u);
	// "a.txt": 5 bytes written as 8, then offset 0 from the file base and size 5.
	EXPECT_EQ(le(pck, 196, 4), 8u);
	EXPECT_EQ(pck.substr(200, 8), std::string("a.txt\0\0\0", 8));
	EXPECT_EQ(le(pck, 208, 8), 0u);
	EXPECT_EQ(le(pck, 216, 8), 5u);
	EXPECT_EQ(pck.substr(224, 16), std::string("\x82\x7c\xcb\x0e\xea\x8a\x70\x6c\x4c\x34\xa1\x68\x91\xf8\x4e\x7b", 16)); // MD5("12345")
	EXPECT_EQ(le(pck, 240, 4), 0u);
	EXPECT_EQ(le(pck, 244 + 4 + 8, 8), 32u); // b/c.txt starts one alignment later
}

TEST_F(PackWriterTest, RefusesBadKeysAndAlignments) {
	static const struct {
		const char *key;
		int alignment;
		const char *message;
	} cases[] = {
	    {"63", 32, "Invalid Encryption Key (must be 64 characters long)."},
	    {"65", 32, "Invalid Encryption Key (must be 64 characters long)."},
	    {"g", 32, "Invalid Encryption Key (must be 64 characters long)."},
	    {"+", 32, "Invalid Encryption Key (must be 64 characters long)."},
	    {"", 0, "Invalid alignment, must be greater then 0."},
	    {"", -4, "Invalid alignment, must be greater then 0."},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.key);
		String key = zero_key();
		if (String(c.key) == "63") {
			key = key.substr(1);
		} else if (String(c.key) == "65") {
			key += "0";
		} else if (*c.key) {
			key = String(c.key) + key.substr(1);
		}
		Ref<PCKPacker> packer(memnew(PCKPacker));
		ErrorCapture capture;
		EXPECT_EQ(packer->pck_start(scratch("bad.pck"), c.alignment, key), ERR_CANT_CREATE);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_FALSE(std::filesystem::exists(root + "/bad.pck"));
	}
	Ref<PCKPacker> packer(memnew(PCKPacker));
	EXPECT_EQ(packer->pck_start(scratch("upper.pck"), 32, String("AbCdEf0123456789").repeat(4)), OK);
}

TEST_F(PackWriterTest, MissingSourceAddsNothing) {
	Ref<PCKPacker> packer(memnew(PCKPacker));
	{
		ErrorCapture capture;
		EXPECT_EQ(packer->add_file("a", scratch("x")), ERR_INVALID_PARAMETER); // no pack started
		EXPECT_EQ(capture.reports.back().message, "File must be opened before use.");
	}
	ASSERT_EQ(packer->pck_start(scratch("p.pck")), OK);
	EXPECT_EQ(packer->add_file("a", scratch("missing")), ERR_FILE_CANT_OPEN);
	ASSERT_EQ(packer->flush(), OK);
	EXPECT_EQ(bytes("p.pck").size(), 132u);
}

TEST_F(PackWriterTest, VerboseFlushPrintsProgress) {
	write("s", "s");
	Ref<PCKPacker> packer(memnew(PCKPacker));
	ASSERT_EQ(packer->pck_start(scratch("v.pck")), OK);
	packer->add_file("one", scratch("s"));
	packer->add_file("two", scratch("s"));
	packer->add_file_removal("three");
	PrintLineCapture lines;
	ASSERT_EQ(packer->flush(true), OK);
	std::vector<std::string> texts;
	for (const auto &line : lines.lines) {
		texts.push_back(line.text);
	}
	EXPECT_EQ(texts, (std::vector<std::string>{
	                     "[0/3 - 0%] PCKPacker flush: " + u8(scratch("s")) + " -> one",
	                     "[1/3 - 33%] PCKPacker flush: " + u8(scratch("s")) + " -> two",
	                     "[2/3 - 66%] PCKPacker flush:  -> three",
	                 }));
}

TEST_F(PackWriterTest, ReaderMountsWhatTheWriterWrites) {
	for (bool encrypt : {false, true}) {
		SCOPED_TRACE(encrypt);
		memdelete(registry);
		registry = memnew(PackRegistry);
		write("plain.txt", "plain data");
		write("secret.txt", std::string(1000, 's'));
		write("empty.txt", "");
		{
			Ref<PCKPacker> packer(memnew(PCKPacker));
			ASSERT_EQ(packer->pck_start(scratch("rt.pck"), 16, hex_key().c_str(), encrypt), OK);
			ASSERT_EQ(packer->add_file("res://plain.txt", scratch("plain.txt")), OK);
			ASSERT_EQ(packer->add_file("deep/secret.txt", scratch("secret.txt"), encrypt), OK);
			ASSERT_EQ(packer->add_file("empty.txt", scratch("empty.txt")), OK);
			ASSERT_EQ(packer->add_file_removal("gone.txt"), OK);
			// Dropped without flush: the destructor completes the pack.
		}
		registry->add_entry("old.pck", "gone.txt", 0, 0, PackEntry().md5, nullptr, false);
		ASSERT_TRUE(registry->mount_pack(scratch("rt.pck"), false, 0));
		EXPECT_EQ(read_all("res://plain.txt"), "plain data");
		EXPECT_EQ(read_all("res://deep/secret.txt"), std::string(1000, 's'));
		EXPECT_EQ(read_all("res://empty.txt"), "");
		EXPECT_EQ(registry->find_entry("deep/secret.txt")->encrypted, encrypt);
		EXPECT_FALSE(registry->has_path("gone.txt"));
	}
}
