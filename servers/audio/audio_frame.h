#pragma once

// One stereo sample: the unit of every audio buffer, gain vector and meter.

#include "core/typedefs.h"

#include <cmath>

struct AudioFrame {
	float left = 0.0f;
	float right = 0.0f;

	constexpr AudioFrame() = default;
	constexpr AudioFrame(float p_left, float p_right)
	    : left(p_left), right(p_right) {}

	_FORCE_INLINE_ AudioFrame operator+(const AudioFrame &p_other) const { return AudioFrame(left + p_other.left, right + p_other.right); }
	_FORCE_INLINE_ AudioFrame operator-(const AudioFrame &p_other) const { return AudioFrame(left - p_other.left, right - p_other.right); }
	_FORCE_INLINE_ AudioFrame operator*(const AudioFrame &p_other) const { return AudioFrame(left * p_other.left, right * p_other.right); }
	_FORCE_INLINE_ AudioFrame operator*(float p_scale) const { return AudioFrame(left * p_scale, right * p_scale); }
	_FORCE_INLINE_ AudioFrame operator/(float p_div) const { return AudioFrame(left / p_div, right / p_div); }
	_FORCE_INLINE_ void operator+=(const AudioFrame &p_other) {
		left += p_other.left;
		right += p_other.right;
	}
	_FORCE_INLINE_ void operator-=(const AudioFrame &p_other) {
		left -= p_other.left;
		right -= p_other.right;
	}
	_FORCE_INLINE_ void operator*=(const AudioFrame &p_other) {
		left *= p_other.left;
		right *= p_other.right;
	}
	_FORCE_INLINE_ void operator*=(float p_scale) {
		left *= p_scale;
		right *= p_scale;
	}
	_FORCE_INLINE_ bool operator==(const AudioFrame &p_other) const { return left == p_other.left && right == p_other.right; }
	_FORCE_INLINE_ bool operator!=(const AudioFrame &p_other) const { return !(*this == p_other); }
};

_FORCE_INLINE_ AudioFrame operator*(float p_scale, const AudioFrame &p_frame) {
	return p_frame * p_scale;
}

static_assert(sizeof(AudioFrame) == 8, "AudioFrame is two packed floats: buffers are handed out as raw arrays");

// Decibel conversions in single precision; the constants are the floats
// nearest ln(10)/20 and 20/ln(10).
_FORCE_INLINE_ float audio_db_to_linear(float p_db) {
	return std::exp(p_db * 0.115129255f);
}
_FORCE_INLINE_ float audio_linear_to_db(float p_linear) {
	return std::log(p_linear) * 8.685889f;
}

// Filter and feedback states below about 2^-111 become zero before they are
// stored, so denormals never slow the audio thread.
_FORCE_INLINE_ float audio_undenormalize(float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, sizeof(bits));
	return (bits & 0x78000000u) == 0 ? 0.0f : p_value;
}
