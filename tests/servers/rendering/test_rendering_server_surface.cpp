#include "servers/rendering/rendering_server_headless.h"

#include "core/variant/typed_array.h"
#include "servers/rendering/rendering_server_mesh_codec.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace test_rendering_server_surface {

using RS = RenderingServer;

constexpr uint64_t F_VERTEX = RS::ARRAY_FORMAT_VERTEX;
constexpr uint64_t F_NORMAL = RS::ARRAY_FORMAT_NORMAL;
constexpr uint64_t F_TANGENT = RS::ARRAY_FORMAT_TANGENT;
constexpr uint64_t F_COLOR = RS::ARRAY_FORMAT_COLOR;
constexpr uint64_t F_UV = RS::ARRAY_FORMAT_TEX_UV;
constexpr uint64_t F_INDEX = RS::ARRAY_FORMAT_INDEX;
constexpr uint64_t F_COMPRESS = RS::ARRAY_FLAG_COMPRESS_ATTRIBUTES;

struct LayoutCase {
	const char *name;
	uint64_t format;
	int vertices;
	uint32_t strides[4]; // position, normal, attribute, skin
	std::vector<std::pair<int, uint32_t>> offsets;
};

class SurfaceFormatTest : public ::testing::TestWithParam<LayoutCase> {
protected:
	RenderingServerHeadless server;
};

TEST_P(SurfaceFormatTest, StridesAndOffsetsFollowTheFormatWord) {
	const LayoutCase &c = GetParam();
	uint32_t offsets[RS::ARRAY_MAX];
	uint32_t s[4];
	server.mesh_surface_make_offsets_from_format(c.format, c.vertices, 300, offsets, s[0], s[1], s[2], s[3]);
	for (int k = 0; k < 4; k++) {
		EXPECT_EQ(s[k], c.strides[k]) << "stride " << k;
	}
	for (const auto &[array, offset] : c.offsets) {
		EXPECT_EQ(offsets[array], offset) << "array " << array;
	}
	EXPECT_EQ(server.mesh_surface_get_format_vertex_stride(c.format, c.vertices), c.strides[0]);
	EXPECT_EQ(server.mesh_surface_get_format_normal_tangent_stride(c.format, c.vertices), c.strides[1]);
	EXPECT_EQ(server.mesh_surface_get_format_attribute_stride(c.format, c.vertices), c.strides[2]);
	EXPECT_EQ(server.mesh_surface_get_format_skin_stride(c.format, c.vertices), c.strides[3]);
	// The offset query never answers for the index.
	EXPECT_EQ(server.mesh_surface_get_format_offset(c.format, c.vertices, RS::ARRAY_INDEX), 0u);
}

const uint64_t BASIC = F_VERTEX | F_NORMAL | F_TANGENT | F_COLOR | F_UV | F_INDEX;

INSTANTIATE_TEST_SUITE_P(Layouts, SurfaceFormatTest,
                         ::testing::Values(
                             LayoutCase{"plain", BASIC, 100, {12, 8, 12, 0}, {{RS::ARRAY_VERTEX, 0}, {RS::ARRAY_NORMAL, 1200}, {RS::ARRAY_TANGENT, 1204}, {RS::ARRAY_COLOR, 0}, {RS::ARRAY_TEX_UV, 4}, {RS::ARRAY_INDEX, 2}}},
                             LayoutCase{"compressed", BASIC | F_COMPRESS, 100, {8, 4, 8, 0}, {{RS::ARRAY_NORMAL, 800}, {RS::ARRAY_TANGENT, 804}, {RS::ARRAY_TEX_UV, 4}}},
                             LayoutCase{"2d", F_VERTEX | RS::ARRAY_FLAG_USE_2D_VERTICES | F_UV, 3, {8, 0, 8, 0}, {{RS::ARRAY_TEX_UV, 0}}},
                             LayoutCase{"index only", F_INDEX, 70000, {0, 0, 0, 0}, {{RS::ARRAY_INDEX, 4}}},
                             LayoutCase{"rgb float in channel 2", F_VERTEX | RS::ARRAY_FORMAT_CUSTOM2 | (uint64_t(RS::ARRAY_CUSTOM_RGB_FLOAT) << RS::ARRAY_FORMAT_CUSTOM2_SHIFT), 4, {12, 0, 12, 0}, {{RS::ARRAY_CUSTOM2, 0}}},
                             LayoutCase{"eight weights", F_VERTEX | RS::ARRAY_FORMAT_BONES | RS::ARRAY_FORMAT_WEIGHTS | RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS, 4, {12, 0, 0, 32}, {{RS::ARRAY_WEIGHTS, 16}}},
                             LayoutCase{"customs after uvs", F_VERTEX | F_COLOR | F_UV | RS::ARRAY_FORMAT_TEX_UV2 | RS::ARRAY_FORMAT_CUSTOM0 | (uint64_t(RS::ARRAY_CUSTOM_RGBA_HALF) << RS::ARRAY_FORMAT_CUSTOM0_SHIFT), 4, {12, 0, 28, 0}, {{RS::ARRAY_TEX_UV2, 12}, {RS::ARRAY_CUSTOM0, 20}}}),
                         [](const ::testing::TestParamInfo<LayoutCase> &p_info) {
	                         std::string name = p_info.param.name;
	                         for (char &ch : name) {
		                         ch = isalnum((unsigned char)ch) ? ch : '_';
	                         }
	                         return name;
                         });

TEST(SurfaceFormatQueryTest, IndexWidthDependsOnTheVertexCount) {
	RenderingServerHeadless server;
	const struct {
		int vertices;
		uint32_t width;
	} cases[] = {{1, 2}, {65536, 2}, {65537, 4}, {0, 4}};
	for (const auto &c : cases) {
		EXPECT_EQ(server.mesh_surface_get_format_index_stride(F_INDEX, c.vertices), c.width) << c.vertices;
	}
	EXPECT_EQ(server.mesh_surface_get_format_index_stride(F_VERTEX, 10), 0u);
}

TEST(SurfaceFormatQueryTest, BadArrayIndexAndMissingIndexCountAreReported) {
	RenderingServerHeadless server;
	ErrorCapture capture;
	EXPECT_EQ(server.mesh_surface_get_format_offset(BASIC, 10, 13), 0u);
	uint32_t offsets[RS::ARRAY_MAX];
	uint32_t a, b, c, d;
	server.mesh_surface_make_offsets_from_format(F_VERTEX | F_COLOR | F_INDEX, 10, 0, offsets, a, b, c, d);
	EXPECT_EQ(c, 4u);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Index p_array_index = 13 is out of bounds (ARRAY_MAX = 13).", "index_array_len==NO_INDEX_ARRAY"}));
}

TEST(SurfaceCodecTest, NormalsAndTangentsEncodeAsTheLayoutSays) {
	using namespace surface_codec;
	const struct {
		Vector3 v;
		float sign; // 0 = a normal
		uint16_t x, y;
	} cases[] = {
	    {Vector3(0, 0, 1), 0, 32767, 32767},
	    {Vector3(0, 0, -1), 0, 65535, 65535},
	    {Vector3(0, 0, 0), 0, 0, 0},
	    {Vector3(1, 0, 0), 1, 65535, 49151},
	    {Vector3(1, 0, 0), -1, 65535, 16383},
	    {Vector3(-0.00000001f, 0.00000001f, -1), 1, 65535, 65535},
	};
	for (const auto &c : cases) {
		uint8_t bytes[4];
		if (c.sign == 0) {
			put_normal(bytes, c.v);
		} else {
			put_tangent(bytes, c.v, c.sign);
		}
		EXPECT_EQ(get_u16(bytes), c.x) << c.v.x << "," << c.v.y << "," << c.v.z << " sign " << c.sign;
		EXPECT_EQ(get_u16(bytes + 2), c.y) << c.v.x << "," << c.v.y << "," << c.v.z << " sign " << c.sign;
	}
	// An identity frame has angle 0: the sign pushes it off the middle.
	for (const float sign : {1.0f, -1.0f}) {
		Vector3 axis;
		float q = 0;
		encode_tangent_frame(Vector3(0, 0, 1), Vector3(1, 0, 0), sign, axis, q);
		EXPECT_EQ(unorm16(q), sign > 0 ? 32768 : 32766);
	}
	EXPECT_EQ(unorm8_d(-0.5), 0);
	EXPECT_EQ(unorm8_d(1.5), 255);
	EXPECT_EQ(unorm16(NAN), 0);
}

Array arrays_with(std::initializer_list<std::pair<int, Variant>> p_slots) {
	Array arrays;
	arrays.resize(RS::ARRAY_MAX);
	for (const auto &[slot, value] : p_slots) {
		arrays[slot] = value;
	}
	return arrays;
}

Vector<Vector3> v3(std::initializer_list<Vector3> p_values) {
	Vector<Vector3> out;
	for (const Vector3 &v : p_values) {
		out.push_back(v);
	}
	return out;
}

Vector<int> ints(std::initializer_list<int> p_values) {
	Vector<int> out;
	for (int v : p_values) {
		out.push_back(v);
	}
	return out;
}

class SurfacePackTest : public ::testing::Test {
protected:
	RenderingServerHeadless server;
	RS::SurfaceData sd;

	Error pack(const Array &p_arrays, uint64_t p_flags = 0, const Array &p_blend_shapes = Array(), const Dictionary &p_lods = Dictionary()) {
		return server.mesh_create_surface_data_from_arrays(&sd, RS::PRIMITIVE_TRIANGLES, p_arrays, p_blend_shapes, p_lods, p_flags);
	}
};

const Vector<Vector3> TRIANGLE = v3({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 2, 3)});

TEST_F(SurfacePackTest, NormalsWithoutTangentsGenerateThemAndTheRecordIsFilled) {
	const Vector<Vector3> normals = v3({Vector3(0, 0, 1), Vector3(0, 0, 1), Vector3(0, 0, 1)});
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_NORMAL, normals}, {RS::ARRAY_INDEX, ints({0, 1, 2})}})), OK);
	EXPECT_EQ(sd.format, F_VERTEX | F_NORMAL | F_TANGENT | F_INDEX | uint64_t(RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION));
	EXPECT_EQ(sd.vertex_count, 3u);
	EXPECT_EQ(sd.index_count, 3u);
	EXPECT_EQ(sd.vertex_data.size(), 3 * (12 + 8));
	EXPECT_EQ(sd.index_data.size(), 6);
	EXPECT_EQ(sd.aabb, AABB(Vector3(0, 0, 0), Vector3(1, 2, 3)));
	// The generated tangent of (0, 0, 1) is (0, -1, 0) with a positive sign.
	const uint8_t *tangent = sd.vertex_data.ptr() + 36 + 4;
	uint8_t expected[4];
	surface_codec::put_tangent(expected, Vector3(0, -1, 0), 1.0f);
	EXPECT_EQ(memcmp(tangent, expected, 4), 0);
}

TEST_F(SurfacePackTest, BoundsOfOnePointAndOf2DPositionsKeepAMinimumExtent) {
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, v3({Vector3(1, 2, 3)})}})), OK);
	EXPECT_EQ(sd.aabb, AABB(Vector3(1, 2, 3), Vector3(0.00001f, 0.00001f, 0.00001f)));

	Vector<Vector2> points;
	points.push_back(Vector2(1, 1));
	points.push_back(Vector2(3, 0));
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, points}}), F_COMPRESS), OK);
	EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USE_2D_VERTICES);
	EXPECT_EQ(sd.aabb, AABB(Vector3(1, 0, 0), Vector3(2, 1.00001f, 0)));
	// Compressed or not, 2D positions stay two floats.
	EXPECT_EQ(sd.vertex_data.size(), 16);
	EXPECT_EQ(surface_codec::get_f32(sd.vertex_data.ptr() + 8), 3.0f);
}

TEST_F(SurfacePackTest, CompressedUvsOutsideTheUnitSquareGetAScale) {
	Vector<Vector2> uvs;
	uvs.push_back(Vector2(-2, 0));
	uvs.push_back(Vector2(3, 0.5f));
	uvs.push_back(Vector2(0, 0.25f));
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_TEX_UV, uvs}}), F_COMPRESS), OK);
	EXPECT_EQ(sd.uv_scale, Vector4(6, 1, 0, 0));
	EXPECT_EQ(surface_codec::get_u16(sd.attribute_data.ptr() + 4), 65535); // u = 3
	EXPECT_EQ(surface_codec::get_u16(sd.attribute_data.ptr() + 6), 65535); // v = 0.5

	uvs.write[0] = Vector2(0.5f, 0);
	uvs.write[1] = Vector2(1, 1);
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_TEX_UV, uvs}}), F_COMPRESS), OK);
	EXPECT_EQ(sd.uv_scale, Vector4());
	EXPECT_EQ(surface_codec::get_u16(sd.attribute_data.ptr()), 32767);
}

TEST_F(SurfacePackTest, EightBonesPerVertexAreDetectedAndABoneOfMinusOneWidensTheBoneBounds) {
	Vector<int> bones;
	Vector<float> weights;
	for (int i = 0; i < 3 * 8; i++) {
		bones.push_back(i % 8 == 0 ? -1 : 1);
		weights.push_back(i % 8 == 0 ? 0.0f : 0.125f);
	}
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_BONES, bones}, {RS::ARRAY_WEIGHTS, weights}})), OK);
	EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USE_8_BONE_WEIGHTS);
	EXPECT_EQ(sd.skin_data.size(), 3 * 32);
	EXPECT_EQ(surface_codec::get_u16(sd.skin_data.ptr()), 65535);
	ASSERT_EQ(sd.bone_aabbs.size(), 65536);
	EXPECT_EQ(sd.bone_aabbs[1], AABB(Vector3(0, 0, 0), Vector3(1, 2, 3)));
	EXPECT_LT(sd.bone_aabbs[0].size.x, 0); // never used

	// The same bone with weight is an error.
	weights.write[0] = 0.5f;
	ErrorCapture capture;
	EXPECT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_BONES, bones}, {RS::ARRAY_WEIGHTS, weights}})), ERR_INVALID_DATA);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Index idx = -1 is out of bounds (total_bones = 65536).", "Condition \"err != OK\" is true. Returning: ERR_INVALID_DATA"}));
}

TEST_F(SurfacePackTest, LevelsOfDetailAreSortedAndBadOnesSkippedWithAReport) {
	Dictionary lods;
	lods[10.0] = ints({0, 1});
	lods[2.0] = ints({2});
	lods[0.0] = ints({0});
	lods[5.0] = ints({0, 1, 2});
	lods[7.0] = Vector<int>();
	ErrorCapture capture;
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_INDEX, ints({0, 1, 2})}}), 0, Array(), lods), OK);
	ASSERT_EQ(sd.lods.size(), 2);
	EXPECT_EQ(sd.lods[0].edge_length, 2.0f);
	EXPECT_EQ(sd.lods[0].index_data.size(), 2);
	EXPECT_EQ(sd.lods[1].edge_length, 10.0f);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"distance <= 0.0\" is true. Continuing.", "Condition \"index_count >= (uint32_t)index_array_len\" is true. Continuing.", "Condition \"indices.is_empty()\" is true. Continuing."}));
}

struct FailCase {
	const char *name;
	std::function<Array()> arrays;
	uint64_t flags;
	Error err;
	std::vector<std::string> reports;
	std::vector<std::string> messages;
};

TEST_F(SurfacePackTest, InvalidInputIsRefusedWithItsReportAndLeavesTheRecordAlone) {
	const FailCase cases[] = {
	    {"short list", [] { Array a; a.resize(12); return a; }, 0, ERR_INVALID_PARAMETER, {"Condition \"p_arrays.size() != RenderingServer::ARRAY_MAX\" is true. Returning: ERR_INVALID_PARAMETER"}, {""}},
	    {"bad positions", [] { return arrays_with({{RS::ARRAY_VERTEX, ints({1})}}); }, 0, ERR_INVALID_DATA, {"Method/function failed. Returning: ERR_INVALID_DATA"}, {"Vertex array must be a PackedVector2Array or PackedVector3Array."}},
	    {"no positions", [] { return arrays_with({{RS::ARRAY_VERTEX, Vector<Vector3>()}}); }, 0, ERR_INVALID_DATA, {"Condition \"array_len == 0\" is true. Returning: ERR_INVALID_DATA"}, {""}},
	    {"3d with the 2d flag", [] { return arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}}); }, RS::ARRAY_FLAG_USE_2D_VERTICES, ERR_INVALID_PARAMETER, {"Condition \"p_compress_format & ARRAY_FLAG_USE_2D_VERTICES\" is true. Returning: ERR_INVALID_PARAMETER"}, {""}},
	    {"bones not ints", [] { return arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_BONES, Vector<float>()}}); }, 0, ERR_INVALID_DATA, {"Method/function failed. Returning: ERR_INVALID_DATA"}, {"Bones array must be a PackedInt32Array."}},
	    {"short colors", [] { return arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_COLOR, Vector<Color>()}}); }, 0, ERR_INVALID_DATA, {"Condition \"array.size() != p_vertex_array_len\" is true. Returning: ERR_INVALID_PARAMETER", "Condition \"err != OK\" is true. Returning: ERR_INVALID_DATA"}, {"", "Invalid array format for surface."}},
	    {"compressed tangents without normals", [] { Vector<float> t; t.resize(12); return arrays_with({ { RS::ARRAY_VERTEX, TRIANGLE }, { RS::ARRAY_TANGENT, t } }); }, F_COMPRESS, ERR_INVALID_PARAMETER, {"Condition \"!(format & RenderingServer::ARRAY_FORMAT_NORMAL)\" is true. Returning: ERR_INVALID_PARAMETER"}, {"Can't use compression flag 'ARRAY_FLAG_COMPRESS_ATTRIBUTES' while using tangents without normal array."}},
	    {"empty index array", [] { return arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_INDEX, Vector<int>()}}); }, 0, ERR_INVALID_DATA, {"index_array_len==NO_INDEX_ARRAY", "Parameter \"iw\" is null.", "Condition \"err != OK\" is true. Returning: ERR_INVALID_DATA"}, {"", "", "Invalid array format for surface."}},
	    {"short custom floats", [] { return arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_CUSTOM1, Vector<float>()}}); }, uint64_t(RS::ARRAY_CUSTOM_RG_FLOAT) << RS::ARRAY_FORMAT_CUSTOM1_SHIFT, ERR_INVALID_DATA, {"Condition \"array.size() != p_vertex_array_len * s\" is true. Returning: ERR_INVALID_PARAMETER", "Condition \"err != OK\" is true. Returning: ERR_INVALID_DATA"}, {"", "Invalid array format for surface."}},
	};
	for (const FailCase &c : cases) {
		SCOPED_TRACE(c.name);
		sd = RS::SurfaceData();
		ErrorCapture capture;
		EXPECT_EQ(pack(c.arrays(), c.flags), c.err);
		EXPECT_EQ(capture.errors(), c.reports);
		std::vector<std::string> messages;
		for (const ErrorReport &r : capture.reports) {
			messages.push_back(r.message);
		}
		EXPECT_EQ(messages, c.messages);
		EXPECT_EQ(sd.vertex_count, 0u);
		EXPECT_TRUE(sd.vertex_data.is_empty());
	}
	ErrorCapture capture;
	EXPECT_EQ(server.mesh_create_surface_data_from_arrays(&sd, RS::PrimitiveType(5), arrays_with({}), Array(), Dictionary(), 0), ERR_INVALID_PARAMETER);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Index p_primitive = 5 is out of bounds (RenderingServer::PRIMITIVE_MAX = 5)."}));
}

TEST_F(SurfacePackTest, BlendShapesMustMatchAndAreAppendedWithTheirBounds) {
	const Vector<Vector3> normals = v3({Vector3(0, 0, 1), Vector3(0, 1, 0), Vector3(1, 0, 0)});
	Array shape;
	shape.push_back(v3({Vector3(0, 0, 0), Vector3(5, 0, 0), Vector3(0, 0, -1)}));
	shape.push_back(normals);
	Array shapes;
	shapes.push_back(shape);
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_NORMAL, normals}}), 0, shapes), OK);
	EXPECT_EQ(sd.blend_shape_data.size(), 3 * (12 + 8));
	EXPECT_EQ(sd.aabb, AABB(Vector3(0, 0, -1), Vector3(5, 2, 4)));

	Array positions_only;
	positions_only.push_back(TRIANGLE);
	shapes[0] = positions_only;
	ErrorCapture capture;
	EXPECT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_NORMAL, normals}}), 0, shapes), ERR_INVALID_PARAMETER);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Blend shape format must match the main array format for Vertex, Normal and Tangent arrays.");
}

TEST_F(SurfacePackTest, ASurfaceWithoutPositionsIsReportedAndMarked) {
	ErrorCapture capture;
	Vector<Color> colors;
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_COLOR, colors}})), OK);
	EXPECT_TRUE(sd.format & RS::ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Mesh created without vertex array. This mesh will not be visible with the default shader. If using an empty vertex array is intentional, create the mesh with the ARRAY_FLAG_USES_EMPTY_VERTEX_ARRAY flag to silence this error.");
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

// A decoder written from the layout alone reads back what the packer wrote.
TEST_F(SurfacePackTest, AnIndependentDecoderReadsThePackedBytes) {
	Vector<Color> colors;
	colors.push_back(Color(1, 0, 0.5f, 1));
	colors.push_back(Color(0, 1, 0, 0.2f));
	colors.push_back(Color(0.25f, 0.75f, 1, 0));
	Vector<Vector2> uvs;
	uvs.push_back(Vector2(0.5f, 0.25f));
	uvs.push_back(Vector2(1, 0));
	uvs.push_back(Vector2(0, 1));
	Vector<float> tangents;
	for (float t : {1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f}) {
		tangents.push_back(t);
	}
	Vector<uint8_t> custom;
	for (int i = 0; i < 12; i++) {
		custom.push_back(uint8_t(i * 20));
	}
	Vector<int> bones = ints({0, 1, 2, 3, 4, 5, 6, 7, 300, 0, 0, 0});
	Vector<float> weights;
	for (float w : {1.0f, 0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.0f, 0.0f, 0.25f, 0.25f, 0.25f, 0.25f}) {
		weights.push_back(w);
	}
	const Vector<Vector3> normals = v3({Vector3(0, 0, 1), Vector3(0, 0, -1), Vector3(0.6f, 0.8f, 0)});
	ASSERT_EQ(pack(arrays_with({{RS::ARRAY_VERTEX, TRIANGLE}, {RS::ARRAY_NORMAL, normals}, {RS::ARRAY_TANGENT, tangents}, {RS::ARRAY_COLOR, colors}, {RS::ARRAY_TEX_UV, uvs}, {RS::ARRAY_CUSTOM0, custom}, {RS::ARRAY_BONES, bones}, {RS::ARRAY_WEIGHTS, weights}, {RS::ARRAY_INDEX, ints({2, 1, 0})}})), OK);

	const std::filesystem::path file = std::filesystem::temp_directory_path() / ("vantor_surface_" + std::to_string(getpid()) + ".bin");
	{
		std::ofstream out(file, std::ios::binary);
		auto raw = [&](const void *p_data, size_t p_size) { out.write((const char *)p_data, p_size); };
		raw(&sd.format, 8);
		raw(&sd.vertex_count, 4);
		raw(&sd.index_count, 4);
		const float header[10] = {sd.uv_scale.x, sd.uv_scale.y, sd.uv_scale.z, sd.uv_scale.w, sd.aabb.position.x, sd.aabb.position.y, sd.aabb.position.z, sd.aabb.size.x, sd.aabb.size.y, sd.aabb.size.z};
		raw(header, sizeof(header));
		for (const Vector<uint8_t> *buffer : {&sd.vertex_data, &sd.attribute_data, &sd.skin_data, &sd.index_data}) {
			const uint32_t size = buffer->size();
			raw(&size, 4);
			raw(buffer->ptr(), size);
		}
	}
	const std::string decoded = run("python3 " VANTOR_TEST_DATA_DIR "/rendering/decode_surface.py '" + file.string() + "' 2>&1");
	std::filesystem::remove(file);
	EXPECT_EQ(decoded,
	          "version 1\n"
	          "pos 0 0 0\nnormal 0.000 0.000 1.000\ntangent 1.000 0.000 0.000 1\n"
	          "pos 1 0 0\nnormal 0.000 0.000 -1.000\ntangent 0.000 1.000 0.000 -1\n"
	          "pos 0 2 3\nnormal 0.600 0.800 0.000\ntangent 0.000 0.000 1.000 1\n"
	          "color 1.0000 0.0000 0.4980 1.0000\nuv1 0.5 0.25\ncustom0 0014283c\n"
	          "color 0.0000 1.0000 0.0000 0.2000\nuv1 1 0\ncustom0 5064788c\n"
	          "color 0.2471 0.7490 1.0000 0.0000\nuv1 0 1\ncustom0 a0b4c8dc\n"
	          "bones 0 1 2 3\nweights 1.0000 0.0000 0.0000 0.0000\n"
	          "bones 4 5 6 7\nweights 0.5000 0.5000 0.0000 0.0000\n"
	          "bones 300 0 0 0\nweights 0.2500 0.2500 0.2500 0.2500\n"
	          "indices 2 1 0\n");
}

} // namespace test_rendering_server_surface
