#include "platform/windows/win32/win32_system.h"
#include "platform/windows/win32/win32_internal.h"

#include <pthread.h>
#include <sys/random.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

using namespace win32;

DWORD GetCurrentProcessId() {
	return DWORD(getpid());
}

HANDLE GetCurrentProcess() {
	return (HANDLE)(intptr_t)-1;
}

HANDLE GetCurrentThread() {
	return (HANDLE)(intptr_t)-2;
}

DWORD GetCurrentThreadId() {
	return DWORD(syscall(SYS_gettid));
}

HRESULT SetThreadDescription(HANDLE p_thread, LPCWSTR p_description) {
	if (p_thread != GetCurrentThread() || p_description == nullptr) {
		return E_FAIL; // only the calling thread can be named here
	}
	std::string name = utf16_to_utf8(p_description);
	// The kernel keeps 15 bytes; cut at a character boundary.
	if (name.size() > 15) {
		size_t cut = 15;
		while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) {
			cut--;
		}
		name.resize(cut);
	}
	return pthread_setname_np(pthread_self(), name.c_str()) == 0 ? S_OK : E_FAIL;
}

HRESULT GetThreadDescription(HANDLE p_thread, LPWSTR *r_description) {
	if (p_thread != GetCurrentThread() || r_description == nullptr) {
		return E_FAIL;
	}
	char name[16] = {};
	if (pthread_getname_np(pthread_self(), name, sizeof(name)) != 0) {
		return E_FAIL;
	}
	const std::u16string wide = utf8_to_utf16(name);
	WCHAR *block = static_cast<WCHAR *>(malloc((wide.size() + 1) * sizeof(WCHAR)));
	if (block == nullptr) {
		return E_FAIL;
	}
	copy_out(wide, block, DWORD(wide.size() + 1));
	*r_description = block;
	return S_OK;
}

LONG BCryptGenRandom(HANDLE p_algorithm, BYTE *r_buffer, ULONG p_size, ULONG p_flags) {
	if ((p_algorithm == nullptr) != ((p_flags & BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) || (r_buffer == nullptr && p_size > 0)) {
		return STATUS_INVALID_PARAMETER;
	}
	ULONG done = 0;
	while (done < p_size) {
		const ssize_t n = getrandom(r_buffer + done, p_size - done, 0);
		if (n < 0) {
			if (errno == EINTR) {
				continue;
			}
			return STATUS_INVALID_PARAMETER;
		}
		done += ULONG(n);
	}
	return STATUS_SUCCESS;
}

LONG RtlGetVersion(RTL_OSVERSIONINFOEXW *r_info) {
	if (r_info == nullptr || (r_info->dwOSVersionInfoSize != sizeof(RTL_OSVERSIONINFOEXW) && r_info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW))) {
		return STATUS_INVALID_PARAMETER;
	}
	const DWORD size = r_info->dwOSVersionInfoSize;
	memset(reinterpret_cast<BYTE *>(r_info) + sizeof(DWORD), 0, size - sizeof(DWORD));
	r_info->dwMajorVersion = 10;
	r_info->dwMinorVersion = 0;
	r_info->dwBuildNumber = 19045;
	r_info->dwPlatformId = 2; // VER_PLATFORM_WIN32_NT
	if (size == sizeof(RTL_OSVERSIONINFOEXW)) {
		r_info->wProductType = 1; // VER_NT_WORKSTATION
	}
	return STATUS_SUCCESS;
}
