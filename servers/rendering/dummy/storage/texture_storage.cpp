#include "servers/rendering/dummy/storage/texture_storage.h"

#include "core/io/image.h"
#include "core/templates/singleton_slot.h"

using namespace RendererDummy;

TextureStorage *TextureStorage::singleton = nullptr;

TextureStorage::TextureStorage() {
	singleton_set(singleton, this);
}

TextureStorage::~TextureStorage() {
	singleton_clear(singleton, this);
}

RID TextureStorage::canvas_texture_allocate() {
	return RID();
}

RID TextureStorage::texture_allocate() {
	// The record exists from allocation on, so every initialiser finds it.
	return texture_owner.make_rid(memnew(DummyTexture));
}

void TextureStorage::texture_free(RID p_rid) {
	DummyTexture *texture = texture_owner.get_or_null(p_rid);
	ERR_FAIL_NULL(texture);
	texture_owner.free(p_rid);
	memdelete(texture);
}

void TextureStorage::texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) {
	DummyTexture *t = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL(t);
	// Without an image there is nothing to copy; the texture keeps none.
	ERR_FAIL_COND(p_image.is_null());
	// A copy: later edits of the caller's image must not reach the texture.
	const Ref<Resource> copy = p_image->duplicate(false);
	t->image.reference_ptr(copy.ptr());
}

Ref<Image> TextureStorage::texture_2d_get(RID p_texture) const {
	DummyTexture *t = texture_owner.get_or_null(p_texture);
	ERR_FAIL_NULL_V(t, Ref<Image>());
	return t->image;
}

Ref<Image> TextureStorage::texture_2d_layer_get(RID, int) const {
	return Ref<Image>();
}
Vector<Ref<Image>> TextureStorage::texture_3d_get(RID) const {
	return Vector<Ref<Image>>();
}

void TextureStorage::texture_replace(RID, RID p_by_texture) {
	texture_free(p_by_texture);
}

String TextureStorage::texture_get_path(RID) const {
	return String();
}
int TextureStorage::texture_get_format(RID) const {
	return Image::FORMAT_MAX;
}
Size2 TextureStorage::texture_size_with_proxy(RID) {
	return Size2();
}
uint64_t TextureStorage::texture_get_native_handle(RID, bool) const {
	return 0;
}

RID TextureStorage::decal_allocate() {
	return RID();
}
uint32_t TextureStorage::decal_get_cull_mask(RID) const {
	return 0;
}

RID TextureStorage::render_target_create() {
	return RID();
}
Size2i TextureStorage::render_target_get_size(RID) const {
	return Size2i();
}
Color TextureStorage::render_target_get_clear_request_color(RID) {
	return Color(0, 0, 0, 1);
}
Rect2i TextureStorage::render_target_get_sdf_rect(RID) const {
	return Rect2i();
}
