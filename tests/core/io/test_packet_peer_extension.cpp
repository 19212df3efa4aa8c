#include "core/io/packet_peer_extension.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>

namespace test_packet_peer_extension {

// Stands in for an extension script: a loopback queue of packets served
// through the addresses the hooks receive. With `only_put` it supplies
// _put_packet alone.
class LoopbackScript : public StubScriptInstance {
public:
	std::deque<std::string> queue;
	std::string current; // the packet handed out last, kept valid
	bool only_put = false;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const String name = p_method;
		r_error.error = Callable::CallError::CALL_OK;
		if (name == "_put_packet" && p_argcount == 2) {
			const char *bytes = reinterpret_cast<const char *>(uintptr_t(int64_t(*p_args[0])));
			queue.emplace_back(bytes, size_t(int(*p_args[1])));
			return OK;
		}
		if (!only_put) {
			if (name == "_get_packet" && p_argcount == 2) {
				if (queue.empty()) {
					return ERR_UNAVAILABLE;
				}
				current = queue.front();
				queue.pop_front();
				*reinterpret_cast<const uint8_t **>(uintptr_t(int64_t(*p_args[0]))) = reinterpret_cast<const uint8_t *>(current.data());
				*reinterpret_cast<int *>(uintptr_t(int64_t(*p_args[1]))) = int(current.size());
				return OK;
			}
			if (name == "_get_available_packet_count") {
				return int64_t(queue.size());
			}
			if (name == "_get_max_packet_size") {
				return 1 << 16;
			}
		}
		return StubScriptInstance::callp(p_method, p_args, p_argcount, r_error);
	}
};

Ref<PacketPeerExtension> make_loopback(LoopbackScript **r_script) {
	Ref<PacketPeerExtension> peer = Ref<PacketPeerExtension>::instantiate();
	LoopbackScript *script = memnew(LoopbackScript);
	peer->set_script_instance(script);
	*r_script = script;
	return peer;
}

TEST(PacketPeerExtensionTest, PacketsAndVariantsRunThroughTheOverrides) {
	LoopbackScript *script = nullptr;
	Ref<PacketPeerExtension> peer = make_loopback(&script);
	EXPECT_EQ(peer->put_var(Variant("hello")), OK);
	EXPECT_EQ(peer->put_packet_bytes(Vector<uint8_t>({ 1, 2, 3 })), OK);
	EXPECT_EQ(peer->get_available_packet_count(), 2);
	EXPECT_EQ(peer->get_max_packet_size(), 1 << 16);
	Variant value;
	EXPECT_EQ(peer->get_var(value), OK);
	EXPECT_EQ(value, Variant("hello"));

	// The script API reaches the same hooks.
	Callable::CallError ce;
	const Variant packet = peer->callp("get_packet", nullptr, 0, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(Vector<uint8_t>(packet), Vector<uint8_t>({ 1, 2, 3 }));
	EXPECT_EQ(int(peer->callp("get_available_packet_count", nullptr, 0, ce)), 0);

	// An empty packet never reaches the override, which would queue it.
	const Variant empty = Vector<uint8_t>();
	const Variant *args[] = { &empty };
	EXPECT_EQ(int(peer->callp("put_packet", args, 1, ce)), OK);
	EXPECT_EQ(peer->get_available_packet_count(), 0);
	const uint8_t *buffer = nullptr;
	int size = 0;
	EXPECT_EQ(peer->get_packet(&buffer, size), ERR_UNAVAILABLE);
}

TEST(PacketPeerExtensionTest, ScriptCountsConvertToIntegers) {
	struct CountCase {
		Variant answer;
		int expected;
	};
	const CountCase cases[] = {
		{ 2.9, 2 },
		{ String("3"), 3 },
		{ Variant(), 0 },
		{ true, 1 },
		{ int64_t(7), 7 },
	};
	for (const CountCase &c : cases) {
		SCOPED_TRACE(c.answer.stringify().utf8().get_data());
		Ref<PacketPeerExtension> peer = Ref<PacketPeerExtension>::instantiate();
		StubScriptInstance *script = memnew(StubScriptInstance);
		script->answers.push_back({ StringName("_get_available_packet_count"), c.answer });
		script->answers.push_back({ StringName("_get_max_packet_size"), c.answer });
		script->answers.push_back({ StringName("_put_packet"), c.answer });
		peer->set_script_instance(script);
		EXPECT_EQ(peer->get_available_packet_count(), c.expected);
		EXPECT_EQ(peer->get_max_packet_size(), c.expected);
		const uint8_t byte = 1;
		EXPECT_EQ(int(peer->put_packet(&byte, 1)), c.expected);
	}
}

// The reports of missing overrides are made once per process, so every
// fallback is exercised here and nowhere else.
TEST(PacketPeerExtensionTest, MissingOverridesFallBackAndReportOnce) {
	ErrorCapture capture;
	Ref<PacketPeerExtension> first = Ref<PacketPeerExtension>::instantiate();
	Ref<PacketPeerExtension> second = Ref<PacketPeerExtension>::instantiate();
	EXPECT_EQ(first->get_available_packet_count(), 0);
	EXPECT_EQ(second->get_available_packet_count(), 0);
	EXPECT_EQ(first->put_packet_bytes(Vector<uint8_t>({ 4 })), FAILED);
	EXPECT_EQ(second->put_packet_bytes(Vector<uint8_t>({ 4 })), FAILED);
	EXPECT_EQ(first->get_max_packet_size(), 0);

	// A script with _put_packet alone: sending works, reading falls back.
	LoopbackScript *script = nullptr;
	Ref<PacketPeerExtension> sender = make_loopback(&script);
	script->only_put = true;
	EXPECT_EQ(sender->put_packet_bytes(Vector<uint8_t>({ 5, 6 })), OK);
	ASSERT_EQ(script->queue.size(), 1u);
	EXPECT_EQ(script->queue.front(), std::string("\x05\x06", 2));
	Vector<uint8_t> got;
	EXPECT_EQ(sender->get_packet_bytes(got), FAILED);
	EXPECT_EQ(second->get_packet_bytes(got), FAILED);

	const std::vector<std::string> expected = {
		"Required virtual method PacketPeerExtension::_get_available_packet_count must be overridden before calling.",
		"PacketPeerExtension::_put_packet_native is unimplemented!",
		"Required virtual method PacketPeerExtension::_get_max_packet_size must be overridden before calling.",
		"PacketPeerExtension::_get_packet_native is unimplemented!",
	};
	EXPECT_EQ(capture.errors(), expected);
	ASSERT_EQ(capture.count(), expected.size());
	EXPECT_EQ(capture.reports[1].type, int(ERR_HANDLER_WARNING));
}

TEST(PacketPeerExtensionTest, ScriptsCreateItAsAPacketPeer) {
	ClassDB::register_class<PacketPeerExtension>();
	Object *object = ClassDB::instantiate("PacketPeerExtension");
	ASSERT_NE(object, nullptr);
	Ref<PacketPeerExtension> peer(Object::cast_to<PacketPeerExtension>(object));
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(ClassDB::get_parent_class("PacketPeerExtension"), StringName("PacketPeer"));
}

} // namespace test_packet_peer_extension
