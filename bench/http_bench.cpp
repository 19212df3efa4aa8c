// HTTPClientTCP fetching a 10 MB body over loopback, against a plain
// blocking socket that sends the same request and reads the same response.
// A server thread answers every connection with the whole response.

#include "bench/bench_variant_setup.h"
#include "core/io/http_client_tcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

namespace {

constexpr size_t BODY_SIZE = 10 * 1000 * 1000;

class ResponseServer {
	int listen_fd = -1;
	std::atomic<bool> stopping{false};
	std::thread thread;
	std::string response;

public:
	int port = 0;

	ResponseServer() {
		response = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(BODY_SIZE) + "\r\n\r\n" + std::string(BODY_SIZE, 'x');
		listen_fd = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr;
		memset(&addr, 0, sizeof(addr));
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		::bind(listen_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
		::listen(listen_fd, 16);
		socklen_t len = sizeof(addr);
		getsockname(listen_fd, reinterpret_cast<sockaddr *>(&addr), &len);
		port = ntohs(addr.sin_port);
		thread = std::thread([this]() { serve(); });
	}

	~ResponseServer() {
		stopping = true;
		::shutdown(listen_fd, SHUT_RDWR);
		thread.join();
		::close(listen_fd);
	}

	void serve() {
		while (!stopping) {
			const int fd = ::accept(listen_fd, nullptr, nullptr);
			if (fd < 0) {
				return;
			}
			// One request head per connection, then the whole response.
			std::string head;
			char c;
			while (::recv(fd, &c, 1, 0) == 1) {
				head += c;
				if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) {
					break;
				}
			}
			size_t done = 0;
			while (done < response.size()) {
				const ssize_t sent = ::send(fd, response.data() + done, response.size() - done, MSG_NOSIGNAL);
				if (sent <= 0) {
					break;
				}
				done += size_t(sent);
			}
			::close(fd);
		}
	}
};

ResponseServer &server() {
	static ResponseServer instance;
	return instance;
}

void BM_PlainSocketGet(benchmark::State &state) {
	const int port = server().port;
	std::vector<char> buffer(65536);
	for (auto _ : state) {
		const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
		sockaddr_in addr;
		memset(&addr, 0, sizeof(addr));
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		addr.sin_port = htons(uint16_t(port));
		::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
		const std::string request = "GET /file HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\nAccept: */*\r\n\r\n";
		::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
		size_t total = 0;
		ssize_t got;
		while ((got = ::recv(fd, buffer.data(), buffer.size(), 0)) > 0) {
			total += size_t(got);
		}
		::close(fd);
		benchmark::DoNotOptimize(total);
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BODY_SIZE));
}

void BM_HTTPClientGet(benchmark::State &state) {
	const int port = server().port;
	HTTPClientTCP client;
	client.set_blocking_mode(state.range(0) != 0);
	client.set_read_chunk_size(int(state.range(1)));
	for (auto _ : state) {
		client.connect_to_host("127.0.0.1", port);
		while (client.get_status() == HTTPClient::STATUS_CONNECTING) {
			client.poll();
		}
		client.request(HTTPClient::METHOD_GET, "/file", Vector<String>(), nullptr, 0);
		while (client.get_status() == HTTPClient::STATUS_REQUESTING) {
			client.poll();
		}
		int64_t total = 0;
		while (client.get_status() == HTTPClient::STATUS_BODY) {
			total += client.read_response_body_chunk().size();
		}
		if (total != int64_t(BODY_SIZE)) {
			state.SkipWithError("short body");
			break;
		}
		client.close();
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(BODY_SIZE));
}

} // namespace

BENCHMARK(BM_PlainSocketGet)->Unit(benchmark::kMillisecond)->UseRealTime();
// Arguments: blocking mode, read chunk size in bytes.
BENCHMARK(BM_HTTPClientGet)->Args({0, 65536})->Args({1, 65536})->Args({0, 1 << 20})->Unit(benchmark::kMillisecond)->UseRealTime();
