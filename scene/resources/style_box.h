#pragma once

// StyleBox: a resource that draws a control's panel. Only its place in the
// class tree so far; the drawing comes with the controls.

#include "core/io/resource.h"

class StyleBox : public Resource {
	VNCLASS(StyleBox, Resource);
};
