#include "core/io/stream_peer_gzip.h"

#include "core/io/compression.h"

#include "core/object/class_db.h"
#include "core/os/memory.h"

#include <zlib.h>

namespace {

// The ring addresses its storage with int positions.
constexpr int MAX_RING_POWER = 30;

} // namespace

Error StreamPeerGZIP::_start(bool p_compress, bool p_use_deflate, int p_buffer_size) {
	ERR_FAIL_COND_V(ctx != nullptr, ERR_ALREADY_IN_USE);
	ERR_FAIL_COND_V_MSG(p_buffer_size <= 0, ERR_INVALID_PARAMETER, "Invalid buffer size. It should be a positive integer.");
	ERR_FAIL_COND_V_MSG(p_buffer_size > (1 << MAX_RING_POWER), ERR_INVALID_PARAMETER, "Invalid buffer size. It should not exceed 2^30.");
	rb.clear();
	buffer.clear();
	compressing = p_compress;
	int power = 0;
	for (uint32_t rest = uint32_t(p_buffer_size - 1); rest != 0; rest >>= 1) {
		power++;
	}
	rb.resize(power);
	buffer.resize(1024);

	z_stream *strm = static_cast<z_stream *>(alloc_static_zeroed(sizeof(z_stream)));
	ctx = strm;
	strm->zalloc = Compression::zlib_alloc;
	strm->zfree = Compression::zlib_free;
	strm->opaque = Z_NULL;
	strm->next_in = Z_NULL;
	strm->avail_in = 0;
	const int window_bits = p_use_deflate ? 15 : 15 + 16;
	int err;
	if (p_compress) {
		err = deflateInit2(strm, Z_DEFAULT_COMPRESSION, Z_DEFLATED, window_bits, 8, Z_DEFAULT_STRATEGY);
	} else {
		err = inflateInit2(strm, window_bits);
	}
	// The record stays in ctx: the peer counts as busy until clear.
	ERR_FAIL_COND_V(err != Z_OK, FAILED);
	return OK;
}

Error StreamPeerGZIP::_process(int &r_produced, int &r_consumed, uint8_t *p_dst, int p_dst_size, const uint8_t *p_src, int p_src_size, bool p_close, bool *r_finished) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	z_stream *strm = static_cast<z_stream *>(ctx);
	strm->next_in = const_cast<Bytef *>(p_src);
	strm->avail_in = uInt(p_src_size);
	strm->next_out = p_dst;
	strm->avail_out = uInt(p_dst_size);
	const int flush = p_close ? Z_FINISH : Z_NO_FLUSH;
	if (compressing) {
		const int err = ::deflate(strm, flush);
		if (r_finished) {
			// A closing step may need several rounds: Z_OK (or Z_BUF_ERROR
			// on a full target) means more output is waiting.
			*r_finished = err == Z_STREAM_END;
			ERR_FAIL_COND_V(err != Z_STREAM_END && err != Z_OK && err != Z_BUF_ERROR, FAILED);
		} else {
			ERR_FAIL_COND_V(err != (p_close ? 1 : 0), FAILED);
		}
	} else {
		const int err = ::inflate(strm, flush);
		ERR_FAIL_COND_V(err != 0 && err != 1, FAILED);
	}
	r_produced = p_dst_size - int(strm->avail_out);
	r_consumed = p_src_size - int(strm->avail_in);
	return OK;
}

Error StreamPeerGZIP::put_partial_data(const uint8_t *p_data, int p_bytes, int &r_sent) {
	ERR_FAIL_NULL_V(ctx, ERR_UNCONFIGURED);
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	if (buffer.size() < p_bytes) {
		buffer.resize(p_bytes);
	}
	r_sent = 0;
	while (r_sent < p_bytes && rb.space_left() > MIN_RING_SPACE) {
		int produced = 0;
		int consumed = 0;
		const Error err = _process(produced, consumed, buffer.ptrw(), MIN(int(buffer.size()), rb.space_left()), p_data + r_sent, p_bytes - r_sent, false);
		if (err != OK) {
			return err;
		}
		r_sent += consumed;
		if (consumed == 0 && produced == 0) {
			return OK; // no progress: past the end of a compressed stream
		}
		if (produced != 0) {
			const int to_write = produced;
			const int wrote = rb.write(buffer.ptr(), to_write);
			ERR_FAIL_COND_V(wrote != to_write, ERR_BUG);
		}
	}
	return OK;
}

Error StreamPeerGZIP::put_data(const uint8_t *p_data, int p_bytes) {
	int wrote = 0;
	const Error err = put_partial_data(p_data, p_bytes, wrote);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != wrote, ERR_OUT_OF_MEMORY);
	return OK;
}

Error StreamPeerGZIP::get_partial_data(uint8_t *p_buffer, int p_bytes, int &r_received) {
	ERR_FAIL_COND_V(p_bytes < 0, ERR_INVALID_PARAMETER);
	r_received = MIN(p_bytes, rb.data_left());
	if (r_received == 0) {
		return OK;
	}
	const int received = rb.read(p_buffer, r_received);
	ERR_FAIL_COND_V(received != r_received, ERR_BUG);
	return OK;
}

Error StreamPeerGZIP::get_data(uint8_t *p_buffer, int p_bytes) {
	int received = 0;
	const Error err = get_partial_data(p_buffer, p_bytes, received);
	if (err != OK) {
		return err;
	}
	ERR_FAIL_COND_V(p_bytes != received, ERR_UNAVAILABLE);
	return OK;
}

Error StreamPeerGZIP::finish() {
	ERR_FAIL_COND_V(!ctx || !compressing, ERR_UNAVAILABLE);
	// The compressor may hold more than one scratch buffer of output, so
	// step until it reports the end of the stream.
	bool finished = false;
	while (!finished) {
		const int room = MIN(int(buffer.size()), rb.space_left());
		ERR_FAIL_COND_V_MSG(room == 0, ERR_OUT_OF_MEMORY, "The ring is full before the end of the compressed stream.");
		int produced = 0;
		int consumed = 0;
		const Error err = _process(produced, consumed, buffer.ptrw(), room, nullptr, 0, true, &finished);
		if (err != OK) {
			return err;
		}
		ERR_FAIL_COND_V(!finished && produced == 0, FAILED);
		const int to_write = produced;
		const int wrote = rb.write(buffer.ptr(), to_write);
		ERR_FAIL_COND_V(wrote != to_write, ERR_OUT_OF_MEMORY);
	}
	return OK;
}

void StreamPeerGZIP::_close() {
	if (ctx) {
		z_stream *strm = static_cast<z_stream *>(ctx);
		if (compressing) {
			deflateEnd(strm);
		} else {
			inflateEnd(strm);
		}
		free_static(strm);
		ctx = nullptr;
	}
}

void StreamPeerGZIP::clear() {
	_close();
	rb.clear();
	buffer.clear();
}

StreamPeerGZIP::~StreamPeerGZIP() {
	_close();
}

void StreamPeerGZIP::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start_compression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_compression, false, 65535);
	ClassDB::bind_method(D_METHOD("start_decompression", "use_deflate", "buffer_size"), &StreamPeerGZIP::start_decompression, false, 65535);
	ClassDB::bind_method(D_METHOD("finish"), &StreamPeerGZIP::finish);
	ClassDB::bind_method(D_METHOD("clear"), &StreamPeerGZIP::clear);
}
