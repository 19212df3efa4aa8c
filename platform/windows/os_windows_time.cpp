#include "platform/windows/os_windows.h"

#include "core/config/engine.h"

#include "platform/windows/win32/win32_time.h"

#include <thread>

uint64_t OS_Windows::get_ticks_usec() const {
	if (counter_frequency == 0) {
		return 0;
	}
	LARGE_INTEGER now;
	QueryPerformanceCounter(&now);
	const uint64_t elapsed = uint64_t(now.QuadPart - counter_at_start);
	const uint64_t frequency = uint64_t(counter_frequency);
	// Seconds and remainder apart, so elapsed * 1e6 never has to fit.
	return (elapsed / frequency) * 1000000 + ((elapsed % frequency) * 1000000) / frequency;
}

void OS_Windows::delay_usec(uint32_t p_usec) const {
	Sleep(p_usec < 1000 ? 1 : p_usec / 1000);
}

OS::DateTime OS_Windows::get_datetime(bool p_utc) const {
	SYSTEMTIME time;
	DateTime result;
	if (p_utc) {
		GetSystemTime(&time);
	} else {
		GetLocalTime(&time);
		TIME_ZONE_INFORMATION info;
		result.dst = GetTimeZoneInformation(&info) == TIME_ZONE_ID_DAYLIGHT;
	}
	result.year = time.wYear;
	result.month = time.wMonth;
	result.day = uint8_t(time.wDay);
	result.weekday = uint8_t(time.wDayOfWeek);
	result.hour = uint8_t(time.wHour);
	result.minute = uint8_t(time.wMinute);
	result.second = uint8_t(time.wSecond);
	return result;
}

OS::TimeZoneInfo OS_Windows::get_time_zone_info() const {
	TIME_ZONE_INFORMATION info;
	const bool daylight = GetTimeZoneInformation(&info) == TIME_ZONE_ID_DAYLIGHT;
	TimeZoneInfo result;
	result.name = String::utf16((const char16_t *)(daylight ? info.DaylightName : info.StandardName));
	result.bias = -(info.Bias + (daylight ? info.DaylightBias : info.StandardBias));
	return result;
}

double OS_Windows::get_unix_time() const {
	SYSTEMTIME time;
	GetSystemTime(&time);
	FILETIME file_time;
	SystemTimeToFileTime(&time, &file_time);
	const uint64_t value = (uint64_t(file_time.dwHighDateTime) << 32) | file_time.dwLowDateTime;
	return double(value - 116444736000000000ULL) / 10000000.0;
}

void OS_Windows::add_frame_delay(bool p_can_draw, bool p_wake_for_events) {
	if (p_wake_for_events) {
		if (get_frame_delay(p_can_draw) == 0) {
			return;
		}
		// The message wait of the Windows display server comes with it; until
		// then the precise path below paces the frame.
	}
	const Engine *engine = Engine::get_singleton();
	const uint32_t frame_delay = engine ? engine->get_frame_delay() : 0;
	if (frame_delay) {
		delay_usec(frame_delay * 1000);
	}
	uint64_t dynamic_delay = (p_can_draw && !is_in_low_processor_usage_mode()) ? 0 : uint64_t(int64_t(get_low_processor_usage_mode_sleep_usec()));
	const int max_fps = engine ? engine->get_max_fps() : 0;
	if (max_fps > 0) {
		dynamic_delay = MAX(dynamic_delay, uint64_t(1000000u / uint32_t(max_fps)));
	}
	if (dynamic_delay == 0) {
		return;
	}
	frame_target_usec += dynamic_delay;
	uint64_t now = get_ticks_usec();
	if (is_in_low_processor_usage_mode()) {
		if (frame_target_usec > now) {
			delay_usec(uint32_t(frame_target_usec - now));
		}
	} else {
		const uint64_t resolution = sleep_resolution_usec;
		if (frame_target_usec > now + resolution) {
			const uint64_t t = frame_target_usec - (now + resolution);
			const uint64_t whole_periods = t - (t % resolution);
			if (whole_periods) {
				delay_usec(uint32_t(whole_periods));
			}
		}
		while (get_ticks_usec() < frame_target_usec) {
			std::this_thread::yield();
		}
	}
	now = get_ticks_usec();
	frame_target_usec = MAX(frame_target_usec, now - dynamic_delay);
	frame_target_usec = MIN(frame_target_usec, now + dynamic_delay);
}
