#pragma once

// The dummy renderer's texture storage: it uploads nothing, but every texture
// gets a handle, and a 2D texture keeps a copy of its image so that reading
// it back works without a graphics device.

#include "core/templates/rid_owner.h"
#include "servers/rendering/storage/texture_storage.h"

namespace RendererDummy {

class TextureStorage : public RendererTextureStorage {
	struct DummyTexture {
		Ref<Image> image;
	};

	static TextureStorage *singleton;

	RID_PtrOwner<DummyTexture> texture_owner;

public:
	static TextureStorage *get_singleton() { return singleton; }

	bool owns_texture(RID p_rid) const { return texture_owner.owns(p_rid); }

	RID canvas_texture_allocate() override;

	RID texture_allocate() override;
	void texture_free(RID p_rid) override;
	void texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) override;
	Ref<Image> texture_2d_get(RID p_texture) const override;
	Ref<Image> texture_2d_layer_get(RID p_texture, int p_layer) const override;
	Vector<Ref<Image>> texture_3d_get(RID p_texture) const override;
	void texture_replace(RID p_texture, RID p_by_texture) override;
	String texture_get_path(RID p_texture) const override;
	int texture_get_format(RID p_texture) const override;
	Size2 texture_size_with_proxy(RID p_proxy) override;
	uint64_t texture_get_native_handle(RID p_texture, bool p_srgb = false) const override;

	RID decal_allocate() override;
	uint32_t decal_get_cull_mask(RID p_decal) const override;

	RID render_target_create() override;
	Size2i render_target_get_size(RID p_render_target) const override;
	Color render_target_get_clear_request_color(RID p_render_target) override;
	Rect2i render_target_get_sdf_rect(RID p_render_target) const override;

	TextureStorage();
	~TextureStorage() override;
};

} // namespace RendererDummy
