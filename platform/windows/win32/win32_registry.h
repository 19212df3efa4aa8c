#pragma once

// A read-only registry in memory, seeded from /proc and /sys: the keys the
// OS layer reads (BIOS and processor descriptions).

#include "platform/windows/win32/win32_base.h"

typedef HANDLE HKEY;
#define HKEY_LOCAL_MACHINE ((HKEY)(uintptr_t)0x80000002)
#define KEY_QUERY_VALUE 0x1u
#define REG_SZ 1u

LONG RegOpenKeyExW(HKEY p_key, LPCWSTR p_sub_key, DWORD p_options, DWORD p_access, HKEY *r_key);
// Sizes in bytes; a string value includes its NUL.
LONG RegQueryValueExW(HKEY p_key, LPCWSTR p_value_name, LPDWORD p_reserved, LPDWORD r_type, BYTE *r_data, LPDWORD r_size);
LONG RegCloseKey(HKEY p_key);

struct PERFORMANCE_INFORMATION {
	DWORD cb;
	SIZE_T CommitTotal;
	SIZE_T CommitLimit;
	SIZE_T CommitPeak;
	SIZE_T PhysicalTotal;
	SIZE_T PhysicalAvailable;
	SIZE_T SystemCache;
	SIZE_T KernelTotal;
	SIZE_T KernelPaged;
	SIZE_T KernelNonpaged;
	SIZE_T PageSize;
	DWORD HandleCount;
	DWORD ProcessCount;
	DWORD ThreadCount;
};
static_assert(sizeof(PERFORMANCE_INFORMATION) == 104);
// From /proc/meminfo, in pages.
BOOL GetPerformanceInfo(PERFORMANCE_INFORMATION *r_info, DWORD p_size);
void GetCurrentThreadStackLimits(ULONG_PTR *r_low, ULONG_PTR *r_high);
