#pragma once

// The scene renderer of a back end: per-instance geometry state, the
// environment and compositor records, and drawing what the scene culling
// found visible for one camera.

#include "core/math/projection.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/templates/paged_array.h"
#include "servers/rendering/rendering_method.h"
#include "servers/rendering/storage/compositor_storage.h"
#include "servers/rendering/storage/environment_storage.h"
#include "servers/rendering/storage/render_geometry_instance.h"

class RendererSceneRender {
public:
	enum {
		MAX_RENDER_VIEWS = 2,
	};

	// The views of one camera for one frame.
	struct CameraData {
		uint32_t view_count = 0;
		bool is_orthogonal = false;
		bool is_frustum = false;
		bool vaspect = false;
		uint32_t visible_layers = 0xFFFFFFFF;
		Transform3D main_transform;
		Projection main_projection;
		Transform3D view_offset[MAX_RENDER_VIEWS];
		Projection view_projection[MAX_RENDER_VIEWS];
		Vector2 taa_jitter;
		float taa_frame_count = 0.0f;

		void set_camera(const Transform3D &p_transform, const Projection &p_projection, bool p_is_orthogonal, bool p_is_frustum, bool p_vaspect, const Vector2 &p_taa_jitter = Vector2(), float p_taa_frame_count = 0.0f, uint32_t p_visible_layers = 0xFFFFFFFF);
		// Both views in one pass: the main view is a projection that encloses
		// both eyes, placed between them.
		void set_multiview_camera(uint32_t p_view_count, const Transform3D *p_transforms, const Projection *p_projections, bool p_is_orthogonal, bool p_is_frustum, bool p_vaspect, uint32_t p_visible_layers = 0xFFFFFFFF);
	};

	// What one camera pass hands to the back end; the lists belong to the
	// scene culling and are valid for the call only.
	struct RenderSceneData {
		const CameraData *camera_data = nullptr;
		const PagedArray<RenderGeometryInstance *> *instances = nullptr;
		const PagedArray<RID> *lights = nullptr;
		const PagedArray<RID> *reflection_probes = nullptr;
		const PagedArray<RID> *decals = nullptr;
		const PagedArray<RID> *lightmaps = nullptr;
		const PagedArray<RID> *fog_volumes = nullptr;
		RID environment;
		RID camera_attributes;
		RID compositor;
		RID shadow_atlas;
		RID reflection_probe;
		int reflection_probe_pass = -1;
		float screen_mesh_lod_threshold = 0.0f;
		RenderSceneBuffers *render_buffers = nullptr;
		RenderingMethod::RenderInfo *render_info = nullptr;
	};

protected:
	RendererEnvironmentStorage environment_storage;
	RendererCompositorStorage compositor_storage;

public:
	RendererEnvironmentStorage *get_environment_storage() { return &environment_storage; }
	RendererCompositorStorage *get_compositor_storage() { return &compositor_storage; }

	// Null, with a report, for a base that is not geometry.
	virtual RenderGeometryInstance *geometry_instance_create(RID p_base) = 0;
	virtual void geometry_instance_free(RenderGeometryInstance *p_geometry_instance) = 0;
	// The instance kinds (bits of 1 << kind) this renderer wants paired with geometry.
	virtual uint32_t geometry_instance_get_pair_mask() = 0;

	// Light limits of the renderer; 0 turns per-object light pairing off.
	virtual uint32_t get_max_renderable_lights() const { return 0; }
	virtual uint32_t get_max_lights_per_object() const { return 0; }

	virtual void render_scene(const RenderSceneData &p_data) = 0;
	virtual void render_empty_scene(RenderSceneBuffers *p_render_buffers, RID p_environment, RID p_shadow_atlas) = 0;

	// The frame counter temporal effects (jitter) follow.
	virtual uint64_t get_frame_number() const = 0;

	virtual ~RendererSceneRender() = default;
};
