#include "drivers/windows/file_access_windows.h"

#include "core/io/file_access.h"
#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace test_file_access_windows {

using windows_test_environment::run;
using windows_test_environment::TempDir;

// The file access kind the Windows OS object installs for plain paths.
static Ref<FileAccess> open_file(const std::string &p_path, int p_mode, Error *r_error = nullptr) {
	return FileAccess::open(String::utf8(p_path.c_str()), p_mode, r_error);
}

static std::string read_all(const std::string &p_path) {
	std::ifstream in(p_path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

static void write_all(const std::string &p_path, const std::string &p_text) {
	std::ofstream(p_path, std::ios::binary) << p_text;
}

class SaveAndSwap : public FileAccess {
public:
	static void set(bool p_enable) { set_save_and_swap(p_enable); }
};

TEST(FileAccessWindowsTest, ReservedDeviceNamesAreRefusedInEveryMode) {
	TempDir dir;
	const char *reserved[] = {"COM1.txt", "nul", "Aux.json", "lpt0", "CON", "Lpt1.tar.gz"};
	const int modes[] = {FileAccess::READ, FileAccess::WRITE, FileAccess::READ_WRITE, FileAccess::WRITE_READ};
	for (const char *name : reserved) {
		for (int mode : modes) {
			Ref<FileAccessWindows> file(memnew(FileAccessWindows));
			EXPECT_EQ(file->open_internal(String::utf8(dir.file(name).c_str()), mode), ERR_INVALID_PARAMETER) << name << " mode " << mode;
		}
		EXPECT_FALSE(FileAccess::file_exists(String::utf8(dir.file(name).c_str()))) << name;
		EXPECT_TRUE(FileAccessWindows::is_reserved_device_name(String::utf8(name))) << name;
	}
	for (const char *name : {"com10.txt", "console.log", "nul_file"}) {
		EXPECT_FALSE(FileAccessWindows::is_reserved_device_name(String("x/") + name)) << name;
		Error err = FAILED;
		Ref<FileAccess> file = open_file(dir.file(name), FileAccess::WRITE, &err);
		EXPECT_EQ(err, OK) << name;
	}
}

TEST(FileAccessWindowsTest, RelativePathsOpenAgainstTheWorkingDirectoryAndReportTheDriveForm) {
	TempDir dir;
	write_all(dir.file("rel.txt"), "abc");
	const std::filesystem::path saved = std::filesystem::current_path();
	std::filesystem::current_path(dir.path);
	Error err = FAILED;
	Ref<FileAccess> file = open_file("rel.txt", FileAccess::READ, &err);
	std::filesystem::current_path(saved);
	ASSERT_EQ(err, OK);
	EXPECT_EQ(u8(file->get_path()), "rel.txt");
	EXPECT_EQ(u8(file->get_path_absolute()), "C:" + dir.file("rel.txt"));
	EXPECT_EQ(u8(file->get_as_utf8_string()), "abc");
}

TEST(FileAccessWindowsTest, LongPathsOpen) {
	TempDir dir;
	std::string path = dir.path;
	for (int i = 0; i < 6; i++) {
		path += "/" + std::string(50, char('a' + i));
		std::filesystem::create_directory(path);
	}
	path += "/file.txt";
	ASSERT_GT(path.size(), 260u);
	Ref<FileAccess> file = open_file(path, FileAccess::WRITE);
	ASSERT_TRUE(file.is_valid());
	file->store_string("long");
	file->close();
	EXPECT_EQ(read_all(path), "long");
}

TEST(FileAccessWindowsTest, BareDrivesAndDirectoriesCannotBeOpened) {
	TempDir dir;
	const std::string cases[] = {"C:", "C:\\", dir.path};
	for (const std::string &path : cases) {
		Ref<FileAccessWindows> file(memnew(FileAccessWindows));
		EXPECT_EQ(file->open_internal(String::utf8(path.c_str()), FileAccess::READ), ERR_FILE_CANT_OPEN) << path;
		EXPECT_EQ(file->get_error(), OK) << path; // the refusal leaves the last error alone
	}
	Ref<FileAccessWindows> missing(memnew(FileAccessWindows));
	EXPECT_EQ(missing->open_internal(String::utf8(dir.file("missing").c_str()), FileAccess::READ), ERR_FILE_NOT_FOUND);
	EXPECT_EQ(missing->open_internal(String::utf8(dir.file("x").c_str()), 5), ERR_INVALID_PARAMETER);
}

TEST(FileAccessWindowsTest, SaveAndSwapWritesBesideTheTargetAndSwapsAtClose) {
	TempDir dir;
	const std::string target = dir.file("a.cfg");
	write_all(target, "old");
	SaveAndSwap::set(true);
	Ref<FileAccess> file = open_file(target, FileAccess::WRITE);
	ASSERT_TRUE(file.is_valid());
	file->store_string("new content");
	file->flush();
	std::vector<std::string> temporaries;
	for (const auto &entry : std::filesystem::directory_iterator(dir.path)) {
		const std::string name = entry.path().filename().string();
		if (name != "a.cfg") {
			temporaries.push_back(name);
		}
	}
	ASSERT_EQ(temporaries.size(), 1u);
	EXPECT_EQ(temporaries[0].rfind("a.cfg", 0), 0u);
	EXPECT_EQ(temporaries[0].substr(temporaries[0].size() - 4), ".tmp");
	EXPECT_EQ(read_all(target), "old"); // untouched until close, flush included
	file->close();
	SaveAndSwap::set(false);
	EXPECT_EQ(read_all(target), "new content");
	EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), std::filesystem::directory_iterator()), 1);

	// WRITE_READ writes the target directly even with the switch on.
	SaveAndSwap::set(true);
	Ref<FileAccess> direct = open_file(target, FileAccess::WRITE_READ);
	direct->store_string("direct");
	direct->flush();
	EXPECT_EQ(read_all(target), "direct");
	direct->close();
	SaveAndSwap::set(false);
}

TEST(FileAccessWindowsTest, ReadWriteModeSwitchesBetweenReadingAndWriting) {
	TempDir dir;
	write_all(dir.file("rw.bin"), "0123456789");
	Ref<FileAccess> file = open_file(dir.file("rw.bin"), FileAccess::READ_WRITE);
	ASSERT_TRUE(file.is_valid());
	EXPECT_EQ(file->get_8(), '0');
	EXPECT_EQ(file->get_8(), '1');
	file->store_8('X'); // lands at position 2
	EXPECT_EQ(file->get_8(), '3');
	EXPECT_EQ(file->get_position(), 4u);
	file->close();
	EXPECT_EQ(read_all(dir.file("rw.bin")), "01X3456789");
}

TEST(FileAccessWindowsTest, ReadingPastTheEndReturnsWhatIsThereAndReportsEof) {
	TempDir dir;
	write_all(dir.file("short.bin"), "abc");
	Ref<FileAccess> file = open_file(dir.file("short.bin"), FileAccess::READ);
	uint8_t buffer[8] = {};
	EXPECT_EQ(file->get_buffer(buffer, 8), 3);
	EXPECT_EQ(file->get_error(), ERR_FILE_EOF);
	EXPECT_TRUE(file->eof_reached());
	EXPECT_EQ(file->get_length(), 3u);
}

TEST(FileAccessWindowsTest, ResizeExtendsWithZerosAndFailsOnReadOnlyFiles) {
	TempDir dir;
	write_all(dir.file("r.bin"), "ab");
	Ref<FileAccess> file = open_file(dir.file("r.bin"), FileAccess::READ_WRITE);
	EXPECT_EQ(file->resize(5), OK);
	file->close();
	EXPECT_EQ(read_all(dir.file("r.bin")), std::string("ab\0\0\0", 5));
	Ref<FileAccess> reader = open_file(dir.file("r.bin"), FileAccess::READ);
	EXPECT_EQ(reader->resize(1), ERR_FILE_CANT_OPEN);
}

TEST(FileAccessWindowsTest, ClosedFileOperationsReportTheirConditions) {
	Ref<FileAccessWindows> file(memnew(FileAccessWindows));
	ErrorCapture capture;
	EXPECT_EQ(file->get_position(), 0u);
	EXPECT_EQ(file->resize(3), FAILED);
	EXPECT_EQ(file->get_length(), 0u);
	uint8_t byte = 0;
	EXPECT_EQ(file->get_buffer(nullptr, 4), -1);
	EXPECT_FALSE(file->store_buffer(&byte, 1));
	ASSERT_EQ(capture.reports.size(), 5u);
	EXPECT_EQ(capture.reports[0].message, "File must be opened before use.");
	EXPECT_EQ(capture.reports[1].message, "File must be opened before use.");
	EXPECT_EQ(capture.reports[2].error, "Parameter \"f\" is null.");
	EXPECT_EQ(capture.reports[3].error, "Condition \"!p_dst && p_length > 0\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[4].error, "Parameter \"f\" is null.");
}

TEST(FileAccessWindowsTest, TimesAndSizesMatchPythonOsStat) {
	TempDir dir;
	const std::string path = dir.file("t.txt");
	write_all(path, "12345");
	run("python3 -c \"import os; os.utime('" + path + "', (1600000000, 1700000000))\"");
	const String file = String::utf8(path.c_str());
	EXPECT_EQ(FileAccess::get_modified_time(file), 1700000000u);
	EXPECT_EQ(FileAccess::get_access_time(file), 1600000000u);
	EXPECT_EQ(FileAccess::get_size(file), 5);
	EXPECT_EQ(std::to_string(FileAccess::get_modified_time(file)), run("python3 -c \"import os; print(int(os.stat('" + path + "').st_mtime), end='')\""));

	// Before 1970 the time is 0; a directory has a time but no size.
	run("python3 -c \"import os; os.utime('" + path + "', (-100000, -100000))\"");
	EXPECT_EQ(FileAccess::get_modified_time(file), 0u);
	const String folder = String::utf8(dir.path.c_str());
	EXPECT_GT(FileAccess::get_modified_time(folder), 0u);
	ErrorCapture capture;
	EXPECT_EQ(FileAccess::get_size(folder), -1);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: -1");
	EXPECT_EQ(capture.reports[0].message, "Failed to get size for: " + dir.path);
}

TEST(FileAccessWindowsTest, HiddenAndReadOnlyAttributesAgreeWithPython) {
	TempDir dir;
	const std::string path = dir.file("attr.txt");
	write_all(path, "x");
	const String file = String::utf8(path.c_str());
	EXPECT_FALSE(FileAccess::get_read_only_attribute(file));
	ASSERT_EQ(FileAccess::set_read_only_attribute(file, true), OK);
	EXPECT_TRUE(FileAccess::get_read_only_attribute(file));
	EXPECT_EQ(run("python3 -c \"import os; print(oct(os.stat('" + path + "').st_mode & 0o222), end='')\""), "0o0");
	ASSERT_EQ(FileAccess::set_read_only_attribute(file, false), OK);
	EXPECT_EQ(run("python3 -c \"import os; print(bool(os.stat('" + path + "').st_mode & 0o200), end='')\""), "True");

	ASSERT_EQ(FileAccess::set_hidden_attribute(file, true), OK);
	EXPECT_TRUE(FileAccess::get_hidden_attribute(file));
	EXPECT_EQ(run("python3 -c \"import os; print(os.getxattr('" + path + "', 'user.win32.attributes').decode(), end='')\""), "2");
	ASSERT_EQ(FileAccess::set_hidden_attribute(file, false), OK);
	EXPECT_FALSE(FileAccess::get_hidden_attribute(file));

	ErrorCapture capture;
	EXPECT_FALSE(FileAccess::get_hidden_attribute(String::utf8(dir.file("missing").c_str())));
	EXPECT_EQ(FileAccess::set_read_only_attribute(String::utf8(dir.file("missing").c_str()), true), FAILED);
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"attrib == ((DWORD)-1)\" is true. Returning: false");
	EXPECT_EQ(capture.reports[0].message, "Failed to get attributes for: " + dir.file("missing"));
	EXPECT_EQ(capture.reports[1].error, "Condition \"attrib == ((DWORD)-1)\" is true. Returning: FAILED");
}

TEST(FileAccessWindowsTest, PythonReadsWhatWasWrittenAndBack) {
	TempDir dir;
	const std::string path = dir.file("peer.bin");
	Ref<FileAccess> file = open_file(path, FileAccess::WRITE);
	file->store_32(0x01020304);
	file->store_string(String::utf8("é"));
	file->close();
	EXPECT_EQ(run("python3 -c \"import struct; d=open('" + path + "','rb').read(); print(struct.unpack('<I', d[:4])[0], d[4:].decode(), end='')\""), "16909060 é");
	run("python3 -c \"open('" + path + "','wb').write(bytes(range(256)))\"");
	Ref<FileAccess> reader = open_file(path, FileAccess::READ);
	const PackedByteArray bytes = reader->get_buffer(256);
	ASSERT_EQ(bytes.size(), 256);
	for (int i = 0; i < 256; i++) {
		ASSERT_EQ(bytes[i], i);
	}
}

} // namespace test_file_access_windows
