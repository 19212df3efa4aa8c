#pragma once

// One Internet address, IPv4 or IPv6. For now only the text grammar is here,
// as the address test that String forwards to.

#include "core/typedefs.h"

class String;

class IPAddress {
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
	static bool is_valid_ip_address(const String &p_text);
};
