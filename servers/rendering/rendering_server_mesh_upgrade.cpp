#include "servers/rendering/rendering_server.h"

#include "servers/rendering/rendering_server_mesh_codec.h"

#include <cstring>

// Surfaces stored with the older layout interleaved position, normal and
// tangent per vertex; the current one keeps positions apart from the
// normal/tangent pairs. Fields move byte for byte.

using RS = RenderingServer;

namespace {

struct OldLayout {
	uint32_t position = 0;      // P
	uint32_t normal = 0;        // N
	uint32_t normal_stride = 0; // S
};

OldLayout old_layout(uint64_t p_format) {
	OldLayout l;
	if (p_format & RS::ARRAY_FORMAT_VERTEX) {
		l.position = (p_format & RS::ARRAY_FLAG_USE_2D_VERTICES) ? 8 : 12;
	}
	l.normal = (p_format & RS::ARRAY_FORMAT_NORMAL) ? 4 : 0;
	l.normal_stride = l.normal + ((p_format & RS::ARRAY_FORMAT_TANGENT) ? 4 : 0);
	return l;
}

Vector<uint8_t> relayout_vertex_stream(uint64_t p_format, const Vector<uint8_t> &p_src, uint32_t p_vertex_count, uint32_t p_stride, const OldLayout &p_l) {
	Vector<uint8_t> dst;
	dst.resize(p_src.size());
	memset(dst.ptrw(), 0, dst.size());
	const uint8_t *r = p_src.ptr();
	uint8_t *w = dst.ptrw();
	const uint32_t n = p_vertex_count;
	for (uint32_t i = 0; i < n; i++) {
		if (p_format & RS::ARRAY_FORMAT_VERTEX) {
			memcpy(w + i * p_l.position, r + i * p_stride, p_l.position);
		}
		if (p_format & RS::ARRAY_FORMAT_NORMAL) {
			memcpy(w + n * p_l.position + i * p_l.normal_stride, r + i * p_stride + p_l.position, 4);
		}
		if (p_format & RS::ARRAY_FORMAT_TANGENT) {
			memcpy(w + n * p_l.position + p_l.normal + i * p_l.normal_stride, r + i * p_stride + p_l.position + p_l.normal, 4);
		}
	}
	return dst;
}

} // namespace

void RenderingServer::fix_surface_compatibility(SurfaceData &p_surface, const String &p_path) {
	(void)p_path;
	const uint64_t surface_version = p_surface.format & surface_codec::VERSION_IN_PLACE;
	ERR_FAIL_COND_MSG(surface_version > ARRAY_FLAG_FORMAT_CURRENT_VERSION, "Cannot convert surface with version provided (" + String::itos(surface_version >> ARRAY_FLAG_FORMAT_VERSION_SHIFT) + ") to current version (" + String::itos(ARRAY_FLAG_FORMAT_CURRENT_VERSION >> ARRAY_FLAG_FORMAT_VERSION_SHIFT) + ")");

	if (surface_version != ARRAY_FLAG_FORMAT_CURRENT_VERSION && !p_surface.vertex_data.is_empty() && p_surface.vertex_count != 0) {
		const OldLayout l = old_layout(p_surface.format);
		const uint32_t per_vertex = l.position + l.normal_stride;
		// Records come from files: a stream too short for its vertices would
		// be read past its end.
		ERR_FAIL_COND_MSG(uint64_t(p_surface.vertex_data.size()) < uint64_t(p_surface.vertex_count) * per_vertex, "The vertex data of the surface is shorter than its vertex count needs; the surface is left as it is.");
		const uint32_t stride = p_surface.vertex_data.size() / p_surface.vertex_count;
		p_surface.vertex_data = relayout_vertex_stream(p_surface.format, p_surface.vertex_data, p_surface.vertex_count, stride, l);

		if (!p_surface.blend_shape_data.is_empty()) {
			const uint32_t divisor = p_surface.vertex_count * per_vertex;
			// Without per-vertex fields no whole shape can be told apart.
			ERR_FAIL_COND(divisor == 0);
			ERR_FAIL_COND((p_surface.blend_shape_data.size() % divisor) != 0);
			Vector<uint8_t> new_blend_shape_data;
			for (int offset = 0; offset < p_surface.blend_shape_data.size(); offset += divisor) {
				new_blend_shape_data.append_array(relayout_vertex_stream(p_surface.format, p_surface.blend_shape_data.slice(offset, offset + divisor), p_surface.vertex_count, per_vertex, l));
			}
			ERR_FAIL_COND(p_surface.blend_shape_data.size() != new_blend_shape_data.size());
			p_surface.blend_shape_data = new_blend_shape_data;
		}
	}
	p_surface.format = (p_surface.format & ~surface_codec::VERSION_IN_PLACE) | ARRAY_FLAG_FORMAT_CURRENT_VERSION;
}
