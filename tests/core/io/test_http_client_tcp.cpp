#include "core/io/http_client_tcp.h"

#include "tests/core/io/test_http_client_loopback.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

namespace test_http_client_tcp {

// A stream that records what is written and hands out a scripted response
// in pieces of at most `piece` bytes; at the end it reports the close of the
// other side when `closes` is set, else that nothing is there yet.
class ScriptedPeer : public StreamPeer {
public:
	std::string sent;
	std::string input;
	size_t read_pos = 0;
	int piece = 1 << 30;
	bool closes = false;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		sent.append(reinterpret_cast<const char *>(p_data), p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = MIN(p_bytes, piece);
		sent.append(reinterpret_cast<const char *>(p_data), r_sent);
		return OK;
	}
	Error get_data(uint8_t *, int) override { return ERR_UNAVAILABLE; }
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = int(MIN(size_t(MIN(p_bytes, piece)), input.size() - read_pos));
		memcpy(p_buffer, input.data() + read_pos, r_received);
		read_pos += r_received;
		return (r_received == 0 && closes) ? ERR_FILE_EOF : OK;
	}
	int get_available_bytes() const override { return int(input.size() - read_pos); }
};

class HTTPClientTest : public ::testing::Test {
protected:
	TestOS os;
	HTTPClientTCP client;
	Ref<ScriptedPeer> peer = Ref<ScriptedPeer>::instantiate();

	// Host and port as connect_to_host stores them, on a scripted stream.
	void attach(int p_port = 8080, const char *p_host = "127.0.0.1") {
		client.connect_to_host(p_host, p_port);
		Ref<StreamPeer> stream;
		stream = peer;
		client.set_connection(stream);
	}

	// Sends a request and polls until the head is in (or the scripted
	// input runs out).
	Error send(HTTPClient::Method p_method, const String &p_url, const Vector<String> &p_headers = {}, const std::string &p_body = "") {
		const Error err = client.request(p_method, p_url, p_headers, reinterpret_cast<const uint8_t *>(p_body.data()), int(p_body.size()));
		if (err != OK) {
			return err;
		}
		for (int i = 0; i < 100000 && client.get_status() == HTTPClient::STATUS_REQUESTING; i++) {
			const Error poll_err = client.poll();
			if (poll_err != OK) {
				return poll_err;
			}
			if (peer->read_pos == peer->input.size()) {
				client.poll();
				break;
			}
		}
		return OK;
	}

	std::string read_body() {
		std::string body;
		for (int i = 0; i < 100000 && client.get_status() == HTTPClient::STATUS_BODY; i++) {
			const PackedByteArray piece = client.read_response_body_chunk();
			body.append(reinterpret_cast<const char *>(piece.ptr()), piece.size());
			if (piece.is_empty() && peer->read_pos == peer->input.size() && !peer->closes) {
				break;
			}
		}
		return body;
	}

	std::string user_agent() const { return "User-Agent: VantorEngine/0.1.dev (TestOS)\r\n"; }
};

TEST_F(HTTPClientTest, RequestTextCarriesAutomaticHeadersUnlessGiven) {
	const struct {
		int port;
		HTTPClient::Method method;
		const char *url;
		std::vector<const char *> headers;
		const char *body;
		const char *expected_head; // before User-Agent and Accept
	} cases[] = {
	    {8080, HTTPClient::METHOD_GET, "/a?b=1", {}, "", "GET /a?b=1 HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n"},
	    {80, HTTPClient::METHOD_GET, "/", {}, "", "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
	    {80, HTTPClient::METHOD_POST, "/p", {}, "xyz", "POST /p HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n"},
	    {80, HTTPClient::METHOD_POST, "/p", {"content-length: 3"}, "xyz", "POST /p HTTP/1.1\r\ncontent-length: 3\r\nHost: 127.0.0.1\r\n"},
	    {80, HTTPClient::METHOD_PUT, "/p", {"hOST: other"}, "", "PUT /p HTTP/1.1\r\nhOST: other\r\n"},
	    {80, HTTPClient::METHOD_DELETE, "/p", {"X-Host: other"}, "", "DELETE /p HTTP/1.1\r\nX-Host: other\r\nHost: 127.0.0.1\r\n"},
	    {80, HTTPClient::METHOD_OPTIONS, "*", {}, "", "OPTIONS * HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
	    {80, HTTPClient::METHOD_PATCH, "http://x/y", {}, "", "PATCH http://x/y HTTP/1.1\r\nHost: 127.0.0.1\r\n"},
	};
	for (const auto &c : cases) {
		peer->sent.clear();
		attach(c.port);
		Vector<String> headers;
		for (const char *h : c.headers) {
			headers.push_back(h);
		}
		ASSERT_EQ(send(c.method, c.url, headers, c.body), OK) << c.expected_head;
		std::string expected = c.expected_head;
		bool has_agent = false;
		for (const char *h : c.headers) {
			has_agent = has_agent || std::string(h).find("User-Agent") == 0;
		}
		expected += (has_agent ? "" : user_agent()) + "Accept: */*\r\n\r\n" + c.body;
		EXPECT_EQ(peer->sent, expected);
	}
}

TEST_F(HTTPClientTest, AnHttpProxyGetsTheAbsoluteForm) {
	client.set_http_proxy("127.0.0.1", 3128);
	attach(8080);
	ASSERT_EQ(send(HTTPClient::METHOD_GET, "/x"), OK);
	EXPECT_EQ(peer->sent.rfind("GET http://127.0.0.1:8080/x HTTP/1.1\r\nHost: 127.0.0.1:8080\r\n", 0), 0u) << peer->sent;
}

TEST_F(HTTPClientTest, BadRequestsAreRefusedAndNothingIsQueued) {
	attach();
	const struct {
		HTTPClient::Method method;
		const char *url;
		std::vector<const char *> headers;
	} cases[] = {
	    {HTTPClient::METHOD_GET, "x/y", {}},
	    {HTTPClient::METHOD_CONNECT, ":80", {}},
	    {HTTPClient::METHOD_CONNECT, "host:", {}},
	    {HTTPClient::METHOD_GET, "/", {"   "}},
	    {HTTPClient::METHOD_GET, "/", {":no-name"}},
	    // Line breaks would let the caller's text add headers or requests.
	    {HTTPClient::METHOD_GET, "/a\r\nX-Evil: 1", {}},
	    {HTTPClient::METHOD_GET, "/", {"X-A: 1\r\nX-Evil: 2"}},
	    {HTTPClient::METHOD_GET, "/", {"X-A: 1\n"}},
	    {HTTPClient::METHOD_GET, "/", {"X-A: 1\r\n\r\nGET /other HTTP/1.1"}},
	};
	for (const auto &c : cases) {
		Vector<String> headers;
		for (const char *h : c.headers) {
			headers.push_back(h);
		}
		ErrorCapture capture;
		EXPECT_EQ(client.request(c.method, c.url, headers, nullptr, 0), ERR_INVALID_PARAMETER) << c.url;
		EXPECT_EQ(capture.count(), 1u) << c.url;
		EXPECT_EQ(client.get_status(), HTTPClient::STATUS_CONNECTED);
	}
	EXPECT_TRUE(peer->sent.empty());

	ErrorCapture capture;
	EXPECT_EQ(client.request(HTTPClient::Method(9), "/", {}, nullptr, 0), ERR_INVALID_PARAMETER);
	client.close();
	EXPECT_EQ(client.request(HTTPClient::METHOD_GET, "/", {}, nullptr, 0), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"status != STATUS_CONNECTED\" is true. Returning: ERR_INVALID_PARAMETER");
}

TEST_F(HTTPClientTest, ResponsesEndInTheRightStateWithTheirBody) {
	const struct {
		HTTPClient::Method method;
		const char *response;
		bool closes;
		int code;
		int64_t body_length;
		bool chunked;
		const char *body;
		HTTPClient::Status end;
	} cases[] = {
	    {HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A:  b \r\n\r\nhello", false, 200, 5, false, "hello", HTTPClient::STATUS_CONNECTED},
	    {HTTPClient::METHOD_GET, "HTTP/1.1 404 Not Found\nContent-Length: 2\n\nno", false, 404, 2, false, "no", HTTPClient::STATUS_CONNECTED},
	    {HTTPClient::METHOD_GET, "HTTP/1.1 204 No Content\r\n\r\n", false, 204, -1, false, "", HTTPClient::STATUS_CONNECTED},
	    {HTTPClient::METHOD_GET, "HTTP/1.0 200 OK\r\nConnection: close\r\n\r\nuntil the end", true, 200, -1, false, "until the end", HTTPClient::STATUS_DISCONNECTED},
	    {HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nTransfer-Encoding: Chunked\r\n\r\n", false, 200, -1, false, "", HTTPClient::STATUS_CONNECTED},
	    {HTTPClient::METHOD_GET, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n10\r\n0123456789abcdef\r\n3\r\nxyz\r\n0\r\nX-Trailer: t\r\n\r\n", false, 200, -1, true,
	     "0123456789abcdefxyz", HTTPClient::STATUS_CONNECTED},
	    {HTTPClient::METHOD_HEAD, "HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n", false, 200, 0, false, "", HTTPClient::STATUS_CONNECTED},
	};
	for (const int piece : {1, 3, 1 << 20}) {
		for (const bool blocking : {false, true}) {
			for (const auto &c : cases) {
				SCOPED_TRACE(std::string(c.response) + " piece " + std::to_string(piece) + (blocking ? " blocking" : ""));
				peer = Ref<ScriptedPeer>::instantiate();
				peer->input = c.response;
				peer->piece = piece;
				peer->closes = c.closes || blocking; // blocking reads need an end
				client.set_blocking_mode(blocking);
				attach();
				ASSERT_EQ(send(c.method, "/"), OK);
				EXPECT_EQ(client.get_response_code(), c.code);
				EXPECT_EQ(client.get_response_body_length(), c.body_length);
				EXPECT_EQ(client.is_response_chunked(), c.chunked);
				EXPECT_EQ(read_body(), c.body);
				if (!(blocking && c.end == HTTPClient::STATUS_CONNECTED && c.body_length == -1 && !c.chunked)) {
					EXPECT_EQ(client.get_status(), c.end);
				}
			}
		}
	}
}

TEST_F(HTTPClientTest, HeadersAreHandedOutOnce) {
	peer->input = "HTTP/1.1 200 OK\r\nA: 1\r\n b: 2 \r\nContent-Length: 0\r\n\r\n";
	attach();
	ASSERT_EQ(send(HTTPClient::METHOD_GET, "/"), OK);
	EXPECT_TRUE(client.has_response());
	List<String> headers;
	ASSERT_EQ(client.get_response_headers(&headers), OK);
	std::vector<String> got;
	for (const String &header : headers) {
		got.push_back(header);
	}
	EXPECT_EQ(got, (std::vector<String>{"A: 1", "b: 2", "Content-Length: 0"}));
	EXPECT_FALSE(client.has_response());
	EXPECT_EQ(client.get_response_headers(&headers), ERR_INVALID_PARAMETER);
}

TEST_F(HTTPClientTest, ChunkFramingErrorsEndTheConnection) {
	const struct {
		const char *chunks;
		const char *message;
		HTTPClient::Status end;
	} cases[] = {
	    {"1000001\r\n", "HTTP Chunk too big!! >16mb", HTTPClient::STATUS_CONNECTION_ERROR},
	    {"10;name=value\r\n", "HTTP Chunk len not in hex!!", HTTPClient::STATUS_CONNECTION_ERROR},
	    {"000000000000000000000000000000000000000001\r\n", "HTTP Invalid chunk hex len", HTTPClient::STATUS_CONNECTION_ERROR},
	    {"2\r\nabXY", "HTTP Invalid chunk terminator (not \\r\\n)", HTTPClient::STATUS_CONNECTION_ERROR},
	    // Exactly 16 MiB is allowed: the client waits for its data.
	    {"1000000\r\n", nullptr, HTTPClient::STATUS_BODY},
	};
	for (const auto &c : cases) {
		peer = Ref<ScriptedPeer>::instantiate();
		peer->input = std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n") + c.chunks;
		attach();
		ASSERT_EQ(send(HTTPClient::METHOD_GET, "/"), OK);
		ErrorCapture capture;
		for (int i = 0; i < 100 && client.get_status() == HTTPClient::STATUS_BODY; i++) {
			EXPECT_TRUE(client.read_response_body_chunk().is_empty());
		}
		EXPECT_EQ(client.get_status(), c.end) << c.chunks;
		if (c.message) {
			ASSERT_EQ(capture.count(), 1u) << c.chunks;
			EXPECT_EQ(capture.reports[0].error, c.message);
		} else {
			EXPECT_EQ(capture.count(), 0u);
		}
	}
}

// A server must not make the client collect an endless head or read a
// negative amount of body.
TEST_F(HTTPClientTest, OversizedHeadsAndBadLengthsAreRefused) {
	const std::string endless = "HTTP/1.1 200 OK\r\nX-Pad: " + std::string(HTTPClientTCP::MAX_HEAD_SIZE, 'a');
	const std::string cases[] = {
	    endless,
	    "HTTP/1.1 200 OK\r\nContent-Length: -5\r\n\r\nabc",
	    "HTTP/1.1 200 OK\r\nContent-Length: 12abc\r\n\r\nabc",
	    // Only digits: a sign or a second number is refused as well.
	    "HTTP/1.1 200 OK\r\nContent-Length: +3\r\n\r\nabc",
	    "HTTP/1.1 200 OK\r\nContent-Length: 1 2\r\n\r\nabc",
	    "HTTP/1.1 200 OK\r\nContent-Length: 0x3\r\n\r\nabc",
	    "HTTP/1.1 200 OK\r\nContent-Length:\r\n\r\nabc",
	};
	for (const std::string &response : cases) {
		peer = Ref<ScriptedPeer>::instantiate();
		peer->input = response;
		attach();
		ErrorCapture capture;
		ASSERT_EQ(client.request(HTTPClient::METHOD_GET, "/", {}, nullptr, 0), OK);
		Error err = OK;
		for (int i = 0; i < 10 && err == OK; i++) {
			err = client.poll();
		}
		EXPECT_EQ(err, ERR_CONNECTION_ERROR) << response.substr(0, 40);
		EXPECT_EQ(client.get_status(), HTTPClient::STATUS_CONNECTION_ERROR);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_LE(peer->read_pos, size_t(HTTPClientTCP::MAX_HEAD_SIZE));
	}
}

// A line break in a header or URL would end the line early and let the
// caller's text inject headers or a second request.
TEST_F(HTTPClientTest, LineBreaksInRequestsAreRefused) {
	const struct {
		const char *url;
		Vector<String> headers;
	} cases[] = {
	    {"/a\r\nGET /b", {}},
	    {"/a\nb", {}},
	    {"/", {"X-A: 1\r\nX-B: 2"}},
	    {"/", {"X-A: 1\n"}},
	    {"/", {"X-A: 1", "X-B: \r"}},
	};
	for (const auto &c : cases) {
		peer = Ref<ScriptedPeer>::instantiate();
		attach();
		ErrorCapture capture;
		EXPECT_EQ(client.request(HTTPClient::METHOD_GET, c.url, c.headers, nullptr, 0), ERR_INVALID_PARAMETER) << c.url;
		EXPECT_EQ(capture.count(), 1u) << c.url;
		EXPECT_TRUE(peer->sent.empty()) << c.url;
	}
	// A NUL would cut the line short on many servers.
	String with_nul = "/a_b";
	with_nul.ptrw()[2] = 0;
	ASSERT_EQ(with_nul.length(), 4);
	const struct {
		String url;
		Vector<String> headers;
	} nul_cases[] = {
	    {with_nul, {}},
	    {"/", {"X-A: 1" + with_nul}},
	};
	for (const auto &c : nul_cases) {
		peer = Ref<ScriptedPeer>::instantiate();
		attach();
		ErrorCapture capture;
		EXPECT_EQ(client.request(HTTPClient::METHOD_GET, c.url, c.headers, nullptr, 0), ERR_INVALID_PARAMETER);
		EXPECT_EQ(capture.count(), 1u);
		EXPECT_TRUE(peer->sent.empty());
	}
}

TEST_F(HTTPClientTest, ConnectStoresHostSchemeAndPort) {
	Ref<TLSOptions> server_options = TLSOptions::server_options();
	const struct {
		const char *host;
		int port;
		bool server_tls;
		Error err;
		const char *stored_host;
		int stored_port;
		bool tls;
	} cases[] = {
	    {"https://abcd", -1, false, ERR_UNAVAILABLE, "abcd", -1, true}, // no TLS in this build
	    {"HTTP://::01", -1, true, OK, "::01", 80, false},               // scheme in any case drops the options
	    {"::1", -1, false, ERR_INVALID_PARAMETER, "::1", -1, false},
	    {"::01", -5, false, OK, "::01", 80, false},
	    {"::01", 0, false, ERR_INVALID_PARAMETER, "::01", 0, false},
	    {"::01", -1, true, ERR_INVALID_PARAMETER, "::01", -1, true},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		EXPECT_EQ(client.connect_to_host(c.host, c.port, c.server_tls ? server_options : Ref<TLSOptions>()), c.err) << c.host;
		EXPECT_EQ(client.get_connected_host(), c.stored_host) << c.host;
		EXPECT_EQ(client.get_connected_port(), c.stored_port) << c.host;
		EXPECT_EQ(client.get_tls_options().is_valid(), c.tls) << c.host;
		client.close();
	}
	EXPECT_EQ(client.poll(), ERR_UNCONFIGURED);
}

TEST_F(HTTPClientTest, ReadChunkSizeKeepsItsRange) {
	const struct {
		int size;
		int kept;
	} cases[] = {{255, 65536}, {256, 256}, {16777217, 256}, {16777216, 16777216}};
	ErrorCapture capture;
	for (const auto &c : cases) {
		client.set_read_chunk_size(c.size);
		EXPECT_EQ(client.get_read_chunk_size(), c.kept) << c.size;
	}
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(HTTPClientTest, ClassReportsTheInterfaceName) {
	Ref<HTTPClient> made(HTTPClient::create());
	ASSERT_TRUE(made.is_valid());
	EXPECT_EQ(made->get_class(), "HTTPClient");
	EXPECT_EQ(made->get_status(), HTTPClient::STATUS_DISCONNECTED);
}

// Polls until the client leaves the given states; the loop is bounded so a
// broken client fails the test instead of hanging it.
void poll_while(HTTPClientTCP &p_client, std::initializer_list<HTTPClient::Status> p_states) {
	const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	auto in = [&]() {
		for (HTTPClient::Status s : p_states) {
			if (p_client.get_status() == s) {
				return true;
			}
		}
		return false;
	};
	while (in() && std::chrono::steady_clock::now() < give_up) {
		p_client.poll();
		std::this_thread::yield();
	}
}

// Over a real socket: name resolution, connecting, sending, a large body
// in pieces, in both modes, and a refused port.
TEST(HTTPClientLoopbackTest, GetsABodyOverTcp) {
	TestOS os;
	std::string body(300000, '\0');
	for (size_t i = 0; i < body.size(); i++) {
		body[i] = char('a' + i % 26);
	}
	for (const bool blocking : {false, true}) {
		std::string request;
		LoopbackServer server([&](int fd) {
			request = LoopbackServer::receive_head(fd);
			LoopbackServer::send_all(fd, "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
			LoopbackServer::receive(fd, 1); // until the client closes
		});
		HTTPClientTCP client;
		client.set_blocking_mode(blocking);
		ASSERT_EQ(client.connect_to_host("localhost", server.get_port()), OK);
		poll_while(client, {HTTPClient::STATUS_RESOLVING, HTTPClient::STATUS_CONNECTING});
		ASSERT_EQ(client.get_status(), HTTPClient::STATUS_CONNECTED);
		ASSERT_EQ(client.request(HTTPClient::METHOD_GET, "/file", {}, nullptr, 0), OK);
		poll_while(client, {HTTPClient::STATUS_REQUESTING});
		ASSERT_EQ(client.get_status(), HTTPClient::STATUS_BODY);
		EXPECT_EQ(client.get_response_body_length(), int64_t(body.size()));
		std::string got;
		const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (client.get_status() == HTTPClient::STATUS_BODY && std::chrono::steady_clock::now() < give_up) {
			const PackedByteArray piece = client.read_response_body_chunk();
			EXPECT_LE(piece.size(), client.get_read_chunk_size());
			got.append(reinterpret_cast<const char *>(piece.ptr()), piece.size());
		}
		EXPECT_EQ(client.get_status(), HTTPClient::STATUS_CONNECTED);
		EXPECT_TRUE(got == body) << got.size();
		client.close();
		EXPECT_EQ(request.rfind("GET /file HTTP/1.1\r\nHost: localhost:" + std::to_string(server.get_port()) + "\r\n", 0), 0u) << request;
	}
}

// A body delimited by the server's close, read with the poll-then-read loop:
// the orderly close ends it in STATUS_DISCONNECTED with the whole body, for an
// empty body and for one that fills the read chunks exactly.
TEST(HTTPClientLoopbackTest, ACloseDelimitedBodyEndsDisconnectedWithItsBody) {
	TestOS os;
	for (const size_t size : {size_t(0), size_t(1000), size_t(3 * 65536)}) {
		for (const bool blocking : {false, true}) {
			SCOPED_TRACE(std::to_string(size) + (blocking ? " blocking" : " non-blocking"));
			std::string body(size, '\0');
			for (size_t i = 0; i < body.size(); i++) {
				body[i] = char('a' + i % 26);
			}
			LoopbackServer server([&](int fd) {
				LoopbackServer::receive_head(fd);
				LoopbackServer::send_all(fd, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
			});
			HTTPClientTCP client;
			client.set_blocking_mode(blocking);
			client.set_read_chunk_size(65536);
			ASSERT_EQ(client.connect_to_host("127.0.0.1", server.get_port()), OK);
			poll_while(client, {HTTPClient::STATUS_RESOLVING, HTTPClient::STATUS_CONNECTING});
			ASSERT_EQ(client.request(HTTPClient::METHOD_GET, "/", {}, nullptr, 0), OK);
			std::string got;
			const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
			while (std::chrono::steady_clock::now() < give_up) {
				client.poll();
				const HTTPClient::Status status = client.get_status();
				if (status == HTTPClient::STATUS_BODY) {
					const PackedByteArray piece = client.read_response_body_chunk();
					got.append(reinterpret_cast<const char *>(piece.ptr()), piece.size());
				} else if (status != HTTPClient::STATUS_REQUESTING) {
					break;
				}
				std::this_thread::yield();
			}
			EXPECT_EQ(client.get_status(), HTTPClient::STATUS_DISCONNECTED);
			EXPECT_EQ(got.size(), body.size());
			EXPECT_TRUE(got == body);
		}
	}
}

TEST(HTTPClientLoopbackTest, ARefusedPortEndsInCantConnect) {
	int port = 0;
	{
		// A port that was just free and now has no listener.
		LoopbackServer probe([](int) {});
		port = probe.get_port();
		const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr;
		memset(&addr, 0, sizeof(addr));
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		addr.sin_port = htons(uint16_t(port));
		::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
		::close(fd);
	}
	HTTPClientTCP client;
	ASSERT_EQ(client.connect_to_host("127.0.0.1", port), OK);
	poll_while(client, {HTTPClient::STATUS_CONNECTING});
	EXPECT_EQ(client.get_status(), HTTPClient::STATUS_CANT_CONNECT);
	EXPECT_EQ(client.poll(), ERR_CANT_CONNECT);
}

} // namespace test_http_client_tcp

#include "tests/core/io/test_python_peer.h"

namespace test_http_client_tcp {

// The query text of a Dictionary against python's urllib.parse.urlencode
// (doseq, percent-encoding everything but letters, digits and -._~). Null
// values have no python counterpart and are checked by hand.
TEST(HTTPQueryStringTest, MatchesPythonUrlencode) {
	HTTPClientTCP client;
	Dictionary plain;
	plain["a"] = 1;
	plain["key with &="] = String::utf8("x y/\xC3\xA9");
	Array several;
	several.push_back("x y");
	several.push_back(2);
	plain["c"] = several;
	plain["gone"] = Array();
	plain["tilde"] = "-._~!*'()";

	PythonPeer python("-c", { "import sys, urllib.parse as p\n"
	                          "pairs = [('a', '1'), ('key with &=', 'x y/\\u00e9'), ('c', ['x y', '2']), ('gone', []), ('tilde', \"-._~!*'()\")]\n"
	                          "print(p.urlencode(pairs, doseq=True, quote_via=p.quote, safe=''))" });
	EXPECT_EQ(std::string(client.query_string_from_dict(plain).utf8().get_data()), python.read_line());

	Dictionary with_null;
	with_null["a"] = 1;
	with_null["b"] = Variant();
	with_null["c"] = several;
	EXPECT_EQ(client.query_string_from_dict(with_null), "a=1&b&c=x%20y&c=2");
	EXPECT_EQ(client.query_string_from_dict(Dictionary()), "");
}

TEST(HTTPQueryStringTest, TextAndRawBodies) {
	struct BodyCase {
		const char *body;
		int bytes;
	};
	const BodyCase cases[] = { { "", 0 }, { "ab", 2 }, { "\xC3\xA9", 2 } };
	for (const BodyCase &c : cases) {
		HTTPClientTCP client;
		Ref<ScriptedPeer> peer = Ref<ScriptedPeer>::instantiate();
		client.connect_to_host("127.0.0.1", 8080);
		client.set_connection(Ref<StreamPeer>(peer.ptr()));
		ASSERT_EQ(client.request_text(HTTPClient::METHOD_POST, "/", {}, String::utf8(c.body)), OK);
		client.poll(); // sends the request
		const std::string length = "Content-Length: " + std::to_string(c.bytes) + "\r\n";
		EXPECT_EQ(peer->sent.find(length) != std::string::npos, c.bytes > 0) << c.body;
		ASSERT_GE(peer->sent.size(), size_t(c.bytes));
		EXPECT_EQ(peer->sent.substr(peer->sent.size() - c.bytes), std::string(c.body)) << c.body;

		Ref<ScriptedPeer> raw_peer = Ref<ScriptedPeer>::instantiate();
		HTTPClientTCP raw;
		raw.connect_to_host("127.0.0.1", 8080);
		raw.set_connection(Ref<StreamPeer>(raw_peer.ptr()));
		Vector<uint8_t> bytes;
		for (int i = 0; i < c.bytes; i++) {
			bytes.push_back(uint8_t(c.body[i]));
		}
		ASSERT_EQ(raw.request_raw(HTTPClient::METHOD_POST, "/", {}, bytes), OK);
		raw.poll();
		EXPECT_EQ(raw_peer->sent, peer->sent) << c.body;
	}
}

} // namespace test_http_client_tcp

namespace test_http_client_tcp {

struct Fetched {
	int code = 0;
	bool chunked = false;
	int64_t length = 0;
	std::map<std::string, std::string> headers;
	std::string body;
	HTTPClient::Status after = HTTPClient::STATUS_DISCONNECTED;
};

// One request on an open connection, read to its end with bounded waits.
Fetched fetch(HTTPClientTCP &p_client, HTTPClient::Method p_method, const char *p_path) {
	Fetched out;
	EXPECT_EQ(p_client.request(p_method, p_path, {}, nullptr, 0), OK) << p_path;
	poll_while(p_client, {HTTPClient::STATUS_REQUESTING});
	out.code = p_client.get_response_code();
	out.chunked = p_client.is_response_chunked();
	out.length = p_client.get_response_body_length();
	List<String> headers;
	p_client.get_response_headers(&headers);
	for (const String &line : headers) {
		const int colon = line.find_char(':');
		out.headers[line.substr(0, colon).to_lower().utf8().get_data()] = line.substr(colon + 1).strip_edges().utf8().get_data();
	}
	const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (p_client.get_status() == HTTPClient::STATUS_BODY && std::chrono::steady_clock::now() < give_up) {
		p_client.poll();
		const PackedByteArray piece = p_client.read_response_body_chunk();
		out.body.append(reinterpret_cast<const char *>(piece.ptr()), piece.size());
	}
	out.after = p_client.get_status();
	return out;
}

// Against python's http.server on one kept-alive connection: a sized body,
// a chunked body, a HEAD, and a redirect that is handed back, not followed.
TEST(HTTPClientLoopbackTest, ServesASequenceFromPythonOnOneConnection) {
	TestOS os;
	PythonPeer python("core/io/peers/http_peer.py", {});
	ASSERT_TRUE(python.started());
	const std::string port = python.read_line();
	ASSERT_FALSE(port.empty());
	std::string length_body(5000, '\0');
	for (size_t i = 0; i < length_body.size(); i++) {
		length_body[i] = char((i * 7) % 251);
	}
	const std::string chunked_body = "first chunk|" + std::string(3000, 'x') + "|last";

	for (const bool blocking : {false, true}) {
		SCOPED_TRACE(blocking ? "blocking" : "non-blocking");
		HTTPClientTCP client;
		client.set_blocking_mode(blocking);
		client.set_read_chunk_size(1024);
		ASSERT_EQ(client.connect_to_host("127.0.0.1", std::stoi(port)), OK);
		poll_while(client, {HTTPClient::STATUS_RESOLVING, HTTPClient::STATUS_CONNECTING});
		ASSERT_EQ(client.get_status(), HTTPClient::STATUS_CONNECTED);

		struct Step {
			HTTPClient::Method method;
			const char *path;
			int code;
			bool chunked;
			std::string body;
			int64_t length; // -1: none announced
		};
		const Step steps[] = {
			{HTTPClient::METHOD_GET, "/length", 200, false, length_body, 5000},
			{HTTPClient::METHOD_GET, "/chunked", 200, true, chunked_body, -1},
			{HTTPClient::METHOD_HEAD, "/length", 200, false, "", 5000},
			{HTTPClient::METHOD_GET, "/redirect", 302, false, "", 0},
			{HTTPClient::METHOD_GET, "/length", 200, false, length_body, 5000},
		};
		std::string connection;
		for (const Step &step : steps) {
			SCOPED_TRACE(step.path);
			const Fetched got = fetch(client, step.method, step.path);
			EXPECT_EQ(got.code, step.code);
			EXPECT_EQ(got.chunked, step.chunked);
			if (step.length >= 0 && step.method != HTTPClient::METHOD_HEAD) {
				EXPECT_EQ(got.length, step.length);
			}
			EXPECT_TRUE(got.body == step.body) << got.body.size();
			EXPECT_EQ(got.after, HTTPClient::STATUS_CONNECTED);
			EXPECT_EQ(got.headers.count("x-method") ? got.headers.at("x-method") : "", step.method == HTTPClient::METHOD_HEAD ? "HEAD" : "GET");
			if (step.code == 302) {
				EXPECT_EQ(got.headers.count("location") ? got.headers.at("location") : "", "/length");
			}
			// Keep-alive: every answer came over the first connection.
			ASSERT_TRUE(got.headers.count("x-connection"));
			if (connection.empty()) {
				connection = got.headers.at("x-connection");
			}
			EXPECT_EQ(got.headers.at("x-connection"), connection);
		}
		client.close();
	}
}

} // namespace test_http_client_tcp

// Start-up registration of the network classes scripts reach: HTTPClient is
// made by name as the TCP client with its methods, properties and enums, and
// the IP resolver is published as the engine singleton once it exists.

#include "core/config/engine.h"
#include "core/io/ip.h"
#include "core/object/class_db.h"
#include "core/register_core_types.h"
#include "tests/core/io/test_net_socket_posix.h"

namespace test_network_registration {

// A call by name, as a script makes it.
Variant call(Object *p_object, const char *p_method, const Variant &p_arg = Variant(), bool p_with_arg = false) {
	const Variant *args[1] = { &p_arg };
	Callable::CallError error;
	const Variant result = p_object->callp(p_method, args, p_with_arg ? 1 : 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

TEST(NetworkRegistrationTest, HTTPClientIsMadeByNameWithItsScriptInterface) {
	TestOS os;
	register_core_types();
	{
		ASSERT_TRUE(ClassDB::can_instantiate("HTTPClient"));
		Ref<RefCounted> made(Object::cast_to<RefCounted>(ClassDB::instantiate("HTTPClient")));
		ASSERT_TRUE(made.is_valid());
		EXPECT_EQ(made->get_class(), "HTTPClient");
		EXPECT_EQ(call(made.ptr(), "get_status"), Variant(int64_t(HTTPClient::STATUS_DISCONNECTED)));
		EXPECT_EQ(made->get("read_chunk_size"), Variant(65536));
		made->set("read_chunk_size", 1024);
		EXPECT_EQ(call(made.ptr(), "get_read_chunk_size"), Variant(1024));
		EXPECT_EQ(call(made.ptr(), "get_response_headers"), Variant(PackedStringArray()));
		EXPECT_EQ(call(made.ptr(), "get_response_headers_as_dictionary"), Variant(Dictionary()));
		Dictionary fields;
		fields["q"] = "x y&z";
		EXPECT_EQ(call(made.ptr(), "query_string_from_dict", fields, true), Variant("q=x%20y%26z"));

		List<MethodInfo> methods;
		ClassDB::get_method_list("HTTPClient", &methods, true);
		EXPECT_EQ(methods.size(), 22);
		const struct {
			const char *name;
			int64_t value;
		} constants[] = {
		    {"METHOD_PATCH", 8},
		    {"METHOD_MAX", 9},
		    {"STATUS_TLS_HANDSHAKE_ERROR", 9},
		    {"RESPONSE_IM_A_TEAPOT", 418},
		    {"RESPONSE_NETWORK_AUTH_REQUIRED", 511},
		};
		for (const auto &c : constants) {
			bool valid = false;
			EXPECT_EQ(ClassDB::get_integer_constant("HTTPClient", c.name, &valid), c.value) << c.name;
			EXPECT_TRUE(valid) << c.name;
		}
		EXPECT_EQ(ClassDB::get_integer_constant_enum("HTTPClient", "RESPONSE_OK"), StringName("ResponseCode"));
	}
	unregister_core_types();
}

TEST(NetworkRegistrationTest, TheResolverIsPublishedAsTheIPSingleton) {
	TestOS os;
	Engine engine;
	// The suite may have made the resolver already; otherwise this one is it.
	IP *made = IP::get_singleton() == nullptr ? memnew(TestIP) : nullptr;
	IP *ip = IP::get_singleton();
	ASSERT_NE(ip, nullptr);
	register_core_types();
	EXPECT_TRUE(engine.has_singleton("IP"));
	EXPECT_EQ(engine.get_singleton_object("IP"), ip);
	EXPECT_TRUE(ClassDB::has_method("IP", "resolve_hostname_queue_item"));
	{
		ErrorCapture capture;
		EXPECT_EQ(call(ip, "get_resolve_item_status", IP::RESOLVER_MAX_QUERIES, true), Variant(int64_t(IP::RESOLVER_STATUS_NONE)));
		EXPECT_EQ(capture.count(), 1u);
	}
	unregister_core_types();
	EXPECT_FALSE(engine.has_singleton("IP"));
	if (made != nullptr) {
		memdelete(made);
	}
}

} // namespace test_network_registration
