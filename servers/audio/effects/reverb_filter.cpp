#include "servers/audio/effects/reverb_filter.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <cmath>
#include <cstring>

namespace {

const float comb_tunings[ReverbProcessor::COMB_COUNT] = {
    1116 / 44100.0f, 1188 / 44100.0f, 1277 / 44100.0f, 1356 / 44100.0f,
    1422 / 44100.0f, 1491 / 44100.0f, 1557 / 44100.0f, 1617 / 44100.0f};
const float allpass_tunings[ReverbProcessor::ALLPASS_COUNT] = {0.0051020407f, 0.0077324263f, 0.01f, 0.0126077095f};

constexpr float REVERB_TAU = 6.28318530717958647692f;

// Keeps denormal and near-denormal values out of the feedback loops.
inline float flush(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return (bits & 0x7F800000u) < 0x08000000u ? 0.0f : p_value;
}

float *zeroed_floats(int p_count) {
	return static_cast<float *>(Memory::alloc_static_zeroed(sizeof(float) * size_t(p_count)));
}

} // namespace

void ReverbProcessor::free_buffers() {
	for (Comb &c : comb) {
		if (c.buffer) {
			Memory::free_static(c.buffer);
			c.buffer = nullptr;
		}
	}
	for (AllPass &a : allpass) {
		if (a.buffer) {
			Memory::free_static(a.buffer);
			a.buffer = nullptr;
		}
	}
	if (echo_buffer) {
		Memory::free_static(echo_buffer);
		echo_buffer = nullptr;
	}
}

// Comb and all-pass lines are sized alike: the tuning at the mix rate plus
// the spread, never under 5 samples.
template <typename L>
void ReverbProcessor::build_line(L &r_line, float p_tuning, int p_spread_frames) const {
	r_line.extra_spread_frames = p_spread_frames;
	r_line.size = MAX(int(lrintf(p_tuning * mix_rate)) + p_spread_frames, 5);
	r_line.buffer = zeroed_floats(r_line.size);
	r_line.pos = 0;
}

void ReverbProcessor::configure_buffers() {
	free_buffers();
	const int spread_frames = int(lrintf(extra_spread_base * mix_rate));
	for (int i = 0; i < COMB_COUNT; i++) {
		build_line(comb[i], comb_tunings[i], spread_frames);
	}
	for (int i = 0; i < ALLPASS_COUNT; i++) {
		build_line(allpass[i], allpass_tunings[i], spread_frames);
	}
	echo_buffer_size = int(mix_rate * 0.5f + 1.0f);
	if (echo_buffer_size) {
		echo_buffer = zeroed_floats(echo_buffer_size);
	}
	echo_buffer_pos = 0;
}

void ReverbProcessor::update_parameters() {
	const float feedback = CLAMP(0.7f + 0.28f * room_size, 0.7f, 0.98f);
	const float d = damping * 0.5f + 0.5f;
	const float damp = expf(-REVERB_TAU * 10000.0f * d * d / mix_rate);
	for (Comb &c : comb) {
		c.feedback = feedback;
		c.damp = damp;
	}
}

void ReverbProcessor::set_room_size(float p_size) {
	room_size = p_size;
	update_parameters();
}

void ReverbProcessor::set_damping(float p_damping) {
	damping = p_damping;
	update_parameters();
}

void ReverbProcessor::set_spread(float p_spread) {
	extra_spread = CLAMP(p_spread, 0.0f, 1.0f);
}

void ReverbProcessor::set_mix_rate(float p_mix_rate) {
	ERR_FAIL_COND_MSG(!(p_mix_rate > 0.0f), "The reverb's mix rate must be positive.");
	mix_rate = p_mix_rate;
	configure_buffers();
}

void ReverbProcessor::set_spread_base(float p_sec) {
	extra_spread_base = MAX(p_sec, 0.0f);
	configure_buffers();
}

void ReverbProcessor::set_hpf(float p_amount) {
	hpf = CLAMP(p_amount, 0.0f, 1.0f);
}

void ReverbProcessor::process(const float *p_src, float *p_dst, int p_frames) {
	p_frames = MIN(p_frames, INPUT_BUFFER_MAX_SIZE);
	if (p_frames <= 0) {
		return;
	}

	int predelay_frames = int(lrintf(predelay / 1000.0f * mix_rate));
	predelay_frames = MIN(MAX(predelay_frames, 10), echo_buffer_size - 1);
	for (int i = 0; i < p_frames; i++) {
		if (echo_buffer_pos >= echo_buffer_size) {
			echo_buffer_pos = 0;
		}
		int read_pos = echo_buffer_pos - predelay_frames;
		while (read_pos < 0) {
			read_pos += echo_buffer_size;
		}
		const float in = flush(echo_buffer[read_pos] * predelay_fb + p_src[i]);
		echo_buffer[echo_buffer_pos] = in;
		input_buffer[i] = in;
		p_dst[i] = 0;
		echo_buffer_pos++;
	}

	if (hpf > 0) {
		const float a = expf(-REVERB_TAU * hpf * 6000.0f / mix_rate);
		const float half = (1.0f + a) / 2.0f;
		for (int i = 0; i < p_frames; i++) {
			const float x = input_buffer[i];
			const float y = x * half - hpf_h1 * half + hpf_h2 * a;
			input_buffer[i] = y;
			hpf_h2 = y;
			hpf_h1 = x;
		}
	}

	for (Comb &c : comb) {
		const int limit = c.size - int(lrintf(float(c.extra_spread_frames) * (1.0f - extra_spread)));
		for (int j = 0; j < p_frames; j++) {
			if (c.pos >= limit) {
				c.pos = 0;
			}
			float out = flush(c.buffer[c.pos] * c.feedback);
			out = out * (1.0f - c.damp) + c.damp_h * c.damp;
			c.damp_h = out;
			c.buffer[c.pos] = input_buffer[j] + out;
			p_dst[j] += out;
			c.pos++;
		}
	}

	for (AllPass &a : allpass) {
		const int limit = a.size - int(lrintf(float(a.extra_spread_frames) * (1.0f - extra_spread)));
		for (int j = 0; j < p_frames; j++) {
			if (a.pos >= limit) {
				a.pos = 0;
			}
			const float old = a.buffer[a.pos];
			a.buffer[a.pos] = flush(0.7f * old + p_dst[j]);
			p_dst[j] = old - 0.7f * a.buffer[a.pos];
			a.pos++;
		}
	}

	for (int i = 0; i < p_frames; i++) {
		p_dst[i] = p_dst[i] * wet * 0.6f + p_src[i] * dry;
	}
}

ReverbProcessor::ReverbProcessor() {
	input_buffer = zeroed_floats(INPUT_BUFFER_MAX_SIZE);
	configure_buffers();
	update_parameters();
}

ReverbProcessor::~ReverbProcessor() {
	free_buffers();
	Memory::free_static(input_buffer);
}
