// A Variant read as an IPAddress and an IPAddress held as a Variant.

#include "core/variant/variant.h"

#include "core/io/ip_address.h"

Variant::Variant(const IPAddress &p_address) :
		Variant(String(p_address)) {
}

Variant::operator IPAddress() const {
	switch (type) {
		case PACKED_BYTE_ARRAY:
		case PACKED_INT32_ARRAY:
		case PACKED_INT64_ARRAY:
		case PACKED_FLOAT32_ARRAY:
		case PACKED_FLOAT64_ARRAY: {
			const PackedInt32Array numbers = operator PackedInt32Array();
			if (numbers.size() == 4) {
				return IPAddress(uint32_t(numbers[0]), uint32_t(numbers[1]), uint32_t(numbers[2]), uint32_t(numbers[3]));
			}
		} break;
		default:
			break;
	}
	return IPAddress(operator String());
}
