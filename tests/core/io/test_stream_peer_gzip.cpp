#include "core/io/stream_peer_gzip.h"

#include "tests/core/io/test_python_peer.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace test_stream_peer_gzip {

// Deterministic bytes: incompressible noise or a compressible text.
std::string make_payload(size_t p_size, bool p_noise) {
	std::string out;
	out.reserve(p_size);
	uint32_t state = 0x9E3779B9u;
	const char *words[] = { "stream ", "peer ", "ring ", "deflate ", "window ", "\n" };
	while (out.size() < p_size) {
		state = state * 1664525u + 1013904223u;
		if (p_noise) {
			out.push_back(char(state >> 24));
		} else {
			out.append(words[(state >> 24) % 6]);
		}
	}
	out.resize(p_size);
	return out;
}

void drain(StreamPeerGZIP *p_peer, std::string &r_out) {
	char buf[4096];
	int received = 0;
	do {
		ASSERT_EQ(p_peer->get_partial_data(reinterpret_cast<uint8_t *>(buf), sizeof(buf), received), OK);
		r_out.append(buf, size_t(received));
	} while (received > 0);
}

// Feeds p_input in chunks, reading the output as it comes, and closes a
// compression run with finish.
std::string transform(StreamPeerGZIP *p_peer, const std::string &p_input, bool p_compressing, int p_chunk) {
	std::string out;
	size_t done = 0;
	while (done < p_input.size()) {
		const int chunk = int(std::min(p_input.size() - done, size_t(p_chunk)));
		int sent = 0;
		EXPECT_EQ(p_peer->put_partial_data(reinterpret_cast<const uint8_t *>(p_input.data() + done), chunk, sent), OK);
		const size_t before = out.size();
		drain(p_peer, out);
		if (sent == 0 && out.size() == before) {
			ADD_FAILURE() << "no progress at " << done;
			return out;
		}
		done += size_t(sent);
	}
	if (p_compressing) {
		EXPECT_EQ(p_peer->finish(), OK);
		drain(p_peer, out);
	}
	return out;
}

std::string run_python(const std::string &p_mode, const std::string &p_input) {
	PythonPeer python("core/io/peers/zlib_peer.py", { p_mode });
	EXPECT_TRUE(python.started());
	python.write_input(p_input);
	return python.read_all();
}

struct RoundTripCase {
	const char *name;
	size_t size;
	bool noise;
	int chunk;
};

TEST(StreamPeerGZIPTest, InteroperatesWithPythonZlibInBothDirections) {
	// The noise cases leave more pending output at finish than one scratch
	// buffer holds, so finish must step until the stream ends.
	const RoundTripCase cases[] = {
		{ "empty", 0, false, 1000 },
		{ "text", 300000, false, 7000 },
		{ "noise in one put", 4000, true, 4000 },
		{ "noise in small puts", 200000, true, 1500 },
	};
	for (const bool deflate : { false, true }) {
		const std::string wrapper = deflate ? "zlib" : "gzip";
		for (const RoundTripCase &c : cases) {
			SCOPED_TRACE(wrapper + " " + c.name);
			const std::string payload = make_payload(c.size, c.noise);

			Ref<StreamPeerGZIP> packer = Ref<StreamPeerGZIP>::instantiate();
			ASSERT_EQ(packer->start_compression(deflate), OK);
			const std::string packed = transform(packer.ptr(), payload, true, c.chunk);
			ASSERT_GE(packed.size(), 2u);
			if (deflate) {
				EXPECT_EQ(uint8_t(packed[0]), 0x78);
			} else {
				EXPECT_EQ(uint8_t(packed[0]), 0x1F);
				EXPECT_EQ(uint8_t(packed[1]), 0x8B);
			}
			EXPECT_TRUE(run_python(wrapper + "-decompress", packed) == payload);

			const std::string python_packed = run_python(wrapper + "-compress", payload);
			Ref<StreamPeerGZIP> unpacker = Ref<StreamPeerGZIP>::instantiate();
			ASSERT_EQ(unpacker->start_decompression(deflate), OK);
			EXPECT_TRUE(transform(unpacker.ptr(), python_packed, false, c.chunk) == payload);
		}
	}
}

TEST(StreamPeerGZIPTest, TheWrongWrapperFailsToDecompress) {
	const std::string packed = run_python("gzip-compress", make_payload(500, false));
	Ref<StreamPeerGZIP> peer = Ref<StreamPeerGZIP>::instantiate();
	ASSERT_EQ(peer->start_decompression(true), OK);
	ErrorCapture capture;
	int sent = 0;
	EXPECT_EQ(peer->put_partial_data(reinterpret_cast<const uint8_t *>(packed.data()), int(packed.size()), sent), FAILED);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"err != 0 && err != 1\" is true. Returning: FAILED");
}

TEST(StreamPeerGZIPTest, RunsStartOnceAndRefuseBadStates) {
	ErrorCapture capture;
	Ref<StreamPeerGZIP> peer = Ref<StreamPeerGZIP>::instantiate();
	EXPECT_EQ(peer->get_available_bytes(), 0);
	uint8_t byte = 7;
	int count = 5;
	EXPECT_EQ(peer->get_partial_data(&byte, 1, count), OK);
	EXPECT_EQ(count, 0);
	EXPECT_EQ(peer->put_partial_data(&byte, 1, count), ERR_UNCONFIGURED);
	EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->start_compression(false, 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->start_compression(false, -3), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->start_compression(false, (1 << 30) + 1), ERR_INVALID_PARAMETER);
	EXPECT_EQ(peer->start_compression(), OK);
	EXPECT_EQ(peer->start_compression(), ERR_ALREADY_IN_USE);
	EXPECT_EQ(peer->start_decompression(), ERR_ALREADY_IN_USE);
	peer->clear();
	EXPECT_EQ(peer->start_decompression(), OK);
	EXPECT_EQ(peer->finish(), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->get_partial_data(&byte, -1, count), ERR_INVALID_PARAMETER);

	const std::vector<std::string> expected = {
		"Parameter \"ctx\" is null.",
		"Condition \"!ctx || !compressing\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"p_buffer_size <= 0\" is true. Returning: ERR_INVALID_PARAMETER",
		"Condition \"p_buffer_size <= 0\" is true. Returning: ERR_INVALID_PARAMETER",
		"Condition \"p_buffer_size > (1 << MAX_RING_POWER)\" is true. Returning: ERR_INVALID_PARAMETER",
		"Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE",
		"Condition \"ctx != nullptr\" is true. Returning: ERR_ALREADY_IN_USE",
		"Condition \"!ctx || !compressing\" is true. Returning: ERR_UNAVAILABLE",
		"Condition \"p_bytes < 0\" is true. Returning: ERR_INVALID_PARAMETER",
	};
	EXPECT_EQ(capture.errors(), expected);
	EXPECT_EQ(capture.reports[2].message, "Invalid buffer size. It should be a positive integer.");
}

TEST(StreamPeerGZIPTest, TheRingBoundsWhatIsTaken) {
	const std::string noise = make_payload(200000, true);
	const uint8_t *bytes = reinterpret_cast<const uint8_t *>(noise.data());
	struct RingCase {
		int buffer_size;
		int capacity; // the smallest power of two not below, minus one
	};
	for (const RingCase &c : { RingCase{ 1, 0 }, RingCase{ 1024, 1023 }, RingCase{ 1025, 2047 }, RingCase{ 65535, 65535 }, RingCase{ 65537, 131071 } }) {
		SCOPED_TRACE(c.buffer_size);
		ErrorCapture capture;
		Ref<StreamPeerGZIP> peer = Ref<StreamPeerGZIP>::instantiate();
		ASSERT_EQ(peer->start_compression(false, c.buffer_size), OK);
		int sent = -1;
		EXPECT_EQ(peer->put_partial_data(bytes, int(noise.size()), sent), OK);
		// Noise does not shrink, so a ring that takes input fills before
		// all of it is consumed.
		const bool takes_input = c.capacity > StreamPeerGZIP::MIN_RING_SPACE;
		if (takes_input) {
			EXPECT_GT(sent, 0);
			// Input stops once no more than the minimum room is left.
			EXPECT_LE(peer->get_available_bytes(), c.capacity);
			EXPECT_GE(peer->get_available_bytes(), c.capacity - StreamPeerGZIP::MIN_RING_SPACE);
		} else {
			EXPECT_EQ(sent, 0);
			EXPECT_EQ(peer->get_available_bytes(), 0);
		}
		EXPECT_LT(sent, int(noise.size()));
		EXPECT_EQ(peer->put_data(bytes, int(noise.size())), ERR_OUT_OF_MEMORY);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_bytes != wrote\" is true. Returning: ERR_OUT_OF_MEMORY");
	}
}

TEST(StreamPeerGZIPTest, AShortGetTakesWhatWasWaiting) {
	Ref<StreamPeerGZIP> peer = Ref<StreamPeerGZIP>::instantiate();
	ASSERT_EQ(peer->start_compression(), OK);
	const std::string text = make_payload(100, false);
	ASSERT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>(text.data()), int(text.size())), OK);
	ASSERT_EQ(peer->finish(), OK);
	const int waiting = peer->get_available_bytes();
	ASSERT_GT(waiting, 10);
	std::string out(size_t(waiting + 5), '\0');
	ErrorCapture capture;
	EXPECT_EQ(peer->get_data(reinterpret_cast<uint8_t *>(out.data()), waiting + 5), ERR_UNAVAILABLE);
	EXPECT_EQ(peer->get_available_bytes(), 0);
	out.resize(size_t(waiting));
	EXPECT_TRUE(run_python("gzip-decompress", out) == text);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_bytes != received\" is true. Returning: ERR_UNAVAILABLE");
	// A finished run takes no more input.
	EXPECT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>(text.data()), 1), FAILED);
}

TEST(StreamPeerGZIPTest, BytesAfterTheCompressedStreamAreNotConsumed) {
	const std::string text = make_payload(3000, false);
	const std::string packed = run_python("zlib-compress", text);
	const std::string input = packed + "trailing";
	Ref<StreamPeerGZIP> peer = Ref<StreamPeerGZIP>::instantiate();
	ASSERT_EQ(peer->start_decompression(true), OK);
	int sent = 0;
	EXPECT_EQ(peer->put_partial_data(reinterpret_cast<const uint8_t *>(input.data()), int(input.size()), sent), OK);
	EXPECT_EQ(sent, int(packed.size()));
	std::string out;
	drain(peer.ptr(), out);
	EXPECT_TRUE(out == text);

	peer->clear();
	ASSERT_EQ(peer->start_decompression(true), OK);
	ErrorCapture capture;
	EXPECT_EQ(peer->put_data(reinterpret_cast<const uint8_t *>(input.data()), int(input.size())), ERR_OUT_OF_MEMORY);
	EXPECT_EQ(capture.count(), 1u);
}

TEST(StreamPeerGZIPTest, ScriptsCreateItAndStartWithDefaults) {
	ClassDB::register_class<StreamPeerGZIP>();
	Object *object = ClassDB::instantiate("StreamPeerGZIP");
	ASSERT_NE(object, nullptr);
	Ref<StreamPeerGZIP> peer(Object::cast_to<StreamPeerGZIP>(object));
	Callable::CallError ce;
	EXPECT_EQ(int(peer->callp("start_compression", nullptr, 0, ce)), OK);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant data = Vector<uint8_t>({ 'a', 'b', 'c' });
	const Variant *args[] = { &data };
	EXPECT_EQ(int(peer->callp("put_data", args, 1, ce)), OK);
	EXPECT_EQ(int(peer->callp("finish", nullptr, 0, ce)), OK);
	const Variant count = peer->get_available_bytes();
	const Variant *get_args[] = { &count };
	const Array got = peer->callp("get_data", get_args, 1, ce);
	ASSERT_EQ(got.size(), 2);
	EXPECT_EQ(int(got[0]), OK);
	const Vector<uint8_t> packed = got[1];
	EXPECT_EQ(run_python("gzip-decompress", std::string(reinterpret_cast<const char *>(packed.ptr()), packed.size())), "abc");
}

} // namespace test_stream_peer_gzip
