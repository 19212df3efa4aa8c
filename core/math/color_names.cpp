#include "core/math/color_names.h"

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

// 146 named colours in the order scripts see them as Color constants. Channels
// are exact multiples of 1/255.

#define C8(m_r, m_g, m_b, m_a) Color(m_r / 255.0f, m_g / 255.0f, m_b / 255.0f, m_a / 255.0f)

const ColorNames::Entry ColorNames::table[ColorNames::COUNT] = {
	{ "ALICE_BLUE", C8(240, 248, 255, 255) },
	{ "ANTIQUE_WHITE", C8(250, 235, 215, 255) },
	{ "AQUA", C8(0, 255, 255, 255) },
	{ "AQUAMARINE", C8(127, 255, 212, 255) },
	{ "AZURE", C8(240, 255, 255, 255) },
	{ "BEIGE", C8(245, 245, 220, 255) },
	{ "BISQUE", C8(255, 228, 196, 255) },
	{ "BLACK", C8(0, 0, 0, 255) },
	{ "BLANCHED_ALMOND", C8(255, 235, 205, 255) },
	{ "BLUE", C8(0, 0, 255, 255) },
	{ "BLUE_VIOLET", C8(138, 43, 226, 255) },
	{ "BROWN", C8(165, 42, 42, 255) },
	{ "BURLYWOOD", C8(222, 184, 135, 255) },
	{ "CADET_BLUE", C8(95, 158, 160, 255) },
	{ "CHARTREUSE", C8(127, 255, 0, 255) },
	{ "CHOCOLATE", C8(210, 105, 30, 255) },
	{ "CORAL", C8(255, 127, 80, 255) },
	{ "CORNFLOWER_BLUE", C8(100, 149, 237, 255) },
	{ "CORNSILK", C8(255, 248, 220, 255) },
	{ "CRIMSON", C8(220, 20, 60, 255) },
	{ "CYAN", C8(0, 255, 255, 255) },
	{ "DARK_BLUE", C8(0, 0, 139, 255) },
	{ "DARK_CYAN", C8(0, 139, 139, 255) },
	{ "DARK_GOLDENROD", C8(184, 134, 11, 255) },
	{ "DARK_GRAY", C8(169, 169, 169, 255) },
	{ "DARK_GREEN", C8(0, 100, 0, 255) },
	{ "DARK_KHAKI", C8(189, 183, 107, 255) },
	{ "DARK_MAGENTA", C8(139, 0, 139, 255) },
	{ "DARK_OLIVE_GREEN", C8(85, 107, 47, 255) },
	{ "DARK_ORANGE", C8(255, 140, 0, 255) },
	{ "DARK_ORCHID", C8(153, 50, 204, 255) },
	{ "DARK_RED", C8(139, 0, 0, 255) },
	{ "DARK_SALMON", C8(233, 150, 122, 255) },
	{ "DARK_SEA_GREEN", C8(143, 188, 143, 255) },
	{ "DARK_SLATE_BLUE", C8(72, 61, 139, 255) },
	{ "DARK_SLATE_GRAY", C8(47, 79, 79, 255) },
	{ "DARK_TURQUOISE", C8(0, 206, 209, 255) },
	{ "DARK_VIOLET", C8(148, 0, 211, 255) },
	{ "DEEP_PINK", C8(255, 20, 147, 255) },
	{ "DEEP_SKY_BLUE", C8(0, 191, 255, 255) },
	{ "DIM_GRAY", C8(105, 105, 105, 255) },
	{ "DODGER_BLUE", C8(30, 144, 255, 255) },
	{ "FIREBRICK", C8(178, 34, 34, 255) },
	{ "FLORAL_WHITE", C8(255, 250, 240, 255) },
	{ "FOREST_GREEN", C8(34, 139, 34, 255) },
	{ "FUCHSIA", C8(255, 0, 255, 255) },
	{ "GAINSBORO", C8(220, 220, 220, 255) },
	{ "GHOST_WHITE", C8(248, 248, 255, 255) },
	{ "GOLD", C8(255, 215, 0, 255) },
	{ "GOLDENROD", C8(218, 165, 32, 255) },
	{ "GRAY", C8(190, 190, 190, 255) },
	{ "GREEN", C8(0, 255, 0, 255) },
	{ "GREEN_YELLOW", C8(173, 255, 47, 255) },
	{ "HONEYDEW", C8(240, 255, 240, 255) },
	{ "HOT_PINK", C8(255, 105, 180, 255) },
	{ "INDIAN_RED", C8(205, 92, 92, 255) },
	{ "INDIGO", C8(75, 0, 130, 255) },
	{ "IVORY", C8(255, 255, 240, 255) },
	{ "KHAKI", C8(240, 230, 140, 255) },
	{ "LAVENDER", C8(230, 230, 250, 255) },
	{ "LAVENDER_BLUSH", C8(255, 240, 245, 255) },
	{ "LAWN_GREEN", C8(124, 252, 0, 255) },
	{ "LEMON_CHIFFON", C8(255, 250, 205, 255) },
	{ "LIGHT_BLUE", C8(173, 216, 230, 255) },
	{ "LIGHT_CORAL", C8(240, 128, 128, 255) },
	{ "LIGHT_CYAN", C8(224, 255, 255, 255) },
	{ "LIGHT_GOLDENROD", C8(250, 250, 210, 255) },
	{ "LIGHT_GRAY", C8(211, 211, 211, 255) },
	{ "LIGHT_GREEN", C8(144, 238, 144, 255) },
	{ "LIGHT_PINK", C8(255, 182, 193, 255) },
	{ "LIGHT_SALMON", C8(255, 160, 122, 255) },
	{ "LIGHT_SEA_GREEN", C8(32, 178, 170, 255) },
	{ "LIGHT_SKY_BLUE", C8(135, 206, 250, 255) },
	{ "LIGHT_SLATE_GRAY", C8(119, 136, 153, 255) },
	{ "LIGHT_STEEL_BLUE", C8(176, 196, 222, 255) },
	{ "LIGHT_YELLOW", C8(255, 255, 224, 255) },
	{ "LIME", C8(0, 255, 0, 255) },
	{ "LIME_GREEN", C8(50, 205, 50, 255) },
	{ "LINEN", C8(250, 240, 230, 255) },
	{ "MAGENTA", C8(255, 0, 255, 255) },
	{ "MAROON", C8(176, 48, 96, 255) },
	{ "MEDIUM_AQUAMARINE", C8(102, 205, 170, 255) },
	{ "MEDIUM_BLUE", C8(0, 0, 205, 255) },
	{ "MEDIUM_ORCHID", C8(186, 85, 211, 255) },
	{ "MEDIUM_PURPLE", C8(147, 112, 219, 255) },
	{ "MEDIUM_SEA_GREEN", C8(60, 179, 113, 255) },
	{ "MEDIUM_SLATE_BLUE", C8(123, 104, 238, 255) },
	{ "MEDIUM_SPRING_GREEN", C8(0, 250, 154, 255) },
	{ "MEDIUM_TURQUOISE", C8(72, 209, 204, 255) },
	{ "MEDIUM_VIOLET_RED", C8(199, 21, 133, 255) },
	{ "MIDNIGHT_BLUE", C8(25, 25, 112, 255) },
	{ "MINT_CREAM", C8(245, 255, 250, 255) },
	{ "MISTY_ROSE", C8(255, 228, 225, 255) },
	{ "MOCCASIN", C8(255, 228, 181, 255) },
	{ "NAVAJO_WHITE", C8(255, 222, 173, 255) },
	{ "NAVY_BLUE", C8(0, 0, 128, 255) },
	{ "OLD_LACE", C8(253, 245, 230, 255) },
	{ "OLIVE", C8(128, 128, 0, 255) },
	{ "OLIVE_DRAB", C8(107, 142, 35, 255) },
	{ "ORANGE", C8(255, 165, 0, 255) },
	{ "ORANGE_RED", C8(255, 69, 0, 255) },
	{ "ORCHID", C8(218, 112, 214, 255) },
	{ "PALE_GOLDENROD", C8(238, 232, 170, 255) },
	{ "PALE_GREEN", C8(152, 251, 152, 255) },
	{ "PALE_TURQUOISE", C8(175, 238, 238, 255) },
	{ "PALE_VIOLET_RED", C8(219, 112, 147, 255) },
	{ "PAPAYA_WHIP", C8(255, 239, 213, 255) },
	{ "PEACH_PUFF", C8(255, 218, 185, 255) },
	{ "PERU", C8(205, 133, 63, 255) },
	{ "PINK", C8(255, 192, 203, 255) },
	{ "PLUM", C8(221, 160, 221, 255) },
	{ "POWDER_BLUE", C8(176, 224, 230, 255) },
	{ "PURPLE", C8(160, 32, 240, 255) },
	{ "REBECCA_PURPLE", C8(102, 51, 153, 255) },
	{ "RED", C8(255, 0, 0, 255) },
	{ "ROSY_BROWN", C8(188, 143, 143, 255) },
	{ "ROYAL_BLUE", C8(65, 105, 225, 255) },
	{ "SADDLE_BROWN", C8(139, 69, 19, 255) },
	{ "SALMON", C8(250, 128, 114, 255) },
	{ "SANDY_BROWN", C8(244, 164, 96, 255) },
	{ "SEA_GREEN", C8(46, 139, 87, 255) },
	{ "SEASHELL", C8(255, 245, 238, 255) },
	{ "SIENNA", C8(160, 82, 45, 255) },
	{ "SILVER", C8(192, 192, 192, 255) },
	{ "SKY_BLUE", C8(135, 206, 235, 255) },
	{ "SLATE_BLUE", C8(106, 90, 205, 255) },
	{ "SLATE_GRAY", C8(112, 128, 144, 255) },
	{ "SNOW", C8(255, 250, 250, 255) },
	{ "SPRING_GREEN", C8(0, 255, 127, 255) },
	{ "STEEL_BLUE", C8(70, 130, 180, 255) },
	{ "TAN", C8(210, 180, 140, 255) },
	{ "TEAL", C8(0, 128, 128, 255) },
	{ "THISTLE", C8(216, 191, 216, 255) },
	{ "TOMATO", C8(255, 99, 71, 255) },
	{ "TRANSPARENT", C8(255, 255, 255, 0) },
	{ "TURQUOISE", C8(64, 224, 208, 255) },
	{ "VIOLET", C8(238, 130, 238, 255) },
	{ "WEB_GRAY", C8(128, 128, 128, 255) },
	{ "WEB_GREEN", C8(0, 128, 0, 255) },
	{ "WEB_MAROON", C8(128, 0, 0, 255) },
	{ "WEB_PURPLE", C8(128, 0, 128, 255) },
	{ "WHEAT", C8(245, 222, 179, 255) },
	{ "WHITE", C8(255, 255, 255, 255) },
	{ "WHITE_SMOKE", C8(245, 245, 245, 255) },
	{ "YELLOW", C8(255, 255, 0, 255) },
	{ "YELLOW_GREEN", C8(154, 205, 50, 255) },
};

#undef C8

namespace {

// Built once on first use (thread-safe static initialisation), released at exit.
const HashMap<String, int> &color_name_index() {
	static const HashMap<String, int> index = [] {
		HashMap<String, int> map;
		for (int i = 0; i < ColorNames::COUNT; i++) {
			String key;
			for (const char *c = ColorNames::table[i].name; *c; c++) {
				if (*c != '_') {
					key += char32_t(*c);
				}
			}
			map.insert(key, i);
		}
		return map;
	}();
	return index;
}

} // namespace

int Color::named_color_index(const String &p_name) {
	// Spaces, dashes, underscores, apostrophes and dots are ignored.
	String normalized;
	for (int64_t i = 0; i < p_name.length(); i++) {
		const char32_t c = p_name[i];
		if (c != ' ' && c != '-' && c != '_' && c != '\'' && c != '.') {
			normalized += c;
		}
	}
	normalized = normalized.to_upper();
	const int *index = color_name_index().getptr(normalized);
	return index ? *index : -1;
}

Color Color::named(const String &p_name) {
	int idx = named_color_index(p_name);
	if (idx == -1) {
		ERR_FAIL_V_MSG(Color(), "Invalid color name: " + p_name + ".");
	}
	return ColorNames::table[idx].color;
}

Color Color::named(const String &p_name, const Color &p_default) {
	int idx = named_color_index(p_name);
	return idx == -1 ? p_default : ColorNames::table[idx].color;
}

Color Color::from_string(const String &p_string, const Color &p_default) {
	if (html_is_valid(p_string)) {
		return html(p_string);
	}
	return named(p_string, p_default);
}

int Color::get_named_color_count() {
	return ColorNames::COUNT;
}

String Color::get_named_color_name(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), String());
	return String(ColorNames::table[p_idx].name);
}

Color Color::get_named_color(int p_idx) {
	ERR_FAIL_INDEX_V(p_idx, get_named_color_count(), Color());
	return ColorNames::table[p_idx].color;
}
