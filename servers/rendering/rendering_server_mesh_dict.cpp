#include "servers/rendering/rendering_server.h"

#include "core/variant/typed_array.h"

// Surfaces in their script form: a dictionary keyed by the record's fields.

namespace {

Vector4 to_vector4(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::VECTOR2: {
		const Vector2 v = p_value;
		return Vector4(v.x, v.y, 0, 0);
	}
	case Variant::VECTOR2I: {
		const Vector2i v = p_value;
		return Vector4(v.x, v.y, 0, 0);
	}
	case Variant::VECTOR3: {
		const Vector3 v = p_value;
		return Vector4(v.x, v.y, v.z, 0);
	}
	case Variant::VECTOR3I: {
		const Vector3i v = p_value;
		return Vector4(v.x, v.y, v.z, 0);
	}
	case Variant::VECTOR4:
	case Variant::VECTOR4I:
		return p_value;
	default:
		return Vector4();
	}
}

AABB to_aabb(const Variant &p_value) {
	return p_value.get_type() == Variant::AABB ? AABB(p_value) : AABB();
}

} // namespace

RenderingServer::SurfaceData RenderingServer::_dict_to_surf(const Dictionary &p_dictionary) {
	ERR_FAIL_COND_V(!p_dictionary.has("primitive"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("format"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("vertex_data"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("vertex_count"), RenderingServer::SurfaceData());
	ERR_FAIL_COND_V(!p_dictionary.has("aabb"), RenderingServer::SurfaceData());

	SurfaceData sd;
	sd.primitive = PrimitiveType(int(p_dictionary["primitive"]));
	const Variant format = p_dictionary["format"];
	sd.format = format.get_type() == Variant::FLOAT ? (double(format) > 0 ? uint64_t(double(format)) : 0) : uint64_t(int64_t(format));
	sd.vertex_data = p_dictionary["vertex_data"];
	if (p_dictionary.has("attribute_data")) {
		sd.attribute_data = p_dictionary["attribute_data"];
	}
	if (p_dictionary.has("skin_data")) {
		sd.skin_data = p_dictionary["skin_data"];
	}
	sd.vertex_count = int(p_dictionary["vertex_count"]);
	if (p_dictionary.has("index_data")) {
		sd.index_data = p_dictionary["index_data"];
		ERR_FAIL_COND_V(!p_dictionary.has("index_count"), RenderingServer::SurfaceData());
		sd.index_count = int(p_dictionary["index_count"]);
	}
	sd.aabb = to_aabb(p_dictionary["aabb"]);
	if (p_dictionary.has("uv_scale")) {
		sd.uv_scale = to_vector4(p_dictionary["uv_scale"]);
	}
	if (p_dictionary.has("lods")) {
		const Array lods = p_dictionary["lods"];
		for (int i = 0; i < lods.size(); i++) {
			const Dictionary lod = lods[i];
			ERR_CONTINUE(!lod.has("edge_length"));
			ERR_CONTINUE(!lod.has("index_data"));
			SurfaceData::Lod level;
			level.edge_length = float(double(lod["edge_length"]));
			level.index_data = lod["index_data"];
			sd.lods.push_back(level);
		}
	}
	if (p_dictionary.has("bone_aabbs")) {
		const Array bone_aabbs = p_dictionary["bone_aabbs"];
		for (int i = 0; i < bone_aabbs.size(); i++) {
			sd.bone_aabbs.push_back(to_aabb(bone_aabbs[i]));
		}
	}
	if (p_dictionary.has("blend_shape_data")) {
		sd.blend_shape_data = p_dictionary["blend_shape_data"];
	}
	if (p_dictionary.has("material")) {
		sd.material = p_dictionary["material"];
	}
	return sd;
}

Dictionary RenderingServer::_mesh_get_surface(RID p_mesh, int p_surface) {
	const SurfaceData sd = mesh_get_surface(p_mesh, p_surface);
	Dictionary d;
	d["primitive"] = int64_t(sd.primitive);
	d["format"] = int64_t(sd.format);
	d["vertex_data"] = sd.vertex_data;
	if (!sd.attribute_data.is_empty()) {
		d["attribute_data"] = sd.attribute_data;
	}
	if (!sd.skin_data.is_empty()) {
		d["skin_data"] = sd.skin_data;
	}
	d["vertex_count"] = int64_t(sd.vertex_count);
	if (sd.index_count) {
		d["index_data"] = sd.index_data;
		d["index_count"] = int64_t(sd.index_count);
	}
	d["aabb"] = sd.aabb;
	d["uv_scale"] = sd.uv_scale;
	if (!sd.lods.is_empty()) {
		Array lods;
		for (const SurfaceData::Lod &lod : sd.lods) {
			Dictionary level;
			level["edge_length"] = double(lod.edge_length);
			level["index_data"] = lod.index_data;
			lods.push_back(level);
		}
		d["lods"] = lods;
	}
	if (!sd.bone_aabbs.is_empty()) {
		Array bone_aabbs;
		for (const AABB &aabb : sd.bone_aabbs) {
			bone_aabbs.push_back(aabb);
		}
		d["bone_aabbs"] = bone_aabbs;
	}
	if (!sd.blend_shape_data.is_empty()) {
		d["blend_shape_data"] = sd.blend_shape_data;
	}
	if (sd.material.is_valid()) {
		d["material"] = sd.material;
	}
	return d;
}

void RenderingServer::_mesh_add_surface(RID p_mesh, const Dictionary &p_surface) {
	mesh_add_surface(p_mesh, _dict_to_surf(p_surface));
}

RID RenderingServer::_mesh_create_from_surfaces(const TypedArray<Dictionary> &p_surfaces, int p_blend_shape_count) {
	Vector<SurfaceData> surfaces;
	for (int i = 0; i < p_surfaces.size(); i++) {
		surfaces.push_back(_dict_to_surf(p_surfaces[i]));
	}
	return mesh_create_from_surfaces(surfaces, p_blend_shape_count);
}
