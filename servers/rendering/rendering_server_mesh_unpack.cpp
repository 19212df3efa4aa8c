#include "servers/rendering/rendering_server.h"

#include "core/variant/typed_array.h"
#include "servers/rendering/rendering_server_mesh_codec.h"

// Reading packed surfaces back into script arrays.

using namespace surface_codec;

namespace {

Vector3 octahedral_unfold(float p_a, float p_b) {
	float a = p_a, b = p_b;
	const float z = 1.0f - Math::abs(a) - Math::abs(b);
	const float t = CLAMP(-z, 0.0f, 1.0f);
	a += a >= 0.0f ? -t : t;
	b += b >= 0.0f ? -t : t;
	const float length_squared = a * a + b * b + z * z;
	if (length_squared == 0.0f) {
		return Vector3();
	}
	const float length = Math::sqrt(length_squared);
	return Vector3(a / length, b / length, z / length);
}

Vector3 decode_octahedral(const uint8_t *p_src) {
	return octahedral_unfold(from_unorm16(get_u16(p_src)) * 2.0f - 1.0f, from_unorm16(get_u16(p_src + 2)) * 2.0f - 1.0f);
}

} // namespace

Array RenderingServer::_unpack_surface_arrays(uint64_t p_format, const Vector<uint8_t> &p_vertex_data, const Vector<uint8_t> &p_attrib_data, const Vector<uint8_t> &p_skin_data, uint32_t p_vertex_len, const Vector<uint8_t> &p_index_data, uint32_t p_index_len, const AABB &p_aabb, const Vector4 &p_uv_scale) const {
	uint32_t offsets[ARRAY_MAX];
	uint32_t vs, ns, as, ss;
	mesh_surface_make_offsets_from_format(p_format, p_vertex_len, p_index_len, offsets, vs, ns, as, ss);
	const uint8_t *vr = p_vertex_data.ptr();
	const uint8_t *ar = p_attrib_data.ptr();
	const uint8_t *sr = p_skin_data.ptr();
	const int n = int(p_vertex_len);
	const bool compressed = p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES;
	const bool scaled = !(Math::abs(p_uv_scale.x) < 0.00001f && Math::abs(p_uv_scale.y) < 0.00001f && Math::abs(p_uv_scale.z) < 0.00001f && Math::abs(p_uv_scale.w) < 0.00001f);
	const int bone_count = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 8 : 4;

	Array ret;
	ret.resize(ARRAY_MAX);
	for (int i = 0; i < ARRAY_MAX; i++) {
		if (!(p_format & (uint64_t(1) << i))) {
			continue;
		}
		switch (i) {
		case ARRAY_VERTEX: {
			if (p_format & ARRAY_FLAG_USE_2D_VERTICES) {
				Vector<Vector2> arr;
				arr.resize(n);
				for (int j = 0; j < n; j++) {
					const uint8_t *p = vr + offsets[i] + j * vs;
					arr.write[j] = Vector2(get_f32(p), get_f32(p + 4));
				}
				ret[i] = arr;
				break;
			}
			Vector<Vector3> arr;
			arr.resize(n);
			Vector<Vector3> normals;
			Vector<float> tangents;
			const bool frames = compressed && (p_format & ARRAY_FORMAT_NORMAL);
			if (frames) {
				normals.resize(n);
				tangents.resize(n * 4);
			}
			for (int j = 0; j < n; j++) {
				const uint8_t *p = vr + offsets[i] + j * vs;
				if (!compressed) {
					arr.write[j] = Vector3(get_f32(p), get_f32(p + 4), get_f32(p + 8));
					continue;
				}
				const Vector3 q(from_unorm16(get_u16(p)), from_unorm16(get_u16(p + 2)), from_unorm16(get_u16(p + 4)));
				arr.write[j] = p_aabb.size * q + p_aabb.position;
				if (!frames) {
					continue;
				}
				const Vector3 axis = decode_octahedral(vr + offsets[ARRAY_NORMAL] + j * ns);
				const float w = from_unorm16(get_u16(p + 6));
				const float angle = float(Math::abs(2.0 * double(w) - 1.0) * 3.141592653589793);
				const float sign = w > 0.5f ? 1.0f : -1.0f;
				const float c = Math::cos(angle);
				const float s = Math::sin(angle);
				const float k = 1.0f - c;
				const float x = axis.x, y = axis.y, z = axis.z;
				normals.write[j] = Vector3(x * z * k - y * s, y * z * k + x * s, z * z + (1.0f - z * z) * c);
				float *t = tangents.ptrw() + j * 4;
				t[0] = x * x + (1.0f - x * x) * c;
				t[1] = x * y * k - z * s;
				t[2] = x * z * k + y * s;
				t[3] = sign;
			}
			ret[i] = arr;
			if (frames) {
				ret[ARRAY_NORMAL] = normals;
				ret[ARRAY_TANGENT] = tangents;
			}
		} break;
		case ARRAY_NORMAL: {
			if (compressed) {
				break;
			}
			Vector<Vector3> arr;
			arr.resize(n);
			for (int j = 0; j < n; j++) {
				arr.write[j] = decode_octahedral(vr + offsets[i] + j * ns);
			}
			ret[i] = arr;
		} break;
		case ARRAY_TANGENT: {
			if (compressed) {
				break;
			}
			Vector<float> arr;
			arr.resize(n * 4);
			for (int j = 0; j < n; j++) {
				const uint8_t *p = vr + offsets[i] + j * ns;
				const float a = from_unorm16(get_u16(p)) * 2.0f - 1.0f;
				const float t = from_unorm16(get_u16(p + 2)) * 2.0f - 1.0f;
				const float sign = t >= 0.0f ? 1.0f : -1.0f;
				const Vector3 v = octahedral_unfold(a, Math::abs(t) * 2.0f - 1.0f);
				float *w = arr.ptrw() + j * 4;
				w[0] = v.x;
				w[1] = v.y;
				w[2] = v.z;
				w[3] = sign;
			}
			ret[i] = arr;
		} break;
		case ARRAY_COLOR: {
			Vector<Color> arr;
			arr.resize(n);
			for (int j = 0; j < n; j++) {
				const uint8_t *p = ar + offsets[i] + j * as;
				arr.write[j] = Color(from_unorm8(p[0]), from_unorm8(p[1]), from_unorm8(p[2]), from_unorm8(p[3]));
			}
			ret[i] = arr;
		} break;
		case ARRAY_TEX_UV:
		case ARRAY_TEX_UV2: {
			Vector<Vector2> arr;
			arr.resize(n);
			const Vector2 scale = i == ARRAY_TEX_UV ? Vector2(p_uv_scale.x, p_uv_scale.y) : Vector2(p_uv_scale.z, p_uv_scale.w);
			for (int j = 0; j < n; j++) {
				const uint8_t *p = ar + offsets[i] + j * as;
				if (!compressed) {
					arr.write[j] = Vector2(get_f32(p), get_f32(p + 4));
					continue;
				}
				const Vector2 uv(from_unorm16(get_u16(p)), from_unorm16(get_u16(p + 2)));
				arr.write[j] = scaled ? (uv - Vector2(0.5f, 0.5f)) * scale : uv;
			}
			ret[i] = arr;
		} break;
		case ARRAY_CUSTOM0:
		case ARRAY_CUSTOM1:
		case ARRAY_CUSTOM2:
		case ARRAY_CUSTOM3: {
			const uint32_t f = (p_format >> (ARRAY_FORMAT_CUSTOM_BASE + ARRAY_FORMAT_CUSTOM_BITS * (i - ARRAY_CUSTOM0))) & ARRAY_FORMAT_CUSTOM_MASK;
			if (f <= ARRAY_CUSTOM_RGBA_HALF) {
				const int size = f == ARRAY_CUSTOM_RGBA_HALF ? 8 : 4;
				Vector<uint8_t> arr;
				arr.resize(n * size);
				for (int j = 0; j < n; j++) {
					memcpy(arr.ptrw() + j * size, ar + offsets[i] + j * as, size);
				}
				ret[i] = arr;
			} else {
				const int count = int(f) - ARRAY_CUSTOM_R_FLOAT + 1;
				Vector<float> arr;
				arr.resize(n * count);
				for (int j = 0; j < n; j++) {
					for (int k = 0; k < count; k++) {
						arr.write[j * count + k] = get_f32(ar + offsets[i] + j * as + 4 * k);
					}
				}
				ret[i] = arr;
			}
		} break;
		case ARRAY_BONES:
		case ARRAY_WEIGHTS: {
			Vector<int> bones;
			Vector<float> weights;
			for (int j = 0; j < n; j++) {
				const uint8_t *p = sr + offsets[i] + j * ss;
				for (int k = 0; k < bone_count; k++) {
					const uint16_t v = get_u16(p + 2 * k);
					if (i == ARRAY_BONES) {
						bones.push_back(v);
					} else {
						weights.push_back(from_unorm16(v));
					}
				}
			}
			ret[i] = i == ARRAY_BONES ? Variant(bones) : Variant(weights);
		} break;
		case ARRAY_INDEX: {
			Vector<int> arr;
			arr.resize(p_index_len);
			const uint8_t *ir = p_index_data.ptr();
			const bool narrow = ((p_vertex_len - 1) >> 16) == 0;
			for (uint32_t j = 0; j < p_index_len; j++) {
				arr.write[j] = narrow ? int(get_u16(ir + j * 2)) : int(get_u32(ir + j * 4));
			}
			ret[i] = arr;
		} break;
		}
	}
	return ret;
}

// Whether the buffers hold every byte the format and the counts describe;
// records come from files, and the decoder reads by offsets alone.
bool RenderingServer::_surface_buffers_fit(uint64_t p_format, uint32_t p_vertex_len, int64_t p_vertex_size, int64_t p_attrib_size, int64_t p_skin_size, uint32_t p_index_len, int64_t p_index_size) const {
	uint32_t offsets[ARRAY_MAX];
	uint32_t vs, ns, as, ss;
	mesh_surface_make_offsets_from_format(p_format & ~uint64_t(ARRAY_FORMAT_INDEX), p_vertex_len, 0, offsets, vs, ns, as, ss);
	const uint64_t n = p_vertex_len;
	const uint64_t index_size = (p_format & ARRAY_FORMAT_INDEX) ? uint64_t(p_index_len) * ((((p_vertex_len - 1) >> 16) == 0) ? 2 : 4) : 0;
	return uint64_t(p_vertex_size) >= n * (vs + ns) && uint64_t(p_attrib_size) >= n * as && uint64_t(p_skin_size) >= n * ss && uint64_t(p_index_size) >= index_size;
}

Array RenderingServer::mesh_create_arrays_from_surface_data(const SurfaceData &p_data) const {
	const Vector<uint8_t> &vertex_data = p_data.vertex_data;
	ERR_FAIL_COND_V(vertex_data.is_empty() && (p_data.format & RenderingServer::ARRAY_FORMAT_VERTEX), Array());
	ERR_FAIL_COND_V_MSG(!_surface_buffers_fit(p_data.format, p_data.vertex_count, vertex_data.size(), p_data.attribute_data.size(), p_data.skin_data.size(), p_data.index_count, p_data.index_data.size()), Array(), "The surface's buffers are shorter than its format and counts need.");
	return _unpack_surface_arrays(p_data.format, vertex_data, p_data.attribute_data, p_data.skin_data, p_data.vertex_count, p_data.index_data, p_data.index_count, p_data.aabb, p_data.uv_scale);
}

Array RenderingServer::mesh_surface_get_arrays(RID p_mesh, int p_surface) const {
	return mesh_create_arrays_from_surface_data(mesh_get_surface(p_mesh, p_surface));
}

Dictionary RenderingServer::mesh_surface_get_lods(RID p_mesh, int p_surface) const {
	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	ERR_FAIL_COND_V(sd.vertex_count == 0, Dictionary());
	Dictionary ret;
	const bool wide = sd.vertex_count > (1 << 16);
	for (const SurfaceData::Lod &lod : sd.lods) {
		const int count = lod.index_data.size() / (wide ? 4 : 2);
		Vector<int> indices;
		indices.resize(count);
		for (int i = 0; i < count; i++) {
			indices.write[i] = wide ? int(get_u32(lod.index_data.ptr() + i * 4)) : int(get_u16(lod.index_data.ptr() + i * 2));
		}
		ret[lod.edge_length] = indices;
	}
	return ret;
}

TypedArray<Array> RenderingServer::mesh_surface_get_blend_shape_arrays(RID p_mesh, int p_surface) const {
	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	ERR_FAIL_COND_V(sd.vertex_count == 0, Array());
	const Vector<uint8_t> blend_shape_data = sd.blend_shape_data;
	if (blend_shape_data.is_empty()) {
		return TypedArray<Array>();
	}
	const uint64_t format = sd.format & ARRAY_FORMAT_BLEND_SHAPE_MASK;
	uint32_t offsets[ARRAY_MAX];
	uint32_t vs, ns, as, ss;
	mesh_surface_make_offsets_from_format(format, sd.vertex_count, 0, offsets, vs, ns, as, ss);
	const uint32_t divisor = (vs + ns) * sd.vertex_count;
	// Without per-vertex fields there are no whole shapes to tell apart.
	ERR_FAIL_COND_V(divisor == 0, Array());
	ERR_FAIL_COND_V((blend_shape_data.size() % divisor) != 0, Array());
	const uint32_t blend_shape_count = blend_shape_data.size() / divisor;
	ERR_FAIL_COND_V(blend_shape_count != (uint32_t)mesh_get_blend_shape_count(p_mesh), Array());
	TypedArray<Array> ret;
	ret.resize(mesh_get_blend_shape_count(p_mesh));
	for (uint32_t i = 0; i < blend_shape_count; i++) {
		const Vector<uint8_t> bs = blend_shape_data.slice(divisor * i, divisor * (i + 1));
		ret[i] = _unpack_surface_arrays(format, bs, Vector<uint8_t>(), Vector<uint8_t>(), sd.vertex_count, Vector<uint8_t>(), 0, sd.aabb, sd.uv_scale);
	}
	return ret;
}
