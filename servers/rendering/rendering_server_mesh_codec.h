#pragma once

// Encodings of single surface attributes, shared by the packer, the reader
// and the upgrade of older surfaces.

#include "core/math/basis.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace surface_codec {

// The version field where it sits in the format word.
constexpr uint64_t VERSION_IN_PLACE = uint64_t(255) << 35;

// Multiply, clamp to [0, maximum], truncate; NaN stores 0. Colours and
// 64-bit weights are computed in double precision, the rest in float.
template <typename R, typename F>
inline R unorm(F p_value, F p_max) {
	const F v = p_value * p_max;
	if (!(v > F(0))) {
		return 0;
	}
	return v >= p_max ? R(p_max) : R(v);
}

inline uint16_t unorm16(float p_value) {
	return unorm<uint16_t>(p_value, 65535.0f);
}

inline uint16_t unorm16_d(double p_value) {
	return unorm<uint16_t>(p_value, 65535.0);
}

inline uint8_t unorm8_d(double p_value) {
	return unorm<uint8_t>(p_value, 255.0);
}

// Readers divide in double precision and round the quotient to float.
inline float from_unorm16(uint16_t p_value) {
	return float(double(p_value) / 65535.0);
}

inline float from_unorm8(uint8_t p_value) {
	return float(double(p_value) / 255.0);
}

inline void put_u16(uint8_t *r_dst, uint16_t p_value) {
	r_dst[0] = uint8_t(p_value & 0xFF);
	r_dst[1] = uint8_t(p_value >> 8);
}

inline uint16_t get_u16(const uint8_t *p_src) {
	return uint16_t(p_src[0] | (p_src[1] << 8));
}

inline void put_u32(uint8_t *r_dst, uint32_t p_value) {
	for (int i = 0; i < 4; i++) {
		r_dst[i] = uint8_t(p_value >> (8 * i));
	}
}

inline uint32_t get_u32(const uint8_t *p_src) {
	return uint32_t(p_src[0]) | (uint32_t(p_src[1]) << 8) | (uint32_t(p_src[2]) << 16) | (uint32_t(p_src[3]) << 24);
}

inline void put_f32(uint8_t *r_dst, float p_value) {
	uint32_t bits;
	memcpy(&bits, &p_value, 4);
	put_u32(r_dst, bits);
}

inline float get_f32(const uint8_t *p_src) {
	const uint32_t bits = get_u32(p_src);
	float value;
	memcpy(&value, &bits, 4);
	return value;
}

// The octahedral pair of a normal, as two unorm16; a zero vector stores (0, 0).
inline void put_normal(uint8_t *r_dst, const Vector3 &p_normal) {
	const Vector2 o = p_normal.octahedron_encode();
	put_u16(r_dst, unorm16(o.x));
	put_u16(r_dst + 2, unorm16(o.y));
}

inline void put_tangent(uint8_t *r_dst, const Vector3 &p_tangent, float p_sign) {
	const Vector2 o = p_tangent.octahedron_encode_with_sign(p_sign);
	uint16_t x = unorm16(o.x);
	const uint16_t y = unorm16(o.y);
	// (0, 65535) would decode to the opposite direction.
	if (x == 0 && y == 65535) {
		x = 65535;
	}
	put_u16(r_dst, x);
	put_u16(r_dst + 2, y);
}

// Normal and tangent as one rotation: the axis (octahedral) and the folded
// angle whose half carries the binormal sign.
inline void encode_tangent_frame(const Vector3 &p_normal, const Vector3 &p_tangent, float p_sign, Vector3 &r_axis, float &r_angle) {
	const Vector3 n = p_normal.normalized();
	const Vector3 t = p_tangent.normalized();
	const Vector3 b = n.cross(t).normalized();
	const Basis frame(t, b, n);
	real_t angle = 0;
	frame.get_axis_angle(r_axis, angle);
	const double q = double(angle) / 3.141592653589793;
	double folded;
	if (p_sign >= 0.0f) {
		folded = q * 0.5 + 0.5;
		folded = folded < 0.500008 ? 0.500008 : (folded > 1.0 ? 1.0 : folded);
	} else {
		folded = (1.0 - q) * 0.5;
		folded = folded < 0.0 ? 0.0 : (folded > 0.49999 ? 0.49999 : folded);
	}
	r_angle = float(folded);
}

} // namespace surface_codec
