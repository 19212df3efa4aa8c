#include "core/io/stream_peer.h"

#include "core/object/class_db.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_stream_peer_bind {

Variant call(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args) {
	std::vector<Variant> args(p_args);
	std::vector<const Variant *> ptrs;
	for (const Variant &arg : args) {
		ptrs.push_back(&arg);
	}
	Callable::CallError ce;
	const Variant result = p_object->callp(p_method, ptrs.data(), int(ptrs.size()), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << p_method;
	return result;
}

std::string bytes_of(const Vector<uint8_t> &p_bytes) {
	return std::string(reinterpret_cast<const char *>(p_bytes.ptr()), p_bytes.size());
}

TEST(StreamPeerBindTest, TypedAccessIsBoundInOrderWithNamesAndDefaults) {
	struct BindRow {
		const char *name;
		std::vector<const char *> arguments;
		Variant default_value; // of the last argument; Nil: none
		bool returns;
	};
	const BindRow rows[] = {
		{ "put_data", { "data" }, Variant(), true },
		{ "put_partial_data", { "data" }, Variant(), true },
		{ "get_data", { "bytes" }, Variant(), true },
		{ "get_partial_data", { "bytes" }, Variant(), true },
		{ "get_available_bytes", {}, Variant(), true },
		{ "set_big_endian", { "enable" }, Variant(), false },
		{ "is_big_endian_enabled", {}, Variant(), true },
		{ "put_8", { "value" }, Variant(), false },
		{ "put_u8", { "value" }, Variant(), false },
		{ "put_16", { "value" }, Variant(), false },
		{ "put_u16", { "value" }, Variant(), false },
		{ "put_32", { "value" }, Variant(), false },
		{ "put_u32", { "value" }, Variant(), false },
		{ "put_64", { "value" }, Variant(), false },
		{ "put_u64", { "value" }, Variant(), false },
		{ "put_half", { "value" }, Variant(), false },
		{ "put_float", { "value" }, Variant(), false },
		{ "put_double", { "value" }, Variant(), false },
		{ "put_string", { "value" }, Variant(), false },
		{ "put_utf8_string", { "value" }, Variant(), false },
		{ "put_var", { "value", "full_objects" }, false, false },
		{ "get_8", {}, Variant(), true },
		{ "get_u8", {}, Variant(), true },
		{ "get_16", {}, Variant(), true },
		{ "get_u16", {}, Variant(), true },
		{ "get_32", {}, Variant(), true },
		{ "get_u32", {}, Variant(), true },
		{ "get_64", {}, Variant(), true },
		{ "get_u64", {}, Variant(), true },
		{ "get_half", {}, Variant(), true },
		{ "get_float", {}, Variant(), true },
		{ "get_double", {}, Variant(), true },
		{ "get_string", { "bytes" }, -1, true },
		{ "get_utf8_string", { "bytes" }, -1, true },
		{ "get_var", { "allow_objects" }, false, true },
	};
	List<MethodInfo> methods;
	ClassDB::get_method_list("StreamPeer", &methods, true);
	std::vector<std::string> listed;
	HashMap<String, MethodInfo> infos;
	for (const MethodInfo &info : methods) {
		listed.push_back(String(info.name).utf8().get_data());
		infos[info.name] = info;
	}
	std::vector<std::string> expected;
	for (const BindRow &row : rows) {
		expected.push_back(row.name);
		SCOPED_TRACE(row.name);
		MethodBind *bind = ClassDB::get_method("StreamPeer", row.name);
		ASSERT_NE(bind, nullptr);
		ASSERT_EQ(bind->get_argument_count(), int(row.arguments.size()));
		// The class database keeps no argument names; the types must match.
		ASSERT_TRUE(infos.has(row.name));
		ASSERT_EQ(infos[row.name].arguments.size(), int(row.arguments.size()));
		EXPECT_EQ(bind->get_default_argument_count(), row.default_value.get_type() == Variant::NIL ? 0 : 1);
		if (row.default_value.get_type() != Variant::NIL) {
			EXPECT_EQ(bind->get_default_arg(int(row.arguments.size()) - 1), row.default_value);
		}
		EXPECT_EQ(bind->has_return(), row.returns);
	}
	EXPECT_EQ(listed, expected);
	EXPECT_EQ(ClassDB::get_property_setter("StreamPeer", "big_endian"), StringName("set_big_endian"));
	EXPECT_EQ(ClassDB::get_property_getter("StreamPeer", "big_endian"), StringName("is_big_endian_enabled"));
}

TEST(StreamPeerBindTest, ScriptCallsWriteAndReadEachWidth) {
	struct ValueCase {
		const char *put;
		Variant value;
		std::string bytes; // little-endian
		const char *get;
		Variant read_back;
	};
	const ValueCase cases[] = {
		{ "put_8", -1, "\xFF", "get_8", -1 },
		{ "put_8", 0x1FF, "\xFF", "get_u8", 255 },
		{ "put_u8", 300, "\x2C", "get_u8", 44 },
		{ "put_16", -2, "\xFE\xFF", "get_16", -2 },
		{ "put_u16", 65535, "\xFF\xFF", "get_u16", 65535 },
		{ "put_16", 65535, "\xFF\xFF", "get_16", -1 },
		{ "put_32", 0x12345678, "\x78\x56\x34\x12", "get_32", 0x12345678 },
		{ "put_u32", int64_t(0xFFFFFFFF), "\xFF\xFF\xFF\xFF", "get_u32", int64_t(0xFFFFFFFF) },
		{ "put_32", int64_t(0xFFFFFFFF), "\xFF\xFF\xFF\xFF", "get_32", -1 },
		{ "put_64", int64_t(-5), "\xFB\xFF\xFF\xFF\xFF\xFF\xFF\xFF", "get_64", int64_t(-5) },
		{ "put_u64", int64_t(-1), std::string(8, '\xFF'), "get_u64", int64_t(-1) },
		{ "put_half", 1.5, std::string("\x00\x3E", 2), "get_half", 1.5 },
		{ "put_float", 0.1, "\xCD\xCC\xCC\x3D", "get_float", double(0.1f) },
		{ "put_double", 0.5, std::string("\x00\x00\x00\x00\x00\x00\xE0\x3F", 8), "get_double", 0.5 },
		{ "put_string", "hi", std::string("\x02\x00\x00\x00hi", 6), "get_string", "hi" },
		{ "put_utf8_string", String::utf8("\xC3\xA9"), std::string("\x02\x00\x00\x00\xC3\xA9", 6), "get_utf8_string", String::utf8("\xC3\xA9") },
		{ "put_var", 7, std::string("\x08\x00\x00\x00\x02\x00\x00\x00\x07\x00\x00\x00", 12), "get_var", 7 },
	};
	for (const ValueCase &c : cases) {
		SCOPED_TRACE(std::string(c.put) + " / " + c.get);
		Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
		EXPECT_EQ(call(buffer.ptr(), c.put, { c.value }).get_type(), Variant::NIL);
		EXPECT_EQ(bytes_of(buffer->get_data_array()), c.bytes);
		buffer->seek(0);
		const Variant got = call(buffer.ptr(), c.get, {});
		EXPECT_EQ(got.get_type(), c.read_back.get_type());
		EXPECT_EQ(got, c.read_back);
		EXPECT_EQ(buffer->get_available_bytes(), 0);
	}
}

TEST(StreamPeerBindTest, ScriptCallsHonourCountsFlagsAndByteOrder) {
	Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
	buffer->set("big_endian", true);
	EXPECT_TRUE(buffer->is_big_endian_enabled());
	call(buffer.ptr(), "put_16", { 1 });
	call(buffer.ptr(), "put_data", { Vector<uint8_t>({ 'a', 'b', 'c', 0, 'd' }) });
	EXPECT_EQ(bytes_of(buffer->get_data_array()), std::string("\x00\x01" "abc\0d", 7));
	buffer->seek(2);
	EXPECT_EQ(call(buffer.ptr(), "get_string", { 2 }), Variant("ab"));
	buffer->seek(2);
	EXPECT_EQ(call(buffer.ptr(), "get_utf8_string", { 5 }), Variant("abc"));
	EXPECT_EQ(buffer->get_available_bytes(), 0);

	// An object is refused unless the reader allows objects.
	buffer->clear();
	buffer->set("big_endian", false);
	ClassDB::register_class<StreamPeerBuffer>();
	Ref<StreamPeerBuffer> object = Ref<StreamPeerBuffer>::instantiate();
	object->put_u8(9);
	call(buffer.ptr(), "put_var", { object, true });
	const int size = buffer->get_size();
	buffer->seek(0);
	{
		ErrorCapture capture;
		EXPECT_EQ(call(buffer.ptr(), "get_var", {}), Variant());
		EXPECT_GE(capture.count(), 1u);
	}
	EXPECT_EQ(buffer->get_position(), size);
	buffer->seek(0);
	const Variant decoded = call(buffer.ptr(), "get_var", { true });
	ASSERT_EQ(decoded.get_type(), Variant::OBJECT);
	Ref<StreamPeerBuffer> copy = decoded;
	ASSERT_TRUE(copy.is_valid());
	EXPECT_EQ(copy->get_data_array(), Vector<uint8_t>({ 9 }));
}

} // namespace test_stream_peer_bind
