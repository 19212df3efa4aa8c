#include "core/io/uds_server.h"
#include "tests/core/io/test_python_peer.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace stream_peer_uds_test {

// A private folder for socket files, removed with the object.
struct SocketDir {
	std::string path;
	SocketDir() {
		char tmpl[] = "/tmp/vantor_uds_XXXXXX";
		const char *made = mkdtemp(tmpl);
		path = made ? made : "";
	}
	~SocketDir() {
		if (!path.empty()) {
			std::system(("rm -rf '" + path + "'").c_str());
		}
	}
	std::string file(const std::string &p_name) const { return path + "/" + p_name; }
};

String gstr(const std::string &p_text) {
	return String::utf8(p_text.c_str());
}

// Polls a connecting peer until it settles; bounded so a silent peer fails
// the test.
StreamPeerSocket::Status settle(StreamPeerUDS &p_peer) {
	for (int i = 0; i < 100 && p_peer.get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
		p_peer.wait(NetSocket::POLL_TYPE_OUT, 100);
		p_peer.poll();
	}
	return p_peer.get_status();
}

TEST(StreamPeerUDSTest, EchoThroughANonAsciiPath) {
	SocketDir dir;
	const std::string path = dir.file("s\xc3\xb3" "ck");
	PythonPeer python("core/io/peers/net_peer.py", { "uds_echo", path });
	ASSERT_EQ(python.read_line(), "ready");

	Ref<StreamPeerUDS> peer = Ref<StreamPeerUDS>::instantiate();
	ASSERT_EQ(peer->connect_to_host(gstr(path)), OK);
	ASSERT_EQ(settle(**peer), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(peer->get_connected_path(), gstr(path));
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->connect_to_host(gstr(path)), ERR_ALREADY_IN_USE);
		EXPECT_EQ(capture.count(), 1u);
	}
	peer->put_32(-77);
	peer->put_utf8_string(String::utf8("héllo"));
	EXPECT_EQ(peer->get_32(), -77);
	EXPECT_EQ(peer->get_utf8_string(), String::utf8("héllo"));
	peer->disconnect_from_host();
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
	EXPECT_EQ(peer->get_connected_path(), "");
}

TEST(StreamPeerUDSTest, RefusedConnectsLeaveThePeerReady) {
	SocketDir dir;
	Ref<StreamPeerUDS> peer = Ref<StreamPeerUDS>::instantiate();
	Ref<UDSServer> server = Ref<UDSServer>::instantiate();
	{
		ErrorCapture capture;
		EXPECT_EQ(peer->connect_to_host(""), ERR_INVALID_PARAMETER);
		EXPECT_EQ(server->listen(""), ERR_INVALID_PARAMETER);
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_path.is_empty()\" is true. Returning: ERR_INVALID_PARAMETER");
		// Nothing listens there: refused at once, and the socket is closed.
		EXPECT_EQ(peer->connect_to_host(gstr(dir.file("nobody"))), FAILED);
		EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_NONE);
		EXPECT_EQ(capture.reports.back().error, "Connection to remote host failed!");
	}
	ASSERT_EQ(server->listen(gstr(dir.file("server"))), OK);
	ASSERT_EQ(peer->connect_to_host(gstr(dir.file("server"))), OK);
	EXPECT_EQ(settle(**peer), StreamPeerSocket::STATUS_CONNECTED);

	// A bound peer holds its socket open: connecting it is refused.
	Ref<StreamPeerUDS> bound = Ref<StreamPeerUDS>::instantiate();
	ASSERT_EQ(bound->bind(gstr(dir.file("client"))), OK);
	ErrorCapture capture;
	EXPECT_EQ(bound->connect_to_host(gstr(dir.file("server"))), ERR_ALREADY_IN_USE);
	EXPECT_EQ(bound->bind(gstr(dir.file("other"))), ERR_ALREADY_IN_USE);
	EXPECT_EQ(capture.count(), 2u);
}

TEST(StreamPeerUDSTest, ServerHandsOutConnectedPeers) {
	SocketDir dir;
	const std::string path = dir.file("server");
	Ref<UDSServer> server = Ref<UDSServer>::instantiate();
	EXPECT_FALSE(server->is_listening());
	EXPECT_TRUE(server->take_connection().is_null());
	ASSERT_EQ(server->listen(gstr(path)), OK);
	EXPECT_TRUE(server->is_listening());
	{
		ErrorCapture capture;
		EXPECT_EQ(server->listen(gstr(dir.file("again"))), ERR_ALREADY_IN_USE);
		// The path is taken by a live socket.
		Ref<UDSServer> rival = Ref<UDSServer>::instantiate();
		EXPECT_EQ(rival->listen(gstr(path)), ERR_ALREADY_IN_USE);
		EXPECT_FALSE(rival->is_listening());
	}

	PythonPeer python("core/io/peers/net_peer.py", { "uds_client", path, "ping" });
	ASSERT_EQ(python.read_line(), "ready");
	for (int i = 0; i < 100 && !server->is_connection_available(); i++) {
		usleep(100 * 1000);
	}
	Ref<StreamPeerUDS> peer = server->take_connection();
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(peer->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	EXPECT_EQ(peer->get_connected_path(), "");
	uint8_t text[4] = {};
	ASSERT_EQ(peer->get_data(text, 4), OK);
	EXPECT_EQ(peer->put_data(text, 4), OK);
	EXPECT_EQ(python.read_line(), "ping");

	Ref<StreamPeerSocket> none = server->take_socket_connection();
	EXPECT_TRUE(none.is_null());
	server->stop();
	EXPECT_FALSE(server->is_listening());
	EXPECT_EQ(server->listen(gstr(dir.file("second"))), OK);
}

} // namespace stream_peer_uds_test
