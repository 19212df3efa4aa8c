#pragma once

// Whole-buffer compression in memory over FastLZ, zlib (Deflate and GZip),
// Zstandard and the Brotli decoder. Sizes are bytes; a negative result is a
// failure, already reported.

#include "core/templates/vector.h"
#include "core/typedefs.h"

class Compression {
public:
	// The same numbers scripts see as the file compression modes.
	enum Mode : int32_t {
		MODE_FASTLZ,
		MODE_DEFLATE,
		MODE_ZSTD,
		MODE_GZIP,
		MODE_BROTLI,
	};

	// Tuning, set once from the project settings at start-up.
	static inline int zlib_level = -1; // -1: zlib's default
	static inline int gzip_level = -1;
	static inline int zstd_level = 3;
	static inline bool zstd_long_distance_matching = false;
	static inline int zstd_window_log_size = 27;

	// Bytes written to p_dst, which holds get_max_compressed_buffer_size().
	static int64_t compress(uint8_t *p_dst, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	static int64_t get_max_compressed_buffer_size(int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// The largest output buffer decompress accepts in p_mode (-1: none, the
	// mode is unknown), so callers can refuse before allocating one.
	static int64_t get_max_decompressed_buffer_size(Mode p_mode);
	// Bytes written to p_dst (at most p_dst_max_size); the caller knows the size.
	static int64_t decompress(uint8_t *p_dst, int64_t p_dst_max_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode = MODE_ZSTD);
	// Deflate, GZip or Brotli of unknown size: 0 with r_dst holding exactly the
	// output, else a zlib-style code (-1 to -5) with r_dst empty. A negative
	// p_max_dst_size means no limit.
	static int decompress_dynamic(Vector<uint8_t> *r_dst, int64_t p_max_dst_size, const uint8_t *p_src, int64_t p_src_size, Mode p_mode);

	// zlib's allocation hooks (zalloc/zfree): its blocks come from the engine
	// allocator, zero-filled.
	static void *zlib_alloc(void *p_opaque, unsigned int p_items, unsigned int p_size);
	static void zlib_free(void *p_opaque, void *p_address);
};
