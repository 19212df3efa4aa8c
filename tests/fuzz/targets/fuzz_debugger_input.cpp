// What a debugger client or a controller database can send: remote debugger
// messages as they come off the wire, and joypad mapping lines.

#include "tests/fuzz/fuzz_targets.h"

#include "core/debugger/remote_debugger.h"
#include "core/debugger/remote_debugger_peer.h"
#include "core/input/input.h"
#include "core/io/marshalls.h"
#include "core/io/net_socket.h"
#include "core/io/stream_peer_tcp.h"
#include "core/os/os.h"
#include "tests/core/os/test_os_fixture.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

namespace fuzz {

namespace {

// Hands the decoded messages to the debugger and drops what it sends.
class MessagePeer : public RemoteDebuggerPeer {
public:
	List<Array> incoming;

	bool is_peer_connected() override { return true; }
	int get_max_message_size() const override { return 1 << 20; }
	bool has_message() override { return !incoming.is_empty(); }
	Error put_message(const Array &) override { return OK; }
	Array get_message() override {
		if (incoming.is_empty()) {
			return Array();
		}
		const Array message = incoming.front()->get();
		incoming.erase(incoming.front());
		return message;
	}
	void close() override {}
	void poll() override {}
	// A break never waits for more input.
	bool can_block() const override { return false; }
};

// A connected socket whose incoming bytes are the input, handed out in
// chunks of at most chunk bytes; what is sent is dropped. Once the bytes are
// used up it reads as closed by the other end.
class FeedSocket : public NetSocket {
	const uint8_t *data = nullptr;
	size_t left = 0;
	int chunk = 1;
	bool open_now = true;

public:
	FeedSocket(const uint8_t *p_data, size_t p_size, int p_chunk)
	    : data(p_data), left(p_size), chunk(p_chunk) {}

	Error open(Family, Type, IP::Type &) override { return OK; }
	void close() override { open_now = false; }
	Error bind(const Address &) override { return ERR_UNAVAILABLE; }
	Error listen(int) override { return ERR_UNAVAILABLE; }
	Error connect_to_host(const Address &) override { return OK; }
	Error poll(PollType, int) const override { return open_now ? OK : FAILED; }
	Error recv(uint8_t *p_buffer, int p_len, int &r_read) override {
		r_read = int(std::min<size_t>(left, size_t(std::min(p_len, chunk))));
		if (r_read > 0) {
			memcpy(p_buffer, data, size_t(r_read));
		}
		data += r_read;
		left -= size_t(r_read);
		return OK;
	}
	Error recvfrom(uint8_t *, int, int &, IPAddress &, uint16_t &, bool) override { return ERR_UNAVAILABLE; }
	Error send(const uint8_t *, int p_len, int &r_sent) override {
		r_sent = p_len;
		return OK;
	}
	Error sendto(const uint8_t *, int, int &, const IPAddress &, uint16_t) override { return ERR_UNAVAILABLE; }
	Ref<NetSocket> accept(Address &) override { return Ref<NetSocket>(); }
	bool is_open() const override { return open_now; }
	int get_available_bytes() const override { return int(left); }
	Error get_socket_address(Address *) const override { return ERR_UNAVAILABLE; }
	Error set_broadcasting_enabled(bool) override { return OK; }
	void set_blocking_enabled(bool) override {}
	void set_ipv6_only_enabled(bool) override {}
	void set_tcp_no_delay_enabled(bool) override {}
	void set_reuse_address_enabled(bool) override {}
	Error join_multicast_group(const IPAddress &, const String &) override { return ERR_UNAVAILABLE; }
	Error leave_multicast_group(const IPAddress &, const String &) override { return ERR_UNAVAILABLE; }
};

Ref<MessagePeer> message_peer;
// The wire bytes of the TCP form of the current input.
const uint8_t *wire_data = nullptr;
size_t wire_size = 0;
int wire_chunk = 1;

RemoteDebuggerPeer *make_message_peer(const String &) {
	return message_peer.ptr();
}

// The real TCP transport over the input's bytes; returned once its thread
// has read them all (or its queue is full), so the run is repeatable.
RemoteDebuggerPeer *make_tcp_peer(const String &) {
	Ref<StreamPeerTCP> stream = Ref<StreamPeerTCP>::instantiate();
	stream->accept_socket(Ref<NetSocket>(memnew(FeedSocket(wire_data, wire_size, wire_chunk))), NetSocket::Address(IPAddress("127.0.0.1"), 6007));
	RemoteDebuggerPeerTCP *peer = memnew(RemoteDebuggerPeerTCP(stream));
	for (int i = 0; i < 2000 && peer->is_peer_connected(); i++) {
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	return peer;
}

} // namespace

// The first byte picks the transport. Even: the input is split as on the
// wire (a little-endian length, then the encoded Array; as many messages as
// fit) and handed over whole. Odd: the bytes go through the real TCP
// transport, in reads of at most 1 to 128 bytes (the byte's upper bits), so
// a length or a message split across reads is exercised. Only a process
// without a debugger of its own runs it.
void debugger_message(const uint8_t *p_data, size_t p_size) {
	if (EngineDebugger::get_singleton() != nullptr || p_size == 0) {
		return;
	}
	if (EngineDebugger::get_remote_debugger_factory() == nullptr) {
		EngineDebugger::set_remote_factories(RemoteDebugger::create_tcp_peer, RemoteDebugger::create);
	}
	const bool tcp = p_data[0] & 1;
	wire_chunk = 1 + (p_data[0] >> 1);
	p_data++;
	p_size--;
	wire_data = p_data;
	wire_size = p_size;
	message_peer = Ref<MessagePeer>::instantiate();
	size_t pos = 0;
	while (!tcp && p_size >= 4 && pos <= p_size - 4) {
		const uint32_t length = uint32_t(p_data[pos]) | (uint32_t(p_data[pos + 1]) << 8) | (uint32_t(p_data[pos + 2]) << 16) | (uint32_t(p_data[pos + 3]) << 24);
		pos += 4;
		if (length > p_size - pos) {
			break;
		}
		Variant message;
		int used = 0;
		if (decode_variant(message, p_data + pos, int(length), &used, false) == OK && used == int(length) && message.get_type() == Variant::ARRAY) {
			message_peer->incoming.push_back(message);
		}
		pos += length;
	}
	// The debugger names the process it runs in. One OS object for the
	// process, made once: making one takes over the report routes, so the
	// routes in place (a silenced fuzzer's) are put back.
	if (OS::get_singleton() == nullptr) {
		const ErrorOSRouteFunc error_route = error_os_route;
		const PrintOSRouteFunc print_route = print_os_route;
		static std::unique_ptr<TestOS> os = std::make_unique<TestOS>();
		error_os_route = error_route;
		print_os_route = print_route;
	}
	EngineDebugger::register_uri_handler("fuzz://", tcp ? make_tcp_peer : make_message_peer);
	EngineDebugger::initialize("fuzz://client", false, false, Vector<String>());
	if (EngineDebugger *debugger = EngineDebugger::get_singleton()) {
		debugger->poll_events(false);
		debugger->poll_events(true);
	}
	EngineDebugger::deinitialize();
	message_peer = Ref<MessagePeer>();
}

// A fresh input system per input: its constructor loads the few built-in
// mappings, then the lines are added and devices look them up.
void joypad_mapping(const uint8_t *p_data, size_t p_size) {
	if (Input::get_singleton() != nullptr) {
		return;
	}
	String text;
	text.append_utf8(reinterpret_cast<const char *>(p_data), int64_t(p_size));
	Input *input = memnew(Input);
	input->parse_mappings(text);
	// A device of the last mapping's model, driven through every raw input.
	const Vector<Input::ControllerMapping> &table = input->get_mapping_table();
	if (!table.is_empty()) {
		const String guid = table[table.size() - 1].guid;
		(void)input->find_mapping(guid);
		input->set_joy_connection(0, true, "fuzz pad", guid);
		for (int i = 0; i < 24; i++) {
			input->joy_button(0, JoyButton(i), true);
			input->joy_button(0, JoyButton(i), false);
		}
		for (int i = 0; i < 8; i++) {
			input->joy_axis(0, JoyAxis(i), 1.0f);
			input->joy_axis(0, JoyAxis(i), -0.5f);
		}
		for (int mask = 0; mask < 16; mask++) {
			input->joy_hat_input(0, mask);
		}
		input->flush_buffered_events();
		input->set_joy_connection(0, false);
	}
	memdelete(input);
}

} // namespace fuzz
