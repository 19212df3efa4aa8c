#include "core/os/time.h"

#include "core/object/class_db.h"
#include "core/os/os.h"
#include "core/variant/variant.h"

int TimeCalendar::days_before_month(int64_t p_year, int p_month) {
	const uint8_t *lengths = MONTH_DAYS_TABLE[is_leap_year(p_year)];
	int days = 0;
	for (int i = 0; i < p_month - 1 && i < 12; i++) {
		days += lengths[i];
	}
	return days;
}

int64_t TimeCalendar::leap_years_before(int64_t p_year) {
	// Every division here is of a non-negative number.
	if (p_year >= 1) {
		const int64_t y = p_year - 1;
		return 1 + y / 4 - y / 100 + y / 400; // The 1 counts year 0.
	}
	const int64_t y = -p_year;
	return -(y / 4 - y / 100 + y / 400);
}

int64_t TimeCalendar::year_start(int64_t p_year) {
	return 365 * p_year + leap_years_before(p_year);
}

void TimeCalendar::split_unix_time(int64_t p_unix_time, int64_t &r_day_number, int64_t &r_day_clock) {
	// Integer floor division keeps the day and the time of day consistent
	// beyond 2^53, where a double quotient would round.
	r_day_number = floor_div(p_unix_time, SECONDS_PER_DAY);
	r_day_clock = floor_mod(p_unix_time, SECONDS_PER_DAY);
}

void TimeCalendar::date_from_day_number(int64_t p_day_number, int64_t &r_year, int &r_month, int &r_day) {
	const int64_t days = p_day_number + DAYS_FROM_YEAR_0_TO_1970; // Since 0000-01-01.
	int64_t year = (days * 400) / DAYS_PER_400_YEARS;
	if (days < -365) {
		year--; // The quotient was truncated toward zero.
	}
	if (year_start(year) > days) {
		year--;
	}
	if (year_start(year + 1) <= days) {
		year++;
	}

	int day_of_year = int(days - year_start(year));
	const uint8_t *lengths = MONTH_DAYS_TABLE[is_leap_year(year)];
	int month = 0;
	while (day_of_year >= lengths[month]) {
		day_of_year -= lengths[month];
		month++;
	}
	r_year = year;
	r_month = month + 1;
	r_day = day_of_year + 1;
}

int TimeCalendar::weekday_from_day_number(int64_t p_day_number) {
	return int(floor_mod(p_day_number + WEEKDAY_OF_1970_01_01, 7));
}

bool TimeCalendar::unix_time_from_date_time(int64_t p_year, int p_month, int p_day, int p_hour, int p_minute, int p_second, int64_t &r_unix_time) {
	// Years this far out lie beyond every Unix time; the bound keeps the day
	// count itself from overflowing.
	constexpr int64_t YEAR_LIMIT = int64_t(1) << 40;
	if (p_year > YEAR_LIMIT || p_year < -YEAR_LIMIT) {
		return false;
	}
	const int64_t day_number = year_start(p_year) + days_before_month(p_year, p_month) + p_day - 1 - DAYS_FROM_YEAR_0_TO_1970;
	const int64_t day_clock = int64_t(p_hour) * 3600 + p_minute * 60 + p_second;
	// Both ends are approached from the nearer midnight, so no product leaves
	// the range before the check.
	constexpr int64_t MAX_DAY = INT64_MAX / SECONDS_PER_DAY;
	constexpr int64_t MIN_DAY = INT64_MIN / SECONDS_PER_DAY; // Truncated: its midnight fits.
	if (day_number >= 0) {
		if (day_number > MAX_DAY || (day_number == MAX_DAY && day_clock > INT64_MAX - MAX_DAY * SECONDS_PER_DAY)) {
			return false;
		}
		r_unix_time = day_number * SECONDS_PER_DAY + day_clock;
		return true;
	}
	const int64_t next_day = day_number + 1;
	const int64_t before_next_midnight = day_clock - SECONDS_PER_DAY; // -86400 to -1
	if (next_day < MIN_DAY || (next_day == MIN_DAY && before_next_midnight < INT64_MIN - MIN_DAY * SECONDS_PER_DAY)) {
		return false;
	}
	r_unix_time = next_day * SECONDS_PER_DAY + before_next_midnight;
	return true;
}

// Decimal text padded with zeros to p_width characters, a minus sign
// counting as one of them, as "%0*d" writes it.
static String time_zero_padded(int64_t p_value, int p_width) {
	const String text = String::num_int64(p_value);
	const bool negative = p_value < 0;
	const int64_t digits = text.length() - (negative ? 1 : 0);
	const int64_t zeros = p_width - (negative ? 1 : 0) - digits;
	if (zeros <= 0) {
		return text;
	}
	String out = negative ? String("-") : String();
	for (int64_t i = 0; i < zeros; i++) {
		out += U'0';
	}
	out += negative ? text.substr(1) : text;
	return out;
}

String TimeCalendar::format_date(int64_t p_year, int64_t p_month, int64_t p_day) {
	return time_zero_padded(p_year, 4) + "-" + time_zero_padded(p_month, 2) + "-" + time_zero_padded(p_day, 2);
}

String TimeCalendar::format_time(int64_t p_hour, int64_t p_minute, int64_t p_second) {
	return time_zero_padded(p_hour, 2) + ":" + time_zero_padded(p_minute, 2) + ":" + time_zero_padded(p_second, 2);
}

String TimeCalendar::format_datetime(int64_t p_year, int64_t p_month, int64_t p_day, int64_t p_hour, int64_t p_minute, int64_t p_second, bool p_use_space) {
	return format_date(p_year, p_month, p_day) + (p_use_space ? " " : "T") + format_time(p_hour, p_minute, p_second);
}

String TimeCalendar::format_offset(int64_t p_offset_minutes) {
	// The magnitude as unsigned, so the most negative offset has one too.
	const uint64_t magnitude = p_offset_minutes < 0 ? uint64_t(0) - uint64_t(p_offset_minutes) : uint64_t(p_offset_minutes);
	return String(p_offset_minutes < 0 ? "-" : "+") + time_zero_padded(int64_t(magnitude / 60), 2) + ":" + time_zero_padded(int64_t(magnitude % 60), 2);
}

// ---------------------------------------------------------------------------
// Time

Time *Time::singleton = nullptr;

// The checks below name `array`, `month`, `days_in_this_month` and so on, so
// that every operation sharing them reports the same condition texts.

// Reads ISO 8601 text into year, month, day, hour, minute and second,
// starting from 1970-01-01 00:00:00; m_fail is returned on a malformed part.
#define TIME_PARSE_ISO8601_STRING(m_fail)                                                        \
	int64_t year = 1970;                                                                         \
	int32_t month = 1;                                                                           \
	int32_t day = 1;                                                                             \
	int32_t hour = 0;                                                                            \
	int32_t minute = 0;                                                                          \
	int32_t second = 0;                                                                          \
	{                                                                                            \
		const TimeTextParts parts = time_text_parts(p_datetime);                                 \
		if (parts.separated) {                                                                   \
			const Vector<String> &array = parts.fields;                                          \
			ERR_FAIL_COND_V_MSG(array.size() < 2, m_fail, "Invalid ISO 8601 date/time string."); \
		}                                                                                        \
		if (parts.has_date) {                                                                    \
			const Vector<int32_t> array = parts.date().split_ints("-", false);                   \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_fail, "Invalid ISO 8601 date string.");      \
			year = array[0];                                                                     \
			month = array[1];                                                                    \
			day = array[2];                                                                      \
			/* A leading minus belongs to the year, not to a separator. */                       \
			if (p_datetime.begins_with("-")) {                                                   \
				year = -year;                                                                    \
			}                                                                                    \
		}                                                                                        \
		if (parts.has_time) {                                                                    \
			const Vector<int32_t> array = parts.time().split_ints(":", false);                   \
			ERR_FAIL_COND_V_MSG(array.size() < 3, m_fail, "Invalid ISO 8601 time string.");      \
			hour = array[0];                                                                     \
			minute = array[1];                                                                   \
			second = array[2];                                                                   \
		}                                                                                        \
	}

// Checks the fields in a fixed order; the year is never checked.
#define TIME_VALIDATE_FIELDS(m_fail)                                                                                                                                                                         \
	ERR_FAIL_COND_V_MSG(month == 0, m_fail, "Invalid month value of: " + String::itos(month) + ", months are 1-indexed and cannot be 0. See the Time.Month enum for valid values.");                         \
	ERR_FAIL_COND_V_MSG(month < 0, m_fail, "Invalid month value of: " + String::itos(month) + ".");                                                                                                          \
	ERR_FAIL_COND_V_MSG(month > 12, m_fail, "Invalid month value of: " + String::itos(month) + ". See the Time.Month enum for valid values.");                                                               \
	ERR_FAIL_COND_V_MSG(hour > 23, m_fail, "Invalid hour value of: " + String::itos(hour) + ".");                                                                                                            \
	ERR_FAIL_COND_V_MSG(hour < 0, m_fail, "Invalid hour value of: " + String::itos(hour) + ".");                                                                                                             \
	ERR_FAIL_COND_V_MSG(minute > 59, m_fail, "Invalid minute value of: " + String::itos(minute) + ".");                                                                                                      \
	ERR_FAIL_COND_V_MSG(minute < 0, m_fail, "Invalid minute value of: " + String::itos(minute) + ".");                                                                                                       \
	ERR_FAIL_COND_V_MSG(second > 59, m_fail, "Invalid second value of: " + String::itos(second) + " (leap seconds are not supported).");                                                                     \
	ERR_FAIL_COND_V_MSG(second < 0, m_fail, "Invalid second value of: " + String::itos(second) + ".");                                                                                                       \
	ERR_FAIL_COND_V_MSG(day == 0, m_fail, "Invalid day value of: " + String::itos(day) + ", days are 1-indexed and cannot be 0.");                                                                           \
	ERR_FAIL_COND_V_MSG(day < 0, m_fail, "Invalid day value of: " + String::itos(day) + ".");                                                                                                                \
	{                                                                                                                                                                                                        \
		const int days_in_this_month = TimeCalendar::days_in_month(year, month);                                                                                                                             \
		ERR_FAIL_COND_V_MSG(day > days_in_this_month, m_fail, "Invalid day value of: " + String::itos(day) + " which is larger than the maximum for this month, " + String::itos(days_in_this_month) + "."); \
	}

// Reads the six fields of a datetime Dictionary, missing ones at their
// 1970-01-01 00:00:00 defaults, then validates them.
#define TIME_READ_DATETIME_DICT(m_fail)                                                  \
	const int64_t year = p_datetime.has("year") ? int64_t(p_datetime["year"]) : 1970;    \
	const int32_t month = p_datetime.has("month") ? int32_t(p_datetime["month"]) : 1;    \
	const int32_t day = p_datetime.has("day") ? int32_t(p_datetime["day"]) : 1;          \
	const int32_t hour = p_datetime.has("hour") ? int32_t(p_datetime["hour"]) : 0;       \
	const int32_t minute = p_datetime.has("minute") ? int32_t(p_datetime["minute"]) : 0; \
	const int32_t second = p_datetime.has("second") ? int32_t(p_datetime["second"]) : 0; \
	TIME_VALIDATE_FIELDS(m_fail)

namespace {

// Where ISO 8601 text keeps its date and its time of day.
struct TimeTextParts {
	Vector<String> fields; // Split at the date/time separator, when there is one.
	String whole;
	bool separated = false;
	bool has_date = false;
	bool has_time = false;

	String date() const { return separated ? fields[0] : whole; }
	String time() const { return separated ? fields[1] : whole; }
};

TimeTextParts time_text_parts(const String &p_text) {
	TimeTextParts parts;
	// The first separator decides; one at the very start does not count.
	const char *separators[] = {"T", " "};
	for (const char *separator : separators) {
		if (p_text.find(separator) > 0) {
			parts.fields = p_text.split(separator);
			parts.separated = true;
			parts.has_date = parts.fields.size() >= 2;
			parts.has_time = parts.has_date;
			return parts;
		}
	}
	parts.whole = p_text;
	if (p_text.find("-", 1) >= 0) {
		parts.has_date = true;
	} else if (p_text.find(":") > 0) {
		parts.has_time = true;
	}
	return parts;
}

void time_add_date(Dictionary &r_dict, int64_t p_year, int p_month, int p_day) {
	r_dict["year"] = p_year;
	r_dict["month"] = p_month;
	r_dict["day"] = p_day;
}

void time_add_time(Dictionary &r_dict, int p_hour, int p_minute, int p_second) {
	r_dict["hour"] = p_hour;
	r_dict["minute"] = p_minute;
	r_dict["second"] = p_second;
}

// The calendar fields of a Unix time.
struct TimeFields {
	int64_t year = 0;
	int month = 0;
	int day = 0;
	int weekday = 0;
	int hour = 0;
	int minute = 0;
	int second = 0;

	explicit TimeFields(int64_t p_unix_time) {
		int64_t day_number = 0;
		int64_t clock = 0;
		TimeCalendar::split_unix_time(p_unix_time, day_number, clock);
		TimeCalendar::date_from_day_number(day_number, year, month, day);
		weekday = TimeCalendar::weekday_from_day_number(day_number);
		hour = int(clock / 3600);
		minute = int(clock / 60 % 60);
		second = int(clock % 60);
	}
};

} // namespace

Dictionary Time::get_datetime_dict_from_unix_time(int64_t p_unix_time) const {
	const TimeFields f(p_unix_time);
	Dictionary dict;
	time_add_date(dict, f.year, f.month, f.day);
	dict["weekday"] = f.weekday;
	time_add_time(dict, f.hour, f.minute, f.second);
	return dict;
}

Dictionary Time::get_date_dict_from_unix_time(int64_t p_unix_time) const {
	const TimeFields f(p_unix_time);
	Dictionary dict;
	time_add_date(dict, f.year, f.month, f.day);
	dict["weekday"] = f.weekday;
	return dict;
}

Dictionary Time::get_time_dict_from_unix_time(int64_t p_unix_time) const {
	const TimeFields f(p_unix_time);
	Dictionary dict;
	time_add_time(dict, f.hour, f.minute, f.second);
	return dict;
}

String Time::get_datetime_string_from_unix_time(int64_t p_unix_time, bool p_use_space) const {
	const TimeFields f(p_unix_time);
	return TimeCalendar::format_datetime(f.year, f.month, f.day, f.hour, f.minute, f.second, p_use_space);
}

String Time::get_date_string_from_unix_time(int64_t p_unix_time) const {
	const TimeFields f(p_unix_time);
	return TimeCalendar::format_date(f.year, f.month, f.day);
}

String Time::get_time_string_from_unix_time(int64_t p_unix_time) const {
	const TimeFields f(p_unix_time);
	return TimeCalendar::format_time(f.hour, f.minute, f.second);
}

Dictionary Time::get_datetime_dict_from_datetime_string(const String &p_datetime, bool p_weekday) const {
	TIME_PARSE_ISO8601_STRING(Dictionary())
	Dictionary dict;
	dict["year"] = year;
	dict["month"] = uint8_t(month);
	dict["day"] = day;
	if (p_weekday) {
		// Months past December run on into the following years, as days
		// past the end of a month run into the next month.
		int64_t weekday_year = year;
		int weekday_month = month;
		if (weekday_month > 12) {
			weekday_year += (weekday_month - 1) / 12;
			weekday_month = (weekday_month - 1) % 12 + 1;
		}
		const int64_t day_number = TimeCalendar::year_start(weekday_year) + TimeCalendar::days_before_month(weekday_year, weekday_month) + day - 1 - TimeCalendar::DAYS_FROM_YEAR_0_TO_1970;
		dict["weekday"] = TimeCalendar::weekday_from_day_number(day_number);
	}
	time_add_time(dict, hour, minute, second);
	return dict;
}

String Time::get_datetime_string_from_datetime_dict(const Dictionary &p_datetime, bool p_use_space) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), "", "Invalid datetime Dictionary: Dictionary is empty.");
	TIME_READ_DATETIME_DICT("")
	return TimeCalendar::format_datetime(year, month, day, hour, minute, second, p_use_space);
}

int64_t Time::get_unix_time_from_datetime_dict(const Dictionary &p_datetime) const {
	ERR_FAIL_COND_V_MSG(p_datetime.is_empty(), 0, "Invalid datetime Dictionary: Dictionary is empty");
	TIME_READ_DATETIME_DICT(0)
	int64_t unix_time = 0;
	const bool year_out_of_range = !TimeCalendar::unix_time_from_date_time(year, month, day, hour, minute, second, unix_time);
	ERR_FAIL_COND_V_MSG(year_out_of_range, 0, "Invalid year value of: " + String::itos(year) + ", the date lies outside the range of a Unix time.");
	return unix_time;
}

int64_t Time::get_unix_time_from_datetime_string(const String &p_datetime) const {
	TIME_PARSE_ISO8601_STRING(-1)
	TIME_VALIDATE_FIELDS(0)
	// A 32-bit year always fits.
	int64_t unix_time = 0;
	TimeCalendar::unix_time_from_date_time(year, month, day, hour, minute, second, unix_time);
	return unix_time;
}

String Time::get_offset_string_from_offset_minutes(int64_t p_offset_minutes) const {
	return TimeCalendar::format_offset(p_offset_minutes);
}

Dictionary Time::get_datetime_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary dict;
	time_add_date(dict, dt.year, uint8_t(dt.month), dt.day);
	dict["weekday"] = dt.weekday;
	time_add_time(dict, dt.hour, dt.minute, dt.second);
	dict["dst"] = dt.dst;
	return dict;
}

Dictionary Time::get_date_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary dict;
	time_add_date(dict, dt.year, uint8_t(dt.month), dt.day);
	dict["weekday"] = dt.weekday;
	return dict;
}

Dictionary Time::get_time_dict_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	Dictionary dict;
	time_add_time(dict, dt.hour, dt.minute, dt.second);
	return dict;
}

String Time::get_datetime_string_from_system(bool p_utc, bool p_use_space) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return TimeCalendar::format_datetime(dt.year, dt.month, dt.day, dt.hour, dt.minute, dt.second, p_use_space);
}

String Time::get_date_string_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return TimeCalendar::format_date(dt.year, dt.month, dt.day);
}

String Time::get_time_string_from_system(bool p_utc) const {
	const OS::DateTime dt = OS::get_singleton()->get_datetime(p_utc);
	return TimeCalendar::format_time(dt.hour, dt.minute, dt.second);
}

Dictionary Time::get_time_zone_from_system() const {
	const OS::TimeZoneInfo info = OS::get_singleton()->get_time_zone_info();
	Dictionary dict;
	dict["bias"] = info.bias;
	dict["name"] = info.name;
	return dict;
}

double Time::get_unix_time_from_system() const {
	return OS::get_singleton()->get_unix_time();
}

uint64_t Time::get_ticks_msec() const {
	return OS::get_singleton()->get_ticks_usec() / 1000;
}

uint64_t Time::get_ticks_usec() const {
	return OS::get_singleton()->get_ticks_usec();
}

void Time::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_unix_time", "unix_time_val"), &Time::get_datetime_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_unix_time", "unix_time_val"), &Time::get_date_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_unix_time", "unix_time_val"), &Time::get_time_dict_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_unix_time", "unix_time_val", "use_space"), &Time::get_datetime_string_from_unix_time, false);
	ClassDB::bind_method(D_METHOD("get_date_string_from_unix_time", "unix_time_val"), &Time::get_date_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_time_string_from_unix_time", "unix_time_val"), &Time::get_time_string_from_unix_time);
	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_datetime_string", "datetime", "weekday"), &Time::get_datetime_dict_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_datetime_dict", "datetime", "use_space"), &Time::get_datetime_string_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_dict", "datetime"), &Time::get_unix_time_from_datetime_dict);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_datetime_string", "datetime"), &Time::get_unix_time_from_datetime_string);
	ClassDB::bind_method(D_METHOD("get_offset_string_from_offset_minutes", "offset_minutes"), &Time::get_offset_string_from_offset_minutes);

	ClassDB::bind_method(D_METHOD("get_datetime_dict_from_system", "utc"), &Time::get_datetime_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_date_dict_from_system", "utc"), &Time::get_date_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_dict_from_system", "utc"), &Time::get_time_dict_from_system, false);
	ClassDB::bind_method(D_METHOD("get_datetime_string_from_system", "utc", "use_space"), &Time::get_datetime_string_from_system, false, false);
	ClassDB::bind_method(D_METHOD("get_date_string_from_system", "utc"), &Time::get_date_string_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_string_from_system", "utc"), &Time::get_time_string_from_system, false);
	ClassDB::bind_method(D_METHOD("get_time_zone_from_system"), &Time::get_time_zone_from_system);
	ClassDB::bind_method(D_METHOD("get_unix_time_from_system"), &Time::get_unix_time_from_system);
	ClassDB::bind_method(D_METHOD("get_ticks_msec"), &Time::get_ticks_msec);
	ClassDB::bind_method(D_METHOD("get_ticks_usec"), &Time::get_ticks_usec);

	static const char *const months[] = { "MONTH_JANUARY", "MONTH_FEBRUARY", "MONTH_MARCH", "MONTH_APRIL", "MONTH_MAY", "MONTH_JUNE", "MONTH_JULY", "MONTH_AUGUST", "MONTH_SEPTEMBER", "MONTH_OCTOBER", "MONTH_NOVEMBER", "MONTH_DECEMBER" };
	for (int i = 0; i < 12; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Time.Month", StringName(months[i]), MONTH_JANUARY + i);
	}
	static const char *const weekdays[] = { "WEEKDAY_SUNDAY", "WEEKDAY_MONDAY", "WEEKDAY_TUESDAY", "WEEKDAY_WEDNESDAY", "WEEKDAY_THURSDAY", "WEEKDAY_FRIDAY", "WEEKDAY_SATURDAY" };
	for (int i = 0; i < 7; i++) {
		ClassDB::bind_integer_constant(get_class_static(), "Time.Weekday", StringName(weekdays[i]), WEEKDAY_SUNDAY + i);
	}
}

Time::Time() {
	ERR_FAIL_COND_MSG(singleton, "Singleton for Time already exists.");
	singleton = this;
}

Time::~Time() {
	// A further instance, made by class name, must not clear the registered one.
	if (singleton == this) {
		singleton = nullptr;
	}
}
