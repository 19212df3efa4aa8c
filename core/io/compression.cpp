#include "core/io/compression.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/os/mutex.h"
#include "core/string/vformat.h"

#include <brotli/decode.h>
#include <fastlz.h>
#include <zlib.h>
#include <zstd.h>

#include <cstring>

namespace {

// FastLZ and zlib count bytes in C int.
constexpr int64_t COMPRESSION_INT_MAX = 2147483647;
// FastLZ needs at least this many input bytes; shorter sources are padded.
constexpr int64_t FASTLZ_MIN_INPUT = 16;
// decompress_dynamic grows its output by this many bytes per round.
constexpr int64_t DYNAMIC_CHUNK_SIZE = 16384;

int compression_window_bits(Compression::Mode p_mode) {
	return p_mode == Compression::MODE_GZIP ? 15 + 16 : 15;
}

// A deflate stream as compress uses it; Z_OK or zlib's error.
int compression_deflate_init(z_stream &r_stream, int p_level, Compression::Mode p_mode) {
	r_stream = z_stream();
	r_stream.zalloc = Compression::zlib_alloc;
	r_stream.zfree = Compression::zlib_free;
	r_stream.opaque = Z_NULL;
	return deflateInit2(&r_stream, p_level, Z_DEFLATED, compression_window_bits(p_mode), 8, Z_DEFAULT_STRATEGY);
}

// deflateBound on an open stream; -1 when it does not fit zlib's int.
int64_t compression_deflate_bound(z_stream &p_stream, int64_t p_src_size) {
	const uLong bound = deflateBound(&p_stream, uLong(p_src_size));
	return bound > uLong(COMPRESSION_INT_MAX) ? -1 : int64_t(bound);
}

// The Zstandard decompression context outlives every call: it is large to
// make. It is remade when the tuning it was made for changes.
BinaryMutex compression_zstd_mutex;
ZSTD_DCtx *compression_zstd_dctx = nullptr;
bool compression_zstd_dctx_ldm = false;
int compression_zstd_dctx_window_log = 0;

} // namespace

#define FASTLZ_COMPRESS_LIMIT_MSG "Cannot compress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."
#define DEFLATE_COMPRESS_LIMIT_MSG "Cannot compress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."
#define FASTLZ_DECOMPRESS_LIMIT_MSG "Cannot decompress a FastLZ/LZ77 file 2 GiB or larger. LZ77 supports larger files, but FastLZ's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."
#define DEFLATE_DECOMPRESS_LIMIT_MSG "Cannot decompress a Deflate or GZip file 2 GiB or larger. Deflate and GZip are both limited to 4 GiB, and ZLib's implementation uses C++ `int` so is limited to 2 GiB. Consider using Zstd instead."

int64_t Compression::compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	// zlib and zstd would take a negative size as a huge one.
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
	case MODE_FASTLZ: {
		ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, FASTLZ_COMPRESS_LIMIT_MSG);
		if (p_src_size < FASTLZ_MIN_INPUT) {
			uint8_t padded[FASTLZ_MIN_INPUT] = {};
			if (p_src_size > 0) {
				memcpy(padded, p_src, size_t(p_src_size));
			}
			return fastlz_compress(padded, int(FASTLZ_MIN_INPUT), p_dst);
		}
		return fastlz_compress(p_src, int(p_src_size), p_dst);
	}
	case MODE_DEFLATE:
	case MODE_GZIP: {
		ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, DEFLATE_COMPRESS_LIMIT_MSG);
		z_stream stream;
		if (compression_deflate_init(stream, p_mode == MODE_DEFLATE ? zlib_level : gzip_level, p_mode) != Z_OK) {
			return -1;
		}
		const int64_t capacity = compression_deflate_bound(stream, p_src_size);
		if (capacity < 0) {
			deflateEnd(&stream);
			return -1;
		}
		stream.next_in = const_cast<Bytef *>(p_src);
		stream.avail_in = uInt(p_src_size);
		stream.next_out = p_dst;
		stream.avail_out = uInt(capacity);
		deflate(&stream, Z_FINISH);
		const int64_t written = capacity - int64_t(stream.avail_out);
		deflateEnd(&stream);
		return written;
	}
	case MODE_ZSTD: {
		ZSTD_CCtx *context = ZSTD_createCCtx();
		ERR_FAIL_NULL_V(context, -1);
		ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, zstd_level);
		if (zstd_long_distance_matching) {
			ZSTD_CCtx_setParameter(context, ZSTD_c_enableLongDistanceMatching, 1);
			ZSTD_CCtx_setParameter(context, ZSTD_c_windowLog, zstd_window_log_size);
		}
		const size_t capacity = ZSTD_compressBound(size_t(p_src_size));
		// An error code is a huge size_t, so it reads as a negative count.
		const size_t written = ZSTD_compressCCtx(context, p_dst, capacity, p_src, size_t(p_src_size), zstd_level);
		ZSTD_freeCCtx(context);
		// zstd's error codes are huge sizes; callers test for -1 alone.
		ERR_FAIL_COND_V_MSG(ZSTD_isError(written), -1, vformat("Zstandard compression failed: %s.", ZSTD_getErrorName(written)));
		return int64_t(written);
	}
	case MODE_BROTLI: {
		ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
	}
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size < 0, -1);
	switch (p_mode) {
	case MODE_FASTLZ: {
		ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, FASTLZ_COMPRESS_LIMIT_MSG);
		// 64-bit arithmetic: six percent of sizes near the limit overflow int.
		const int64_t size = p_src_size + p_src_size * 6 / 100;
		return MAX(size, int64_t(66));
	}
	case MODE_DEFLATE:
	case MODE_GZIP: {
		ERR_FAIL_COND_V_MSG(p_src_size > 2147483647, -1, DEFLATE_COMPRESS_LIMIT_MSG);
		z_stream stream;
		if (compression_deflate_init(stream, Z_DEFAULT_COMPRESSION, p_mode) != Z_OK) {
			return -1;
		}
		const int64_t bound = compression_deflate_bound(stream, p_src_size);
		deflateEnd(&stream);
		return bound;
	}
	case MODE_ZSTD: {
		const size_t bound = ZSTD_compressBound(size_t(p_src_size));
		ERR_FAIL_COND_V(ZSTD_isError(bound), -1);
		return int64_t(bound);
	}
	case MODE_BROTLI: {
		ERR_FAIL_V_MSG(-1, "Only brotli decompression is supported.");
	}
	}
	ERR_FAIL_V(-1);
}

int64_t Compression::get_max_decompressed_buffer_size(Mode p_mode) {
	switch (p_mode) {
	case MODE_FASTLZ:
	case MODE_DEFLATE:
	case MODE_GZIP:
		return COMPRESSION_INT_MAX;
	case MODE_ZSTD:
	case MODE_BROTLI:
		return INT64_MAX;
	}
	return -1;
}

int64_t Compression::decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	// A negative capacity would be taken as a huge one by the libraries.
	ERR_FAIL_COND_V(p_dst_max_size < 0 || p_src_size < 0, -1);
	switch (p_mode) {
	case MODE_FASTLZ: {
		ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, FASTLZ_DECOMPRESS_LIMIT_MSG);
		ERR_FAIL_COND_V(p_src_size > COMPRESSION_INT_MAX, -1);
		if (p_src_size == 0) {
			return 0; // FastLZ reads the first byte before anything else
		}
		if (p_dst_max_size < FASTLZ_MIN_INPUT) {
			// Short sources were compressed padded to the minimum.
			// A stream that fails to decode (0) must not pass for the bytes asked.
			uint8_t scratch[FASTLZ_MIN_INPUT];
			const int decoded = fastlz_decompress(p_src, int(p_src_size), scratch, int(FASTLZ_MIN_INPUT));
			ERR_FAIL_COND_V_MSG(decoded < p_dst_max_size, -1, "FastLZ stream is corrupt.");
			if (p_dst_max_size > 0) {
				memcpy(p_dst, scratch, size_t(p_dst_max_size));
			}
			return p_dst_max_size;
		}
		// The kit answers 0 for a stream it cannot decode; the engine's
		// streams always hold at least the padded 16 bytes.
		const int decoded = fastlz_decompress(p_src, int(p_src_size), p_dst, int(p_dst_max_size));
		ERR_FAIL_COND_V_MSG(decoded <= 0, -1, "FastLZ stream is corrupt.");
		return decoded;
	}
	case MODE_DEFLATE:
	case MODE_GZIP: {
		ERR_FAIL_COND_V_MSG(p_dst_max_size > 2147483647, -1, DEFLATE_DECOMPRESS_LIMIT_MSG);
		ERR_FAIL_COND_V(p_src_size > COMPRESSION_INT_MAX, -1);
		z_stream stream = z_stream();
		stream.zalloc = Compression::zlib_alloc;
		stream.zfree = Compression::zlib_free;
		stream.opaque = Z_NULL;
		int err = inflateInit2(&stream, compression_window_bits(p_mode));
		ERR_FAIL_COND_V(err != 0, -1);
		stream.next_in = const_cast<Bytef *>(p_src);
		stream.avail_in = uInt(p_src_size);
		// zlib refuses a null output even with no room asked for, which an
		// empty stream decoded into an empty buffer is.
		uint8_t no_room = 0;
		stream.next_out = p_dst_max_size == 0 ? &no_room : p_dst;
		stream.avail_out = uInt(p_dst_max_size);
		err = inflate(&stream, Z_FINISH);
		const int64_t total = int64_t(stream.total_out);
		inflateEnd(&stream);
		ERR_FAIL_COND_V(err != 1, -1);
		return total;
	}
	case MODE_ZSTD: {
		MutexLock lock(compression_zstd_mutex);
		if (compression_zstd_dctx == nullptr || compression_zstd_dctx_ldm != zstd_long_distance_matching || compression_zstd_dctx_window_log != zstd_window_log_size) {
			if (compression_zstd_dctx != nullptr) {
				ZSTD_freeDCtx(compression_zstd_dctx);
			}
			compression_zstd_dctx = ZSTD_createDCtx();
			ERR_FAIL_NULL_V(compression_zstd_dctx, -1);
			if (zstd_long_distance_matching) {
				ZSTD_DCtx_setParameter(compression_zstd_dctx, ZSTD_d_windowLogMax, zstd_window_log_size);
			}
			compression_zstd_dctx_ldm = zstd_long_distance_matching;
			compression_zstd_dctx_window_log = zstd_window_log_size;
		}
		const size_t decoded = ZSTD_decompressDCtx(compression_zstd_dctx, p_dst, size_t(p_dst_max_size), p_src, size_t(p_src_size));
		ERR_FAIL_COND_V_MSG(ZSTD_isError(decoded), -1, vformat("Zstandard decompression failed: %s.", ZSTD_getErrorName(decoded)));
		return int64_t(decoded);
	}
	case MODE_BROTLI: {
		size_t decoded = size_t(p_dst_max_size);
		const BrotliDecoderResult res = BrotliDecoderDecompress(size_t(p_src_size), p_src, &decoded, p_dst);
		ERR_FAIL_COND_V(res != BROTLI_DECODER_RESULT_SUCCESS, -1);
		return int64_t(decoded);
	}
	}
	ERR_FAIL_V(-1);
}

namespace {

// Brotli of unknown size, one chunk of output room per round.
int compression_brotli_dynamic(Vector<uint8_t> *r_dst, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size) {
	BrotliDecoderState *state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
	ERR_FAIL_NULL_V(state, Z_DATA_ERROR);
	size_t available_in = size_t(p_src_size);
	const uint8_t *next_in = p_src;
	size_t total_out = 0;
	r_dst->clear();
	int result = Z_OK;
	while (true) {
		r_dst->resize(r_dst->size() + DYNAMIC_CHUNK_SIZE);
		size_t available_out = size_t(r_dst->size()) - total_out;
		uint8_t *next_out = r_dst->ptrw() + total_out;
		const BrotliDecoderResult res = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out, &next_out, &total_out);
		if (res == BROTLI_DECODER_RESULT_ERROR) {
			WARN_PRINT(BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state)));
			result = Z_DATA_ERROR;
			break;
		}
		if (p_max_dst_size >= 0 && total_out > uint64_t(p_max_dst_size)) {
			result = Z_BUF_ERROR;
			break;
		}
		if (res == BROTLI_DECODER_RESULT_SUCCESS) {
			r_dst->resize(int64_t(total_out));
			break;
		}
		if (res == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) {
			// The stream ends early: more room would never finish it.
			result = Z_DATA_ERROR;
			break;
		}
	}
	BrotliDecoderDestroyInstance(state);
	if (result != Z_OK) {
		r_dst->clear();
	}
	return result;
}

} // namespace

int Compression::decompress_dynamic(Vector<uint8_t> *r_dst, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode) {
	ERR_FAIL_COND_V(p_src_size <= 0, Z_DATA_ERROR);
	if (p_mode == MODE_BROTLI) {
		return compression_brotli_dynamic(r_dst, p_max_dst_size, p_src, p_src_size);
	}
	ERR_FAIL_COND_V(p_mode != MODE_DEFLATE && p_mode != MODE_GZIP, Z_ERRNO);
	ERR_FAIL_COND_V(p_src_size > COMPRESSION_INT_MAX, Z_ERRNO);

	z_stream stream = z_stream();
	int err = inflateInit2(&stream, compression_window_bits(p_mode));
	ERR_FAIL_COND_V(err != 0, -1);
	stream.next_in = const_cast<Bytef *>(p_src);
	stream.avail_in = uInt(p_src_size);
	r_dst->clear();

	int64_t mark = 0;
	do {
		r_dst->resize(mark + DYNAMIC_CHUNK_SIZE);
		stream.next_out = r_dst->ptrw() + mark;
		stream.avail_out = uInt(DYNAMIC_CHUNK_SIZE);
		do {
			err = inflate(&stream, Z_SYNC_FLUSH);
			if (err == Z_NEED_DICT) {
				err = Z_DATA_ERROR;
			}
			if (err == Z_DATA_ERROR || err == Z_MEM_ERROR || err == Z_STREAM_ERROR || err == Z_BUF_ERROR) {
				if (stream.msg != nullptr) {
					WARN_PRINT(stream.msg);
				}
				inflateEnd(&stream);
				r_dst->clear();
				return err;
			}
		} while (stream.avail_out > 0 && stream.avail_in > 0 && err != Z_STREAM_END);
		if (p_max_dst_size >= 0 && stream.total_out > uLong(p_max_dst_size)) {
			inflateEnd(&stream);
			r_dst->clear();
			return Z_BUF_ERROR;
		}
		mark += DYNAMIC_CHUNK_SIZE;
	} while (err != Z_STREAM_END);

	r_dst->resize(int64_t(stream.total_out));
	inflateEnd(&stream);
	return Z_OK;
}

void *Compression::zlib_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size) {
	VN_UNUSED(p_opaque);
	return alloc_static_zeroed(size_t(p_items) * size_t(p_size));
}

void Compression::zlib_free(void *p_opaque, void *p_address) {
	VN_UNUSED(p_opaque);
	free_static(p_address);
}
