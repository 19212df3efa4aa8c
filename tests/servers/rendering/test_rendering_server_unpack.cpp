#include "servers/rendering/rendering_server_headless.h"

#include "core/variant/typed_array.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace test_rendering_server_unpack {

using RS = RenderingServer;

// A headless server that keeps the surfaces it is given, so the script
// forms that read them back can be exercised.
class SurfaceKeepingServer : public RenderingServerHeadless {
	VNCLASS(SurfaceKeepingServer, RenderingServerHeadless);

public:
	Vector<SurfaceData> surfaces;
	int blend_shape_count = 0;

	void mesh_add_surface(RID, const SurfaceData &p_surface) override { surfaces.push_back(p_surface); }
	SurfaceData mesh_get_surface(RID, int p_surface) const override { return p_surface < surfaces.size() ? surfaces[p_surface] : SurfaceData(); }
	int mesh_get_blend_shape_count(RID) const override { return blend_shape_count; }
};

Array arrays_with(std::initializer_list<std::pair<int, Variant>> p_slots) {
	Array arrays;
	arrays.resize(RS::ARRAY_MAX);
	for (const auto &[slot, value] : p_slots) {
		arrays[slot] = value;
	}
	return arrays;
}

template <typename T>
Vector<T> vec(std::initializer_list<T> p_values) {
	Vector<T> out;
	for (const T &v : p_values) {
		out.push_back(v);
	}
	return out;
}

const Vector<Vector3> POSITIONS = vec({Vector3(0, 0, 0), Vector3(1, 0.5f, 0), Vector3(0, 2, 3), Vector3(-1, -1, 1)});
const Vector<Vector3> NORMALS = vec({Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0), Vector3(0.6f, 0, -0.8f)});

struct RoundTrip {
	const char *name;
	std::function<Array()> arrays;
	uint64_t flags;
	float tolerance; // on decoded floats
};

bool near(const Variant &p_a, const Variant &p_b, float p_tolerance) {
	if (p_a.get_type() == Variant::PACKED_VECTOR3_ARRAY) {
		const Vector<Vector3> a = p_a, b = p_b;
		for (int i = 0; i < a.size(); i++) {
			if (a.size() != b.size() || (a[i] - b[i]).length() > p_tolerance) {
				return false;
			}
		}
		return a.size() == b.size();
	}
	if (p_a.get_type() == Variant::PACKED_VECTOR2_ARRAY) {
		const Vector<Vector2> a = p_a, b = p_b;
		for (int i = 0; i < a.size() && a.size() == b.size(); i++) {
			if ((a[i] - b[i]).length() > p_tolerance) {
				return false;
			}
		}
		return a.size() == b.size();
	}
	if (p_a.get_type() == Variant::PACKED_FLOAT32_ARRAY) {
		const Vector<float> a = p_a, b = p_b;
		for (int i = 0; i < a.size() && a.size() == b.size(); i++) {
			if (Math::abs(a[i] - b[i]) > p_tolerance) {
				return false;
			}
		}
		return a.size() == b.size();
	}
	if (p_a.get_type() == Variant::PACKED_COLOR_ARRAY) {
		const Vector<Color> a = p_a, b = p_b;
		for (int i = 0; i < a.size() && a.size() == b.size(); i++) {
			for (int k = 0; k < 4; k++) {
				if (Math::abs(a[i][k] - b[i][k]) > 1.0f / 255.0f) {
					return false;
				}
			}
		}
		return a.size() == b.size();
	}
	return p_a == p_b;
}

TEST(SurfaceRoundTripTest, PackedArraysReadBackForEveryArrayTypeAndFlag) {
	const RoundTrip cases[] = {
	    {"positions", [] { return arrays_with({{RS::ARRAY_VERTEX, POSITIONS}}); }, 0, 0},
	    {"2d positions", [] { return arrays_with({{RS::ARRAY_VERTEX, vec({Vector2(1, 2), Vector2(-3, 4), Vector2(0, 0), Vector2(5, 5)})}}); }, 0, 0},
	    {"normals and tangents", [] { return arrays_with({{RS::ARRAY_VERTEX, POSITIONS}, {RS::ARRAY_NORMAL, NORMALS}, {RS::ARRAY_TANGENT, vec({1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f, -1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f})}}); }, 0, 0.001f},
	    {"colors uvs customs", [] { return arrays_with({{RS::ARRAY_VERTEX, POSITIONS}, {RS::ARRAY_COLOR, vec({Color(1, 0, 0), Color(0, 1, 0, 0.5f), Color(0.2f, 0.4f, 0.6f, 0.8f), Color(0, 0, 0, 0)})}, {RS::ARRAY_TEX_UV, vec({Vector2(0, 0), Vector2(1, 1), Vector2(0.5f, 0.25f), Vector2(0.1f, 0.9f)})}, {RS::ARRAY_TEX_UV2, vec({Vector2(2, 0), Vector2(1, 3), Vector2(0.5f, 0.25f), Vector2(0.1f, 0.9f)})}, {RS::ARRAY_CUSTOM0, vec<uint8_t>({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16})}, {RS::ARRAY_CUSTOM1, vec({1.5f, -2.5f, 3.0f, 4.0f, 5.0f, 6.0f, 7.0f, 8.0f})}}); }, uint64_t(RS::ARRAY_CUSTOM_RG_FLOAT) << RS::ARRAY_FORMAT_CUSTOM1_SHIFT, 0},
	    {"bones weights indices", [] { return arrays_with({{RS::ARRAY_VERTEX, POSITIONS}, {RS::ARRAY_BONES, vec({0, 1, 2, 3, 4, 5, 6, 7, 0, 0, 0, 0, 9, 9, 9, 9})}, {RS::ARRAY_WEIGHTS, vec({1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f})}, {RS::ARRAY_INDEX, vec({0, 1, 2, 2, 3, 0})}}); }, 0, 0.0001f},
	    {"compressed", [] { return arrays_with({{RS::ARRAY_VERTEX, POSITIONS}, {RS::ARRAY_NORMAL, NORMALS}, {RS::ARRAY_TEX_UV, vec({Vector2(-2, 0), Vector2(3, 0.5f), Vector2(0, 0.25f), Vector2(1, 0)})}}); }, RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 0.002f},
	    {"compressed without normals", [] { return arrays_with({{RS::ARRAY_VERTEX, POSITIONS}, {RS::ARRAY_TEX_UV, vec({Vector2(0, 0), Vector2(1, 1), Vector2(0.5f, 0.25f), Vector2(0.1f, 0.9f)})}}); }, RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES, 0.001f},
	};
	RenderingServerHeadless server;
	for (const RoundTrip &c : cases) {
		SCOPED_TRACE(c.name);
		const Array in = c.arrays();
		RS::SurfaceData sd;
		ASSERT_EQ(server.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, in, Array(), Dictionary(), c.flags), OK);
		const Array out = server.mesh_create_arrays_from_surface_data(sd);
		ASSERT_EQ(out.size(), RS::ARRAY_MAX);
		for (int i = 0; i < RS::ARRAY_MAX; i++) {
			if (in[i].get_type() == Variant::NIL) {
				continue;
			}
			EXPECT_TRUE(near(in[i], out[i], c.tolerance)) << "slot " << i << ": " << u8(String(in[i])) << " vs " << u8(String(out[i]));
		}
	}
}

TEST(SurfaceRoundTripTest, ShortBuffersAreRefusedInsteadOfReadPastTheirEnd) {
	RenderingServerHeadless server;
	RS::SurfaceData sd;
	ASSERT_EQ(server.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, arrays_with({{RS::ARRAY_VERTEX, POSITIONS}, {RS::ARRAY_COLOR, vec({Color(), Color(), Color(), Color()})}, {RS::ARRAY_INDEX, vec({0, 1, 2})}}), Array(), Dictionary(), 0), OK);
	const struct {
		const char *name;
		std::function<void(RS::SurfaceData &)> damage;
	} cases[] = {
	    {"vertex", [](RS::SurfaceData &s) { s.vertex_data.resize(s.vertex_data.size() - 1); }},
	    {"attribute", [](RS::SurfaceData &s) { s.attribute_data.resize(4); }},
	    {"index", [](RS::SurfaceData &s) { s.index_count = 50; }},
	    {"vertex count", [](RS::SurfaceData &s) { s.vertex_count = 400; }},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		RS::SurfaceData damaged = sd;
		c.damage(damaged);
		ErrorCapture capture;
		EXPECT_EQ(server.mesh_create_arrays_from_surface_data(damaged).size(), 0);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "The surface's buffers are shorter than its format and counts need.");
	}
	RS::SurfaceData empty;
	empty.format |= RS::ARRAY_FORMAT_VERTEX;
	ErrorCapture capture;
	EXPECT_EQ(server.mesh_create_arrays_from_surface_data(empty).size(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"vertex_data.is_empty() && (p_data.format & RenderingServer::ARRAY_FORMAT_VERTEX)\" is true. Returning: Array()");
}

TEST(SurfaceRoundTripTest, DictionariesLodsAndBlendShapesComeBackThroughTheScriptForms) {
	SurfaceKeepingServer server;
	Dictionary lods;
	lods[4.0] = vec({0, 1});
	Array shape = arrays_with({{RS::ARRAY_VERTEX, POSITIONS}});
	Array shapes;
	shapes.push_back(shape);
	server.blend_shape_count = 1;
	server.mesh_add_surface_from_arrays(RID(), RS::PRIMITIVE_TRIANGLES, arrays_with({{RS::ARRAY_VERTEX, POSITIONS}, {RS::ARRAY_INDEX, vec({0, 1, 2})}}), shapes, lods, 0);
	ASSERT_EQ(server.surfaces.size(), 1);

	const Dictionary d = server._mesh_get_surface(RID(), 0);
	const RS::SurfaceData back = server._dict_to_surf(d);
	const RS::SurfaceData &original = server.surfaces[0];
	EXPECT_EQ(back.format, original.format);
	EXPECT_EQ(back.vertex_data, original.vertex_data);
	EXPECT_EQ(back.index_data, original.index_data);
	EXPECT_EQ(back.index_count, 3u);
	EXPECT_EQ(back.aabb, original.aabb);
	EXPECT_EQ(back.blend_shape_data, original.blend_shape_data);
	ASSERT_EQ(back.lods.size(), 1);
	EXPECT_EQ(back.lods[0].edge_length, 4.0f);

	const Dictionary read_lods = server.mesh_surface_get_lods(RID(), 0);
	EXPECT_EQ(Vector<int>(read_lods[4.0f]), vec({0, 1}));
	const TypedArray<Array> blend = server.mesh_surface_get_blend_shape_arrays(RID(), 0);
	ASSERT_EQ(blend.size(), 1);
	EXPECT_EQ(Vector<Vector3>(Array(blend[0])[RS::ARRAY_VERTEX]), POSITIONS);

	// The blend-shape count the mesh reports must match the data.
	server.blend_shape_count = 2;
	ErrorCapture capture;
	EXPECT_EQ(server.mesh_surface_get_blend_shape_arrays(RID(), 0).size(), 0);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"blend_shape_count != (uint32_t)mesh_get_blend_shape_count(p_mesh)\" is true. Returning: Array()");
}

TEST(SurfaceRoundTripTest, DictionariesMissingKeysGiveTheDefaultRecord) {
	RenderingServerHeadless server;
	const char *required[] = {"primitive", "format", "vertex_data", "vertex_count", "aabb"};
	for (int missing = 0; missing < 5; missing++) {
		Dictionary d;
		for (int k = 0; k < 5; k++) {
			if (k != missing) {
				d[required[k]] = k == 4 ? Variant(AABB()) : Variant(3);
			}
		}
		ErrorCapture capture;
		const RS::SurfaceData sd = server._dict_to_surf(d);
		EXPECT_EQ(sd.primitive, RS::PRIMITIVE_MAX);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, std::string("Condition \"!p_dictionary.has(\"") + required[missing] + "\")\" is true. Returning: RenderingServer::SurfaceData()");
	}
	Dictionary d;
	d["primitive"] = 3;
	d["format"] = 1;
	d["vertex_data"] = Vector<uint8_t>();
	d["vertex_count"] = 0;
	d["aabb"] = AABB();
	d["index_data"] = Vector<uint8_t>();
	Array lods;
	lods.push_back(Dictionary());
	d["lods"] = lods;
	ErrorCapture capture;
	EXPECT_EQ(server._dict_to_surf(d).primitive, RS::PRIMITIVE_MAX);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"!p_dictionary.has(\"index_count\")\" is true. Returning: RenderingServer::SurfaceData()"}));
}

std::string run(const std::string &p_command) {
	std::string out;
	FILE *pipe = popen(p_command.c_str(), "r");
	if (pipe == nullptr) {
		return out;
	}
	char buffer[512];
	while (fgets(buffer, sizeof(buffer), pipe) != nullptr) {
		out += buffer;
	}
	pclose(pipe);
	return out;
}

// The other way: bytes laid out by python3 struct from the layout alone are
// read back by the engine.
TEST(SurfaceRoundTripTest, BytesWrittenByPythonDecodeAsWritten) {
	const std::filesystem::path file = std::filesystem::temp_directory_path() / ("vantor_surface_in_" + std::to_string(getpid()) + ".bin");
	const std::string script =
	    "import struct,sys\n"
	    "pos=[(0,0,0),(1,2,3),(-1,0.5,2)]\n"
	    "v=b''.join(struct.pack('<3f',*p) for p in pos)\n"
	    "v+=b''.join(struct.pack('<2H',32767,32767) for p in pos)\n"
	    "a=b''.join(struct.pack('<4B',255,0,128,255)+struct.pack('<2f',0.25,0.75) for p in pos)\n"
	    "i=struct.pack('<3H',2,1,0)\n"
	    "open(sys.argv[1],'wb').write(struct.pack('<4I',len(v),len(a),len(i),0)+v+a+i)\n";
	ASSERT_EQ(run("python3 -c \"" + script + "\" '" + file.string() + "' 2>&1"), "");
	std::ifstream in(file, std::ios::binary);
	uint32_t sizes[4];
	in.read((char *)sizes, sizeof(sizes));
	RS::SurfaceData sd;
	sd.format = RS::ARRAY_FORMAT_VERTEX | RS::ARRAY_FORMAT_NORMAL | RS::ARRAY_FORMAT_COLOR | RS::ARRAY_FORMAT_TEX_UV | RS::ARRAY_FORMAT_INDEX | RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION;
	sd.vertex_count = 3;
	sd.index_count = 3;
	for (Vector<uint8_t> *buffer : {&sd.vertex_data, &sd.attribute_data, &sd.index_data}) {
		const uint32_t size = sizes[buffer == &sd.vertex_data ? 0 : buffer == &sd.attribute_data ? 1
		                                                                                         : 2];
		buffer->resize(size);
		in.read((char *)buffer->ptrw(), size);
	}
	in.close();
	std::filesystem::remove(file);
	RenderingServerHeadless server;
	const Array arrays = server.mesh_create_arrays_from_surface_data(sd);
	ASSERT_EQ(arrays.size(), RS::ARRAY_MAX);
	EXPECT_EQ(Vector<Vector3>(arrays[RS::ARRAY_VERTEX]), vec({Vector3(0, 0, 0), Vector3(1, 2, 3), Vector3(-1, 0.5f, 2)}));
	const Vector<Vector3> normals = arrays[RS::ARRAY_NORMAL];
	ASSERT_EQ(normals.size(), 3);
	// (32767, 32767) is half a step off the centre of the octahedron.
	EXPECT_LT((normals[0] - Vector3(0, 0, 1)).length(), 0.0001f);
	const Vector<Color> colors = arrays[RS::ARRAY_COLOR];
	EXPECT_EQ(colors[2], Color(1, 0, float(128.0 / 255.0), 1));
	EXPECT_EQ(Vector<Vector2>(arrays[RS::ARRAY_TEX_UV])[1], Vector2(0.25f, 0.75f));
	EXPECT_EQ(Vector<int>(arrays[RS::ARRAY_INDEX]), vec({2, 1, 0}));
}

} // namespace test_rendering_server_unpack
