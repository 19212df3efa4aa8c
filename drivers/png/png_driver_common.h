#pragma once

// PNG decoding and encoding over libpng's simplified API.

#include "core/io/image.h"

namespace PNGDriverCommon {

// Decodes p_size bytes into p_image (8 bits per channel, L8/LA8/RGB8/RGBA8);
// the image changes only on success.
Error png_to_image(const uint8_t *p_source, size_t p_size, bool p_force_linear, Ref<Image> p_image);
// Appends the PNG form of the image's base level to p_buffer; the image is
// never changed.
Error image_to_png(const Ref<Image> &p_image, Vector<uint8_t> &p_buffer);

} // namespace PNGDriverCommon
