#pragma once

// The text server interface (fonts and shaped text), the glyph and caret
// records it exchanges with native extensions, and the manager of the text
// servers the engine may use. The operations come from one table
// (scripts/gen_text_server.py); the bodies the base carries are the
// breakers, carets, drawing and string services every server shares.

#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/transform_2d.h"
#include "core/math/vector2i.h"
#include "core/math/vector3i.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/bit_field.h"
#include "core/variant/typed_array.h"

class Image;

// Where an inline object meets the text line: the low two bits pick the
// line of the object, the next two the line of the text.
enum InlineAlignment {
	INLINE_ALIGNMENT_TOP_TO = 0b0000,
	INLINE_ALIGNMENT_CENTER_TO = 0b0001,
	INLINE_ALIGNMENT_BASELINE_TO = 0b0011,
	INLINE_ALIGNMENT_BOTTOM_TO = 0b0010,
	INLINE_ALIGNMENT_TO_TOP = 0b0000,
	INLINE_ALIGNMENT_TO_CENTER = 0b0100,
	INLINE_ALIGNMENT_TO_BASELINE = 0b1000,
	INLINE_ALIGNMENT_TO_BOTTOM = 0b1100,
	INLINE_ALIGNMENT_TOP = INLINE_ALIGNMENT_TOP_TO | INLINE_ALIGNMENT_TO_TOP,
	INLINE_ALIGNMENT_CENTER = INLINE_ALIGNMENT_CENTER_TO | INLINE_ALIGNMENT_TO_CENTER,
	INLINE_ALIGNMENT_BOTTOM = INLINE_ALIGNMENT_BOTTOM_TO | INLINE_ALIGNMENT_TO_BOTTOM,
	INLINE_ALIGNMENT_IMAGE_MASK = 0b0011,
	INLINE_ALIGNMENT_TEXT_MASK = 0b1100,
};

// One positioned glyph of shaped text. Native extensions produce the same
// layout: 24 bytes of offsets, counts and metrics, the 8-byte font RID,
// then size, index and span with 4 bytes of tail padding.
struct Glyph {
	int start = -1;     // text offset of the grapheme's first character
	int end = -1;       // one past its last character
	uint8_t count = 0;  // glyphs in the grapheme, set on its first glyph only
	uint8_t repeat = 1; // laid out this many times in a row
	uint16_t flags = 0; // GraphemeFlag bits, on the first glyph
	float x_off = 0.f;  // pixels
	float y_off = 0.f;
	float advance = 0.f; // pixels, per repetition
	RID font_rid;
	int font_size = 0;
	int32_t index = 0;        // glyph index, or the character a font lacks
	int32_t source_span = -1; // span that produced the glyph
};
static_assert(sizeof(Glyph) == 48, "extensions share the glyph layout");

class TextServer : public RefCounted {
	VNCLASS(TextServer, RefCounted);

public:
#include "servers/text/text_server_enums.gen.inc"

	struct CaretInfo {
		Rect2 leading_caret;
		Rect2 trailing_caret;
		Direction leading_direction = DIRECTION_AUTO;
		Direction trailing_direction = DIRECTION_AUTO;
	};

private:
	HashMap<char32_t, char32_t> diacritics_map;
	void _init_diacritics_map();
	static void _draw_hex_digit(const RID &p_canvas, int p_unit, const Vector2 &p_pos, int p_digit, const Color &p_color);

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();
	static void _bind_methods_fonts();
	static void _bind_methods_shaped();
	static void _bind_constants();

	// Older signatures scripts may still call.
	void _font_draw_glyph_bind_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const;
	void _font_draw_glyph_outline_bind_compat(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const;
	void _shaped_text_draw_bind_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color) const;
	void _shaped_text_draw_outline_bind_compat(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color) const;
	PackedInt32Array _shaped_text_get_word_breaks_bind_compat(const RID &p_shaped, BitField<GraphemeFlag> p_grapheme_flags) const;

	// Script forms of the record-returning operations.
	TypedArray<Dictionary> _shaped_text_get_glyphs_wrapper(const RID &p_shaped) const;
	TypedArray<Dictionary> _shaped_text_sort_logical_wrapper(const RID &p_shaped);
	TypedArray<Dictionary> _shaped_text_get_ellipsis_glyphs_wrapper(const RID &p_shaped) const;
	Dictionary _shaped_text_get_carets_wrapper(const RID &p_shaped, int64_t p_position) const;

public:
#include "servers/text/text_server_ops.gen.inc"

	bool shaped_text_has_visible_chars(const RID &p_shaped) const;
	TypedArray<Vector3i> parse_structured_text(StructuredTextParser p_parser_type, const Array &p_args, const String &p_text) const;

	// The rendering server has no rectangle command yet: hex code boxes go
	// through this hook, which draws nothing until one is installed.
	typedef void (*CanvasItemAddRect)(const RID &p_canvas_item, const Rect2 &p_rect, const Color &p_color);
	static void set_canvas_item_add_rect_hook(CanvasItemAddRect p_hook);

	static Dictionary glyph_to_dictionary(const Glyph &p_glyph);
	static Dictionary caret_to_dictionary(const CaretInfo &p_caret);

	TextServer();
	~TextServer() override;
};

// Holds the text servers start-up and modules add, and the primary one.
class TextServerManager : public Object {
	VNCLASS(TextServerManager, Object);

	static TextServerManager *singleton;

	Ref<TextServer> primary_interface;
	Vector<Ref<TextServer>> interfaces;

protected:
	static void _bind_methods();

public:
	static TextServerManager *get_singleton() { return singleton; }

	void add_interface(const Ref<TextServer> &p_interface);
	int get_interface_count() const;
	void remove_interface(const Ref<TextServer> &p_interface);
	Ref<TextServer> get_interface(int p_index) const;
	TypedArray<Dictionary> get_interfaces() const;
	Ref<TextServer> find_interface(const String &p_name) const;
	void set_primary_interface(const Ref<TextServer> &p_primary_interface);
	Ref<TextServer> get_primary_interface() const;

	TextServerManager();
	~TextServerManager() override;
};
