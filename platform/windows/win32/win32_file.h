#pragma once

// Files, directories and volumes, and the C runtime's wide stream calls.

#include "platform/windows/win32/win32_base.h"

#include <cstdio>

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_READ_ATTRIBUTES 0x80u

#define FILE_SHARE_READ 0x1u
#define FILE_SHARE_WRITE 0x2u
#define FILE_SHARE_DELETE 0x4u

#define CREATE_NEW 1u
#define CREATE_ALWAYS 2u
#define OPEN_EXISTING 3u
#define OPEN_ALWAYS 4u
#define TRUNCATE_EXISTING 5u

#define FILE_ATTRIBUTE_READONLY 0x1u
#define FILE_ATTRIBUTE_HIDDEN 0x2u
#define FILE_ATTRIBUTE_SYSTEM 0x4u
#define FILE_ATTRIBUTE_DIRECTORY 0x10u
#define FILE_ATTRIBUTE_ARCHIVE 0x20u
#define FILE_ATTRIBUTE_NORMAL 0x80u
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000u

#define FILE_BEGIN 0u
#define FILE_CURRENT 1u
#define FILE_END 2u

#define REPLACEFILE_IGNORE_MERGE_ERRORS 0x2u
#define REPLACEFILE_IGNORE_ACL_ERRORS 0x4u
#define MOVEFILE_REPLACE_EXISTING 0x1u

#define SYMBOLIC_LINK_FLAG_DIRECTORY 0x1u
#define SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE 0x2u

struct WIN32_FIND_DATAW {
	DWORD dwFileAttributes;
	FILETIME ftCreationTime;
	FILETIME ftLastAccessTime;
	FILETIME ftLastWriteTime;
	DWORD nFileSizeHigh;
	DWORD nFileSizeLow;
	DWORD dwReserved0;
	DWORD dwReserved1;
	WCHAR cFileName[MAX_PATH];
	WCHAR cAlternateFileName[14];
};
static_assert(sizeof(WIN32_FIND_DATAW) == 592);

enum FINDEX_INFO_LEVELS {
	FindExInfoStandard,
	FindExInfoBasic,
};
enum FINDEX_SEARCH_OPS {
	FindExSearchNameMatch,
	FindExSearchLimitToDirectories,
};

enum FILE_INFO_BY_HANDLE_CLASS {
	FileBasicInfo = 0,
	FileStandardInfo = 1,
	FileStreamInfo = 7,
	FileIdInfo = 18,
};

struct FILE_ID_128 {
	BYTE Identifier[16];
};
struct FILE_ID_INFO {
	ULONGLONG VolumeSerialNumber;
	FILE_ID_128 FileId;
};
static_assert(sizeof(FILE_ID_INFO) == 24);

struct FILE_STREAM_INFO {
	DWORD NextEntryOffset;
	DWORD StreamNameLength; // bytes
	LARGE_INTEGER StreamSize;
	LARGE_INTEGER StreamAllocationSize;
	WCHAR StreamName[1];
};
static_assert(sizeof(FILE_STREAM_INFO) == 32);

HANDLE CreateFileW(LPCWSTR p_name, DWORD p_access, DWORD p_share, SECURITY_ATTRIBUTES *p_security, DWORD p_creation, DWORD p_flags, HANDLE p_template);
BOOL ReadFile(HANDLE p_file, LPVOID r_buffer, DWORD p_to_read, LPDWORD r_read, LPVOID p_overlapped);
BOOL WriteFile(HANDLE p_file, LPCVOID p_buffer, DWORD p_to_write, LPDWORD r_written, LPVOID p_overlapped);
BOOL FlushFileBuffers(HANDLE p_file);
BOOL SetFilePointerEx(HANDLE p_file, LARGE_INTEGER p_distance, LARGE_INTEGER *r_new_position, DWORD p_method);
DWORD GetFileAttributesW(LPCWSTR p_name);
BOOL SetFileAttributesW(LPCWSTR p_name, DWORD p_attributes);
BOOL GetFileTime(HANDLE p_file, FILETIME *r_creation, FILETIME *r_access, FILETIME *r_write);
BOOL GetFileSizeEx(HANDLE p_file, LARGE_INTEGER *r_size);
BOOL GetFileInformationByHandleEx(HANDLE p_file, FILE_INFO_BY_HANDLE_CLASS p_class, LPVOID r_info, DWORD p_size);
DWORD GetFinalPathNameByHandleW(HANDLE p_file, LPWSTR r_path, DWORD p_capacity, DWORD p_flags);
BOOL DeleteFileW(LPCWSTR p_name);
// Refuses an existing target (ERROR_ALREADY_EXISTS).
BOOL MoveFileW(LPCWSTR p_from, LPCWSTR p_to);
// With MOVEFILE_REPLACE_EXISTING the target is replaced in one step.
BOOL MoveFileExW(LPCWSTR p_from, LPCWSTR p_to, DWORD p_flags);
BOOL ReplaceFileW(LPCWSTR p_replaced, LPCWSTR p_replacement, LPCWSTR p_backup, DWORD p_flags, LPVOID p_exclude, LPVOID p_reserved);
BOOL CreateDirectoryW(LPCWSTR p_name, SECURITY_ATTRIBUTES *p_security);
BOOL RemoveDirectoryW(LPCWSTR p_name);
BYTE CreateSymbolicLinkW(LPCWSTR p_link, LPCWSTR p_target, DWORD p_flags);

HANDLE FindFirstFileExW(LPCWSTR p_pattern, FINDEX_INFO_LEVELS p_level, LPVOID r_data, FINDEX_SEARCH_OPS p_op, LPVOID p_filter, DWORD p_flags);
BOOL FindNextFileW(HANDLE p_find, WIN32_FIND_DATAW *r_data);
BOOL FindClose(HANDLE p_find);

DWORD GetCurrentDirectoryW(DWORD p_capacity, LPWSTR r_buffer);
BOOL SetCurrentDirectoryW(LPCWSTR p_path);
DWORD GetLongPathNameW(LPCWSTR p_short, LPWSTR r_long, DWORD p_capacity);
DWORD GetFullPathNameW(LPCWSTR p_name, DWORD p_capacity, LPWSTR r_buffer, LPWSTR *r_file_part);
DWORD GetTempPathW(DWORD p_capacity, LPWSTR r_buffer);
BOOL GetDiskFreeSpaceExW(LPCWSTR p_directory, ULARGE_INTEGER *r_free_to_caller, ULARGE_INTEGER *r_total, ULARGE_INTEGER *r_free);
BOOL GetVolumeInformationW(LPCWSTR p_root, LPWSTR r_volume_name, DWORD p_volume_name_size, LPDWORD r_serial, LPDWORD r_max_component, LPDWORD r_flags, LPWSTR r_fs_name, DWORD p_fs_name_size);
DWORD GetLogicalDrives();

// The case-sensitivity query of NtQueryInformationFile.
typedef LONG NTSTATUS;
struct IO_STATUS_BLOCK {
	NTSTATUS Status;
	ULONG_PTR Information;
};
#define FileCaseSensitiveInformation 71
#define FILE_CS_FLAG_CASE_SENSITIVE_DIR 0x1u
NTSTATUS NtQueryInformationFile(HANDLE p_file, IO_STATUS_BLOCK *r_status, LPVOID r_info, ULONG p_length, int p_class);

// C runtime.
#define _SH_DENYRW 0x10
#define _SH_DENYWR 0x20
#define _SH_DENYRD 0x30
#define _SH_DENYNO 0x40
FILE *_wfsopen(const WCHAR *p_name, const WCHAR *p_mode, int p_share);
int _fseeki64(FILE *p_stream, int64_t p_offset, int p_origin);
int64_t _ftelli64(FILE *p_stream);
int _fileno(FILE *p_stream);
// errno-style result: 0, EBADF (not open for writing), EINVAL or ENOSPC.
int _chsize_s(int p_fd, int64_t p_size);
int _setmaxstdio(int p_count);
int _getmaxstdio();
