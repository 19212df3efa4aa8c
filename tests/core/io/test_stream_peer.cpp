#include "core/io/stream_peer.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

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
