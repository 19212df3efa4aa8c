#include "servers/text/text_server_extension.h"

bool TextServerExtension::has_feature(Feature) const {
	return false;
}
String TextServerExtension::get_name() const {
	return String();
}
int64_t TextServerExtension::get_features() const {
	return 0;
}
void TextServerExtension::free_rid(const RID &) {}
bool TextServerExtension::has(const RID &) {
	return false;
}
RID TextServerExtension::create_font() {
	return RID();
}
void TextServerExtension::font_set_fixed_size(const RID &, int64_t) {}
int64_t TextServerExtension::font_get_fixed_size(const RID &) const {
	return 0;
}
TextServer::FixedSizeScaleMode TextServerExtension::font_get_fixed_size_scale_mode(const RID &) const {
	return FIXED_SIZE_SCALE_DISABLE;
}
TypedArray<Vector2i> TextServerExtension::font_get_size_cache_list(const RID &) const {
	return TypedArray<Vector2i>();
}
double TextServerExtension::font_get_ascent(const RID &, int64_t) const {
	return 0.0;
}
Vector2 TextServerExtension::font_get_glyph_advance(const RID &, int64_t, int64_t) const {
	return Vector2();
}
Rect2 TextServerExtension::font_get_glyph_uv_rect(const RID &, const Vector2i &, int64_t) const {
	return Rect2();
}
bool TextServerExtension::font_has_char(const RID &, int64_t) const {
	return false;
}
String TextServerExtension::font_get_supported_chars(const RID &) const {
	return String();
}
double TextServerExtension::font_get_global_oversampling() const {
	return 1.0;
}
void TextServerExtension::font_set_global_oversampling(double) {}
RID TextServerExtension::create_shaped_text(Direction, Orientation) {
	return RID();
}
void TextServerExtension::shaped_text_clear(const RID &) {}
String TextServerExtension::shaped_get_text(const RID &) const {
	return String();
}
bool TextServerExtension::shaped_text_shape(const RID &) {
	return false;
}
bool TextServerExtension::shaped_text_is_ready(const RID &) const {
	return false;
}
const Glyph *TextServerExtension::shaped_text_get_glyphs(const RID &) const {
	return nullptr;
}
int64_t TextServerExtension::shaped_text_get_glyph_count(const RID &) const {
	return 0;
}
Vector2i TextServerExtension::shaped_text_get_range(const RID &) const {
	return Vector2i();
}
int64_t TextServerExtension::shaped_text_get_trim_pos(const RID &) const {
	return -1;
}
int64_t TextServerExtension::shaped_text_get_ellipsis_pos(const RID &) const {
	return -1;
}
const Glyph *TextServerExtension::shaped_text_get_ellipsis_glyphs(const RID &) const {
	return nullptr;
}
int64_t TextServerExtension::shaped_text_get_ellipsis_glyph_count(const RID &) const {
	return -1;
}
Vector2 TextServerExtension::shaped_text_get_size(const RID &) const {
	return Vector2();
}
double TextServerExtension::shaped_text_get_width(const RID &) const {
	return 0.0;
}
