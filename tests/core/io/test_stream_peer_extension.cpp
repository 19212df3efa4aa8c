#include "core/io/stream_peer_extension.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace test_stream_peer_extension {

// Stands in for an extension script: serves the data hooks from an
// in-memory wire, writing through the addresses it is handed as a native
// extension does. `short_by` makes _get_data deliver fewer bytes than asked
// while still answering OK.
class WireScript : public StubScriptInstance {
public:
	std::string wire;
	size_t read_pos = 0;
	int short_by = 0;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const String name = p_method;
		if (name == "_get_available_bytes" && !has_method(p_method)) {
			r_error.error = Callable::CallError::CALL_OK;
			return int64_t(wire.size() - read_pos);
		}
		if (p_argcount != 3 || has_method(p_method)) {
			return StubScriptInstance::callp(p_method, p_args, p_argcount, r_error);
		}
		r_error.error = Callable::CallError::CALL_OK;
		uint8_t *data = reinterpret_cast<uint8_t *>(uintptr_t(int64_t(*p_args[0])));
		const int count = *p_args[1];
		int *done = reinterpret_cast<int *>(uintptr_t(int64_t(*p_args[2])));
		if (name == "_put_data" || name == "_put_partial_data") {
			wire.append(reinterpret_cast<const char *>(data), size_t(count));
			*done = count;
			return OK;
		}
		if (name == "_get_data" || name == "_get_partial_data") {
			int give = int(std::min(wire.size() - read_pos, size_t(count)));
			if (name == "_get_data") {
				give = std::max(0, give - short_by);
			}
			memcpy(data, wire.data() + read_pos, size_t(give));
			read_pos += size_t(give);
			*done = give;
			return name == "_get_data" && give < count && short_by == 0 ? ERR_FILE_EOF : OK;
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
};

Ref<StreamPeerExtension> make_peer(WireScript **r_script) {
	Ref<StreamPeerExtension> peer = Ref<StreamPeerExtension>::instantiate();
	WireScript *script = memnew(WireScript);
	peer->set_script_instance(script);
	*r_script = script;
	return peer;
}

TEST(StreamPeerExtensionTest, TypedAccessRunsThroughTheOverrides) {
	WireScript *script = nullptr;
	Ref<StreamPeerExtension> peer = make_peer(&script);
	peer->set_big_endian(true);
	peer->put_32(0x01020304);
	peer->put_utf8_string("wire");
	peer->put_var(Variant(2.5));
	ASSERT_GE(script->wire.size(), 4u);
	EXPECT_EQ(script->wire.substr(0, 4), std::string("\x01\x02\x03\x04", 4));
	EXPECT_EQ(peer->get_available_bytes(), int(script->wire.size()));

	Error err = FAILED;
	EXPECT_EQ(peer->get_32(&err), 0x01020304);
	EXPECT_EQ(err, OK);
	EXPECT_EQ(peer->get_utf8_string(), "wire");
	EXPECT_EQ(peer->get_var(), Variant(2.5));
	EXPECT_EQ(peer->get_available_bytes(), 0);

	int sent = -1;
	const uint8_t bytes[] = { 9, 8, 7 };
	EXPECT_EQ(peer->put_partial_data(bytes, 3, sent), OK);
	EXPECT_EQ(sent, 3);
	uint8_t back[8] = {};
	int received = -1;
	EXPECT_EQ(peer->get_partial_data(back, 8, received), OK);
	EXPECT_EQ(received, 3);
	EXPECT_EQ(back[2], 7);
	// The script's own failure passes through unchanged.
	EXPECT_EQ(peer->get_data(back, 1), ERR_FILE_EOF);
}

TEST(StreamPeerExtensionTest, AShortReadAnsweredOkIsReportedAsShort) {
	WireScript *script = nullptr;
	Ref<StreamPeerExtension> peer = make_peer(&script);
	script->wire = std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8);
	script->short_by = 2;
	ErrorCapture capture;
	uint8_t buf[4] = {};
	EXPECT_EQ(peer->get_data(buf, 4), ERR_UNAVAILABLE);
	Error err = OK;
	EXPECT_EQ(peer->get_32(&err), 0);
	EXPECT_EQ(err, ERR_UNAVAILABLE);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "_get_data moved 2 of 4 bytes but answered OK.");
}

TEST(StreamPeerExtensionTest, ScriptResultsConvertToAnError) {
	struct ResultCase {
		Variant answer;
		Error expected;
	};
	const ResultCase cases[] = {
		{ 2.7, ERR_UNAVAILABLE },
		{ true, FAILED },
		{ false, OK },
		{ String("31"), ERR_INVALID_PARAMETER },
		{ int64_t(ERR_BUSY), ERR_BUSY },
		{ Variant(), OK },
	};
	for (const ResultCase &c : cases) {
		SCOPED_TRACE(c.answer.stringify().utf8().get_data());
		Ref<StreamPeerExtension> peer = Ref<StreamPeerExtension>::instantiate();
		StubScriptInstance *script = memnew(StubScriptInstance);
		script->answers.push_back({ StringName("_get_data"), c.answer });
		script->answers.push_back({ StringName("_put_partial_data"), c.answer });
		peer->set_script_instance(script);
		uint8_t buf[2];
		EXPECT_EQ(peer->get_data(buf, 2), c.expected);
		int sent = 0;
		EXPECT_EQ(peer->put_partial_data(buf, 2, sent), c.expected);
		ASSERT_EQ(script->call_args.size(), 2);
		// Addresses and the count travel as integers.
		EXPECT_EQ(int64_t(script->call_args[0][0]), int64_t(reinterpret_cast<uintptr_t>(buf)));
		EXPECT_EQ(int(script->call_args[0][1]), 2);
		EXPECT_EQ(int64_t(script->call_args[1][2]), int64_t(reinterpret_cast<uintptr_t>(&sent)));
	}
}

// The reports of missing overrides are made once per process, so every
// fallback is exercised here and nowhere else.
TEST(StreamPeerExtensionTest, MissingOverridesFallBackAndReportOnce) {
	ErrorCapture capture;
	Ref<StreamPeerExtension> first = Ref<StreamPeerExtension>::instantiate();
	Ref<StreamPeerExtension> second = Ref<StreamPeerExtension>::instantiate();
	uint8_t buf[4] = { 1, 2, 3, 4 };
	EXPECT_EQ(first->get_data(buf, 4), FAILED);
	EXPECT_EQ(second->get_data(buf, 4), FAILED);
	EXPECT_EQ(first->get_available_bytes(), 0);
	EXPECT_EQ(second->get_available_bytes(), 0);
	EXPECT_EQ(first->put_data(buf, 4), FAILED);
	int count = 77;
	EXPECT_EQ(first->put_partial_data(buf, 4, count), FAILED);
	EXPECT_EQ(first->get_partial_data(buf, 4, count), FAILED);
	EXPECT_EQ(count, 77);
	first->put_u8(5);
	EXPECT_EQ(second->get_u8(), 0);

	// Only the count is supplied: it answers, the data calls still fall
	// back (silently now).
	Ref<StreamPeerExtension> counted = Ref<StreamPeerExtension>::instantiate();
	StubScriptInstance *script = memnew(StubScriptInstance);
	script->answers.push_back({ StringName("_get_available_bytes"), 9 });
	counted->set_script_instance(script);
	EXPECT_EQ(counted->get_available_bytes(), 9);
	EXPECT_EQ(counted->get_data(buf, 1), FAILED);

	const std::vector<std::string> expected = {
		"StreamPeerExtension::_get_data is unimplemented!",
		"Required virtual method StreamPeerExtension::_get_available_bytes must be overridden before calling.",
		"StreamPeerExtension::_put_data is unimplemented!",
		"StreamPeerExtension::_put_partial_data is unimplemented!",
		"StreamPeerExtension::_get_partial_data is unimplemented!",
	};
	EXPECT_EQ(capture.errors(), expected);
	ASSERT_EQ(capture.count(), expected.size());
	EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_WARNING));
	EXPECT_EQ(capture.reports[1].type, int(ERR_HANDLER_ERROR));
}

TEST(StreamPeerExtensionTest, ScriptsCreateItAndItBindsNothingOfItsOwn) {
	ClassDB::register_class<StreamPeerExtension>();
	Object *object = ClassDB::instantiate("StreamPeerExtension");
	ASSERT_NE(object, nullptr);
	Ref<StreamPeerExtension> peer(Object::cast_to<StreamPeerExtension>(object));
	ASSERT_TRUE(peer.is_valid());
	EXPECT_EQ(ClassDB::get_parent_class("StreamPeerExtension"), StringName("StreamPeer"));
	List<MethodInfo> methods;
	ClassDB::get_method_list("StreamPeerExtension", &methods, true);
	EXPECT_TRUE(methods.is_empty());
}

} // namespace test_stream_peer_extension
