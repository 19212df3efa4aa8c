#pragma once

// The renderer's storage of textures, decals and render targets. Each
// renderer back end implements it; operations arrive with the renderers.

#include "core/math/color.h"
#include "core/math/rect2i.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"

class Image;

class RendererTextureStorage {
public:
	virtual ~RendererTextureStorage() {}

	virtual RID canvas_texture_allocate() = 0;
	// Canvas texture settings; back ends that draw nothing keep none.
	virtual void canvas_texture_initialize(RID p_rid) { (void)p_rid; }
	virtual void canvas_texture_set_channel(RID p_canvas_texture, int p_channel, RID p_texture) {
		(void)p_canvas_texture;
		(void)p_channel;
		(void)p_texture;
	}
	virtual void canvas_texture_set_shading_parameters(RID p_canvas_texture, const Color &p_base_color, float p_shininess) {
		(void)p_canvas_texture;
		(void)p_base_color;
		(void)p_shininess;
	}
	virtual void canvas_texture_set_texture_filter(RID p_item, int p_filter) {
		(void)p_item;
		(void)p_filter;
	}
	virtual void canvas_texture_set_texture_repeat(RID p_item, int p_repeat) {
		(void)p_item;
		(void)p_repeat;
	}

	virtual RID texture_allocate() = 0;
	virtual void texture_free(RID p_rid) = 0;
	virtual void texture_2d_initialize(RID p_texture, const Ref<Image> &p_image) = 0;
	virtual Ref<Image> texture_2d_get(RID p_texture) const = 0;
	virtual Ref<Image> texture_2d_layer_get(RID p_texture, int p_layer) const = 0;
	virtual Vector<Ref<Image>> texture_3d_get(RID p_texture) const = 0;
	virtual void texture_replace(RID p_texture, RID p_by_texture) = 0;
	virtual String texture_get_path(RID p_texture) const = 0;
	// An Image::Format.
	virtual int texture_get_format(RID p_texture) const = 0;
	virtual Size2 texture_size_with_proxy(RID p_proxy) = 0;
	virtual uint64_t texture_get_native_handle(RID p_texture, bool p_srgb = false) const = 0;

	virtual RID decal_allocate() = 0;
	virtual uint32_t decal_get_cull_mask(RID p_decal) const = 0;

	virtual RID render_target_create() = 0;
	virtual Size2i render_target_get_size(RID p_render_target) const = 0;
	virtual Color render_target_get_clear_request_color(RID p_render_target) = 0;
	virtual Rect2i render_target_get_sdf_rect(RID p_render_target) const = 0;
};
