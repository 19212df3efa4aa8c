#include "core/io/packet_peer_udp.h"
#include "tests/core/io/test_net_socket_posix.h"
#include "tests/core/io/test_python_peer.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace packet_peer_udp_test {

const IPAddress LOOPBACK(127, 0, 0, 1);

// Waits, bounded, for a datagram to reach the peer's queue.
int wait_for_packets(PacketPeerUDP &p_peer, int p_count = 1) {
	for (int i = 0; i < 1000 && p_peer.get_available_packet_count() < p_count; i++) {
		usleep(10 * 1000);
	}
	return p_peer.get_available_packet_count();
}

std::string packet_text(PacketPeerUDP &p_peer) {
	const uint8_t *data = nullptr;
	int size = 0;
	if (p_peer.get_packet(&data, size) != OK) {
		return "<none>";
	}
	return std::string(reinterpret_cast<const char *>(data), size_t(size));
}

Error send_text(PacketPeerUDP &p_peer, const std::string &p_text) {
	return p_peer.put_packet(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size()));
}

// A peer bound to a system-chosen loopback port.
Ref<PacketPeerUDP> bound_peer(int p_recv_buffer_size = 65536) {
	Ref<PacketPeerUDP> peer = Ref<PacketPeerUDP>::instantiate();
	EXPECT_EQ(peer->bind(0, LOOPBACK, p_recv_buffer_size), OK);
	return peer;
}

// A peer that sends to p_to's port on loopback.
Ref<PacketPeerUDP> sender_to(PacketPeerUDP &p_to) {
	Ref<PacketPeerUDP> peer = bound_peer();
	EXPECT_EQ(peer->set_dest_address("127.0.0.1", p_to.get_local_port()), OK);
	return peer;
}

TEST(PacketPeerUDPTest, NewPeerHasNothingToGive) {
	ErrorCapture capture;
	Ref<PacketPeerUDP> peer = Ref<PacketPeerUDP>::instantiate();
	EXPECT_FALSE(peer->is_bound());
	EXPECT_FALSE(peer->is_socket_connected());
	EXPECT_EQ(peer->get_available_packet_count(), -1);
	EXPECT_EQ(peer->get_max_packet_size(), 512);
	EXPECT_EQ(peer->get_packet_ip(), "");
	const uint8_t *data = nullptr;
	int size = 0;
	EXPECT_EQ(peer->get_packet(&data, size), FAILED);
	EXPECT_TRUE(capture.reports.empty());
	EXPECT_EQ(send_text(**peer, "x"), ERR_UNCONFIGURED);
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!peer_addr.is_valid()\" is true. Returning: ERR_UNCONFIGURED");
	EXPECT_EQ(peer->leave_multicast_group(IPAddress(String("224.0.0.1")), ""), ERR_UNCONFIGURED);
}

TEST(PacketPeerUDPTest, RefusedArgumentsReportWhy) {
	const char *local_port = "The local port number must be between 0 and 65535 (inclusive).";
	const char *remote_port = "The remote port number must be between 1 and 65535 (inclusive).";
	struct Case {
		const char *what;
		Error (*call)(PacketPeerUDP &);
		Error expected;
		const char *message;
	};
	const Case cases[] = {
		{ "bind 70000", [](PacketPeerUDP &p) { return p.bind(70000); }, ERR_INVALID_PARAMETER, local_port },
		{ "bind -1", [](PacketPeerUDP &p) { return p.bind(-1); }, ERR_INVALID_PARAMETER, local_port },
		{ "bind to no address", [](PacketPeerUDP &p) { return p.bind(0, IPAddress()); }, ERR_INVALID_PARAMETER, "" },
		{ "connect port 0", [](PacketPeerUDP &p) { return p.connect_to_host(LOOPBACK, 0); }, ERR_INVALID_PARAMETER, remote_port },
		{ "connect port 65536", [](PacketPeerUDP &p) { return p.connect_to_host(LOOPBACK, 65536); }, ERR_INVALID_PARAMETER, remote_port },
		{ "connect to the wildcard", [](PacketPeerUDP &p) { return p.connect_to_host(IPAddress(String("*")), 80); }, ERR_INVALID_PARAMETER, "" },
		{ "join no group", [](PacketPeerUDP &p) { return p.join_multicast_group(IPAddress(), ""); }, ERR_INVALID_PARAMETER, "" },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		ErrorCapture capture;
		Ref<PacketPeerUDP> peer = Ref<PacketPeerUDP>::instantiate();
		EXPECT_EQ(c.call(**peer), c.expected);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].message, c.message);
		EXPECT_FALSE(peer->is_bound());
	}
}

TEST(PacketPeerUDPTest, BindChoosesAPortAndRefusesASecondBind) {
	Ref<PacketPeerUDP> peer = bound_peer();
	EXPECT_TRUE(peer->is_bound());
	const int port = peer->get_local_port();
	EXPECT_GT(port, 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->bind(0, LOOPBACK), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.reports.size(), 1u);
	}
	peer->close();
	EXPECT_FALSE(peer->is_bound());
	EXPECT_EQ(peer->bind(port, LOOPBACK), OK);
	EXPECT_EQ(peer->get_local_port(), port);
}

TEST(PacketPeerUDPTest, EchoOverBothFamilies) {
	struct FamilyCase {
		const char *family;
		const char *host;
	};
	const FamilyCase cases[] = { { "4", "127.0.0.1" }, { "6", "::1" } };
	for (const FamilyCase &c : cases) {
		SCOPED_TRACE(c.host);
		PythonPeer python("core/io/peers/net_peer.py", { "udp_echo", c.family, c.host, "2" });
		const std::string line = python.read_line();
		ASSERT_FALSE(line.empty());
		const int port = std::stoi(line);

		// Never bound: the first send opens the socket on a system port.
		Ref<PacketPeerUDP> peer = Ref<PacketPeerUDP>::instantiate();
		ASSERT_EQ(peer->set_dest_address(c.host, port), OK);
		ASSERT_EQ(send_text(**peer, "ping"), OK);
		EXPECT_TRUE(peer->is_bound());
		EXPECT_GT(peer->get_local_port(), 0);
		ASSERT_EQ(wait_for_packets(**peer), 1);
		EXPECT_EQ(packet_text(**peer), "ping");
		EXPECT_EQ(peer->get_packet_ip(), String(IPAddress(String(c.host))));
		EXPECT_EQ(peer->get_packet_port(), port);

		Array values;
		values.push_back(42);
		values.push_back(String::utf8("héllo"));
		ASSERT_EQ(peer->put_var(values), OK);
		ASSERT_EQ(wait_for_packets(**peer), 1);
		Variant back;
		ASSERT_EQ(peer->get_var(back), OK);
		EXPECT_EQ(back, Variant(values));
		EXPECT_EQ(peer->get_available_packet_count(), 0);
	}
}

TEST(PacketPeerUDPTest, HostNamesAreResolvedForTheDestination) {
	Ref<PacketPeerUDP> peer = Ref<PacketPeerUDP>::instantiate();
	IP::create();
	const Error named = peer->set_dest_address("localhost", 4242);
	const Error unnamed = peer->set_dest_address("", 4242);
	memdelete(IP::get_singleton());
	EXPECT_EQ(named, OK);
	EXPECT_EQ(unnamed, ERR_CANT_RESOLVE);
	// The resolved destination was kept: the send opens the socket.
	EXPECT_EQ(send_text(**peer, "hi"), OK);
	EXPECT_TRUE(peer->is_bound());
}

TEST(PacketPeerUDPTest, PacketsFromAPythonSenderKeepOrderAndSource) {
	Ref<PacketPeerUDP> peer = bound_peer();
	PythonPeer python("core/io/peers/net_peer.py", { "udp_send", std::to_string(peer->get_local_port()), "one", "two", "three" });
	const std::string line = python.read_line();
	ASSERT_FALSE(line.empty());
	const int python_port = std::stoi(line);
	ASSERT_EQ(wait_for_packets(**peer, 3), 3);
	for (const char *expected : { "one", "two", "three" }) {
		EXPECT_EQ(packet_text(**peer), expected);
		EXPECT_EQ(peer->get_packet_ip(), "127.0.0.1");
		EXPECT_EQ(peer->get_packet_port(), python_port);
	}
	// Answer to where the packets came from.
	ASSERT_EQ(peer->set_dest_address(peer->get_packet_ip(), peer->get_packet_port()), OK);
	ASSERT_EQ(send_text(**peer, "got them"), OK);
	EXPECT_EQ(python.read_line(), "got them");
}

TEST(PacketPeerUDPTest, AFullQueueDropsWholeDatagrams) {
	// 65535 asks for a queue of 65,536 bytes: one record of 40,024 fits.
	Ref<PacketPeerUDP> receiver = bound_peer(65535);
	Ref<PacketPeerUDP> sender = sender_to(**receiver);
	const std::string big(40000, 'b');
	ASSERT_EQ(send_text(**sender, big), OK);
	ASSERT_EQ(send_text(**sender, big), OK);
	ASSERT_EQ(wait_for_packets(**receiver), 1);
	EXPECT_EQ(receiver->get_available_packet_count(), 1);
	EXPECT_EQ(packet_text(**receiver), big);
	EXPECT_EQ(receiver->get_available_packet_count(), 0);
	ASSERT_EQ(send_text(**sender, "small"), OK);
	ASSERT_EQ(wait_for_packets(**receiver), 1);
	EXPECT_EQ(packet_text(**receiver), "small");
}

TEST(PacketPeerUDPTest, CloseForgetsQueuedDatagrams) {
	Ref<PacketPeerUDP> receiver = bound_peer();
	const int port = receiver->get_local_port();
	Ref<PacketPeerUDP> sender = sender_to(**receiver);
	ASSERT_EQ(send_text(**sender, "old"), OK);
	ASSERT_EQ(wait_for_packets(**receiver), 1);
	receiver->close();
	EXPECT_EQ(receiver->get_available_packet_count(), -1);
	ASSERT_EQ(receiver->bind(port, LOOPBACK), OK);
	ASSERT_EQ(send_text(**sender, "new"), OK);
	ASSERT_EQ(wait_for_packets(**receiver), 1);
	EXPECT_EQ(packet_text(**receiver), "new");
	EXPECT_EQ(receiver->get_available_packet_count(), 0);
}

TEST(PacketPeerUDPTest, ConnectedPeerHearsOnlyItsHostAndKeepsItsDestination) {
	Ref<PacketPeerUDP> peer = bound_peer();
	Ref<PacketPeerUDP> host = sender_to(**peer);
	Ref<PacketPeerUDP> stranger = sender_to(**peer);
	ASSERT_EQ(send_text(**stranger, "before"), OK);
	ASSERT_EQ(wait_for_packets(**peer), 1);

	ASSERT_EQ(peer->connect_to_host(LOOPBACK, host->get_local_port()), OK);
	EXPECT_TRUE(peer->is_socket_connected());
	EXPECT_EQ(peer->get_available_packet_count(), 0); // the queued datagram is gone
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->set_dest_address("127.0.0.1", stranger->get_local_port()), ERR_ALREADY_IN_USE);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Destination address cannot be set for connected sockets");
	}
	ASSERT_EQ(send_text(**stranger, "ignored"), OK);
	ASSERT_EQ(send_text(**host, "heard"), OK);
	ASSERT_EQ(wait_for_packets(**peer), 1);
	EXPECT_EQ(packet_text(**peer), "heard");
	EXPECT_EQ(peer->get_packet_port(), host->get_local_port());

	// Sends still go to the connected host, not the refused destination.
	ASSERT_EQ(send_text(**peer, "reply"), OK);
	ASSERT_EQ(wait_for_packets(**host), 1);
	EXPECT_EQ(packet_text(**host), "reply");
	EXPECT_EQ(stranger->get_available_packet_count(), 0);

	peer->close();
	EXPECT_FALSE(peer->is_socket_connected());
	EXPECT_EQ(peer->set_dest_address("127.0.0.1", 4242), OK);
}

TEST(PacketPeerUDPTest, AFloodDoesNotHoldOnePollForever) {
	TestFloodSockets flood;
	TestFloodSocket::script.datagram_size = 8;
	Ref<PacketPeerUDP> peer = bound_peer();
	// Each poll reads a bounded batch, however much keeps arriving.
	EXPECT_EQ(peer->get_available_packet_count(), PacketPeerUDP::MAX_DATAGRAMS_PER_POLL);
	EXPECT_EQ(TestFloodSocket::script.reads, PacketPeerUDP::MAX_DATAGRAMS_PER_POLL);
	EXPECT_EQ(peer->get_available_packet_count(), 2 * PacketPeerUDP::MAX_DATAGRAMS_PER_POLL);

	const uint8_t *data = nullptr;
	int size = 0;
	ASSERT_EQ(peer->get_packet(&data, size), OK);
	EXPECT_EQ(size, 8);
	EXPECT_EQ(data[0], 0);
	EXPECT_EQ(peer->get_packet_ip(), "192.168.1.5");
	EXPECT_EQ(peer->get_packet_port(), 5000);
}

TEST(PacketPeerUDPTest, BlockingSendsRetryWhileTheSocketIsBusy) {
	TestFloodSockets flood;
	Ref<PacketPeerUDP> peer = Ref<PacketPeerUDP>::instantiate();
	ASSERT_EQ(peer->set_dest_address("127.0.0.1", 4242), OK);

	TestFloodSocket::script.busy_sends = 3;
	EXPECT_EQ(send_text(**peer, "x"), OK);
	EXPECT_EQ(TestFloodSocket::script.sends, 4);

	peer->set_blocking_mode(false);
	TestFloodSocket::script.busy_sends = 1;
	EXPECT_EQ(send_text(**peer, "x"), ERR_BUSY);
	EXPECT_EQ(send_text(**peer, "x"), OK);
	EXPECT_EQ(TestFloodSocket::script.sends, 6);
}

} // namespace packet_peer_udp_test
