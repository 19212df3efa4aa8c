#include "servers/rendering/rendering_server.h"

#include "core/variant/typed_array.h"

// The script-facing forms of operations whose interface takes engine-side
// containers.

namespace {

Vector<Ref<Image>> to_images(const TypedArray<Image> &p_array) {
	Vector<Ref<Image>> images;
	images.resize(p_array.size());
	for (int i = 0; i < p_array.size(); i++) {
		images.write[i] = p_array[i];
	}
	return images;
}

TypedArray<Dictionary> to_dictionaries(const List<PropertyInfo> &p_list) {
	TypedArray<Dictionary> out;
	for (const PropertyInfo &info : p_list) {
		out.push_back(Dictionary(info));
	}
	return out;
}

Vector<int64_t> to_ids(const Vector<ObjectID> &p_ids) {
	Vector<int64_t> out;
	out.resize(p_ids.size());
	for (int i = 0; i < p_ids.size(); i++) {
		out.write[i] = int64_t(uint64_t(p_ids[i]));
	}
	return out;
}

} // namespace

RID RenderingServer::_texture_2d_layered_create(const TypedArray<Image> &p_layers, TextureLayeredType p_layered_type) {
	return texture_2d_layered_create(to_images(p_layers), p_layered_type);
}

RID RenderingServer::_texture_3d_create(Image::Format p_format, int p_width, int p_height, int p_depth, bool p_mipmaps, const TypedArray<Image> &p_data) {
	return texture_3d_create(p_format, p_width, p_height, p_depth, p_mipmaps, to_images(p_data));
}

void RenderingServer::_texture_3d_update(RID p_texture, const TypedArray<Image> &p_data) {
	texture_3d_update(p_texture, to_images(p_data));
}

TypedArray<Image> RenderingServer::_texture_3d_get(RID p_texture) const {
	const Vector<Ref<Image>> images = texture_3d_get(p_texture);
	TypedArray<Image> out;
	out.resize(images.size());
	for (int i = 0; i < images.size(); i++) {
		out[i] = images[i];
	}
	return out;
}

TypedArray<Dictionary> RenderingServer::_get_shader_parameter_list(RID p_shader) const {
	List<PropertyInfo> list;
	get_shader_parameter_list(p_shader, &list);
	return to_dictionaries(list);
}

void RenderingServer::_particles_set_trail_bind_poses(RID p_particles, const TypedArray<Transform3D> &p_bind_poses) {
	Vector<Transform3D> poses;
	poses.resize(p_bind_poses.size());
	for (int i = 0; i < p_bind_poses.size(); i++) {
		poses.write[i] = p_bind_poses[i];
	}
	particles_set_trail_bind_poses(p_particles, poses);
}

TypedArray<Dictionary> RenderingServer::_instance_geometry_get_shader_parameter_list(RID p_instance) const {
	List<PropertyInfo> list;
	instance_geometry_get_shader_parameter_list(p_instance, &list);
	return to_dictionaries(list);
}

TypedArray<Dictionary> RenderingServer::_canvas_item_get_instance_shader_parameter_list(RID p_item) const {
	List<PropertyInfo> list;
	canvas_item_get_instance_shader_parameter_list(p_item, &list);
	return to_dictionaries(list);
}

Vector<int64_t> RenderingServer::_instances_cull_aabb(const AABB &p_aabb, RID p_scenario) const {
	return to_ids(instances_cull_aabb(p_aabb, p_scenario));
}

Vector<int64_t> RenderingServer::_instances_cull_ray(const Vector3 &p_from, const Vector3 &p_to, RID p_scenario) const {
	return to_ids(instances_cull_ray(p_from, p_to, p_scenario));
}

Vector<int64_t> RenderingServer::_instances_cull_convex(const TypedArray<Plane> &p_planes, RID p_scenario) const {
	Vector<Plane> planes;
	for (int i = 0; i < p_planes.size(); i++) {
		const Variant v = p_planes[i];
		ERR_FAIL_COND_V(v.get_type() != Variant::PLANE, PackedInt64Array());
		planes.push_back(v);
	}
	return to_ids(instances_cull_convex(planes, p_scenario));
}
