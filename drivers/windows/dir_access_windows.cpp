#include "drivers/windows/dir_access_windows.h"

#include "core/error/error_macros.h"
#include "core/os/os.h"
#include "drivers/windows/file_access_windows.h"
#include "drivers/windows/windows_path.h"
#include "platform/windows/win32/win32_file.h"

struct DirAccessWindows::FindState {
	HANDLE handle = INVALID_HANDLE_VALUE;
	WIN32_FIND_DATAW data = {};
};

DirAccessWindows::DirAccessWindows() {
	find_state = memnew(FindState);
	current_dir = windows_current_directory();
	const DWORD mask = GetLogicalDrives();
	for (int i = 0; i < 26; i++) {
		if (mask & (1u << i)) {
			drives[drive_count++] = char('A' + i);
		}
	}
	change_dir(".");
}

DirAccessWindows::~DirAccessWindows() {
	list_dir_end();
	memdelete(find_state);
}

String DirAccessWindows::resolve_path(const String &p_path) const {
	String path = fix_path(windows_to_engine_path(p_path));
	if (path.ends_with(":")) {
		path += "/";
	}
	return windows_long_path(path, current_dir);
}

Error DirAccessWindows::list_dir_begin() {
	current_is_dir_flag = false;
	current_is_hidden_flag = false;
	list_dir_end();
	const Char16String pattern = (current_dir + "\\*").utf16();
	find_state->handle = FindFirstFileExW(wide_text(pattern), FindExInfoStandard, &find_state->data, FindExSearchNameMatch, nullptr, 0);
	return find_state->handle == INVALID_HANDLE_VALUE ? ERR_CANT_OPEN : OK;
}

String DirAccessWindows::next_entry() {
	if (find_state->handle == INVALID_HANDLE_VALUE) {
		return String();
	}
	current_is_dir_flag = find_state->data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY;
	current_is_hidden_flag = find_state->data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN;
	const String name = String::utf16(find_state->data.cFileName);
	if (!FindNextFileW(find_state->handle, &find_state->data)) {
		FindClose(find_state->handle);
		find_state->handle = INVALID_HANDLE_VALUE;
	}
	return name;
}

void DirAccessWindows::list_dir_end() {
	if (find_state->handle != INVALID_HANDLE_VALUE) {
		FindClose(find_state->handle);
		find_state->handle = INVALID_HANDLE_VALUE;
	}
}

String DirAccessWindows::get_drive(int p_drive) {
	if (p_drive < 0 || p_drive >= drive_count) {
		return String();
	}
	return String(char32_t(drives[p_drive])) + ":";
}

Error DirAccessWindows::change_dir(String p_dir) {
	MutexLock lock(global_lock);
	const String dir = resolve_path(p_dir);
	const String saved = windows_current_directory();
	SetCurrentDirectoryW(wide_text(current_dir.utf16()));
	const bool worked = SetCurrentDirectoryW(wide_text(dir.utf16()));
	Error result = OK;
	const String root = get_root_dir();
	if (!root.is_empty()) {
		const String now = windows_to_engine_path(windows_current_directory());
		if (!worked || !now.begins_with(root)) {
			result = ERR_INVALID_PARAMETER;
		}
	} else if (!worked) {
		result = ERR_INVALID_PARAMETER;
	}
	if (result == OK) {
		current_dir = windows_current_directory();
	}
	SetCurrentDirectoryW(wide_text(saved.utf16()));
	return result;
}

String DirAccessWindows::get_current_dir(bool p_include_drive) const {
	const String cur = windows_to_engine_path(current_dir);
	const String root = get_root_dir();
	if (!root.is_empty()) {
		String rest = cur.replace_first(root, "");
		if (rest.begins_with("/")) {
			rest = rest.substr(1);
		}
		return get_root_prefix() + rest;
	}
	if (p_include_drive) {
		return cur;
	}
	if (get_root_prefix().is_empty()) {
		const int colon = cur.find(":");
		if (colon >= 0) {
			return cur.substr(colon + 1);
		}
	}
	return cur;
}

Error DirAccessWindows::make_dir(String p_dir) {
	MutexLock lock(global_lock);
	if (FileAccessWindows::is_reserved_device_name(p_dir)) {
		return ERR_INVALID_PARAMETER;
	}
	if (CreateDirectoryW(wide_text(resolve_path(p_dir).utf16()), nullptr)) {
		return OK;
	}
	const DWORD error = GetLastError();
	return (error == ERROR_ALREADY_EXISTS || error == ERROR_ACCESS_DENIED) ? ERR_ALREADY_EXISTS : ERR_CANT_CREATE;
}

bool DirAccessWindows::file_exists(String p_file) {
	MutexLock lock(global_lock);
	const DWORD attributes = GetFileAttributesW(wide_text(resolve_path(p_file).utf16()));
	return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirAccessWindows::dir_exists(String p_dir) {
	MutexLock lock(global_lock);
	const DWORD attributes = GetFileAttributesW(wide_text(resolve_path(p_dir).utf16()));
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirAccessWindows::is_link(String p_file) {
	const DWORD attributes = GetFileAttributesW(wide_text(resolve_path(p_file).utf16()));
	return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

uint64_t DirAccessWindows::get_space_left() {
	String dir = resolve_path(windows_to_engine_path(current_dir));
	if (!dir.ends_with("\\")) {
		dir += "\\";
	}
	ULARGE_INTEGER free_bytes;
	if (!GetDiskFreeSpaceExW(wide_text(dir.utf16()), &free_bytes, nullptr, nullptr)) {
		return 0;
	}
	return free_bytes.QuadPart;
}

Error DirAccessWindows::rename(String p_from, String p_to) {
	const String from = resolve_path(p_from);
	const String to = resolve_path(p_to);
	const Char16String from_w = from.utf16();
	const Char16String to_w = to.utf16();
	if (from.to_lower() == to.to_lower()) {
		const DWORD attributes = GetFileAttributesW(wide_text(from_w));
		if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
			return MoveFileW(wide_text(from_w), wide_text(to_w)) ? OK : FAILED;
		}
		if (from == to) {
			return attributes != INVALID_FILE_ATTRIBUTES ? OK : FAILED;
		}
		// A change of letter case only: through a temporary name, since a
		// case-insensitive volume sees one file under both names.
		uint64_t counter = OS::get_singleton() ? OS::get_singleton()->get_ticks_usec() : 0;
		String temporary;
		for (;;) {
			temporary = from + String::num_uint64(counter) + ".tmp";
			HANDLE handle = CreateFileW(wide_text(temporary.utf16()), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
			if (handle != INVALID_HANDLE_VALUE) {
				CloseHandle(handle);
				break;
			}
			const DWORD error = GetLastError();
			counter++;
			if (error != ERROR_FILE_EXISTS && error != ERROR_SHARING_VIOLATION) {
				return FAILED;
			}
		}
		const Char16String temporary_w = temporary.utf16();
		if (!ReplaceFileW(wide_text(temporary_w), wide_text(from_w), nullptr, 0, nullptr, nullptr)) {
			DeleteFileW(wide_text(temporary_w));
			return FAILED;
		}
		return MoveFileW(wide_text(temporary_w), wide_text(to_w)) ? OK : FAILED;
	}
	const DWORD target = GetFileAttributesW(wide_text(to_w));
	if (target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY)) {
		return FAILED; // an existing directory is never replaced
	}
	return MoveFileExW(wide_text(from_w), wide_text(to_w), MOVEFILE_REPLACE_EXISTING) ? OK : FAILED;
}

Error DirAccessWindows::remove(String p_name) {
	const Char16String path = resolve_path(p_name).utf16();
	const DWORD attributes = GetFileAttributesW(wide_text(path));
	if (attributes == INVALID_FILE_ATTRIBUTES) {
		return FAILED;
	}
	if ((attributes & FILE_ATTRIBUTE_DIRECTORY) && !(attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
		return RemoveDirectoryW(wide_text(path)) ? OK : FAILED;
	}
	return DeleteFileW(wide_text(path)) ? OK : FAILED;
}

String DirAccessWindows::read_link(String p_file) {
	const String path = resolve_path(p_file);
	HANDLE handle = CreateFileW(wide_text(path.utf16()), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return path;
	}
	const DWORD needed = GetFinalPathNameByHandleW(handle, nullptr, 0, 0);
	if (needed == 0) {
		CloseHandle(handle);
		return path;
	}
	Char16String buffer;
	buffer.resize(needed + 1);
	const DWORD length = GetFinalPathNameByHandleW(handle, (LPWSTR)buffer.ptrw(), needed + 1, 0);
	CloseHandle(handle);
	return windows_to_engine_path(String::utf16(buffer.get_data(), length));
}

Error DirAccessWindows::create_link(String p_source, String p_target) {
	const Char16String source = resolve_path(p_source).utf16();
	const Char16String target = resolve_path(p_target).utf16();
	const DWORD attributes = GetFileAttributesW(wide_text(source));
	DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
	if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
		flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
	}
	return CreateSymbolicLinkW(wide_text(target), wide_text(source), flags) ? OK : FAILED;
}

String DirAccessWindows::get_filesystem_type() const {
	const String path = current_dir.trim_prefix("\\\\?\\");
	if (path.is_network_share_path()) {
		return "Network Share";
	}
	const int unit_end = path.find(":");
	ERR_FAIL_COND_V(unit_end == -1, String());
	const String root = path.substr(0, unit_end + 1) + "\\";
	WCHAR volume_name[100];
	WCHAR fs_name[10];
	if (!GetVolumeInformationW(wide_text(root.utf16()), volume_name, 100, nullptr, nullptr, nullptr, fs_name, 10)) {
		ERR_FAIL_V("");
	}
	return String::utf16((const char16_t *)fs_name).to_upper();
}

bool DirAccessWindows::is_case_sensitive(const String &p_path) const {
	HANDLE handle = CreateFileW(wide_text(resolve_path(p_path).utf16()), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return false;
	}
	ULONG flags = 0;
	IO_STATUS_BLOCK status = {};
	const NTSTATUS result = NtQueryInformationFile(handle, &status, &flags, sizeof(flags), FileCaseSensitiveInformation);
	CloseHandle(handle);
	return result >= 0 && (flags & FILE_CS_FLAG_CASE_SENSITIVE_DIR);
}

// The volume and file identity of a path; false when it cannot be read.
static bool file_identity(const String &p_path, FILE_ID_INFO &r_info) {
	HANDLE handle = CreateFileW(wide_text(p_path.utf16()), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
	if (handle == INVALID_HANDLE_VALUE) {
		return false;
	}
	const BOOL ok = GetFileInformationByHandleEx(handle, FileIdInfo, &r_info, sizeof(r_info));
	CloseHandle(handle);
	return ok;
}

bool DirAccessWindows::is_equivalent(const String &p_path_a, const String &p_path_b) const {
	FILE_ID_INFO a = {}, b = {};
	if (!file_identity(resolve_path(p_path_a), a) || !file_identity(resolve_path(p_path_b), b)) {
		return p_path_a == p_path_b;
	}
	return a.VolumeSerialNumber == b.VolumeSerialNumber && memcmp(a.FileId.Identifier, b.FileId.Identifier, sizeof(a.FileId.Identifier)) == 0;
}
