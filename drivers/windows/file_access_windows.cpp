#include "drivers/windows/file_access_windows.h"

#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "core/templates/hash_map.h"
#include "drivers/windows/windows_path.h"
#include "platform/windows/win32/win32_file.h"

#include <cerrno>

static HashMap<String, bool> reserved_device_names;

void FileAccessWindows::initialize() {
	static const char *const names[] = {"con", "prn", "aux", "nul", "com0", "com1", "com2", "com3", "com4", "com5", "com6", "com7", "com8", "com9", "lpt0", "lpt1", "lpt2", "lpt3", "lpt4", "lpt5", "lpt6", "lpt7", "lpt8", "lpt9"};
	for (const char *name : names) {
		reserved_device_names.insert(name, true);
	}
	_setmaxstdio(8192);
	print_verbose(vformat("Maximum number of file handles: %d", _getmaxstdio()));
}

void FileAccessWindows::finalize() {
	reserved_device_names.clear();
}

bool FileAccessWindows::is_reserved_device_name(const String &p_path) {
	String file = p_path;
	const int slash = MAX(p_path.rfind("/"), p_path.rfind("\\"));
	if (slash >= 0) {
		file = p_path.substr(slash + 1);
	}
	file = file.to_lower();
	const int dot = file.find(".");
	if (dot >= 0) {
		file = file.substr(0, dot);
	}
	return reserved_device_names.has(file);
}

String FileAccessWindows::fix_path(const String &p_path) const {
	return windows_long_path(FileAccess::fix_path(p_path));
}

String FileAccessWindows::get_path_absolute() const {
	return path.trim_prefix("\\\\?\\").replace("\\", "/");
}

Error FileAccessWindows::open_internal(const String &p_path, int p_mode_flags) {
	if (is_reserved_device_name(p_path)) {
		return ERR_INVALID_PARAMETER;
	}
	_close();
	// A failed save-and-swap open must never swap on a later close.
	save_path = String();
	path_src = p_path;
	path = fix_path(p_path);

	const char16_t *mode = nullptr;
	switch (p_mode_flags) {
	case READ:
		mode = u"rb";
		break;
	case WRITE:
		mode = u"wb";
		break;
	case READ_WRITE:
		mode = u"rb+";
		break;
	case WRITE_READ:
		mode = u"wb+";
		break;
	default:
		return ERR_INVALID_PARAMETER;
	}

	if (path.ends_with(":\\") || path.ends_with(":")) {
		return ERR_FILE_CANT_OPEN;
	}
	const DWORD attributes = GetFileAttributesW((LPCWSTR)path.utf16().get_data());
	if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
		return ERR_FILE_CANT_OPEN;
	}

	const bool swap = is_save_and_swap_enabled() && p_mode_flags == WRITE;
	if (swap) {
		save_path = path;
		uint64_t counter = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
		for (;;) {
			const String candidate = path + String::num_uint64(counter) + ".tmp";
			HANDLE handle = CreateFileW((LPCWSTR)candidate.utf16().get_data(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
			if (handle != INVALID_HANDLE_VALUE) {
				CloseHandle(handle);
				path = candidate;
				break;
			}
			const DWORD error = GetLastError();
			counter++;
			if (error != ERROR_FILE_EXISTS && error != ERROR_SHARING_VIOLATION) {
				save_path = String();
				last_error = ERR_FILE_CANT_WRITE;
				return FAILED;
			}
		}
	}

	int share = _SH_DENYNO;
	if (is_save_and_swap_enabled()) {
		share = p_mode_flags == READ ? _SH_DENYWR : _SH_DENYRW;
	}
	errno = 0;
	f = _wfsopen((const WCHAR *)path.utf16().get_data(), (const WCHAR *)mode, share);
	if (f == nullptr) {
		last_error = errno == ENOENT ? ERR_FILE_NOT_FOUND : ERR_FILE_CANT_OPEN;
		save_path = String();
		return last_error;
	}
	last_error = OK;
	flags = p_mode_flags;
	prev_op = PREV_OP_NONE;
	return OK;
}

void FileAccessWindows::_close() {
	if (f == nullptr) {
		return;
	}
	fclose(f);
	f = nullptr;
	if (save_path.is_empty()) {
		return;
	}
	bool rename_error = true;
	const Char16String target = save_path.utf16();
	const Char16String temporary = path.utf16();
	for (int attempt = 0; attempt < 1000 && rename_error; attempt++) {
		if (ReplaceFileW((LPCWSTR)target.get_data(), (LPCWSTR)temporary.get_data(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr) || MoveFileW((LPCWSTR)temporary.get_data(), (LPCWSTR)target.get_data())) {
			rename_error = false;
		} else if (OS::get_singleton()) {
			OS::get_singleton()->delay_usec(1000);
		}
	}
	save_path = String();
	ERR_FAIL_COND_MSG(rename_error, "Safe save failed. This may be a permissions problem, but also may happen because you are running a paranoid antivirus. If this is the case, please switch to Windows Defender or disable the 'safe save' option in editor settings. This makes it work, but increases the risk of file corruption in a crash.");
}

void FileAccessWindows::check_errors_read() const {
	last_error = ferror(f) ? ERR_FILE_CANT_READ : OK;
	if (feof(f)) {
		last_error = ERR_FILE_EOF;
	}
}

void FileAccessWindows::check_errors_write() const {
	last_error = ferror(f) ? ERR_FILE_CANT_WRITE : OK;
}

void FileAccessWindows::seek(uint64_t p_position) {
	ERR_FAIL_NULL(f);
	if (_fseeki64(f, int64_t(p_position), SEEK_SET) != 0) {
		check_errors_read();
	} else {
		last_error = OK;
	}
	prev_op = PREV_OP_NONE;
}

void FileAccessWindows::seek_end(int64_t p_position) {
	ERR_FAIL_NULL(f);
	if (_fseeki64(f, p_position, SEEK_END) != 0) {
		check_errors_read();
	} else {
		last_error = OK;
	}
	prev_op = PREV_OP_NONE;
}

uint64_t FileAccessWindows::get_position() const {
	ERR_FAIL_NULL_V_MSG(f, 0, "File must be opened before use.");
	const int64_t position = _ftelli64(f);
	if (position < 0) {
		check_errors_read();
	}
	return uint64_t(position);
}

uint64_t FileAccessWindows::get_length() const {
	ERR_FAIL_NULL_V(f, 0);
	const int64_t position = _ftelli64(f);
	_fseeki64(f, 0, SEEK_END);
	const int64_t length = _ftelli64(f);
	_fseeki64(f, position, SEEK_SET);
	return uint64_t(length);
}

bool FileAccessWindows::eof_reached() const {
	return f != nullptr && feof(f);
}

int64_t FileAccessWindows::get_buffer(uint8_t *p_dst, uint64_t p_length) const {
	ERR_FAIL_COND_V(!p_dst && p_length > 0, -1);
	ERR_FAIL_NULL_V(f, -1);
	if (flags == READ_WRITE || flags == WRITE_READ) {
		if (prev_op == PREV_OP_WRITE) {
			fflush(f);
		}
		prev_op = PREV_OP_READ;
	}
	const size_t read = fread(p_dst, 1, size_t(p_length), f);
	check_errors_read();
	return int64_t(read);
}

uint8_t FileAccessWindows::get_8() const {
	ERR_FAIL_NULL_V(f, 0);
	if (flags == READ_WRITE || flags == WRITE_READ) {
		if (prev_op == PREV_OP_WRITE) {
			fflush(f);
		}
		prev_op = PREV_OP_READ;
	}
	// One thread uses an object at a time: the stream lock is not needed.
	const int c = getc_unlocked(f);
	if (c == EOF) {
		check_errors_read();
		return 0;
	}
	return uint8_t(c);
}

bool FileAccessWindows::store_buffer(const uint8_t *p_src, uint64_t p_length) {
	ERR_FAIL_COND_V(!p_src && p_length > 0, false);
	ERR_FAIL_NULL_V(f, false);
	if (flags == READ_WRITE || flags == WRITE_READ) {
		if (prev_op == PREV_OP_READ && last_error != ERR_FILE_EOF) {
			fseek(f, 0, SEEK_CUR);
		}
		prev_op = PREV_OP_WRITE;
	}
	const bool written = fwrite(p_src, 1, size_t(p_length), f) == p_length;
	check_errors_write();
	return written;
}

void FileAccessWindows::flush() {
	ERR_FAIL_NULL(f);
	fflush(f);
	if (prev_op == PREV_OP_WRITE) {
		prev_op = PREV_OP_NONE;
	}
}

Error FileAccessWindows::resize(int64_t p_length) {
	ERR_FAIL_NULL_V_MSG(f, FAILED, "File must be opened before use.");
	fflush(f);
	switch (_chsize_s(_fileno(f), p_length)) {
	case 0:
		return OK;
	case EBADF:
	case EACCES:
		return ERR_FILE_CANT_OPEN;
	case EINVAL:
		return ERR_INVALID_PARAMETER;
	case ENOSPC:
		return ERR_OUT_OF_MEMORY;
	default:
		return FAILED;
	}
}

bool FileAccessWindows::_file_exists(const String &p_name) {
	if (is_reserved_device_name(p_name)) {
		return false;
	}
	const DWORD attributes = GetFileAttributesW((LPCWSTR)fix_path(p_name).utf16().get_data());
	return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

String FileAccessWindows::_metadata_path(const String &p_file) const {
	String file = fix_path(p_file);
	if (file.ends_with("\\") && file != "\\") {
		file = file.substr(0, file.length() - 1);
	}
	return file;
}

// 100-nanosecond units since 1601 to Unix seconds; earlier than 1970 is 0.
static uint64_t filetime_to_unix(const FILETIME &p_time) {
	const uint64_t value = (uint64_t(p_time.dwHighDateTime) << 32) | p_time.dwLowDateTime;
	const uint64_t epoch = 116444736000000000ULL;
	return value >= epoch ? (value - epoch) / 10000000ULL : 0;
}

// The last-write or last-access time of a path, creation time when zero.
static bool path_time(const String &p_path, bool p_access, uint64_t &r_time) {
	HANDLE handle = CreateFileW((LPCWSTR)p_path.utf16().get_data(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return false;
	}
	FILETIME creation = {}, access = {}, write = {};
	const BOOL ok = GetFileTime(handle, &creation, &access, &write);
	CloseHandle(handle);
	if (!ok) {
		return false;
	}
	FILETIME used = p_access ? access : write;
	if (used.dwLowDateTime == 0 && used.dwHighDateTime == 0) {
		used = creation;
	}
	r_time = filetime_to_unix(used);
	return true;
}

uint64_t FileAccessWindows::_get_modified_time(const String &p_file) {
	if (is_reserved_device_name(p_file)) {
		return 0;
	}
	uint64_t time = 0;
	return path_time(_metadata_path(p_file), false, time) ? time : 0;
}

uint64_t FileAccessWindows::_get_access_time(const String &p_file) {
	if (is_reserved_device_name(p_file)) {
		return 0;
	}
	uint64_t time = 0;
	if (path_time(_metadata_path(p_file), true, time)) {
		return time;
	}
	ERR_FAIL_V_MSG(0, "Failed to get access time for: " + p_file);
}

int64_t FileAccessWindows::_get_size(const String &p_file) {
	if (is_reserved_device_name(p_file)) {
		return 0;
	}
	const String file = _metadata_path(p_file);
	const Char16String wide = file.utf16();
	const DWORD attributes = GetFileAttributesW((LPCWSTR)wide.get_data());
	HANDLE handle = CreateFileW((LPCWSTR)wide.get_data(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	int64_t size = -1;
	if (handle != INVALID_HANDLE_VALUE) {
		LARGE_INTEGER value;
		if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY) && GetFileSizeEx(handle, &value)) {
			size = value.QuadPart;
		}
		CloseHandle(handle);
	}
	if (size < 0) {
		ERR_FAIL_V_MSG(-1, "Failed to get size for: " + p_file);
	}
	return size;
}

uint32_t FileAccessWindows::_get_unix_permissions(const String &p_file) {
	(void)p_file;
	return 0;
}

Error FileAccessWindows::_set_unix_permissions(const String &p_file, uint32_t p_permissions) {
	(void)p_file;
	(void)p_permissions;
	return ERR_UNAVAILABLE;
}

// The shared body of the hidden and read-only attribute pairs.
static bool get_attribute_bit(const String &p_resolved, const String &p_file, DWORD p_bit) {
	const DWORD attrib = GetFileAttributesW((LPCWSTR)p_resolved.utf16().get_data());
	ERR_FAIL_COND_V_MSG(attrib == ((DWORD)-1), false, "Failed to get attributes for: " + p_file);
	return (attrib & p_bit) != 0;
}

static Error set_attribute_bit(const String &p_resolved, const String &p_file, DWORD p_bit, bool p_value) {
	const Char16String wide = p_resolved.utf16();
	DWORD attrib = GetFileAttributesW((LPCWSTR)wide.get_data());
	ERR_FAIL_COND_V_MSG(attrib == ((DWORD)-1), FAILED, "Failed to get attributes for: " + p_file);
	attrib = p_value ? (attrib | p_bit) : (attrib & ~p_bit);
	const BOOL ok = SetFileAttributesW((LPCWSTR)wide.get_data(), attrib);
	ERR_FAIL_COND_V_MSG(!ok, FAILED, "Failed to set attributes for: " + p_file);
	return OK;
}

bool FileAccessWindows::_get_hidden_attribute(const String &p_file) {
	return get_attribute_bit(fix_path(p_file), p_file, FILE_ATTRIBUTE_HIDDEN);
}

Error FileAccessWindows::_set_hidden_attribute(const String &p_file, bool p_hidden) {
	return set_attribute_bit(fix_path(p_file), p_file, FILE_ATTRIBUTE_HIDDEN, p_hidden);
}

bool FileAccessWindows::_get_read_only_attribute(const String &p_file) {
	return get_attribute_bit(fix_path(p_file), p_file, FILE_ATTRIBUTE_READONLY);
}

Error FileAccessWindows::_set_read_only_attribute(const String &p_file, bool p_ro) {
	return set_attribute_bit(fix_path(p_file), p_file, FILE_ATTRIBUTE_READONLY, p_ro);
}

FileAccessWindows::~FileAccessWindows() {
	_close();
}
