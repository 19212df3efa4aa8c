#pragma once

// Clocks, sleeping, the multimedia timer period and time zones.

#include "platform/windows/win32/win32_base.h"

// The counter runs at 10 MHz here.
BOOL QueryPerformanceCounter(LARGE_INTEGER *r_count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER *r_frequency);
void Sleep(DWORD p_milliseconds);

struct TIMECAPS {
	UINT wPeriodMin;
	UINT wPeriodMax;
};
static_assert(sizeof(TIMECAPS) == 8);
typedef UINT MMRESULT;
#define TIMERR_NOERROR 0u
#define TIMERR_NOCANDO 97u
MMRESULT timeGetDevCaps(TIMECAPS *r_caps, UINT p_size);
MMRESULT timeBeginPeriod(UINT p_period);
MMRESULT timeEndPeriod(UINT p_period);

struct SYSTEMTIME {
	WORD wYear;
	WORD wMonth;
	WORD wDayOfWeek;
	WORD wDay;
	WORD wHour;
	WORD wMinute;
	WORD wSecond;
	WORD wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);

struct TIME_ZONE_INFORMATION {
	LONG Bias; // minutes: UTC = local time + bias
	WCHAR StandardName[32];
	SYSTEMTIME StandardDate;
	LONG StandardBias;
	WCHAR DaylightName[32];
	SYSTEMTIME DaylightDate;
	LONG DaylightBias;
};
static_assert(sizeof(TIME_ZONE_INFORMATION) == 172);
#define TIME_ZONE_ID_UNKNOWN 0u
#define TIME_ZONE_ID_STANDARD 1u
#define TIME_ZONE_ID_DAYLIGHT 2u
#define TIME_ZONE_ID_INVALID 0xFFFFFFFFu

void GetSystemTime(SYSTEMTIME *r_time);
void GetLocalTime(SYSTEMTIME *r_time);
// From the C library's zone (TZ): the current standard and daylight offsets.
DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION *r_info);
BOOL SystemTimeToFileTime(const SYSTEMTIME *p_time, FILETIME *r_file_time);
void GetSystemTimeAsFileTime(FILETIME *r_file_time);
