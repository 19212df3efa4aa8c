// Delta patches as the zstd tool's --patch-from writes them, decoded alone
// and through the patched file that applies a path's patches on first use.

#include "core/io/delta_encoding.h"
#include "core/io/file_access_encrypted.h"
#include "core/io/file_access_pack.h"
#include "core/io/file_access_patched.h"
#include "tests/core/io/test_file_access_fixture.h"

#include <cstring>

namespace test_delta_encoding {

typedef std::vector<uint8_t> Bytes;

Bytes fixture(const char *p_name) {
	std::ifstream in(std::string("data/containers/") + p_name, std::ios::binary);
	EXPECT_TRUE(in.good()) << p_name;
	return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Error decode(const Bytes &p_old, const Bytes &p_delta, Bytes &r_new) {
	Vector<uint8_t> out;
	const Error err = DeltaEncoding::decode_delta(p_old.data(), int64_t(p_old.size()), p_delta.data(), int64_t(p_delta.size()), out);
	r_new.assign(out.ptr(), out.ptr() + out.size());
	return err;
}

TEST(DeltaEncodingTest, ToolMadePatchesDecodeAgainstTheirBase) {
	Bytes out;
	EXPECT_EQ(decode(fixture("old.txt"), fixture("old_to_new.vndl"), out), OK);
	EXPECT_EQ(out, fixture("new.txt"));
	EXPECT_EQ(decode(fixture("new.txt"), fixture("new_to_newer.vndl"), out), OK);
	EXPECT_EQ(out, fixture("newer.txt"));
	// An empty base is no prefix at all.
	EXPECT_EQ(decode(Bytes(), fixture("from_empty.vndl"), out), OK);
	EXPECT_EQ(out, fixture("new.txt"));
}

// Outputs far past the first buffer, and a patch that records a large size
// but holds little: the tool's own patches decode whole, the other fails
// with zstd's reason.
TEST(DeltaEncodingTest, LargeOutputsGrowAsTheFrameYieldsThem) {
	char pattern[] = "/tmp/vantor_delta_XXXXXX";
	const std::string dir = mkdtemp(pattern);
	Bytes old_data, new_data;
	uint32_t state = 7;
	for (int i = 0; i < 600000; i++) {
		state = state * 1103515245u + 12345u;
		old_data.push_back(uint8_t('a' + (state >> 16) % 7));
	}
	new_data = old_data;
	for (size_t i = 0; i < new_data.size(); i += 9973) {
		new_data[i] = '#';
	}
	new_data.insert(new_data.end(), 250000, 'z');
	std::ofstream(dir + "/old", std::ios::binary).write(reinterpret_cast<const char *>(old_data.data()), std::streamsize(old_data.size()));
	std::ofstream(dir + "/new", std::ios::binary).write(reinterpret_cast<const char *>(new_data.data()), std::streamsize(new_data.size()));
	const std::string command = "zstd -q -f --patch-from=" + dir + "/old " + dir + "/new -o " + dir + "/patch";
	ASSERT_EQ(std::system(command.c_str()), 0) << command;
	std::ifstream in(dir + "/patch", std::ios::binary);
	Bytes patch = { 'V', 'N', 'D', 'L', 1 };
	patch.insert(patch.end(), std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
	Bytes out;
	EXPECT_EQ(decode(old_data, patch, out), OK);
	EXPECT_TRUE(out == new_data);
	std::system(("rm -rf " + dir).c_str());

	// Records 171,126,016 bytes; its blocks hold far fewer.
	const Bytes claims_much = fixture("../../fuzz/corpus/delta/slow_large_claimed_size");
	ErrorCapture capture;
	EXPECT_EQ(decode(Bytes(), Bytes(claims_much.begin() + 2, claims_much.end()), out), FAILED);
	EXPECT_TRUE(out.empty());
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message.substr(0, 46), "Failed to decode delta. Decompression failed. ");
}

TEST(DeltaEncodingTest, BadPatchesAreRefusedWithTheirReason) {
	const Bytes good = fixture("old_to_new.vndl");
	Bytes version_two = good;
	version_two[4] = 2;
	Bytes other_magic = good;
	other_magic[0] = 'X';
	Bytes cut = good;
	cut.resize(good.size() / 2);
	// A header that records 2^40 bytes over a frame of a few bytes.
	Bytes huge = { 'V', 'N', 'D', 'L', 1, 0x28, 0xB5, 0x2F, 0xFD, 0xE0, 0, 0, 0, 0, 0, 1, 0, 0, 0x01, 0x00, 0x00 };
	struct Case {
		const char *what;
		Bytes old_data, delta;
		Error error;
		std::string message; // the start of the last report's message
	};
	const Case cases[] = {
		{ "four bytes", fixture("old.txt"), Bytes{ 'V', 'N', 'D', 'L' }, ERR_INVALID_DATA, "Failed to decode delta. File size (4) is too small." },
		{ "version 2", fixture("old.txt"), version_two, ERR_FILE_UNRECOGNIZED, "Failed to decode delta. Expected version 1 but found 2." },
		{ "magic", fixture("old.txt"), other_magic, ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid." },
		{ "no content size", fixture("old.txt"), fixture("no_content_size.vndl"), FAILED, "Failed to decode delta. Unable to find decompressed size. Zstandard reported error code" },
		{ "cut frame", fixture("old.txt"), cut, FAILED, "Failed to decode delta. Decompression failed. Zstandard reported error code" },
		// The tool writes a checksum, so the wrong base is caught.
		{ "wrong base", fixture("newer.txt"), good, FAILED, "Failed to decode delta. Decompression failed. Zstandard reported error code" },
		{ "impossible size", Bytes(), huge, ERR_FILE_CORRUPT, "Failed to decode delta. Its frame cannot hold the 1099511627776 bytes it records." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Bytes out;
		EXPECT_EQ(decode(c.old_data, c.delta, out), c.error) << c.what;
		EXPECT_TRUE(out.empty()) << c.what; // nothing half-written comes back
		ASSERT_GE(capture.count(), 1u) << c.what;
		EXPECT_EQ(capture.reports.back().message.substr(0, c.message.size()), c.message) << c.what;
	}
}

// Patches are served from a pack file on disk by a stand-in registry.
class PatchedFileTest : public FileSystemTest {
protected:
	static inline std::vector<FileAccessPatched::Patch> patches;
	static inline int lookups = 0;

	static Vector<FileAccessPatched::Patch> list_patches(const String &) {
		lookups++;
		Vector<FileAccessPatched::Patch> out;
		for (const FileAccessPatched::Patch &patch : patches) {
			out.push_back(patch);
		}
		return out;
	}

	// Appends p_bytes to the pack and registers them as the next patch.
	void add_patch(const Bytes &p_bytes, uint64_t p_claimed_size = UINT64_MAX) {
		std::string pack = read("patches.pck");
		FileAccessPatched::Patch patch;
		patch.pack_path = path("patches.pck");
		patch.offset = pack.size();
		patch.size = p_claimed_size == UINT64_MAX ? p_bytes.size() : p_claimed_size;
		pack.append(p_bytes.begin(), p_bytes.end());
		write("patches.pck", pack);
		patches.push_back(patch);
	}

	Ref<FileAccessPatched> open_patched() {
		Ref<FileAccess> old_file = FileAccess::open(path("game.txt"), FileAccess::READ);
		EXPECT_TRUE(old_file.is_valid());
		Ref<FileAccessPatched> file = Ref<FileAccessPatched>(memnew(FileAccessPatched));
		EXPECT_EQ(file->open_custom(old_file), OK);
		return file;
	}

	void SetUp() override {
		FileSystemTest::SetUp();
		const Bytes old_text = fixture("old.txt");
		write("game.txt", std::string(old_text.begin(), old_text.end()));
		write("patches.pck", "PACK HEADER");
		patches.clear();
		lookups = 0;
		FileAccessPatched::patch_list_func = list_patches;
	}
	void TearDown() override {
		FileAccessPatched::patch_list_func = nullptr;
		FileSystemTest::TearDown();
	}
};

TEST_F(PatchedFileTest, PatchesApplyInOrderOnFirstUseOnly) {
	add_patch(fixture("old_to_new.vndl"));
	add_patch(fixture("new_to_newer.vndl"));
	Ref<FileAccessPatched> file = open_patched();
	EXPECT_EQ(file->get_error(), OK);
	EXPECT_EQ(lookups, 0);
	const Bytes newer = fixture("newer.txt");
	EXPECT_EQ(file->get_length(), newer.size());
	EXPECT_EQ(lookups, 1);
	EXPECT_EQ(file->get_position(), 0u);
	Bytes out(newer.size());
	EXPECT_EQ(file->get_buffer(out.data(), out.size()), int64_t(out.size()));
	EXPECT_EQ(out, newer);
	EXPECT_EQ(lookups, 1);
	EXPECT_EQ(file->get_path(), String());

	// Writes change the served copy only.
	file->seek(0);
	EXPECT_TRUE(file->store_8('#'));
	file->seek(0);
	EXPECT_EQ(file->get_8(), '#');
	EXPECT_EQ(read("game.txt").substr(0, 5), "entry");
}

// An encrypted patch is decrypted with the pack key before it is applied.
TEST_F(PatchedFileTest, EncryptedPatchesAreDecryptedFirst) {
	const Bytes delta = fixture("new_to_newer.vndl");
	{
		Ref<FileAccess> sink = FileAccess::open(path("encrypted.bin"), FileAccess::WRITE);
		ASSERT_TRUE(sink.is_valid());
		Ref<FileAccessEncrypted> encrypting = Ref<FileAccessEncrypted>(memnew(FileAccessEncrypted));
		ASSERT_EQ(encrypting->open_and_parse(sink, PackRegistry::get_pack_key(), FileAccessEncrypted::MODE_WRITE_AES256, false), OK);
		encrypting->store_buffer(delta.data(), delta.size());
		encrypting->close();
	}
	const std::string sealed = read("encrypted.bin");
	ASSERT_GT(sealed.size(), delta.size());
	add_patch(fixture("old_to_new.vndl"));
	add_patch(Bytes(sealed.begin(), sealed.end()));
	patches.back().encrypted = true;
	patches.back().size = delta.size();
	Ref<FileAccessPatched> file = open_patched();
	const Bytes newer = fixture("newer.txt");
	ASSERT_EQ(file->get_length(), newer.size());
	Bytes out(newer.size());
	EXPECT_EQ(file->get_buffer(out.data(), out.size()), int64_t(out.size()));
	EXPECT_EQ(out, newer);
}

TEST_F(PatchedFileTest, AFailingPatchLeavesAnEmptyFailedFile) {
	Bytes spoiled = fixture("new_to_newer.vndl");
	spoiled[4] = 7;
	struct Case {
		const char *what;
		Bytes second;
		uint64_t claimed;
		bool bundle, encrypted;
		Error error;
	};
	const Case cases[] = {
		{ "bad version", spoiled, UINT64_MAX, false, false, ERR_FILE_UNRECOGNIZED },
		{ "empty entry", Bytes(), UINT64_MAX, false, false, ERR_FILE_CANT_READ },
		{ "bundle", fixture("new_to_newer.vndl"), UINT64_MAX, true, false, FAILED },
		// Marked encrypted but plain: the container header is not there.
		{ "encrypted", fixture("new_to_newer.vndl"), UINT64_MAX, false, true, ERR_FILE_CORRUPT },
		// A size past the end of the pack is not allocated, let alone read.
		{ "size past the pack", fixture("new_to_newer.vndl"), uint64_t(1) << 40, false, false, ERR_FILE_CORRUPT },
	};
	for (const Case &c : cases) {
		write("patches.pck", "PACK HEADER");
		patches.clear();
		add_patch(fixture("old_to_new.vndl"));
		add_patch(c.second, c.claimed);
		patches.back().bundle = c.bundle;
		patches.back().encrypted = c.encrypted;
		Ref<FileAccessPatched> file = open_patched();
		ErrorCapture capture;
		EXPECT_EQ(file->get_length(), 0u) << c.what;
		EXPECT_GE(capture.count(), 1u) << c.what;
		EXPECT_EQ(file->get_error(), c.error) << c.what;
		uint8_t b[4];
		EXPECT_EQ(file->get_buffer(b, 4), 0) << c.what;
		EXPECT_TRUE(file->eof_reached()) << c.what;
		EXPECT_FALSE(file->store_8(1)) << c.what;
		const int lookups_before = lookups;
		file->seek(0);
		EXPECT_EQ(lookups, lookups_before) << c.what; // tried once only
	}
}

TEST_F(PatchedFileTest, OpeningNeedsAnOpenFileAndCloseResets) {
	Ref<FileAccessPatched> file = Ref<FileAccessPatched>(memnew(FileAccessPatched));
	Ref<FileAccess> closed = FileAccess::create_for_path(path("game.txt"));
	EXPECT_EQ(file->open_custom(closed), ERR_FILE_CANT_OPEN);
	EXPECT_EQ(file->get_error(), ERR_FILE_CANT_OPEN);
	EXPECT_FALSE(file->is_open());
	file->close();
	EXPECT_EQ(file->get_error(), OK);
	EXPECT_EQ(file->open_internal(path("game.txt"), FileAccess::READ), ERR_UNAVAILABLE);

	// Without patches the file is served unchanged.
	file = open_patched();
	EXPECT_TRUE(file->is_open());
	EXPECT_EQ(file->get_length(), fixture("old.txt").size());
	EXPECT_EQ(file->_get_size(path("game.txt")), -1);
	EXPECT_EQ(file->resize(1), ERR_UNAVAILABLE);
}

} // namespace test_delta_encoding
