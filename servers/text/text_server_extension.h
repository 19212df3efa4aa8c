#pragma once

// The text server base that scripts and native extensions implement. Until
// an implementation supplies an operation, it answers that operation's
// default: empty values, no feature, and no trim or ellipsis (-1).

#include "core/os/mutex.h"
#include "servers/text/text_server.h"

class TextServerExtension : public TextServer {
	VNCLASS(TextServerExtension, TextServer);

	Mutex mutex;

public:
	bool has_feature(Feature p_feature) const override;
	String get_name() const override;
	int64_t get_features() const override;
	void free_rid(const RID &p_rid) override;
	bool has(const RID &p_rid) override;
	RID create_font() override;
	void font_set_fixed_size(const RID &p_font_rid, int64_t p_fixed_size) override;
	int64_t font_get_fixed_size(const RID &p_font_rid) const override;
	FixedSizeScaleMode font_get_fixed_size_scale_mode(const RID &p_font_rid) const override;
	TypedArray<Vector2i> font_get_size_cache_list(const RID &p_font_rid) const override;
	double font_get_ascent(const RID &p_font_rid, int64_t p_size) const override;
	Vector2 font_get_glyph_advance(const RID &p_font_rid, int64_t p_size, int64_t p_glyph) const override;
	Rect2 font_get_glyph_uv_rect(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) const override;
	bool font_has_char(const RID &p_font_rid, int64_t p_char) const override;
	String font_get_supported_chars(const RID &p_font_rid) const override;
	double font_get_global_oversampling() const override;
	void font_set_global_oversampling(double p_oversampling) override;
	RID create_shaped_text(Direction p_direction = DIRECTION_AUTO, Orientation p_orientation = ORIENTATION_HORIZONTAL) override;
	void shaped_text_clear(const RID &p_shaped) override;
	String shaped_get_text(const RID &p_shaped) const override;
	bool shaped_text_shape(const RID &p_shaped) override;
	bool shaped_text_is_ready(const RID &p_shaped) const override;
	const Glyph *shaped_text_get_glyphs(const RID &p_shaped) const override;
	int64_t shaped_text_get_glyph_count(const RID &p_shaped) const override;
	Vector2i shaped_text_get_range(const RID &p_shaped) const override;
	int64_t shaped_text_get_trim_pos(const RID &p_shaped) const override;
	int64_t shaped_text_get_ellipsis_pos(const RID &p_shaped) const override;
	const Glyph *shaped_text_get_ellipsis_glyphs(const RID &p_shaped) const override;
	int64_t shaped_text_get_ellipsis_glyph_count(const RID &p_shaped) const override;
	Vector2 shaped_text_get_size(const RID &p_shaped) const override;
	double shaped_text_get_width(const RID &p_shaped) const override;
};
