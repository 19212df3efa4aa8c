#include "servers/rendering/rendering_server.h"

Error RenderingServer::mesh_create_surface_data_from_arrays(SurfaceData *r_surface_data, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_lods, uint64_t p_compress_format) {
	(void)r_surface_data;
	(void)p_primitive;
	(void)p_arrays;
	(void)p_blend_shapes;
	(void)p_lods;
	(void)p_compress_format;
	ERR_FAIL_V_MSG(ERR_UNAVAILABLE, "Surface packing is not available yet.");
}

void RenderingServer::mesh_add_surface_from_arrays(RID p_mesh, PrimitiveType p_primitive, const Array &p_arrays, const Array &p_blend_shapes, const Dictionary &p_levels_of_detail, BitField<ArrayFormat> p_compress_format) {
	SurfaceData sd;
	const Error err = mesh_create_surface_data_from_arrays(&sd, p_primitive, p_arrays, p_blend_shapes, p_levels_of_detail, uint64_t(int64_t(p_compress_format)));
	if (err != OK) {
		return;
	}
	mesh_add_surface(p_mesh, sd);
}

void RenderingServer::init() {
}
