#include "servers/audio/qoa.h"

namespace {

// Dequantised residual per scale factor and quantised value: the scale
// factor ((s + 1) ^ 2.75, rounded) times 0.75, 2.5, 4.5 and 7, rounded half
// away from zero, with alternating sign.
struct DequantTable {
	int values[16][8];
	DequantTable() {
		static const int scalefactors[16] = {1, 7, 21, 45, 84, 138, 211, 304, 421, 562, 731, 928, 1157, 1419, 1715, 2048};
		static const double steps[4] = {0.75, 2.5, 4.5, 7.0};
		for (int s = 0; s < 16; s++) {
			for (int q = 0; q < 4; q++) {
				const int v = int(double(scalefactors[s]) * steps[q] + 0.5);
				values[s][q * 2] = v;
				values[s][q * 2 + 1] = -v;
			}
		}
	}
};

const DequantTable &dequant_table() {
	static const DequantTable table;
	return table;
}

uint64_t read_u64(const uint8_t *p_bytes, uint32_t *r_pos) {
	uint64_t v = 0;
	for (int i = 0; i < 8; i++) {
		v = (v << 8) | p_bytes[*r_pos + i];
	}
	*r_pos += 8;
	return v;
}

int clamp_s16(int p_v) {
	return p_v < -32768 ? -32768 : (p_v > 32767 ? 32767 : p_v);
}

} // namespace

uint32_t qoa_decode_header(const uint8_t *p_bytes, uint32_t p_size, QOADescriptor *r_desc) {
	if (p_size < QOA_MIN_FILESIZE) {
		return 0;
	}
	if (p_bytes[0] != 'q' || p_bytes[1] != 'o' || p_bytes[2] != 'a' || p_bytes[3] != 'f') {
		return 0;
	}
	const uint32_t samples = (uint32_t(p_bytes[4]) << 24) | (uint32_t(p_bytes[5]) << 16) | (uint32_t(p_bytes[6]) << 8) | p_bytes[7];
	const uint32_t channels = p_bytes[8];
	const uint32_t rate = (uint32_t(p_bytes[9]) << 16) | (uint32_t(p_bytes[10]) << 8) | p_bytes[11];
	if (samples == 0 || channels == 0 || channels > QOA_MAX_CHANNELS || rate == 0) {
		return 0;
	}
	r_desc->samples = samples;
	r_desc->channels = channels;
	r_desc->samplerate = rate;
	return 8;
}

uint32_t qoa_decode_frame(const uint8_t *p_bytes, uint32_t p_size, QOADescriptor *p_desc, int16_t *p_samples, uint32_t p_capacity, uint32_t *r_frame_len) {
	const uint32_t channels_expected = p_desc->channels;
	if (channels_expected == 0 || channels_expected > QOA_MAX_CHANNELS || p_size < 8 + QOA_LMS_LEN * 4 * channels_expected) {
		return 0;
	}
	uint32_t p = 0;
	const uint64_t header = read_u64(p_bytes, &p);
	const uint32_t channels = uint32_t(header >> 56) & 0xff;
	const uint32_t rate = uint32_t(header >> 32) & 0xffffff;
	const uint32_t samples = uint32_t(header >> 16) & 0xffff;
	const uint32_t frame_size = uint32_t(header) & 0xffff;
	const uint32_t data_size = frame_size > 8 + QOA_LMS_LEN * 4 * channels ? frame_size - 8 - QOA_LMS_LEN * 4 * channels : 0;
	const uint32_t slices = channels ? data_size / 8 : 0;
	const uint32_t max_total = slices * QOA_SLICE_LEN;
	if (channels != channels_expected || rate != p_desc->samplerate || frame_size > p_size ||
	    frame_size < 8 + QOA_LMS_LEN * 4 * channels || uint64_t(samples) * channels > max_total ||
	    uint64_t(samples) * channels > p_capacity) {
		return 0;
	}

	for (uint32_t c = 0; c < channels; c++) {
		uint64_t history = read_u64(p_bytes, &p);
		uint64_t weights = read_u64(p_bytes, &p);
		for (uint32_t i = 0; i < QOA_LMS_LEN; i++) {
			p_desc->lms[c].history[i] = int16_t(history >> 48);
			history <<= 16;
			p_desc->lms[c].weights[i] = int16_t(weights >> 48);
			weights <<= 16;
		}
	}

	const DequantTable &table = dequant_table();
	for (uint32_t sample_index = 0; sample_index < samples; sample_index += QOA_SLICE_LEN) {
		for (uint32_t c = 0; c < channels; c++) {
			uint64_t slice = read_u64(p_bytes, &p);
			const int scalefactor = int(slice >> 60) & 0xf;
			slice <<= 4;
			const uint32_t end = sample_index + QOA_SLICE_LEN < samples ? sample_index + QOA_SLICE_LEN : samples;
			QOALMS &lms = p_desc->lms[c];
			for (uint32_t si = sample_index; si < end; si++) {
				int predicted = 0;
				for (uint32_t i = 0; i < QOA_LMS_LEN; i++) {
					predicted += lms.weights[i] * lms.history[i];
				}
				predicted >>= 13;
				const int quantized = int(slice >> 61) & 0x7;
				const int dequantized = table.values[scalefactor][quantized];
				const int reconstructed = clamp_s16(predicted + dequantized);
				p_samples[si * channels + c] = int16_t(reconstructed);
				slice <<= 3;

				const int delta = dequantized >> 4;
				for (uint32_t i = 0; i < QOA_LMS_LEN; i++) {
					lms.weights[i] += lms.history[i] < 0 ? -delta : delta;
				}
				for (uint32_t i = 0; i < QOA_LMS_LEN - 1; i++) {
					lms.history[i] = lms.history[i + 1];
				}
				lms.history[QOA_LMS_LEN - 1] = reconstructed;
			}
		}
	}
	*r_frame_len = samples;
	return p;
}
