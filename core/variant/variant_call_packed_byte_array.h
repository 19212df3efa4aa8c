#pragma once

// Pieces of the PackedByteArray methods that other code (and tests) reach
// directly.

#include "core/typedefs.h"

// Characters of the hexadecimal text of p_size bytes, in 64 bits; -1 when a
// String could not hold that many.
int64_t packed_byte_array_hex_length(int64_t p_size);
