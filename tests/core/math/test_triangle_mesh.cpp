#include "core/math/triangle_mesh.h"

#include "core/math/geometry_3d.h"

#include "tests/core/math/test_bound_methods.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

namespace test_triangle_mesh {

Vector<Vector3> corners(std::initializer_list<Vector3> p_points) {
	Vector<Vector3> out;
	for (const Vector3 &p : p_points) {
		out.push_back(p);
	}
	return out;
}

// A unit quad in the plane z = p_z as two triangles.
void add_quad(Vector<Vector3> &r_faces, real_t p_x, real_t p_y, real_t p_z) {
	for (const Vector3 &p : { Vector3(p_x, p_y, p_z), Vector3(p_x + 1, p_y, p_z), Vector3(p_x + 1, p_y + 1, p_z),
				 Vector3(p_x, p_y, p_z), Vector3(p_x + 1, p_y + 1, p_z), Vector3(p_x, p_y + 1, p_z) }) {
		r_faces.push_back(p);
	}
}

TEST(TriangleMeshTest, RefusedInputLeavesTheMeshUnbuilt) {
	TriangleMesh mesh;
	Vector3 point(7, 7, 7), normal(7, 7, 7);
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0, 0, 1), Vector3(0, 0, -1), point, normal));
	EXPECT_EQ(point, Vector3(7, 7, 7));

	for (int count : { 0, 1, 2, 4 }) {
		ErrorCapture capture;
		Vector<Vector3> faces;
		for (int i = 0; i < count; i++) {
			faces.push_back(Vector3(real_t(i), 0, 0));
		}
		mesh.create(faces);
		EXPECT_FALSE(mesh.is_built());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!fc || ((fc % 3) != 0)\" is true.");
	}

	Vector<Vector3> quad;
	add_quad(quad, 0, 0, 0);
	ASSERT_TRUE(mesh.create_from_faces(quad));
	{
		ErrorCapture capture;
		Vector<int32_t> wrong_surfaces;
		wrong_surfaces.push_back(1);
		mesh.create(quad, wrong_surfaces);
		EXPECT_EQ(capture.count(), 1u);
	}
	// A refused build keeps the old lists but answers as an empty mesh.
	EXPECT_FALSE(mesh.is_built());
	EXPECT_EQ(mesh.get_triangles().size(), 2);
	EXPECT_TRUE(mesh.get_faces().is_empty());
	EXPECT_TRUE(mesh.get_triangle_faces().is_empty());
	EXPECT_FALSE(mesh.intersect_ray(Vector3(0.5f, 0.5f, 1), Vector3(0, 0, -1), point, normal));
}

TEST(TriangleMeshTest, NodeLimitIsChecked) {
	EXPECT_TRUE(TriangleMesh::fits_node_limit(1));
	EXPECT_TRUE(TriangleMesh::fits_node_limit(int64_t(1) << 28));
	EXPECT_FALSE(TriangleMesh::fits_node_limit((int64_t(1) << 28) + 1));
	EXPECT_FALSE(TriangleMesh::fits_node_limit(0));
}

TEST(TriangleMeshTest, BuildWeldsSnapsAndShapesTheTree) {
	TriangleMesh one;
	one.create(corners({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0) }));
	ASSERT_TRUE(one.is_built());
	EXPECT_EQ(one.get_nodes().size(), 1);
	EXPECT_EQ(one.get_tree_depth(), 1);
	EXPECT_EQ(one.get_nodes()[0].face_index, 0);

	// Corners within the 0.0001 grid weld into one vertex.
	TriangleMesh welded;
	welded.create(corners({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0),
			Vector3(1.00002f, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0) }));
	ASSERT_TRUE(welded.is_built());
	EXPECT_EQ(welded.get_vertices().size(), 4);
	EXPECT_EQ(welded.get_triangles()[1].indices[0], welded.get_triangles()[0].indices[1]);
	Vector<Vector3> faces = welded.get_faces();
	ASSERT_EQ(faces.size(), 6);
	EXPECT_EQ(faces[3], Vector3(1, 0, 0)); // The snapped position, not the input.
	EXPECT_EQ(welded.get_triangle_faces()[1].vertex[0], Vector3(1, 0, 0));

	// Surface indices are kept per triangle.
	Vector<int32_t> surfaces;
	surfaces.push_back(4);
	surfaces.push_back(9);
	welded.create(faces, surfaces);
	EXPECT_EQ(welded.get_triangles()[1].surface_index, 9);

	// An axis-aligned quad: equal boxes keep their order, leaf 0 goes first.
	Vector<Vector3> quad;
	add_quad(quad, 0, 0, 0);
	TriangleMesh mesh;
	mesh.create(quad);
	const Vector<TriangleMesh::BoxNode> &nodes = mesh.get_nodes();
	ASSERT_EQ(nodes.size(), 3);
	EXPECT_EQ(nodes[2].left, 0);
	EXPECT_EQ(nodes[2].right, 1);
	EXPECT_EQ(nodes[2].face_index, -1);
	EXPECT_EQ(mesh.get_tree_depth(), 2);
}

TEST(TriangleMeshTest, TreeInvariantsOnALargerMesh) {
	Vector<Vector3> faces;
	for (int x = 0; x < 13; x++) {
		for (int y = 0; y < 11; y++) {
			add_quad(faces, real_t(x), real_t(y), real_t((x * 7 + y * 3) % 5));
		}
	}
	TriangleMesh mesh;
	mesh.create(faces);
	ASSERT_TRUE(mesh.is_built());
	const int64_t n = faces.size() / 3;
	const Vector<TriangleMesh::BoxNode> &nodes = mesh.get_nodes();
	ASSERT_EQ(nodes.size(), 2 * n - 1);
	std::vector<int> leaf_seen(size_t(n), 0);
	for (int64_t i = 0; i < nodes.size(); i++) {
		const TriangleMesh::BoxNode &node = nodes[i];
		if (i < n) {
			EXPECT_EQ(node.face_index, i);
			EXPECT_EQ(node.left, -1);
			continue;
		}
		EXPECT_EQ(node.face_index, -1);
		// Children are finished before their parent.
		ASSERT_LT(node.left, i);
		ASSERT_LT(node.right, i);
		for (int32_t child : { node.left, node.right }) {
			const AABB &cb = nodes[child].box;
			EXPECT_TRUE(node.box.merge(cb).is_equal_approx(node.box));
			if (child < n) {
				leaf_seen[size_t(child)]++;
			}
		}
	}
	for (int seen : leaf_seen) {
		EXPECT_EQ(seen, 1);
	}
	EXPECT_LE(mesh.get_tree_depth(), 11); // ceil(log2(286)) + 1 levels
	EXPECT_LE(mesh.get_vertices().size(), 14 * 12 * 5);
}

TEST(TriangleMeshTest, QueriesFindTheNearestHit) {
	// Two stacked quads: z = 0 and z = 2.
	Vector<Vector3> faces;
	add_quad(faces, 0, 0, 0);
	add_quad(faces, 0, 0, 2);
	TriangleMesh mesh;
	mesh.create(faces);

	Vector3 point, normal;
	int32_t face = -1;
	ASSERT_TRUE(mesh.intersect_segment(Vector3(0.25f, 0.75f, 5), Vector3(0.25f, 0.75f, -5), point, normal, &face));
	EXPECT_EQ(point, Vector3(0.25f, 0.75f, 2));
	EXPECT_EQ(normal, Vector3(0, 0, 1)); // Against the direction.
	EXPECT_EQ(face, 3);

	ASSERT_TRUE(mesh.intersect_segment(Vector3(0.75f, 0.25f, -5), Vector3(0.75f, 0.25f, 5), point, normal, &face));
	EXPECT_EQ(point, Vector3(0.75f, 0.25f, 0));
	EXPECT_EQ(normal, Vector3(0, 0, -1));
	EXPECT_EQ(face, 0);

	// Too short, starting on the surface, or degenerate: no hit.
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0.25f, 0.75f, 5), Vector3(0.25f, 0.75f, 3), point, normal));
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0.25f, 0.75f, 2), Vector3(0.25f, 0.75f, 3), point, normal));
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0.25f, 0.75f, 1), Vector3(0.25f, 0.75f, 1), point, normal));
	EXPECT_FALSE(mesh.intersect_ray(Vector3(0.25f, 0.75f, 1), Vector3(), point, normal));

	ASSERT_TRUE(mesh.intersect_ray(Vector3(0.25f, 0.75f, 1), Vector3(0, 0, -3), point, normal, &face));
	EXPECT_EQ(point, Vector3(0.25f, 0.75f, 0));
	EXPECT_EQ(face, 1);
	ASSERT_TRUE(mesh.intersect_ray(Vector3(0.25f, 0.75f, 1), Vector3(0, 0, 0.5f), point, normal, &face));
	EXPECT_EQ(point, Vector3(0.25f, 0.75f, 2));
	EXPECT_FALSE(mesh.intersect_ray(Vector3(3, 3, 1), Vector3(0, 0, 1), point, normal));

	// Through the shared diagonal: the triangle met first in the walk wins.
	ASSERT_TRUE(mesh.intersect_segment(Vector3(0.5f, 0.5f, -1), Vector3(0.5f, 0.5f, 1), point, normal, &face));
	EXPECT_EQ(face, 0);
}

TEST(TriangleMeshTest, DegenerateTrianglesAreNeverHit) {
	TriangleMesh mesh;
	mesh.create(corners({ Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(1, 0, 0) }));
	ASSERT_TRUE(mesh.is_built());
	EXPECT_EQ(mesh.get_triangles()[0].normal, Vector3());
	Vector3 point, normal;
	EXPECT_FALSE(mesh.intersect_segment(Vector3(0.5f, 0, 1), Vector3(0.5f, 0, -1), point, normal));
}

TEST(TriangleMeshTest, QueriesAgreeWithABruteForceSearch) {
	std::mt19937 rng(3);
	std::uniform_real_distribution<float> coord(-10.0f, 10.0f);
	Vector<Vector3> faces;
	for (int i = 0; i < 300; i++) {
		Vector3 base(coord(rng), coord(rng), coord(rng));
		for (int j = 0; j < 3; j++) {
			faces.push_back(base + Vector3(coord(rng), coord(rng), coord(rng)) * 0.2f);
		}
	}
	TriangleMesh mesh;
	mesh.create(faces);
	Vector<Face3> welded = mesh.get_triangle_faces();

	for (int q = 0; q < 200; q++) {
		Vector3 from(coord(rng), coord(rng), coord(rng));
		Vector3 to(coord(rng), coord(rng), coord(rng));
		real_t best = 1e10f;
		int32_t expected = -1;
		const Vector3 n = (to - from).normalized();
		for (int64_t i = 0; i < welded.size(); i++) {
			Vector3 hit;
			if (welded[i].intersects_segment(from, to, &hit) && n.dot(hit) < best) {
				best = n.dot(hit);
				expected = int32_t(i);
			}
		}
		Vector3 point, normal;
		int32_t face = -1;
		bool found = mesh.intersect_segment(from, to, point, normal, &face);
		EXPECT_EQ(found, expected >= 0);
		if (found && expected >= 0) {
			EXPECT_EQ(n.dot(point), best);
			EXPECT_LE(normal.dot(to - from), 0.0f);
		}
	}
}

// --- As scripts see it ---

using namespace test_bound_methods;

class TriangleMeshScriptTest : public ::testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<TriangleMesh>(); }
};

TEST_F(TriangleMeshScriptTest, MethodTableAsBound) {
	const Variant::Type V3 = Variant::VECTOR3, D = Variant::DICTIONARY;
	expect_method_table("TriangleMesh", {
		{ "create_from_faces", Variant::BOOL, { Variant::PACKED_VECTOR3_ARRAY }, {}, false },
		{ "get_faces", Variant::PACKED_VECTOR3_ARRAY, {}, {}, true },
		{ "intersect_segment", D, { V3, V3 }, {}, true },
		{ "intersect_ray", D, { V3, V3 }, {}, true },
	});
	List<PropertyInfo> properties;
	ClassDB::get_property_list("TriangleMesh", &properties, true);
	EXPECT_TRUE(properties.is_empty());
}

TEST_F(TriangleMeshScriptTest, QueriesAnswerWithHitDictionaries) {
	Ref<TriangleMesh> mesh(memnew(TriangleMesh));
	Object *object = mesh.ptr();
	{
		ErrorCapture capture;
		for (int count : { 0, 1, 2, 4 }) {
			PackedVector3Array faces;
			faces.resize(count);
			EXPECT_EQ(call_ok(object, "create_from_faces", { faces }), Variant(false)) << count;
		}
		EXPECT_EQ(capture.count(), 4u);
	}
	for (const char *query : { "intersect_segment", "intersect_ray" }) {
		EXPECT_EQ(call_ok(object, query, { Vector3(0.5f, 0.5f, 1), Vector3(0.5f, 0.5f, -1) }), Variant(Dictionary())) << query;
	}
	EXPECT_EQ(call_ok(object, "get_faces", {}), Variant(PackedVector3Array()));

	PackedVector3Array quad;
	add_quad(quad, 0, 0, 0);
	ASSERT_EQ(call_ok(object, "create_from_faces", { quad }), Variant(true));
	EXPECT_EQ(call_ok(object, "get_faces", {}), Variant(quad));

	const struct {
		const char *query;
		Vector3 from;
		Vector3 second;
		bool hit;
		Vector3 normal;
		int64_t face;
	} cases[] = {
		{ "intersect_segment", Vector3(0.25f, 0.75f, 5), Vector3(0.25f, 0.75f, -5), true, Vector3(0, 0, 1), 1 },
		{ "intersect_segment", Vector3(0.75f, 0.25f, -5), Vector3(0.75f, 0.25f, 5), true, Vector3(0, 0, -1), 0 },
		{ "intersect_segment", Vector3(0.25f, 0.75f, 5), Vector3(0.25f, 0.75f, 3), false, Vector3(), 0 },
		{ "intersect_ray", Vector3(0.25f, 0.75f, 5), Vector3(0, 0, -1), true, Vector3(0, 0, 1), 1 },
		{ "intersect_ray", Vector3(0.75f, 0.25f, 5), Vector3(0, 0, 1), false, Vector3(), 0 },
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.query);
		const Variant answer = call_ok(object, c.query, { c.from, c.second });
		ASSERT_EQ(answer.get_type(), Variant::DICTIONARY);
		const Dictionary hit = answer;
		if (!c.hit) {
			EXPECT_TRUE(hit.is_empty());
			continue;
		}
		const Array keys = hit.keys();
		EXPECT_EQ(Variant(keys), Variant(Array{ "position", "normal", "face_index" }));
		EXPECT_EQ(hit["position"], Variant(Vector3(c.from.x, c.from.y, 0)));
		EXPECT_EQ(hit["normal"], Variant(c.normal));
		EXPECT_EQ(hit["face_index"], Variant(c.face));
	}
}

} // namespace test_triangle_mesh
