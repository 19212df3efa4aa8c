#include "platform/windows/win32/win32_internal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace win32 {

static thread_local DWORD last_error = ERROR_SUCCESS;

Object::~Object() {
	if (fd >= 0) {
		::close(fd);
	}
}

DWORD Object::wait(DWORD) {
	SetLastError(ERROR_INVALID_HANDLE);
	return WAIT_FAILED;
}

Object *from_handle(HANDLE p_handle, Object::Kind p_kind) {
	if (p_handle == nullptr || p_handle == INVALID_HANDLE_VALUE) {
		return nullptr;
	}
	Object *object = static_cast<Object *>(p_handle);
	return object->kind == p_kind ? object : nullptr;
}

HANDLE to_handle(Object *p_object) {
	return static_cast<HANDLE>(p_object);
}

DWORD set_error_from_errno(int p_errno) {
	DWORD code = ERROR_ACCESS_DENIED;
	switch (p_errno) {
	case 0:
		code = ERROR_SUCCESS;
		break;
	case ENOENT:
		code = ERROR_FILE_NOT_FOUND;
		break;
	case ENOTDIR:
		code = ERROR_PATH_NOT_FOUND;
		break;
	case EACCES:
	case EPERM:
	case EROFS:
	case EISDIR:
		code = ERROR_ACCESS_DENIED;
		break;
	case EEXIST:
		code = ERROR_ALREADY_EXISTS;
		break;
	case ENOTEMPTY:
		code = ERROR_DIR_NOT_EMPTY;
		break;
	case EMFILE:
	case ENFILE:
		code = ERROR_TOO_MANY_OPEN_FILES;
		break;
	case ENOMEM:
		code = ERROR_NOT_ENOUGH_MEMORY;
		break;
	case ENOSPC:
		code = ERROR_DISK_FULL;
		break;
	case EXDEV:
		code = ERROR_NOT_SAME_DEVICE;
		break;
	case EBADF:
		code = ERROR_INVALID_HANDLE;
		break;
	case EINVAL:
		code = ERROR_INVALID_PARAMETER;
		break;
	case ENAMETOOLONG:
		code = ERROR_FILENAME_EXCED_RANGE;
		break;
	case EPIPE:
		code = ERROR_BROKEN_PIPE;
		break;
	case EBUSY:
		code = ERROR_BUSY;
		break;
	case ENOTSUP:
		code = ERROR_NOT_SUPPORTED;
		break;
	default:
		break;
	}
	last_error = code;
	return code;
}

size_t wide_length(const WCHAR *p_text) {
	size_t n = 0;
	while (p_text && p_text[n]) {
		n++;
	}
	return n;
}

std::string utf16_to_utf8(const WCHAR *p_text, ptrdiff_t p_length) {
	std::string out;
	if (p_text == nullptr) {
		return out;
	}
	const size_t length = p_length < 0 ? wide_length(p_text) : size_t(p_length);
	out.reserve(length);
	for (size_t i = 0; i < length; i++) {
		uint32_t c = p_text[i];
		if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && p_text[i + 1] >= 0xDC00 && p_text[i + 1] < 0xE000) {
			c = 0x10000 + ((c - 0xD800) << 10) + (p_text[i + 1] - 0xDC00);
			i++;
		} else if (c >= 0xD800 && c < 0xE000) {
			c = 0xFFFD; // an unpaired surrogate has no UTF-8 form
		}
		if (c < 0x80) {
			out += char(c);
		} else if (c < 0x800) {
			out += char(0xC0 | (c >> 6));
			out += char(0x80 | (c & 0x3F));
		} else if (c < 0x10000) {
			out += char(0xE0 | (c >> 12));
			out += char(0x80 | ((c >> 6) & 0x3F));
			out += char(0x80 | (c & 0x3F));
		} else {
			out += char(0xF0 | (c >> 18));
			out += char(0x80 | ((c >> 12) & 0x3F));
			out += char(0x80 | ((c >> 6) & 0x3F));
			out += char(0x80 | (c & 0x3F));
		}
	}
	return out;
}

std::u16string utf8_to_utf16(const std::string &p_text) {
	std::u16string out;
	out.reserve(p_text.size());
	const unsigned char *s = reinterpret_cast<const unsigned char *>(p_text.data());
	const size_t n = p_text.size();
	for (size_t i = 0; i < n;) {
		uint32_t c = s[i];
		int extra = 0;
		if (c < 0x80) {
			extra = 0;
		} else if ((c & 0xE0) == 0xC0) {
			c &= 0x1F;
			extra = 1;
		} else if ((c & 0xF0) == 0xE0) {
			c &= 0x0F;
			extra = 2;
		} else if ((c & 0xF8) == 0xF0) {
			c &= 0x07;
			extra = 3;
		} else {
			out += u'\xFFFD';
			i++;
			continue;
		}
		bool ok = true;
		for (int k = 1; k <= extra; k++) {
			if (i + k >= n || (s[i + k] & 0xC0) != 0x80) {
				ok = false;
				break;
			}
			c = (c << 6) | (s[i + k] & 0x3F);
		}
		if (!ok) {
			out += u'\xFFFD';
			i++;
			continue;
		}
		i += extra + 1;
		if (c >= 0x10000) {
			c -= 0x10000;
			out += char16_t(0xD800 + (c >> 10));
			out += char16_t(0xDC00 + (c & 0x3FF));
		} else {
			out += char16_t(c);
		}
	}
	return out;
}

DWORD copy_out(const std::u16string &p_text, WCHAR *r_buffer, DWORD p_capacity) {
	if (r_buffer == nullptr || p_capacity < p_text.size() + 1) {
		return DWORD(p_text.size() + 1);
	}
	memcpy(r_buffer, p_text.data(), p_text.size() * sizeof(WCHAR));
	r_buffer[p_text.size()] = 0;
	return DWORD(p_text.size());
}

bool to_posix_path(const WCHAR *p_path, std::string &r_path) {
	if (p_path == nullptr) {
		last_error = ERROR_INVALID_PARAMETER;
		return false;
	}
	std::string path = utf16_to_utf8(p_path);
	if (path.rfind("\\\\?\\", 0) == 0) {
		path.erase(0, 4);
	}
	for (char &c : path) {
		if (c == '\\') {
			c = '/';
		}
	}
	if (path.rfind("//", 0) == 0) {
		last_error = ERROR_BAD_NETPATH; // no network shares here
		return false;
	}
	if (path.size() >= 2 && path[1] == ':' && ((path[0] | 0x20) >= 'a' && (path[0] | 0x20) <= 'z')) {
		if ((path[0] | 0x20) != 'c') {
			last_error = ERROR_PATH_NOT_FOUND;
			return false;
		}
		path.erase(0, 2);
		if (path.empty() || path[0] != '/') {
			// "C:x" is relative to the drive's current directory; here C: has
			// one, the root.
			path.insert(0, "/");
		}
	}
	if (path.empty()) {
		last_error = ERROR_PATH_NOT_FOUND;
		return false;
	}
	r_path = path;
	return true;
}

std::u16string to_windows_path(const std::string &p_path) {
	std::string path = p_path;
	for (char &c : path) {
		if (c == '/') {
			c = '\\';
		}
	}
	if (!path.empty() && path[0] == '\\') {
		path.insert(0, "C:");
	}
	return utf8_to_utf16(path);
}

uint64_t filetime_from_unix(int64_t p_seconds, int64_t p_nanoseconds) {
	const int64_t ticks = p_seconds * 10000000 + p_nanoseconds / 100 + int64_t(116444736000000000LL);
	return ticks < 0 ? 0 : uint64_t(ticks);
}

} // namespace win32

using namespace win32;

DWORD GetLastError() {
	return last_error;
}

void SetLastError(DWORD p_error) {
	last_error = p_error;
}

BOOL CloseHandle(HANDLE p_handle) {
	if (p_handle == nullptr || p_handle == INVALID_HANDLE_VALUE) {
		last_error = ERROR_INVALID_HANDLE;
		return FALSE;
	}
	Object *object = static_cast<Object *>(p_handle);
	if (!object->persistent) {
		delete object;
	}
	return TRUE;
}

HLOCAL LocalFree(HLOCAL p_memory) {
	free(p_memory);
	return nullptr;
}

BOOL SetHandleInformation(HANDLE p_handle, DWORD p_mask, DWORD p_flags) {
	if (p_handle == nullptr || p_handle == INVALID_HANDLE_VALUE) {
		last_error = ERROR_INVALID_HANDLE;
		return FALSE;
	}
	Object *object = static_cast<Object *>(p_handle);
	if (p_mask & HANDLE_FLAG_INHERIT) {
		object->inheritable = (p_flags & HANDLE_FLAG_INHERIT) != 0;
	}
	return TRUE;
}

DWORD WaitForSingleObject(HANDLE p_handle, DWORD p_milliseconds) {
	if (p_handle == nullptr || p_handle == INVALID_HANDLE_VALUE) {
		last_error = ERROR_INVALID_HANDLE;
		return WAIT_FAILED;
	}
	return static_cast<Object *>(p_handle)->wait(p_milliseconds);
}
