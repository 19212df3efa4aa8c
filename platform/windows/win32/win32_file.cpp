#include "platform/windows/win32/win32_file.h"
#include "platform/windows/win32/win32_internal.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

using namespace win32;

namespace {

// Attributes with no POSIX mode bit live in an extended attribute.
const char *const ATTRIBUTE_XATTR = "user.win32.attributes";
const DWORD STORED_ATTRIBUTES = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;

struct FindObject : Object {
	std::vector<WIN32_FIND_DATAW> entries;
	size_t next = 0;
	FindObject()
	    : Object(KIND_FIND) {}
};

DWORD stored_attributes(const std::string &p_path) {
	char value[16] = {};
	const ssize_t n = lgetxattr(p_path.c_str(), ATTRIBUTE_XATTR, value, sizeof(value) - 1);
	return n > 0 ? DWORD(strtoul(value, nullptr, 10)) & STORED_ATTRIBUTES : 0;
}

DWORD attributes_of(const std::string &p_path, const struct stat &p_st) {
	DWORD attributes = 0;
	if (S_ISLNK(p_st.st_mode)) {
		attributes |= FILE_ATTRIBUTE_REPARSE_POINT;
		struct stat target;
		if (stat(p_path.c_str(), &target) == 0 && S_ISDIR(target.st_mode)) {
			attributes |= FILE_ATTRIBUTE_DIRECTORY;
		}
	} else if (S_ISDIR(p_st.st_mode)) {
		attributes |= FILE_ATTRIBUTE_DIRECTORY;
	} else {
		attributes |= FILE_ATTRIBUTE_ARCHIVE;
	}
	if (!S_ISLNK(p_st.st_mode) && (p_st.st_mode & 0222) == 0) {
		attributes |= FILE_ATTRIBUTE_READONLY;
	}
	return attributes | stored_attributes(p_path);
}

void set_filetime(FILETIME *r_time, uint64_t p_value) {
	if (r_time) {
		r_time->dwLowDateTime = DWORD(p_value);
		r_time->dwHighDateTime = DWORD(p_value >> 32);
	}
}

uint64_t birth_time(int p_fd, const struct stat &p_st) {
	struct statx stx;
	if (statx(p_fd, "", AT_EMPTY_PATH, STATX_BTIME, &stx) == 0 && (stx.stx_mask & STATX_BTIME)) {
		return filetime_from_unix(stx.stx_btime.tv_sec, stx.stx_btime.tv_nsec);
	}
	return filetime_from_unix(p_st.st_ctim.tv_sec, p_st.st_ctim.tv_nsec);
}

bool posix_path(LPCWSTR p_path, std::string &r_path) {
	return to_posix_path(p_path, r_path);
}

// Matches Windows wildcards: '*' any run, '?' one character.
bool wildcard_match(const char *p_pattern, const char *p_name) {
	if (*p_pattern == 0) {
		return *p_name == 0;
	}
	if (*p_pattern == '*') {
		return wildcard_match(p_pattern + 1, p_name) || (*p_name && wildcard_match(p_pattern, p_name + 1));
	}
	return *p_name && (*p_pattern == '?' || *p_pattern == *p_name) && wildcard_match(p_pattern + 1, p_name + 1);
}

bool fill_find_data(const std::string &p_dir, const std::string &p_name, WIN32_FIND_DATAW &r_data) {
	const std::string full = p_dir + "/" + p_name;
	struct stat st;
	if (lstat(full.c_str(), &st) != 0) {
		return false;
	}
	memset(&r_data, 0, sizeof(r_data));
	r_data.dwFileAttributes = attributes_of(full, st);
	set_filetime(&r_data.ftCreationTime, filetime_from_unix(st.st_ctim.tv_sec, st.st_ctim.tv_nsec));
	set_filetime(&r_data.ftLastAccessTime, filetime_from_unix(st.st_atim.tv_sec, st.st_atim.tv_nsec));
	set_filetime(&r_data.ftLastWriteTime, filetime_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
	if (!S_ISDIR(st.st_mode)) {
		r_data.nFileSizeHigh = DWORD(uint64_t(st.st_size) >> 32);
		r_data.nFileSizeLow = DWORD(st.st_size);
	}
	const std::u16string name = utf8_to_utf16(p_name);
	if (name.size() >= MAX_PATH) {
		return false;
	}
	memcpy(r_data.cFileName, name.data(), name.size() * sizeof(WCHAR));
	return true;
}

} // namespace

HANDLE CreateFileW(LPCWSTR p_name, DWORD p_access, DWORD p_share, SECURITY_ATTRIBUTES *p_security, DWORD p_creation, DWORD p_flags, HANDLE p_template) {
	(void)p_share; // sharing is not enforced between handles here
	(void)p_template;
	std::string path;
	if (!posix_path(p_name, path)) {
		return INVALID_HANDLE_VALUE;
	}
	const bool want_read = p_access & GENERIC_READ;
	const bool want_write = p_access & GENERIC_WRITE;
	int flags = O_CLOEXEC;
	if (want_read && want_write) {
		flags |= O_RDWR;
	} else if (want_write) {
		flags |= O_WRONLY;
	} else if (want_read) {
		flags |= O_RDONLY;
	} else {
		flags |= O_PATH; // attributes only: no data access, directories too
	}
	struct stat st;
	const bool existed = stat(path.c_str(), &st) == 0;
	if (existed && S_ISDIR(st.st_mode) && !(p_flags & FILE_FLAG_BACKUP_SEMANTICS)) {
		SetLastError(ERROR_ACCESS_DENIED);
		return INVALID_HANDLE_VALUE;
	}
	switch (p_creation) {
	case CREATE_NEW:
		flags |= O_CREAT | O_EXCL;
		break;
	case CREATE_ALWAYS:
		flags |= O_CREAT | O_TRUNC;
		break;
	case OPEN_EXISTING:
		break;
	case OPEN_ALWAYS:
		flags |= O_CREAT;
		break;
	case TRUNCATE_EXISTING:
		flags |= O_TRUNC;
		break;
	default:
		SetLastError(ERROR_INVALID_PARAMETER);
		return INVALID_HANDLE_VALUE;
	}
	if ((flags & O_CREAT) && (flags & O_PATH)) {
		flags &= ~O_PATH; // creating needs a real open
		flags |= O_RDONLY;
	}
	const int fd = open(path.c_str(), flags, 0666);
	if (fd < 0) {
		const int err = errno;
		if (err == EEXIST) {
			SetLastError(ERROR_FILE_EXISTS);
		} else if (err == ENOENT && p_creation != OPEN_EXISTING && p_creation != TRUNCATE_EXISTING) {
			SetLastError(ERROR_PATH_NOT_FOUND);
		} else {
			set_error_from_errno(err);
		}
		return INVALID_HANDLE_VALUE;
	}
	Object *file = new Object(Object::KIND_FILE);
	file->fd = fd;
	file->inheritable = p_security && p_security->bInheritHandle;
	// CREATE_ALWAYS and OPEN_ALWAYS over an existing file succeed with this note.
	SetLastError(existed && (p_creation == CREATE_ALWAYS || p_creation == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
	return to_handle(file);
}

static Object *io_object(HANDLE p_handle) {
	if (p_handle == nullptr || p_handle == INVALID_HANDLE_VALUE) {
		SetLastError(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	Object *object = static_cast<Object *>(p_handle);
	if (object->fd < 0) {
		SetLastError(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	return object;
}

BOOL ReadFile(HANDLE p_file, LPVOID r_buffer, DWORD p_to_read, LPDWORD r_read, LPVOID p_overlapped) {
	(void)p_overlapped;
	if (r_read) {
		*r_read = 0;
	}
	Object *object = io_object(p_file);
	if (object == nullptr) {
		return FALSE;
	}
	ssize_t n;
	do {
		n = read(object->fd, r_buffer, p_to_read);
	} while (n < 0 && errno == EINTR);
	if (n < 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	if (n == 0 && p_to_read > 0 && object->kind == Object::KIND_PIPE) {
		SetLastError(ERROR_BROKEN_PIPE); // the writing end is gone
		return FALSE;
	}
	if (r_read) {
		*r_read = DWORD(n);
	}
	return TRUE;
}

BOOL WriteFile(HANDLE p_file, LPCVOID p_buffer, DWORD p_to_write, LPDWORD r_written, LPVOID p_overlapped) {
	(void)p_overlapped;
	if (r_written) {
		*r_written = 0;
	}
	Object *object = io_object(p_file);
	if (object == nullptr) {
		return FALSE;
	}
	const char *data = static_cast<const char *>(p_buffer);
	DWORD done = 0;
	while (done < p_to_write) {
		const ssize_t n = write(object->fd, data + done, p_to_write - done);
		if (n < 0) {
			if (errno == EINTR) {
				continue;
			}
			set_error_from_errno(errno);
			if (r_written) {
				*r_written = done;
			}
			return FALSE;
		}
		done += DWORD(n);
	}
	if (r_written) {
		*r_written = done;
	}
	return TRUE;
}

BOOL FlushFileBuffers(HANDLE p_file) {
	Object *object = io_object(p_file);
	if (object == nullptr) {
		return FALSE;
	}
	if (fsync(object->fd) != 0 && errno != EINVAL) {
		set_error_from_errno(errno);
		return FALSE;
	}
	return TRUE;
}

BOOL SetFilePointerEx(HANDLE p_file, LARGE_INTEGER p_distance, LARGE_INTEGER *r_new_position, DWORD p_method) {
	Object *object = io_object(p_file);
	if (object == nullptr) {
		return FALSE;
	}
	const int whence = p_method == FILE_BEGIN ? SEEK_SET : (p_method == FILE_CURRENT ? SEEK_CUR : SEEK_END);
	const off_t position = lseek(object->fd, off_t(p_distance.QuadPart), whence);
	if (position < 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	if (r_new_position) {
		r_new_position->QuadPart = position;
	}
	return TRUE;
}

DWORD GetFileAttributesW(LPCWSTR p_name) {
	std::string path;
	if (!posix_path(p_name, path)) {
		return INVALID_FILE_ATTRIBUTES;
	}
	struct stat st;
	if (lstat(path.c_str(), &st) != 0) {
		set_error_from_errno(errno);
		return INVALID_FILE_ATTRIBUTES;
	}
	return attributes_of(path, st);
}

BOOL SetFileAttributesW(LPCWSTR p_name, DWORD p_attributes) {
	std::string path;
	if (!posix_path(p_name, path)) {
		return FALSE;
	}
	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	const mode_t mode = (p_attributes & FILE_ATTRIBUTE_READONLY) ? (st.st_mode & ~mode_t(0222)) : (st.st_mode | S_IWUSR);
	if ((mode & 07777) != (st.st_mode & 07777) && chmod(path.c_str(), mode & 07777) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	const DWORD stored = p_attributes & STORED_ATTRIBUTES;
	if (stored == 0) {
		if (removexattr(path.c_str(), ATTRIBUTE_XATTR) != 0 && errno != ENODATA) {
			set_error_from_errno(errno);
			return FALSE;
		}
		return TRUE;
	}
	const std::string value = std::to_string(stored);
	if (setxattr(path.c_str(), ATTRIBUTE_XATTR, value.data(), value.size(), 0) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	return TRUE;
}

BOOL GetFileTime(HANDLE p_file, FILETIME *r_creation, FILETIME *r_access, FILETIME *r_write) {
	Object *object = io_object(p_file);
	if (object == nullptr) {
		return FALSE;
	}
	struct stat st;
	if (fstat(object->fd, &st) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	set_filetime(r_creation, birth_time(object->fd, st));
	set_filetime(r_access, filetime_from_unix(st.st_atim.tv_sec, st.st_atim.tv_nsec));
	set_filetime(r_write, filetime_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec));
	return TRUE;
}

BOOL GetFileSizeEx(HANDLE p_file, LARGE_INTEGER *r_size) {
	Object *object = io_object(p_file);
	if (object == nullptr || r_size == nullptr) {
		return FALSE;
	}
	struct stat st;
	if (fstat(object->fd, &st) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	r_size->QuadPart = st.st_size;
	return TRUE;
}

BOOL GetFileInformationByHandleEx(HANDLE p_file, FILE_INFO_BY_HANDLE_CLASS p_class, LPVOID r_info, DWORD p_size) {
	Object *object = io_object(p_file);
	if (object == nullptr || r_info == nullptr) {
		return FALSE;
	}
	if (p_class != FileIdInfo) {
		SetLastError(ERROR_NOT_SUPPORTED);
		return FALSE;
	}
	if (p_size < sizeof(FILE_ID_INFO)) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return FALSE;
	}
	struct stat st;
	if (fstat(object->fd, &st) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	FILE_ID_INFO info = {};
	info.VolumeSerialNumber = uint64_t(st.st_dev);
	const uint64_t inode = uint64_t(st.st_ino);
	memcpy(info.FileId.Identifier, &inode, sizeof(inode));
	memcpy(r_info, &info, sizeof(info));
	return TRUE;
}

DWORD GetFinalPathNameByHandleW(HANDLE p_file, LPWSTR r_path, DWORD p_capacity, DWORD p_flags) {
	(void)p_flags;
	Object *object = io_object(p_file);
	if (object == nullptr) {
		return 0;
	}
	char link[64];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", object->fd);
	char target[PATH_MAX];
	const ssize_t n = readlink(link, target, sizeof(target) - 1);
	if (n <= 0) {
		set_error_from_errno(errno);
		return 0;
	}
	target[n] = 0;
	const std::u16string result = u"\\\\?\\" + to_windows_path(target);
	return copy_out(result, r_path, p_capacity);
}

BOOL DeleteFileW(LPCWSTR p_name) {
	std::string path;
	if (!posix_path(p_name, path)) {
		return FALSE;
	}
	struct stat st;
	if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
		SetLastError(ERROR_ACCESS_DENIED);
		return FALSE;
	}
	if (unlink(path.c_str()) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	return TRUE;
}

BOOL MoveFileExW(LPCWSTR p_from, LPCWSTR p_to, DWORD p_flags) {
	std::string from, to;
	if (!posix_path(p_from, from) || !posix_path(p_to, to)) {
		return FALSE;
	}
	const int result = (p_flags & MOVEFILE_REPLACE_EXISTING) ? rename(from.c_str(), to.c_str()) : renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE);
	if (result != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	return TRUE;
}

BOOL MoveFileW(LPCWSTR p_from, LPCWSTR p_to) {
	return MoveFileExW(p_from, p_to, 0);
}

BOOL ReplaceFileW(LPCWSTR p_replaced, LPCWSTR p_replacement, LPCWSTR p_backup, DWORD p_flags, LPVOID p_exclude, LPVOID p_reserved) {
	(void)p_flags;
	(void)p_exclude;
	(void)p_reserved;
	std::string replaced, replacement;
	if (!posix_path(p_replaced, replaced) || !posix_path(p_replacement, replacement)) {
		return FALSE;
	}
	struct stat st;
	if (stat(replaced.c_str(), &st) != 0) {
		set_error_from_errno(errno); // the file to replace must exist
		return FALSE;
	}
	if (p_backup) {
		std::string backup;
		if (!posix_path(p_backup, backup) || link(replaced.c_str(), backup.c_str()) != 0) {
			set_error_from_errno(errno);
			return FALSE;
		}
	}
	if (rename(replacement.c_str(), replaced.c_str()) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR p_name, SECURITY_ATTRIBUTES *p_security) {
	(void)p_security;
	std::string path;
	if (!posix_path(p_name, path)) {
		return FALSE;
	}
	if (mkdir(path.c_str(), 0777) != 0) {
		if (errno == ENOENT) {
			SetLastError(ERROR_PATH_NOT_FOUND);
		} else {
			set_error_from_errno(errno);
		}
		return FALSE;
	}
	return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR p_name) {
	std::string path;
	if (!posix_path(p_name, path)) {
		return FALSE;
	}
	if (rmdir(path.c_str()) != 0) {
		const int err = errno;
		if (err == ENOTDIR) {
			SetLastError(ERROR_DIRECTORY);
		} else {
			set_error_from_errno(err);
		}
		return FALSE;
	}
	return TRUE;
}

BYTE CreateSymbolicLinkW(LPCWSTR p_link, LPCWSTR p_target, DWORD p_flags) {
	(void)p_flags;
	std::string link_path, target;
	if (!posix_path(p_link, link_path) || !posix_path(p_target, target)) {
		return 0;
	}
	if (symlink(target.c_str(), link_path.c_str()) != 0) {
		set_error_from_errno(errno);
		return 0;
	}
	return 1;
}

HANDLE FindFirstFileExW(LPCWSTR p_pattern, FINDEX_INFO_LEVELS p_level, LPVOID r_data, FINDEX_SEARCH_OPS p_op, LPVOID p_filter, DWORD p_flags) {
	(void)p_level;
	(void)p_op;
	(void)p_filter;
	(void)p_flags;
	std::string pattern_path;
	if (!posix_path(p_pattern, pattern_path) || r_data == nullptr) {
		return INVALID_HANDLE_VALUE;
	}
	const size_t slash = pattern_path.rfind('/');
	std::string dir = slash == std::string::npos ? "." : pattern_path.substr(0, slash);
	const std::string pattern = slash == std::string::npos ? pattern_path : pattern_path.substr(slash + 1);
	if (dir.empty()) {
		dir = "/";
	}
	DIR *listing = opendir(dir.c_str());
	if (listing == nullptr) {
		set_error_from_errno(errno == ENOENT ? ENOTDIR : errno);
		return INVALID_HANDLE_VALUE;
	}
	std::vector<std::string> names;
	while (dirent *entry = readdir(listing)) {
		const std::string name = entry->d_name;
		if (name != "." && name != ".." && wildcard_match(pattern.c_str(), name.c_str())) {
			names.push_back(name);
		}
	}
	closedir(listing);
	std::sort(names.begin(), names.end());
	// NTFS lists "." and ".." first, except at the root of a volume.
	if (dir != "/" && wildcard_match(pattern.c_str(), ".")) {
		names.insert(names.begin(), "..");
		names.insert(names.begin(), ".");
	}
	FindObject *find = new FindObject;
	for (const std::string &name : names) {
		WIN32_FIND_DATAW data;
		if (fill_find_data(dir, name, data)) {
			find->entries.push_back(data);
		}
	}
	if (find->entries.empty()) {
		delete find;
		SetLastError(ERROR_FILE_NOT_FOUND);
		return INVALID_HANDLE_VALUE;
	}
	memcpy(r_data, &find->entries[0], sizeof(WIN32_FIND_DATAW));
	find->next = 1;
	return to_handle(find);
}

BOOL FindNextFileW(HANDLE p_find, WIN32_FIND_DATAW *r_data) {
	FindObject *find = static_cast<FindObject *>(from_handle(p_find, Object::KIND_FIND));
	if (find == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	if (find->next >= find->entries.size()) {
		SetLastError(ERROR_NO_MORE_FILES);
		return FALSE;
	}
	*r_data = find->entries[find->next++];
	return TRUE;
}

BOOL FindClose(HANDLE p_find) {
	if (from_handle(p_find, Object::KIND_FIND) == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	return CloseHandle(p_find);
}

DWORD GetCurrentDirectoryW(DWORD p_capacity, LPWSTR r_buffer) {
	char cwd[PATH_MAX];
	if (getcwd(cwd, sizeof(cwd)) == nullptr) {
		set_error_from_errno(errno);
		return 0;
	}
	return copy_out(to_windows_path(cwd), r_buffer, p_capacity);
}

BOOL SetCurrentDirectoryW(LPCWSTR p_path) {
	std::string path;
	if (!posix_path(p_path, path)) {
		return FALSE;
	}
	if (chdir(path.c_str()) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	return TRUE;
}

DWORD GetLongPathNameW(LPCWSTR p_short, LPWSTR r_long, DWORD p_capacity) {
	// No 8.3 short names exist here: the long form is the path itself.
	std::string path;
	if (!posix_path(p_short, path)) {
		return 0;
	}
	struct stat st;
	if (stat(path.c_str(), &st) != 0) {
		set_error_from_errno(errno);
		return 0;
	}
	return copy_out(std::u16string(p_short), r_long, p_capacity);
}

DWORD GetFullPathNameW(LPCWSTR p_name, DWORD p_capacity, LPWSTR r_buffer, LPWSTR *r_file_part) {
	std::string path;
	if (!posix_path(p_name, path)) {
		return 0;
	}
	if (path[0] != '/') {
		char cwd[PATH_MAX];
		if (getcwd(cwd, sizeof(cwd)) == nullptr) {
			set_error_from_errno(errno);
			return 0;
		}
		path = std::string(cwd) + "/" + path;
	}
	const std::u16string full = to_windows_path(path);
	const DWORD result = copy_out(full, r_buffer, p_capacity);
	if (r_file_part && result < p_capacity) {
		const size_t slash = full.rfind(u'\\');
		*r_file_part = r_buffer + (slash == std::u16string::npos ? 0 : slash + 1);
	}
	return result;
}

DWORD GetTempPathW(DWORD p_capacity, LPWSTR r_buffer) {
	const char *tmp = getenv("TMPDIR");
	std::string dir = tmp && *tmp ? tmp : "/tmp";
	if (dir.back() != '/') {
		dir += '/';
	}
	return copy_out(to_windows_path(dir), r_buffer, p_capacity);
}

BOOL GetDiskFreeSpaceExW(LPCWSTR p_directory, ULARGE_INTEGER *r_free_to_caller, ULARGE_INTEGER *r_total, ULARGE_INTEGER *r_free) {
	std::string path;
	if (!posix_path(p_directory, path)) {
		return FALSE;
	}
	struct statvfs vfs;
	if (statvfs(path.c_str(), &vfs) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	if (r_free_to_caller) {
		r_free_to_caller->QuadPart = uint64_t(vfs.f_bavail) * vfs.f_frsize;
	}
	if (r_total) {
		r_total->QuadPart = uint64_t(vfs.f_blocks) * vfs.f_frsize;
	}
	if (r_free) {
		r_free->QuadPart = uint64_t(vfs.f_bfree) * vfs.f_frsize;
	}
	return TRUE;
}

BOOL GetVolumeInformationW(LPCWSTR p_root, LPWSTR r_volume_name, DWORD p_volume_name_size, LPDWORD r_serial, LPDWORD r_max_component, LPDWORD r_flags, LPWSTR r_fs_name, DWORD p_fs_name_size) {
	std::string path;
	if (!posix_path(p_root, path)) {
		return FALSE;
	}
	struct statfs fs;
	if (statfs(path.c_str(), &fs) != 0) {
		set_error_from_errno(errno);
		return FALSE;
	}
	// The file system's own name, as the kernel's magic number tells it.
	const char *name = "unknown";
	switch (uint64_t(fs.f_type)) {
	case 0xEF53:
		name = "ext4";
		break;
	case 0x01021994:
		name = "tmpfs";
		break;
	case 0x9123683E:
		name = "btrfs";
		break;
	case 0x58465342:
		name = "xfs";
		break;
	case 0x794C7630:
		name = "overlay";
		break;
	case 0x6969:
		name = "nfs";
		break;
	default:
		break;
	}
	const std::u16string fs_name = utf8_to_utf16(name);
	if (r_fs_name && (p_fs_name_size <= fs_name.size() || copy_out(fs_name, r_fs_name, p_fs_name_size) > p_fs_name_size)) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return FALSE;
	}
	if (r_volume_name && p_volume_name_size > 0) {
		r_volume_name[0] = 0;
	}
	if (r_serial) {
		*r_serial = DWORD(fs.f_fsid.__val[0]);
	}
	if (r_max_component) {
		*r_max_component = DWORD(fs.f_namelen);
	}
	if (r_flags) {
		*r_flags = 0x3; // case-sensitive search, case-preserved names
	}
	return TRUE;
}

DWORD GetLogicalDrives() {
	return 1u << 2; // C: only, the root
}

NTSTATUS NtQueryInformationFile(HANDLE p_file, IO_STATUS_BLOCK *r_status, LPVOID r_info, ULONG p_length, int p_class) {
	const NTSTATUS invalid_parameter = NTSTATUS(0xC000000Du);
	Object *object = io_object(p_file);
	if (object == nullptr || r_info == nullptr || p_class != FileCaseSensitiveInformation || p_length < sizeof(ULONG)) {
		return invalid_parameter;
	}
	// Linux directories are case-sensitive unless they carry the casefold
	// flag. Querying the flag needs a real descriptor, not an O_PATH one.
	ULONG flags = FILE_CS_FLAG_CASE_SENSITIVE_DIR;
	char link[64];
	snprintf(link, sizeof(link), "/proc/self/fd/%d", object->fd);
	const int fd = open(link, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
	if (fd >= 0) {
		int attributes = 0;
		if (ioctl(fd, FS_IOC_GETFLAGS, &attributes) == 0 && (attributes & 0x40000000)) {
			flags = 0;
		}
		close(fd);
	}
	memcpy(r_info, &flags, sizeof(flags));
	if (r_status) {
		r_status->Status = 0;
		r_status->Information = sizeof(flags);
	}
	return 0;
}

FILE *_wfsopen(const WCHAR *p_name, const WCHAR *p_mode, int p_share) {
	(void)p_share; // sharing is not enforced between streams here
	std::string path;
	if (!posix_path(p_name, path)) {
		errno = ENOENT;
		return nullptr;
	}
	// Streams are not inherited by child processes.
	const std::string mode = utf16_to_utf8(p_mode) + "e";
	return fopen(path.c_str(), mode.c_str());
}

int _fseeki64(FILE *p_stream, int64_t p_offset, int p_origin) {
	return fseeko(p_stream, off_t(p_offset), p_origin);
}

int64_t _ftelli64(FILE *p_stream) {
	return int64_t(ftello(p_stream));
}

int _fileno(FILE *p_stream) {
	return fileno(p_stream);
}

int _chsize_s(int p_fd, int64_t p_size) {
	const int flags = fcntl(p_fd, F_GETFL);
	if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) {
		return EBADF; // as the C runtime answers for a read-only descriptor
	}
	if (p_size < 0) {
		return EINVAL;
	}
	return ftruncate(p_fd, off_t(p_size)) == 0 ? 0 : errno;
}

static int max_streams = 512;

int _setmaxstdio(int p_count) {
	struct rlimit limit;
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < rlim_t(p_count)) {
		limit.rlim_cur = std::min<rlim_t>(limit.rlim_max, rlim_t(p_count));
		setrlimit(RLIMIT_NOFILE, &limit);
	}
	if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur >= rlim_t(p_count)) {
		max_streams = p_count;
		return p_count;
	}
	return -1;
}

int _getmaxstdio() {
	return max_streams;
}
