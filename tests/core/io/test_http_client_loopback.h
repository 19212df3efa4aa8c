#pragma once

// A one-connection server on 127.0.0.1 for network tests: it listens on a
// port the system picks, accepts one client and runs the test's handler on
// its own thread with the connected socket.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

class LoopbackServer {
	int listen_fd = -1;
	int port = 0;
	std::thread thread;

public:
	explicit LoopbackServer(std::function<void(int)> p_handler) {
		listen_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in addr;
		memset(&addr, 0, sizeof(addr));
		addr.sin_family = AF_INET;
		addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		addr.sin_port = 0;
		::bind(listen_fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
		::listen(listen_fd, 4);
		socklen_t len = sizeof(addr);
		getsockname(listen_fd, reinterpret_cast<sockaddr *>(&addr), &len);
		port = ntohs(addr.sin_port);
		thread = std::thread([this, p_handler]() {
			// A client that never comes must not hang the suite.
			pollfd pfd = {listen_fd, POLLIN, 0};
			if (::poll(&pfd, 1, 20000) != 1) {
				return;
			}
			const int fd = ::accept(listen_fd, nullptr, nullptr);
			if (fd >= 0) {
				p_handler(fd);
				::close(fd);
			}
		});
	}
	~LoopbackServer() {
		thread.join();
		::close(listen_fd);
	}
	int get_port() const { return port; }

	static void send_all(int p_fd, const std::string &p_bytes) {
		size_t done = 0;
		while (done < p_bytes.size()) {
			const ssize_t sent = ::send(p_fd, p_bytes.data() + done, p_bytes.size() - done, MSG_NOSIGNAL);
			if (sent <= 0) {
				return;
			}
			done += size_t(sent);
		}
	}
	// Reads exactly p_count bytes; fewer when the client closes.
	static std::string receive(int p_fd, size_t p_count) {
		std::string bytes(p_count, '\0');
		size_t done = 0;
		while (done < p_count) {
			const ssize_t got = ::recv(p_fd, &bytes[done], p_count - done, 0);
			if (got <= 0) {
				break;
			}
			done += size_t(got);
		}
		bytes.resize(done);
		return bytes;
	}
	// Reads up to and including the blank line that ends a request head.
	static std::string receive_head(int p_fd) {
		std::string head;
		char c;
		while (head.size() < 65536 && ::recv(p_fd, &c, 1, 0) == 1) {
			head += c;
			if (head.size() >= 4 && head.compare(head.size() - 4, 4, "\r\n\r\n") == 0) {
				break;
			}
		}
		return head;
	}
};
