#include "core/io/delta_encoding.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"

#include <zstd.h>
#include <zstd_errors.h>

#include <cstring>

namespace {

// Freed on every way out of decode_delta.
struct DeltaDecompressor {
	ZSTD_DCtx *context = ZSTD_createDCtx();
	~DeltaDecompressor() { ZSTD_freeDCtx(context); }
};

} // namespace

#define DELTA_ZSTD_MSG(m_text) vformat("%s Zstandard reported error code %d: \"%s\".", m_text, int64_t(ZSTD_getErrorCode(zstd_result)), ZSTD_getErrorName(zstd_result))

Error DeltaEncoding::decode_delta(const uint8_t *p_old_data, int64_t p_old_size, const uint8_t *p_delta, int64_t p_delta_size, Vector<uint8_t> &r_new_data) {
	ERR_FAIL_COND_V_MSG(p_delta_size < DELTA_HEADER_SIZE, ERR_INVALID_DATA, vformat("Failed to decode delta. File size (%d) is too small.", p_delta_size));
	ERR_FAIL_COND_V(p_old_size < 0 || (p_old_size > 0 && p_old_data == nullptr) || p_delta == nullptr, ERR_INVALID_PARAMETER);
	const uint8_t *magic = p_delta;
	ERR_FAIL_COND_V_MSG(memcmp(magic, DELTA_MAGIC, 4) != 0, ERR_FILE_CORRUPT, "Failed to decode delta. Header is invalid.");
	const uint8_t version = p_delta[4];
	ERR_FAIL_COND_V_MSG(version != DELTA_VERSION_NUMBER, ERR_FILE_UNRECOGNIZED, vformat("Failed to decode delta. Expected version %d but found %d.", int64_t(DELTA_VERSION_NUMBER), int64_t(version)));

	const uint8_t *frame = p_delta + DELTA_HEADER_SIZE;
	const size_t frame_size = size_t(p_delta_size - DELTA_HEADER_SIZE);
	size_t zstd_result = size_t(ZSTD_getFrameContentSize(frame, frame_size));
	ERR_FAIL_COND_V_MSG(ZSTD_isError(zstd_result), FAILED, DELTA_ZSTD_MSG("Failed to decode delta. Unable to find decompressed size."));
	// The size comes from the patch itself: every block of the frame takes at
	// least three bytes and yields at most ZSTD_BLOCKSIZE_MAX, so a size no
	// frame of this length can produce is refused before it is allocated.
	const uint64_t content_size = uint64_t(zstd_result);
	const uint64_t producible = (uint64_t(frame_size) / 3 + 1) * uint64_t(ZSTD_BLOCKSIZE_MAX);
	ERR_FAIL_COND_V_MSG(content_size > producible || content_size > uint64_t(INT64_MAX), ERR_FILE_CORRUPT, vformat("Failed to decode delta. Its frame cannot hold the %d bytes it records.", int64_t(MIN(content_size, uint64_t(INT64_MAX)))));
	// Unfilled: zstd writes every byte of a frame that decodes, and a bogus
	// frame that claims a large size then costs no time filling the buffer.
	ERR_FAIL_COND_V(r_new_data.resize_unfilled(int64_t(content_size)) != OK, ERR_OUT_OF_MEMORY);

	// zstd's default limits: frames that need a window above 2^27 fail.
	DeltaDecompressor decompressor;
	ERR_FAIL_NULL_V(decompressor.context, ERR_OUT_OF_MEMORY);
	if (p_old_size > 0) {
		zstd_result = ZSTD_DCtx_refPrefix(decompressor.context, p_old_data, size_t(p_old_size));
		ERR_FAIL_COND_V_MSG(ZSTD_isError(zstd_result), FAILED, DELTA_ZSTD_MSG("Failed to decode delta. Setting prefix dictionary failed."));
	}
	zstd_result = ZSTD_decompressDCtx(decompressor.context, r_new_data.ptrw(), size_t(r_new_data.size()), frame, frame_size);
	if (ZSTD_isError(zstd_result) || zstd_result != size_t(r_new_data.size())) {
		// Nothing half-written is handed back.
		const bool failed = ZSTD_isError(zstd_result);
		r_new_data.clear();
		ERR_FAIL_COND_V_MSG(failed, FAILED, DELTA_ZSTD_MSG("Failed to decode delta. Decompression failed."));
		ERR_FAIL_V(ERR_FILE_CORRUPT);
	}
	return OK;
}
