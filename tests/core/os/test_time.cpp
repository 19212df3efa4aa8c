#include "core/os/time.h"

#include "tests/core/os/test_os_fixture.h"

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

// ---------------------------------------------------------------------------
// Time, the script-facing object.

namespace {

// A clock that stands still at a chosen moment.
class FixedClockOS : public TestOS {
public:
	DateTime utc;
	DateTime local;
	TimeZoneInfo zone;
	double unix_time = 0.0;
	mutable int datetime_reads = 0;

	DateTime get_datetime(bool p_utc) const override {
		datetime_reads++;
		return p_utc ? utc : local;
	}
	TimeZoneInfo get_time_zone_info() const override { return zone; }
	double get_unix_time() const override { return unix_time; }
};

// "key=value" for each entry in insertion order, with the value's type.
std::vector<std::string> entries(const Dictionary &p_dict) {
	std::vector<std::string> out;
	for (const KeyValue<Variant, Variant> &kv : p_dict) {
		const char *type = kv.value.get_type() == Variant::BOOL ? "b" : kv.value.get_type() == Variant::INT ? ""
		                                                                                                    : "?";
		out.push_back(String(kv.key).utf8().get_data() + std::string("=") + String(kv.value).utf8().get_data() + type);
	}
	return out;
}

typedef std::vector<std::string> Entries;

class TimeTest : public ::testing::Test {
protected:
	Time *time = nullptr;

	void SetUp() override { time = memnew(Time); }
	void TearDown() override { memdelete(time); }
};

TEST_F(TimeTest, DictionariesFromUnixTime) {
	EXPECT_EQ(entries(time->get_datetime_dict_from_unix_time(0)), (Entries{"year=1970", "month=1", "day=1", "weekday=4", "hour=0", "minute=0", "second=0"}));
	EXPECT_EQ(entries(time->get_datetime_dict_from_unix_time(-1)), (Entries{"year=1969", "month=12", "day=31", "weekday=3", "hour=23", "minute=59", "second=59"}));
	EXPECT_EQ(entries(time->get_date_dict_from_unix_time(-62167219200)), (Entries{"year=0", "month=1", "day=1", "weekday=6"}));
	EXPECT_EQ(entries(time->get_time_dict_from_unix_time(1709622489)), (Entries{"hour=7", "minute=8", "second=9"}));
	EXPECT_EQ(entries(time->get_datetime_dict_from_unix_time(INT64_MIN)), (Entries{"year=-292277022657", "month=1", "day=27", "weekday=0", "hour=8", "minute=29", "second=52"}));
}

TEST_F(TimeTest, TextFromUnixTime) {
	EXPECT_EQ(time->get_datetime_string_from_unix_time(0), String("1970-01-01T00:00:00"));
	EXPECT_EQ(time->get_datetime_string_from_unix_time(0, true), String("1970-01-01 00:00:00"));
	EXPECT_EQ(time->get_date_string_from_unix_time(0), String("1970-01-01"));
	EXPECT_EQ(time->get_time_string_from_unix_time(0), String("00:00:00"));
	EXPECT_EQ(time->get_datetime_string_from_unix_time(-62167219200 - 86400), String("-001-12-31T00:00:00"));
	EXPECT_EQ(time->get_offset_string_from_offset_minutes(-90), String("-01:30"));
}

TEST_F(TimeTest, UnixTimeSurvivesTheDictionaryRoundTrip) {
	const int64_t samples[] = {0, -1, 86399, -86401, 951782400, -62167219200, (int64_t(1) << 53) - 1, -(int64_t(1) << 53) + 1, (int64_t(1) << 53) + 1, INT64_MAX, INT64_MIN};
	for (int64_t t : samples) {
		ErrorCapture capture;
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(time->get_datetime_dict_from_unix_time(t)), t);
		EXPECT_EQ(capture.count(), 0u) << t;
	}
}

struct ParseCase {
	const char *text;
	Entries fields; // without "weekday"; empty when parsing fails
	int weekday;
	int64_t unix_time; // -1: does not parse, 0: fails validation
};

const ParseCase parse_cases[] = {
    {"2024-03-05T07:08:09", {"year=2024", "month=3", "day=5", "hour=7", "minute=8", "second=9"}, 2, 1709622489},
    {"2024-03-05 07:08:09", {"year=2024", "month=3", "day=5", "hour=7", "minute=8", "second=9"}, 2, 1709622489},
    {"2024-03-05", {"year=2024", "month=3", "day=5", "hour=0", "minute=0", "second=0"}, 2, 1709596800},
    {"07:08:09", {"year=1970", "month=1", "day=1", "hour=7", "minute=8", "second=9"}, 4, 25689},
    // Whatever follows the seconds' digits is ignored: zone, fraction, offset.
    {"2024-03-05T07:08:09Z", {"year=2024", "month=3", "day=5", "hour=7", "minute=8", "second=9"}, 2, 1709622489},
    {"2024-03-05T07:08:09.250", {"year=2024", "month=3", "day=5", "hour=7", "minute=8", "second=9"}, 2, 1709622489},
    {"2024-03-05T07:08:09+02:00", {"year=2024", "month=3", "day=5", "hour=7", "minute=8", "second=9"}, 2, 1709622489},
    {"-0044-03-15", {"year=-44", "month=3", "day=15", "hour=0", "minute=0", "second=0"}, 4, -63549360000},
    {"2024--03--05", {"year=2024", "month=3", "day=5", "hour=0", "minute=0", "second=0"}, 2, 1709596800},
    {"2024-03-05t07:08:09", {"year=2024", "month=3", "day=5", "hour=0", "minute=0", "second=0"}, 2, 1709596800},
    {"", {"year=1970", "month=1", "day=1", "hour=0", "minute=0", "second=0"}, 4, 0},
    {"2024", {"year=1970", "month=1", "day=1", "hour=0", "minute=0", "second=0"}, 4, 0},
    {"T10:00:00", {"year=1970", "month=1", "day=1", "hour=10", "minute=0", "second=0"}, 4, 36000},
    {"2024-13-45T25:61:61", {"year=2024", "month=13", "day=45", "hour=25", "minute=61", "second=61"}, 5, 0}, // weekday of 2025-02-14
    {"2024--1-05", {"year=2024", "month=1", "day=5", "hour=0", "minute=0", "second=0"}, 5, 1704412800},      // "-" only separates
    {"2024-300-05", {"year=2024", "month=44", "day=5", "hour=0", "minute=0", "second=0"}, 6, 0},             // low 8 bits; weekday of 2048-12-05
    {"2024-03", {}, 0, -1},
    {"2024-03-05T07:08", {}, 0, -1},
    {"2024-03-05T", {}, 0, -1},
    {"10:00:00-05:00", {}, 0, -1},
};

TEST_F(TimeTest, ParsesIsoText) {
	for (const ParseCase &c : parse_cases) {
		ErrorCapture capture;
		const Dictionary plain = time->get_datetime_dict_from_datetime_string(c.text, false);
		const Dictionary with_weekday = time->get_datetime_dict_from_datetime_string(c.text, true);
		EXPECT_EQ(entries(plain), c.fields) << c.text;
		Entries expected_with_weekday = c.fields;
		if (!c.fields.empty()) {
			expected_with_weekday.insert(expected_with_weekday.begin() + 3, "weekday=" + std::to_string(c.weekday));
		}
		EXPECT_EQ(entries(with_weekday), expected_with_weekday) << c.text;
		EXPECT_EQ(capture.count(), c.fields.empty() ? 2u : 0u) << c.text;
		EXPECT_EQ(time->get_unix_time_from_datetime_string(c.text), c.unix_time) << c.text;
	}
}

TEST_F(TimeTest, ParseFailuresNameTheFailingPart) {
	struct Case {
		const char *text;
		const char *dict_error;
		const char *unix_error;
		const char *message;
	} cases[] = {
	    {"2024-03", "Condition \"array.size() < 3\" is true. Returning: Dictionary()", "Condition \"array.size() < 3\" is true. Returning: -1", "Invalid ISO 8601 date string."},
	    {"10:00:00-05:00", "Condition \"array.size() < 3\" is true. Returning: Dictionary()", "Condition \"array.size() < 3\" is true. Returning: -1", "Invalid ISO 8601 date string."},
	    {"2024-03-05T07:08", "Condition \"array.size() < 3\" is true. Returning: Dictionary()", "Condition \"array.size() < 3\" is true. Returning: -1", "Invalid ISO 8601 time string."},
	    {"2024-03-05T", "Condition \"array.size() < 3\" is true. Returning: Dictionary()", "Condition \"array.size() < 3\" is true. Returning: -1", "Invalid ISO 8601 time string."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		EXPECT_TRUE(time->get_datetime_dict_from_datetime_string(c.text, true).is_empty());
		EXPECT_EQ(time->get_unix_time_from_datetime_string(c.text), -1);
		ASSERT_EQ(capture.count(), 2u) << c.text;
		EXPECT_EQ(capture.reports[0].function, "get_datetime_dict_from_datetime_string");
		EXPECT_EQ(capture.reports[0].error, c.dict_error);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_EQ(capture.reports[0].file, "core/os/time.cpp");
		EXPECT_EQ(capture.reports[1].function, "get_unix_time_from_datetime_string");
		EXPECT_EQ(capture.reports[1].error, c.unix_error);
		EXPECT_EQ(capture.reports[1].message, c.message);
	}
}

TEST_F(TimeTest, WeekdayOfMonthsPastDecemberRunsIntoTheNextYears) {
	// Month 13 of 2023 is January 2024; month 25 of 2022 too.
	const int64_t january_2024 = time->get_datetime_dict_from_datetime_string("2024-01-10", true)["weekday"];
	EXPECT_EQ(int64_t(time->get_datetime_dict_from_datetime_string("2023-13-10", true)["weekday"]), january_2024);
	EXPECT_EQ(int64_t(time->get_datetime_dict_from_datetime_string("2022-25-10", true)["weekday"]), january_2024);
	// Days past the end of a month run on the same way.
	EXPECT_EQ(int64_t(time->get_datetime_dict_from_datetime_string("2023-12-41", true)["weekday"]), january_2024);
}

Dictionary datetime_dict(std::initializer_list<std::pair<const char *, Variant>> p_entries) {
	Dictionary dict;
	for (const auto &entry : p_entries) {
		dict[entry.first] = entry.second;
	}
	return dict;
}

TEST_F(TimeTest, DictionariesToTextAndUnixTime) {
	ErrorCapture capture;
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(datetime_dict({{"year", 2024}}), false), String("2024-01-01T00:00:00"));
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(datetime_dict({{"weekday", 3}, {"dst", true}}), true), String("1970-01-01 00:00:00"));
	// Values convert as Variants do: floats truncate, text parses, bools are 0 or 1.
	const Dictionary mixed = datetime_dict({{"year", "2000"}, {"month", 2.9}, {"day", 29}, {"hour", true}, {"minute", -0.5}});
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(mixed, false), String("2000-02-29T01:00:00"));
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(mixed), 951786000);
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(datetime_dict({{"year", -4}, {"month", 2}, {"day", 29}})), -62288352000);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(TimeTest, EmptyDictionariesAreRefused) {
	ErrorCapture capture;
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(Dictionary(), false), String());
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(Dictionary()), 0);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_datetime.is_empty()\" is true. Returning: \"\"");
	EXPECT_EQ(capture.reports[0].message, "Invalid datetime Dictionary: Dictionary is empty.");
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_datetime.is_empty()\" is true. Returning: 0");
	EXPECT_EQ(capture.reports[1].message, "Invalid datetime Dictionary: Dictionary is empty");
}

TEST_F(TimeTest, ValidationReportsTheFirstFailedCheck) {
	struct Case {
		std::initializer_list<std::pair<const char *, Variant>> fields;
		const char *check;
		const char *message;
	} cases[] = {
	    {{{"month", 0}, {"hour", 99}}, "month == 0", "Invalid month value of: 0, months are 1-indexed and cannot be 0. See the Time.Month enum for valid values."},
	    {{{"month", -3}}, "month < 0", "Invalid month value of: -3."},
	    {{{"month", 13}}, "month > 12", "Invalid month value of: 13. See the Time.Month enum for valid values."},
	    {{{"hour", 24}, {"minute", -1}}, "hour > 23", "Invalid hour value of: 24."},
	    {{{"hour", -1}}, "hour < 0", "Invalid hour value of: -1."},
	    {{{"minute", 60}}, "minute > 59", "Invalid minute value of: 60."},
	    {{{"minute", -1}}, "minute < 0", "Invalid minute value of: -1."},
	    {{{"second", 60}}, "second > 59", "Invalid second value of: 60 (leap seconds are not supported)."},
	    {{{"second", -1}, {"day", 0}}, "second < 0", "Invalid second value of: -1."},
	    {{{"day", 0}}, "day == 0", "Invalid day value of: 0, days are 1-indexed and cannot be 0."},
	    {{{"day", -2}}, "day < 0", "Invalid day value of: -2."},
	    {{{"year", 2023}, {"month", 2}, {"day", 29}}, "day > days_in_this_month", "Invalid day value of: 29 which is larger than the maximum for this month, 28."},
	    {{{"month", 4}, {"day", 31}}, "day > days_in_this_month", "Invalid day value of: 31 which is larger than the maximum for this month, 30."},
	};
	for (const Case &c : cases) {
		const Dictionary dict = datetime_dict(c.fields);
		ErrorCapture capture;
		EXPECT_EQ(time->get_datetime_string_from_datetime_dict(dict, false), String()) << c.check;
		EXPECT_EQ(time->get_unix_time_from_datetime_dict(dict), 0) << c.check;
		ASSERT_EQ(capture.count(), 2u) << c.check;
		EXPECT_EQ(capture.reports[0].error, std::string("Condition \"") + c.check + "\" is true. Returning: \"\"");
		EXPECT_EQ(capture.reports[0].function, "get_datetime_string_from_datetime_dict");
		EXPECT_EQ(capture.reports[1].error, std::string("Condition \"") + c.check + "\" is true. Returning: 0");
		EXPECT_EQ(capture.reports[1].function, "get_unix_time_from_datetime_dict");
		for (const ErrorReport &report : capture.reports) {
			EXPECT_EQ(report.message, c.message);
			EXPECT_EQ(report.type, ERR_HANDLER_ERROR);
		}
	}

	// The parsed text goes through the same checks.
	ErrorCapture capture;
	EXPECT_EQ(time->get_unix_time_from_datetime_string("2024-13-45T25:61:61"), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"month > 12\" is true. Returning: 0");
	EXPECT_EQ(capture.reports[0].message, "Invalid month value of: 13. See the Time.Month enum for valid values.");
}

TEST_F(TimeTest, YearsBeyondTheUnixRangeAreRefused) {
	const Dictionary far = datetime_dict({{"year", int64_t(1) << 50}});
	ErrorCapture capture;
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(far), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"year_out_of_range\" is true. Returning: 0");
	EXPECT_EQ(capture.reports[0].message, "Invalid year value of: 1125899906842624, the date lies outside the range of a Unix time.");
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(datetime_dict({{"year", INT64_MIN}, {"month", 3}, {"day", 1}})), 0);
	EXPECT_EQ(capture.count(), 2u);
	// The text form needs no arithmetic on the year.
	EXPECT_EQ(time->get_datetime_string_from_datetime_dict(far, false), String("1125899906842624-01-01T00:00:00"));
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(TimeTest, SystemClockFieldsComeFromOneReading) {
	FixedClockOS os;
	os.utc = {2024, 3, 5, 2, 7, 8, 9, false};
	os.local = {2024, 3, 5, 2, 9, 8, 9, true};
	os.zone.bias = 60;
	os.zone.name = "Central European Time";
	os.unix_time = 1709622489.75;

	EXPECT_EQ(entries(time->get_datetime_dict_from_system()), (Entries{"year=2024", "month=3", "day=5", "weekday=2", "hour=9", "minute=8", "second=9", "dst=trueb"}));
	EXPECT_EQ(entries(time->get_datetime_dict_from_system(true)), (Entries{"year=2024", "month=3", "day=5", "weekday=2", "hour=7", "minute=8", "second=9", "dst=falseb"}));
	EXPECT_EQ(entries(time->get_date_dict_from_system()), (Entries{"year=2024", "month=3", "day=5", "weekday=2"}));
	EXPECT_EQ(entries(time->get_time_dict_from_system(true)), (Entries{"hour=7", "minute=8", "second=9"}));
	EXPECT_EQ(time->get_datetime_string_from_system(), String("2024-03-05T09:08:09"));
	EXPECT_EQ(time->get_datetime_string_from_system(true, true), String("2024-03-05 07:08:09"));
	EXPECT_EQ(time->get_date_string_from_system(), String("2024-03-05"));
	EXPECT_EQ(time->get_time_string_from_system(true), String("07:08:09"));
	EXPECT_EQ(os.datetime_reads, 8);

	const Dictionary zone = time->get_time_zone_from_system();
	ASSERT_EQ(zone.size(), 2);
	EXPECT_EQ(String(zone.get_value_at_index(0)), String("60"));
	EXPECT_EQ(int64_t(zone["bias"]), 60);
	EXPECT_EQ(String(zone["name"]), String("Central European Time"));
	EXPECT_EQ(String((*zone.begin()).key), String("bias"));

	EXPECT_EQ(time->get_unix_time_from_system(), 1709622489.75);
	// The UTC clock reading and the Unix time describe the same second.
	EXPECT_EQ(time->get_unix_time_from_datetime_dict(time->get_datetime_dict_from_system(true)), int64_t(time->get_unix_time_from_system()));
}

TEST_F(TimeTest, TickCounters) {
	TestOS os;
	os.take_clock(1999);
	EXPECT_EQ(time->get_ticks_usec(), 1999u);
	EXPECT_EQ(time->get_ticks_msec(), 1u);
	os.take_clock(uint64_t(1) << 60);
	EXPECT_EQ(time->get_ticks_msec(), (uint64_t(1) << 60) / 1000);

	os.clock_controlled = false;
	uint64_t previous = time->get_ticks_usec();
	for (int i = 0; i < 1000; i++) {
		const uint64_t now = time->get_ticks_usec();
		ASSERT_GE(now, previous);
		previous = now;
	}
}

TEST_F(TimeTest, SingletonStaysWithTheFirstInstance) {
	EXPECT_EQ(Time::get_singleton(), time);
	ErrorCapture capture;
	Time *second = memnew(Time);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"singleton\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Singleton for Time already exists.");
	EXPECT_EQ(capture.reports[0].function, "Time");
	EXPECT_EQ(Time::get_singleton(), time);
	// The further instance answers like the first.
	EXPECT_EQ(second->get_date_string_from_unix_time(0), String("1970-01-01"));
	memdelete(second);
	EXPECT_EQ(Time::get_singleton(), time); // not cleared by the other instance

	memdelete(time);
	EXPECT_EQ(Time::get_singleton(), nullptr);
	time = memnew(Time);
	EXPECT_EQ(Time::get_singleton(), time);
}

} // namespace
