// The encrypted container against openssl's AES-256-CFB: containers made by
// make_packs.py are read, containers written here are decrypted by openssl.

#include "core/io/file_access_encrypted.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/core/io/test_pack_fixture.h"

#include <cstdio>

class FileAccessEncryptedTest : public PackTest {
protected:
	static Vector<uint8_t> bytes(std::initializer_list<int> p_values) {
		Vector<uint8_t> out;
		for (int v : p_values) {
			out.push_back(uint8_t(v));
		}
		return out;
	}
	static Vector<uint8_t> iota(int p_count, int p_start = 0) {
		Vector<uint8_t> out;
		for (int i = 0; i < p_count; i++) {
			out.push_back(uint8_t(p_start + i));
		}
		return out;
	}
	static Vector<uint8_t> key() { return PackRegistry::get_pack_key(); }

	Ref<FileAccessEncrypted> open_read(const String &p_path, bool p_magic, Error &r_err, const Vector<uint8_t> &p_key = key()) {
		Ref<FileAccessEncrypted> fae(memnew(FileAccessEncrypted));
		r_err = fae->open_and_parse(FileAccess::open(p_path, FileAccess::READ), p_key, FileAccessEncrypted::MODE_READ, p_magic);
		return fae;
	}
	// Writes p_plain into a new container at p_path.
	void write_container(const String &p_path, const std::string &p_plain, bool p_magic, const Vector<uint8_t> &p_iv) {
		Ref<FileAccessEncrypted> fae(memnew(FileAccessEncrypted));
		ASSERT_EQ(fae->open_and_parse(FileAccess::open(p_path, FileAccess::WRITE), key(), FileAccessEncrypted::MODE_WRITE_AES256, p_magic, p_iv), OK);
		ASSERT_TRUE(fae->store_buffer(reinterpret_cast<const uint8_t *>(p_plain.data()), p_plain.size()));
		fae->close();
	}
	static std::string file_bytes(const String &p_path) {
		std::ifstream in(u8(p_path), std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}
};

TEST_F(FileAccessEncryptedTest, ReadsContainersMadeByOpenssl) {
	Error err = FAILED;
	Ref<FileAccessEncrypted> text = open_read(pack("text.vnec"), true, err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(u8(text->get_as_text()), "The quick brown fox jumps over the lazy dog");
	EXPECT_EQ(text->get_length(), 43u);

	Ref<FileAccessEncrypted> empty = open_read(pack("empty.vnec"), true, err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(empty->get_length(), 0u);

	Ref<FileAccessEncrypted> bare = open_read(pack("bare.vnec"), false, err);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(u8(bare->get_as_text()), "no magic here");
	// The same container read as if it had the magic: the digest is no magic.
	EXPECT_EQ(open_read(pack("bare.vnec"), true, err)->is_open(), false);
	EXPECT_EQ(err, ERR_FILE_UNRECOGNIZED);
}

TEST_F(FileAccessEncryptedTest, OpensslDecryptsWhatItWrites) {
	const std::string plain = "written by the engine, read by openssl";
	write_container(scratch("out.vnec"), plain, true, iota(16, 100));
	const std::string container = file_bytes(scratch("out.vnec"));
	ASSERT_EQ(container.size(), 44u + 48u);
	EXPECT_EQ(container.substr(0, 4), "VNEC");
	{
		std::ofstream(root + "/cipher.bin", std::ios::binary) << container.substr(44);
	}
	const std::string command = "openssl enc -d -aes-256-cfb -nopad -K " + hex_key() + " -iv " + u8(String::hex_encode_buffer(iota(16, 100).ptr(), 16)) + " -in " + root + "/cipher.bin -out " + root + "/plain.bin";
	ASSERT_EQ(std::system(command.c_str()), 0);
	std::string decrypted = file_bytes(scratch("plain.bin"));
	EXPECT_EQ(decrypted, plain + std::string(48 - plain.size(), '\0'));
}

TEST_F(FileAccessEncryptedTest, ContainerSizeFollowsTheBlocks) {
	static const struct {
		int plain;
		bool magic;
		uint64_t container;
	} cases[] = {{0, true, 44}, {0, false, 40}, {1, true, 60}, {16, true, 60}, {17, true, 76}, {17, false, 72}};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.plain);
		write_container(scratch("c.vnec"), std::string(c.plain, 'x'), c.magic, Vector<uint8_t>());
		EXPECT_EQ(file_bytes(scratch("c.vnec")).size(), c.container);
		Error err = FAILED;
		Ref<FileAccessEncrypted> back = open_read(scratch("c.vnec"), c.magic, err);
		ASSERT_EQ(err, OK);
		EXPECT_EQ(back->get_length(), uint64_t(c.plain));
	}
}

TEST_F(FileAccessEncryptedTest, RefusesWrongKeysAndDamagedHeaders) {
	Vector<uint8_t> wrong = key();
	wrong.write[0] ^= 1;
	ErrorCapture capture;
	Error err = OK;
	EXPECT_FALSE(open_read(pack("text.vnec"), true, err, wrong)->is_open());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
	EXPECT_EQ(capture.reports.back().message, "The MD5 sum of the decrypted file does not match the expected value. It could be that the file is corrupt, or that the provided decryption key is invalid.");

	// A stated length past the end of the file fails before reading ciphertext.
	std::string container = file_bytes(pack("text.vnec"));
	container[20] = char(0xFF);
	write("long.vnec", container);
	EXPECT_FALSE(open_read(scratch("long.vnec"), true, err)->is_open());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);

	write("short.vnec", file_bytes(pack("text.vnec")).substr(0, 60));
	EXPECT_FALSE(open_read(scratch("short.vnec"), true, err)->is_open());
	EXPECT_EQ(err, ERR_FILE_CORRUPT);
}

TEST_F(FileAccessEncryptedTest, RefusesBadArguments) {
	static const struct {
		int key_size;
		int iv_size;
		int mode;
		Error expected;
	} cases[] = {
	    {31, 0, FileAccessEncrypted::MODE_WRITE_AES256, ERR_INVALID_PARAMETER},
	    {33, 0, FileAccessEncrypted::MODE_READ, ERR_INVALID_PARAMETER},
	    {32, 15, FileAccessEncrypted::MODE_WRITE_AES256, ERR_INVALID_PARAMETER},
	    {32, 0, 2, ERR_INVALID_PARAMETER}, // an unknown mode is an error, never OK
	    {32, 0, -1, ERR_INVALID_PARAMETER},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.mode);
		ErrorCapture capture;
		Ref<FileAccessEncrypted> fae(memnew(FileAccessEncrypted));
		Ref<FileAccess> base = FileAccess::open(scratch("args.bin"), FileAccess::WRITE);
		EXPECT_EQ(fae->open_and_parse(base, iota(c.key_size), FileAccessEncrypted::Mode(c.mode), true, iota(c.iv_size)), c.expected);
		EXPECT_FALSE(fae->is_open());
	}
}

TEST_F(FileAccessEncryptedTest, SeeksAndEndOfFile) {
	Error err = FAILED;
	Ref<FileAccessEncrypted> f = open_read(pack("text.vnec"), true, err);
	ASSERT_EQ(err, OK);
	f->seek(1000);
	EXPECT_EQ(f->get_position(), 43u);
	f->seek_end(-1000); // unsigned: past the end, not back to 0
	EXPECT_EQ(f->get_position(), 43u);
	f->seek_end(-3);
	uint8_t buffer[8];
	EXPECT_EQ(f->get_buffer(buffer, 8), 3);
	EXPECT_TRUE(f->eof_reached());
	EXPECT_EQ(f->get_error(), ERR_FILE_EOF);
	EXPECT_EQ(f->get_buffer(buffer, 8), 0);
	f->seek(4);
	EXPECT_FALSE(f->eof_reached());
	EXPECT_EQ(f->get_error(), OK);
	ErrorCapture capture;
	EXPECT_FALSE(f->store_8(1));
	EXPECT_EQ(capture.reports.back().message, "File has not been opened in write mode.");
	EXPECT_EQ(f->resize(0), ERR_UNAVAILABLE);
}

TEST_F(FileAccessEncryptedTest, WritingStaysInMemoryUntilClose) {
	Ref<FileAccessEncrypted> fae(memnew(FileAccessEncrypted));
	ASSERT_EQ(fae->open_and_parse(FileAccess::open(scratch("w.vnec"), FileAccess::WRITE), key(), FileAccessEncrypted::MODE_WRITE_AES256), OK);
	EXPECT_TRUE(fae->store_string("abcdef"));
	fae->seek(2);
	EXPECT_TRUE(fae->store_string("XY"));
	EXPECT_EQ(fae->get_length(), 6u);
	fae->flush();
	EXPECT_EQ(file_bytes(scratch("w.vnec")).size(), 0u);
	{
		ErrorCapture capture;
		uint8_t byte;
		EXPECT_EQ(fae->get_buffer(&byte, 1), -1);
		EXPECT_EQ(capture.reports.back().message, "File has not been opened in read mode.");
	}
	// A second opening is refused and leaves the first intact.
	ErrorCapture capture;
	EXPECT_EQ(fae->open_and_parse(FileAccess::open(scratch("other"), FileAccess::WRITE), key(), FileAccessEncrypted::MODE_WRITE_AES256), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.reports.back().message, "Can't open file while another file from path '" + u8(scratch("w.vnec")) + "' is open.");
	fae.unref(); // the destructor writes the container

	Error err = FAILED;
	EXPECT_EQ(u8(open_read(scratch("w.vnec"), true, err)->get_as_text()), "abXYef");
}

TEST_F(FileAccessEncryptedTest, PasswordKeysAreStableAndIVsRandom) {
	for (const char *name : {"p1", "p2"}) {
		Ref<FileAccessEncrypted> fae(memnew(FileAccessEncrypted));
		ASSERT_EQ(fae->open_and_parse_password(FileAccess::open(scratch(name), FileAccess::WRITE), "secret", FileAccessEncrypted::MODE_WRITE_AES256), OK);
		fae->store_string("same text");
	}
	const std::string a = file_bytes(scratch("p1"));
	const std::string b = file_bytes(scratch("p2"));
	EXPECT_EQ(a.substr(0, 28), b.substr(0, 28)); // magic, digest, length
	EXPECT_NE(a.substr(28), b.substr(28));       // IV and ciphertext

	// The key is the password's MD5 as 32 hex characters.
	const CharString md5 = String("secret").md5_text().ascii();
	Vector<uint8_t> derived;
	for (int i = 0; i < 32; i++) {
		derived.push_back(uint8_t(md5[i]));
	}
	Error err = FAILED;
	EXPECT_EQ(u8(open_read(scratch("p2"), true, err, derived)->get_as_text()), "same text");
}

class FileAccessEncryptedScriptTest : public FileAccessEncryptedTest {
protected:
	void SetUp() override {
		FileAccessEncryptedTest::SetUp();
		ClassDB::register_abstract_class<FileAccess>();
	}
	// The open error is per thread: leave it as other tests expect to find it.
	void TearDown() override {
		write("ok", "");
		FileAccess::_open(scratch("ok"), FileAccess::READ);
		FileAccessEncryptedTest::TearDown();
	}
	static Variant call(const char *p_method, std::vector<Variant> p_args) {
		MethodBind *bind = ClassDB::get_method("FileAccess", p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		if (bind == nullptr) {
			return Variant();
		}
		std::vector<const Variant *> args = pointers_to(p_args);
		Callable::CallError error;
		return bind->call(nullptr, args.data(), int(args.size()), error);
	}
	static Error open_error() { return Error(int64_t(call("get_open_error", {}))); }
};

TEST_F(FileAccessEncryptedScriptTest, BadKeyLeavesTheFileUntouched) {
	write("keep.bin", "precious");
	ErrorCapture capture;
	for (int size : {31, 0, 33}) {
		EXPECT_TRUE(Ref<FileAccess>(call("open_encrypted", {scratch("keep.bin"), FileAccess::WRITE, iota(size)})).is_null());
		EXPECT_EQ(open_error(), ERR_INVALID_PARAMETER);
	}
	EXPECT_TRUE(Ref<FileAccess>(call("open_encrypted", {scratch("keep.bin"), FileAccess::WRITE, key(), iota(8)})).is_null());
	EXPECT_EQ(open_error(), ERR_INVALID_PARAMETER);
	EXPECT_EQ(file_bytes(scratch("keep.bin")), "precious");
}

TEST_F(FileAccessEncryptedScriptTest, OpenersWriteAndReadContainers) {
	{
		Ref<FileAccess> w = call("open_encrypted", {scratch("k.vnec"), FileAccess::WRITE, key(), iota(16)});
		ASSERT_TRUE(w.is_valid());
		EXPECT_EQ(open_error(), OK);
		w->store_string("by key");
		Ref<FileAccess> p = call("open_encrypted_with_pass", {scratch("p.vnec"), FileAccess::WRITE, "pw"});
		ASSERT_TRUE(p.is_valid());
		p->store_string("by password");
	}
	Ref<FileAccess> r = call("open_encrypted", {scratch("k.vnec"), FileAccess::READ, key()});
	ASSERT_TRUE(r.is_valid());
	EXPECT_EQ(r->get_as_text(), "by key");
	EXPECT_EQ(Ref<FileAccess>(call("open_encrypted_with_pass", {scratch("p.vnec"), FileAccess::READ, "pw"}))->get_as_text(), "by password");
	// READ_WRITE decrypts as for reading.
	EXPECT_EQ(Ref<FileAccess>(call("open_encrypted_with_pass", {scratch("p.vnec"), FileAccess::READ_WRITE, "pw"}))->get_as_text(), "by password");

	ErrorCapture capture;
	EXPECT_TRUE(Ref<FileAccess>(call("open_encrypted_with_pass", {scratch("p.vnec"), FileAccess::READ, "wrong"})).is_null());
	EXPECT_EQ(open_error(), ERR_FILE_CORRUPT);
	EXPECT_TRUE(Ref<FileAccess>(call("open_encrypted", {scratch("missing"), FileAccess::READ, key()})).is_null());
	EXPECT_EQ(open_error(), ERR_FILE_NOT_FOUND);
}
