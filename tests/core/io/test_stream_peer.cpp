#include "core/io/stream_peer.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace test_stream_peer {

TEST(StreamPeerTest, IntegersAndStringsRoundTripInBothByteOrders) {
	for (const bool big_endian : {false, true}) {
		Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
		buffer->set_big_endian(big_endian);
		buffer->put_32(0x01020304);
		buffer->put_u64(0x1122334455667788ull);
		buffer->put_utf8_string(String::utf8("h\xC3\xA9llo"));
		const Vector<uint8_t> &bytes = buffer->get_data_array();
		ASSERT_EQ(bytes.size(), 4 + 8 + 4 + 6);
		EXPECT_EQ(bytes[0], big_endian ? 0x01 : 0x04);
		EXPECT_EQ(bytes[4], big_endian ? 0x11 : 0x88);
		EXPECT_EQ(bytes[big_endian ? 15 : 12], 6); // UTF-8 byte length

		buffer->seek(0);
		Error err = FAILED;
		EXPECT_EQ(buffer->get_32(&err), 0x01020304);
		EXPECT_EQ(err, OK);
		EXPECT_EQ(buffer->get_u64(), 0x1122334455667788ull);
		EXPECT_EQ(buffer->get_utf8_string(&err), String::utf8("h\xC3\xA9llo"));
		EXPECT_EQ(err, OK);
		EXPECT_EQ(buffer->get_available_bytes(), 0);
		EXPECT_EQ(buffer->get_32(&err), 0);
		EXPECT_NE(err, OK);
	}
}

TEST(StreamPeerTest, NegativeStringLengthsAndBadSeeksAreRefused) {
	Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
	buffer->put_32(-4);
	buffer->put_32(0);
	buffer->seek(0);
	ErrorCapture capture;
	Error err = OK;
	EXPECT_EQ(buffer->get_utf8_string(&err), "");
	EXPECT_EQ(err, ERR_INVALID_DATA);
	buffer->seek(-1);
	buffer->seek(9);
	EXPECT_EQ(buffer->get_position(), 4);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"p_pos < 0\" is true.");
	EXPECT_EQ(capture.reports[2].error, "Condition \"p_pos > data.size()\" is true.");
	buffer->clear();
	EXPECT_EQ(buffer->get_size(), 0);
	EXPECT_EQ(buffer->get_position(), 0);
}

} // namespace test_stream_peer

namespace test_stream_peer {

std::vector<uint8_t> bytes_of(const Ref<StreamPeerBuffer> &p_buffer) {
	const Vector<uint8_t> &data = p_buffer->get_data_array();
	return std::vector<uint8_t>(data.ptr(), data.ptr() + data.size());
}

TEST(StreamPeerTest, WritersPutTheirWidthInStreamOrder) {
	struct WriteCase {
		const char *name;
		void (*write)(StreamPeer &);
		bool big_endian;
		std::vector<uint8_t> bytes;
	};
	const WriteCase cases[] = {
		{ "put_32 little", [](StreamPeer &p) { p.put_32(0x01020304); }, false, { 4, 3, 2, 1 } },
		{ "put_32 big", [](StreamPeer &p) { p.put_32(0x01020304); }, true, { 1, 2, 3, 4 } },
		{ "put_u16 keeps low bits", [](StreamPeer &p) { p.put_u16(uint16_t(70000)); }, false, { 0x70, 0x11 } },
		{ "put_8 -1", [](StreamPeer &p) { p.put_8(-1); }, false, { 0xFF } },
		{ "put_u8 255", [](StreamPeer &p) { p.put_u8(255); }, true, { 0xFF } },
		{ "put_64 big", [](StreamPeer &p) { p.put_64(0x0102030405060708); }, true, { 1, 2, 3, 4, 5, 6, 7, 8 } },
		{ "put_half 1.0", [](StreamPeer &p) { p.put_half(1.0f); }, false, { 0x00, 0x3C } },
		{ "put_half truncates", [](StreamPeer &p) { p.put_half(1.00146484375f); }, false, { 0x01, 0x3C } },
		{ "put_half 65535", [](StreamPeer &p) { p.put_half(65535.0f); }, false, { 0xFF, 0x7B } },
		{ "put_half 65536", [](StreamPeer &p) { p.put_half(65536.0f); }, false, { 0x00, 0x7C } },
		{ "put_half -0", [](StreamPeer &p) { p.put_half(-0.0f); }, false, { 0x00, 0x00 } },
		{ "put_half tiny", [](StreamPeer &p) { p.put_half(-0.000001f); }, false, { 0x00, 0x00 } },
		{ "put_half nan", [](StreamPeer &p) { p.put_half(NAN); }, false, { 0xFF, 0x7F } },
		{ "put_float big", [](StreamPeer &p) { p.put_float(1.0f); }, true, { 0x3F, 0x80, 0, 0 } },
		{ "put_utf8_string little", [](StreamPeer &p) { p.put_utf8_string(String::utf8("\xC3\xA9")); }, false, { 2, 0, 0, 0, 0xC3, 0xA9 } },
		{ "put_utf8_string big", [](StreamPeer &p) { p.put_utf8_string(String::utf8("\xC3\xA9")); }, true, { 0, 0, 0, 2, 0xC3, 0xA9 } },
	};
	for (const WriteCase &c : cases) {
		Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
		buffer->set_big_endian(c.big_endian);
		c.write(**buffer);
		EXPECT_EQ(bytes_of(buffer), c.bytes) << c.name;
	}

	PrintLineCapture capture;
	Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
	buffer->put_string(String::utf8("h\xC3\xA9llo"));
	EXPECT_EQ(bytes_of(buffer), std::vector<uint8_t>({ 5, 0, 0, 0, 0x68, 0x20, 0x6C, 0x6C, 0x6F }));
	ASSERT_EQ(capture.lines.size(), 1u);
	EXPECT_NE(capture.lines[0].text.find("Invalid unicode codepoint (e9)"), std::string::npos);
}

TEST(StreamPeerTest, ReadersSignAndConvert) {
	Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
	const uint8_t ff[8] = { 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF };
	buffer->put_data(ff, 8);
	buffer->seek(0);
	EXPECT_EQ(buffer->get_8(), -1);
	buffer->seek(0);
	EXPECT_EQ(buffer->get_u8(), 255);
	buffer->seek(0);
	EXPECT_EQ(buffer->get_16(), -1);
	buffer->seek(0);
	EXPECT_EQ(buffer->get_u32(), 0xFFFFFFFFu);
	buffer->seek(0);
	EXPECT_EQ(int64_t(buffer->get_u64()), -1);

	struct HalfCase {
		uint16_t bits;
		float value;
	};
	const HalfCase halves[] = { { 0x0001, 5.960464477539063e-08f }, { 0xFC00, -INFINITY }, { 0x3C00, 1.0f }, { 0x8000, -0.0f }, { 0x0200, 3.0517578125e-05f } };
	for (const HalfCase &c : halves) {
		EXPECT_EQ(StreamPeer::half_to_float(c.bits), c.value) << c.bits;
		EXPECT_EQ(std::signbit(StreamPeer::half_to_float(c.bits)), std::signbit(c.value)) << c.bits;
	}
	buffer->clear();
	buffer->set_big_endian(true);
	buffer->put_half(-2.5f);
	buffer->put_double(-1.25);
	buffer->seek(0);
	EXPECT_EQ(buffer->get_half(), -2.5f);
	EXPECT_EQ(buffer->get_double(), -1.25);
}

TEST(StreamPeerTest, StringAndVariantRecords) {
	Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
	const uint8_t record[] = { 5, 0, 0, 0, 'a', 'b', 0, 'c', 'd', 'x', 'y', 'z' };
	buffer->put_data(record, sizeof(record));
	buffer->seek(0);
	EXPECT_EQ(buffer->get_string(), "ab");
	EXPECT_EQ(buffer->get_position(), 9);
	EXPECT_EQ(buffer->get_string(3), "xyz");
	buffer->seek(0);
	EXPECT_EQ(buffer->get_string(-5), "ab");

	buffer->clear();
	Array value;
	value.push_back(1);
	value.push_back("two");
	buffer->put_var(value);
	buffer->put_var(Vector3(1, 2, 3));
	buffer->seek(0);
	EXPECT_EQ(buffer->get_var(), Variant(value));
	EXPECT_EQ(buffer->get_var(), Variant(Vector3(1, 2, 3)));
}

// Four zero bytes are an empty record: every reader gives an empty value and
// OK, and an undecodable record is a failure the caller learns of.
TEST(StreamPeerTest, EmptyAndUndecodableRecords) {
	for (int reader = 0; reader < 2; reader++) {
		Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
		if (reader == 0) {
			buffer->put_string("");
		} else {
			buffer->put_utf8_string("");
		}
		buffer->put_u8(7);
		buffer->seek(0);
		Error err = FAILED;
		EXPECT_EQ(reader == 0 ? buffer->get_string(-1, &err) : buffer->get_utf8_string(-1, &err), "");
		EXPECT_EQ(err, OK);
		EXPECT_EQ(buffer->get_u8(), 7); // nothing more was taken
	}
	Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
	buffer->put_32(4);
	buffer->put_32(0x7FFF); // no such Variant type
	buffer->put_32(0);
	buffer->put_32(0); // a zero-length record: too short for any Variant
	buffer->seek(0);
	ErrorCapture capture;
	Error err = OK;
	EXPECT_EQ(buffer->get_var(false, &err), Variant());
	EXPECT_NE(err, OK);
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports.back().message, "Error when trying to decode Variant.");
	err = OK;
	EXPECT_EQ(buffer->get_var(false, &err), Variant());
	EXPECT_NE(err, OK);
}

// A length prefix the peer made up must cost no more memory than the bytes
// that really arrive, and very long claims are refused outright.
TEST(StreamPeerTest, ClaimedRecordLengthsAreBounded) {
	struct ClaimCase {
		uint32_t prefix;
		const char *what;
	};
	const ClaimCase cases[] = {
		{ 0xFFFFFFFFu, "negative" },
		{ 0x7FFFFFFFu, "2 GiB" },
		{ uint32_t(StreamPeer::MAX_RECORD_SIZE) + 1, "just over the limit" },
		{ 1000, "longer than the data" },
	};
	for (const ClaimCase &c : cases) {
		for (int reader = 0; reader < 3; reader++) {
			Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
			buffer->put_u32(c.prefix);
			buffer->put_data(reinterpret_cast<const uint8_t *>("abc"), 3);
			buffer->seek(0);
			ErrorCapture capture;
			Error err = OK;
			if (reader == 0) {
				EXPECT_EQ(buffer->get_string(-1, &err), "") << c.what;
			} else if (reader == 1) {
				EXPECT_EQ(buffer->get_utf8_string(-1, &err), "") << c.what;
			} else {
				EXPECT_EQ(buffer->get_var(), Variant()) << c.what;
				err = FAILED;
			}
			EXPECT_NE(err, OK) << c.what;
			EXPECT_GE(capture.count(), 1u) << c.what;
			EXPECT_LE(buffer->get_data_array().size(), 7) << c.what;
		}
	}
}

TEST(StreamPeerBufferTest, PositionSizeAndSharing) {
	Ref<StreamPeerBuffer> buffer = Ref<StreamPeerBuffer>::instantiate();
	EXPECT_EQ(buffer->get_u8(), 0);
	uint8_t out[8] = {};
	EXPECT_EQ(buffer->get_data(out, 1), ERR_INVALID_PARAMETER);

	const uint8_t five[5] = { 1, 2, 3, 4, 5 };
	buffer->put_data(five, 5);
	buffer->seek(3);
	int received = -1;
	EXPECT_EQ(buffer->get_partial_data(out, 5, received), OK);
	EXPECT_EQ(received, 2);
	buffer->seek(3);
	EXPECT_EQ(buffer->get_data(out, 5), ERR_INVALID_PARAMETER);
	EXPECT_EQ(buffer->get_position(), 5);
	EXPECT_EQ(out[1], 5);

	// Writing across the end grows by the overhang only.
	buffer->seek(3);
	buffer->put_data(five, 4);
	EXPECT_EQ(buffer->get_size(), 7);

	// A shrinking resize leaves the position beyond the end.
	buffer->resize(0);
	EXPECT_EQ(buffer->get_position(), 7);
	EXPECT_EQ(buffer->get_available_bytes(), -7);
	EXPECT_EQ(buffer->get_partial_data(out, 1, received), OK);
	EXPECT_EQ(received, 0);
	buffer->put_data(five, 1);
	EXPECT_EQ(buffer->get_size(), 8);
	EXPECT_EQ(buffer->get_data_array()[7], 1);

	Vector<uint8_t> shared = { 9, 9, 9 };
	buffer->set_data_array(shared);
	buffer->put_u8(1);
	EXPECT_EQ(shared[0], 9);
	EXPECT_EQ(buffer->get_data_array()[0], 1);

	buffer->seek(3);
	buffer->set_big_endian(true);
	Ref<StreamPeerBuffer> copy = buffer->duplicate();
	EXPECT_EQ(copy->get_position(), 0);
	EXPECT_FALSE(copy->is_big_endian_enabled());
	copy->put_u8(7);
	EXPECT_EQ(buffer->get_data_array()[0], 1);
	buffer->clear();
	EXPECT_TRUE(buffer->is_big_endian_enabled());
	EXPECT_EQ(copy->get_data_array()[0], 7);
}

} // namespace test_stream_peer
