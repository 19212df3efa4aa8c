#include "tests/core/debugger/test_remote_debugger_fixture.h"

namespace remote_debugger_peer_test {

class RemoteDebuggerPeerTest : public testing::Test {
protected:
	DebuggerTestOS os;
};

Array message(const String &p_name, const Array &p_data = Array()) {
	Array arr;
	arr.push_back(p_name);
	arr.push_back(1);
	arr.push_back(p_data);
	return arr;
}

// The next received message, waiting for it; empty when none comes.
Array next_message(const Ref<RemoteDebuggerPeer> &p_peer) {
	if (!wait_until([&] { return p_peer->has_message(); })) {
		return Array();
	}
	return p_peer->get_message();
}

// An Array of [PackedByteArray of p_bytes] encodes to p_bytes + 16 bytes.
Array payload_of(int p_encoded_size) {
	PackedByteArray bytes;
	bytes.resize(p_encoded_size - 16);
	Array arr;
	arr.push_back(bytes);
	return arr;
}

TEST_F(RemoteDebuggerPeerTest, MessagesTravelBothWaysInOrder) {
	DebugClient client({ "recv:2", R"(send:["from_client", 1, [7, "x", true, 2.5]])", R"(send:["second", 3, []])", "wait" });
	ASSERT_GT(client.port, 0);
	Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp(client.uri()));
	ASSERT_TRUE(peer.is_valid());
	EXPECT_TRUE(peer->is_peer_connected());
	EXPECT_EQ(peer->get_max_message_size(), 8388608);

	Array data;
	data.push_back(42);
	data.push_back(String::utf8("héllo"));
	EXPECT_EQ(peer->put_message(message("first", data)), OK);
	EXPECT_EQ(peer->put_message(message("second")), OK);
	EXPECT_EQ(client.line(), R"(["first", 1, [42, "h\u00e9llo"]])");
	EXPECT_EQ(client.line(), R"(["second", 1, []])");

	const Array first = next_message(peer);
	ASSERT_EQ(first.size(), 3);
	EXPECT_EQ(String(first[0]), "from_client");
	EXPECT_EQ(int(first[1]), 1);
	const Array first_data = first[2];
	ASSERT_EQ(first_data.size(), 4);
	EXPECT_EQ(int(first_data[0]), 7);
	EXPECT_EQ(String(first_data[1]), "x");
	EXPECT_EQ(bool(first_data[2]), true);
	EXPECT_EQ(double(first_data[3]), 2.5);
	const Array second = next_message(peer);
	ASSERT_EQ(second.size(), 3);
	EXPECT_EQ(String(second[0]), "second");
	EXPECT_EQ(int(second[1]), 3);
	EXPECT_FALSE(peer->has_message());

	peer->close();
	EXPECT_FALSE(peer->is_peer_connected());
	EXPECT_EQ(client.line(), "closed");
}

TEST_F(RemoteDebuggerPeerTest, EmptyQueueIsReported) {
	DebugClient client({ "wait" });
	ASSERT_GT(client.port, 0);
	Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp(client.uri()));
	ASSERT_TRUE(peer.is_valid());
	ErrorCapture errors;
	EXPECT_TRUE(peer->get_message().is_empty());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_EQ(errors.reports[0].message, "No remote debugger messages in queue.");
}

TEST_F(RemoteDebuggerPeerTest, OutgoingPayloadLimit) {
	// The largest payload goes out; the next size up is dropped with a report
	// and the message behind it still goes out.
	DebugClient client({ "sizes:2", "wait" });
	ASSERT_GT(client.port, 0);
	Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp(client.uri()));
	ASSERT_TRUE(peer.is_valid());
	ErrorCapture errors;
	EXPECT_EQ(peer->put_message(payload_of(8388604)), OK);
	EXPECT_EQ(peer->put_message(payload_of(8388608)), OK);
	EXPECT_EQ(peer->put_message(payload_of(16)), OK);
	EXPECT_EQ(client.line(), "8388604");
	EXPECT_EQ(client.line(), "16");
	EXPECT_TRUE(peer->is_peer_connected());
	ASSERT_EQ(errors.count(), 1u);
	EXPECT_NE(errors.reports[0].error.find("size > out_buf.size() - 4"), std::string::npos);
}

TEST_F(RemoteDebuggerPeerTest, BadPacketsAreDroppedAndTheConnectionStays) {
	// A plain int, then an Array whose encoding stops short of its length.
	DebugClient client({ "raw:080000000200000005000000", "raw:080000001c00000002000000", R"(send:["after", 1, []])", "wait" });
	ASSERT_GT(client.port, 0);
	Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp(client.uri()));
	ASSERT_TRUE(peer.is_valid());
	ErrorCapture errors;
	const Array after = next_message(peer);
	ASSERT_EQ(after.size(), 3);
	EXPECT_EQ(String(after[0]), "after");
	EXPECT_TRUE(peer->is_peer_connected());
	std::vector<std::string> messages;
	for (const ErrorReport &report : errors.reports) {
		messages.push_back(report.message);
	}
	EXPECT_NE(std::find(messages.begin(), messages.end(), "Malformed packet received, not an Array."), messages.end());
	EXPECT_GE(errors.count(), 2u);
}

TEST_F(RemoteDebuggerPeerTest, BadLengthsCloseTheConnection) {
	struct Case {
		const char *raw;
		const char *report;
	};
	const Case cases[] = {
		{ "raw:05008000", "Remote debugger: Packet too large (8388613 > 8388612 bytes). Disconnecting." },
		{ "raw:00000000", "Remote debugger: Connection lost while reading packet payload." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.raw);
		DebugClient client({ c.raw, "wait" });
		ASSERT_GT(client.port, 0);
		ErrorCapture errors;
		Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp(client.uri()));
		ASSERT_TRUE(peer.is_valid());
		EXPECT_TRUE(wait_until([&] { return !peer->is_peer_connected(); }));
		EXPECT_EQ(client.line(), "closed");
		ASSERT_EQ(errors.count(), 1u);
		EXPECT_EQ(errors.reports[0].error, c.report);
		// Nothing more goes out, but the queue still takes messages.
		EXPECT_EQ(peer->put_message(message("late")), OK);
		peer->close();
	}
}

TEST_F(RemoteDebuggerPeerTest, OutgoingQueueHoldsTheSettingsWorth) {
	DebugClient client({ "close" });
	ASSERT_GT(client.port, 0);
	Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp(client.uri()));
	ASSERT_TRUE(peer.is_valid());
	ASSERT_TRUE(wait_until([&] { return !peer->is_peer_connected(); }));
	for (int i = 0; i < 2048; i++) {
		ASSERT_EQ(peer->put_message(message("m")), OK) << i;
	}
	EXPECT_EQ(peer->put_message(message("m")), ERR_OUT_OF_MEMORY);
}

TEST_F(RemoteDebuggerPeerTest, RefusedAddresses) {
	DebugClient client({ "wait" });
	ASSERT_GT(client.port, 0);
	struct Case {
		String uri;
		const char *report; // part of the first report
	};
	const Case cases[] = {
		{ "udp://127.0.0.1:" + String::itos(client.port), "!p_uri.begins_with(\"tcp://\")" },
		// Truncated to 16 bits this would be the client's own port.
		{ "tcp://127.0.0.1:" + String::itos(client.port + 65536), "Remote Debugger: Invalid port" },
		{ "tcp://127.0.0.1:-5", "Remote Debugger: Invalid port" },
		{ "tcp://127.0.0.1:none", "Remote Debugger: Unable to connect to host '127.0.0.1:0'." },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(u8(c.uri));
		ErrorCapture errors;
		EXPECT_EQ(RemoteDebuggerPeerTCP::create_tcp(c.uri), nullptr);
		std::string all;
		for (const ErrorReport &report : errors.reports) {
			all += report.error + " " + report.message + "\n";
		}
		EXPECT_NE(all.find(c.report), std::string::npos) << all;
	}
	// The client is still waiting for its first connection.
	Ref<RemoteDebuggerPeer> peer = Ref<RemoteDebuggerPeer>(RemoteDebuggerPeerTCP::create_tcp(client.uri()));
	EXPECT_TRUE(peer.is_valid());
}

} // namespace remote_debugger_peer_test
