#include "core/io/packet_peer.h"
#include "core/io/stream_peer_tcp.h"
#include "tests/core/io/test_python_peer.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace packet_peer_test {

// A byte pipe: writes append, reads take from the front, at most
// `read_limit` bytes per partial read.
class FifoStream : public StreamPeer {
	VNCLASS(FifoStream, StreamPeer);

public:
	std::deque<uint8_t> bytes;
	int read_limit = 1 << 30;

	Error put_data(const uint8_t *p_data, int p_bytes) override {
		bytes.insert(bytes.end(), p_data, p_data + p_bytes);
		return OK;
	}
	Error put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) override {
		r_sent = p_bytes;
		return put_data(p_data, p_bytes);
	}
	Error get_data(uint8_t *p_buffer, int p_bytes) override {
		int got = 0;
		get_partial_data(p_buffer, p_bytes, got);
		return got == p_bytes ? OK : ERR_UNAVAILABLE;
	}
	Error get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) override {
		r_received = MIN(MIN(p_bytes, read_limit), int(bytes.size()));
		for (int i = 0; i < r_received; i++) {
			p_buffer[i] = bytes.front();
			bytes.pop_front();
		}
		return OK;
	}
	int get_available_bytes() const override { return int(bytes.size()); }

	void put_header(uint32_t p_len) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back(uint8_t(p_len >> (8 * i)));
		}
	}
};

struct Pair {
	Ref<FifoStream> fifo = Ref<FifoStream>::instantiate();
	Ref<PacketPeerStream> peer = Ref<PacketPeerStream>::instantiate();
	Pair() { peer->set_stream_peer(Ref<StreamPeer>(fifo.ptr())); }
};

TEST(PacketPeerStreamTest, FramingAndLimits) {
	Pair pair;
	EXPECT_EQ(pair.peer->get_input_buffer_max_size(), 65532);
	EXPECT_EQ(pair.peer->get_output_buffer_max_size(), 65532);
	EXPECT_EQ(pair.peer->get_max_packet_size(), 65536);

	const uint8_t abc[3] = { 0x41, 0x42, 0x43 };
	ASSERT_EQ(pair.peer->put_packet(abc, 3), OK);
	EXPECT_EQ(std::vector<uint8_t>(pair.fifo->bytes.begin(), pair.fifo->bytes.end()), std::vector<uint8_t>({ 3, 0, 0, 0, 0x41, 0x42, 0x43 }));
	// The peer reads its own stream here: the poll before sending takes the
	// framed packet in, and the empty packet adds nothing.
	EXPECT_EQ(pair.peer->put_packet(abc, 0), OK);
	EXPECT_TRUE(pair.fifo->bytes.empty());

	// A second whole packet of size 0, and three bytes of a third header.
	pair.fifo->put_header(0);
	pair.fifo->bytes.insert(pair.fifo->bytes.end(), { 9, 0, 0 });
	EXPECT_EQ(pair.peer->get_available_packet_count(), 2);
	const uint8_t *packet = nullptr;
	int size = -1;
	ASSERT_EQ(pair.peer->get_packet(&packet, size), OK);
	ASSERT_EQ(size, 3);
	EXPECT_EQ(memcmp(packet, abc, 3), 0);
	ASSERT_EQ(pair.peer->get_packet(&packet, size), OK);
	EXPECT_EQ(size, 0);
	ErrorCapture capture;
	EXPECT_EQ(pair.peer->get_packet(&packet, size), ERR_UNAVAILABLE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"remaining < 4\" is true. Returning: ERR_UNAVAILABLE");

	std::vector<uint8_t> big(65533, 7);
	EXPECT_EQ(pair.peer->put_packet(big.data(), 65533), ERR_INVALID_PARAMETER);
	pair.fifo->bytes.clear();
	EXPECT_EQ(pair.peer->put_packet(big.data(), 65532), OK);
	EXPECT_EQ(pair.fifo->bytes.size(), 65536u);
}

TEST(PacketPeerStreamTest, PacketsArriveInPieces) {
	Pair sender;
	Pair receiver;
	receiver.peer->set_stream_peer(Ref<StreamPeer>(sender.fifo.ptr()));
	sender.fifo->read_limit = 37;
	std::vector<uint8_t> payload(65531);
	for (size_t i = 0; i < payload.size(); i++) {
		payload[i] = uint8_t(i * 7);
	}
	ASSERT_EQ(sender.peer->put_packet(payload.data(), int(payload.size())), OK);
	int polls = 0;
	while (receiver.peer->get_available_packet_count() == 0 && polls < 5000) {
		polls++;
	}
	ASSERT_EQ(receiver.peer->get_available_packet_count(), 1);
	Vector<uint8_t> got;
	ASSERT_EQ(receiver.peer->get_packet_bytes(got), OK);
	ASSERT_EQ(got.size(), int64_t(payload.size()));
	EXPECT_EQ(memcmp(got.ptr(), payload.data(), payload.size()), 0);
}

// A length no input buffer could hold used to stall the peer for good; it
// is refused and skipped, and the packets after it still arrive.
TEST(PacketPeerStreamTest, OversizeLengthIsSkipped) {
	struct OversizeCase {
		uint32_t length;
		uint32_t payload_sent;
	};
	const OversizeCase cases[] = { { 65532, 65532 }, { 200000, 200000 }, { 0x80000010u, 0 } };
	for (const OversizeCase &c : cases) {
		SCOPED_TRACE(c.length);
		Pair pair;
		pair.fifo->read_limit = 4096;
		pair.fifo->put_header(c.length);
		pair.fifo->bytes.insert(pair.fifo->bytes.end(), c.payload_sent, uint8_t(0xEE));
		const uint8_t ok[2] = { 'o', 'k' };
		pair.fifo->put_header(2);
		pair.fifo->bytes.insert(pair.fifo->bytes.end(), ok, ok + 2);

		const uint8_t *packet = nullptr;
		int size = 0;
		ErrorCapture capture;
		int refused = 0;
		bool delivered = false;
		for (int i = 0; i < 1000 && !delivered; i++) {
			if (pair.peer->get_available_packet_count() > 0) {
				delivered = pair.peer->get_packet(&packet, size) == OK;
			} else if (pair.fifo->bytes.empty() || i % 50 == 0) {
				refused += pair.peer->get_packet(&packet, size) == ERR_OUT_OF_MEMORY;
			}
		}
		EXPECT_EQ(refused, 1);
		if (c.payload_sent == c.length) {
			ASSERT_TRUE(delivered);
			ASSERT_EQ(size, 2);
			EXPECT_EQ(memcmp(packet, ok, 2), 0);
		}
		EXPECT_GE(capture.count(), 1u);
	}
}

TEST(PacketPeerStreamTest, BuffersAndStreams) {
	ErrorCapture capture;
	Ref<PacketPeerStream> lone = Ref<PacketPeerStream>::instantiate();
	const uint8_t *packet = nullptr;
	int size = 0;
	EXPECT_EQ(lone->get_packet(&packet, size), ERR_UNCONFIGURED);
	EXPECT_EQ(lone->put_packet(packet, 0), ERR_UNCONFIGURED);
	EXPECT_EQ(lone->get_available_packet_count(), 0);

	lone->set_input_buffer_max_size(100);
	EXPECT_EQ(lone->get_input_buffer_max_size(), 124);
	lone->set_output_buffer_max_size(0);
	EXPECT_EQ(lone->get_output_buffer_max_size(), 0);
	// Sizes are kept in 32 bits: a negative one wraps to an empty buffer,
	// never a 2 GiB allocation.
	const struct {
		int set;
		int got;
	} wraps[] = {{-4, -4}, {-5, -4}, {-1000, -4}, {12, 12}};
	for (const auto &w : wraps) {
		lone->set_output_buffer_max_size(w.set);
		EXPECT_EQ(lone->get_output_buffer_max_size(), w.got) << w.set;
	}

	Pair pair;
	pair.peer->set_output_buffer_max_size(0);
	const uint8_t one = 1;
	EXPECT_EQ(pair.peer->put_packet(&one, 1), ERR_INVALID_PARAMETER);
	pair.fifo->put_header(5);
	EXPECT_EQ(pair.peer->get_available_packet_count(), 0);
	const size_t before = capture.count();
	pair.peer->set_input_buffer_max_size(100);
	EXPECT_EQ(pair.peer->get_input_buffer_max_size(), 65532);
	ASSERT_EQ(capture.count(), before + 1);
	EXPECT_EQ(capture.reports.back().message, "Buffer in use, resizing would cause loss of data.");

	// The same stream keeps the buffered bytes; another drops them.
	pair.peer->set_stream_peer(Ref<StreamPeer>(pair.fifo.ptr()));
	pair.fifo->bytes.insert(pair.fifo->bytes.end(), 5, uint8_t(1));
	EXPECT_EQ(pair.peer->get_available_packet_count(), 1);
	pair.peer->set_stream_peer(Ref<StreamPeer>(Ref<FifoStream>::instantiate().ptr()));
	EXPECT_EQ(pair.peer->get_available_packet_count(), 0);
}

TEST(PacketPeerTest, EncodeBufferLimit) {
	struct SizeCase {
		int requested;
		int stored;
	};
	const SizeCase cases[] = { { 1023, 8388608 }, { 1024, 1024 }, { 1025, 2048 }, { 268435456, 268435456 }, { 268435457, 268435456 } };
	Pair pair;
	EXPECT_EQ(pair.peer->get_encode_buffer_max_size(), 8388608);
	EXPECT_EQ(pair.peer->get_packet_error(), OK);
	for (const SizeCase &c : cases) {
		ErrorCapture capture;
		pair.peer->set_encode_buffer_max_size(c.requested);
		EXPECT_EQ(pair.peer->get_encode_buffer_max_size(), c.stored) << c.requested;
	}

	pair.peer->set_encode_buffer_max_size(1024);
	// A byte array encodes as 8 bytes of header and its bytes padded to 4.
	Vector<uint8_t> fits;
	fits.resize(1024 - 8);
	Vector<uint8_t> too_big;
	too_big.resize(1024 - 8 + 4);
	EXPECT_EQ(pair.peer->put_var(fits), OK);
	EXPECT_EQ(pair.fifo->bytes.size(), 1028u);
	ErrorCapture capture;
	EXPECT_EQ(pair.peer->put_var(too_big), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(pair.fifo->bytes.size(), 1028u);
	ASSERT_EQ(capture.count(), 1u);

	Variant back;
	ASSERT_EQ(pair.peer->get_var(back), OK);
	EXPECT_EQ(back, Variant(fits));
}

TEST(PacketPeerStreamTest, VariantsOverTCPLoopback) {
	PythonPeer python("core/io/peers/net_peer.py", { "tcp_echo", "4", "127.0.0.1" });
	const std::string line = python.read_line();
	ASSERT_FALSE(line.empty());
	Ref<StreamPeerTCP> tcp = Ref<StreamPeerTCP>::instantiate();
	ASSERT_EQ(tcp->connect_to_host(IPAddress(127, 0, 0, 1), std::stoi(line)), OK);
	for (int i = 0; i < 100 && tcp->get_status() == StreamPeerSocket::STATUS_CONNECTING; i++) {
		tcp->wait(NetSocket::POLL_TYPE_OUT, 100);
		tcp->poll();
	}
	ASSERT_EQ(tcp->get_status(), StreamPeerSocket::STATUS_CONNECTED);
	Ref<PacketPeerStream> peer = Ref<PacketPeerStream>::instantiate();
	peer->set_stream_peer(Ref<StreamPeer>(tcp.ptr()));
	Dictionary sent;
	sent["name"] = "vantor";
	sent["values"] = Vector<uint8_t>({ 1, 2, 3 });
	ASSERT_EQ(peer->put_var(sent), OK);
	ASSERT_EQ(peer->put_var(42), OK);
	for (int i = 0; i < 100 && peer->get_available_packet_count() < 2; i++) {
		tcp->wait(NetSocket::POLL_TYPE_IN, 100);
	}
	ASSERT_EQ(peer->get_available_packet_count(), 2);
	Variant first;
	Variant second;
	ASSERT_EQ(peer->get_var(first), OK);
	ASSERT_EQ(peer->get_var(second), OK);
	EXPECT_EQ(first, Variant(sent));
	EXPECT_EQ(second, Variant(42));
}

} // namespace packet_peer_test
