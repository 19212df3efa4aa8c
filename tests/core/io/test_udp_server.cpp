#include "core/io/udp_server.h"
#include "tests/core/io/test_net_socket_posix.h"
#include "tests/core/io/test_python_peer.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace udp_server_test {

const IPAddress LOOPBACK(127, 0, 0, 1);

Error send_text(PacketPeerUDP &p_peer, const std::string &p_text) {
	return p_peer.put_packet(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size()));
}

std::string packet_text(PacketPeerUDP &p_peer) {
	const uint8_t *data = nullptr;
	int size = 0;
	if (p_peer.get_packet(&data, size) != OK) {
		return "<none>";
	}
	return std::string(reinterpret_cast<const char *>(data), size_t(size));
}

// A server on a system-chosen port of p_address, with clients bound to
// their own ports that send to it. Loopback datagrams are in the server's
// socket once put_packet returns.
struct Loopback {
	Ref<UDPServer> server = Ref<UDPServer>::instantiate();
	std::vector<Ref<PacketPeerUDP>> clients;

	explicit Loopback(int p_clients, const IPAddress &p_address = LOOPBACK) {
		EXPECT_EQ(server->listen(0, p_address), OK);
		for (int i = 0; i < p_clients; i++) {
			Ref<PacketPeerUDP> client = Ref<PacketPeerUDP>::instantiate();
			EXPECT_EQ(client->bind(0, p_address), OK);
			EXPECT_EQ(client->set_dest_address(String(p_address), server->get_local_port()), OK);
			clients.push_back(client);
		}
	}

	void send(int p_client, const std::string &p_text) {
		EXPECT_EQ(send_text(**clients[size_t(p_client)], p_text), OK);
	}
	int port_of(int p_client) const { return clients[size_t(p_client)]->get_local_port(); }
};

TEST(UDPServerTest, NewServerIsIdle) {
	Ref<UDPServer> server = Ref<UDPServer>::instantiate();
	EXPECT_FALSE(server->is_listening());
	EXPECT_EQ(server->get_max_pending_connections(), 16);
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(server->take_connection().is_null());
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
}

TEST(UDPServerTest, ListenOnceUntilStopped) {
	Ref<UDPServer> server = Ref<UDPServer>::instantiate();
	ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	EXPECT_TRUE(server->is_listening());
	const int port = server->get_local_port();
	EXPECT_GT(port, 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(server->listen(0, LOOPBACK), ERR_ALREADY_IN_USE);
		EXPECT_EQ(server->listen(0, IPAddress()), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.reports.size(), 2u);
		Ref<UDPServer> rival = Ref<UDPServer>::instantiate();
		EXPECT_EQ(rival->listen(0, IPAddress()), ERR_INVALID_PARAMETER);
		EXPECT_NE(rival->listen(uint16_t(port), LOOPBACK), OK);
		EXPECT_FALSE(rival->is_listening());
	}
	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_EQ(server->poll(), ERR_UNCONFIGURED);
	EXPECT_EQ(server->listen(uint16_t(port), LOOPBACK), OK);
}

TEST(UDPServerTest, EachSourceBecomesOnePeerInArrivalOrder) {
	Loopback net(3);
	net.send(1, "b1");
	net.send(0, "a1");
	net.send(1, "b2");
	net.send(2, "c1");
	ASSERT_EQ(net.server->poll(), OK);
	const int expected_order[] = { 1, 0, 2 };
	const int expected_packets[] = { 2, 1, 1 };
	for (int i = 0; i < 3; i++) {
		ASSERT_TRUE(net.server->is_connection_available());
		Ref<PacketPeerUDP> peer = net.server->take_connection();
		ASSERT_TRUE(peer.is_valid());
		const int client = expected_order[i];
		EXPECT_TRUE(peer->is_socket_connected());
		EXPECT_EQ(peer->get_packet_port(), net.port_of(client));
		EXPECT_EQ(peer->get_available_packet_count(), expected_packets[i]);
	}
	EXPECT_FALSE(net.server->is_connection_available());
	EXPECT_TRUE(net.server->take_connection().is_null());
}

TEST(UDPServerTest, PendingLimitRefusesNewSourcesOnly) {
	Loopback net(3);
	net.server->set_max_pending_connections(2);
	net.send(0, "a");
	net.send(1, "b");
	net.send(2, "c");
	ASSERT_EQ(net.server->poll(), OK);
	Ref<PacketPeerUDP> first = net.server->take_connection();
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(first->get_packet_port(), net.port_of(0));

	// A slot is free now; the third source's earlier datagram is gone.
	net.send(2, "c again");
	ASSERT_EQ(net.server->poll(), OK);
	Ref<PacketPeerUDP> second = net.server->take_connection();
	Ref<PacketPeerUDP> third = net.server->take_connection();
	ASSERT_TRUE(third.is_valid());
	EXPECT_EQ(second->get_packet_port(), net.port_of(1));
	EXPECT_EQ(third->get_packet_port(), net.port_of(2));
	EXPECT_EQ(packet_text(**third), "c again");
	EXPECT_EQ(third->get_available_packet_count(), 0);

	// With no pending room at all, known sources still receive.
	net.server->set_max_pending_connections(0);
	Ref<PacketPeerUDP> stranger = Ref<PacketPeerUDP>::instantiate();
	ASSERT_EQ(stranger->set_dest_address("127.0.0.1", net.server->get_local_port()), OK);
	ASSERT_EQ(send_text(**stranger, "hello?"), OK);
	net.send(0, "still here");
	ASSERT_EQ(net.server->poll(), OK);
	EXPECT_FALSE(net.server->is_connection_available());
	EXPECT_EQ(packet_text(**first), "a");
	EXPECT_EQ(packet_text(**first), "still here");
}

TEST(UDPServerTest, LoweringTheLimitDropsTheNewestPending) {
	Loopback net(3);
	for (int i = 0; i < 3; i++) {
		net.send(i, "x");
	}
	ASSERT_EQ(net.server->poll(), OK);
	net.server->set_max_pending_connections(20);
	{
		ErrorCapture capture;
		net.server->set_max_pending_connections(-1);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].message, "Max pending connections value must be a positive number (0 means refuse new connections).");
	}
	EXPECT_EQ(net.server->get_max_pending_connections(), 20);
	net.server->set_max_pending_connections(1);
	Ref<PacketPeerUDP> kept = net.server->take_connection();
	ASSERT_TRUE(kept.is_valid());
	EXPECT_EQ(kept->get_packet_port(), net.port_of(0));
	EXPECT_FALSE(net.server->is_connection_available());
	// The dropped peers left the shared socket open.
	net.send(1, "back");
	ASSERT_EQ(net.server->poll(), OK);
	Ref<PacketPeerUDP> again = net.server->take_connection();
	ASSERT_TRUE(again.is_valid());
	EXPECT_EQ(packet_text(**again), "back");
}

TEST(UDPServerTest, HandedOutPeersShareTheServerSocket) {
	Loopback net(1);
	net.send(0, "hi");
	ASSERT_EQ(net.server->poll(), OK);
	Ref<PacketPeerUDP> peer = net.server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_packet_ip(), "127.0.0.1"); // before any packet is read
	EXPECT_TRUE(peer->is_socket_connected());
	EXPECT_EQ(peer->get_local_port(), net.server->get_local_port());
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->connect_to_host(LOOPBACK, 4242), ERR_LOCKED);
		EXPECT_EQ(peer->join_multicast_group(IPAddress(String("224.0.0.1")), ""), ERR_LOCKED);
		EXPECT_EQ(peer->leave_multicast_group(IPAddress(String("224.0.0.1")), ""), ERR_LOCKED);
		EXPECT_EQ(peer->bind(0, LOOPBACK), ERR_ALREADY_IN_USE);
		EXPECT_EQ(peer->set_dest_address("127.0.0.1", 4242), ERR_ALREADY_IN_USE);
		peer->set_broadcast_enabled(true);
		EXPECT_EQ(capture.reports.size(), 6u);
	}
	// Only the server's poll fills the peer's queue.
	net.send(0, "second");
	EXPECT_EQ(peer->get_available_packet_count(), 1);
	ASSERT_EQ(net.server->poll(), OK);
	EXPECT_EQ(peer->get_available_packet_count(), 2);
	EXPECT_EQ(packet_text(**peer), "hi");
	EXPECT_EQ(packet_text(**peer), "second");

	// Replies leave from the server's port to the source.
	ASSERT_EQ(send_text(**peer, "answer"), OK);
	Ref<PacketPeerUDP> client = net.clients[0];
	for (int i = 0; i < 1000 && client->get_available_packet_count() == 0; i++) {
		usleep(10 * 1000);
	}
	EXPECT_EQ(packet_text(**client), "answer");
	EXPECT_EQ(client->get_packet_port(), net.server->get_local_port());
}

TEST(UDPServerTest, AClosedPeerMakesRoomForItsSourceAgain) {
	Loopback net(1);
	net.send(0, "one");
	ASSERT_EQ(net.server->poll(), OK);
	Ref<PacketPeerUDP> peer = net.server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	peer->close();
	EXPECT_FALSE(peer->is_socket_connected());
	EXPECT_EQ(peer->get_available_packet_count(), -1);
	EXPECT_TRUE(net.server->is_listening());
	net.send(0, "two");
	ASSERT_EQ(net.server->poll(), OK);
	Ref<PacketPeerUDP> fresh = net.server->take_connection();
	ASSERT_TRUE(fresh.is_valid());
	EXPECT_EQ(packet_text(**fresh), "two");

	// A taken peer that is let go removes itself too.
	fresh.unref();
	net.send(0, "three");
	ASSERT_EQ(net.server->poll(), OK);
	EXPECT_TRUE(net.server->is_connection_available());
}

TEST(UDPServerTest, StopLetsGoOfEveryPeer) {
	Loopback net(2);
	net.send(0, "a");
	net.send(1, "b");
	ASSERT_EQ(net.server->poll(), OK);
	Ref<PacketPeerUDP> taken = net.server->take_connection();
	ASSERT_TRUE(taken.is_valid());
	net.server->stop();
	EXPECT_FALSE(taken->is_socket_connected());
	EXPECT_EQ(taken->get_available_packet_count(), -1);
	EXPECT_FALSE(net.server->is_connection_available());
	// The detached peer is an ordinary peer again.
	ASSERT_EQ(taken->bind(0, LOOPBACK), OK);
	ASSERT_EQ(net.server->listen(0, LOOPBACK), OK);
	EXPECT_EQ(net.server->poll(), OK);
	EXPECT_FALSE(net.server->is_connection_available());
	// Destroying the server detaches a peer still taken.
	ASSERT_EQ(net.clients[0]->set_dest_address("127.0.0.1", net.server->get_local_port()), OK);
	net.send(0, "d");
	ASSERT_EQ(net.server->poll(), OK);
	Ref<PacketPeerUDP> last = net.server->take_connection();
	ASSERT_TRUE(last.is_valid());
	net.server.unref();
	EXPECT_FALSE(last->is_socket_connected());
}

TEST(UDPServerTest, DatagramTooLargeForAPeerQueueStillMakesThePeer) {
	Ref<UDPServer> server = Ref<UDPServer>::instantiate();
	const IPAddress ipv6_loopback(String("::1"));
	if (server->listen(0, ipv6_loopback) != OK) {
		GTEST_SKIP() << "no IPv6 loopback";
	}
	// Only IPv6 carries a datagram of more than 65,511 bytes.
	Ref<PacketPeerUDP> client = Ref<PacketPeerUDP>::instantiate();
	ASSERT_EQ(client->set_dest_address("::1", server->get_local_port()), OK);
	ASSERT_EQ(send_text(**client, std::string(65520, 'z')), OK);
	ASSERT_EQ(server->poll(), OK);
	Ref<PacketPeerUDP> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	ASSERT_EQ(send_text(**client, "fits"), OK);
	ASSERT_EQ(server->poll(), OK);
	EXPECT_EQ(packet_text(**peer), "fits");
	EXPECT_EQ(peer->get_packet_ip(), String(ipv6_loopback));
}

TEST(UDPServerTest, PythonClientGetsAnAnswer) {
	Ref<UDPServer> server = Ref<UDPServer>::instantiate();
	ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	PythonPeer python("core/io/peers/net_peer.py", { "udp_send", std::to_string(server->get_local_port()), "ping" });
	const std::string line = python.read_line();
	ASSERT_FALSE(line.empty());
	for (int i = 0; i < 1000 && !server->is_connection_available(); i++) {
		ASSERT_EQ(server->poll(), OK);
		usleep(10 * 1000);
	}
	Ref<PacketPeerUDP> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_packet_port(), std::stoi(line));
	EXPECT_EQ(packet_text(**peer), "ping");
	ASSERT_EQ(send_text(**peer, "pong"), OK);
	EXPECT_EQ(python.read_line(), "pong");
}

TEST(UDPServerTest, AFloodDoesNotHoldOnePollForever) {
	TestFloodSockets flood;
	TestFloodSocket::script.sources = 3;
	Ref<UDPServer> server = Ref<UDPServer>::instantiate();
	ASSERT_EQ(server->listen(0, LOOPBACK), OK);
	server->set_max_pending_connections(2);
	EXPECT_EQ(server->poll(), OK);
	EXPECT_EQ(TestFloodSocket::script.reads, UDPServer::MAX_DATAGRAMS_PER_POLL);
	Ref<PacketPeerUDP> first = server->take_connection();
	Ref<PacketPeerUDP> second = server->take_connection();
	ASSERT_TRUE(second.is_valid());
	EXPECT_FALSE(server->is_connection_available()); // the third source was refused
	EXPECT_EQ(first->get_packet_port(), 5000);
	EXPECT_EQ(second->get_packet_port(), 5001);
	const int per_source = (UDPServer::MAX_DATAGRAMS_PER_POLL + 2) / 3;
	EXPECT_EQ(first->get_available_packet_count(), per_source);
}

} // namespace udp_server_test
