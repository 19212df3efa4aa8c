#pragma once

// Calendar arithmetic on the proleptic Gregorian calendar with astronomical
// year numbering (year 0 exists and is a leap year), days of exactly 86400
// seconds, and the text forms of dates and times. Pure functions: no clock,
// no time zone.

#include "core/object/object.h"
#include "core/string/ustring.h"
#include "core/variant/dictionary.h"

class TimeCalendar {
public:
	static constexpr int64_t SECONDS_PER_DAY = 86400;
	static constexpr int64_t DAYS_FROM_YEAR_0_TO_1970 = 719528;
	static constexpr int64_t DAYS_PER_400_YEARS = 146097;
	static constexpr int64_t SECONDS_FROM_YEAR_0_TO_1970 = DAYS_FROM_YEAR_0_TO_1970 * SECONDS_PER_DAY;
	static constexpr int WEEKDAY_OF_1970_01_01 = 4; // Thursday

	// Months are 1 to 12.
	static constexpr uint8_t MONTH_DAYS_TABLE[2][12] = {
	    {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
	    {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31},
	};

	static constexpr bool is_leap_year(int64_t p_year) {
		return p_year % 4 == 0 && (p_year % 100 != 0 || p_year % 400 == 0);
	}
	static constexpr int days_in_month(int64_t p_year, int p_month) {
		return MONTH_DAYS_TABLE[is_leap_year(p_year)][p_month - 1];
	}
	// Days of the months before p_month; 0 for months of 1 or less.
	static int days_before_month(int64_t p_year, int p_month);

	static constexpr int64_t floor_div(int64_t p_a, int64_t p_b) {
		const int64_t q = p_a / p_b;
		return (p_a % p_b != 0 && ((p_a < 0) != (p_b < 0))) ? q - 1 : q;
	}
	// Neither form overflows, also at the ends of the range.
	static constexpr int64_t floor_mod(int64_t p_a, int64_t p_b) {
		const int64_t r = p_a % p_b;
		return (r != 0 && ((r < 0) != (p_b < 0))) ? r + p_b : r;
	}

	// Leap years from year 0 up to, not including, p_year (negative before 0).
	static int64_t leap_years_before(int64_t p_year);
	// Days from 0000-01-01 to January 1 of p_year. |p_year| below 2^53.
	static int64_t year_start(int64_t p_year);

	// Days since 1970-01-01 and seconds since midnight (0 to 86399), by
	// integer floor division, exact for every Unix time.
	static void split_unix_time(int64_t p_unix_time, int64_t &r_day_number, int64_t &r_day_clock);
	// Constant time: a 400-year estimate with at most two corrections.
	// Exact for every day number a 64-bit Unix time can give.
	static void date_from_day_number(int64_t p_day_number, int64_t &r_year, int &r_month, int &r_day);
	// 0 is Sunday.
	static int weekday_from_day_number(int64_t p_day_number);

	// Unix time of a validated date and time of day (month 1 to 12, day
	// within the month, time within the day). False when the moment lies
	// outside the signed 64-bit range of seconds.
	static bool unix_time_from_date_time(int64_t p_year, int p_month, int p_day, int p_hour, int p_minute, int p_second, int64_t &r_unix_time);

	// "2024-03-05T07:08:09" (or with a space), "2024-03-05", "07:08:09";
	// fields below 10 (below 1000 for the year) get leading zeros.
	static String format_datetime(int64_t p_year, int64_t p_month, int64_t p_day, int64_t p_hour, int64_t p_minute, int64_t p_second, bool p_use_space);
	static String format_date(int64_t p_year, int64_t p_month, int64_t p_day);
	static String format_time(int64_t p_hour, int64_t p_minute, int64_t p_second);
	// "+05:30", "-08:00"; the hours are not limited to two digits.
	static String format_offset(int64_t p_offset_minutes);
};

// The engine's clock and calendar object for scripts: the calendar
// conversions above on Dictionaries and text, and the system's date, time,
// zone and tick counters. Holds no state; one instance is the singleton.
class Time : public Object {
	VNCLASS(Time, Object);

	static Time *singleton;

protected:
	static void _bind_methods();

public:
	enum Month : uint8_t {
		MONTH_JANUARY = 1,
		MONTH_FEBRUARY,
		MONTH_MARCH,
		MONTH_APRIL,
		MONTH_MAY,
		MONTH_JUNE,
		MONTH_JULY,
		MONTH_AUGUST,
		MONTH_SEPTEMBER,
		MONTH_OCTOBER,
		MONTH_NOVEMBER,
		MONTH_DECEMBER,
	};

	enum Weekday : uint8_t {
		WEEKDAY_SUNDAY,
		WEEKDAY_MONDAY,
		WEEKDAY_TUESDAY,
		WEEKDAY_WEDNESDAY,
		WEEKDAY_THURSDAY,
		WEEKDAY_FRIDAY,
		WEEKDAY_SATURDAY,
	};

	static Time *get_singleton() { return singleton; }

	// Unix times are whole seconds at offset zero; dates are proleptic
	// Gregorian with astronomical years.
	Dictionary get_datetime_dict_from_unix_time(int64_t p_unix_time) const;
	Dictionary get_date_dict_from_unix_time(int64_t p_unix_time) const;
	Dictionary get_time_dict_from_unix_time(int64_t p_unix_time) const;
	String get_datetime_string_from_unix_time(int64_t p_unix_time, bool p_use_space = false) const;
	String get_date_string_from_unix_time(int64_t p_unix_time) const;
	String get_time_string_from_unix_time(int64_t p_unix_time) const;
	// No validation: the values come back as parsed.
	Dictionary get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const;
	String get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const;
	int64_t get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const;
	// -1 for text that does not parse, 0 for values out of range.
	int64_t get_unix_time_from_datetime_string(const String &p_datetime) const;
	String get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const;

	// Each reads the OS clock once, so the fields belong to one moment.
	Dictionary get_datetime_dict_from_system(bool p_utc = false) const;
	Dictionary get_date_dict_from_system(bool p_utc = false) const;
	Dictionary get_time_dict_from_system(bool p_utc = false) const;
	String get_datetime_string_from_system(bool p_utc = false, bool p_use_space = false) const;
	String get_date_string_from_system(bool p_utc = false) const;
	String get_time_string_from_system(bool p_utc = false) const;
	Dictionary get_time_zone_from_system() const;
	double get_unix_time_from_system() const; // Seconds, with fraction.
	uint64_t get_ticks_msec() const;
	uint64_t get_ticks_usec() const;

	Time();
	virtual ~Time();
};
