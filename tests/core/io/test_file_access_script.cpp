// The script faces of FileAccess and DirAccess, called as scripts call them:
// through the class database with Variant arguments.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/core/io/test_file_access_fixture.h"

#include <thread>

class FileAccessScriptTest : public FileSystemTest {
protected:
	void SetUp() override {
		FileSystemTest::SetUp();
		ClassDB::register_abstract_class<FileAccess>();
		ClassDB::register_abstract_class<DirAccess>();
	}

	static Variant call(const char *p_class, Object *p_object, const char *p_method, std::vector<Variant> p_args = {}) {
		MethodBind *bind = ClassDB::get_method(p_class, p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		if (bind == nullptr) {
			return Variant();
		}
		std::vector<const Variant *> args = pointers_to(p_args);
		Callable::CallError error;
		const Variant result = bind->call(p_object, args.data(), int(args.size()), error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
		return result;
	}
	static Variant file_call(const char *p_method, std::vector<Variant> p_args = {}) { return call("FileAccess", nullptr, p_method, p_args); }
	static Variant file_call(const Ref<FileAccess> &p_file, const char *p_method, std::vector<Variant> p_args = {}) { return call("FileAccess", p_file.ptr(), p_method, p_args); }
	static Error open_error() { return Error(int64_t(file_call("get_open_error"))); }
	static Ref<FileAccess> as_file(const Variant &p_value) { return Ref<FileAccess>(p_value); }
};

TEST_F(FileAccessScriptTest, OpenKeepsItsErrorPerThread) {
	EXPECT_EQ(open_error(), OK);
	ErrorCapture capture;
	EXPECT_TRUE(as_file(file_call("open", {path("missing"), FileAccess::READ})).is_null());
	EXPECT_EQ(open_error(), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(capture.count(), 0u); // the script opener prints nothing

	Error other = FAILED;
	std::thread([&other] { other = FileAccess::get_open_error(); }).join();
	EXPECT_EQ(other, OK);

	Ref<FileAccess> fa = as_file(file_call("open", {path("f.txt"), FileAccess::WRITE_READ}));
	ASSERT_TRUE(fa.is_valid());
	EXPECT_EQ(open_error(), OK);
}

TEST_F(FileAccessScriptTest, BoundMethodsReachTheOperations) {
	Ref<FileAccess> fa = as_file(file_call("open", {path("f.txt"), FileAccess::WRITE_READ}));
	ASSERT_TRUE(fa.is_valid());
	EXPECT_TRUE(bool(file_call(fa, "store_csv_line", {PackedStringArray({"a", "b,c"})}))); // default delimiter
	EXPECT_TRUE(bool(file_call(fa, "store_buffer", {PackedByteArray()})));
	EXPECT_TRUE(bool(file_call(fa, "store_string", {"x\r\ny"})));
	fa->set("big_endian", true);
	EXPECT_TRUE(fa->is_big_endian());
	EXPECT_TRUE(bool(file_call(fa, "is_big_endian")));
	fa->set_big_endian(false);

	file_call(fa, "seek_end"); // offset 0 by default
	EXPECT_EQ(int64_t(file_call(fa, "get_position")), 12);
	file_call(fa, "seek", {2});
	EXPECT_EQ(String(file_call(fa, "get_as_text")), "a,\"b,c\"\nx\r\ny");
	EXPECT_EQ(int64_t(file_call(fa, "get_position")), 2);
	file_call(fa, "seek", {0});
	EXPECT_EQ(to_std(PackedStringArray(file_call(fa, "get_csv_line"))), (std::vector<String>{"a", "b,c"}));
}

TEST_F(FileAccessScriptTest, CompatibilitySignaturesStayCallable) {
	Ref<FileAccess> fa = as_file(file_call("open", {path("f.txt"), FileAccess::WRITE_READ}));
	ASSERT_TRUE(fa.is_valid());

	// The older store_8 returned nothing; its signature still finds a bind.
	MethodBind *old_store = create_method_bind(&FileAccess::_store_dropping_result<&FileAccess::store_8, uint8_t>);
	const uint32_t old_store_hash = old_store->get_compatibility_hash();
	memdelete(old_store);
	MethodBind *store = ClassDB::get_method_with_compatibility("FileAccess", "store_8", old_store_hash);
	ASSERT_NE(store, nullptr);
	EXPECT_FALSE(store->has_return());
	const Variant byte = '\r';
	const Variant *args[] = {&byte};
	Callable::CallError error;
	store->call(fa.ptr(), args, 1, error);
	fa->store_string("a\r\nb");

	// The older get_as_text took a flag that drops carriage returns.
	MethodBind *old_text = create_method_bind(&FileAccess::_get_as_text_compat);
	old_text->set_default_args({false});
	const uint32_t old_text_hash = old_text->get_compatibility_hash();
	memdelete(old_text);
	MethodBind *text = ClassDB::get_method_with_compatibility("FileAccess", "get_as_text", old_text_hash);
	ASSERT_NE(text, nullptr);
	const Variant skip = true;
	const Variant *text_args[] = {&skip};
	EXPECT_EQ(String(text->call(fa.ptr(), text_args, 1, error)), "a\nb");
	EXPECT_EQ(String(text->call(fa.ptr(), nullptr, 0, error)), "\ra\r\nb");
	EXPECT_EQ(String(file_call(fa, "get_as_text")), "\ra\r\nb");
}

TEST_F(FileAccessScriptTest, TemporaryFilesFromScriptsLeaveTheirErrorToo) {
	ErrorCapture capture;
	EXPECT_TRUE(as_file(file_call("create_temp", {FileAccess::WRITE, "a/b"})).is_null());
	EXPECT_EQ(open_error(), ERR_FILE_BAD_PATH);
	Ref<FileAccess> fa = as_file(file_call("create_temp", {FileAccess::WRITE}));
	ASSERT_TRUE(fa.is_valid());
	EXPECT_EQ(open_error(), OK);
	file_call(fa, "close");
	EXPECT_EQ(temp_entries().size(), 1u); // still there until the last reference goes
	fa.unref();
	EXPECT_TRUE(temp_entries().empty());
}

TEST_F(FileAccessScriptTest, WholeFileReadsFromScriptsAreSilent) {
	write("bom.txt", "\xEF\xBB\xBFtext");
	ErrorCapture capture;
	EXPECT_EQ(String(file_call("get_file_as_string", {path("missing")})), "");
	EXPECT_EQ(open_error(), ERR_FILE_NOT_FOUND);
	EXPECT_TRUE(PackedByteArray(file_call("get_file_as_bytes", {path("missing")})).is_empty());
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(String(file_call("get_file_as_string", {path("bom.txt")})), "text");
	EXPECT_EQ(open_error(), OK);
}

TEST_F(FileAccessScriptTest, EnumsAreRegisteredWithTheirValues) {
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "WRITE_READ"), 7);
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "UNIX_SET_USER_ID"), 04000);
	EXPECT_EQ(ClassDB::get_integer_constant("FileAccess", "COMPRESSION_BROTLI"), 4);
	EXPECT_TRUE(ClassDB::is_enum_bitfield("FileAccess", "UnixPermissionFlags"));
	EXPECT_FALSE(ClassDB::is_enum_bitfield("FileAccess", "ModeFlags"));
	EXPECT_FALSE(ClassDB::has_integer_constant("FileAccess", "SKIP_PACK"));
	EXPECT_FALSE(ClassDB::can_instantiate("FileAccess"));
}

TEST_F(FileAccessScriptTest, DirectoryScriptFaceOpensListsAndKeepsItsError) {
	std::filesystem::create_directories(root + "/d/sub");
	write("d/f", "");
	write("d/.h", "");
	const Variant missing = call("DirAccess", nullptr, "open", {path("missing")});
	EXPECT_TRUE(Ref<DirAccess>(missing).is_null());
	EXPECT_EQ(Error(int64_t(call("DirAccess", nullptr, "get_open_error"))), ERR_INVALID_PARAMETER);

	Ref<DirAccess> da = Ref<DirAccess>(call("DirAccess", nullptr, "open", {path("d")}));
	ASSERT_TRUE(da.is_valid());
	EXPECT_EQ(Error(int64_t(call("DirAccess", nullptr, "get_open_error"))), OK);
	EXPECT_EQ(to_std(PackedStringArray(call("DirAccess", da.ptr(), "get_files"))), (std::vector<String>{"f"}));
	da->set("include_hidden", true);
	EXPECT_TRUE(da->get_include_hidden());
	EXPECT_EQ(to_std(PackedStringArray(call("DirAccess", da.ptr(), "get_files"))), (std::vector<String>{".h", "f"}));
	EXPECT_EQ(String(call("DirAccess", da.ptr(), "get_current_dir")), path("d")); // drive included by default
	EXPECT_EQ(int64_t(call("DirAccess", nullptr, "get_drive_count")), 0);
	EXPECT_EQ(Error(int64_t(call("DirAccess", da.ptr(), "copy", {path("d/f"), path("d/g")}))), OK);

	Ref<DirAccess> temp = Ref<DirAccess>(call("DirAccess", nullptr, "create_temp"));
	ASSERT_TRUE(temp.is_valid());
	EXPECT_EQ(temp_entries().size(), 1u);
	temp.unref();
	EXPECT_TRUE(temp_entries().empty());
}
