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
	// zstd's default limits: frames that need a window above 2^27 fail.
	DeltaDecompressor decompressor;
	ERR_FAIL_NULL_V(decompressor.context, ERR_OUT_OF_MEMORY);
	if (p_old_size > 0) {
		zstd_result = ZSTD_DCtx_refPrefix(decompressor.context, p_old_data, size_t(p_old_size));
		ERR_FAIL_COND_V_MSG(ZSTD_isError(zstd_result), FAILED, DELTA_ZSTD_MSG("Failed to decode delta. Setting prefix dictionary failed."));
	}
	// The output grows as the frame yields bytes, up to the recorded size: a
	// frame that records a large size but holds little costs only what it
	// holds. Unfilled: zstd writes every byte it hands back.
	Vector<uint8_t> output;
	int64_t capacity = int64_t(MIN(content_size, uint64_t(1) << 16));
	ERR_FAIL_COND_V(output.resize_unfilled(capacity) != OK, ERR_OUT_OF_MEMORY);
	ZSTD_inBuffer in = { frame, frame_size, 0 };
	ZSTD_outBuffer out = { output.ptrw(), size_t(capacity), 0 };
	bool complete = false;
	while (true) {
		const size_t in_before = in.pos;
		const size_t out_before = out.pos;
		zstd_result = ZSTD_decompressStream(decompressor.context, &out, &in);
		if (ZSTD_isError(zstd_result)) {
			break;
		}
		if (zstd_result == 0 && in.pos == in.size) {
			complete = true;
			break;
		}
		if (out.pos < out.size) {
			if (in.pos == in.size || (in.pos == in_before && out.pos == out_before)) {
				// The patch ends inside its frame.
				zstd_result = size_t(-ZSTD_error_srcSize_wrong);
				break;
			}
			continue;
		}
		if (uint64_t(capacity) == content_size) {
			// More bytes than the frame records.
			zstd_result = size_t(-ZSTD_error_dstSize_tooSmall);
			break;
		}
		capacity = int64_t(MIN(content_size, uint64_t(capacity) * 2));
		ERR_FAIL_COND_V(output.resize_unfilled(capacity) != OK, ERR_OUT_OF_MEMORY);
		out.dst = output.ptrw();
		out.size = size_t(capacity);
	}
	// Nothing half-written is handed back.
	r_new_data.clear();
	ERR_FAIL_COND_V_MSG(!complete, FAILED, DELTA_ZSTD_MSG("Failed to decode delta. Decompression failed."));
	ERR_FAIL_COND_V(uint64_t(out.pos) != content_size, ERR_FILE_CORRUPT);
	r_new_data = output;
	return OK;
}
