// 100,000 datagrams of 512 bytes over loopback through PacketPeerUDP, against
// plain POSIX sendto/recvfrom on the same path. Both send a burst, then
// read it back, so the kernel's receive buffer never overflows.

#include "bench/bench_variant_setup.h"
#include "core/io/packet_peer_udp.h"
#include "tests/core/io/test_net_socket_posix.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int PACKETS = 100000;
constexpr int PACKET_SIZE = 512;
constexpr int BURST = 50; // divides PACKETS
// Loopback delivery may lag the send on a loaded machine: both sides retry
// a read that finds nothing, up to this many times, before counting a loss.
constexpr int MAX_SPINS = 1000000;

struct Sockets {
	Sockets() { NetSocket::install_create_func(TestNetSocket::_create_func); }
};

int bound_fd(uint16_t &r_port) {
	const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
	sockaddr_in addr;
	memset(&addr, 0, sizeof(addr));
	addr.sin_family = AF_INET;
	addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	::bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof(addr));
	socklen_t len = sizeof(addr);
	getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &len);
	r_port = ntohs(addr.sin_port);
	return fd;
}

void BM_PosixUDP(benchmark::State &state) {
	uint16_t receiver_port = 0;
	uint16_t sender_port = 0;
	const int receiver = bound_fd(receiver_port);
	const int sender = bound_fd(sender_port);
	sockaddr_in to;
	memset(&to, 0, sizeof(to));
	to.sin_family = AF_INET;
	to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	to.sin_port = htons(receiver_port);
	std::vector<uint8_t> out(PACKET_SIZE, 7);
	std::vector<uint8_t> in(65536);
	for (auto _ : state) {
		int64_t bytes = 0;
		for (int sent = 0; sent < PACKETS; sent += BURST) {
			for (int i = 0; i < BURST; i++) {
				::sendto(sender, out.data(), out.size(), 0, reinterpret_cast<sockaddr *>(&to), sizeof(to));
			}
			for (int i = 0; i < BURST; i++) {
				for (int spin = 0; spin < MAX_SPINS; spin++) {
					sockaddr_storage from;
					socklen_t len = sizeof(from);
					const ssize_t got = ::recvfrom(receiver, in.data(), in.size(), MSG_DONTWAIT, reinterpret_cast<sockaddr *>(&from), &len);
					if (got >= 0) {
						bytes += got;
						break;
					}
				}
			}
		}
		if (bytes != int64_t(PACKETS) * PACKET_SIZE) {
			state.SkipWithError("datagrams lost");
			break;
		}
	}
	::close(receiver);
	::close(sender);
	state.SetItemsProcessed(int64_t(state.iterations()) * PACKETS);
}

void BM_PacketPeerUDP(benchmark::State &state) {
	static Sockets sockets;
	Ref<PacketPeerUDP> receiver = Ref<PacketPeerUDP>::instantiate();
	Ref<PacketPeerUDP> sender = Ref<PacketPeerUDP>::instantiate();
	receiver->bind(0, IPAddress(127, 0, 0, 1));
	sender->bind(0, IPAddress(127, 0, 0, 1));
	sender->set_dest_address("127.0.0.1", receiver->get_local_port());
	std::vector<uint8_t> out(PACKET_SIZE, 7);
	for (auto _ : state) {
		int64_t bytes = 0;
		for (int sent = 0; sent < PACKETS; sent += BURST) {
			for (int i = 0; i < BURST; i++) {
				sender->put_packet(out.data(), PACKET_SIZE);
			}
			for (int i = 0; i < BURST; i++) {
				for (int spin = 0; spin < MAX_SPINS; spin++) {
					const uint8_t *data = nullptr;
					int size = 0;
					if (receiver->get_packet(&data, size) == OK) {
						bytes += size;
						break;
					}
				}
			}
		}
		if (bytes != int64_t(PACKETS) * PACKET_SIZE) {
			state.SkipWithError("datagrams lost");
			break;
		}
	}
	state.SetItemsProcessed(int64_t(state.iterations()) * PACKETS);
}

} // namespace

BENCHMARK(BM_PosixUDP)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PacketPeerUDP)->Unit(benchmark::kMillisecond)->UseRealTime();
