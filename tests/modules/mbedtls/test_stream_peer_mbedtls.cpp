#include "modules/mbedtls/stream_peer_mbedtls.h"

#include "core/config/project_settings.h"
#include "core/io/ip_address.h"
#include "core/io/stream_peer_tcp.h"
#include "tests/modules/mbedtls/test_tls_fixture.h"
#include "tests/core/crypto/openssl_tool.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>

#include <chrono>
#include <deque>
#include <memory>
#include <thread>

namespace test_stream_peer_mbedtls {

// Every wait in this file is a bounded number of short sleeps.
constexpr int WAIT_STEPS = 1000;
constexpr std::chrono::milliseconds WAIT_STEP(10);

// Two in-memory byte queues, one each way.
struct Wire {
	std::deque<uint8_t> to_server, to_client;
};

class WirePeer : public StreamPeer {
	std::shared_ptr<Wire> wire;
	bool server_side;

	std::deque<uint8_t> &out() { return server_side ? wire->to_client : wire->to_server; }
	std::deque<uint8_t> &in() { return server_side ? wire->to_server : wire->to_client; }

public:
	bool fail_writes = false;
	// Bytes the way out holds before writes would block, as a socket buffer.
	size_t capacity = SIZE_MAX;

	WirePeer(std::shared_ptr<Wire> p_wire, bool p_server_side)
	    : wire(p_wire), server_side(p_server_side) {}

	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = 0;
		if (fail_writes) {
			return FAILED;
		}
		const size_t room = capacity > out().size() ? capacity - out().size() : 0;
		r_sent = int(std::min(size_t(p_bytes), room));
		out().insert(out().end(), p_data, p_data + r_sent);
		return OK;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = std::min(p_bytes, int(in().size()));
		std::copy(in().begin(), in().begin() + r_received, p_buffer);
		in().erase(in().begin(), in().begin() + r_received);
		return OK;
	}
	Error put_data(const uint8_t *p_data, int p_bytes) override {
		int sent = 0;
		return put_partial_data(p_data, p_bytes, sent);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		const Error err = get_partial_data(p_buffer, p_bytes, got);
		return (err == OK && got < p_bytes) ? ERR_BUSY : err;
	}
	int get_available_bytes() const override { return int(server_side ? wire->to_server.size() : wire->to_client.size()); }
};

// A non-blocking socket as a stream, for connections the test accepts.
class SocketPeer : public StreamPeer {
	int fd;

public:
	explicit SocketPeer(int p_fd)
	    : fd(p_fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }
	~SocketPeer() override { close(fd); }

	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		const ssize_t n = send(fd, p_data, size_t(p_bytes), MSG_NOSIGNAL);
		r_sent = n > 0 ? int(n) : 0;
		return (n >= 0 || errno == EAGAIN) ? OK : FAILED;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		const ssize_t n = recv(fd, p_buffer, size_t(p_bytes), 0);
		r_received = n > 0 ? int(n) : 0;
		if (n == 0 && p_bytes > 0) {
			return ERR_FILE_EOF;
		}
		return (n >= 0 || errno == EAGAIN) ? OK : FAILED;
	}
	Error put_data(const uint8_t *p_data, int p_bytes) override {
		int sent = 0;
		return put_partial_data(p_data, p_bytes, sent);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		return get_partial_data(p_buffer, p_bytes, got);
	}
	int get_available_bytes() const override { return 0; }
};

// A listening loopback socket on a free port.
struct Listener {
	int fd = -1;
	int port = 0;
	Listener() {
		fd = socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr = {};
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
		listen(fd, 4);
		socklen_t len = sizeof(addr);
		getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
		port = ntohs(addr.sin_port);
		fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
	}
	~Listener() { close(fd); }
	// The next connection, or -1 when none came in time.
	int accept_bounded() const {
		for (int i = 0; i < WAIT_STEPS; i++) {
			const int c = accept(fd, nullptr, nullptr);
			if (c >= 0) {
				return c;
			}
			std::this_thread::sleep_for(WAIT_STEP);
		}
		return -1;
	}
};

int free_port() {
	Listener l;
	return l.port;
}

// An openssl process in the background, stopped with the object; its
// standard output and error go to a file.
class OpenSSLProcess {
	pid_t pid = -1;

public:
	std::string output;

	OpenSSLProcess(const std::string &p_args, const std::string &p_output, const std::string &p_stdin_script = "sleep 20") {
		output = p_output;
		const std::string cmd = "(" + p_stdin_script + ") | exec timeout 30 openssl " + p_args + " > '" + p_output + "' 2>&1";
		pid = fork();
		if (pid == 0) {
			setpgid(0, 0);
			execl("/bin/sh", "sh", "-c", cmd.c_str(), static_cast<char *>(nullptr));
			_exit(127);
		}
	}
	// Waits, bounded, for the process to end by itself.
	bool wait_exit() {
		for (int i = 0; i < WAIT_STEPS && pid > 0; i++) {
			if (waitpid(pid, nullptr, WNOHANG) == pid) {
				pid = -1;
				return true;
			}
			std::this_thread::sleep_for(WAIT_STEP);
		}
		return false;
	}
	~OpenSSLProcess() {
		if (pid > 0) {
			kill(-pid, SIGTERM);
			waitpid(pid, nullptr, 0);
		}
	}
};

class StreamPeerMbedTLSTest : public TLSCertificateTest {
protected:
	static Ref<StreamPeerTLS> make_tls() { return Ref<StreamPeerTLS>(StreamPeerTLS::create()); }

	// Polls both ends until the client is connected or has failed.
	static void run_handshake(const Ref<StreamPeerTLS> &p_client, const Ref<StreamPeerTLS> &p_server) {
		for (int i = 0; i < WAIT_STEPS && p_client->get_status() == StreamPeerTLS::STATUS_HANDSHAKING; i++) {
			p_client->poll();
			if (p_server->get_status() == StreamPeerTLS::STATUS_CONNECTED || p_server->get_status() == StreamPeerTLS::STATUS_HANDSHAKING) {
				p_server->poll();
			}
		}
	}

	// Reads until p_len bytes came in, the peer fails, or time runs out.
	static std::string read_bounded(const Ref<StreamPeerTLS> &p_peer, size_t p_len) {
		std::string got;
		for (int i = 0; i < WAIT_STEPS && got.size() < p_len; i++) {
			uint8_t buf[256];
			int n = 0;
			if (p_peer->get_partial_data(buf, int(std::min(sizeof(buf), p_len - got.size())), n) != OK) {
				break;
			}
			got.append(reinterpret_cast<char *>(buf), size_t(n));
			if (n == 0) {
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		}
		return got;
	}

	// A client over a TCP connection to 127.0.0.1:p_port, retried while the
	// server is starting.
	static Ref<StreamPeerTCP> connect_tcp(int p_port) {
		for (int i = 0; i < WAIT_STEPS; i++) {
			Ref<StreamPeerTCP> tcp = Ref<StreamPeerTCP>::instantiate();
			if (tcp->connect_to_host(IPAddress(String("127.0.0.1")), p_port) == OK) {
				for (int j = 0; j < 100 && tcp->get_status() == StreamPeerTCP::STATUS_CONNECTING; j++) {
					tcp->poll();
					std::this_thread::sleep_for(std::chrono::milliseconds(1));
				}
				if (tcp->get_status() == StreamPeerTCP::STATUS_CONNECTED) {
					return tcp;
				}
			}
			std::this_thread::sleep_for(WAIT_STEP);
		}
		return Ref<StreamPeerTCP>();
	}
};

TEST_F(StreamPeerMbedTLSTest, InProcessHandshakeDataAndCloseNotify) {
	auto wire = std::make_shared<Wire>();
	Ref<StreamPeerTLS> client = make_tls(), server = make_tls();
	ASSERT_EQ(client->get_class(), "StreamPeerTLS");
	ASSERT_EQ(client->connect_to_stream(Ref<StreamPeer>(memnew(WirePeer(wire, false))), "localhost", TLSOptions::client(cert)), OK);
	EXPECT_EQ(client->get_status(), StreamPeerTLS::STATUS_HANDSHAKING);
	ASSERT_EQ(server->accept_stream(Ref<StreamPeer>(memnew(WirePeer(wire, true))), server_options), OK);
	EXPECT_EQ(server->get_status(), StreamPeerTLS::STATUS_CONNECTED);
	run_handshake(client, server);
	ASSERT_EQ(client->get_status(), StreamPeerTLS::STATUS_CONNECTED);

	// Nothing asked: nothing read, and the connection stays.
	int n = -1;
	uint8_t none[1];
	EXPECT_EQ(server->get_partial_data(none, 0, n), OK);
	EXPECT_EQ(n, 0);
	EXPECT_EQ(client->put_partial_data(none, 0, n), OK);
	EXPECT_EQ(server->get_status(), StreamPeerTLS::STATUS_CONNECTED);

	const std::string big(40000, 'x');
	ASSERT_EQ(client->put_data(reinterpret_cast<const uint8_t *>(big.data()), int(big.size())), OK);
	EXPECT_EQ(read_bounded(server, big.size()), big);
	ASSERT_EQ(server->put_data(reinterpret_cast<const uint8_t *>("pong"), 4), OK);
	EXPECT_EQ(read_bounded(client, 4), "pong");

	// While connected the server pins its key and certificate.
	ErrorCapture capture;
	EXPECT_EQ(key->load(gpath("other.key")), ERR_ALREADY_IN_USE);
	EXPECT_EQ(cert->load(gpath("other.crt")), ERR_ALREADY_IN_USE);

	client->disconnect_from_stream();
	EXPECT_EQ(client->get_status(), StreamPeerTLS::STATUS_DISCONNECTED);
	EXPECT_TRUE(client->get_stream().is_null());
	// The close notification goes out over TCP bases only: this end hears nothing.
	uint8_t buf[8];
	EXPECT_EQ(server->get_partial_data(buf, 8, n), OK);
	EXPECT_EQ(n, 0);
	server->disconnect_from_stream();
	EXPECT_EQ(server->get_status(), StreamPeerTLS::STATUS_DISCONNECTED);
	// Unpinned again.
	EXPECT_EQ(Ref<CryptoKey>(key)->load_from_string(key->save_to_string()), OK);
	EXPECT_EQ(cert->load(gpath("other.crt")), OK);
	EXPECT_EQ(capture.count(), 2u);
}

// 8 MiB in chunks of changing size (1 to 100,000 bytes) through a way that
// fills up, to a reader that starts late: whatever a would-block leaves in the
// library must go out exactly once, so the bytes arrive whole and in order.
TEST_F(StreamPeerMbedTLSTest, ChunksSentWhileTheWayIsFullArriveOnceInOrder) {
	ProjectSettings settings;
	for (const bool v13 : {true, false}) {
		SCOPED_TRACE(v13 ? "TLS 1.3" : "TLS 1.2");
		settings.set_setting("network/tls/enable_tls_v1.3", v13);
		auto wire = std::make_shared<Wire>();
		WirePeer *client_way = memnew(WirePeer(wire, false));
		Ref<StreamPeerTLS> client = make_tls(), server = make_tls();
		ASSERT_EQ(client->connect_to_stream(Ref<StreamPeer>(client_way), "localhost", TLSOptions::client(cert)), OK);
		ASSERT_EQ(server->accept_stream(Ref<StreamPeer>(memnew(WirePeer(wire, true))), server_options), OK);
		run_handshake(client, server);
		ASSERT_EQ(client->get_status(), StreamPeerTLS::STATUS_CONNECTED);
		client_way->capacity = 200000;

		std::string data(8 << 20, '\0');
		uint32_t seed = 12345;
		const auto next = [&seed]() {
			seed = seed * 1664525u + 1013904223u;
			return seed >> 8;
		};
		for (char &c : data) {
			c = char(next());
		}
		size_t sent = 0;
		std::string got;
		for (int round = 0; round < 2000000 && got.size() < data.size(); round++) {
			if (sent < data.size()) {
				const int chunk = int(std::min<size_t>(1 + next() % 100000, data.size() - sent));
				int n = -1;
				ASSERT_EQ(client->put_partial_data(reinterpret_cast<const uint8_t *>(data.data()) + sent, chunk, n), OK);
				ASSERT_GE(n, 0);
				ASSERT_LE(n, chunk);
				sent += size_t(n);
			} else {
				client->poll(); // whatever the library still holds goes out
			}
			if (round < 300) {
				continue; // the reader is late
			}
			// Slower than the sender on average, so the way fills again and
			// again and writes keep meeting a full way.
			uint8_t buf[40000];
			int n = 0;
			ASSERT_EQ(server->get_partial_data(buf, int(1 + next() % sizeof(buf)), n), OK);
			got.append(reinterpret_cast<char *>(buf), size_t(n));
		}
		EXPECT_EQ(sent, data.size());
		ASSERT_EQ(got.size(), data.size());
		EXPECT_TRUE(got == data);
		client->disconnect_from_stream();
		server->disconnect_from_stream();
	}
}

TEST_F(StreamPeerMbedTLSTest, ServerIdentityIsChecked) {
	Ref<X509Certificate> other = load_cert("other.crt");
	const struct {
		const char *name;
		Ref<TLSOptions> options;
		bool connects;
	} cases[] = {
		{ "localhost", TLSOptions::client(cert), true },
		// The name the certificate does not carry: refused.
		{ "wrong.example", TLSOptions::client(cert), false },
		{ "wrong.example", TLSOptions::client(cert, "localhost"), true },
		{ "localhost", TLSOptions::client(cert, "wrong.example"), false },
		// A chain that did not sign the certificate: refused.
		{ "localhost", TLSOptions::client(other), false },
		{ "wrong.example", TLSOptions::client_unsafe(), true },
		{ "wrong.example", TLSOptions::client_unsafe(cert), true },
		{ "localhost", TLSOptions::client_unsafe(other), false },
		// The system's roots did not sign it either.
		{ "localhost", Ref<TLSOptions>(), false },
	};
	Crypto::load_default_certificates("");
	for (const auto &c : cases) {
		auto wire = std::make_shared<Wire>();
		Ref<StreamPeerTLS> client = make_tls(), server = make_tls();
		ErrorCapture capture;
		ASSERT_EQ(client->connect_to_stream(Ref<StreamPeer>(memnew(WirePeer(wire, false))), c.name, c.options), OK) << c.name;
		ASSERT_EQ(server->accept_stream(Ref<StreamPeer>(memnew(WirePeer(wire, true))), server_options), OK);
		run_handshake(client, server);
		EXPECT_EQ(client->get_status(), c.connects ? StreamPeerTLS::STATUS_CONNECTED : StreamPeerTLS::STATUS_ERROR) << c.name;
		if (!c.connects) {
			ASSERT_GE(capture.count(), 1u);
			EXPECT_EQ(capture.reports[0].error, "TLS handshake error: " + std::to_string(MBEDTLS_ERR_X509_CERT_VERIFY_FAILED));
			EXPECT_TRUE(client->get_stream().is_null());
		}
	}
}

TEST_F(StreamPeerMbedTLSTest, RefusedConfigurationsAndFailures) {
	auto wire = std::make_shared<Wire>();
	Ref<StreamPeerTLS> peer = make_tls();
	ErrorCapture capture;
	EXPECT_EQ(peer->connect_to_stream(Ref<StreamPeer>(), "localhost"), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->accept_stream(Ref<StreamPeer>(memnew(WirePeer(wire, true))), TLSOptions::client()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->accept_stream(Ref<StreamPeer>(memnew(WirePeer(wire, true))), TLSOptions::server(Ref<CryptoKey>(), cert)), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->get_status(), StreamPeerTLS::STATUS_DISCONNECTED);
	uint8_t buf[4];
	int n = 0;
	EXPECT_EQ(peer->get_partial_data(buf, 4, n), ERR_UNCONFIGURED);
	EXPECT_EQ(peer->get_available_bytes(), 0);
	const size_t before = capture.count();
	peer->poll();
	EXPECT_EQ(capture.count(), before + 1);
	// Default options with no default roots loaded: unconfigured.
	EXPECT_EQ(peer->connect_to_stream(Ref<StreamPeer>(memnew(WirePeer(wire, false))), "localhost"), ERR_UNCONFIGURED);
	Crypto::load_default_certificates("");
	// A host name the library cannot take: no connection without the check.
	const String long_name = String("a").repeat(300);
	EXPECT_EQ(peer->connect_to_stream(Ref<StreamPeer>(memnew(WirePeer(wire, false))), long_name, TLSOptions::client(Ref<X509Certificate>(), String())), FAILED);
	EXPECT_EQ(peer->connect_to_stream(Ref<StreamPeer>(memnew(WirePeer(wire, false))), "localhost", TLSOptions::client(Ref<X509Certificate>(), long_name)), FAILED);
	EXPECT_EQ(peer->get_status(), StreamPeerTLS::STATUS_DISCONNECTED);
	// A base that fails its first write.
	Ref<WirePeer> failing = Ref<WirePeer>(memnew(WirePeer(wire, false)));
	failing->fail_writes = true;
	EXPECT_EQ(peer->connect_to_stream(Ref<StreamPeer>(failing.ptr()), "localhost", TLSOptions::client_unsafe()), FAILED);
	EXPECT_EQ(peer->get_status(), StreamPeerTLS::STATUS_ERROR_HOSTNAME_MISMATCH);
	// A second connect on a running peer keeps the first.
	ASSERT_EQ(peer->connect_to_stream(Ref<StreamPeer>(memnew(WirePeer(wire, false))), "localhost", TLSOptions::client_unsafe()), OK);
	EXPECT_EQ(peer->connect_to_stream(Ref<StreamPeer>(memnew(WirePeer(wire, false))), "localhost", TLSOptions::client_unsafe()), ERR_ALREADY_IN_USE);
	EXPECT_EQ(peer->get_status(), StreamPeerTLS::STATUS_HANDSHAKING);
}

// The engine as a client of openssl s_server -www, which answers with a
// page naming the protocol it negotiated.
TEST_F(StreamPeerMbedTLSTest, ClientAgainstOpenSSLServer) {
	ProjectSettings settings;
	const struct {
		const char *server_flag;
		bool allow_v13;
		const char *protocol;
	} cases[] = {
		{ "", true, "TLSv1.3" },
		{ "-tls1_2", true, "TLSv1.2" },
		{ "", false, "TLSv1.2" },
	};
	for (const auto &c : cases) {
		settings.set_setting("network/tls/enable_tls_v1.3", c.allow_v13);
		const int port = free_port();
		OpenSSLProcess server("s_server -accept 127.0.0.1:" + std::to_string(port) + " -cert " + path("server.crt") + " -key " + path("server.key") + " -www " + c.server_flag, path("s_server.log"));
		Ref<StreamPeerTCP> tcp = connect_tcp(port);
		ASSERT_TRUE(tcp.is_valid()) << openssl_tool::read_text(path("s_server.log"));
		Ref<StreamPeerTLS> client = make_tls();
		ASSERT_EQ(client->connect_to_stream(Ref<StreamPeer>(tcp.ptr()), "localhost", TLSOptions::client(cert)), OK);
		for (int i = 0; i < WAIT_STEPS && client->get_status() == StreamPeerTLS::STATUS_HANDSHAKING; i++) {
			client->poll();
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		ASSERT_EQ(client->get_status(), StreamPeerTLS::STATUS_CONNECTED) << c.protocol << openssl_tool::read_text(path("s_server.log"));
		const char request[] = "GET / HTTP/1.0\r\n\r\n";
		ASSERT_EQ(client->put_data(reinterpret_cast<const uint8_t *>(request), int(strlen(request))), OK);
		std::string page;
		Error end = OK;
		for (int i = 0; i < WAIT_STEPS && client->get_status() == StreamPeerTLS::STATUS_CONNECTED; i++) {
			uint8_t buf[4096];
			int n = 0;
			end = client->get_partial_data(buf, sizeof(buf), n);
			if (end != OK) {
				break;
			}
			page.append(reinterpret_cast<char *>(buf), size_t(n));
			if (n == 0) {
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
		}
		EXPECT_NE(page.find("Protocol  : " + std::string(c.protocol)), std::string::npos) << page.substr(0, 400);
		// The server ends the page with its close notification.
		EXPECT_EQ(end, ERR_FILE_EOF);
		EXPECT_EQ(client->get_status(), StreamPeerTLS::STATUS_DISCONNECTED);
	}
}

// The engine as a server for openssl s_client, which verifies the
// certificate and host name and reports the protocol.
TEST_F(StreamPeerMbedTLSTest, ServerForOpenSSLClient) {
	for (const char *version : { "-tls1_3", "-tls1_2" }) {
		Listener listener;
		OpenSSLProcess client("s_client -connect 127.0.0.1:" + std::to_string(listener.port) + " " + version + " -CAfile " + path("server.crt") + " -verify_return_error -verify_hostname localhost -brief -ign_eof", path("s_client.log"), "printf 'ping\\n'");
		const int fd = listener.accept_bounded();
		ASSERT_GE(fd, 0);
		Ref<StreamPeerTLS> server = make_tls();
		ASSERT_EQ(server->accept_stream(Ref<StreamPeer>(memnew(SocketPeer(fd))), server_options), OK);
		EXPECT_EQ(read_bounded(server, 5), "ping\n") << version;
		ASSERT_EQ(server->put_data(reinterpret_cast<const uint8_t *>("pong\n"), 5), OK);
		server->disconnect_from_stream();
		server.unref();
		EXPECT_TRUE(client.wait_exit());
		const std::string log = openssl_tool::read_text(path("s_client.log"));
		EXPECT_NE(log.find("pong"), std::string::npos) << log;
		EXPECT_NE(log.find(std::string("Protocol version: TLSv1.") + (version[6] == '3' ? "3" : "2")), std::string::npos) << log;
		EXPECT_NE(log.find("Verification: OK"), std::string::npos) << log;
	}
}

} // namespace test_stream_peer_mbedtls

namespace test_stream_peer_mbedtls {

TEST_F(StreamPeerMbedTLSTest, ContextPinsAndReleasesItsKeyAndChain) {
	CryptoKeyMbedTLS *k = static_cast<CryptoKeyMbedTLS *>(key.ptr());
	X509CertificateMbedTLS *c = static_cast<X509CertificateMbedTLS *>(cert.ptr());
	Ref<TLSContextMbedTLS> ctx = Ref<TLSContextMbedTLS>::instantiate();
	ctx->clear(); // never set up: nothing to do
	ErrorCapture capture;
	EXPECT_EQ(ctx->get_context(), nullptr);
	ASSERT_EQ(ctx->init_server(MBEDTLS_SSL_TRANSPORT_STREAM, server_options), OK);
	EXPECT_EQ(k->get_locks(), 1);
	EXPECT_EQ(c->get_locks(), 1);
	// A second set-up is refused and pins nothing more.
	EXPECT_EQ(ctx->init_server(MBEDTLS_SSL_TRANSPORT_STREAM, server_options), ERR_ALREADY_IN_USE);
	EXPECT_EQ(ctx->init_client(MBEDTLS_SSL_TRANSPORT_STREAM, "localhost", TLSOptions::client(cert)), ERR_ALREADY_IN_USE);
	EXPECT_EQ(k->get_locks(), 1);
	EXPECT_EQ(c->get_locks(), 1);
	ctx->clear();
	EXPECT_EQ(k->get_locks(), 0);
	EXPECT_EQ(c->get_locks(), 0);
	// Datagram transport needs a cookie context that is set up.
	Ref<CookieContextMbedTLS> cookies = Ref<CookieContextMbedTLS>::instantiate();
	EXPECT_EQ(ctx->init_server(MBEDTLS_SSL_TRANSPORT_DATAGRAM, server_options, cookies), ERR_BUG);
	EXPECT_EQ(k->get_locks(), 0);
	EXPECT_FALSE(ctx->is_inited());
	ASSERT_EQ(cookies->setup(), OK);
	EXPECT_EQ(cookies->setup(), ERR_ALREADY_IN_USE);
	EXPECT_EQ(ctx->init_server(MBEDTLS_SSL_TRANSPORT_DATAGRAM, server_options, cookies), OK);
	ctx->clear();
	cookies->clear();
	EXPECT_EQ(cookies->setup(), OK);
	const std::vector<std::string> expected = {
		"Condition \"!inited\" is true. Returning: nullptr",
		"This SSL context is already active",
		"Condition \"err != OK\" is true. Returning: err",
		"This SSL context is already active",
		"Condition \"err != OK\" is true. Returning: err",
		"Method/function failed. Returning: ERR_BUG",
		"This cookie context is already in use",
	};
	std::vector<std::string> got;
	for (const ErrorReport &r : capture.reports) {
		got.push_back(r.message.empty() ? r.error : r.message);
	}
	EXPECT_EQ(got, expected);
}

} // namespace test_stream_peer_mbedtls
