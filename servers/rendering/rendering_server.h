#pragma once

// The rendering server's interface: everything scene nodes, resources and
// scripts ask of a renderer. The operations, enumerations and constants come
// from the table in scripts/gen_rendering_server.py; this header adds the
// surface record and the state the base class keeps.

#include "core/io/image.h"
#include "core/math/geometry_3d.h"
#include "core/object/object.h"
#include "core/variant/bit_field.h"
#include "servers/rendering/rendering_device.h"

template <typename T>
class TypedArray;

class RenderingServer : public Object {
	VNCLASS(RenderingServer, Object);

	static RenderingServer *singleton;

	bool render_loop_enabled = true;

	Error _surface_set_data(const Array &p_arrays, uint64_t p_format, const uint32_t *p_offsets, uint32_t p_vertex_stride, uint32_t p_normal_stride, uint32_t p_attrib_stride, uint32_t p_skin_stride, Vector<uint8_t> &r_vertex_array, Vector<uint8_t> &r_attrib_array, Vector<uint8_t> &r_skin_array, int p_vertex_array_len, Vector<uint8_t> &r_index_array, int p_index_array_len, AABB &r_aabb, Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale) const;

	Array _unpack_surface_arrays(uint64_t p_format, const Vector<uint8_t> &p_vertex_data, const Vector<uint8_t> &p_attrib_data, const Vector<uint8_t> &p_skin_data, uint32_t p_vertex_len, const Vector<uint8_t> &p_index_data, uint32_t p_index_len, const AABB &p_aabb, const Vector4 &p_uv_scale) const;
	bool _surface_buffers_fit(uint64_t p_format, uint32_t p_vertex_len, int64_t p_vertex_size, int64_t p_attrib_size, int64_t p_skin_size, uint32_t p_index_len, int64_t p_index_size) const;

protected:
	static void _bind_methods();
	static void _bind_compatibility_methods();

	RID test_texture;
	RID white_texture;
	RID test_material;

	// The test cube: 36 unshared vertices, the test material on its surface.
	RID _build_test_cube();

public:
#include "servers/rendering/rendering_server_enums.gen.inc"

	// One mesh surface as it crosses between the scene side and a renderer.
	// The byte buffers are shared copy-on-write.
	struct SurfaceData {
		struct Lod {
			float edge_length = 0.0f;
			Vector<uint8_t> index_data;
		};

		PrimitiveType primitive = PRIMITIVE_MAX;
		uint64_t format = ARRAY_FLAG_FORMAT_CURRENT_VERSION;
		Vector<uint8_t> vertex_data;    // positions, then normals and tangents
		Vector<uint8_t> attribute_data; // colour, UVs, customs, interleaved
		Vector<uint8_t> skin_data;      // bones, then weights, interleaved
		uint32_t vertex_count = 0;
		Vector<uint8_t> index_data;
		uint32_t index_count = 0;
		AABB aabb;
		Vector<Lod> lods; // ascending edge_length
		Vector<AABB> bone_aabbs;
		Transform3D surface_transform;
		Vector<uint8_t> blend_shape_data;
		Vector4 uv_scale;
		RID material;
	};

	// One live mesh, as the usage lists of the debugger report it.
	struct MeshInfo {
		RID mesh;
		String path;
		uint32_t vertex_buffer_size = 0; // bytes
		uint32_t attribute_buffer_size = 0;
		uint32_t skin_buffer_size = 0;
		uint32_t index_buffer_size = 0;
		uint32_t blend_shape_buffer_size = 0;
		uint32_t lod_index_buffers_size = 0;
		uint64_t vertex_count = 0;
	};

	// Keep bounds from having zero size (single precision 0.00001).
	const Vector2 min_extent_2d = Vector2(0.00001f, 0.00001f);
	const Vector3 min_extent_3d = Vector3(0.00001f, 0.00001f, 0.00001f);

	static RenderingServer *get_singleton() {
		return singleton;
	}

	// A surface from its script form; a dictionary missing a required key
	// gives the default record, with a report.
	SurfaceData _dict_to_surf(const Dictionary &p_dictionary);

#include "servers/rendering/rendering_server_ops.gen.inc"

protected:
	// The older script signatures.
	void _multimesh_allocate_data_bind_compat(RID p_multimesh, int p_instances, MultimeshTransformFormat p_transform_format, bool p_use_colors, bool p_use_custom_data);
	void _environment_set_fog_bind_compat(RID p_env, bool p_enable, const Color &p_light_color, float p_light_energy, float p_sun_scatter, float p_density, float p_height, float p_height_density, float p_aerial_perspective, float p_sky_affect);
	void _canvas_item_add_multiline_bind_compat(RID p_item, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width);
	void _canvas_item_add_rect_bind_compat(RID p_item, const Rect2 &p_rect, const Color &p_color);
	void _canvas_item_add_circle_bind_compat(RID p_item, const Vector2 &p_pos, float p_radius, const Color &p_color);
	void _instance_set_interpolated_bind_compat(RID p_instance, bool p_interpolated);
	void _instance_reset_physics_interpolation_bind_compat(RID p_instance);

public:
	RenderingServer();
	~RenderingServer() override;
};
