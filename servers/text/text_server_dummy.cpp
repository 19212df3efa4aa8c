#include "servers/text/text_server_dummy.h"

bool TextServerDummy::has_feature(Feature) const {
	return false;
}
String TextServerDummy::get_name() const {
	return "Dummy";
}
int64_t TextServerDummy::get_features() const {
	return 0;
}
void TextServerDummy::free_rid(const RID &) {}
bool TextServerDummy::has(const RID &) {
	return false;
}
RID TextServerDummy::create_font() {
	return RID();
}
void TextServerDummy::font_set_fixed_size(const RID &, int64_t) {}
int64_t TextServerDummy::font_get_fixed_size(const RID &) const {
	return 0;
}
TextServer::FixedSizeScaleMode TextServerDummy::font_get_fixed_size_scale_mode(const RID &) const {
	return FIXED_SIZE_SCALE_DISABLE;
}
TypedArray<Vector2i> TextServerDummy::font_get_size_cache_list(const RID &) const {
	return TypedArray<Vector2i>();
}
double TextServerDummy::font_get_ascent(const RID &, int64_t) const {
	return 0.0;
}
Vector2 TextServerDummy::font_get_glyph_advance(const RID &, int64_t, int64_t) const {
	return Vector2();
}
Rect2 TextServerDummy::font_get_glyph_uv_rect(const RID &, const Vector2i &, int64_t) const {
	return Rect2();
}
bool TextServerDummy::font_has_char(const RID &, int64_t) const {
	return false;
}
String TextServerDummy::font_get_supported_chars(const RID &) const {
	return String();
}
RID TextServerDummy::create_shaped_text(Direction, Orientation) {
	return RID();
}
void TextServerDummy::shaped_text_clear(const RID &) {}
String TextServerDummy::shaped_get_text(const RID &) const {
	return String();
}
bool TextServerDummy::shaped_text_shape(const RID &) {
	return false;
}
bool TextServerDummy::shaped_text_is_ready(const RID &) const {
	return false;
}
const Glyph *TextServerDummy::shaped_text_get_glyphs(const RID &) const {
	return nullptr;
}
int64_t TextServerDummy::shaped_text_get_glyph_count(const RID &) const {
	return 0;
}
Vector2i TextServerDummy::shaped_text_get_range(const RID &) const {
	return Vector2i();
}
int64_t TextServerDummy::shaped_text_get_trim_pos(const RID &) const {
	return -1;
}
int64_t TextServerDummy::shaped_text_get_ellipsis_pos(const RID &) const {
	return -1;
}
const Glyph *TextServerDummy::shaped_text_get_ellipsis_glyphs(const RID &) const {
	return nullptr;
}
int64_t TextServerDummy::shaped_text_get_ellipsis_glyph_count(const RID &) const {
	return -1;
}
Vector2 TextServerDummy::shaped_text_get_size(const RID &) const {
	return Vector2();
}
double TextServerDummy::shaped_text_get_width(const RID &) const {
	return 0.0;
}
