#include "servers/text/text_server.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/templates/singleton_slot.h"

// --- TextServer as an object.

TextServer::TextServer() {
	// The first server of the process defines the text settings; later ones
	// keep whatever values exist.
	if (ProjectSettings::get_singleton() != nullptr) {
		// The usage bit that marks a setting as needing a restart (2048); the
		// core usage enum does not name it yet.
		const uint32_t restart_usage = PROPERTY_USAGE_DEFAULT | (1u << 11);
		define_setting(PropertyInfo(Variant::INT, "gui/theme/default_font_antialiasing", PROPERTY_HINT_ENUM, "None,Grayscale,LCD Subpixel", restart_usage), 1, true);
		define_setting(PropertyInfo(Variant::INT, "gui/theme/default_font_hinting", PROPERTY_HINT_ENUM, "None,Light,Normal", restart_usage), 1, true);
		define_setting(PropertyInfo(Variant::INT, "gui/theme/default_font_subpixel_positioning", PROPERTY_HINT_ENUM, "Disabled,Auto,One Half of a Pixel,One Quarter of a Pixel", restart_usage), 1, true);
		define_setting("gui/theme/default_font_multichannel_signed_distance_field", false, true);
		define_setting("gui/theme/default_font_generate_mipmaps", false, true);
		define_setting(PropertyInfo(Variant::INT, "gui/theme/lcd_subpixel_layout", PROPERTY_HINT_ENUM, "Disabled,Horizontal RGB,Horizontal BGR,Vertical RGB,Vertical BGR"), 1);
		define_setting("internationalization/locale/include_text_server_data", false, false, false, true);
		define_setting(PropertyInfo(Variant::INT, "internationalization/locale/line_breaking_strictness", PROPERTY_HINT_ENUM, "Auto,Loose,Normal,Strict"), 0, false, false, true);
	}
	_init_diacritics_map();
}

TextServer::~TextServer() {}

void TextServer::_bind_methods() {
	_bind_methods_fonts();
	_bind_methods_shaped();
	_bind_constants();
	_bind_compatibility_methods();
}

void TextServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("font_draw_glyph", "font_rid", "canvas", "size", "pos", "index", "color"), &TextServer::_font_draw_glyph_bind_compat, Color(1, 1, 1));
	ClassDB::bind_compatibility_method(D_METHOD("font_draw_glyph_outline", "font_rid", "canvas", "size", "outline_size", "pos", "index", "color"), &TextServer::_font_draw_glyph_outline_bind_compat, Color(1, 1, 1));
	ClassDB::bind_compatibility_method(D_METHOD("shaped_text_draw", "shaped", "canvas", "pos", "clip_l", "clip_r", "color"), &TextServer::_shaped_text_draw_bind_compat, -1, -1, Color(1, 1, 1));
	ClassDB::bind_compatibility_method(D_METHOD("shaped_text_draw_outline", "shaped", "canvas", "pos", "clip_l", "clip_r", "outline_size", "color"), &TextServer::_shaped_text_draw_outline_bind_compat, -1, -1, 1, Color(1, 1, 1));
	ClassDB::bind_compatibility_method(D_METHOD("shaped_text_get_word_breaks", "shaped", "grapheme_flags"), &TextServer::_shaped_text_get_word_breaks_bind_compat, int64_t(GRAPHEME_IS_SPACE | GRAPHEME_IS_PUNCTUATION));
}

void TextServer::_font_draw_glyph_bind_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	font_draw_glyph(p_font_rid, p_canvas, p_size, p_pos, p_index, p_color, 0.0);
}

void TextServer::_font_draw_glyph_outline_bind_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	font_draw_glyph_outline(p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color, 0.0);
}

void TextServer::_shaped_text_draw_bind_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color) const {
	shaped_text_draw(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, 0.0);
}

void TextServer::_shaped_text_draw_outline_bind_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color) const {
	shaped_text_draw_outline(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, 0.0);
}

PackedInt32Array TextServer::_shaped_text_get_word_breaks_bind_compat(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags) const {
	return shaped_text_get_word_breaks(p_shaped, p_grapheme_flags, 0);
}

// --- Trivial bodies of the base.

bool TextServer::is_locale_using_support_data(const String &) const {
	return false;
}

Dictionary TextServer::font_get_ot_name_strings(const RID &) const {
	return Dictionary();
}

void TextServer::font_clear_system_fallback_cache() {}

double TextServer::font_get_global_oversampling() const {
	return 1.0;
}

void TextServer::font_set_global_oversampling(double) {}
void TextServer::reference_oversampling_level(double) {}
void TextServer::unreference_oversampling_level(double) {}

int64_t TextServer::is_confusable(const String &, const PackedStringArray &) const {
	return -1;
}

bool TextServer::spoof_check(const String &) const {
	return false;
}

void TextServer::cleanup() {}

// --- Script forms of the record results.

Dictionary TextServer::glyph_to_dictionary(const Glyph &p_glyph) {
	Dictionary glyph;
	glyph["start"] = p_glyph.start;
	glyph["end"] = p_glyph.end;
	glyph["repeat"] = p_glyph.repeat;
	glyph["count"] = p_glyph.count;
	glyph["flags"] = p_glyph.flags;
	glyph["offset"] = Vector2(p_glyph.x_off, p_glyph.y_off);
	glyph["advance"] = p_glyph.advance;
	glyph["font_rid"] = p_glyph.font_rid;
	glyph["font_size"] = p_glyph.font_size;
	glyph["index"] = p_glyph.index;
	return glyph;
}

Dictionary TextServer::caret_to_dictionary(const CaretInfo &p_caret) {
	Dictionary caret;
	caret["leading_rect"] = p_caret.leading_caret;
	caret["leading_direction"] = p_caret.leading_direction;
	caret["trailing_rect"] = p_caret.trailing_caret;
	caret["trailing_direction"] = p_caret.trailing_direction;
	return caret;
}

static TypedArray<Dictionary> glyphs_to_array(const Glyph *p_glyphs, int64_t p_count) {
	TypedArray<Dictionary> result;
	// A server may answer a count without an array; nothing is read then.
	if (p_glyphs == nullptr) {
		return result;
	}
	for (int64_t i = 0; i < p_count; i++) {
		result.push_back(TextServer::glyph_to_dictionary(p_glyphs[i]));
	}
	return result;
}

TypedArray<Dictionary> TextServer::_shaped_text_get_glyphs_wrapper(const RID &p_shaped) const {
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	return glyphs_to_array(glyphs, shaped_text_get_glyph_count(p_shaped));
}

TypedArray<Dictionary> TextServer::_shaped_text_sort_logical_wrapper(const RID &p_shaped) {
	const Glyph *glyphs = shaped_text_sort_logical(p_shaped);
	return glyphs_to_array(glyphs, shaped_text_get_glyph_count(p_shaped));
}

TypedArray<Dictionary> TextServer::_shaped_text_get_ellipsis_glyphs_wrapper(const RID &p_shaped) const {
	const Glyph *glyphs = shaped_text_get_ellipsis_glyphs(p_shaped);
	return glyphs_to_array(glyphs, shaped_text_get_ellipsis_glyph_count(p_shaped));
}

Dictionary TextServer::_shaped_text_get_carets_wrapper(const RID &p_shaped, int64_t p_position) const {
	return caret_to_dictionary(shaped_text_get_carets(p_shaped, p_position));
}

bool TextServer::shaped_text_has_visible_chars(const RID &p_shaped) const {
	const int64_t count = shaped_text_get_glyph_count(p_shaped);
	if (count <= 0) {
		return false;
	}
	const Glyph *glyphs = shaped_text_get_glyphs(p_shaped);
	if (glyphs == nullptr) {
		return false;
	}
	for (int64_t i = 0; i < count; i++) {
		if (glyphs[i].index != 0 && (glyphs[i].flags & GRAPHEME_IS_VIRTUAL) != GRAPHEME_IS_VIRTUAL) {
			return true;
		}
	}
	return false;
}

// --- TextServerManager.

TextServerManager *TextServerManager::singleton = nullptr;

void TextServerManager::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::bind_method(D_METHOD("add_interface"), &TextServerManager::add_interface);
	ClassDB::bind_method(D_METHOD("get_interface_count"), &TextServerManager::get_interface_count);
	ClassDB::bind_method(D_METHOD("remove_interface"), &TextServerManager::remove_interface);
	ClassDB::bind_method(D_METHOD("get_interface"), &TextServerManager::get_interface);
	ClassDB::bind_method(D_METHOD("get_interfaces"), &TextServerManager::get_interfaces);
	ClassDB::bind_method(D_METHOD("find_interface"), &TextServerManager::find_interface);
	ClassDB::bind_method(D_METHOD("set_primary_interface"), &TextServerManager::set_primary_interface);
	ClassDB::bind_method(D_METHOD("get_primary_interface"), &TextServerManager::get_primary_interface);
	ClassDB::add_signal(self, MethodInfo("interface_added", PropertyInfo(Variant::STRING_NAME, "interface_name")));
	ClassDB::add_signal(self, MethodInfo("interface_removed", PropertyInfo(Variant::STRING_NAME, "interface_name")));
}

static bool text_server_verbose() {
	return OS::get_singleton() != nullptr && OS::get_singleton()->is_stdout_verbose();
}

void TextServerManager::add_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	for (const Ref<TextServer> &existing : interfaces) {
		if (existing == p_interface) {
			ERR_PRINT("TextServer: Interface was already added.");
			return;
		}
	}
	interfaces.push_back(p_interface);
	if (text_server_verbose()) {
		print_line("TextServer: Added interface \"" + p_interface->get_name() + "\"");
	}
	static const StringName interface_added("interface_added", true);
	emit_signal(interface_added, p_interface->get_name());
}

int TextServerManager::get_interface_count() const {
	return interfaces.size();
}

void TextServerManager::remove_interface(const Ref<TextServer> &p_interface) {
	ERR_FAIL_COND(p_interface.is_null());
	ERR_FAIL_COND_MSG(p_interface == primary_interface, "TextServer: Can't remove primary interface.");
	int idx = -1;
	for (int i = 0; i < interfaces.size(); i++) {
		if (interfaces[i] == p_interface) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_MSG(idx == -1, "Interface not found.");
	if (text_server_verbose()) {
		print_line("TextServer: Removed interface \"" + p_interface->get_name() + "\"");
	}
	static const StringName interface_removed("interface_removed", true);
	emit_signal(interface_removed, p_interface->get_name());
	interfaces.remove_at(idx);
}

Ref<TextServer> TextServerManager::get_interface(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, interfaces.size(), Ref<TextServer>());
	return interfaces[p_index];
}

TypedArray<Dictionary> TextServerManager::get_interfaces() const {
	TypedArray<Dictionary> result;
	for (int i = 0; i < interfaces.size(); i++) {
		Dictionary entry;
		entry["id"] = i;
		entry["name"] = interfaces[i]->get_name();
		result.push_back(entry);
	}
	return result;
}

Ref<TextServer> TextServerManager::find_interface(const String &p_name) const {
	int idx = -1;
	for (int i = 0; i < interfaces.size(); i++) {
		if (interfaces[i]->get_name() == p_name) {
			idx = i;
			break;
		}
	}
	ERR_FAIL_COND_V_MSG(idx == -1, nullptr, "Interface not found.");
	return interfaces[idx];
}

void TextServerManager::set_primary_interface(const Ref<TextServer> &p_primary_interface) {
	if (p_primary_interface.is_null()) {
		if (text_server_verbose()) {
			print_line("TextServer: Clearing primary interface");
		}
		primary_interface.unref();
		return;
	}
	if (primary_interface != p_primary_interface) {
		primary_interface = p_primary_interface;
	}
	if (text_server_verbose()) {
		print_line("TextServer: Primary interface set to: \"" + primary_interface->get_name() + "\".");
	}
	MainLoop *main_loop = OS::get_singleton() != nullptr ? OS::get_singleton()->get_main_loop() : nullptr;
	if (main_loop != nullptr) {
		main_loop->notification(MainLoop::NOTIFICATION_TEXT_SERVER_CHANGED);
	}
}

Ref<TextServer> TextServerManager::get_primary_interface() const {
	return primary_interface;
}

TextServerManager::TextServerManager() {
	// Start-up's manager stays the engine's: one made later through the class
	// database neither replaces it nor clears it.
	singleton_claim(singleton, this);
}

TextServerManager::~TextServerManager() {
	primary_interface.unref();
	interfaces.clear();
	singleton_clear(singleton, this);
}
