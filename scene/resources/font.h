#pragma once

// Font: a resource that shapes and draws text. Only its place in the class
// tree so far; the text server's fonts fill it in.

#include "core/io/resource.h"

class Font : public Resource {
	VNCLASS(Font, Resource);
};
