#pragma once

// A set of flags of the enum E: any combination of its values, carried as
// a 64-bit integer. Bound methods describe it as a bit field of E.

#include <cstdint>

template <typename E>
class BitField {
	int64_t value = 0;

public:
	BitField() = default;
	BitField(int64_t p_value) :
			value(p_value) {}
	BitField(E p_value) :
			value(int64_t(p_value)) {}
	operator int64_t() const { return value; }

	bool has_flag(E p_flag) const { return (value & int64_t(p_flag)) != 0; }
	BitField &set_flag(E p_flag) {
		value |= int64_t(p_flag);
		return *this;
	}
	void clear_flag(E p_flag) { value &= ~int64_t(p_flag); }
};
