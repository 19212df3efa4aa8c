#include "servers/audio/audio_rb_resampler.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"
#include "core/typedefs.h"

#include <cstring>

namespace {

constexpr double SQRT2 = 1.4142135623730951;

struct Stereo {
	float left;
	float right;
};

Stereo fold(const float *p_frame, int p_channels) {
	const float *c = p_frame;
	switch (p_channels) {
	case 1:
		return {c[0], c[0]};
	case 2:
		return {c[0], c[1]};
	case 4:
		return {c[0] + 0.5f * c[2], c[1] + 0.5f * c[3]};
	case 6:
		return {float(double(c[0]) + double(c[1]) / SQRT2 + double(0.5f * c[3])),
		        float(double(c[2]) + double(c[1]) / SQRT2 + double(0.5f * c[4]))};
	case 8:
		return {float(double(c[0]) + double(c[1]) / SQRT2 + double(c[3]) / SQRT2 + double(0.5f * c[5])),
		        float(double(c[2]) + double(c[1]) / SQRT2 + double(c[4]) / SQRT2 + double(0.5f * c[6]))};
	default:
		return {0.0f, 0.0f};
	}
}

} // namespace

void AudioRBResampler::_free_buffers() {
	if (ring) {
		Memory::free_static(ring);
		ring = nullptr;
	}
	if (staging_buffer) {
		Memory::free_static(staging_buffer);
		staging_buffer = nullptr;
	}
}

Error AudioRBResampler::setup(int p_channels, int p_src_mix_rate, int p_target_mix_rate, int p_buffer_msec, int p_minbuff_needed) {
	ERR_FAIL_COND_V(p_channels != 1 && p_channels != 2 && p_channels != 4 && p_channels != 6 && p_channels != 8, ERR_INVALID_PARAMETER);

	const double wanted = MAX(double(p_buffer_msec) / 1000.0 * double(p_src_mix_rate), double(p_minbuff_needed));
	const uint32_t needed = wanted <= 0.0 ? 0u : (wanted >= 4294967295.0 ? 0xFFFFFFFFu : uint32_t(wanted));
	uint32_t bits = nearest_shift(needed);
	// More frames than the read position can address: the largest ring.
	if (bits > MAX_RB_BITS) {
		bits = MAX_RB_BITS;
	}

	if (!ring || bits != rb_bits || p_channels != channels) {
		_free_buffers();
		channels = p_channels;
		rb_bits = bits;
		rb_len = 1u << bits;
		rb_mask = rb_len - 1;
		const size_t bytes = size_t(channels) * rb_len * sizeof(float);
		ring = static_cast<float *>(Memory::alloc_static(bytes));
		staging_buffer = static_cast<float *>(Memory::alloc_static(bytes));
	}
	src_mix_rate = p_src_mix_rate;
	target_mix_rate = p_target_mix_rate;
	read_offset = 0;
	rb_read_position.store(0, std::memory_order_release);
	rb_write_position.store(0, std::memory_order_release);
	memset(ring, 0, size_t(channels) * rb_len * sizeof(float));
	memset(staging_buffer, 0, size_t(channels) * rb_len * sizeof(float));
	return OK;
}

void AudioRBResampler::clear() {
	if (!ring) {
		return;
	}
	_free_buffers();
	read_offset = 0;
	rb_read_position.store(0, std::memory_order_release);
	rb_write_position.store(0, std::memory_order_release);
}

AudioRBResampler::~AudioRBResampler() {
	_free_buffers();
}

int AudioRBResampler::get_writer_space() const {
	const int32_t r = rb_read_position.load(std::memory_order_acquire);
	const int32_t w = rb_write_position.load(std::memory_order_acquire);
	if (r == w) {
		return int(rb_len) - 1;
	}
	int space = r - w - 1;
	if (w >= r) {
		space += int(rb_len);
	}
	return space;
}

void AudioRBResampler::write(uint32_t p_frames) {
	ERR_FAIL_COND(p_frames >= rb_len);
	int32_t w = rb_write_position.load(std::memory_order_acquire);
	for (uint32_t i = 0; i < p_frames; i++) {
		memcpy(ring + size_t(w) * size_t(channels), staging_buffer + size_t(i) * size_t(channels), size_t(channels) * sizeof(float));
		w = int32_t((uint32_t(w) + 1) & rb_mask);
	}
	rb_write_position.store(w, std::memory_order_release);
}

int AudioRBResampler::get_ready_frame_count() const {
	if (!ring) {
		return 0;
	}
	const int32_t r = rb_read_position.load(std::memory_order_acquire);
	const int32_t w = rb_write_position.load(std::memory_order_acquire);
	int32_t available = w - r;
	if (available < 0) {
		available += int32_t(rb_len);
	}
	if (target_mix_rate == 0) {
		return 0;
	}
	const uint32_t step = uint32_t(src_mix_rate) * 8192u / uint32_t(target_mix_rate);
	if (step == 0) {
		return 0;
	}
	return int(uint64_t(uint32_t(available)) * 8192u / step);
}

bool AudioRBResampler::mix(AudioFrame *p_dest, int p_frames) {
	if (!ring) {
		return false;
	}
	const int32_t increment = int32_t(playback_speed * double(uint32_t(src_mix_rate) * 8192u) / double(target_mix_rate));
	const int32_t r = rb_read_position.load(std::memory_order_acquire);
	const int32_t w = rb_write_position.load(std::memory_order_acquire);
	int32_t available = w - r;
	if (available < 0) {
		available += int32_t(rb_len);
	}
	const int ready = get_ready_frame_count();
	const int m = MIN(ready, p_frames);

	const uint32_t fraction_before = read_offset & 8191u;
	const uint32_t offset_mask = (1u << (rb_bits + 13)) - 1;
	int produced = 0;
	for (int i = 0; i < m; i++) {
		read_offset = (read_offset + uint32_t(increment)) & offset_mask;
		const uint32_t pos = read_offset >> 13;
		// The offset mask keeps pos inside the ring.
		const float frac = float(read_offset & 8191u) / 8192.0f;
		const uint32_t next = (pos + 1) & rb_mask;
		const Stereo a = fold(ring + size_t(pos) * size_t(channels), channels);
		const Stereo b = fold(ring + size_t(next) * size_t(channels), channels);
		p_dest[i] = AudioFrame(a.left + frac * (b.left - a.left), a.right + frac * (b.right - a.right));
		produced++;
	}
	const uint32_t consumed = (fraction_before + uint32_t(m) * uint32_t(increment)) >> 13;
	rb_read_position.store(int32_t((uint32_t(r) + MIN(consumed, uint32_t(available))) & rb_mask), std::memory_order_release);

	if (ready < p_frames) {
		// The ring ran short: fade what was produced, then silence.
		for (int i = 0; i < produced; i++) {
			p_dest[i] = AudioFrame(p_dest[i].left * float(m - i) / float(m), p_dest[i].right * float(m - i) / float(m));
		}
		for (int i = m; i < p_frames; i++) {
			p_dest[i] = AudioFrame(0.0f, 0.0f);
		}
	}
	return true;
}
