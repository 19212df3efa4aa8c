#include "core/io/ip.h"
#include "core/io/ip_address.h"
#include "core/os/semaphore.h"
#include "core/string/ustring.h"

#include "tests/test_utils.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <thread>
#include <unistd.h>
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

// The address grammar against the system's inet_pton. They agree except
// where marked: the engine refuses texts longer than 39 characters and the
// mapped tail of anything but ::ffff:, and accepts leading zeros in IPv4.
TEST(IPAddressTest, GrammarAgainstInetPton) {
	struct PtonCase {
		const char *text;
		bool differs; // the engine's answer differs from inet_pton on purpose
	};
	const PtonCase cases[] = {
		{ "192.168.0.1", false },
		{ "255.255.255.255", false },
		{ "256.1.1.1", false },
		{ "1.2.3", false },
		{ "1.2.3.4.", false },
		{ " 1.2.3.4", false },
		{ "01.02.03.004", true }, // leading zeros
		{ "::", false },
		{ "::1", false },
		{ "fe80::1", false },
		{ "1::2:3:4:5:6:7:8", true }, // "::" may stand for no zero group
		{ "::1:2:3:4:5:6:7:8", false },
		{ "1:2:3:4:5:6:7:8:9", false },
		{ "1::2::3", false },
		{ ":::", false },
		{ "12345::", false },
		{ "::ffff:10.0.0.1", false },
		{ "0:0:0:0:0:ffff:10.0.0.1", false },
		{ "::1.2.3.4", true }, // only the mapped form may carry a dotted tail
		{ "1::ffff:1.2.3.4", true },
		{ "1:2:3:4:5:6:1.2.3.4", true },
		{ "0000:0000:0000:0000:0000:ffff:255.255.255.255", true }, // 45 characters
		{ "ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff", false },
	};
	for (const PtonCase &c : cases) {
		uint8_t buf[16];
		const bool has_colon = strchr(c.text, ':') != nullptr;
		const bool system = inet_pton(has_colon ? AF_INET6 : AF_INET, c.text, buf) == 1;
		EXPECT_EQ(IPAddress::is_valid_ip_address(c.text) != system, c.differs) << c.text;
		if (system && !c.differs && has_colon) {
			IPAddress address;
			address.set_ipv6(buf);
			EXPECT_TRUE(address == IPAddress(String(c.text))) << c.text;
		}
	}
}

TEST(IPAddressTest, TextFormAndFlags) {
	struct TextCase {
		const char *text;
		const char *form;
		bool ipv4;
	};
	const TextCase cases[] = {
		{ "::", "0:0:0:0:0:0:0:0", false },
		{ "::1", "0:0:0:0:0:0:0:1", false },
		{ "fe80::1", "fe80:0:0:0:0:0:0:1", false },
		{ "1::", "1:0:0:0:0:0:0:0", false },
		{ "::FFFF:10.0.0.1", "10.0.0.1", true },
		{ "01.02.03.004", "1.2.3.4", true },
		{ "ABCD::00ef", "abcd:0:0:0:0:0:0:ef", false },
	};
	for (const TextCase &c : cases) {
		const IPAddress address{ String(c.text) };
		EXPECT_TRUE(address.is_valid()) << c.text;
		EXPECT_FALSE(address.is_wildcard()) << c.text;
		EXPECT_EQ(address.is_ipv4(), c.ipv4) << c.text;
		EXPECT_EQ(String(address), String(c.form)) << c.text;
	}
	EXPECT_EQ(String(IPAddress(192, 168, 0, 1)), "192.168.0.1");
	EXPECT_EQ(String(IPAddress(0, 0, 0, 1, true)), "0:0:0:0:0:0:0:1");
	EXPECT_EQ(String(IPAddress(0x20010db8, 0, 0xffff, 0x0a000001, true)), "2001:db8:0:0:0:ffff:a00:1");
}

TEST(IPAddressTest, WildcardAndEquality) {
	const IPAddress wildcard{ String("*") };
	EXPECT_TRUE(wildcard.is_wildcard());
	EXPECT_FALSE(wildcard.is_valid());
	EXPECT_EQ(String(wildcard), "*");
	EXPECT_FALSE(wildcard == wildcard);
	EXPECT_FALSE(IPAddress() == IPAddress());
	EXPECT_TRUE(IPAddress(String("::ffff:1.2.3.4")) == IPAddress(1, 2, 3, 4));
	EXPECT_TRUE(IPAddress(1, 2, 3, 4) != IPAddress(1, 2, 3, 5));

	IPAddress address(1, 2, 3, 4);
	address.clear();
	EXPECT_FALSE(address.is_valid());
	EXPECT_EQ(String(address), "");
	const uint8_t octets[4] = { 10, 20, 30, 40 };
	address.set_ipv4(octets);
	EXPECT_EQ(String(address), "10.20.30.40");
	EXPECT_EQ(memcmp(address.get_ipv4(), octets, 4), 0);
}

TEST(IPAddressTest, FailedParsesReport) {
	struct ReportCase {
		const char *text;
		const char *message;
	};
	const ReportCase cases[] = {
		{ "", "Invalid IPv4 address: " },
		{ "1.2.3", "Invalid IPv4 address: 1.2.3" },
		{ "1:2", "Invalid IPv6 address: 1:2" },
		{ "0000000001.2.3.4", "Invalid IP address." },
		{ "0000:0000:0000:0000:0000:ffff:255.255.255.255", "Invalid IP address." },
	};
	for (const ReportCase &c : cases) {
		ErrorCapture capture;
		const IPAddress address{ String(c.text) };
		EXPECT_FALSE(address.is_valid()) << c.text;
		ASSERT_EQ(capture.count(), 1u) << c.text;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.text;
	}

	ErrorCapture capture;
	const IPAddress v6{ String("::1") };
	const uint8_t *tail = v6.get_ipv4();
	EXPECT_EQ(tail[3], 1);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "IPv4 requested, but current IP is IPv6.");
}

} // namespace ip_address_test

namespace ip_test {

// A resolver with scripted answers: names starting with "gate" wait until
// the test opens the gate; "none" resolves to nothing.
class ScriptedIP : public IP {
	VNCLASS(ScriptedIP, IP);

public:
	mutable std::atomic<int> lookups{ 0 };
	Semaphore gate;
	Semaphore entered;

protected:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		lookups++;
		if (p_hostname.begins_with("gate")) {
			entered.post();
			gate.wait();
		}
		if (p_hostname.ends_with("none")) {
			return;
		}
		const uint8_t last = uint8_t(p_hostname.length());
		r_addresses.push_back(p_type == TYPE_IPV6 ? IPAddress(0, 0, 0, last, true) : IPAddress(10, 0, 0, last));
	}

public:
	~ScriptedIP() override { stop_resolver(); }

	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override {
		InterfaceInfo a;
		a.name = "a";
		a.ip_addresses.push_back(IPAddress(10, 0, 0, 1));
		a.ip_addresses.push_back(IPAddress(10, 0, 0, 2));
		r_interfaces->insert("a", a);
		InterfaceInfo b;
		b.name = "b";
		b.ip_addresses.push_back(IPAddress(10, 0, 0, 3));
		r_interfaces->insert("b", b);
	}
};

// Bounded, so a lookup that never starts fails the test instead of hanging.
bool wait_posted(Semaphore &p_semaphore) {
	for (int i = 0; i < 1000; i++) {
		if (p_semaphore.try_wait()) {
			return true;
		}
		usleep(10 * 1000);
	}
	return false;
}

IP::ResolverStatus wait_done(IP &p_ip, IP::ResolverID p_id) {
	for (int i = 0; i < 1000 && p_ip.get_resolve_item_status(p_id) == IP::RESOLVER_STATUS_WAITING; i++) {
		usleep(10 * 1000);
	}
	return p_ip.get_resolve_item_status(p_id);
}

TEST(IPTest, QueueCacheAndBlockingLookups) {
	ScriptedIP ip;
	const IP::ResolverID first = ip.resolve_hostname_queue_item("abc");
	ASSERT_EQ(wait_done(ip, first), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(String(ip.get_resolve_item_address(first)), "10.0.0.3");
	EXPECT_EQ(ip.get_resolve_item_addresses(first).size(), 1);
	const int before = ip.lookups.load();
	// Cached: done on return, no lookup.
	const IP::ResolverID second = ip.resolve_hostname_queue_item("abc");
	EXPECT_EQ(ip.get_resolve_item_status(second), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(ip.lookups.load(), before);
	EXPECT_EQ(String(ip.resolve_hostname("abc")), "10.0.0.3");
	EXPECT_EQ(ip.lookups.load(), before);
	// Another type is another key.
	EXPECT_EQ(String(ip.resolve_hostname("abc", IP::TYPE_IPV6)), "0:0:0:0:0:0:0:3");
	EXPECT_EQ(ip.lookups.load(), before + 1);
	ip.clear_cache("abc");
	ip.resolve_hostname("abc");
	EXPECT_EQ(ip.lookups.load(), before + 2);

	EXPECT_EQ(String(ip.resolve_hostname("none")), "");
	EXPECT_TRUE(ip.resolve_hostname_addresses("none").is_empty());
	const IP::ResolverID failed = ip.resolve_hostname_queue_item("none");
	EXPECT_EQ(wait_done(ip, failed), IP::RESOLVER_STATUS_ERROR);
	{
		ErrorCapture capture;
		EXPECT_FALSE(ip.get_resolve_item_address(failed).is_valid());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Resolve of 'none' didn't complete yet.");
	}
	ip.erase_resolve_item(first);
	ip.erase_resolve_item(second);
	ip.erase_resolve_item(failed);
}

TEST(IPTest, QueueHasTwoHundredFiftySixItems) {
	ScriptedIP ip;
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ASSERT_EQ(ip.resolve_hostname_queue_item("host"), i);
	}
	ErrorCapture capture;
	EXPECT_EQ(ip.resolve_hostname_queue_item("host"), IP::RESOLVER_INVALID_ID);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Out of resolver queries");
	ip.erase_resolve_item(17);
	EXPECT_EQ(ip.resolve_hostname_queue_item("host"), 17);

	struct BadId {
		int id;
	};
	for (const BadId c : { BadId{ 256 }, BadId{ -1 } }) {
		ErrorCapture bad;
		EXPECT_EQ(ip.get_resolve_item_status(c.id), IP::RESOLVER_STATUS_NONE);
		EXPECT_EQ(bad.count(), 1u);
	}
	for (int i = 0; i < IP::RESOLVER_MAX_QUERIES; i++) {
		ip.erase_resolve_item(i);
	}
	ErrorCapture free_item;
	EXPECT_EQ(ip.get_resolve_item_status(3), IP::RESOLVER_STATUS_NONE);
	EXPECT_EQ(free_item.count(), 1u);
}

TEST(IPTest, RequeuedItemDropsTheOldLookup) {
	ScriptedIP ip;
	const IP::ResolverID id = ip.resolve_hostname_queue_item("gate-first");
	ASSERT_TRUE(wait_posted(ip.entered)); // the thread is inside the first lookup
	ip.erase_resolve_item(id);
	ASSERT_EQ(ip.resolve_hostname_queue_item("gate-second-longer"), id);
	ip.gate.post(); // the first lookup ends; its answer must be dropped
	const bool second_lookup = wait_posted(ip.entered);
	ip.gate.post();
	ASSERT_TRUE(second_lookup);
	ASSERT_EQ(wait_done(ip, id), IP::RESOLVER_STATUS_DONE);
	EXPECT_EQ(String(ip.get_resolve_item_address(id)), "10.0.0.18");
	ip.erase_resolve_item(id);
}

TEST(IPTest, LocalAddressesRunInReverse) {
	ScriptedIP ip;
	List<IPAddress> addresses;
	ip.get_local_addresses(&addresses);
	Vector<String> texts;
	for (const IPAddress &a : addresses) {
		texts.push_back(String(a));
	}
	const Vector<String> expected = { "10.0.0.3", "10.0.0.2", "10.0.0.1" };
	EXPECT_EQ(texts, expected);
}

// A resolver whose lookups wait on a gate outside the object, so the gate
// outlives it.
Semaphore probe_gate;
std::atomic<int> probe_lookups{0};

class ProbeIP : public IP {
	VNCLASS(ProbeIP, IP);

protected:
	void _resolve_hostname(List<IPAddress> &r_addresses, const String &p_hostname, Type p_type) const override {
		VN_UNUSED(p_hostname);
		VN_UNUSED(p_type);
		probe_lookups++;
		probe_gate.wait();
		r_addresses.push_back(IPAddress(10, 0, 0, 1));
	}

public:
	void get_local_interfaces(HashMap<String, InterfaceInfo> *r_interfaces) const override { VN_UNUSED(r_interfaces); }
};

// Deleted while its thread is inside a lookup with more items queued: the
// thread must be stopped before the subclass goes, never call the base's
// pure virtual lookup ("pure virtual method called").
TEST(IPTest, DeletionWhileLookupsArePendingNeverCallsIntoTheTornDownSubclass) {
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
	    {
		    IP *ip = memnew(ProbeIP);
		    ip->resolve_hostname_queue_item("first");
		    for (int i = 0; i < 1000 && probe_lookups.load() == 0; i++) {
			    usleep(1000);
		    }
		    ip->resolve_hostname_queue_item("second");
		    ip->resolve_hostname_queue_item("third");
		    std::thread opener([] {
			    usleep(50 * 1000);
			    for (int i = 0; i < 8; i++) {
				    probe_gate.post();
			    }
		    });
		    memdelete(ip);
		    opener.join();
		    std::_Exit(probe_lookups.load() == 1 ? 0 : 3);
	    },
	    ::testing::ExitedWithCode(0), "");
}

} // namespace ip_test
