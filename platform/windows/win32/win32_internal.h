#pragma once

// What lies behind a HANDLE and the helpers every family of the layer
// shares. Included only by the layer's own .cpp files.

#include "platform/windows/win32/win32_base.h"

#include <sys/types.h>

#include <string>

namespace win32 {

// One kernel object. HANDLE values are pointers to these; CloseHandle
// deletes them, except for the ones the process never owns (standard
// streams, pseudo handles).
struct Object {
	enum Kind {
		KIND_FILE,
		KIND_FIND,
		KIND_PROCESS,
		KIND_PIPE,
		KIND_MODULE,
		KIND_STREAM,
		KIND_EVENT,
	};
	Kind kind;
	int fd = -1;
	bool persistent = false; // standard handles: CloseHandle leaves them open
	bool inheritable = false;

	explicit Object(Kind p_kind)
	    : kind(p_kind) {}
	// WaitForSingleObject on this object; WAIT_FAILED when it cannot be waited on.
	virtual DWORD wait(DWORD p_milliseconds);
	virtual ~Object();
};

Object *from_handle(HANDLE p_handle, Object::Kind p_kind);
HANDLE to_handle(Object *p_object);

// errno to the nearest Windows error code, stored as the last error.
DWORD set_error_from_errno(int p_errno);

std::string utf16_to_utf8(const WCHAR *p_text, ptrdiff_t p_length = -1);
std::u16string utf8_to_utf16(const std::string &p_text);
size_t wide_length(const WCHAR *p_text);
// Copies p_text with its NUL into r_buffer when it fits (returns the length
// without NUL), else returns the size needed with the NUL.
DWORD copy_out(const std::u16string &p_text, WCHAR *r_buffer, DWORD p_capacity);

// "\\?\C:\x", "C:\x", "C:/x", "/x" and "\x" name "/x": one drive C: maps onto
// the root. Relative paths stay relative. Other drives and network shares
// fail with the matching error code set.
bool to_posix_path(const WCHAR *p_path, std::string &r_path);
// "/x/y" -> "C:\x\y".
std::u16string to_windows_path(const std::string &p_path);

// Windows file times: 100-nanosecond units since 1601-01-01 UTC.
uint64_t filetime_from_unix(int64_t p_seconds, int64_t p_nanoseconds);

} // namespace win32
