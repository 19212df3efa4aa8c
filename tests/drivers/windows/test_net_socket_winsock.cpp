#include "drivers/windows/ip_windows.h"
#include "drivers/windows/net_socket_winsock.h"

#include "tests/drivers/windows/windows_test_environment.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <thread>

namespace test_net_socket_winsock {

using windows_test_environment::run;

static bool has_ipv6_loopback() {
	return run("python3 -c \"import socket; s = socket.socket(socket.AF_INET6); s.bind(('::1', 0)); print('yes', end='')\" 2>/dev/null") == "yes";
}

// A Python echo peer on a free port; it prints the port, then echoes once.
class PythonEcho {
	FILE *pipe = nullptr;

public:
	int port = 0;
	PythonEcho(const char *p_kind, const char *p_host) {
		const std::string family = std::string(p_host).find(':') != std::string::npos ? "socket.AF_INET6" : "socket.AF_INET";
		std::string script;
		if (std::string(p_kind) == "tcp") {
			script = "import socket; s = socket.socket(" + family + "); s.bind(('" + p_host + "', 0)); s.listen(1); print(s.getsockname()[1], flush=True); s.settimeout(10); c, _ = s.accept(); c.sendall(c.recv(100).upper())";
		} else {
			script = "import socket; s = socket.socket(" + family + ", socket.SOCK_DGRAM); s.bind(('" + p_host + "', 0)); print(s.getsockname()[1], flush=True); s.settimeout(10); d, a = s.recvfrom(100); s.sendto(d.upper(), a)";
		}
		pipe = popen(("python3 -c \"" + script + "\"").c_str(), "r");
		char line[32] = {};
		if (fgets(line, sizeof(line), pipe)) {
			port = atoi(line);
		}
	}
	~PythonEcho() { pclose(pipe); }
};

static Error wait_for(const Ref<NetSocket> &p_socket, NetSocket::PollType p_type) {
	return p_socket->poll(p_type, 5000);
}

TEST(NetSocketWinSockTest, TcpTalksToAPythonPeer) {
	struct Case {
		const char *host;
		IP::Type type;
	};
	std::vector<Case> cases = {{"127.0.0.1", IP::TYPE_IPV4}, {"127.0.0.1", IP::TYPE_ANY}};
	if (has_ipv6_loopback()) {
		cases.push_back({"::1", IP::TYPE_IPV6});
	} else {
		printf("No IPv6 loopback here: the IPv6 case is skipped.\n");
	}
	for (const Case &c : cases) {
		PythonEcho peer("tcp", c.host);
		ASSERT_GT(peer.port, 0);
		Ref<NetSocket> socket = NetSocket::create();
		IP::Type type = c.type;
		ASSERT_EQ(socket->open(NetSocket::Family::INET, NetSocket::TYPE_TCP, type), OK);
		socket->set_blocking_enabled(false);
		const Error connect = socket->connect_to_host(NetSocket::Address(IPAddress(c.host), uint16_t(peer.port)));
		EXPECT_TRUE(connect == OK || connect == ERR_BUSY) << c.host;
		ASSERT_EQ(wait_for(socket, NetSocket::POLL_TYPE_OUT), OK) << c.host;
		EXPECT_EQ(socket->connect_to_host(NetSocket::Address(IPAddress(c.host), uint16_t(peer.port))), OK); // already connected
		int sent = 0;
		ASSERT_EQ(socket->send((const uint8_t *)"hello", 5, sent), OK);
		EXPECT_EQ(sent, 5);
		ASSERT_EQ(wait_for(socket, NetSocket::POLL_TYPE_IN), OK);
		uint8_t buffer[16] = {};
		int read = 0;
		for (int i = 0; i < 100 && read < 5; i++) {
			int n = 0;
			if (socket->recv(buffer + read, 16 - read, n) == OK) {
				read += n;
			} else {
				std::this_thread::sleep_for(std::chrono::milliseconds(10));
			}
		}
		EXPECT_EQ(std::string((const char *)buffer, read), "HELLO") << c.host;
	}
}

TEST(NetSocketWinSockTest, DualStackUdpReceivesMappedIpv4Senders) {
	if (!has_ipv6_loopback()) {
		GTEST_SKIP() << "No IPv6 here: a dual-stack socket cannot be made.";
	}
	Ref<NetSocket> socket = NetSocket::create();
	IP::Type type = IP::TYPE_ANY;
	ASSERT_EQ(socket->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, type), OK);
	IPAddress wildcard("*");
	ASSERT_EQ(socket->bind(NetSocket::Address(wildcard, 0)), OK);
	const int port = socket->get_local_port();
	ASSERT_GT(port, 0);
	run("python3 -c \"import socket; socket.socket(socket.AF_INET, socket.SOCK_DGRAM).sendto(b'ping', ('127.0.0.1', " + std::to_string(port) + "))\"");
	ASSERT_EQ(wait_for(socket, NetSocket::POLL_TYPE_IN), OK);
	uint8_t buffer[16];
	int read = 0;
	IPAddress from;
	uint16_t from_port = 0;
	ASSERT_EQ(socket->recvfrom(buffer, 16, read, from, from_port), OK);
	EXPECT_EQ(std::string((const char *)buffer, read), "ping");
	EXPECT_TRUE(from.is_ipv4());
	EXPECT_EQ(u8(String(from)), "127.0.0.1");
}

TEST(NetSocketWinSockTest, UdpEchoAndOversizedDatagrams) {
	PythonEcho peer("udp", "127.0.0.1");
	ASSERT_GT(peer.port, 0);
	Ref<NetSocket> socket = NetSocket::create();
	IP::Type type = IP::TYPE_IPV4;
	ASSERT_EQ(socket->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, type), OK);
	socket->set_blocking_enabled(false);
	uint8_t buffer[4];
	int read = 0;
	IPAddress from;
	uint16_t from_port = 0;
	EXPECT_EQ(socket->recvfrom(buffer, 4, read, from, from_port), ERR_BUSY); // nothing waiting
	int sent = 0;
	ASSERT_EQ(socket->sendto((const uint8_t *)"abcdefgh", 8, sent, IPAddress("127.0.0.1"), uint16_t(peer.port)), OK);
	ASSERT_EQ(wait_for(socket, NetSocket::POLL_TYPE_IN), OK);
	EXPECT_EQ(socket->get_available_bytes(), 8);
	EXPECT_EQ(socket->recvfrom(buffer, 4, read, from, from_port), ERR_OUT_OF_MEMORY); // larger than the buffer

	// Sending to a closed port does not break the next receive.
	Ref<NetSocket> closed = NetSocket::create();
	IP::Type closed_type = IP::TYPE_IPV4;
	closed->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, closed_type);
	closed->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0));
	const uint16_t dead_port = uint16_t(closed->get_local_port());
	closed->close();
	EXPECT_EQ(socket->sendto((const uint8_t *)"x", 1, sent, IPAddress("127.0.0.1"), dead_port), OK);
	EXPECT_EQ(socket->recvfrom(buffer, 4, read, from, from_port), ERR_BUSY);
}

TEST(NetSocketWinSockTest, RefusalsAndTheirReports) {
	Ref<NetSocket> socket = NetSocket::create();
	ErrorCapture capture;
	EXPECT_EQ(socket->bind(NetSocket::Address(IPAddress("127.0.0.1"), 0)), ERR_UNCONFIGURED);
	EXPECT_EQ(socket->get_available_bytes(), -1);
	IP::Type type = IP::TYPE_IPV4;
	ASSERT_EQ(socket->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, type), OK);
	EXPECT_EQ(socket->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, type), ERR_ALREADY_IN_USE);
	EXPECT_EQ(socket->bind(NetSocket::Address(IPAddress("::1"), 0)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(socket->join_multicast_group(IPAddress("224.0.0.251"), "no_such_interface"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(socket->poll(NetSocket::POLL_TYPE_IN, 0), ERR_BUSY); // idle: at once
	socket->set_tcp_no_delay_enabled(true);                        // refused on UDP
	ASSERT_EQ(capture.reports.size(), 6u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_open()\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!is_open()\" is true. Returning: -1");
	EXPECT_EQ(capture.reports[2].error, "Condition \"is_open()\" is true. Returning: ERR_ALREADY_IN_USE");
	EXPECT_EQ(capture.reports[3].error, "Condition \"!_can_use_ip(p_addr.ip(), true)\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[4].error, "Condition \"!if_ip.is_valid()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports.back().error, "Condition \"!_is_stream\" is true.");

	Ref<NetSocket> v6 = NetSocket::create();
	IP::Type v6_type = IP::TYPE_IPV6;
	if (v6->open(NetSocket::Family::INET, NetSocket::TYPE_UDP, v6_type) == OK) {
		const size_t before = capture.reports.size();
		EXPECT_EQ(v6->set_broadcasting_enabled(true), ERR_UNAVAILABLE);
		EXPECT_EQ(capture.reports.size(), before); // quietly
	}
	// A second installation of the back end is refused and the first stays.
	NetSocketWinSock::make_default();
	EXPECT_EQ(capture.reports.back().error, "Condition \"_create != nullptr\" is true.");
	EXPECT_TRUE(NetSocket::has_create_func());
}

TEST(IPWindowsTest, InterfacesMatchIpAddr) {
	IP *ip = IP::get_singleton() ? IP::get_singleton() : IP::create();
	HashMap<String, IP::InterfaceInfo> interfaces;
	ip->get_local_interfaces(&interfaces);
	// `ip -j addr` lists each interface with its addresses.
	const std::string expected = run("ip -j addr | python3 -c \"import json, sys; print(' '.join(sorted(i['ifname'] + '=' + a['local'] for i in json.load(sys.stdin) for a in i.get('addr_info', []))), end='')\"");
	std::vector<std::string> got;
	for (const KeyValue<String, IP::InterfaceInfo> &entry : interfaces) {
		for (const IPAddress &address : entry.value.ip_addresses) {
			got.push_back(u8(entry.key) + "=" + u8(String(address)));
		}
		EXPECT_EQ(u8(entry.value.index), run("cat /sys/class/net/" + u8(entry.key) + "/ifindex | tr -d '\\n'"));
	}
	std::string joined;
	for (const std::string &entry : got) {
		joined += (joined.empty() ? "" : " ") + entry;
	}
	// Both sides in Python's canonical address form.
	const std::string normalised = run("python3 -c \"import ipaddress, sys; print(' '.join(sorted(e.split('=')[0] + '=' + str(ipaddress.ip_address(e.split('=')[1])) for e in sys.argv[1].split())), end='')\" '" + joined + "'");
	EXPECT_EQ(normalised, expected);
}

TEST(IPWindowsTest, ResolvesNamesByFamily) {
	IP *ip = IP::get_singleton() ? IP::get_singleton() : IP::create();
	List<IPAddress> v4;
	static_cast<IPWindows *>(ip)->_resolve_hostname(v4, "localhost", IP::TYPE_IPV4);
	ASSERT_FALSE(v4.is_empty());
	for (const IPAddress &address : v4) {
		EXPECT_TRUE(address.is_ipv4());
	}
	// Each address once, though getaddrinfo answers once per socket type.
	List<IPAddress> numeric;
	static_cast<IPWindows *>(ip)->_resolve_hostname(numeric, "127.0.0.1", IP::TYPE_ANY);
	EXPECT_EQ(numeric.size(), 1);
	List<IPAddress> missing;
	static_cast<IPWindows *>(ip)->_resolve_hostname(missing, "no-such-host.invalid", IP::TYPE_ANY);
	EXPECT_TRUE(missing.is_empty());
}

} // namespace test_net_socket_winsock
