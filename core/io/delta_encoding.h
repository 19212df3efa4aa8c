#pragma once

// Delta patches: "VNDL", a version byte and one Zstandard frame compressed
// with the old content as its prefix dictionary, as `zstd --patch-from`
// writes it. Only decoding is built in.

#include "core/error/error_list.h"
#include "core/templates/vector.h"

class DeltaEncoding {
public:
	static constexpr char DELTA_MAGIC[4] = { 'V', 'N', 'D', 'L' };
	static constexpr uint8_t DELTA_VERSION_NUMBER = 1;
	static constexpr int64_t DELTA_HEADER_SIZE = 5;

	// r_new_data receives the whole new content.
	static Error decode_delta(const uint8_t *p_old_data, int64_t p_old_size, const uint8_t *p_delta, int64_t p_delta_size, Vector<uint8_t> &r_new_data);
};
