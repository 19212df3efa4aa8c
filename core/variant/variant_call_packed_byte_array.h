#pragma once

// Pieces of the PackedByteArray methods that other code (and tests) reach
// directly.

#include "core/typedefs.h"

// Characters of the hexadecimal text of p_size bytes, in 64 bits; -1 when a
// String could not hold that many.
int64_t packed_byte_array_hex_length(int64_t p_size);

// IEEE binary16 <-> binary32: the half is decoded exactly; encoding cuts
// the low fraction bits, sends magnitudes below 2^-14 to +0 and from 2^16
// on to infinity (NaN keeps all fraction bits set).
float packed_byte_array_half_to_float(uint16_t p_half);
uint16_t packed_byte_array_float_to_half(float p_value);
