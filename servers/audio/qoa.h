#pragma once

// Quite OK Audio: reading the file header and decoding one frame at a
// time, as the WAV playback needs it. Frames hold up to 5120 samples per
// channel in slices of 20, each predicted by a four-tap LMS filter.

#include <cstdint>

constexpr uint32_t QOA_MIN_FILESIZE = 16;
constexpr uint32_t QOA_MAX_CHANNELS = 8;
constexpr uint32_t QOA_SLICE_LEN = 20;
constexpr uint32_t QOA_SLICES_PER_FRAME = 256;
constexpr uint32_t QOA_FRAME_LEN = QOA_SLICES_PER_FRAME * QOA_SLICE_LEN; // samples per channel
constexpr uint32_t QOA_LMS_LEN = 4;

struct QOALMS {
	int history[QOA_LMS_LEN] = {};
	int weights[QOA_LMS_LEN] = {};
};

struct QOADescriptor {
	uint32_t channels = 0;
	uint32_t samplerate = 0; // Hz
	uint32_t samples = 0;    // per channel
	QOALMS lms[QOA_MAX_CHANNELS];
};

// Bytes of a full frame: header, LMS state per channel, 256 slices per channel.
constexpr uint32_t qoa_max_frame_size(uint32_t p_channels) {
	return 8 + QOA_LMS_LEN * 4 * p_channels + 8 * QOA_SLICES_PER_FRAME * p_channels;
}

// Parses the file header and the first frame's channel count and rate into
// r_desc. Answers the header's size (8), or 0 for data that is not QOA.
uint32_t qoa_decode_header(const uint8_t *p_bytes, uint32_t p_size, QOADescriptor *r_desc);

// Decodes the frame at p_bytes into p_samples (interleaved by channel),
// which holds p_capacity samples in all. Answers the bytes used, or 0 when
// the frame is refused (output untouched): too short, a channel count or
// rate other than the descriptor's, a frame longer than the bytes given,
// or more samples than fit.
uint32_t qoa_decode_frame(const uint8_t *p_bytes, uint32_t p_size, QOADescriptor *p_desc, int16_t *p_samples, uint32_t p_capacity, uint32_t *r_frame_len);
