#pragma once

// Theme: a resource of named style items (colours, constants, fonts, font
// sizes, icons and style boxes) grouped by theme type. Only the item kinds
// so far; the item storage comes with the controls.

#include "core/io/resource.h"

class Theme : public Resource {
	VNCLASS(Theme, Resource);

public:
	enum DataType {
		DATA_TYPE_COLOR,
		DATA_TYPE_CONSTANT,
		DATA_TYPE_FONT,
		DATA_TYPE_FONT_SIZE,
		DATA_TYPE_ICON,
		DATA_TYPE_STYLEBOX,
		DATA_TYPE_MAX,
	};
};
