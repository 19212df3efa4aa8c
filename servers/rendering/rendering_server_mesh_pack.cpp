#include "servers/rendering/rendering_server.h"

#include "servers/rendering/rendering_server_mesh_codec.h"

// Packing of a surface's script arrays into the stream layout renderers read.

using namespace surface_codec;
using RS = RenderingServer;

namespace {

struct Streams {
	const uint32_t *offsets;
	uint32_t vertex_stride, normal_stride, attrib_stride, skin_stride;
	uint8_t *vw, *aw, *sw;
	int n;

	uint8_t *position(int i) const { return vw + offsets[RS::ARRAY_VERTEX] + i * vertex_stride; }
	uint8_t *normal(int ai, int i) const { return vw + offsets[ai] + i * normal_stride; }
	uint8_t *attrib(int ai, int i) const { return aw + offsets[ai] + i * attrib_stride; }
	uint8_t *skin(int ai, int i) const { return sw + offsets[ai] + i * skin_stride; }
};

Vector3 generated_tangent(const Vector3 &p_normal) {
	return Vector3(p_normal.z, -p_normal.x, p_normal.y).cross(p_normal.normalized()).normalized();
}

// Grows a box to take in a point the way 2D bounds and bone bounds do.
template <typename V>
void expand(V &r_position, V &r_size, const V &p_point) {
	const V end = (r_position + r_size).max(p_point);
	r_position = r_position.min(p_point);
	r_size = end - r_position;
}

Error write_compressed_frames(const Array &p_arrays, const Vector<Vector3> &p_positions, const AABB &p_aabb, const Streams &p_s) {
	const int p_vertex_array_len = p_s.n;
	ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
	const Vector<Vector3> normal_array = p_arrays[RS::ARRAY_NORMAL];
	ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
	const Variant::Type tangent_type = p_arrays[RS::ARRAY_TANGENT].get_type();
	ERR_FAIL_COND_V(tangent_type != Variant::PACKED_FLOAT32_ARRAY && tangent_type != Variant::PACKED_FLOAT64_ARRAY && tangent_type != Variant::NIL, ERR_INVALID_PARAMETER);
	Vector<float> tangent_array;
	if (tangent_type != Variant::NIL) {
		tangent_array = p_arrays[RS::ARRAY_TANGENT];
		ERR_FAIL_COND_V(tangent_array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
	}
	for (int i = 0; i < p_vertex_array_len; i++) {
		const Vector3 &n = normal_array[i];
		Vector3 t;
		float sign = 1.0f;
		if (tangent_type == Variant::NIL) {
			t = generated_tangent(n);
		} else {
			t = Vector3(tangent_array[i * 4 + 0], tangent_array[i * 4 + 1], tangent_array[i * 4 + 2]);
			sign = tangent_array[i * 4 + 3];
		}
		Vector3 axis;
		float angle = 0.0f;
		encode_tangent_frame(n, t, sign, axis, angle);
		put_normal(p_s.normal(RS::ARRAY_NORMAL, i), axis);
		uint8_t *pw = p_s.position(i);
		const Vector3 rel = (p_positions[i] - p_aabb.position) / p_aabb.size;
		put_u16(pw + 0, unorm16(rel.x));
		put_u16(pw + 2, unorm16(rel.y));
		put_u16(pw + 4, unorm16(rel.z));
		put_u16(pw + 6, unorm16(angle));
	}
	return OK;
}

Error compute_uv_scale(const Array &p_arrays, uint64_t p_format, int p_vertex_array_len, Vector4 &r_uv_scale) {
	float largest[4] = {};
	float smallest[4] = {};
	for (int set = 0; set < 2; set++) {
		const int ai = RS::ARRAY_TEX_UV + set;
		if (!(p_format & (uint64_t(1) << ai))) {
			continue;
		}
		const Vector<Vector2> array = p_arrays[ai];
		ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
		for (const Vector2 &uv : array) {
			largest[set * 2] = MAX(largest[set * 2], uv.x);
			largest[set * 2 + 1] = MAX(largest[set * 2 + 1], uv.y);
			smallest[set * 2] = MIN(smallest[set * 2], uv.x);
			smallest[set * 2 + 1] = MIN(smallest[set * 2 + 1], uv.y);
		}
	}
	float extent[4];
	bool scale = false;
	for (int k = 0; k < 4; k++) {
		extent[k] = MAX(Math::abs(largest[k]), Math::abs(smallest[k]));
		scale = scale || extent[k] > 1.0f || smallest[k] < 0.0f;
	}
	r_uv_scale = scale ? Vector4(extent[0], extent[1], extent[2], extent[3]) * 2.0f : Vector4();
	return OK;
}

} // namespace

// Writes every present array of p_arrays into the streams sized by the
// caller; fills the bounds, the bone bounds and the UV scale.
Error RenderingServer::_surface_set_data(const Array &p_arrays, uint64_t p_format, const uint32_t *p_offsets, uint32_t p_vertex_stride, uint32_t p_normal_stride, uint32_t p_attrib_stride, uint32_t p_skin_stride, Vector<uint8_t> &r_vertex_array, Vector<uint8_t> &r_attrib_array, Vector<uint8_t> &r_skin_array, int p_vertex_array_len, Vector<uint8_t> &r_index_array, int p_index_array_len, AABB &r_aabb, Vector<AABB> &r_bone_aabb, Vector4 &r_uv_scale) const {
	const Streams s = {p_offsets, p_vertex_stride, p_normal_stride, p_attrib_stride, p_skin_stride, r_vertex_array.ptrw(), r_attrib_array.ptrw(), r_skin_array.ptrw(), p_vertex_array_len};
	const bool compressed = p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES;
	const int bone_count = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;
	int max_bone = 0;

	if (compressed && (p_format & (ARRAY_FORMAT_TEX_UV | ARRAY_FORMAT_TEX_UV2))) {
		const Error err = compute_uv_scale(p_arrays, p_format, p_vertex_array_len, r_uv_scale);
		if (err != OK) {
			return err;
		}
	}

	for (int ai = 0; ai < ARRAY_MAX; ai++) {
		if (!(p_format & (uint64_t(1) << ai))) {
			continue;
		}
		switch (ai) {
		case ARRAY_VERTEX: {
			if (p_format & ARRAY_FLAG_USE_2D_VERTICES) {
				const Vector<Vector2> array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				Vector2 position, size;
				for (int i = 0; i < p_vertex_array_len; i++) {
					put_f32(s.position(i), array[i].x);
					put_f32(s.position(i) + 4, array[i].y);
					if (i == 0) {
						position = array[i];
						size = min_extent_2d;
					} else {
						expand(position, size, array[i]);
					}
				}
				r_aabb = AABB(Vector3(position.x, position.y, 0), Vector3(size.x, size.y, 0));
				break;
			}
			const Vector<Vector3> array = p_arrays[ai];
			ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
			Vector3 lo, hi;
			for (int i = 0; i < p_vertex_array_len; i++) {
				lo = i == 0 ? array[i] : lo.min(array[i]);
				hi = i == 0 ? array[i] : hi.max(array[i]);
			}
			r_aabb = AABB(lo, (hi - lo).max(min_extent_3d));
			if (!compressed) {
				for (int i = 0; i < p_vertex_array_len; i++) {
					for (int k = 0; k < 3; k++) {
						put_f32(s.position(i) + 4 * k, array[i][k]);
					}
				}
			} else if (p_format & ARRAY_FORMAT_NORMAL) {
				const Error err = write_compressed_frames(p_arrays, array, r_aabb, s);
				if (err != OK) {
					return err;
				}
			} else {
				for (int i = 0; i < p_vertex_array_len; i++) {
					const Vector3 rel = (array[i] - r_aabb.position) / r_aabb.size;
					for (int k = 0; k < 3; k++) {
						put_u16(s.position(i) + 2 * k, unorm16(rel[k]));
					}
					put_u16(s.position(i) + 6, 0);
				}
			}
		} break;
		case ARRAY_NORMAL: {
			if (compressed) {
				break;
			}
			ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
			const Vector<Vector3> array = p_arrays[ai];
			ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
			for (int i = 0; i < p_vertex_array_len; i++) {
				put_normal(s.normal(ai, i), array[i]);
			}
		} break;
		case ARRAY_TANGENT: {
			if (compressed) {
				break;
			}
			const Variant::Type type = p_arrays[ai].get_type();
			ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY && type != Variant::NIL, ERR_INVALID_PARAMETER);
			if (type == Variant::NIL) {
				ERR_FAIL_COND_V(p_arrays[RenderingServer::ARRAY_NORMAL].get_type() != Variant::PACKED_VECTOR3_ARRAY, ERR_INVALID_PARAMETER);
				const Vector<Vector3> normal_array = p_arrays[ARRAY_NORMAL];
				ERR_FAIL_COND_V(normal_array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
				for (int i = 0; i < p_vertex_array_len; i++) {
					put_tangent(s.normal(ai, i), generated_tangent(normal_array[i]), 1.0f);
				}
				break;
			}
			const Vector<float> array = p_arrays[ai];
			ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
			for (int i = 0; i < p_vertex_array_len; i++) {
				const float *t = &array[i * 4];
				put_tangent(s.normal(ai, i), Vector3(t[0], t[1], t[2]), t[3]);
			}
		} break;
		case ARRAY_COLOR: {
			ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_COLOR_ARRAY, ERR_INVALID_PARAMETER);
			const Vector<Color> array = p_arrays[ai];
			ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
			for (int i = 0; i < p_vertex_array_len; i++) {
				uint8_t *w = s.attrib(ai, i);
				for (int k = 0; k < 4; k++) {
					w[k] = unorm8_d(double(array[i][k]));
				}
			}
		} break;
		case ARRAY_TEX_UV:
		case ARRAY_TEX_UV2: {
			ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_VECTOR3_ARRAY && p_arrays[ai].get_type() != Variant::PACKED_VECTOR2_ARRAY, ERR_INVALID_PARAMETER);
			const Vector<Vector2> array = p_arrays[ai];
			ERR_FAIL_COND_V(array.size() != p_vertex_array_len, ERR_INVALID_PARAMETER);
			const bool scaled = !(Math::abs(r_uv_scale.x) < 0.00001f && Math::abs(r_uv_scale.y) < 0.00001f && Math::abs(r_uv_scale.z) < 0.00001f && Math::abs(r_uv_scale.w) < 0.00001f);
			const Vector2 scale = ai == ARRAY_TEX_UV ? Vector2(r_uv_scale.x, r_uv_scale.y) : Vector2(r_uv_scale.z, r_uv_scale.w);
			for (int i = 0; i < p_vertex_array_len; i++) {
				uint8_t *w = s.attrib(ai, i);
				if (!compressed) {
					put_f32(w, array[i].x);
					put_f32(w + 4, array[i].y);
					continue;
				}
				const Vector2 uv = scaled ? array[i] / scale + Vector2(0.5f, 0.5f) : array[i];
				put_u16(w, unorm16(uv.x));
				put_u16(w + 2, unorm16(uv.y));
			}
		} break;
		case ARRAY_CUSTOM0:
		case ARRAY_CUSTOM1:
		case ARRAY_CUSTOM2:
		case ARRAY_CUSTOM3: {
			const uint32_t f = (p_format >> (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * (ai - ARRAY_CUSTOM0))) & ARRAY_FORMAT_CUSTOM_MASK;
			if (f <= ARRAY_CUSTOM_RGBA_HALF) {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_BYTE_ARRAY, ERR_INVALID_PARAMETER);
				const Vector<uint8_t> array = p_arrays[ai];
				int bytes = 4;
				if (f == ARRAY_CUSTOM_RGBA_HALF) {
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 8, ERR_INVALID_PARAMETER);
					bytes = 8;
				} else {
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len * 4, ERR_INVALID_PARAMETER);
				}
				for (int i = 0; i < p_vertex_array_len; i++) {
					memcpy(s.attrib(ai, i), array.ptr() + i * bytes, bytes);
				}
			} else {
				ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_FLOAT32_ARRAY, ERR_INVALID_PARAMETER);
				const Vector<float> array = p_arrays[ai];
				const int s_count = int(f) - ARRAY_CUSTOM_R_FLOAT + 1;
				{
					const int s = s_count;
					ERR_FAIL_COND_V(array.size() != p_vertex_array_len * s, ERR_INVALID_PARAMETER);
				}
				for (int i = 0; i < p_vertex_array_len; i++) {
					for (int k = 0; k < s_count; k++) {
						put_f32(s.attrib(ai, i) + 4 * k, array[i * s_count + k]);
					}
				}
			}
		} break;
		case ARRAY_BONES: {
			const Vector<int> array = p_arrays[ai];
			ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
			for (int i = 0; i < p_vertex_array_len; i++) {
				uint8_t *w = s.skin(ai, i);
				for (int k = 0; k < bone_count; k++) {
					const uint16_t bone = uint16_t(array[i * bone_count + k]);
					put_u16(w + 2 * k, bone);
					max_bone = MAX(max_bone, int(bone));
				}
			}
		} break;
		case ARRAY_WEIGHTS: {
			const Variant::Type type = p_arrays[ai].get_type();
			ERR_FAIL_COND_V(type != Variant::PACKED_FLOAT32_ARRAY && type != Variant::PACKED_FLOAT64_ARRAY, ERR_INVALID_PARAMETER);
			if (type == Variant::PACKED_FLOAT64_ARRAY) {
				const Vector<double> array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
				for (int i = 0; i < p_vertex_array_len * bone_count; i++) {
					put_u16(s.skin(ai, i / bone_count) + 2 * (i % bone_count), unorm16_d(array[i]));
				}
			} else {
				const Vector<float> array = p_arrays[ai];
				ERR_FAIL_COND_V(array.size() != (int32_t)(p_vertex_array_len * bone_count), ERR_INVALID_PARAMETER);
				for (int i = 0; i < p_vertex_array_len * bone_count; i++) {
					put_u16(s.skin(ai, i / bone_count) + 2 * (i % bone_count), unorm16(array[i]));
				}
			}
		} break;
		case ARRAY_INDEX: {
			uint8_t *iw = r_index_array.ptrw();
			ERR_FAIL_NULL_V(iw, ERR_INVALID_DATA);
			ERR_FAIL_COND_V(p_index_array_len <= 0, ERR_INVALID_DATA);
			ERR_FAIL_COND_V(p_arrays[ai].get_type() != Variant::PACKED_INT32_ARRAY, ERR_INVALID_PARAMETER);
			const Vector<int> indices = p_arrays[ai];
			ERR_FAIL_COND_V(indices.is_empty(), ERR_INVALID_PARAMETER);
			ERR_FAIL_COND_V(indices.size() != p_index_array_len, ERR_INVALID_PARAMETER);
			const bool narrow = uint32_t(p_vertex_array_len) - 1 < (1 << 16);
			for (int i = 0; i < p_index_array_len; i++) {
				if (narrow) {
					put_u16(iw + i * 2, uint16_t(indices[i]));
				} else {
					put_u32(iw + i * 4, uint32_t(indices[i]));
				}
			}
		} break;
		}
	}

	if (p_format & ARRAY_FORMAT_BONES) {
		const int total_bones = max_bone + 1;
		const bool was_empty = r_bone_aabb.is_empty();
		r_bone_aabb.resize(total_bones);
		AABB *bw = r_bone_aabb.ptrw();
		if (was_empty) {
			for (int i = 0; i < total_bones; i++) {
				bw[i].size = Vector3(-1, -1, -1);
			}
		}
		const Vector<Vector3> vertices = p_arrays[ARRAY_VERTEX];
		const Vector<int> bones = p_arrays[ARRAY_BONES];
		const Vector<float> weights = p_arrays[ARRAY_WEIGHTS];
		bool any_valid = false;
		const int vs = vertices.size();
		if (vs > 0 && bones.size() == vs * bone_count && weights.size() == bones.size()) {
			for (int i = 0; i < vs; i++) {
				for (int k = 0; k < bone_count; k++) {
					if (weights[i * bone_count + k] == 0.0f) {
						continue;
					}
					const int idx = bones[i * bone_count + k];
					ERR_FAIL_INDEX_V(idx, total_bones, ERR_INVALID_DATA);
					if (bw[idx].size.x < 0) {
						bw[idx] = AABB(vertices[i], min_extent_3d);
						any_valid = true;
					} else {
						expand(bw[idx].position, bw[idx].size, vertices[i]);
					}
				}
			}
		}
		if (was_empty && !any_valid) {
			r_bone_aabb.clear();
		}
	}
	return OK;
}

Error RenderingServer::mesh_create_surface_data_from_arrays(SurfaceData *r_surface_data, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, uint64_t p_compress_format) {
	ERR_FAIL_INDEX_V(p_primitive, RenderingServer::PRIMITIVE_MAX, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V(p_arrays.size() != RenderingServer::ARRAY_MAX, ERR_INVALID_PARAMETER);

	uint64_t format = 0;
	int array_len = 0;
	int index_array_len = 0;
	for (int i = 0; i < ARRAY_MAX; i++) {
		if (p_arrays[i].get_type() == Variant::NIL) {
			continue;
		}
		format |= uint64_t(1) << i;
		if (i == ARRAY_VERTEX) {
			const Variant::Type type = p_arrays[i].get_type();
			if (type == Variant::PACKED_VECTOR3_ARRAY) {
				ERR_FAIL_COND_V(p_compress_format & ARRAY_FLAG_USE_2D_VERTICES, ERR_INVALID_PARAMETER);
				array_len = Vector<Vector3>(p_arrays[i]).size();
			} else if (type == Variant::PACKED_VECTOR2_ARRAY) {
				format |= ARRAY_FLAG_USE_2D_VERTICES;
				array_len = Vector<Vector2>(p_arrays[i]).size();
			} else {
				ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Vertex array must be a PackedVector2Array or PackedVector3Array.");
			}
			ERR_FAIL_COND_V(array_len == 0, ERR_INVALID_DATA);
		} else if (i == ARRAY_NORMAL) {
			if (p_arrays[ARRAY_TANGENT].get_type() == Variant::NIL) {
				// Tangents are made from the normals.
				format |= ARRAY_FORMAT_TANGENT;
			}
		} else if (i == ARRAY_BONES) {
			if (p_arrays[i].get_type() != Variant::PACKED_INT32_ARRAY) {
				ERR_FAIL_V_MSG(ERR_INVALID_DATA, "Bones array must be a PackedInt32Array.");
			}
			const Vector<Vector3> vertices = p_arrays[ARRAY_VERTEX];
			if (Vector<int>(p_arrays[i]).size() / 8 == vertices.size()) {
				format |= ARRAY_FLAG_USE_8_BONE_WEIGHTS;
			}
		} else if (i == ARRAY_INDEX) {
			index_array_len = Vector<int>(p_arrays[i]).size();
		}
	}

	for (int bs = 0; bs < p_blend_shapes.size(); bs++) {
		const Array shape = p_blend_shapes[bs];
		uint64_t bsformat = 0;
		for (int j = 0; j < shape.size(); j++) {
			if (shape[j].get_type() != Variant::NIL) {
				bsformat |= uint64_t(1) << j;
			}
		}
		if (bsformat & ARRAY_FORMAT_NORMAL) {
			bsformat |= ARRAY_FORMAT_TANGENT;
		}
		ERR_FAIL_COND_V_MSG(bsformat != (format & RenderingServer::ARRAY_FORMAT_BLEND_SHAPE_MASK), ERR_INVALID_PARAMETER, "Blend shape format must match the main array format for Vertex, Normal and Tangent arrays.");
	}

	// Custom formats and flags come from the caller; presence and version do not.
	format |= p_compress_format & ~(uint64_t((1 << ARRAY_MAX) - 1) | VERSION_IN_PLACE);
	format = (format & ~VERSION_IN_PLACE) | ARRAY_FLAG_FORMAT_CURRENT_VERSION;

	uint32_t offsets[ARRAY_MAX];
	uint32_t vertex_stride, normal_stride, attrib_stride, skin_stride;
	mesh_surface_make_offsets_from_format(format, array_len, index_array_len, offsets, vertex_stride, normal_stride, attrib_stride, skin_stride);

	if (!(format & (ARRAY_FORMAT_VERTEX | ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY))) {
		ERR_PRINT("Mesh created without vertex array. This mesh will not be visible with the default shader. If using an empty vertex array is intentional, create the mesh with the ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY flag to silence this error.");
		format |= ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY;
	}
	if ((format & ARRAY_FLAG_COMPRESS_ATTRIBUTES) && (format & (ARRAY_FORMAT_NORMAL | ARRAY_FORMAT_TANGENT))) {
		ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_VERTEX), ERR_INVALID_PARAMETER, "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using normals or tangents without vertex array.");
		ERR_FAIL_COND_V_MSG(!(format & RenderingServer::ARRAY_FORMAT_NORMAL), ERR_INVALID_PARAMETER, "Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using tangents without normal array.");
	}

	const uint32_t index_size = uint32_t(array_len) - 1 < (1 << 16) ? 2 : 4;
	Vector<uint8_t> vertex_array, attrib_array, skin_array, index_array;
	vertex_array.resize(array_len * (vertex_stride + normal_stride));
	attrib_array.resize(array_len * attrib_stride);
	skin_array.resize(array_len * skin_stride);
	index_array.resize(index_array_len * index_size);

	AABB aabb;
	Vector<AABB> bone_aabb;
	Vector4 uv_scale;
	const Error err = _surface_set_data(p_arrays, format, offsets, vertex_stride, normal_stride, attrib_stride, skin_stride, vertex_array, attrib_array, skin_array, array_len, index_array, index_array_len, aabb, bone_aabb, uv_scale);
	ERR_FAIL_COND_V_MSG(err != OK, ERR_INVALID_DATA, "Invalid array format for surface.");

	Vector<uint8_t> blend_shape_data;
	if (p_blend_shapes.size()) {
		const uint64_t bs_format = format & ARRAY_FORMAT_BLEND_SHAPE_MASK;
		uint32_t bs_offsets[ARRAY_MAX];
		uint32_t bs_vertex_stride, bs_normal_stride, bs_attrib_stride, bs_skin_stride;
		mesh_surface_make_offsets_from_format(bs_format, array_len, 0, bs_offsets, bs_vertex_stride, bs_normal_stride, bs_attrib_stride, bs_skin_stride);
		for (int bs = 0; bs < p_blend_shapes.size(); bs++) {
			// A shape may leave out trailing slots; they read as absent.
			Array shape = Array(p_blend_shapes[bs]).duplicate();
			if (shape.size() < ARRAY_MAX) {
				shape.resize(ARRAY_MAX);
			}
			Vector<uint8_t> vertex_array_shape;
			vertex_array_shape.resize(array_len * (bs_vertex_stride + bs_normal_stride));
			Vector<uint8_t> noattrib, noskin, noindex;
			AABB bs_aabb;
			Vector<AABB> bs_bones;
			Vector4 bs_uv_scale;
			const Error err2 = _surface_set_data(shape, bs_format, bs_offsets, bs_vertex_stride, bs_normal_stride, 0, 0, vertex_array_shape, noattrib, noskin, array_len, noindex, 0, bs_aabb, bs_bones, bs_uv_scale);
			ERR_FAIL_COND_V_MSG(err2 != OK, ERR_INVALID_DATA, "Invalid blend shape array format for surface.");
			const Vector3 end = (aabb.position + aabb.size).max(bs_aabb.position + bs_aabb.size);
			aabb.position = aabb.position.min(bs_aabb.position);
			aabb.size = end - aabb.position;
			blend_shape_data.append_array(vertex_array_shape);
		}
	}

	Vector<SurfaceData::Lod> lods;
	if (index_array_len > 0) {
		Array keys = p_lods.keys();
		keys.sort();
		for (int k = 0; k < keys.size(); k++) {
			const float distance = keys[k];
			ERR_CONTINUE(distance <= 0.0);
			const Vector<int> indices = p_lods[keys[k]];
			ERR_CONTINUE(indices.is_empty());
			const uint32_t index_count = indices.size();
			ERR_CONTINUE(index_count >= (uint32_t)index_array_len);
			const int width = array_len > (1 << 16) ? 4 : 2;
			SurfaceData::Lod lod;
			lod.edge_length = distance;
			lod.index_data.resize(index_count * width);
			uint8_t *w = lod.index_data.ptrw();
			for (uint32_t i = 0; i < index_count; i++) {
				if (width == 4) {
					put_u32(w + i * 4, uint32_t(indices[i]));
				} else {
					put_u16(w + i * 2, uint16_t(indices[i]));
				}
			}
			lods.push_back(lod);
		}
	}

	SurfaceData &sd = *r_surface_data;
	sd.primitive = p_primitive;
	sd.format = format;
	sd.vertex_data = vertex_array;
	sd.attribute_data = attrib_array;
	sd.skin_data = skin_array;
	sd.vertex_count = array_len;
	sd.index_data = index_array;
	sd.index_count = index_array_len;
	sd.aabb = aabb;
	sd.bone_aabbs = bone_aabb;
	sd.blend_shape_data = blend_shape_data;
	sd.lods = lods;
	sd.uv_scale = uv_scale;
	return OK;
}

void RenderingServer::mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_levels_of_detail, BitField<ArrayFormat> p_compress_format) {
	SurfaceData sd;
	const Error err = mesh_create_surface_data_from_arrays(&sd, p_primitive, p_arrays, p_blend_shapes, p_levels_of_detail, uint64_t(int64_t(p_compress_format)));
	if (err != OK) {
		return;
	}
	mesh_add_surface(p_mesh, sd);
}
