#include "core/os/time.h"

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
