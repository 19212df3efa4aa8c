#include "core/os/time.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

struct CalendarMoment {
	int64_t unix_time;
	int64_t year;
	int month;
	int day;
	int weekday;
	int hour;
	int minute;
	int second;
};

const CalendarMoment calendar_moments[] = {
    {0, 1970, 1, 1, 4, 0, 0, 0},
    {-1, 1969, 12, 31, 3, 23, 59, 59},
    {-86400, 1969, 12, 31, 3, 0, 0, 0},
    {-86401, 1969, 12, 30, 2, 23, 59, 59},
    {951782400, 2000, 2, 29, 2, 0, 0, 0},
    {951868800, 2000, 3, 1, 3, 0, 0, 0},
    {-2203977600, 1900, 2, 28, 3, 0, 0, 0},
    {-2203891200, 1900, 3, 1, 4, 0, 0, 0},
    {1709622489, 2024, 3, 5, 2, 7, 8, 9},
    {-62167219200, 0, 1, 1, 6, 0, 0, 0},
    {-62167219200 - 86400, -1, 12, 31, 5, 0, 0, 0},
    {-62293449600, -4, 1, 1, 1, 0, 0, 0},
    {-62288352000, -4, 2, 29, 4, 0, 0, 0}, // -4 is a leap year
    {-74790000000, -400, 1, 1, 6, 0, 0, 0},
    {253402300799, 9999, 12, 31, 5, 23, 59, 59},
    // Beyond 2^53 seconds the day and the time of day still agree.
    {(int64_t(1) << 53) + 1, 285428751, 11, 12, 1, 7, 36, 33},
    {INT64_MAX, 292277026596, 12, 4, 0, 15, 30, 7},
    {INT64_MIN, -292277022657, 1, 27, 0, 8, 29, 52},
};

TEST(TimeCalendarTest, SplitsUnixTimesIntoCalendarFields) {
	for (const CalendarMoment &m : calendar_moments) {
		int64_t day_number = 0;
		int64_t clock = 0;
		TimeCalendar::split_unix_time(m.unix_time, day_number, clock);
		int64_t year = 0;
		int month = 0;
		int day = 0;
		TimeCalendar::date_from_day_number(day_number, year, month, day);
		EXPECT_EQ(year, m.year) << m.unix_time;
		EXPECT_EQ(month, m.month) << m.unix_time;
		EXPECT_EQ(day, m.day) << m.unix_time;
		EXPECT_EQ(TimeCalendar::weekday_from_day_number(day_number), m.weekday) << m.unix_time;
		EXPECT_EQ(clock, m.hour * 3600 + m.minute * 60 + m.second) << m.unix_time;

		int64_t back = 0;
		ASSERT_TRUE(TimeCalendar::unix_time_from_date_time(m.year, m.month, m.day, m.hour, m.minute, m.second, back)) << m.unix_time;
		EXPECT_EQ(back, m.unix_time);
	}
}

// The closed forms against a walk that steps one day at a time from
// 0000-01-01 in both directions.
TEST(TimeCalendarTest, ClosedFormsAgreeWithDayByDayWalk) {
	constexpr int64_t SPAN = 400000; // about 1100 years each way
	const int64_t origin = -TimeCalendar::DAYS_FROM_YEAR_0_TO_1970;
	for (int direction : {1, -1}) {
		int64_t year = 0;
		int month = 1;
		int day = 1;
		int mismatches = 0;
		for (int64_t step = 0; step < SPAN && mismatches < 5; step++) {
			const int64_t n = origin + direction * step;
			int64_t y = 0;
			int mo = 0;
			int d = 0;
			TimeCalendar::date_from_day_number(n, y, mo, d);
			int64_t unix_time = 0;
			const bool fits = TimeCalendar::unix_time_from_date_time(year, month, day, 0, 0, 0, unix_time);
			if (y != year || mo != month || d != day || !fits || unix_time != n * 86400) {
				ADD_FAILURE() << "day " << n << ": got " << y << "-" << mo << "-" << d << ", walked " << year << "-" << month << "-" << day;
				mismatches++;
			}
			if (direction > 0) {
				if (++day > TimeCalendar::days_in_month(year, month)) {
					day = 1;
					if (++month > 12) {
						month = 1;
						year++;
					}
				}
			} else if (--day < 1) {
				if (--month < 1) {
					month = 12;
					year--;
				}
				day = TimeCalendar::days_in_month(year, month);
			}
		}
	}
}

// Far from the walk: every day number that a Unix time can give maps to a
// real date that maps back to the same midnight.
TEST(TimeCalendarTest, FarDayNumbersRoundTrip) {
	const int64_t max_day = TimeCalendar::floor_div(INT64_MAX, 86400);
	const int64_t min_day = TimeCalendar::floor_div(INT64_MIN, 86400) + 1; // first whole midnight
	uint64_t state = 0x9E3779B97F4A7C15ull;
	for (int i = 0; i < 20000; i++) {
		state = state * 6364136223846793005ull + 1442695040888963407ull;
		const int64_t n = min_day + int64_t(state % uint64_t(max_day - min_day + 1));
		int64_t year = 0;
		int month = 0;
		int day = 0;
		TimeCalendar::date_from_day_number(n, year, month, day);
		ASSERT_TRUE(month >= 1 && month <= 12) << n;
		ASSERT_TRUE(day >= 1 && day <= TimeCalendar::days_in_month(year, month)) << n;
		int64_t unix_time = 0;
		ASSERT_TRUE(TimeCalendar::unix_time_from_date_time(year, month, day, 0, 0, 0, unix_time)) << n;
		ASSERT_EQ(unix_time, n * 86400) << n;
	}
}

TEST(TimeCalendarTest, LeapYearsAndYearStarts) {
	struct Case {
		int64_t year;
		bool leap;
		int64_t start; // days from 0000-01-01
	} cases[] = {
	    {0, true, 0},
	    {1, false, 366},
	    {4, true, 366 + 3 * 365},
	    {-1, false, -365},
	    {-4, true, -1461},
	    {-100, false, -36524},
	    {-400, true, -146097},
	    {1900, false, 693961},
	    {1970, false, 719528},
	    {2000, true, 730485},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(TimeCalendar::is_leap_year(c.year), c.leap) << c.year;
		EXPECT_EQ(TimeCalendar::year_start(c.year), c.start) << c.year;
		EXPECT_EQ(TimeCalendar::year_start(c.year + 1) - c.start, c.leap ? 366 : 365) << c.year;
	}
	EXPECT_EQ(TimeCalendar::days_in_month(2024, 2), 29);
	EXPECT_EQ(TimeCalendar::days_in_month(2023, 2), 28);
	EXPECT_EQ(TimeCalendar::days_before_month(2024, 3), 60);
	EXPECT_EQ(TimeCalendar::days_before_month(2023, 1), 0);
	EXPECT_EQ(TimeCalendar::days_before_month(2023, -5), 0);
}

TEST(TimeCalendarTest, FloorDivisionAtTheEndsOfTheRange) {
	EXPECT_EQ(TimeCalendar::floor_div(-1, 86400), -1);
	EXPECT_EQ(TimeCalendar::floor_mod(-1, 86400), 86399);
	EXPECT_EQ(TimeCalendar::floor_div(-86400, 86400), -1);
	EXPECT_EQ(TimeCalendar::floor_mod(-86400, 86400), 0);
	EXPECT_EQ(TimeCalendar::floor_div(INT64_MIN, 86400), -106751991167301);
	EXPECT_EQ(TimeCalendar::floor_mod(INT64_MIN, 86400), 30592);
	EXPECT_EQ(TimeCalendar::floor_mod(INT64_MAX, 86400), 55807);
}

TEST(TimeCalendarTest, MomentsOutsideTheUnixRangeAreRefused) {
	int64_t unix_time = 12345;
	// The last second that fits, and the one after it.
	EXPECT_TRUE(TimeCalendar::unix_time_from_date_time(292277026596, 12, 4, 15, 30, 7, unix_time));
	EXPECT_EQ(unix_time, INT64_MAX);
	EXPECT_FALSE(TimeCalendar::unix_time_from_date_time(292277026596, 12, 4, 15, 30, 8, unix_time));
	EXPECT_TRUE(TimeCalendar::unix_time_from_date_time(-292277022657, 1, 27, 8, 29, 52, unix_time));
	EXPECT_EQ(unix_time, INT64_MIN);
	EXPECT_FALSE(TimeCalendar::unix_time_from_date_time(-292277022657, 1, 27, 8, 29, 51, unix_time));
	EXPECT_FALSE(TimeCalendar::unix_time_from_date_time(292277026597, 1, 1, 0, 0, 0, unix_time));
	EXPECT_FALSE(TimeCalendar::unix_time_from_date_time(INT64_MAX, 1, 1, 0, 0, 0, unix_time));
	EXPECT_FALSE(TimeCalendar::unix_time_from_date_time(INT64_MIN, 1, 1, 0, 0, 0, unix_time));
	EXPECT_EQ(unix_time, INT64_MIN); // untouched by the refusals
}

TEST(TimeCalendarTest, TextForms) {
	EXPECT_EQ(TimeCalendar::format_datetime(1970, 1, 1, 0, 0, 0, false), String("1970-01-01T00:00:00"));
	EXPECT_EQ(TimeCalendar::format_datetime(1970, 1, 1, 0, 0, 0, true), String("1970-01-01 00:00:00"));
	EXPECT_EQ(TimeCalendar::format_date(-44, 3, 15), String("-044-03-15"));
	EXPECT_EQ(TimeCalendar::format_date(5, 12, 31), String("0005-12-31"));
	EXPECT_EQ(TimeCalendar::format_date(0, 1, 1), String("0000-01-01"));
	EXPECT_EQ(TimeCalendar::format_date(-1, 12, 31), String("-001-12-31"));
	EXPECT_EQ(TimeCalendar::format_date(12345, 6, 7), String("12345-06-07"));
	EXPECT_EQ(TimeCalendar::format_date(INT64_MIN, 1, 1), String("-9223372036854775808-01-01"));
	EXPECT_EQ(TimeCalendar::format_time(7, 8, 9), String("07:08:09"));
	EXPECT_EQ(TimeCalendar::format_time(123, 0, -5), String("123:00:-5"));

	struct Offset {
		int64_t minutes;
		const char *text;
	} offsets[] = {
	    {330, "+05:30"},
	    {-480, "-08:00"},
	    {0, "+00:00"},
	    {-90, "-01:30"},
	    {6000, "+100:00"},
	    {INT64_MIN, "-153722867280912930:08"},
	    {INT64_MAX, "+153722867280912930:07"},
	};
	for (const Offset &o : offsets) {
		EXPECT_EQ(TimeCalendar::format_offset(o.minutes), String(o.text)) << o.minutes;
	}
}

} // namespace
