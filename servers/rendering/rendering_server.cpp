#include "servers/rendering/rendering_server.h"

#include "core/os/os.h"
#include "core/templates/singleton_slot.h"
#include "core/variant/typed_array.h"

RenderingServer *RenderingServer::singleton = nullptr;

RenderingServer::RenderingServer() {
	singleton_set(singleton, this);
}

RenderingServer::~RenderingServer() {
	singleton_clear(singleton, this);
}

RID RenderingServer::instance_create2(RID p_base, RID p_scenario) {
	// Attaching reports its own failures; the instance is returned anyway.
	RID instance = instance_create();
	instance_set_base(instance, p_base);
	instance_set_scenario(instance, p_scenario);
	return instance;
}

TypedArray<StringName> RenderingServer::global_shader_parameter_get_list() const {
	TypedArray<StringName> list;
	const Vector<StringName> names = global_shader_parameter_get_names();
	list.resize(names.size());
	for (int i = 0; i < names.size(); i++) {
		list[i] = names[i];
	}
	return list;
}

void RenderingServer::set_boot_image(const Ref<Image> &p_image, const Color &p_color, bool p_scale, bool p_filter) {
	set_boot_image_with_stretch(p_image, p_color, p_scale ? SPLASH_STRETCH_MODE_KEEP : SPLASH_STRETCH_MODE_DISABLED, p_filter);
}

bool RenderingServer::is_render_loop_enabled() const {
	return render_loop_enabled;
}

void RenderingServer::set_render_loop_enabled(bool p_enable) {
	render_loop_enabled = p_enable;
}

void RenderingServer::mesh_add_surface_from_convex_mesh(RID p_mesh, const Geometry3D::PolyhedronData &p_mesh_data) {
	Vector<Vector3> positions;
	Vector<Vector3> normals;
	const int vertex_count = p_mesh_data.vertices.size();
	for (const Geometry3D::PolyhedronData::Face &face : p_mesh_data.faces) {
		const Vector<int32_t> &corners = face.corners;
		const int n = corners.size();
		if (n < 3) {
			continue;
		}
		// A corner beyond the vertex list would read outside it: the face is
		// dropped whole rather than drawn with a made-up vertex.
		bool valid = true;
		for (int i = 0; i < n; i++) {
			if (corners[i] < 0 || corners[i] >= vertex_count) {
				valid = false;
				break;
			}
		}
		ERR_CONTINUE_MSG(!valid, "A face of the convex mesh names a vertex it does not have; the face is skipped.");
		for (int k = 1; k < n - 1; k++) {
			const int32_t triangle[3] = {corners[0], corners[k], corners[k + 1]};
			for (int32_t index : triangle) {
				positions.push_back(p_mesh_data.vertices[index]);
				normals.push_back(face.plane.normal);
			}
		}
	}
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = positions;
	arrays[ARRAY_NORMAL] = normals;
	mesh_add_surface_from_arrays(p_mesh, PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), 0);
}

void RenderingServer::mesh_add_surface_from_convex_planes(RID p_mesh, const Vector<Plane> &p_planes) {
	const Geometry3D::PolyhedronData data = Geometry3D::convex_mesh_from_planes(p_planes);
	mesh_add_surface_from_convex_mesh(p_mesh, data);
}

Rect2 RenderingServer::debug_canvas_item_get_rect(RID p_item) {
	// The script form does not reach the renderer's bounds.
	(void)p_item;
	return Rect2();
}

String RenderingServer::get_current_rendering_driver_name() const {
	return OS::get_singleton() ? OS::get_singleton()->get_current_rendering_driver_name() : String();
}

String RenderingServer::get_current_rendering_method() const {
	return OS::get_singleton() ? OS::get_singleton()->get_current_rendering_method() : String();
}

RenderingDevice *RenderingServer::get_rendering_device() const {
	return RenderingDevice::get_singleton();
}

RenderingDevice *RenderingServer::create_local_rendering_device() const {
	RenderingDevice *device = RenderingDevice::get_singleton();
	return device ? device->create_local_device() : nullptr;
}
