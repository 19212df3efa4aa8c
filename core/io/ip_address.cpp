#include "core/io/ip_address.h"

#include "core/error/error_macros.h"
#include "core/string/char_utils.h"
#include "core/string/ustring.h"

static void set_ipv4_mapped(uint8_t r_bytes[16], const uint8_t p_octets[4]) {
	memset(r_bytes, 0, 10);
	r_bytes[10] = 0xFF;
	r_bytes[11] = 0xFF;
	memcpy(r_bytes + 12, p_octets, 4);
}

// Four fields of decimal digits (leading zeros allowed), each at most 255,
// separated by single dots, with nothing before or after.
bool IPAddress::parse_ipv4(const char32_t *p_text, int64_t p_len, uint8_t r_bytes[16]) {
	uint8_t octets[4] = {};
	int field = 0;
	int64_t i = 0;
	while (true) {
		const int64_t start = i;
		uint32_t value = 0;
		while (i < p_len && is_digit(p_text[i])) {
			value = value * 10 + uint32_t(p_text[i] - '0');
			if (value > 255) {
				return false;
			}
			i++;
		}
		if (i == start) {
			return false;
		}
		octets[field++] = uint8_t(value);
		if (field == 4) {
			break;
		}
		if (i >= p_len || p_text[i] != '.') {
			return false;
		}
		i++;
	}
	if (i != p_len) {
		return false;
	}
	set_ipv4_mapped(r_bytes, octets);
	return true;
}

// Groups of one to four hexadecimal digits separated by ":", with at most one
// "::" standing for a run of zero groups, and optionally the IPv4-mapped form
// "::ffff:a.b.c.d" (or with five zero groups written out).
bool IPAddress::parse_ipv6(const char32_t *p_text, int64_t p_len, uint8_t r_bytes[16]) {
	if (p_len < 2) {
		return false;
	}

	// A dotted tail runs from the start of the group holding the first dot.
	int64_t head_len = p_len;
	bool has_tail = false;
	uint8_t tail[16];
	for (int64_t dot = 0; dot < p_len; dot++) {
		if (p_text[dot] != '.') {
			continue;
		}
		int64_t start = dot;
		while (start > 0 && p_text[start - 1] != ':') {
			start--;
		}
		if (start == 0 || dot - start > 4 || !parse_ipv4(p_text + start, p_len - start, tail)) {
			return false;
		}
		has_tail = true;
		head_len = start - 1; // drop the ":" before the tail
		break;
	}

	uint16_t before[8];
	uint16_t after[8];
	int n_before = 0;
	int n_after = 0;
	bool compressed = false;
	bool compressed_at_edge = false;
	int64_t i = 0;
	if (head_len >= 1 && p_text[0] == ':') {
		if (head_len < 2 || p_text[1] != ':' || (head_len > 2 && p_text[2] == ':')) {
			return false;
		}
		compressed = true;
		compressed_at_edge = true;
		i = 2;
	}
	while (i < head_len) {
		const int64_t start = i;
		uint32_t value = 0;
		while (i < head_len && i - start < 5 && is_hex_digit(p_text[i])) {
			value = value * 16 + uint32_t(hex_digit_value(p_text[i]));
			i++;
		}
		if (i == start || i - start > 4 || n_before + n_after == 8) {
			return false;
		}
		if (compressed) {
			after[n_after++] = uint16_t(value);
		} else {
			before[n_before++] = uint16_t(value);
		}
		if (i == head_len) {
			break;
		}
		if (p_text[i] != ':' || i + 1 == head_len) {
			return false; // a stray character, or a single trailing ":"
		}
		i++;
		if (p_text[i] == ':') {
			if (compressed || (i + 1 < head_len && p_text[i + 1] == ':')) {
				return false;
			}
			compressed = true;
			i++;
			if (i == head_len) {
				if (has_tail) {
					return false; // "::" right before the tail leaves no ffff group
				}
				compressed_at_edge = true;
			}
		}
	}

	const int groups = n_before + n_after + (has_tail ? 2 : 0);
	if (!compressed && groups != 8) {
		return false;
	}
	if (compressed && groups > (compressed_at_edge ? 7 : 8)) {
		return false;
	}

	if (has_tail) {
		// Only the IPv4-mapped prefix: zero groups, then ffff, then the tail.
		const uint16_t *last = n_after ? after : before;
		const int n_last = n_after ? n_after : n_before;
		if (n_last == 0 || last[n_last - 1] != 0xFFFF) {
			return false;
		}
		for (int g = 0; g < n_before; g++) {
			if (before[g] != 0 && !(last == before && g == n_before - 1)) {
				return false;
			}
		}
		for (int g = 0; g < n_after - 1; g++) {
			if (after[g] != 0) {
				return false;
			}
		}
		memcpy(r_bytes, tail, 16);
		return true;
	}

	memset(r_bytes, 0, 16);
	for (int g = 0; g < n_before; g++) {
		r_bytes[2 * g] = uint8_t(before[g] >> 8);
		r_bytes[2 * g + 1] = uint8_t(before[g]);
	}
	for (int g = 0; g < n_after; g++) {
		const int slot = 8 - n_after + g;
		r_bytes[2 * slot] = uint8_t(after[g] >> 8);
		r_bytes[2 * slot + 1] = uint8_t(after[g]);
	}
	return true;
}

bool IPAddress::is_valid_ip_address(const String &p_text, int64_t p_max_length) {
	const int64_t len = p_text.length();
	if (len > p_max_length) {
		return false;
	}
	const char32_t *text = p_text.get_data();
	uint8_t bytes[16];
	for (int64_t i = 0; i < len; i++) {
		if (text[i] == ':') {
			return parse_ipv6(text, len, bytes);
		}
	}
	return len <= MAX_IPV4_TEXT_LENGTH && parse_ipv4(text, len, bytes);
}

// --- The address value ---------------------------------------------------------------------

bool IPAddress::is_ipv4() const {
	for (int i = 0; i < 10; i++) {
		if (field8[i] != 0) {
			return false;
		}
	}
	return field8[10] == 0xFF && field8[11] == 0xFF;
}

const uint8_t *IPAddress::get_ipv4() const {
	ERR_FAIL_COND_V_MSG(!is_ipv4(), field8 + 12, "IPv4 requested, but current IP is IPv6.");
	return field8 + 12;
}

void IPAddress::set_ipv4(const uint8_t *p_ip) {
	clear();
	set_ipv4_mapped(field8, p_ip);
	valid = true;
}

void IPAddress::set_ipv6(const uint8_t *p_ip) {
	clear();
	memcpy(field8, p_ip, 16);
	valid = true;
}

void IPAddress::clear() {
	memset(field8, 0, 16);
	valid = false;
	wildcard = false;
}

bool IPAddress::operator==(const IPAddress &p_ip) const {
	return valid && p_ip.valid && memcmp(field8, p_ip.field8, 16) == 0;
}

IPAddress::operator String() const {
	if (wildcard) {
		return "*";
	}
	if (!valid) {
		return String();
	}
	if (is_ipv4()) {
		return String::num_int64(field8[12]) + "." + String::num_int64(field8[13]) + "." + String::num_int64(field8[14]) + "." + String::num_int64(field8[15]);
	}
	String text;
	for (int group = 0; group < 8; group++) {
		if (group > 0) {
			text += ":";
		}
		text += String::num_int64((int64_t(field8[group * 2]) << 8) | field8[group * 2 + 1], 16);
	}
	return text;
}

IPAddress::IPAddress(const String &p_text) {
	if (p_text == "*") {
		wildcard = true;
		return;
	}
	const int64_t len = p_text.length();
	const char32_t *text = p_text.get_data();
	bool colon = false;
	for (int64_t i = 0; i < len && !colon; i++) {
		colon = text[i] == ':';
	}
	if (colon && len <= MAX_TEXT_LENGTH) {
		valid = parse_ipv6(text, len, field8);
		ERR_FAIL_COND_MSG(!valid, "Invalid IPv6 address: " + p_text);
		return;
	}
	ERR_FAIL_COND_MSG(len > MAX_IPV4_TEXT_LENGTH, "Invalid IP address.");
	valid = parse_ipv4(text, len, field8);
	ERR_FAIL_COND_MSG(!valid, "Invalid IPv4 address: " + p_text);
}

IPAddress::IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6) {
	valid = true;
	if (!p_is_v6) {
		const uint8_t octets[4] = { uint8_t(p_a), uint8_t(p_b), uint8_t(p_c), uint8_t(p_d) };
		set_ipv4_mapped(field8, octets);
		return;
	}
	const uint32_t words[4] = { p_a, p_b, p_c, p_d };
	for (int w = 0; w < 4; w++) {
		for (int b = 0; b < 4; b++) {
			field8[w * 4 + b] = uint8_t(words[w] >> (24 - 8 * b));
		}
	}
}
