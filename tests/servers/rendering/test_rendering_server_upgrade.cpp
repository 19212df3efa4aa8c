#include "servers/rendering/rendering_server_headless.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_rendering_server_upgrade {

using RS = RenderingServer;

constexpr uint64_t V = RS::ARRAY_FORMAT_VERTEX, N = RS::ARRAY_FORMAT_NORMAL, T = RS::ARRAY_FORMAT_TANGENT;
constexpr uint64_t CURRENT = RS::ARRAY_FLAG_FORMAT_CURRENT_VERSION;

// Byte k of vertex i in the older layout holds 16 * i + k, so every moved
// field shows where it came from.
Vector<uint8_t> old_stream(int p_vertices, int p_stride) {
	Vector<uint8_t> out;
	for (int i = 0; i < p_vertices; i++) {
		for (int k = 0; k < p_stride; k++) {
			out.push_back(uint8_t(16 * i + k));
		}
	}
	return out;
}

struct UpgradeCase {
	const char *name;
	uint64_t format;
	int stride;
	// (old offset in the vertex, new offset in the stream, bytes) per vertex i:
	// new offset = base + i * step.
	struct Move {
		int from, base, step, bytes;
	};
	std::vector<Move> moves;
};

TEST(SurfaceUpgradeTest, OldInterleavedStreamsAreRelaidFieldByField) {
	const UpgradeCase cases[] = {
	    {"position normal tangent", V | N | T, 20, {{0, 0, 12, 12}, {12, 36, 8, 4}, {16, 40, 8, 4}}},
	    {"2d positions stay put", V | RS::ARRAY_FLAG_USE_2D_VERTICES, 8, {{0, 0, 8, 8}}},
	    {"normals without tangents", V | N, 16, {{0, 0, 12, 12}, {12, 36, 4, 4}}},
	};
	RenderingServerHeadless server;
	for (const UpgradeCase &c : cases) {
		SCOPED_TRACE(c.name);
		RS::SurfaceData sd;
		sd.format = c.format; // version 0
		sd.vertex_count = 3;
		sd.vertex_data = old_stream(3, c.stride);
		server.fix_surface_compatibility(sd);
		EXPECT_EQ(sd.format, c.format | CURRENT);
		ASSERT_EQ(sd.vertex_data.size(), 3 * c.stride);
		for (const auto &m : c.moves) {
			for (int i = 0; i < 3; i++) {
				for (int k = 0; k < m.bytes; k++) {
					EXPECT_EQ(sd.vertex_data[m.base + i * m.step + k], 16 * i + m.from + k) << "vertex " << i << " byte " << k;
				}
			}
		}
	}
}

TEST(SurfaceUpgradeTest, BlendShapesAreRelaidPerShapeAndACurrentSurfacePassesUnchanged) {
	RenderingServerHeadless server;
	RS::SurfaceData sd;
	sd.format = V | N;
	sd.vertex_count = 2;
	sd.vertex_data = old_stream(2, 16);
	sd.blend_shape_data = old_stream(2, 16);
	sd.blend_shape_data.append_array(old_stream(2, 16));
	server.fix_surface_compatibility(sd);
	EXPECT_EQ(sd.format, V | N | CURRENT);
	ASSERT_EQ(sd.blend_shape_data.size(), 64);
	EXPECT_EQ(sd.blend_shape_data[24], 12);           // shape 0, normal of vertex 0
	EXPECT_EQ(sd.blend_shape_data[32 + 28], 16 + 12); // shape 1, normal of vertex 1

	const RS::SurfaceData before = sd;
	ErrorCapture capture;
	server.fix_surface_compatibility(sd);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(sd.vertex_data, before.vertex_data);
	EXPECT_EQ(sd.format, before.format);

	// An empty stream only changes the version.
	RS::SurfaceData empty;
	empty.format = V;
	server.fix_surface_compatibility(empty);
	EXPECT_EQ(empty.format, V | CURRENT);
}

TEST(SurfaceUpgradeTest, UnknownVersionsBrokenShapesAndShortStreamsAreRefused) {
	RenderingServerHeadless server;
	ErrorCapture capture;

	RS::SurfaceData future;
	future.format = V | (uint64_t(2) << RS::ARRAY_FLAG_FORMAT_VERSION_SHIFT);
	future.vertex_count = 1;
	future.vertex_data = old_stream(1, 12);
	server.fix_surface_compatibility(future);
	EXPECT_EQ(future.format, V | (uint64_t(2) << RS::ARRAY_FLAG_FORMAT_VERSION_SHIFT));

	RS::SurfaceData odd;
	odd.format = V;
	odd.vertex_count = 2;
	odd.vertex_data = old_stream(2, 12);
	odd.blend_shape_data = old_stream(2, 12);
	odd.blend_shape_data.push_back(0);
	server.fix_surface_compatibility(odd);
	EXPECT_EQ(odd.format, V);
	EXPECT_EQ(odd.blend_shape_data.size(), 25);

	// Two vertices announced, bytes for one: nothing is read past the end.
	RS::SurfaceData short_stream;
	short_stream.format = V | N;
	short_stream.vertex_count = 2;
	short_stream.vertex_data = old_stream(1, 16);
	const Vector<uint8_t> bytes = short_stream.vertex_data;
	server.fix_surface_compatibility(short_stream);
	EXPECT_EQ(short_stream.format, V | N);
	EXPECT_EQ(short_stream.vertex_data, bytes);

	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"surface_version > ARRAY_FLAG_FORMAT_CURRENT_VERSION\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Cannot convert surface with version provided (2) to current version (1)");
	EXPECT_EQ(capture.reports[1].error, "Condition \"(p_surface.blend_shape_data.size() % divisor) != 0\" is true.");
	EXPECT_EQ(capture.reports[2].message, "The vertex data of the surface is shorter than its vertex count needs; the surface is left as it is.");
}

} // namespace test_rendering_server_upgrade
