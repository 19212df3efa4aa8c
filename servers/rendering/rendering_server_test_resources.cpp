#include "servers/rendering/rendering_server.h"

#include <cmath>

// Ready-made resources for debugging and placeholders, made once through the
// ordinary interface operations.

RID RenderingServer::get_test_texture() {
	if (test_texture.is_valid()) {
		return test_texture;
	}
	Vector<uint8_t> data;
	data.resize(256 * 256 * 3);
	uint8_t *w = data.ptrw();
	for (int y = 0; y < 256; y++) {
		for (int x = 0; x < 256; x++) {
			const uint8_t c = uint8_t(255 - (x + y) / 2);
			uint8_t *p = w + 768 * y + 3 * x;
			// Grid lines, two pixels wide every 32.
			if (x % 32 < 2 || y % 32 < 2) {
				p[0] = uint8_t(y);
				p[1] = c;
				p[2] = uint8_t(x);
			} else {
				p[0] = c;
				p[1] = uint8_t(x);
				p[2] = uint8_t(y);
			}
		}
	}
	test_texture = texture_2d_create(Image::create_from_data(256, 256, false, Image::FORMAT_RGB8, data));
	return test_texture;
}

RID RenderingServer::get_white_texture() {
	if (white_texture.is_valid()) {
		return white_texture;
	}
	Vector<uint8_t> data;
	data.resize(4 * 4 * 3);
	memset(data.ptrw(), 255, data.size());
	white_texture = texture_2d_create(Image::create_from_data(4, 4, false, Image::FORMAT_RGB8, data));
	return white_texture;
}

RID RenderingServer::_build_test_cube() {
	Vector<Vector3> positions;
	Vector<Vector3> normals;
	Vector<float> tangents;
	Vector<Vector3> uvs;
	static const Vector2 corner_uv[4] = {Vector2(0, 0), Vector2(0, 1), Vector2(1, 1), Vector2(1, 0)};
	for (int face = 0; face < 6; face++) {
		const int axis = face % 3;
		const float sign = face < 3 ? 1.0f : -1.0f;
		Vector3 corners[4];
		for (int k = 0; k < 4; k++) {
			const float b = 1.0f - 2.0f * float((k >> 1) & 1);
			const float c = b * (1.0f - 2.0f * float(k & 1));
			Vector3 v;
			v[axis] = 1.0f;
			v[(axis + 1) % 3] = b;
			v[(axis + 2) % 3] = c;
			// The far faces mirror the near ones, corners reversed.
			corners[face < 3 ? k : 3 - k] = v * sign;
		}
		Vector3 normal;
		normal[axis] = sign;
		for (int k : {0, 1, 2, 2, 3, 0}) {
			positions.push_back(corners[k]);
			normals.push_back(normal);
			tangents.push_back(normal.y);
			tangents.push_back(normal.z);
			tangents.push_back(normal.x);
			tangents.push_back(1.0f);
			uvs.push_back(Vector3(corner_uv[k].x, corner_uv[k].y, 0));
		}
	}
	Vector<int> indices;
	for (int i = 0; i < 36; i++) {
		indices.push_back(i);
	}
	const RID mesh = mesh_create();
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = positions;
	arrays[ARRAY_NORMAL] = normals;
	arrays[ARRAY_TANGENT] = tangents;
	arrays[ARRAY_TEX_UV] = uvs;
	arrays[ARRAY_INDEX] = indices;
	mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), 0);
	mesh_surface_set_material(mesh, 0, test_material);
	return mesh;
}

RID RenderingServer::make_sphere_mesh(int p_lats, int p_lons, float p_radius) {
	Vector<Vector3> positions;
	Vector<Vector3> normals;
	if (p_lats >= 1 && p_lons >= 1) {
		const double pi = 3.141592653589793;
		// 2 pi over the latitudes: the bands cover the sphere twice.
		const double lat_step = 2.0 * pi / p_lats;
		const double lon_step = 2.0 * pi / p_lons;
		for (int i = 1; i <= p_lats; i++) {
			const double phi0 = lat_step * (i - 1) - pi / 2;
			const double phi1 = lat_step * i - pi / 2;
			const double z0 = std::sin(phi0), r0 = std::cos(phi0);
			const double z1 = std::sin(phi1), r1 = std::cos(phi1);
			for (int j = p_lons; j >= 1; j--) {
				const double x0 = std::cos(lon_step * (j - 1)), y0 = std::sin(lon_step * (j - 1));
				const double x1 = std::cos(lon_step * j), y1 = std::sin(lon_step * j);
				const Vector3 p[4] = {
				    Vector3(float(x1 * r0), float(z0), float(y1 * r0)),
				    Vector3(float(x1 * r1), float(z1), float(y1 * r1)),
				    Vector3(float(x0 * r1), float(z1), float(y0 * r1)),
				    Vector3(float(x0 * r0), float(z0), float(y0 * r0)),
				};
				for (int k : {0, 1, 2, 2, 3, 0}) {
					normals.push_back(p[k]);
					positions.push_back(p[k] * p_radius);
				}
			}
		}
	}
	const RID mesh = mesh_create();
	Array arrays;
	arrays.resize(ARRAY_MAX);
	arrays[ARRAY_VERTEX] = positions;
	arrays[ARRAY_NORMAL] = normals;
	mesh_add_surface_from_arrays(mesh, PRIMITIVE_TRIANGLES, arrays, Array(), Dictionary(), 0);
	return mesh;
}
