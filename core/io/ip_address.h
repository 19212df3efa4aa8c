#pragma once

// One Internet address, IPv4 or IPv6, kept as 16 bytes in network order (an
// IPv4 address in its IPv4-mapped form), or the wildcard "*". The text
// grammar is also the address test that String forwards to.

#include "core/typedefs.h"

class String;

class IPAddress {
	uint8_t field8[16] = {};
	bool valid = false;
	bool wildcard = false;

public:
	// Longest text that can be an address: eight groups of four digits.
	static constexpr int MAX_TEXT_LENGTH = 39;
	// Longest dotted IPv4 text ("255.255.255.255").
	static constexpr int MAX_IPV4_TEXT_LENGTH = 15;

	// Parsers of the two grammars; the 16 bytes are in network order and an
	// IPv4 address (dotted or mapped) comes out in its IPv4-mapped form.
	static bool parse_ipv4(const char32_t *p_text, int64_t p_len, uint8_t r_bytes[16]);
	static bool parse_ipv6(const char32_t *p_text, int64_t p_len, uint8_t r_bytes[16]);

	// True when the text is a dotted IPv4 address or, when it holds ":", an
	// IPv6 address. Nothing is reported.
	// Texts longer than p_max_length are refused before parsing.
	static bool is_valid_ip_address(const String &p_text, int64_t p_max_length = MAX_TEXT_LENGTH);

	bool is_valid() const { return valid; }
	bool is_wildcard() const { return wildcard; }
	// True for an IPv4-mapped address (ten zero bytes, then 0xFF 0xFF);
	// the valid flag is not consulted.
	bool is_ipv4() const;
	// The last four bytes; reports when the address is not IPv4.
	const uint8_t *get_ipv4() const;
	void set_ipv4(const uint8_t *p_ip);
	const uint8_t *get_ipv6() const { return field8; }
	void set_ipv6(const uint8_t *p_ip);
	void clear();

	// Only two valid addresses with the same bytes are equal: an invalid
	// value, the wildcard included, equals nothing, not even itself.
	bool operator==(const IPAddress &p_ip) const;
	bool operator!=(const IPAddress &p_ip) const { return !(*this == p_ip); }

	// "*" for the wildcard, dotted decimal for IPv4, else eight hexadecimal
	// groups separated by ":"; empty for an invalid address.
	operator String() const;

	// "*" gives the wildcard; text that is not an address an invalid one,
	// with a report.
	IPAddress(const String &p_text);
	// An IPv4 address from the low byte of each value, or with p_is_v6 the
	// sixteen bytes of the four values, most significant byte first.
	IPAddress(uint32_t p_a, uint32_t p_b, uint32_t p_c, uint32_t p_d, bool p_is_v6 = false);
	IPAddress() {}
};
