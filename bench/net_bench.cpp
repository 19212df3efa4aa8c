// Stream peers against the plain operations they wrap: StreamPeerBuffer
// typed writes and reads of 1e6 mixed values against memcpy into a
// std::vector, and 256 MiB over loopback TCP through StreamPeerTCP against
// a plain socket, in both directions. The far end is always a plain socket
// on a thread of its own.

#include "bench/bench_variant_setup.h"
#include "core/io/stream_peer.h"
#include "core/io/stream_peer_tcp.h"
#include "tests/core/io/test_net_socket_posix.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr int MIXED_COUNT = 1000000;
constexpr size_t TCP_TOTAL = size_t(256) << 20;
constexpr int TCP_PIECE = 1 << 16;

// Six widths in turn: u8, 16, 32, 64, float, double.
void BM_StreamPeerBufferMixed(benchmark::State &state) {
	Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
	for (auto _ : state) {
		buffer->clear();
		for (int i = 0; i < MIXED_COUNT; i++) {
			switch (i % 6) {
				case 0: buffer->put_u8(uint8_t(i)); break;
				case 1: buffer->put_16(int16_t(i)); break;
				case 2: buffer->put_32(i); break;
				case 3: buffer->put_64(int64_t(i) << 20); break;
				case 4: buffer->put_float(float(i)); break;
				default: buffer->put_double(double(i)); break;
			}
		}
		buffer->seek(0);
		int64_t sum = 0;
		for (int i = 0; i < MIXED_COUNT; i++) {
			switch (i % 6) {
				case 0: sum += buffer->get_u8(); break;
				case 1: sum += buffer->get_16(); break;
				case 2: sum += buffer->get_32(); break;
				case 3: sum += buffer->get_64(); break;
				case 4: sum += int64_t(buffer->get_float()); break;
				default: sum += int64_t(buffer->get_double()); break;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * MIXED_COUNT * 2);
}

template <typename T>
void vector_put(std::vector<uint8_t> &r_data, size_t &r_pos, T p_value) {
	if (r_pos + sizeof(T) > r_data.size()) {
		r_data.resize(r_pos + sizeof(T));
	}
	memcpy(r_data.data() + r_pos, &p_value, sizeof(T));
	r_pos += sizeof(T);
}

template <typename T>
T vector_get(const std::vector<uint8_t> &p_data, size_t &r_pos) {
	T value = T(0);
	if (r_pos + sizeof(T) <= p_data.size()) {
		memcpy(&value, p_data.data() + r_pos, sizeof(T));
		r_pos += sizeof(T);
	}
	return value;
}

void BM_VectorMemcpyMixed(benchmark::State &state) {
	std::vector<uint8_t> data;
	for (auto _ : state) {
		data.clear();
		size_t pos = 0;
		for (int i = 0; i < MIXED_COUNT; i++) {
			switch (i % 6) {
				case 0: vector_put(data, pos, uint8_t(i)); break;
				case 1: vector_put(data, pos, int16_t(i)); break;
				case 2: vector_put(data, pos, int32_t(i)); break;
				case 3: vector_put(data, pos, int64_t(i) << 20); break;
				case 4: vector_put(data, pos, float(i)); break;
				default: vector_put(data, pos, double(i)); break;
			}
		}
		pos = 0;
		int64_t sum = 0;
		for (int i = 0; i < MIXED_COUNT; i++) {
			switch (i % 6) {
				case 0: sum += vector_get<uint8_t>(data, pos); break;
				case 1: sum += vector_get<int16_t>(data, pos); break;
				case 2: sum += vector_get<int32_t>(data, pos); break;
				case 3: sum += vector_get<int64_t>(data, pos); break;
				case 4: sum += int64_t(vector_get<float>(data, pos)); break;
				default: sum += int64_t(vector_get<double>(data, pos)); break;
			}
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * MIXED_COUNT * 2);
}

// --- TCP loopback -----------------------------------------------------------

struct SocketsInstalled {
	SocketsInstalled() { NetSocket::install_create_func(TestNetSocket::_create_func); }
};

int plain_listener(int &r_port) {
	const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr;
	memset(&addr, 0, sizeof(addr));
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
	::listen(fd, 4);
	socklen_t len = sizeof(addr);
	getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
	r_port = ntohs(addr.sin_port);
	return fd;
}

int plain_connect(int p_port) {
	const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
	sockaddr_in addr;
	memset(&addr, 0, sizeof(addr));
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	addr.sin_port = htons(uint16_t(p_port));
	::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
	return fd;
}

// The far end: sends or drains TCP_TOTAL bytes with plain calls.
void far_end(int p_fd, bool p_send) {
	std::vector<uint8_t> piece(TCP_PIECE, 0x5A);
	size_t done = 0;
	while (done < TCP_TOTAL) {
		const ssize_t n = p_send ? ::send(p_fd, piece.data(), std::min(piece.size(), TCP_TOTAL - done), MSG_NOSIGNAL) : ::recv(p_fd, piece.data(), piece.size(), 0);
		if (n <= 0) {
			return;
		}
		done += size_t(n);
	}
}

// Argument: 0 when the measured side sends, 1 when it receives.
void BM_StreamPeerTCPLoopback(benchmark::State &state) {
	static SocketsInstalled installed;
	const bool receiving = state.range(0) != 0;
	int port = 0;
	const int listener = plain_listener(port);
	Ref<StreamPeerTCP> peer = Ref<StreamPeerTCP>::instantiate();
	peer->connect_to_host(IPAddress("127.0.0.1"), port);
	const int far = ::accept(listener, nullptr, nullptr);
	while (peer->get_status() == StreamPeerSocket::STATUS_CONNECTING) {
		peer->poll();
	}
	if (peer->get_status() != StreamPeerSocket::STATUS_CONNECTED) {
		state.SkipWithError("no connection");
		return;
	}
	std::vector<uint8_t> piece(TCP_PIECE, 0xA5);
	for (auto _ : state) {
		std::thread other(far_end, far, receiving);
		Error err = OK;
		for (size_t done = 0; done < TCP_TOTAL && err == OK; done += TCP_PIECE) {
			err = receiving ? peer->get_data(piece.data(), TCP_PIECE) : peer->put_data(piece.data(), TCP_PIECE);
		}
		other.join();
		if (err != OK) {
			state.SkipWithError("transfer failed");
			break;
		}
	}
	peer->disconnect_from_host();
	::close(far);
	::close(listener);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TCP_TOTAL));
}

void BM_PlainSocketLoopback(benchmark::State &state) {
	const bool receiving = state.range(0) != 0;
	int port = 0;
	const int listener = plain_listener(port);
	const int near = plain_connect(port);
	const int far = ::accept(listener, nullptr, nullptr);
	std::vector<uint8_t> piece(TCP_PIECE, 0xA5);
	for (auto _ : state) {
		std::thread other(far_end, far, receiving);
		for (size_t done = 0; done < TCP_TOTAL;) {
			// Whole pieces, as get_data and put_data move them.
			size_t moved = 0;
			while (moved < size_t(TCP_PIECE)) {
				const ssize_t n = receiving ? ::recv(near, piece.data() + moved, TCP_PIECE - moved, 0) : ::send(near, piece.data() + moved, TCP_PIECE - moved, MSG_NOSIGNAL);
				if (n <= 0) {
					break;
				}
				moved += size_t(n);
			}
			done += TCP_PIECE;
		}
		other.join();
	}
	::close(near);
	::close(far);
	::close(listener);
	state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(TCP_TOTAL));
}

} // namespace

BENCHMARK(BM_StreamPeerBufferMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorMemcpyMixed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamPeerTCPLoopback)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlainSocketLoopback)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
