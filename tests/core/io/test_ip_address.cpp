#include "core/io/ip_address.h"
#include "core/string/ustring.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

// Named, so unity builds never merge these helpers with another file's.
namespace ip_address_test {

struct ValidityCase {
	const char *text;
	bool valid;
};

std::array<uint8_t, 16> parse(const char *p_text, bool p_v6, bool &r_ok) {
	const String s(p_text);
	std::array<uint8_t, 16> bytes = {};
	r_ok = p_v6 ? IPAddress::parse_ipv6(s.get_data(), s.length(), bytes.data()) : IPAddress::parse_ipv4(s.get_data(), s.length(), bytes.data());
	return bytes;
}

TEST(IPAddressTest, ValidAddressTexts) {
	const ValidityCase cases[] = {
	    // IPv4
	    {"192.168.0.1", true},
	    {"255.255.255.255", true},
	    {"0.0.0.0", true},
	    {"01.02.03.004", true},
	    {"256.1.1.1", false},
	    {"1.2.3", false},
	    {"1.2.3.4.", false},
	    {"1..2.3", false},
	    {" 1.2.3.4", false},
	    {"1.2.3.4 ", false},
	    {"+1.2.3.4", false},
	    {"1.2.3.4.5", false},
	    {"0001.2.3.4", true},
	    {"0000000001.2.3.4", false}, // 16 characters
	    {"", false},
	    {"*", false},
	    {"a.b.c.d", false},
	    // IPv6
	    {"::", true},
	    {"::1", true},
	    {"fe80::1", true},
	    {"1::", true},
	    {"1::2:3:4:5:6:7:8", true},
	    {"::1:2:3:4:5:6:7", true},
	    {"1:2:3:4:5:6:7:8", true},
	    {"ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", true},
	    {"FFFF:abcd:0:0:0:0:0:1", true},
	    {"::1:2:3:4:5:6:7:8", false},
	    {"1:2:3:4:5:6:7:8::", false},
	    {"1:2:3:4:5:6:7", false},
	    {"1:2:3:4:5:6:7:8:9", false},
	    {":::", false},
	    {"1:::2", false},
	    {"1::2::3", false},
	    {":1:2:3:4:5:6:7:8", false},
	    {"1:2:3:4:5:6:7:8:", false},
	    {":", false},
	    {"1:", false},
	    {":1", false},
	    {"12345::", false},
	    {"g::1", false},
	    {"1: :2", false},
	    // IPv4-mapped tails
	    {"::ffff:10.0.0.1", true},
	    {"::FFFF:10.0.0.1", true},
	    {"0:0:0:0:0:ffff:10.0.0.1", true},
	    {"0::ffff:10.0.0.1", true},
	    {"::1.2.3.4", false},
	    {"1::ffff:1.2.3.4", false},
	    {"::fffe:1.2.3.4", false},
	    {"0:0:0:0:ffff:1.2.3.4", false},
	    {"0:0:0:0:0:0:ffff:1.2.3.4", false},
	    {"::ffff:1.2.3", false},
	    {"::ffff:256.2.3.4", false},
	    {"::ffff:1.2.3.4:5", false},
	    {"::ffff::1.2.3.4", false},
	    {"1.2.3.4::", false},
	    {"::ffff:00001.2.3.4", false},
	    // Lengths
	    {"0000:0000:0000:0000:0000:ffff:255.255.255.255", false},
	    {"0000:0000:0000:0000:0000:ffff:10.20.30.4", false}, // 40 characters
	    {"0000:0000:0000:0000:0000:ffff:10.2.3.4", true},
	};
	for (const ValidityCase &c : cases) {
		EXPECT_EQ(IPAddress::is_valid_ip_address(c.text), c.valid) << c.text;
	}
}

TEST(IPAddressTest, ParsersFillNetworkOrderBytes) {
	bool ok = false;
	const std::array<uint8_t, 16> mapped = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 10, 0, 0, 1};
	EXPECT_EQ(parse("10.0.0.1", false, ok), mapped);
	EXPECT_TRUE(ok);
	EXPECT_EQ(parse("::ffff:10.0.0.1", true, ok), mapped);
	EXPECT_TRUE(ok);
	EXPECT_EQ(parse("0:0:0:0:0:FFFF:10.0.0.1", true, ok), mapped);
	EXPECT_TRUE(ok);

	const std::array<uint8_t, 16> fe80 = {0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
	EXPECT_EQ(parse("fe80::1", true, ok), fe80);
	EXPECT_TRUE(ok);
	const std::array<uint8_t, 16> one_to_eight = {0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8};
	EXPECT_EQ(parse("1::2:3:4:5:6:7:8", true, ok), one_to_eight);
	EXPECT_TRUE(ok);
	const std::array<uint8_t, 16> leading = {0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7};
	EXPECT_EQ(parse("::1:2:3:4:5:6:7", true, ok), leading);
	EXPECT_TRUE(ok);
	const std::array<uint8_t, 16> trailing = {0xAB, 0xCD, 0, 0x12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
	EXPECT_EQ(parse("ABcd:12::", true, ok), trailing);
	EXPECT_TRUE(ok);
}

} // namespace ip_address_test
