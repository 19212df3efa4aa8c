#include "scene/theme/default_theme.h"

#include "scene/resources/font.h"
#include "scene/theme/theme_db.h"

void create_default_theme(const Ref<Font> &p_font, int p_subpixel_positioning, int p_hinting, int p_antialiasing, bool p_msdf, bool p_generate_mipmaps, float p_scale) {
	// The built-in font, its variations and the items of every control type
	// come with the controls; the font settings then reach the built-in font.
	(void)p_subpixel_positioning;
	(void)p_hinting;
	(void)p_antialiasing;
	(void)p_msdf;
	(void)p_generate_mipmaps;
	ThemeDB *db = ThemeDB::get_singleton();
	ERR_FAIL_NULL(db);
	const float scale = CLAMP(p_scale, 0.5f, 8.0f);
	Ref<Theme> theme = Ref<Theme>::instantiate();
	db->store_default_theme(theme);
	db->set_fallback_base_scale(scale);
	db->set_fallback_font(p_font);
	db->set_fallback_font_size(int(scale * 16));
}
