#pragma once

// The table of named colours (upper-case identifiers such as ALICE_BLUE).

#include "core/math/color.h"

class ColorNames {
public:
	static constexpr int COUNT = 146;

	struct Entry {
		const char *name;
		Color color;
	};

	static const Entry table[COUNT];
};
