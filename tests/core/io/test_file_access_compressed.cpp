// The block-compressed file container: its byte layout, reads across
// blocks with the end-of-file rules, seeks, in-memory writing, and the
// refusal of damaged containers before anything is allocated from them.

#include "core/io/file_access_compressed.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/core/io/test_file_access_fixture.h"

#include <cstring>

namespace test_file_access_compressed {

typedef std::vector<uint8_t> Bytes;

// Compressible but not uniform, so block boundaries show in the data.
Bytes pattern(size_t p_size) {
	Bytes bytes(p_size);
	for (size_t i = 0; i < p_size; i++) {
		bytes[i] = uint8_t((i * 7) ^ (i >> 9));
	}
	return bytes;
}

uint32_t le32(const std::string &p_bytes, size_t p_at) {
	uint32_t v = 0;
	memcpy(&v, p_bytes.data() + p_at, 4);
	return v;
}

void set_le32(std::string &r_bytes, size_t p_at, uint32_t p_value) {
	memcpy(r_bytes.data() + p_at, &p_value, 4);
}

class CompressedFileTest : public FileSystemTest {
protected:
	static Ref<FileAccessCompressed> make(Compression::Mode p_mode = Compression::MODE_ZSTD, uint32_t p_block = 4096) {
		Ref<FileAccessCompressed> file = Ref<FileAccessCompressed>(memnew(FileAccessCompressed));
		file->configure("VCMP", p_mode, p_block);
		return file;
	}
	void store(const std::string &p_name, const Bytes &p_bytes, Compression::Mode p_mode = Compression::MODE_ZSTD, uint32_t p_block = 4096) {
		Ref<FileAccessCompressed> file = make(p_mode, p_block);
		ASSERT_EQ(file->open_internal(path(p_name), FileAccess::WRITE), OK);
		ASSERT_TRUE(file->store_buffer(p_bytes.data(), p_bytes.size()));
		file->close();
	}
	Ref<FileAccessCompressed> open_read(const std::string &p_name, Error p_expected = OK) {
		Ref<FileAccessCompressed> file = make();
		EXPECT_EQ(file->open_internal(path(p_name), FileAccess::READ), p_expected) << p_name;
		return file;
	}
};

TEST_F(CompressedFileTest, EveryModeAndSizeRoundTripsWithTheDocumentedLayout) {
	const Compression::Mode modes[] = { Compression::MODE_FASTLZ, Compression::MODE_DEFLATE, Compression::MODE_ZSTD, Compression::MODE_GZIP };
	// Empty, one byte, around one block and a multiple of it.
	const size_t sizes[] = { 0, 1, 15, 4095, 4096, 8192, 10000 };
	for (Compression::Mode mode : modes) {
		for (size_t size : sizes) {
			const Bytes src = pattern(size);
			store("c.bin", src, mode);
			const std::string raw = read("c.bin");
			const uint32_t blocks = uint32_t(size / 4096 + 1);
			ASSERT_GE(raw.size(), 16 + 4 * blocks + 4);
			EXPECT_EQ(raw.substr(0, 4), "VCMP");
			EXPECT_EQ(le32(raw, 4), uint32_t(mode));
			EXPECT_EQ(le32(raw, 8), 4096u);
			EXPECT_EQ(le32(raw, 12), uint32_t(size));
			uint64_t sum = 0;
			for (uint32_t i = 0; i < blocks; i++) {
				sum += le32(raw, 16 + 4 * i);
			}
			EXPECT_EQ(raw.size(), 16 + 4 * blocks + sum + 4) << mode << " " << size;
			EXPECT_EQ(raw.substr(raw.size() - 4), "VCMP");

			Ref<FileAccessCompressed> file = open_read("c.bin");
			EXPECT_EQ(file->get_length(), size);
			Bytes back(size + 1);
			EXPECT_EQ(file->get_buffer(back.data(), size), int64_t(size)) << mode << " " << size;
			back.resize(size);
			EXPECT_EQ(back, src) << mode << " " << size;
		}
	}
}

TEST_F(CompressedFileTest, EndOfFileIsSetOnlyByAReadThatFallsShortByMoreThanOneByte) {
	store("two.bin", pattern(8192));
	Ref<FileAccessCompressed> file = open_read("two.bin");
	Bytes out(8192);
	EXPECT_EQ(file->get_buffer(out.data(), 8192), 8192);
	EXPECT_EQ(file->get_buffer(out.data(), 1), 0);
	EXPECT_FALSE(file->eof_reached());
	EXPECT_EQ(file->get_buffer(out.data(), 1), 0);
	EXPECT_TRUE(file->eof_reached());
	EXPECT_EQ(file->get_error(), ERR_FILE_EOF);

	struct Case {
		uint64_t request;
		bool eof;
	};
	for (const Case c : { Case{ 10, true }, Case{ 6, false }, Case{ 5, false } }) {
		file->seek(8187);
		EXPECT_EQ(file->get_buffer(out.data(), c.request), 5) << c.request;
		EXPECT_EQ(file->eof_reached(), c.eof) << c.request;
	}
}

TEST_F(CompressedFileTest, SeeksReloadBlocksAndRefuseToPassTheEnd) {
	const Bytes src = pattern(10000);
	store("s.bin", src);
	Ref<FileAccessCompressed> file = open_read("s.bin");
	for (uint64_t at : { 9000u, 100u, 4096u, 4095u, 8191u, 0u }) {
		file->seek(at);
		EXPECT_EQ(file->get_position(), at);
		uint8_t b[2] = {};
		EXPECT_EQ(file->get_buffer(b, 2), 2) << at;
		EXPECT_EQ(b[0], src[at]) << at;
		EXPECT_EQ(b[1], src[at + 1]) << at;
	}
	file->seek_end(0);
	EXPECT_EQ(file->get_position(), 10000u);
	uint8_t b[8];
	EXPECT_EQ(file->get_buffer(b, 8), 0);
	EXPECT_TRUE(file->eof_reached());
	{
		ErrorCapture capture;
		file->seek(10001);
		EXPECT_EQ(capture.errors(), std::vector<std::string>({ "Condition \"p_position > read_total\" is true." }));
	}
	EXPECT_EQ(file->get_position(), 10000u);
	file->seek(0);
	EXPECT_FALSE(file->eof_reached());
	EXPECT_EQ(file->get_32(), uint32_t(src[0]) | uint32_t(src[1]) << 8 | uint32_t(src[2]) << 16 | uint32_t(src[3]) << 24);
}

TEST_F(CompressedFileTest, WritingOverwritesInMemoryAndStoresOnClose) {
	Ref<FileAccessCompressed> file = make(Compression::MODE_DEFLATE);
	ASSERT_EQ(file->open_internal(path("w.bin"), FileAccess::WRITE_READ), OK);
	EXPECT_TRUE(file->store_buffer(reinterpret_cast<const uint8_t *>("abcde"), 5));
	EXPECT_EQ(read("w.bin"), ""); // nothing is written before close
	file->seek(2);
	EXPECT_TRUE(file->store_8('X'));
	{
		ErrorCapture capture;
		file->seek(6);
		EXPECT_EQ(capture.errors(), std::vector<std::string>({ "Condition \"p_position > write_max\" is true." }));
	}
	EXPECT_EQ(file->get_position(), 3u);
	EXPECT_EQ(file->get_length(), 5u);
	file.unref(); // the last reference stores the file

	Ref<FileAccessCompressed> back = open_read("w.bin");
	EXPECT_EQ(u8(back->get_as_utf8_string()), "abXde");
}

TEST_F(CompressedFileTest, RefusedModesAndCallsReport) {
	Ref<FileAccessCompressed> file = make();
	EXPECT_EQ(file->resize(0), ERR_UNAVAILABLE);
	{
		ErrorCapture capture;
		EXPECT_EQ(file->open_internal(path("rw.bin"), FileAccess::READ_WRITE), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.errors(), std::vector<std::string>({ "Condition \"p_mode_flags == READ_WRITE\" is true. Returning: ERR_UNAVAILABLE" }));
	}
	store("r.bin", pattern(10));
	file = open_read("r.bin");
	{
		ErrorCapture capture;
		file->flush();
		EXPECT_FALSE(file->store_8(1));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].message, "File has not been opened in write mode.");
		EXPECT_EQ(capture.reports[1].error, "Condition \"!writing\" is true. Returning: false");
	}
	file->close();
	{
		ErrorCapture capture;
		uint8_t b;
		EXPECT_EQ(file->get_buffer(&b, 1), -1);
		EXPECT_EQ(capture.errors(), std::vector<std::string>({ "Condition \"f.is_null()\" is true. Returning: -1" }));
	}
	EXPECT_EQ(file->_set_hidden_attribute(path("r.bin"), true), FAILED);
	EXPECT_EQ(file->_get_size(path("r.bin")), -1);

	// Brotli only decodes: the close reports and the container stays unreadable.
	Ref<FileAccessCompressed> brotli = make(Compression::MODE_BROTLI);
	ASSERT_EQ(brotli->open_internal(path("b.bin"), FileAccess::WRITE), OK);
	EXPECT_TRUE(brotli->store_8(1));
	ErrorCapture capture;
	brotli->close();
	EXPECT_FALSE(brotli->is_open());
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.reports.front().message, "Only brotli decompression is supported.");
	EXPECT_EQ(capture.reports.back().error, "FileAccessCompressed: Error compressing data.");
	open_read("b.bin", ERR_FILE_CORRUPT);
}

TEST_F(CompressedFileTest, DamagedContainersAreRefusedAtOpen) {
	store("good.bin", pattern(10000), Compression::MODE_FASTLZ);
	const std::string good = read("good.bin");
	const uint32_t block0 = le32(good, 16);
	const size_t data_start = 16 + 4 * 3;
	struct Case {
		const char *what;
		std::string bytes;
		Error error;
		std::string message; // of the first report, when one is expected
	};
	auto edit = [&](auto p_change) {
		std::string bytes = good;
		p_change(bytes);
		return bytes;
	};
	const Case cases[] = {
		{ "other magic", edit([](std::string &b) { b[0] = 'X'; }), ERR_FILE_UNRECOGNIZED, "" },
		{ "block size 0", edit([](std::string &b) { set_le32(b, 8, 0); }), ERR_FILE_CORRUPT, "Can't open compressed file '" + u8(path("bad.bin")) + "' with block size 0, it is corrupted." },
		{ "unknown mode", edit([](std::string &b) { set_le32(b, 4, 9); }), ERR_FILE_CORRUPT, "Can't open compressed file '" + u8(path("bad.bin")) + "' with unknown compression mode 9." },
		// One block claiming 4 GiB: refused before any buffer is made for it.
		{ "block size too large", edit([](std::string &b) { set_le32(b, 8, 0xFFFFFFF0); set_le32(b, 12, 0xFFFFFF00); }), ERR_FILE_CORRUPT, "Can't open compressed file '" + u8(path("bad.bin")) + "' with block size 4294967280, larger than 67108864." },
		{ "header cut", good.substr(0, 10), ERR_FILE_CORRUPT, "Can't open compressed file '" + u8(path("bad.bin")) + "': its header is truncated." },
		// 4 GiB of one-byte blocks: a table far larger than the file.
		{ "table past the end", edit([](std::string &b) { set_le32(b, 8, 1); set_le32(b, 12, 0xFFFFFFFF); }), ERR_FILE_CORRUPT, "Can't open compressed file '" + u8(path("bad.bin")) + "': its block table runs past the end of the file." },
		{ "block size past the end", edit([](std::string &b) { set_le32(b, 16, 0xFFFFFF00); }), ERR_FILE_CORRUPT, "Can't open compressed file '" + u8(path("bad.bin")) + "': its blocks run past the end of the file." },
		{ "blocks cut", good.substr(0, data_start + block0 / 2), ERR_FILE_CORRUPT, "Can't open compressed file '" + u8(path("bad.bin")) + "': its blocks run past the end of the file." },
		{ "first block garbage", edit([&](std::string &b) { memset(b.data() + data_start, 0xEE, block0); }), ERR_FILE_CORRUPT, "Compressed file is corrupt." },
	};
	for (const Case &c : cases) {
		write("bad.bin", c.bytes);
		ErrorCapture capture;
		Ref<FileAccessCompressed> file = open_read("bad.bin", c.error);
		EXPECT_FALSE(file->is_open()) << c.what;
		if (c.message.empty()) {
			continue;
		}
		ASSERT_GE(capture.count(), 1u) << c.what;
		EXPECT_EQ(capture.reports.back().message, c.message) << c.what;
	}
}

TEST_F(CompressedFileTest, AZstdBlockThatFailsToDecodeStopsTheRead) {
	store("z.bin", pattern(10000), Compression::MODE_ZSTD);
	std::string bytes = read("z.bin");
	const size_t second = 16 + 4 * 3 + le32(bytes, 16);
	// Keeps the frame magic, so only decoding finds the damage.
	memset(bytes.data() + second + 6, 0xFF, le32(bytes, 20) - 6);
	write("z.bin", bytes);
	Ref<FileAccessCompressed> file = open_read("z.bin");
	Bytes out(10000);
	ErrorCapture capture;
	EXPECT_EQ(file->get_buffer(out.data(), 10000), -1);
	EXPECT_EQ(file->get_buffer(out.data(), 10), -1);
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.reports.back().message, "Compressed file is corrupt.");
	// A seek back to an intact block serves it again.
	file->seek(10);
	EXPECT_EQ(file->get_8(), pattern(11)[10]);
}

TEST_F(CompressedFileTest, OpensAfterAMagicReadByTheCaller) {
	Ref<FileAccessCompressed> writer = make();
	writer->configure("RSCC", Compression::MODE_ZSTD, 4096);
	ASSERT_EQ(writer->open_internal(path("res.bin"), FileAccess::WRITE), OK);
	writer->store_string("resource body");
	writer->close();
	EXPECT_EQ(read("res.bin").substr(0, 4), "RSCC");

	Ref<FileAccess> base = FileAccess::open(path("res.bin"), FileAccess::READ);
	ASSERT_TRUE(base.is_valid());
	EXPECT_EQ(base->get_32(), le32("RSCC", 0));
	Ref<FileAccessCompressed> reader = make();
	ASSERT_EQ(reader->open_after_magic(base), OK);
	EXPECT_EQ(u8(reader->get_as_utf8_string()), "resource body");
	EXPECT_EQ(reader->get_path(), path("res.bin"));
}

TEST_F(CompressedFileTest, ScriptOpenerWritesAndReadsAFastLZContainer) {
	ClassDB::register_abstract_class<FileAccess>();
	MethodBind *bind = ClassDB::get_method("FileAccess", "open_compressed");
	ASSERT_NE(bind, nullptr);
	auto call = [&](std::vector<Variant> p_args) {
		std::vector<const Variant *> args = pointers_to(p_args);
		Callable::CallError error;
		const Variant result = bind->call(nullptr, args.data(), int(args.size()), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
		return Ref<FileAccess>(result);
	};
	Ref<FileAccess> out = call({ path("s.vcpf"), FileAccess::WRITE });
	ASSERT_TRUE(out.is_valid());
	out->store_line("compressed");
	out->close();
	const std::string raw = read("s.vcpf");
	EXPECT_EQ(raw.substr(0, 4), "VCPF");
	EXPECT_EQ(le32(raw, 4), uint32_t(FileAccess::COMPRESSION_FASTLZ));
	EXPECT_EQ(le32(raw, 8), 4096u);

	{
		ErrorCapture capture;
		EXPECT_TRUE(call({ path("s.vcpf"), FileAccess::READ_WRITE }).is_null());
		EXPECT_EQ(FileAccess::get_open_error(), ERR_UNAVAILABLE);
	}
	EXPECT_TRUE(call({ path("missing"), FileAccess::READ }).is_null());
	EXPECT_EQ(FileAccess::get_open_error(), ERR_FILE_NOT_FOUND);

	// The stored mode is the file's, whatever the reader asks for.
	Ref<FileAccess> in = call({ path("s.vcpf"), FileAccess::READ, FileAccess::COMPRESSION_ZSTD });
	ASSERT_TRUE(in.is_valid());
	EXPECT_EQ(u8(in->get_line()), "compressed");
	EXPECT_EQ(FileAccess::get_open_error(), OK);
}

} // namespace test_file_access_compressed
