#pragma once

// The text server interface (fonts and shaped text), the glyph and caret
// records it exchanges with native extensions, and the manager of the text
// servers the engine may use. The interface grows with the text servers.

#include "core/math/rect2.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/typed_array.h"

struct Glyph {
	int start = -1; // text offset of the first character
	int end = -1;
	uint8_t count = 0; // glyphs in the grapheme, set on its first glyph
	uint8_t repeat = 1;
	uint16_t flags = 0;
	float x_off = 0.f;
	float y_off = 0.f;
	float advance = 0.f;
	RID font_rid;
	int font_size = 0;
	int32_t index = 0;
};

class TextServer : public RefCounted {
	VNCLASS(TextServer, RefCounted);

public:
	enum Direction {
		DIRECTION_AUTO,
		DIRECTION_LTR,
		DIRECTION_RTL,
		DIRECTION_INHERITED,
	};

	enum Orientation {
		ORIENTATION_HORIZONTAL,
		ORIENTATION_VERTICAL,
	};

	enum FixedSizeScaleMode {
		FIXED_SIZE_SCALE_DISABLE,
		FIXED_SIZE_SCALE_INTEGER_ONLY,
		FIXED_SIZE_SCALE_ENABLED,
	};

	enum Feature {
		FEATURE_SIMPLE_LAYOUT = 1 << 0,
		FEATURE_BIDI_LAYOUT = 1 << 1,
		FEATURE_VERTICAL_LAYOUT = 1 << 2,
		FEATURE_SHAPING = 1 << 3,
		FEATURE_KASHIDA_JUSTIFICATION = 1 << 4,
		FEATURE_BREAK_ITERATORS = 1 << 5,
		FEATURE_FONT_BITMAP = 1 << 6,
		FEATURE_FONT_DYNAMIC = 1 << 7,
		FEATURE_FONT_MSDF = 1 << 8,
		FEATURE_FONT_SYSTEM = 1 << 9,
		FEATURE_FONT_VARIABLE = 1 << 10,
		FEATURE_CONTEXT_SENSITIVE_CASE_CONVERSION = 1 << 11,
		FEATURE_USE_SUPPORT_DATA = 1 << 12,
		FEATURE_UNICODE_IDENTIFIERS = 1 << 13,
		FEATURE_UNICODE_SECURITY = 1 << 14,
	};

	struct CaretInfo {
		Rect2 leading_caret;
		Rect2 trailing_caret;
		Direction leading_direction = DIRECTION_AUTO;
		Direction trailing_direction = DIRECTION_AUTO;
	};

	virtual bool has_feature(Feature p_feature) const = 0;
	virtual String get_name() const = 0;
	virtual int64_t get_features() const = 0;

	virtual void free_rid(const RID &p_rid) = 0;
	virtual bool has(const RID &p_rid) = 0;

	virtual RID create_font() = 0;
	virtual void font_set_fixed_size(const RID &p_font_rid, int64_t p_fixed_size) = 0;
	virtual int64_t font_get_fixed_size(const RID &p_font_rid) const = 0;
	virtual FixedSizeScaleMode font_get_fixed_size_scale_mode(const RID &p_font_rid) const = 0;
	virtual TypedArray<Vector2i> font_get_size_cache_list(const RID &p_font_rid) const = 0;
	virtual double font_get_ascent(const RID &p_font_rid, int64_t p_size) const = 0;
	virtual Vector2 font_get_glyph_advance(const RID &p_font_rid, int64_t p_size, int64_t p_glyph) const = 0;
	virtual Rect2 font_get_glyph_uv_rect(const RID &p_font_rid, const Vector2i &p_size, int64_t p_glyph) const = 0;
	virtual bool font_has_char(const RID &p_font_rid, int64_t p_char) const = 0;
	virtual String font_get_supported_chars(const RID &p_font_rid) const = 0;
	virtual double font_get_global_oversampling() const = 0;
	virtual void font_set_global_oversampling(double p_oversampling) = 0;

	virtual RID create_shaped_text(Direction p_direction = DIRECTION_AUTO, Orientation p_orientation = ORIENTATION_HORIZONTAL) = 0;
	virtual void shaped_text_clear(const RID &p_shaped) = 0;
	virtual String shaped_get_text(const RID &p_shaped) const = 0;
	virtual bool shaped_text_shape(const RID &p_shaped) = 0;
	virtual bool shaped_text_is_ready(const RID &p_shaped) const = 0;
	virtual const Glyph *shaped_text_get_glyphs(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_glyph_count(const RID &p_shaped) const = 0;
	virtual Vector2i shaped_text_get_range(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_trim_pos(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_ellipsis_pos(const RID &p_shaped) const = 0;
	virtual const Glyph *shaped_text_get_ellipsis_glyphs(const RID &p_shaped) const = 0;
	virtual int64_t shaped_text_get_ellipsis_glyph_count(const RID &p_shaped) const = 0;
	virtual Vector2 shaped_text_get_size(const RID &p_shaped) const = 0;
	virtual double shaped_text_get_width(const RID &p_shaped) const = 0;
};

// Holds the text servers start-up and modules add, and the primary one.
class TextServerManager : public Object {
	VNCLASS(TextServerManager, Object);

	static TextServerManager *singleton;

	Ref<TextServer> primary_interface;
	Vector<Ref<TextServer>> interfaces;

public:
	static TextServerManager *get_singleton() { return singleton; }

	void add_interface(const Ref<TextServer> &p_interface);
	int get_interface_count() const { return interfaces.size(); }
	Ref<TextServer> get_interface(int p_index) const;
	Ref<TextServer> find_interface(const String &p_name) const;
	void set_primary_interface(const Ref<TextServer> &p_primary_interface);
	Ref<TextServer> get_primary_interface() const { return primary_interface; }

	TextServerManager();
	~TextServerManager() override;
};
