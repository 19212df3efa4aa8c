#include "core/io/ip_address.h"

#include "core/variant/variant.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_variant_ip_address {

TEST(IPAddressValueTest, TextRoundTrips) {
	struct Case {
		const char *text;
		bool valid;
		const char *back;
	};
	const Case cases[] = {
		{ "192.168.0.1", true, "192.168.0.1" },
		{ "::ffff:10.0.0.2", true, "10.0.0.2" },
		{ "2001:db8::1", true, "2001:db8:0:0:0:0:0:1" },
		{ "::", true, "0:0:0:0:0:0:0:0" },
		{ "*", false, "*" },
		{ "256.1.1.1", false, "" },
		{ "", false, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		const IPAddress address{ String(c.text) };
		EXPECT_EQ(address.is_valid(), c.valid);
		EXPECT_EQ(String(address), c.back);
	}
	EXPECT_TRUE(IPAddress(String("*")).is_wildcard());
	EXPECT_TRUE(IPAddress(String("10.0.0.2")) == IPAddress(String("::ffff:10.0.0.2")));
	EXPECT_FALSE(IPAddress(String("10.0.0.2")) == IPAddress(String("10.0.0.3")));
	// An invalid address equals nothing, not even another invalid one.
	EXPECT_FALSE(IPAddress() == IPAddress(String("junk")));
}

TEST(IPAddressValueTest, FourValuesKeepTheirLowBytes) {
	const IPAddress address(192, 168, 256 + 7, 1);
	EXPECT_TRUE(address.is_valid());
	EXPECT_FALSE(address.is_wildcard());
	EXPECT_TRUE(address.is_ipv4());
	EXPECT_EQ(String(address), "192.168.7.1");
	const uint8_t expected[16] = { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 168, 7, 1 };
	EXPECT_EQ(memcmp(address.get_ipv6(), expected, 16), 0);
}

TEST(IPAddressValueTest, VariantConversions) {
	const Variant held = IPAddress(String("2001:db8::1"));
	EXPECT_EQ(held.get_type(), Variant::STRING);
	EXPECT_EQ(String(held), "2001:db8:0:0:0:0:0:1");

	EXPECT_EQ(String(IPAddress(Variant(PackedInt32Array({ 192, 168, 0, 1 })))), "192.168.0.1");
	EXPECT_EQ(String(IPAddress(Variant(PackedByteArray({ 10, 0, 0, 9 })))), "10.0.0.9");
	EXPECT_EQ(String(IPAddress(Variant(PackedFloat64Array({ 1.9, 2, 3, 4 })))), "1.2.3.4");
	EXPECT_EQ(String(IPAddress(Variant(PackedInt64Array({ 0x1FF, 0, 0, 1 })))), "255.0.0.1");
	// Not four numbers: the text of the value is parsed.
	EXPECT_FALSE(IPAddress(Variant(PackedInt32Array({ 192, 168, 0 }))).is_valid());
	EXPECT_EQ(String(IPAddress(Variant("127.0.0.1"))), "127.0.0.1");
	EXPECT_TRUE(IPAddress(Variant("*")).is_wildcard());
	EXPECT_FALSE(IPAddress(Variant(Array({ 1, 2, 3, 4 }))).is_valid());
	EXPECT_FALSE(IPAddress(Variant()).is_valid());
}

} // namespace test_variant_ip_address
