#include "servers/text/text_server_extension.h"

#include "core/object/class_db.h"

// The draw hooks also exist with the argument lists they had before
// oversampling was added. Only a native extension answers those; scripts
// always get the current list.
namespace {

typedef VirtualHook<void(RID, RID, int64_t, Vector2, int64_t, Color)> GlyphDrawCompat;
typedef VirtualHook<void(RID, RID, int64_t, int64_t, Vector2, int64_t, Color)> GlyphOutlineCompat;
typedef VirtualHook<void(RID, RID, Vector2, double, double, Color)> ShapedDrawCompat;
typedef VirtualHook<void(RID, RID, Vector2, double, double, int64_t, Color)> ShapedOutlineCompat;

template <typename Hook>
MethodInfo compat_info(const StringName &p_name) {
	return Hook::method_info(p_name, true, false);
}

template <typename... A, size_t... I>
void invoke_compat(const Object *p_object, const StringName &p_name, uintptr_t p_hook, std::index_sequence<I...>, const A &...p_args) {
	std::tuple<typename VirtualArgOf<A>::ArgSlot...> slots;
	(VirtualArgOf<A>::to_slot(&std::get<I>(slots), p_args), ...);
	const void *argptrs[sizeof...(A) + 1] = {&std::get<I>(slots)..., nullptr};
	const ObjectExtension *extension = p_object->get_extension();
	if (extension->call_virtual_with_data) {
		extension->call_virtual_with_data(p_object->get_extension_instance(), &p_name, reinterpret_cast<void *>(p_hook), argptrs, nullptr);
	} else {
		reinterpret_cast<ObjectExtension::VirtualCall>(p_hook)(p_object->get_extension_instance(), argptrs, nullptr);
	}
}

// Resolves the earlier-signature slot (once per object) and calls the
// extension's hook; false when the object has no such hook.
template <typename Hook, typename... A>
bool call_compat(const Object *p_object, const StringName &p_name, VirtualCacheEntry &r_cache, const A &...p_args) {
	if (p_object->get_extension() == nullptr) {
		return false;
	}
	uintptr_t cached = r_cache.get();
	if (cached == VirtualCacheEntry::UNRESOLVED) {
		p_object->lookup_extension_virtual(compat_info<Hook>(p_name).get_compatibility_hash(), cached, p_name, true);
		r_cache.set(cached);
	}
	if (cached == VirtualCacheEntry::NONE) {
		return false;
	}
	invoke_compat(p_object, p_name, cached, std::index_sequence_for<A...>{}, p_args...);
	return true;
}

} // namespace

void TextServerExtension::_bind_methods() {
	const StringName self = get_class_static();
	ClassDB::add_virtual_compatibility_method(self, compat_info<GlyphDrawCompat>("_font_draw_glyph"));
	ClassDB::add_virtual_compatibility_method(self, compat_info<GlyphOutlineCompat>("_font_draw_glyph_outline"));
	ClassDB::add_virtual_compatibility_method(self, compat_info<ShapedDrawCompat>("_shaped_text_draw"));
	ClassDB::add_virtual_compatibility_method(self, compat_info<ShapedOutlineCompat>("_shaped_text_draw_outline"));
}

TextServerExtension::TextServerExtension() {}

TextServerExtension::~TextServerExtension() {}

double TextServerExtension::font_get_global_oversampling() const {
	return 1.0;
}

void TextServerExtension::font_set_global_oversampling(double) {}

void TextServerExtension::font_draw_glyph(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const {
	_vnvirtual__font_draw_glyph_call(p_font_rid, p_canvas, p_size, p_pos, p_index, p_color, p_oversampling);
	static const StringName hook("_font_draw_glyph", true);
	call_compat<GlyphDrawCompat>(this, hook, _vnvirtual__font_draw_glyph_compat, p_font_rid, p_canvas, p_size, p_pos, p_index, p_color);
}

void TextServerExtension::font_draw_glyph_outline(const RID &p_font_rid, const RID &p_canvas, int64_t p_size, int64_t p_outline_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color, float p_oversampling) const {
	_vnvirtual__font_draw_glyph_outline_call(p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color, p_oversampling);
	static const StringName hook("_font_draw_glyph_outline", true);
	call_compat<GlyphOutlineCompat>(this, hook, _vnvirtual__font_draw_glyph_outline_compat, p_font_rid, p_canvas, p_size, p_outline_size, p_pos, p_index, p_color);
}

void TextServerExtension::shaped_text_draw(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, const Color &p_color, float p_oversampling) const {
	if (_vnvirtual__shaped_text_draw_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, p_oversampling)) {
		return;
	}
	static const StringName hook("_shaped_text_draw", true);
	if (call_compat<ShapedDrawCompat>(this, hook, _vnvirtual__shaped_text_draw_compat, p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color)) {
		return;
	}
	TextServer::shaped_text_draw(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_color, p_oversampling);
}

void TextServerExtension::shaped_text_draw_outline(const RID &p_shaped, const RID &p_canvas, const Vector2 &p_pos, double p_clip_l, double p_clip_r, int64_t p_outline_size, const Color &p_color, float p_oversampling) const {
	if (_vnvirtual__shaped_text_draw_outline_call(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, p_oversampling)) {
		return;
	}
	static const StringName hook("_shaped_text_draw_outline", true);
	if (call_compat<ShapedOutlineCompat>(this, hook, _vnvirtual__shaped_text_draw_outline_compat, p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color)) {
		return;
	}
	TextServer::shaped_text_draw_outline(p_shaped, p_canvas, p_pos, p_clip_l, p_clip_r, p_outline_size, p_color, p_oversampling);
}

TextServer::Direction TextServerExtension::shaped_text_get_dominant_direction_in_range(const RID &p_shaped, int64_t p_start, int64_t p_end) const {
	int64_t ret = 0;
	if (_vnvirtual__shaped_text_get_dominant_direction_in_range_call(p_shaped, p_start, p_end, ret)) {
		return Direction(uint32_t(ret));
	}
	return TextServer::shaped_text_get_dominant_direction_in_range(p_shaped, p_start, p_end);
}

TextServer::CaretInfo TextServerExtension::shaped_text_get_carets(const RID &p_shaped, int64_t p_position) const {
	CaretInfo caret;
	if (_vnvirtual__shaped_text_get_carets_call(p_shaped, p_position, &caret)) {
		return caret;
	}
	return TextServer::shaped_text_get_carets(p_shaped, p_position);
}
