#include "core/io/tcp_server.h"
#include "tests/core/io/test_python_peer.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace stream_peer_tcp_test {

// Polls a connecting peer until it settles, waiting on the socket between
// polls; bounded so a silent peer fails the test.
StreamPeerSocket::Status settle(StreamPeerSocket &p_peer) {
	for (int i = 0; i < 100 && p_peer.get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
		p_peer.wait(NetSocket::POLL_TYPE_OUT, 100);
		p_peer.poll();
	}
	return p_peer.get_status();
}

bool wait_for_connection(TCPServer &p_server) {
	for (int i = 0; i < 100 && !p_server.is_connection_available(); i++) {
		usleep(100 * 1000);
	}
	return p_server.is_connection_available();
}

int read_port(PythonPeer &p_peer) {
	const std::string line = p_peer.read_line();
	return line.empty() ? 0 : std::stoi(line);
}

TEST(StreamPeerTCPTest, TypedValuesEchoOverBothFamilies) {
	struct FamilyCase {
		const char *family;
		const char *host;
	};
	const FamilyCase cases[] = { { "4", "127.0.0.1" }, { "6", "::1" } };
	for (const FamilyCase &c : cases) {
		SCOPED_TRACE(c.host);
		PythonPeer python("core/io/peers/net_peer.py", { "tcp_echo", c.family, c.host });
		const int port = read_port(python);
		ASSERT_GT(port, 0);

		Ref<StreamPeerTCP> peer = Ref<StreamPeerTCP>::instantiate();
		ASSERT_EQ(peer->connect_to_host(String(c.host), port), OK);
		ASSERT_EQ(settle(**peer), StreamPeerSocket::STATUS_CONNECTED);
		EXPECT_EQ(String(peer->get_connected_host()), String(IPAddress(String(c.host))));
		EXPECT_EQ(peer->get_connected_port(), port);
		EXPECT_GT(peer->get_local_port(), 0);
		peer->set_no_delay(true);

		peer->put_32(-123456);
		peer->put_utf8_string(String::utf8("héllo"));
		peer->set_big_endian(true);
		peer->put_u64(0xBEEF);
		peer->set_big_endian(false);
		EXPECT_EQ(peer->get_32(), -123456);
		EXPECT_EQ(peer->get_utf8_string(), String::utf8("héllo"));
		peer->set_big_endian(true);
		EXPECT_EQ(peer->get_u64(), 0xBEEFu);
		EXPECT_EQ(peer->get_available_bytes(), 0);

		int received = -1;
		uint8_t byte = 0;
		EXPECT_EQ(peer->get_partial_data(&byte, 1, received), OK);
		EXPECT_EQ(received, 0);
		EXPECT_EQ(peer->put_data(nullptr, 0), OK);
		peer->disconnect_from_host();
		EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
		EXPECT_EQ(peer->get_connected_port(), 0);
	}
}

TEST(StreamPeerTCPTest, OrderlyRemoteCloseEndsInStatusNone) {
	// Seen through poll, and seen by a read.
	for (const bool by_poll : { true, false }) {
		SCOPED_TRACE(by_poll ? "poll" : "read");
		PythonPeer python("core/io/peers/net_peer.py", { "tcp_close_after", "4", "127.0.0.1", "bye" });
		const int port = read_port(python);
		ASSERT_GT(port, 0);
		Ref<StreamPeerTCP> peer = Ref<StreamPeerTCP>::instantiate();
		ASSERT_EQ(peer->connect_to_host(IPAddress(127, 0, 0, 1), port), OK);
		ASSERT_EQ(settle(**peer), StreamPeerSocket::STATUS_CONNECTED);
		uint8_t text[8] = {};
		EXPECT_EQ(peer->get_data(text, 3), OK);
		EXPECT_EQ(memcmp(text, "bye", 3), 0);
		if (by_poll) {
			for (int i = 0; i < 100 && peer->get_status() == StreamPeerSocket::STATUS_CONNECTED; i++) {
				peer->wait(NetSocket::POLL_TYPE_IN, 100);
				EXPECT_EQ(peer->poll(), OK);
			}
		} else {
			EXPECT_EQ(peer->get_data(text, 4), ERR_FILE_EOF);
		}
		EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
		EXPECT_EQ(peer->put_data(text, 1), FAILED);
		EXPECT_EQ(peer->poll(), OK);
	}
}

TEST(StreamPeerTCPTest, ServerHandsOutConnectedPeers) {
	Ref<TCPServer> server = Ref<TCPServer>::instantiate();
	EXPECT_FALSE(server->is_connection_available());
	EXPECT_TRUE(server->take_connection().is_null());
	ASSERT_EQ(server->listen(0, IPAddress(127, 0, 0, 1)), OK);
	EXPECT_TRUE(server->is_listening());
	EXPECT_TRUE(server->take_connection().is_null());
	const int port = server->get_local_port();
	ASSERT_GT(port, 0);

	{
		ErrorCapture capture;
		EXPECT_EQ(server->listen(0), ERR_ALREADY_IN_USE);
		Ref<TCPServer> rival = Ref<TCPServer>::instantiate();
		EXPECT_EQ(rival->listen(uint16_t(port), IPAddress(127, 0, 0, 1)), ERR_ALREADY_IN_USE);
		EXPECT_FALSE(rival->is_listening());
	}

	PythonPeer python("core/io/peers/net_peer.py", { "tcp_client", std::to_string(port), "ping" });
	ASSERT_EQ(python.read_line(), "ready");
	ASSERT_TRUE(wait_for_connection(**server));
	Ref<StreamPeerTCP> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(String(peer->get_connected_host()), "127.0.0.1");
	EXPECT_GT(peer->get_connected_port(), 0);
	uint8_t text[4] = {};
	ASSERT_EQ(peer->get_data(text, 4), OK);
	EXPECT_EQ(peer->put_data(text, 4), OK);
	EXPECT_EQ(python.read_line(), "ping");

	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_EQ(server->listen(0, IPAddress(127, 0, 0, 1)), OK);
}

TEST(StreamPeerTCPTest, RefusedArguments) {
	ErrorCapture capture;
	Ref<StreamPeerTCP> peer = Ref<StreamPeerTCP>::instantiate();
	struct ConnectCase {
		IPAddress host;
		int port;
		Error expected;
	};
	const ConnectCase cases[] = {
		{ IPAddress(127, 0, 0, 1), 0, ERR_INVALID_PARAMETER },
		{ IPAddress(127, 0, 0, 1), 65536, ERR_INVALID_PARAMETER },
		{ IPAddress(String("*")), 80, ERR_INVALID_PARAMETER },
		{ IPAddress(), 80, ERR_INVALID_PARAMETER },
	};
	for (const ConnectCase &c : cases) {
		EXPECT_EQ(peer->connect_to_host(c.host, c.port), c.expected) << c.port;
		EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
	}
	EXPECT_EQ(peer->connect_to_host(String(""), 80), ERR_CANT_RESOLVE);
	EXPECT_EQ(peer->bind(65536, IPAddress(String("*"))), ERR_INVALID_PARAMETER);
	peer->set_no_delay(true); // not open: reported, nothing changes

	ASSERT_EQ(peer->bind(0, IPAddress(127, 0, 0, 1)), OK);
	EXPECT_GT(peer->get_local_port(), 0);
	EXPECT_EQ(peer->bind(0, IPAddress(127, 0, 0, 1)), ERR_ALREADY_IN_USE);

	Ref<TCPServer> server = Ref<TCPServer>::instantiate();
	EXPECT_EQ(server->listen(0, IPAddress(String("junk"))), ERR_INVALID_PARAMETER);
	EXPECT_EQ(server->listen(0, IPAddress(127, 0, 0, 1)), OK);
	const int server_port = server->get_local_port();
	const int bound_port = peer->get_local_port();
	// The bound socket is reused, so the connection leaves from its port.
	ASSERT_EQ(peer->connect_to_host(IPAddress(127, 0, 0, 1), server_port), OK);
	EXPECT_EQ(peer->connect_to_host(IPAddress(127, 0, 0, 1), server_port), ERR_ALREADY_IN_USE);
	ASSERT_EQ(settle(**peer), StreamPeerSocket::STATUS_CONNECTED);
	ASSERT_TRUE(wait_for_connection(**server));
	Ref<StreamPeerTCP> accepted = server->take_connection();
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(accepted->get_connected_port(), bound_port);
}

TEST(StreamPeerTCPTest, FailedConnectShowsInPoll) {
	// A port that was just free: nothing listens there.
	int port = 0;
	{
		Ref<TCPServer> server = Ref<TCPServer>::instantiate();
		ASSERT_EQ(server->listen(0, IPAddress(127, 0, 0, 1)), OK);
		port = server->get_local_port();
	}
	ErrorCapture capture;
	Ref<StreamPeerTCP> peer = Ref<StreamPeerTCP>::instantiate();
	const Error err = peer->connect_to_host(IPAddress(127, 0, 0, 1), port);
	if (err == OK) {
		EXPECT_EQ(settle(**peer), StreamPeerSocket::STATUS_ERROR);
		EXPECT_EQ(peer->connect_to_host(IPAddress(127, 0, 0, 1), port), ERR_ALREADY_IN_USE);
		peer->disconnect_from_host();
	} else {
		// Refused at once: reported, and the peer is idle again.
		EXPECT_EQ(err, FAILED);
	}
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
}

} // namespace stream_peer_tcp_test
