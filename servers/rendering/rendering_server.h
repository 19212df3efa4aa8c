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

protected:
	RID test_texture;
	RID white_texture;
	RID test_material;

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

	// Keep bounds from having zero size (single precision 0.00001).
	const Vector2 min_extent_2d = Vector2(0.00001f, 0.00001f);
	const Vector3 min_extent_3d = Vector3(0.00001f, 0.00001f, 0.00001f);

	static RenderingServer *get_singleton() {
		return singleton;
	}

#include "servers/rendering/rendering_server_ops.gen.inc"

	RenderingServer();
	~RenderingServer() override;
};
