#pragma once

// The scene culler: cameras, scenarios and instances behind RIDs, the packed
// per-scenario arrays the cull walks linearly, pairing of instances that
// affect each other, and the per-camera lists of visible things handed to
// the scene renderer.

#include "core/math/dynamic_bvh.h"
#include "core/math/projection.h"
#include "core/os/spin_lock.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/paged_array.h"
#include "core/templates/rid_owner.h"
#include "core/templates/self_list.h"
#include "servers/rendering/renderer_scene_render.h"
#include "servers/rendering/rendering_method.h"

class RendererSceneOcclusionCull;
class RenderingLightCuller;

class RendererSceneCull : public RenderingMethod {
public:
	static RendererSceneCull *singleton;

	enum {
		PAGE_SIZE = 4096,
		MAX_DIRECTIONAL_LIGHTS = 8,
		MAX_CASCADES = 4,
		MAX_SHADOW_PASSES = 512,
		SDFGI_MAX_CASCADES = 8,
		SDFGI_MAX_REGIONS = 24,
		MAX_UPDATE_SHADOWS = 512,
		MAX_INSTANCE_PAIRS = 32,
	};

	struct Camera {
		enum Type {
			PERSPECTIVE,
			ORTHOGONAL,
			FRUSTUM
		};
		Type type = PERSPECTIVE;
		float fov = 75.0f; // degrees
		float znear = 0.05f;
		float zfar = 4000.0f;
		float size = 1.0f;
		Vector2 offset;
		uint32_t visible_layers = 0xFFFFFFFF;
		bool vaspect = false;
		RID env;
		RID attributes;
		RID compositor;
		Transform3D transform;
	};

	// The frustum of one view: outward planes and, per plane, the indices of
	// the bounds corner furthest inside it.
	struct Frustum {
		LocalVector<Plane> planes;
		LocalVector<uint32_t> plane_signs; // three per plane

		void set(const Vector<Plane> &p_planes);
	};

	// An instance's world box as two corners; frustum planes pick a corner by
	// index into these six values, so the test needs no branches.
	struct InstanceBounds {
		float bounds[6];

		InstanceBounds() = default;
		explicit InstanceBounds(const AABB &p_aabb) {
			bounds[0] = p_aabb.position.x;
			bounds[1] = p_aabb.position.y;
			bounds[2] = p_aabb.position.z;
			bounds[3] = p_aabb.position.x + p_aabb.size.x;
			bounds[4] = p_aabb.position.y + p_aabb.size.y;
			bounds[5] = p_aabb.position.z + p_aabb.size.z;
		}
		_FORCE_INLINE_ bool in_frustum(const Frustum &p_frustum) const;
		_FORCE_INLINE_ bool in_aabb(const AABB &p_aabb) const {
			const Vector3 end = p_aabb.position + p_aabb.size;
			return bounds[0] < end.x && bounds[1] < end.y && bounds[2] < end.z &&
			       bounds[3] > p_aabb.position.x && bounds[4] > p_aabb.position.y && bounds[5] > p_aabb.position.z;
		}
	};
	static_assert(sizeof(InstanceBounds) == 24);

	struct Instance;
	struct InstanceVisibilityNotifierData;

	// The record the cull reads for every instance, packed so the common
	// rejections (layers, frustum) touch only this and the bounds.
	struct InstanceData {
		enum Flags : uint32_t {
			FLAG_BASE_TYPE_MASK = 0xFF,
			FLAG_CAST_SHADOWS = (1 << 8),
			FLAG_CAST_SHADOWS_ONLY = (1 << 9),
			FLAG_REDRAW_IF_VISIBLE = (1 << 10),
			FLAG_GEOM_LIGHTING_DIRTY = (1 << 11),
			FLAG_GEOM_REFLECTION_DIRTY = (1 << 12),
			FLAG_GEOM_DECAL_DIRTY = (1 << 13),
			FLAG_GEOM_VOXEL_GI_DIRTY = (1 << 14),
			FLAG_LIGHTMAP_CAPTURE = (1 << 15),
			FLAG_USES_BAKED_LIGHT = (1 << 16),
			FLAG_USES_MESH_INSTANCE = (1 << 17),
			FLAG_REFLECTION_PROBE_DIRTY = (1 << 18),
			FLAG_IGNORE_OCCLUSION_CULLING = (1 << 19),
			FLAG_VISIBILITY_DEPENDENCY_MASK = (3 << 20),
			FLAG_VISIBILITY_DEPENDENCY_HIDDEN_CLOSE_RANGE = (1 << 20),
			FLAG_VISIBILITY_DEPENDENCY_HIDDEN = (1 << 21),
			FLAG_VISIBILITY_DEPENDENCY_NEEDS_CHECK = (3 << 20),
			FLAG_VISIBILITY_DEPENDENCY_FADE_CHILDREN = (1 << 22),
			FLAG_GEOM_PROJECTOR_SOFTSHADOW_DIRTY = (1 << 23),
			FLAG_IGNORE_ALL_CULLING = (1 << 24),
		};

		uint32_t flags = 0;
		uint32_t layer_mask = 0;
		RID base_rid;
		union {
			uint64_t instance_data_rid;
			RenderGeometryInstance *instance_geometry;
			InstanceVisibilityNotifierData *visibility_notifier = nullptr;
		};
		Instance *instance = nullptr;
		int32_t parent_array_index = -1;
		int32_t visibility_index = -1;
		uint64_t occlusion_timeout = 0;

		RID get_instance_rid() const { return RID::from_uint64(instance_data_rid); }
	};
	// flags+mask 8, base 8, kind data 8, owner 8, two indices 8, timeout 8.
	static_assert(sizeof(InstanceData) == 48);

	struct InstanceVisibilityData {
		uint64_t viewport_state = 0;
		int32_t array_index = -1;
		RenderingServer::VisibilityRangeFadeMode fade_mode = RenderingServer::VISIBILITY_RANGE_FADE_DISABLED;
		Vector3 position;
		Instance *instance = nullptr;
		float range_begin = 0.0f;
		float range_end = 0.0f;
		float range_begin_margin = 0.0f;
		float range_end_margin = 0.0f;
		float children_fade_alpha = 1.0f;
	};

	// Visibility entries sorted into bins by dependency depth; moving an
	// element tells its instance the new index.
	class VisibilityArray {
		PagedArray<InstanceVisibilityData> array;
		LocalVector<uint64_t> bin_limits;

		void _update_index(InstanceVisibilityData &p_element, uint64_t p_new_index);
		void _swap(uint64_t p_a, uint64_t p_b);

	public:
		VisibilityArray() { bin_limits.push_back(0); }
		void set_page_pool(PagedArrayPool<InstanceVisibilityData> *p_pool) { array.set_page_pool(p_pool); }
		uint64_t insert(const InstanceVisibilityData &p_element, uint32_t p_bin);
		uint64_t move(uint64_t p_index, uint32_t p_bin);
		void remove_at(uint64_t p_index);
		uint32_t get_bin_count() const { return bin_limits.size(); }
		uint64_t get_bin_start(uint32_t p_bin) const { return p_bin == 0 ? 0 : bin_limits[p_bin - 1]; }
		uint64_t get_bin_size(uint32_t p_bin) const { return bin_limits[p_bin] - get_bin_start(p_bin); }
		uint64_t size() const { return array.size(); }
		InstanceVisibilityData &operator[](uint64_t p_index) { return array[p_index]; }
		void reset() {
			array.reset();
			bin_limits.clear();
			bin_limits.push_back(0);
		}
	};

	struct Scenario {
		DynamicBVH indexers[2];
		enum IndexerType {
			INDEXER_GEOMETRY,
			INDEXER_VOLUMES,
			INDEXER_MAX
		};

		RID self;
		List<Instance *> directional_lights;
		RID environment;
		RID fallback_environment;
		RID camera_attributes;
		RID compositor;
		RID reflection_probe_shadow_atlas;
		RID reflection_atlas;
		uint64_t used_viewport_visibility_bits = 0;
		HashMap<RID, uint64_t> viewport_visibility_masks;
		SelfList<Instance>::List instances;
		LocalVector<RID> dynamic_lights;

		PagedArray<InstanceBounds> instance_aabbs;
		PagedArray<InstanceData> instance_data;
		VisibilityArray instance_visibility;
	};

	struct InstancePair {
		Instance *a = nullptr;
		Instance *b = nullptr;
		SelfList<InstancePair> list_a;
		SelfList<InstancePair> list_b;
		InstancePair()
		    : list_a(this), list_b(this) {}
	};

	struct InstanceBaseData {
		virtual ~InstanceBaseData() {}
	};

	struct Instance {
		RenderingServer::InstanceType base_type = RenderingServer::INSTANCE_NONE;
		RID base;
		RID skeleton;
		RID material_override;
		RID material_overlay;
		RID mesh_instance;
		Transform3D transform;
		bool teleported = false;
		float lod_bias = 1.0f;
		bool ignore_occlusion_culling = false;
		bool ignore_all_culling = false;
		Vector<RID> materials;
		RenderingServer::ShadowCastingSetting cast_shadows = RenderingServer::SHADOW_CASTING_SETTING_ON;
		uint32_t layer_mask = 1;
		bool visible : 1;
		bool baked_light : 1;
		bool dynamic_gi : 1;
		bool redraw_if_visible : 1;
		Instance *lightmap = nullptr;
		Rect2 lightmap_uv_scale;
		int lightmap_slice_index = 0;
		Vector<Color> lightmap_sh;
		AABB aabb;
		AABB transformed_aabb;
		AABB prev_transformed_aabb;
		HashMap<StringName, Variant> instance_shader_uniforms;
		RID self;
		DynamicBVH::LeafID indexer_id;
		int32_t array_index = -1;
		int32_t visibility_index = -1;
		float visibility_range_begin = 0.0f;
		float visibility_range_end = 0.0f;
		float visibility_range_begin_margin = 0.0f;
		float visibility_range_end_margin = 0.0f;
		RenderingServer::VisibilityRangeFadeMode visibility_range_fade_mode = RenderingServer::VISIBILITY_RANGE_FADE_DISABLED;
		Instance *visibility_parent = nullptr;
		HashMap<Instance *, bool> visibility_dependencies;
		uint32_t visibility_dependencies_depth = 0;
		float transparency = 0.0f;
		Scenario *scenario = nullptr;
		SelfList<Instance> scenario_item;
		bool update_aabb = false;
		bool update_dependencies = false;
		SelfList<Instance> update_item;
		AABB *custom_aabb = nullptr;
		real_t extra_margin = 0.0f;
		ObjectID object_id;
		float sorting_offset = 0.0f;
		bool use_aabb_center = true;
		Vector<Color> lightmap_target_sh;
		uint64_t version = 1;
		InstanceBaseData *base_data = nullptr;
		SelfList<InstancePair>::List pairs;
		uint64_t pair_check = 0;

		Instance()
		    : visible(true), baked_light(true), dynamic_gi(false), redraw_if_visible(false), scenario_item(this), update_item(this) {}
		~Instance();
	};

	struct InstanceGeometryData : public InstanceBaseData {
		RenderGeometryInstance *geometry_instance = nullptr;
		HashMap<Instance *, bool> lights;
		bool can_cast_shadows = true;
		bool material_is_animated = true;
		uint32_t projector_count = 0;
		uint32_t softshadow_count = 0;
		HashMap<Instance *, bool> decals;
		HashMap<Instance *, bool> reflection_probes;
		HashMap<Instance *, bool> voxel_gi_instances;
		HashMap<Instance *, bool> lightmap_captures;
	};

	struct InstanceLightData : public InstanceBaseData {
		RID instance; // the renderer's light instance
		uint64_t last_version = 0;
		List<Instance *>::Element *D = nullptr; // in the scenario's directional lights
		bool uses_projector = false;
		bool uses_softshadow = false;
		HashMap<Instance *, bool> geometries;
		Instance *baked_light = nullptr;
		RenderingServer::LightBakeMode bake_mode = RenderingServer::LIGHT_BAKE_DISABLED;
		uint32_t max_sdfgi_cascade = 2;
		uint32_t cull_mask = 0xFFFFFFFF;
		int32_t shadow_dirty = 2;
		bool is_shadow_update_full = false;
		bool shadow_recently_updated = false;
	};

	struct InstanceVisibilityNotifierData : public InstanceBaseData {
		bool just_visible = false;
		uint64_t visible_in_frame = 0;
		RID base;
		SelfList<InstanceVisibilityNotifierData> list_element;
		InstanceVisibilityNotifierData()
		    : list_element(this) {}
	};

	struct CullResult {
		PagedArray<RenderGeometryInstance *> geometry_instances;
		PagedArray<Instance *> lights;
		PagedArray<RID> light_instances;
		PagedArray<RID> lightmaps;
		PagedArray<RID> reflections;
		PagedArray<RID> decals;
		PagedArray<RID> voxel_gi_instances;
		PagedArray<RID> mesh_instances;
		PagedArray<RID> fog_volumes;

		void init(PagedArrayPool<RID> *p_rid_pool, PagedArrayPool<RenderGeometryInstance *> *p_geometry_pool, PagedArrayPool<Instance *> *p_instance_pool);
		void clear();
		void reset();
		// Moves every list of p_result onto this one.
		void append_from(CullResult &p_result);
	};

	struct CullData {
		const Frustum *frustum = nullptr;
		Scenario *scenario = nullptr;
		RID shadow_atlas;
		Transform3D cam_transform;
		uint32_t visible_layers = 0xFFFFFFFF;
		Instance *render_reflection_probe = nullptr;
		const Projection *camera_matrix = nullptr;
		uint64_t visibility_viewport_mask = 0;
	};

	struct VisibilityCullData {
		uint64_t viewport_mask = 0;
		Scenario *scenario = nullptr;
		Vector3 camera_position;
		uint32_t cull_offset = 0;
		uint32_t cull_count = 0;
	};

private:
	RendererSceneRender *scene_render = nullptr;
	uint64_t render_pass = 1;

	mutable RID_Alloc<Camera, true> camera_owner;
	RendererSceneOcclusionCull *dummy_occlusion_culling = nullptr;

	PagedArrayPool<InstanceBounds> instance_aabb_page_pool;
	PagedArrayPool<InstanceData> instance_data_page_pool;
	PagedArrayPool<InstanceVisibilityData> instance_visibility_data_page_pool;

	int indexer_update_iterations = 0;

	mutable RID_Alloc<Scenario, true> scenario_owner;
	PagedAllocator<InstancePair, false, PAGE_SIZE> pair_allocator;

	SelfList<Instance>::List _instance_update_list;

	SpinLock visible_notifier_lock;
	SelfList<InstanceVisibilityNotifierData>::List visible_notifier_list;

	uint64_t pair_pass = 1;

	PagedArrayPool<Instance *> instance_cull_page_pool;
	PagedArrayPool<RenderGeometryInstance *> geometry_instance_cull_page_pool;
	PagedArrayPool<RID> rid_cull_page_pool;

	CullResult scene_cull_result;
	LocalVector<CullResult> scene_cull_result_threads;

	uint32_t thread_cull_threshold = 200;

	mutable RID_Alloc<Instance, true> instance_owner;
	uint32_t geometry_instance_pair_mask = 0;

	LocalVector<Vector2> taa_jitter_array;
	RenderingLightCuller *light_culler = nullptr;
	Frustum cull_frustum;
	bool interpolation_enabled = false;

	// Mesh, multimesh and particles go to the geometry index.
	static bool _is_geometry(RenderingServer::InstanceType p_type) { return ((1 << p_type) & RenderingServer::INSTANCE_GEOMETRY_MASK) != 0; }

	Instance *_instance_or_null(RID p_instance) const { return instance_owner.get_or_null(p_instance); }
	void _instance_queue_update(Instance *p_instance, bool p_update_aabb, bool p_update_dependencies = false);
	void _update_dirty_instance(Instance *p_instance);
	void _update_instance(Instance *p_instance);
	void _update_instance_aabb(Instance *p_instance) const;
	void _update_instance_visibility_depth(Instance *p_instance);
	void _update_instance_visibility_dependencies(Instance *p_instance);
	void _unpair_instance(Instance *p_instance);
	void _pair_instance(Instance *p_instance);
	void _instance_unpair_pair(InstancePair *p_pair);
	void _light_instance_update_shadow_dirty(InstanceLightData *p_light);
	uint32_t _cull_flags(const Instance *p_instance) const;
	void _free_base_data(Instance *p_instance);

	void _scene_cull_slice(uint32_t p_thread, const CullData *p_cull_data);
	static void _scene_cull_group_task(void *p_userdata, uint32_t p_index);
	void _visibility_cull(const VisibilityCullData &p_data, uint64_t p_from, uint64_t p_to);
	void _visibility_cull_slice(uint32_t p_thread, const VisibilityCullData *p_data);
	static void _visibility_cull_group_task(void *p_userdata, uint32_t p_index);
	bool _visibility_parent_check(const CullData &p_cull_data, const InstanceData &p_instance_data);

	template <typename TQuery>
	Vector<ObjectID> _instances_cull(RID p_scenario, TQuery &&p_query);

public:
	void set_scene_render(RendererSceneRender *p_scene_render);
	RendererSceneRender *get_scene_render() const { return scene_render; }
	void set_thread_cull_threshold(uint32_t p_threshold);
	uint32_t get_thread_cull_threshold() const { return thread_cull_threshold; }

	// Culls instances [p_from, p_to) of the scenario's arrays into r_result.
	void _scene_cull(const CullData &p_cull_data, CullResult &r_result, uint64_t p_from, uint64_t p_to);
	// Culls the whole scenario for one view into the main result, on the
	// worker pool when the scenario is larger than the threshold.
	void _cull_scenario(const CullData &p_cull_data);
	const CullResult &get_cull_result() const { return scene_cull_result; }
	void _render_scene(const RendererSceneRender::CameraData *p_camera_data, const Ref<RenderSceneBuffers> &p_render_buffers, RID p_environment, RID p_force_camera_attributes, RID p_compositor, uint32_t p_visible_layers, RID p_scenario, RID p_viewport, RID p_shadow_atlas, RID p_reflection_probe, int p_reflection_probe_pass, float p_screen_mesh_lod_threshold, bool p_using_shadows = true, RenderInfo *r_render_info = nullptr);

	// Cameras.
	RID camera_allocate() override;
	void camera_initialize(RID p_rid) override;
	void camera_set_perspective(RID p_camera, float p_fovy_degrees, float p_z_near, float p_z_far) override;
	void camera_set_orthogonal(RID p_camera, float p_size, float p_z_near, float p_z_far) override;
	void camera_set_frustum(RID p_camera, float p_size, Vector2 p_offset, float p_z_near, float p_z_far) override;
	void camera_set_transform(RID p_camera, const Transform3D &p_transform) override;
	void camera_set_cull_mask(RID p_camera, uint32_t p_layers) override;
	void camera_set_environment(RID p_camera, RID p_env) override;
	void camera_set_camera_attributes(RID p_camera, RID p_attributes) override;
	void camera_set_compositor(RID p_camera, RID p_compositor) override;
	void camera_set_use_vertical_aspect(RID p_camera, bool p_enable) override;
	bool is_camera(RID p_camera) const override;
	const Camera *camera_get(RID p_camera) const { return camera_owner.get_or_null(p_camera); }

	// Occluders.
	RID occluder_allocate() override;
	void occluder_initialize(RID p_occluder) override;
	void occluder_set_mesh(RID p_occluder, const Vector<Vector3> &p_vertices, const Vector<int> &p_indices) override;

	// Scenarios.
	RID scenario_allocate() override;
	void scenario_initialize(RID p_rid) override;
	void scenario_set_environment(RID p_scenario, RID p_environment) override;
	void scenario_set_camera_attributes(RID p_scenario, RID p_camera_attributes) override;
	void scenario_set_fallback_environment(RID p_scenario, RID p_environment) override;
	void scenario_set_compositor(RID p_scenario, RID p_compositor) override;
	void scenario_set_reflection_atlas_size(RID p_scenario, int p_reflection_size, int p_reflection_count) override;
	bool is_scenario(RID p_scenario) const override;
	RID scenario_get_environment(RID p_scenario) override;
	void scenario_add_viewport_visibility_mask(RID p_scenario, RID p_viewport) override;
	void scenario_remove_viewport_visibility_mask(RID p_scenario, RID p_viewport) override;
	Scenario *scenario_get(RID p_scenario) const { return scenario_owner.get_or_null(p_scenario); }

	// Instances.
	RID instance_allocate() override;
	void instance_initialize(RID p_rid) override;
	void instance_set_base(RID p_instance, RID p_base) override;
	void instance_set_scenario(RID p_instance, RID p_scenario) override;
	void instance_set_layer_mask(RID p_instance, uint32_t p_mask) override;
	void instance_set_pivot_data(RID p_instance, float p_sorting_offset, bool p_use_aabb_center) override;
	void instance_set_transform(RID p_instance, const Transform3D &p_transform) override;
	void instance_attach_object_instance_id(RID p_instance, ObjectID p_id) override;
	void instance_set_blend_shape_weight(RID p_instance, int p_shape, float p_weight) override;
	void instance_set_surface_override_material(RID p_instance, int p_surface, RID p_material) override;
	void instance_set_visible(RID p_instance, bool p_visible) override;
	void instance_geometry_set_transparency(RID p_instance, float p_transparency) override;
	void instance_teleport(RID p_instance) override;
	void instance_set_custom_aabb(RID p_instance, AABB p_aabb) override;
	void instance_attach_skeleton(RID p_instance, RID p_skeleton) override;
	void instance_set_extra_visibility_margin(RID p_instance, real_t p_margin) override;
	void instance_set_visibility_parent(RID p_instance, RID p_parent_instance) override;
	void instance_set_ignore_culling(RID p_instance, bool p_enabled) override;
	const Instance *instance_get(RID p_instance) const { return instance_owner.get_or_null(p_instance); }
	uint32_t get_instance_count() const { return instance_owner.get_rid_count(); }

	Vector<ObjectID> instances_cull_aabb(const AABB &p_aabb, RID p_scenario = RID()) override;
	Vector<ObjectID> instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario = RID()) override;
	Vector<ObjectID> instances_cull_convex(const Vector<Plane> &p_convex, RID p_scenario = RID()) override;

	void instance_geometry_set_flag(RID p_instance, RenderingServer::InstanceFlags p_flags, bool p_enabled) override;
	void instance_geometry_set_cast_shadows_setting(RID p_instance, RenderingServer::ShadowCastingSetting p_shadow_casting_setting) override;
	void instance_geometry_set_material_override(RID p_instance, RID p_material) override;
	void instance_geometry_set_material_overlay(RID p_instance, RID p_material) override;
	void instance_geometry_set_visibility_range(RID p_instance, float p_min, float p_max, float p_min_margin, float p_max_margin, RenderingServer::VisibilityRangeFadeMode p_fade_mode) override;
	void instance_geometry_set_lightmap(RID p_instance, RID p_lightmap, const Rect2 &p_lightmap_uv_scale, int p_slice_index) override;
	void instance_geometry_set_lod_bias(RID p_instance, float p_lod_bias) override;
	void instance_geometry_set_shader_parameter(RID p_instance, const StringName &p_parameter, const Variant &p_value) override;
	void instance_geometry_get_shader_parameter_list(RID p_instance, List<PropertyInfo> *p_parameters) override;
	Variant instance_geometry_get_shader_parameter(RID p_instance, const StringName &p_parameter) override;
	Variant instance_geometry_get_shader_parameter_default_value(RID p_instance, const StringName &p_parameter) override;

	// Environments and compositors.
	RID environment_allocate() override;
	void environment_initialize(RID p_rid) override;
	bool is_environment(RID p_environment) const override;
	void environment_set_background(RID p_env, RenderingServer::EnvironmentBG p_bg) override;
	void environment_set_sky(RID p_env, RID p_sky) override;
	void environment_set_bg_color(RID p_env, const Color &p_color) override;
	void environment_set_bg_energy(RID p_env, float p_multiplier, float p_exposure_value) override;
	void environment_set_canvas_max_layer(RID p_env, int p_max_layer) override;
	RenderingServer::EnvironmentBG environment_get_background(RID p_env) const override;
	int environment_get_canvas_max_layer(RID p_env) const override;

	RID compositor_allocate() override;
	void compositor_initialize(RID p_rid) override;
	bool is_compositor(RID p_compositor) const override;

	// Drawing.
	void render_empty_scene(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_scenario, RID p_shadow_atlas) override;
	void render_camera(const Ref<RenderSceneBuffers> &p_render_buffers, RID p_camera, RID p_scenario, RID p_viewport, Size2 p_viewport_size, uint32_t p_jitter_phase_count, float p_screen_mesh_lod_threshold, RID p_shadow_atlas, XRInterface *p_xr_interface, RenderInfo *r_render_info = nullptr) override;
	// Builds the camera data of one frame: projection by camera type and the
	// temporal jitter for p_jitter_phase_count phases.
	bool _camera_data_for(const Camera *p_camera, Size2 p_viewport_size, uint32_t p_jitter_phase_count, RendererSceneRender::CameraData &r_camera_data);
	const LocalVector<Vector2> &get_taa_jitter_array() const { return taa_jitter_array; }
	void update() override;
	void update_dirty_instances();
	void render_probes() override;
	void update_visibility_notifiers() override;

	bool free(RID p_rid) override;

	void set_physics_interpolation_enabled(bool p_enabled) override { interpolation_enabled = p_enabled; }
	void tick() override;
	void pre_draw(bool p_will_draw) override;

	RendererSceneCull();
	~RendererSceneCull() override;
};

_FORCE_INLINE_ bool RendererSceneCull::InstanceBounds::in_frustum(const Frustum &p_frustum) const {
	const uint32_t count = p_frustum.planes.size();
	const Plane *planes = p_frustum.planes.ptr();
	const uint32_t *signs = p_frustum.plane_signs.ptr();
	for (uint32_t i = 0; i < count; i++) {
		const Vector3 corner(bounds[signs[i * 3 + 0]], bounds[signs[i * 3 + 1]], bounds[signs[i * 3 + 2]]);
		if (planes[i].normal.dot(corner) - planes[i].d >= 0) {
			return false;
		}
	}
	return true;
}
