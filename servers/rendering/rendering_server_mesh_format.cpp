#include "servers/rendering/rendering_server.h"

// The packed layout of a surface, computed from its format word alone.

namespace {

uint32_t custom_size(uint64_t p_format, int p_channel) {
	static const uint32_t sizes[RenderingServer::ARRAY_CUSTOM_MAX] = {4, 4, 4, 8, 4, 8, 12, 16};
	const uint64_t shift = RenderingServer::ARRAY_FORMAT_CUSTOM_BASE + RenderingServer::ARRAY_FORMAT_CUSTOM_BITS * p_channel;
	return sizes[(p_format >> shift) & RenderingServer::ARRAY_FORMAT_CUSTOM_MASK];
}

} // namespace

uint32_t RenderingServer::mesh_surface_get_format_offset(BitField<ArrayFormat> p_format, int p_vertex_count, int p_array_index) const {
	ERR_FAIL_INDEX_V(p_array_index, ARRAY_MAX, 0);
	uint32_t offsets[ARRAY_MAX];
	uint32_t vertex, normal, attribute, skin;
	mesh_surface_make_offsets_from_format(uint64_t(int64_t(p_format)) & ~uint64_t(ARRAY_FORMAT_INDEX), p_vertex_count, 0, offsets, vertex, normal, attribute, skin);
	return offsets[p_array_index];
}

#define VN_FORMAT_STRIDE(m_name, m_which)                                                                                                                                               \
	uint32_t RenderingServer::m_name(BitField<ArrayFormat> p_format, int p_vertex_count) const {                                                                                        \
		uint32_t offsets[ARRAY_MAX];                                                                                                                                                    \
		uint32_t strides[4];                                                                                                                                                            \
		mesh_surface_make_offsets_from_format(uint64_t(int64_t(p_format)) & ~uint64_t(ARRAY_FORMAT_INDEX), p_vertex_count, 0, offsets, strides[0], strides[1], strides[2], strides[3]); \
		return strides[m_which];                                                                                                                                                        \
	}

VN_FORMAT_STRIDE(mesh_surface_get_format_vertex_stride, 0)
VN_FORMAT_STRIDE(mesh_surface_get_format_normal_tangent_stride, 1)
VN_FORMAT_STRIDE(mesh_surface_get_format_attribute_stride, 2)
VN_FORMAT_STRIDE(mesh_surface_get_format_skin_stride, 3)
#undef VN_FORMAT_STRIDE

uint32_t RenderingServer::mesh_surface_get_format_index_stride(BitField<ArrayFormat> p_format, int p_vertex_count) const {
	if (!(uint64_t(int64_t(p_format)) & ARRAY_FORMAT_INDEX)) {
		return 0;
	}
	// 1 to 65536 vertices fit 16-bit indices; 0 wraps around to the wide form.
	return uint32_t(p_vertex_count) - 1 < (1 << 16) ? 2 : 4;
}

void RenderingServer::mesh_surface_make_offsets_from_format(uint64_t p_format, int p_vertex_len, int p_index_len, uint32_t *r_offsets, uint32_t &r_vertex_element_size, uint32_t &r_normal_element_size, uint32_t &r_attrib_element_size, uint32_t &r_skin_element_size) const {
	r_vertex_element_size = 0;
	r_normal_element_size = 0;
	r_attrib_element_size = 0;
	r_skin_element_size = 0;
	const bool compressed = p_format & ARRAY_FLAG_COMPRESS_ATTRIBUTES;
	const uint32_t bone_size = (p_format & ARRAY_FLAG_USE_8_BONE_WEIGHTS) ? 16 : 8;

	for (int i = 0; i < ARRAY_MAX; i++) {
		r_offsets[i] = 0;
		if (!(p_format & (uint64_t(1) << i))) {
			continue;
		}
		uint32_t *stride = nullptr;
		uint32_t size = 0;
		switch (i) {
		case ARRAY_VERTEX:
			stride = &r_vertex_element_size;
			size = ((p_format & ARRAY_FLAG_USE_2D_VERTICES) || compressed) ? 8 : 12;
			break;
		case ARRAY_NORMAL:
			stride = &r_normal_element_size;
			size = 4;
			break;
		case ARRAY_TANGENT:
			stride = &r_normal_element_size;
			size = compressed ? 0 : 4;
			break;
		case ARRAY_COLOR:
			stride = &r_attrib_element_size;
			size = 4;
			break;
		case ARRAY_TEX_UV:
		case ARRAY_TEX_UV2:
			stride = &r_attrib_element_size;
			size = compressed ? 4 : 8;
			break;
		case ARRAY_CUSTOM0:
		case ARRAY_CUSTOM1:
		case ARRAY_CUSTOM2:
		case ARRAY_CUSTOM3:
			stride = &r_attrib_element_size;
			size = custom_size(p_format, i - ARRAY_CUSTOM0);
			break;
		case ARRAY_BONES:
		case ARRAY_WEIGHTS:
			stride = &r_skin_element_size;
			size = bone_size;
			break;
		case ARRAY_INDEX:
			if (p_index_len <= 0) {
				ERR_PRINT("index_array_len==NO_INDEX_ARRAY");
				continue;
			}
			r_offsets[i] = uint32_t(p_vertex_len) - 1 < (1 << 16) ? 2 : 4;
			continue;
		}
		r_offsets[i] = *stride;
		if (i == ARRAY_NORMAL || i == ARRAY_TANGENT) {
			// Normals and tangents follow every position in the vertex stream.
			r_offsets[i] += uint32_t(p_vertex_len) * r_vertex_element_size;
		}
		*stride += size;
	}
}
