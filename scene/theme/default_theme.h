#pragma once

// Builds the engine's default theme and hands it, with the fallback values,
// to ThemeDB.

#include "core/object/ref_counted.h"

class Font;

void create_default_theme(const Ref<Font> &p_font, int p_subpixel_positioning, int p_hinting, int p_antialiasing, bool p_msdf, bool p_generate_mipmaps, float p_scale);
