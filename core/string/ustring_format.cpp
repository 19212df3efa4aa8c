#include "core/string/ustring.h"

// Turning numbers into text: padding to a width, fixing the count of
// decimals or digits, and byte sizes.

#include "core/string/char_utils.h"

String String::lpad(int p_min_length, const String &p_character) const {
	const int64_t count = int64_t(p_min_length) - length();
	if (count <= 0 || p_character.is_empty()) {
		return *this;
	}
	return p_character.repeat(int(count)) + *this;
}

String String::rpad(int p_min_length, const String &p_character) const {
	const int64_t count = int64_t(p_min_length) - length();
	if (count <= 0 || p_character.is_empty()) {
		return *this;
	}
	return *this + p_character.repeat(int(count));
}

String String::pad_decimals(int p_digits) const {
	String s = *this;
	int64_t c = s.find_char('.');
	if (c == -1) {
		if (p_digits <= 0) {
			return s;
		}
		s += ".";
		c = s.length() - 1;
	} else if (p_digits <= 0) {
		return s.left(c);
	}
	const int64_t decimals = s.length() - (c + 1);
	if (decimals > p_digits) {
		return s.left(c + 1 + p_digits);
	}
	if (decimals < p_digits) {
		s += String("0").repeat(int(p_digits - decimals));
	}
	return s;
}

String String::pad_zeros(int p_digits) const {
	const int64_t dot = find_char('.');
	const int64_t end = dot == -1 ? length() : dot;
	if (end == 0) {
		return *this;
	}
	const char32_t *s = get_data();
	int64_t begin = 0;
	while (begin < end && !is_digit(s[begin])) {
		begin++;
	}
	const int64_t missing = int64_t(p_digits) - (end - begin);
	if (missing <= 0) {
		return *this;
	}
	return insert(begin, String("0").repeat(int(missing)));
}

String String::humanize_size(uint64_t p_size) {
	static const char *const units[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
	uint64_t divisor = 1;
	int step = 0;
	// The step is tested first: 1024 times the last divisor would wrap.
	while (step < 6 && p_size > divisor * 1024) {
		divisor *= 1024;
		step++;
	}
	if (step == 0) {
		return num_uint64(p_size) + " " + runtime_translate(units[0]);
	}
	const uint64_t whole = p_size / divisor;
	const int decimals = whole < 100 ? 2 : (whole < 1024 ? 1 : 0);
	return num(double(p_size) / double(divisor), -1).pad_decimals(decimals) + " " + runtime_translate(units[step]);
}

String rtos(double p_val) {
	return String::num(p_val, -1);
}
