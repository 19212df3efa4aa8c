// What a debugger client or a controller database can send: remote debugger
// messages as they come off the wire, and joypad mapping lines.

#include "tests/fuzz/fuzz_targets.h"

#include "core/debugger/remote_debugger.h"
#include "core/input/input.h"
#include "core/io/marshalls.h"
#include "tests/core/os/test_os_fixture.h"

#include <memory>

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

Ref<MessagePeer> message_peer;

RemoteDebuggerPeer *make_message_peer(const String &) {
	return message_peer.ptr();
}

} // namespace

// The input is framed as on the wire: a little-endian length, then the
// encoded Array; as many messages as fit. Only a process without a
// debugger of its own runs it.
void debugger_message(const uint8_t *p_data, size_t p_size) {
	if (EngineDebugger::get_singleton() != nullptr) {
		return;
	}
	if (EngineDebugger::get_remote_debugger_factory() == nullptr) {
		EngineDebugger::set_remote_factories(RemoteDebugger::create_tcp_peer, RemoteDebugger::create);
	}
	message_peer = Ref<MessagePeer>::instantiate();
	size_t pos = 0;
	while (p_size >= 4 && pos <= p_size - 4) {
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
	EngineDebugger::register_uri_handler("fuzz://", make_message_peer);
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
