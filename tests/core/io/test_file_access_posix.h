#pragma once

// Plain POSIX file and directory accessors for the tests that touch disk;
// they stand in for the platform layer, which installs its own.

#include "core/io/dir_access.h"
#include "core/io/file_access.h"

#include <dirent.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

class TestFileAccess : public FileAccess {
	VNCLASS(TestFileAccess, FileAccess);

	FILE *f = nullptr;
	String path;
	String path_abs;
	mutable Error last_error = OK;

	static bool _stat(const String &p_path, struct stat &r_st) { return stat(p_path.utf8().get_data(), &r_st) == 0; }

public:
	Error open_internal(const String &p_path, int p_mode_flags) override {
		close();
		path = p_path;
		path_abs = fix_path(p_path);
		struct stat st;
		if (_stat(path_abs, st) && S_ISDIR(st.st_mode)) {
			return ERR_FILE_CANT_OPEN;
		}
		const char *mode = "rb";
		switch (p_mode_flags) {
		case READ:
			mode = "rb";
			break;
		case WRITE:
			mode = "wb";
			break;
		case READ_WRITE:
			mode = "rb+";
			break;
		case WRITE_READ:
			mode = "wb+";
			break;
		default:
			return ERR_INVALID_PARAMETER;
		}
		f = fopen(path_abs.utf8().get_data(), mode);
		if (f == nullptr) {
			return _stat(path_abs, st) ? ERR_FILE_CANT_OPEN : ERR_FILE_NOT_FOUND;
		}
		last_error = OK;
		return OK;
	}

	bool is_open() const override { return f != nullptr; }
	String get_path() const override { return path; }
	String get_path_absolute() const override { return path_abs; }

	void seek(uint64_t p_position) override {
		ERR_FAIL_NULL(f);
		last_error = fseeko(f, off_t(p_position), SEEK_SET) == 0 ? OK : ERR_FILE_CANT_READ;
	}
	void seek_end(int64_t p_position) override {
		ERR_FAIL_NULL(f);
		last_error = fseeko(f, off_t(p_position), SEEK_END) == 0 ? OK : ERR_FILE_CANT_READ;
	}
	uint64_t get_position() const override { return f ? uint64_t(ftello(f)) : 0; }
	uint64_t get_length() const override {
		struct stat st;
		if (f == nullptr) {
			return 0;
		}
		fflush(f);
		return fstat(fileno(f), &st) == 0 ? uint64_t(st.st_size) : 0;
	}
	bool eof_reached() const override { return last_error == ERR_FILE_EOF; }

	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		ERR_FAIL_COND_V(p_dst == nullptr && p_length > 0, -1);
		ERR_FAIL_NULL_V(f, -1);
		const size_t read = fread(p_dst, 1, size_t(p_length), f);
		if (read < p_length) {
			last_error = feof(f) ? ERR_FILE_EOF : ERR_FILE_CANT_READ;
		}
		return int64_t(read);
	}
	bool store_buffer(const uint8_t *p_src, uint64_t p_length) override {
		ERR_FAIL_NULL_V(f, false);
		return fwrite(p_src, 1, size_t(p_length), f) == p_length;
	}

	Error get_error() const override { return last_error; }
	Error resize(int64_t p_length) override {
		ERR_FAIL_NULL_V(f, FAILED);
		fflush(f);
		return ftruncate(fileno(f), off_t(p_length)) == 0 ? OK : FAILED;
	}
	void flush() override {
		if (f) {
			fflush(f);
		}
	}
	void close() override {
		if (f) {
			fclose(f);
			f = nullptr;
		}
	}
	bool _file_exists(const String &p_name) override {
		struct stat st;
		return _stat(fix_path(p_name), st) && S_ISREG(st.st_mode);
	}

	uint64_t _get_modified_time(const String &p_file) override {
		struct stat st;
		return _stat(fix_path(p_file), st) ? uint64_t(st.st_mtime) : 0;
	}
	uint64_t _get_access_time(const String &p_file) override {
		struct stat st;
		return _stat(fix_path(p_file), st) ? uint64_t(st.st_atime) : 0;
	}
	int64_t _get_size(const String &p_file) override {
		struct stat st;
		return _stat(fix_path(p_file), st) ? int64_t(st.st_size) : -1;
	}
	uint32_t _get_unix_permissions(const String &p_file) override {
		struct stat st;
		return _stat(fix_path(p_file), st) ? uint32_t(st.st_mode & 07777) : 0;
	}
	Error _set_unix_permissions(const String &p_file, uint32_t p_permissions) override {
		return chmod(fix_path(p_file).utf8().get_data(), mode_t(p_permissions)) == 0 ? OK : FAILED;
	}
	bool _get_hidden_attribute(const String &p_file) override { return p_file.get_file().begins_with("."); }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &p_file) override { return access(fix_path(p_file).utf8().get_data(), W_OK) != 0; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }

	~TestFileAccess() override { close(); }
};

class TestDirAccess : public DirAccess {
	String current_dir;
	DIR *listing = nullptr;
	bool entry_is_dir = false;
	bool entry_is_hidden = false;

	String _resolve(const String &p_path) const {
		const String path = fix_path(p_path);
		return path.is_absolute_path() ? path : current_dir.path_join(path);
	}

	static bool _stat_is_dir(const String &p_path) {
		struct stat st;
		return stat(p_path.utf8().get_data(), &st) == 0 && S_ISDIR(st.st_mode);
	}

public:
	TestDirAccess() {
		char cwd[PATH_MAX];
		current_dir = getcwd(cwd, sizeof(cwd)) ? String::utf8(cwd) : String(".");
	}
	~TestDirAccess() override { list_dir_end(); }

	Error list_dir_begin() override {
		list_dir_end();
		listing = opendir(current_dir.utf8().get_data());
		return listing ? OK : ERR_CANT_OPEN;
	}
	String next_entry() override {
		if (listing == nullptr) {
			return String();
		}
		const dirent *entry = readdir(listing);
		if (entry == nullptr) {
			list_dir_end();
			return String();
		}
		const String name = String::utf8(entry->d_name);
		entry_is_dir = _stat_is_dir(current_dir.path_join(name));
		entry_is_hidden = name != "." && name != ".." && name.begins_with(".");
		return name;
	}
	bool current_is_dir() const override { return entry_is_dir; }
	bool current_is_hidden() const override { return entry_is_hidden; }
	void list_dir_end() override {
		if (listing) {
			closedir(listing);
			listing = nullptr;
		}
	}

	int get_drive_count() override { return 0; }
	String get_drive(int) override { return String(); }

	Error change_dir(String p_dir) override {
		char real[PATH_MAX];
		if (!_stat_is_dir(_resolve(p_dir)) || realpath(_resolve(p_dir).utf8().get_data(), real) == nullptr) {
			return ERR_INVALID_PARAMETER;
		}
		const String target = String::utf8(real);
		// Resource and user accessors stay inside their root.
		const String root = get_root_dir();
		if (!root.is_empty() && get_access_type() != ACCESS_FILESYSTEM && target != root && !target.begins_with(root + "/")) {
			return ERR_INVALID_PARAMETER;
		}
		current_dir = target;
		return OK;
	}
	String get_current_dir(bool) const override {
		const String root = get_root_dir();
		if (!root.is_empty() && get_access_type() != ACCESS_FILESYSTEM && current_dir.begins_with(root)) {
			return get_root_prefix() + current_dir.substr(root.length()).trim_prefix("/");
		}
		return current_dir;
	}
	Error make_dir(String p_dir) override {
		const String target = _resolve(p_dir);
		if (mkdir(target.utf8().get_data(), 0755) == 0) {
			return OK;
		}
		return _stat_is_dir(target) ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
	}
	bool file_exists(String p_file) override {
		struct stat st;
		return stat(_resolve(p_file).utf8().get_data(), &st) == 0 && S_ISREG(st.st_mode);
	}
	bool dir_exists(String p_dir) override { return _stat_is_dir(_resolve(p_dir)); }
	uint64_t get_space_left() override {
		struct statvfs vfs;
		return statvfs(current_dir.utf8().get_data(), &vfs) == 0 ? uint64_t(vfs.f_bavail) * vfs.f_frsize : 0;
	}
	Error rename(String p_from, String p_to) override {
		return ::rename(_resolve(p_from).utf8().get_data(), _resolve(p_to).utf8().get_data()) == 0 ? OK : FAILED;
	}
	Error remove(String p_name) override {
		const String target = _resolve(p_name);
		struct stat st;
		if (lstat(target.utf8().get_data(), &st) != 0) {
			return FAILED;
		}
		const int res = S_ISDIR(st.st_mode) ? rmdir(target.utf8().get_data()) : unlink(target.utf8().get_data());
		return res == 0 ? OK : FAILED;
	}
	bool is_link(String p_file) override {
		struct stat st;
		return lstat(_resolve(p_file).utf8().get_data(), &st) == 0 && S_ISLNK(st.st_mode);
	}
	String read_link(String p_file) override {
		char target[PATH_MAX];
		const ssize_t len = readlink(_resolve(p_file).utf8().get_data(), target, sizeof(target));
		return len < 0 ? p_file : String::utf8(target, len);
	}
	Error create_link(String p_source, String p_target) override {
		return symlink(_resolve(p_source).utf8().get_data(), _resolve(p_target).utf8().get_data()) == 0 ? OK : FAILED;
	}
	String get_filesystem_type() const override { return "POSIX"; }
};
