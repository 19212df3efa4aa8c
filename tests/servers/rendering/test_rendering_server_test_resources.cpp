#include "servers/rendering/rendering_server_headless.h"

#include "core/variant/typed_array.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_rendering_server_test_resources {

using RS = RenderingServer;

// Keeps what the ready-made resources hand to the server.
class RecordingServer : public RenderingServerHeadless {
	VNCLASS(RecordingServer, RenderingServerHeadless);

public:
	std::vector<Ref<Image>> images;
	std::vector<RS::SurfaceData> surfaces;

	RID texture_2d_create(const Ref<Image> &p_image) override {
		images.push_back(p_image);
		return RenderingServerHeadless::texture_2d_create(p_image);
	}
	void mesh_add_surface(RID, const SurfaceData &p_surface) override { surfaces.push_back(p_surface); }
};

TEST(RenderingServerTestResourcesTest, TheTestTextureHasItsGridAndIsMadeOnce) {
	RecordingServer server;
	const RID texture = server.get_test_texture();
	EXPECT_EQ(server.get_test_texture(), texture);
	ASSERT_EQ(server.images.size(), 1u);
	const Ref<Image> image = server.images[0];
	ASSERT_TRUE(image.is_valid());
	EXPECT_EQ(image->get_format(), Image::FORMAT_RGB8);
	const struct {
		int x, y;
		uint8_t r, g, b;
	} pixels[] = {
	    {0, 0, 0, 255, 0},
	    {2, 2, 253, 2, 2},
	    {31, 31, 224, 31, 31},
	    {32, 5, 5, 237, 32},
	    {34, 100, 188, 34, 100},
	    {255, 255, 0, 255, 255},
	    {254, 0, 0, 128, 254},
	};
	const Vector<uint8_t> data = image->get_data();
	for (const auto &p : pixels) {
		const uint8_t *px = data.ptr() + 768 * p.y + 3 * p.x;
		EXPECT_EQ(px[0], p.r) << p.x << "," << p.y;
		EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
		EXPECT_EQ(px[2], p.b) << p.x << "," << p.y;
	}

	const RID white = server.get_white_texture();
	EXPECT_EQ(server.get_white_texture(), white);
	ASSERT_EQ(server.images.size(), 2u);
	EXPECT_EQ(server.images[1]->get_width(), 4);
	for (uint8_t b : server.images[1]->get_data()) {
		EXPECT_EQ(b, 255);
	}
}

TEST(RenderingServerTestResourcesTest, TheCubeAndTheSphereAreBuiltAsDescribed) {
	RecordingServer server;
	const RID cube = server.get_test_cube();
	EXPECT_EQ(server.get_test_cube(), cube);
	ASSERT_EQ(server.surfaces.size(), 1u);
	const Array cube_arrays = server.mesh_create_arrays_from_surface_data(server.surfaces[0]);
	const Vector<Vector3> positions = cube_arrays[RS::ARRAY_VERTEX];
	ASSERT_EQ(positions.size(), 36);
	EXPECT_EQ(positions[0], Vector3(1, 1, 1));
	EXPECT_EQ(positions[1], Vector3(1, 1, -1));
	EXPECT_EQ(positions[2], Vector3(1, -1, -1));
	// Face 3 stores its corners reversed: corner 0 is (-1, 1, -1).
	EXPECT_EQ(positions[18], Vector3(-1, 1, -1));
	EXPECT_EQ(Vector<int>(cube_arrays[RS::ARRAY_INDEX]).size(), 36);
	EXPECT_EQ(server.surfaces[0].aabb, AABB(Vector3(-1, -1, -1), Vector3(2, 2, 2)));

	const RID a = server.make_sphere_mesh(4, 8, 2.0f);
	const RID b = server.make_sphere_mesh(4, 8, 2.0f);
	EXPECT_NE(a, b);
	ASSERT_EQ(server.surfaces.size(), 3u);
	EXPECT_EQ(server.surfaces[1].vertex_count, 4u * 8u * 6u);
	EXPECT_EQ(server.surfaces[1].index_count, 0u);
	EXPECT_NEAR(server.surfaces[1].aabb.size.y, 4.0f, 0.0001f);

	// No bands: the packer refuses the empty arrays and the mesh stays bare.
	ErrorCapture capture;
	server.make_sphere_mesh(0, 8, 1.0f);
	EXPECT_EQ(server.surfaces.size(), 3u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"array_len == 0\" is true. Returning: ERR_INVALID_DATA");
}

} // namespace test_rendering_server_test_resources

namespace test_rendering_server_test_resources {

TEST(RenderingServerBaseTest, ConvexFacesBecomeFansAndFacesNamingMissingVerticesAreSkipped) {
	RecordingServer server;
	Geometry3D::PolyhedronData data;
	for (int i = 0; i < 5; i++) {
		data.vertices.push_back(Vector3(float(i), 0, 0));
	}
	Geometry3D::PolyhedronData::Face pentagon;
	pentagon.plane = Plane(Vector3(0, 0, 1), 0);
	for (int i = 0; i < 5; i++) {
		pentagon.corners.push_back(i);
	}
	Geometry3D::PolyhedronData::Face broken;
	broken.plane = Plane(Vector3(0, 1, 0), 0);
	broken.corners.push_back(0);
	broken.corners.push_back(1);
	broken.corners.push_back(7);
	Geometry3D::PolyhedronData::Face line;
	line.corners.push_back(0);
	line.corners.push_back(1);
	data.faces.push_back(pentagon);
	data.faces.push_back(broken);
	data.faces.push_back(line);

	ErrorCapture capture;
	server.mesh_add_surface_from_convex_mesh(RID(), data);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "A face of the convex mesh names a vertex it does not have; the face is skipped.");
	ASSERT_EQ(server.surfaces.size(), 1u);
	const Array arrays = server.mesh_create_arrays_from_surface_data(server.surfaces[0]);
	const Vector<Vector3> positions = arrays[RS::ARRAY_VERTEX];
	// (0, 1, 2), (0, 2, 3), (0, 3, 4): nine corners.
	const float expected[9] = {0, 1, 2, 0, 2, 3, 0, 3, 4};
	ASSERT_EQ(positions.size(), 9);
	for (int i = 0; i < 9; i++) {
		EXPECT_EQ(positions[i].x, expected[i]);
	}
	for (const Vector3 &n : Vector<Vector3>(arrays[RS::ARRAY_NORMAL])) {
		EXPECT_LT((n - Vector3(0, 0, 1)).length(), 0.0001f);
	}
}

TEST(RenderingServerBaseTest, BootImageScaleChoosesTheStretchModeAndGlobalNamesKeepTheirOrder) {
	struct Server : RenderingServerHeadless {
		int stretch = -1;
		void set_boot_image_with_stretch(const Ref<Image> &, const Color &, SplashStretchMode p_mode, bool) override { stretch = p_mode; }
		Vector<StringName> global_shader_parameter_get_names() const override { return Vector<StringName>({"b", "a"}); }
	} server;
	server.set_boot_image(Ref<Image>(), Color(), false, true);
	EXPECT_EQ(server.stretch, RS::SPLASH_STRETCH_MODE_DISABLED);
	server.set_boot_image(Ref<Image>(), Color(), true, true);
	EXPECT_EQ(server.stretch, RS::SPLASH_STRETCH_MODE_KEEP);
	const TypedArray<StringName> names = server.global_shader_parameter_get_list();
	ASSERT_EQ(names.size(), 2);
	EXPECT_EQ(StringName(names[0]), StringName("b"));
	EXPECT_EQ(StringName(names[1]), StringName("a"));
}

} // namespace test_rendering_server_test_resources
