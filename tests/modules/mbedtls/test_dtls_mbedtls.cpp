#include "modules/mbedtls/dtls_server_mbedtls.h"
#include "modules/mbedtls/packet_peer_mbed_dtls.h"

#include "core/io/udp_server.h"
#include "tests/modules/mbedtls/test_tls_fixture.h"
#include "tests/core/crypto/openssl_tool.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/core/io/test_net_socket_posix.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace test_dtls_mbedtls {

// Every wait in this file is a bounded number of short sleeps.
constexpr int WAIT_STEPS = 2000;
constexpr std::chrono::milliseconds WAIT_STEP(5);

const IPAddress LOOPBACK(127, 0, 0, 1);

Error put_text(PacketPeer &p_peer, const std::string &p_text) {
	return p_peer.put_packet(reinterpret_cast<const uint8_t *>(p_text.data()), int(p_text.size()));
}

// A DTLS server on loopback: a UDP server sorts the datagrams, and every
// UDP peer it hands out goes through the DTLS server. Peers refused on
// their first step (the cookie exchange) are dropped, as a game would.
struct Server {
	Ref<UDPServer> udp = Ref<UDPServer>::instantiate();
	Ref<DTLSServer> dtls = Ref<DTLSServer>(DTLSServer::create());
	std::vector<Ref<PacketPeerDTLS>> peers;
	int taken = 0;
	std::vector<int> first_statuses;

	explicit Server(const Ref<TLSOptions> &p_options) {
		EXPECT_EQ(udp->listen(0, LOOPBACK), OK);
		EXPECT_EQ(dtls->setup(p_options), OK);
	}
	int port() const { return udp->get_local_port(); }

	void pump() {
		udp->poll();
		while (udp->is_connection_available()) {
			Ref<PacketPeerDTLS> peer = dtls->take_connection(udp->take_connection());
			first_statuses.push_back(peer->get_status());
			if (peer->get_status() == PacketPeerDTLS::STATUS_HANDSHAKING) {
				peers.push_back(peer);
			}
		}
		for (const Ref<PacketPeerDTLS> &peer : peers) {
			peer->poll();
		}
	}
};

// A client DTLS peer over a UDP peer connected to the server's port.
Ref<PacketPeerDTLS> start_client(int p_port, const Ref<TLSOptions> &p_options, Ref<PacketPeerUDP> *r_udp = nullptr) {
	Ref<PacketPeerUDP> udp = Ref<PacketPeerUDP>::instantiate();
	EXPECT_EQ(udp->connect_to_host(LOOPBACK, p_port), OK);
	Ref<PacketPeerDTLS> client = Ref<PacketPeerDTLS>(PacketPeerDTLS::create());
	EXPECT_EQ(client->connect_to_peer(udp, "localhost", p_options), OK);
	if (r_udp) {
		*r_udp = udp;
	}
	return client;
}

// Pumps both ends until the client is through the handshake or has failed.
void run_handshake(Server &p_server, const Ref<PacketPeerDTLS> &p_client) {
	for (int i = 0; i < WAIT_STEPS && p_client->get_status() == PacketPeerDTLS::STATUS_HANDSHAKING; i++) {
		p_server.pump();
		p_client->poll();
		if (i > 20) {
			std::this_thread::sleep_for(WAIT_STEP);
		}
	}
	for (int i = 0; i < 20; i++) {
		p_server.pump(); // the server's last flight
	}
}

// Pumps p_pump and polls the peer until a decrypted packet waits; false
// when none comes in time or the peer drops.
template <typename Pump>
bool wait_packet(const Ref<PacketPeerDTLS> &p_peer, Pump p_pump) {
	for (int i = 0; i < WAIT_STEPS && p_peer->get_status() == PacketPeerDTLS::STATUS_CONNECTED; i++) {
		p_pump();
		p_peer->poll();
		if (p_peer->get_available_packet_count() > 0) {
			return true;
		}
		std::this_thread::sleep_for(WAIT_STEP);
	}
	return false;
}

template <typename Pump>
std::string next_packet(const Ref<PacketPeerDTLS> &p_peer, Pump p_pump) {
	const uint8_t *data = nullptr;
	int size = 0;
	if (!wait_packet(p_peer, p_pump) || p_peer->get_packet(&data, size) != OK) {
		return "<none>";
	}
	return std::string(reinterpret_cast<const char *>(data), size_t(size));
}

// An openssl process in the background, ended with the object; its output
// goes to a file. "timeout" ends it even if the test dies first.
class OpenSSLProcess {
	pid_t pid = -1;
	std::string output;

public:
	OpenSSLProcess(const std::string &p_args, const std::string &p_output, const std::string &p_stdin_script) :
			output(p_output) {
		const std::string cmd = "(" + p_stdin_script + ") | exec timeout 30 openssl " + p_args + " > '" + p_output + "' 2>&1";
		pid = fork();
		if (pid == 0) {
			setpgid(0, 0);
			execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char *>(nullptr));
			_exit(127);
		}
	}
	bool printed(const std::string &p_text) const { return openssl_tool::read_text(output).find(p_text) != std::string::npos; }
	~OpenSSLProcess() {
		if (pid > 0) {
			kill(-pid, SIGTERM);
			waitpid(pid, nullptr, 0);
		}
	}
};

class DTLSMbedTLSTest : public TLSCertificateTest {};

TEST_F(DTLSMbedTLSTest, CookieExchangeHandshakePacketsAndClose) {
	Server server(server_options);
	Ref<PacketPeerDTLS> client;
	{
		ErrorCapture capture;
		client = start_client(server.port(), TLSOptions::client(cert));
		EXPECT_EQ(client->get_class(), "PacketPeerDTLS");
		EXPECT_EQ(client->get_status(), PacketPeerDTLS::STATUS_HANDSHAKING);
		run_handshake(server, client);
		// The cookie request that answers the first hello is no failure to report.
		EXPECT_EQ(capture.count(), 0u);
	}
	ASSERT_EQ(client->get_status(), PacketPeerDTLS::STATUS_CONNECTED);
	ASSERT_EQ(server.first_statuses.size(), 2u);
	EXPECT_EQ(server.first_statuses[0], PacketPeerDTLS::STATUS_ERROR);
	EXPECT_EQ(server.first_statuses[1], PacketPeerDTLS::STATUS_HANDSHAKING);
	ASSERT_EQ(server.peers.size(), 1u);
	Ref<PacketPeerDTLS> accepted = server.peers[0];
	ASSERT_EQ(accepted->get_status(), PacketPeerDTLS::STATUS_CONNECTED);

	EXPECT_EQ(client->get_max_packet_size(), 488);
	EXPECT_EQ(put_text(**client, ""), OK);
	const uint8_t *data = nullptr;
	int size = -1;
	EXPECT_EQ(accepted->get_packet(&data, size), OK); // nothing waiting
	EXPECT_EQ(size, 0);

	ASSERT_EQ(put_text(**client, "ping"), OK);
	ASSERT_EQ(put_text(**client, "again"), OK);
	auto pump_server = [&]() { server.udp->poll(); };
	EXPECT_EQ(next_packet(accepted, pump_server), "ping");
	EXPECT_EQ(next_packet(accepted, pump_server), "again");
	ASSERT_EQ(put_text(**accepted, "pong"), OK);
	EXPECT_EQ(next_packet(client, [] {}), "pong");

	Array values;
	values.push_back(7);
	values.push_back(String("seven"));
	ASSERT_EQ(client->put_var(values), OK);
	ASSERT_TRUE(wait_packet(accepted, pump_server));
	Variant back;
	ASSERT_EQ(accepted->get_var(back), OK);
	EXPECT_EQ(back, Variant(values));

	// The close notification reaches the other end.
	client->disconnect_from_peer();
	EXPECT_EQ(client->get_status(), PacketPeerDTLS::STATUS_DISCONNECTED);
	for (int i = 0; i < WAIT_STEPS && accepted->get_status() == PacketPeerDTLS::STATUS_CONNECTED; i++) {
		server.udp->poll();
		accepted->poll();
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	EXPECT_EQ(accepted->get_status(), PacketPeerDTLS::STATUS_DISCONNECTED);
}

TEST_F(DTLSMbedTLSTest, RefusedUseReportsAndChangesNothing) {
	EXPECT_TRUE(PacketPeerDTLS::is_available());
	EXPECT_TRUE(DTLSServer::is_available());
	Ref<PacketPeerDTLS> peer = Ref<PacketPeerDTLS>(PacketPeerDTLS::create());
	Ref<DTLSServer> dtls = Ref<DTLSServer>(DTLSServer::create());
	Ref<PacketPeerUDP> bound = Ref<PacketPeerUDP>::instantiate();
	ASSERT_EQ(bound->bind(0, LOOPBACK), OK);
	ErrorCapture capture;
	EXPECT_EQ(peer->connect_to_peer(Ref<PacketPeerUDP>(), "localhost"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->connect_to_peer(bound, "localhost"), ERR_INVALID_PARAMETER); // bound, not connected
	EXPECT_EQ(capture.count(), 2u);

	// A peer that is not connected refuses transfers and polls quietly.
	const uint8_t *data = nullptr;
	int size = 0;
	EXPECT_EQ(peer->get_packet(&data, size), ERR_UNCONFIGURED);
	EXPECT_EQ(put_text(**peer, "x"), ERR_UNCONFIGURED);
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	EXPECT_EQ(capture.count(), 5u);
	peer->poll();
	peer->disconnect_from_peer();
	EXPECT_EQ(capture.count(), 5u);
	EXPECT_EQ(peer->get_status(), PacketPeerDTLS::STATUS_DISCONNECTED);
	EXPECT_EQ(peer->get_max_packet_size(), 488);

	EXPECT_TRUE(dtls->take_connection(bound).is_null()); // before setup
	EXPECT_EQ(capture.reports.back().error, "Condition \"tls_options.is_null()\" is true. Returning: out");
	EXPECT_EQ(dtls->setup(Ref<TLSOptions>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(dtls->setup(TLSOptions::client()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(dtls->setup(server_options), OK);
	EXPECT_EQ(dtls->setup(server_options), ERR_ALREADY_IN_USE);
	EXPECT_TRUE(dtls->take_connection(Ref<PacketPeerUDP>()).is_null());
	dtls->stop();
	EXPECT_EQ(dtls->setup(server_options), OK);

	uninitialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
	EXPECT_FALSE(PacketPeerDTLS::is_available());
	EXPECT_EQ(PacketPeerDTLS::create(), nullptr);
	EXPECT_EQ(DTLSServer::create(), nullptr);
	initialize_mbedtls_module(MODULE_INITIALIZATION_LEVEL_CORE);
}

TEST_F(DTLSMbedTLSTest, UntrustedServerFailsTheHandshakeWithAReport) {
	Server server(server_options);
	ErrorCapture capture;
	Ref<PacketPeerDTLS> client = start_client(server.port(), TLSOptions::client(load_cert("other.crt")));
	run_handshake(server, client);
	EXPECT_EQ(client->get_status(), PacketPeerDTLS::STATUS_ERROR);
	bool reported = false;
	for (const ErrorReport &report : capture.reports) {
		reported = reported || report.message.rfind("TLS handshake error: -", 0) == 0 || report.error.rfind("TLS handshake error: -", 0) == 0;
	}
	EXPECT_TRUE(reported);
}

TEST_F(DTLSMbedTLSTest, ASendThatWouldBlockIsBusyAndGoesOutOnRetry) {
	TestFloodSockets sockets;
	TestFloodSocket::script.read_limit = 0; // real traffic only
	Server server(server_options);
	Ref<PacketPeerUDP> udp;
	Ref<PacketPeerDTLS> client = start_client(server.port(), TLSOptions::client(cert), &udp);
	run_handshake(server, client);
	ASSERT_EQ(client->get_status(), PacketPeerDTLS::STATUS_CONNECTED);
	ASSERT_EQ(server.peers.size(), 1u);
	Ref<PacketPeerDTLS> accepted = server.peers[0];

	udp->set_blocking_mode(false);
	TestFloodSocket::script.busy_sends = 1;
	EXPECT_EQ(put_text(**client, "first"), ERR_BUSY);
	EXPECT_EQ(put_text(**client, "first"), OK);
	ASSERT_EQ(put_text(**client, "second"), OK);
	auto pump_server = [&]() { server.udp->poll(); };
	EXPECT_EQ(next_packet(accepted, pump_server), "first");
	EXPECT_EQ(next_packet(accepted, pump_server), "second");
}

TEST_F(DTLSMbedTLSTest, ServerTalksToOpenSSLClient) {
	Server server(server_options);
	OpenSSLProcess openssl("s_client -dtls1_2 -connect 127.0.0.1:" + std::to_string(server.port()) + " -servername localhost", path("s_client.txt"), "sleep 2; echo hello; sleep 5");
	Ref<PacketPeerDTLS> accepted;
	for (int i = 0; i < WAIT_STEPS && accepted.is_null(); i++) {
		server.pump();
		for (const Ref<PacketPeerDTLS> &peer : server.peers) {
			if (peer->get_status() == PacketPeerDTLS::STATUS_CONNECTED) {
				accepted = peer;
			}
		}
		std::this_thread::sleep_for(WAIT_STEP);
	}
	ASSERT_TRUE(accepted.is_valid());
	EXPECT_EQ(next_packet(accepted, [&]() { server.udp->poll(); }), "hello\n");
	ASSERT_EQ(put_text(**accepted, "pong\n"), OK);
	bool seen = false;
	for (int i = 0; i < WAIT_STEPS && !seen; i++) {
		seen = openssl.printed("pong");
		std::this_thread::sleep_for(WAIT_STEP);
	}
	EXPECT_TRUE(seen);
}

TEST_F(DTLSMbedTLSTest, ClientTalksToOpenSSLServer) {
	int port = 0;
	{
		Ref<PacketPeerUDP> probe = Ref<PacketPeerUDP>::instantiate();
		ASSERT_EQ(probe->bind(0, LOOPBACK), OK);
		port = probe->get_local_port();
	}
	OpenSSLProcess openssl("s_server -dtls1_2 -listen -accept 127.0.0.1:" + std::to_string(port) + " -cert " + path("server.crt") + " -key " + path("server.key"), path("s_server.txt"), "sleep 4; echo world; sleep 5");
	bool ready = false;
	for (int i = 0; i < WAIT_STEPS && !ready; i++) {
		ready = openssl.printed("ACCEPT");
		std::this_thread::sleep_for(WAIT_STEP);
	}
	ASSERT_TRUE(ready);
	Ref<PacketPeerUDP> udp = Ref<PacketPeerUDP>::instantiate();
	ASSERT_EQ(udp->connect_to_host(LOOPBACK, port), OK);
	Ref<PacketPeerDTLS> client = Ref<PacketPeerDTLS>(PacketPeerDTLS::create());
	ASSERT_EQ(client->connect_to_peer(udp, "localhost", TLSOptions::client(cert)), OK);
	for (int i = 0; i < WAIT_STEPS && client->get_status() == PacketPeerDTLS::STATUS_HANDSHAKING; i++) {
		client->poll();
		std::this_thread::sleep_for(WAIT_STEP);
	}
	ASSERT_EQ(client->get_status(), PacketPeerDTLS::STATUS_CONNECTED);
	ASSERT_EQ(put_text(**client, "hello\n"), OK);
	EXPECT_EQ(next_packet(client, [] {}), "world\n");
	bool seen = false;
	for (int i = 0; i < WAIT_STEPS && !seen; i++) {
		seen = openssl.printed("hello");
		std::this_thread::sleep_for(WAIT_STEP);
	}
	EXPECT_TRUE(seen);
}

} // namespace test_dtls_mbedtls
