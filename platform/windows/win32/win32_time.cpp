#include "platform/windows/win32/win32_time.h"
#include "platform/windows/win32/win32_internal.h"

#include <cstring>
#include <ctime>

using namespace win32;

namespace {

void to_systemtime(const tm &p_parts, long p_milliseconds, SYSTEMTIME *r_time) {
	r_time->wYear = WORD(p_parts.tm_year + 1900);
	r_time->wMonth = WORD(p_parts.tm_mon + 1);
	r_time->wDayOfWeek = WORD(p_parts.tm_wday);
	r_time->wDay = WORD(p_parts.tm_mday);
	r_time->wHour = WORD(p_parts.tm_hour);
	r_time->wMinute = WORD(p_parts.tm_min);
	r_time->wSecond = WORD(p_parts.tm_sec);
	r_time->wMilliseconds = WORD(p_milliseconds);
}

void copy_name(WCHAR (&r_name)[32], const char *p_name) {
	const std::u16string name = utf8_to_utf16(p_name ? p_name : "");
	const size_t n = name.size() < 31 ? name.size() : 31;
	memset(r_name, 0, sizeof(r_name));
	memcpy(r_name, name.data(), n * sizeof(WCHAR));
}

} // namespace

BOOL QueryPerformanceCounter(LARGE_INTEGER *r_count) {
	timespec now;
	clock_gettime(CLOCK_MONOTONIC, &now);
	r_count->QuadPart = LONGLONG(now.tv_sec) * 10000000 + now.tv_nsec / 100;
	return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER *r_frequency) {
	r_frequency->QuadPart = 10000000;
	return TRUE;
}

void Sleep(DWORD p_milliseconds) {
	timespec delay = {time_t(p_milliseconds / 1000), long(p_milliseconds % 1000) * 1000000};
	while (nanosleep(&delay, &delay) != 0) {
	}
}

MMRESULT timeGetDevCaps(TIMECAPS *r_caps, UINT p_size) {
	if (r_caps == nullptr || p_size < sizeof(TIMECAPS)) {
		return TIMERR_NOCANDO;
	}
	r_caps->wPeriodMin = 1; // milliseconds
	r_caps->wPeriodMax = 1000000;
	return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT p_period) {
	return p_period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

MMRESULT timeEndPeriod(UINT p_period) {
	return p_period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR;
}

void GetSystemTime(SYSTEMTIME *r_time) {
	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	tm parts = {};
	gmtime_r(&now.tv_sec, &parts);
	to_systemtime(parts, now.tv_nsec / 1000000, r_time);
}

void GetLocalTime(SYSTEMTIME *r_time) {
	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	tm parts = {};
	localtime_r(&now.tv_sec, &parts);
	to_systemtime(parts, now.tv_nsec / 1000000, r_time);
}

DWORD GetTimeZoneInformation(TIME_ZONE_INFORMATION *r_info) {
	if (r_info == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return TIME_ZONE_ID_INVALID;
	}
	memset(r_info, 0, sizeof(*r_info));
	tzset();
	const time_t now = time(nullptr);
	tm parts = {};
	localtime_r(&now, &parts);
	// Offsets of standard and daylight time, found by sampling the year's
	// January and July (the southern hemisphere has its summer in January).
	tm year_start = parts;
	year_start.tm_mon = 0;
	year_start.tm_mday = 15;
	year_start.tm_isdst = -1;
	tm year_middle = year_start;
	year_middle.tm_mon = 6;
	const time_t january = mktime(&year_start);
	const time_t july = mktime(&year_middle);
	tm jan_parts = {}, jul_parts = {};
	localtime_r(&january, &jan_parts);
	localtime_r(&july, &jul_parts);
	long standard_offset = parts.tm_gmtoff;
	long daylight_offset = parts.tm_gmtoff;
	const char *standard_name = parts.tm_zone;
	const char *daylight_name = parts.tm_zone;
	if (jan_parts.tm_isdst > 0 || jul_parts.tm_isdst > 0) {
		const tm &standard = jan_parts.tm_isdst > 0 ? jul_parts : jan_parts;
		const tm &daylight = jan_parts.tm_isdst > 0 ? jan_parts : jul_parts;
		standard_offset = standard.tm_gmtoff;
		daylight_offset = daylight.tm_gmtoff;
		standard_name = tzname[0];
		daylight_name = tzname[1];
	}
	r_info->Bias = LONG(-standard_offset / 60);
	r_info->StandardBias = 0;
	r_info->DaylightBias = LONG(-(daylight_offset - standard_offset) / 60);
	copy_name(r_info->StandardName, standard_name);
	copy_name(r_info->DaylightName, daylight_name);
	if (jan_parts.tm_isdst <= 0 && jul_parts.tm_isdst <= 0) {
		return TIME_ZONE_ID_UNKNOWN;
	}
	return parts.tm_isdst > 0 ? TIME_ZONE_ID_DAYLIGHT : TIME_ZONE_ID_STANDARD;
}

BOOL SystemTimeToFileTime(const SYSTEMTIME *p_time, FILETIME *r_file_time) {
	if (p_time == nullptr || r_file_time == nullptr || p_time->wMonth < 1 || p_time->wMonth > 12) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	tm parts = {};
	parts.tm_year = p_time->wYear - 1900;
	parts.tm_mon = p_time->wMonth - 1;
	parts.tm_mday = p_time->wDay;
	parts.tm_hour = p_time->wHour;
	parts.tm_min = p_time->wMinute;
	parts.tm_sec = p_time->wSecond;
	const time_t seconds = timegm(&parts);
	const uint64_t value = filetime_from_unix(seconds, int64_t(p_time->wMilliseconds) * 1000000);
	r_file_time->dwLowDateTime = DWORD(value);
	r_file_time->dwHighDateTime = DWORD(value >> 32);
	return TRUE;
}

void GetSystemTimeAsFileTime(FILETIME *r_file_time) {
	timespec now;
	clock_gettime(CLOCK_REALTIME, &now);
	const uint64_t value = filetime_from_unix(now.tv_sec, now.tv_nsec);
	r_file_time->dwLowDateTime = DWORD(value);
	r_file_time->dwHighDateTime = DWORD(value >> 32);
}
