#pragma once

// Texture2D: a resource holding a 2D texture. Only what the servers use of
// it so far: its size and its pixels as an image. A concrete texture
// overrides the accessors.

#include "core/io/image.h"
#include "core/io/resource.h"

class Texture2D : public Resource {
	VNCLASS(Texture2D, Resource);

public:
	virtual int get_width() const { return 0; }
	virtual int get_height() const { return 0; }
	// The texture's pixels, null when it has none.
	virtual Ref<Image> get_image() const { return Ref<Image>(); }
};
