#pragma once

// Processes and threads of the running program, randomness and the
// system's identity.

#include "platform/windows/win32/win32_base.h"

DWORD GetCurrentProcessId();
// The pseudo handle of the running process, (HANDLE)-1 as on Windows.
HANDLE GetCurrentProcess();
HANDLE GetCurrentThread();
DWORD GetCurrentThreadId();

// Thread names are pthread names, cut to what the kernel keeps (15 bytes).
HRESULT SetThreadDescription(HANDLE p_thread, LPCWSTR p_description);
HRESULT GetThreadDescription(HANDLE p_thread, LPWSTR *r_description);

#define BCRYPT_USE_SYSTEM_PREFERRED_RNG 0x2u
#define STATUS_SUCCESS 0
#define STATUS_INVALID_PARAMETER ((LONG)0xC000000D)
LONG BCryptGenRandom(HANDLE p_algorithm, BYTE *r_buffer, ULONG p_size, ULONG p_flags);

struct OSVERSIONINFOW {
	DWORD dwOSVersionInfoSize;
	DWORD dwMajorVersion;
	DWORD dwMinorVersion;
	DWORD dwBuildNumber;
	DWORD dwPlatformId;
	WCHAR szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOW) == 276);
struct RTL_OSVERSIONINFOEXW {
	DWORD dwOSVersionInfoSize;
	DWORD dwMajorVersion;
	DWORD dwMinorVersion;
	DWORD dwBuildNumber;
	DWORD dwPlatformId;
	WCHAR szCSDVersion[128];
	WORD wServicePackMajor;
	WORD wServicePackMinor;
	WORD wSuiteMask;
	BYTE wProductType;
	BYTE wReserved;
};
static_assert(sizeof(RTL_OSVERSIONINFOEXW) == 284);
// A fixed Windows 10 build (10.0.19045).
LONG RtlGetVersion(RTL_OSVERSIONINFOEXW *r_info);
