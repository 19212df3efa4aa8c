// The script face of the 3D geometry routines, called by name with Variants
// as a script calls it.

#include "core/core_bind.h"

#include "core/config/engine.h"
#include "core/register_core_types.h"
#include "tests/core/object/test_object_call.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

using namespace test_object_call;

namespace test_core_bind_geometry_3d {

class CoreBindGeometry3DTest : public ::testing::Test {
protected:
	TestOS os;
	::Engine engine;
	Object *geometry = nullptr;

	void SetUp() override {
		register_core_types();
		geometry = ::Engine::get_singleton()->get_singleton_object("Geometry3D");
		ASSERT_NE(geometry, nullptr);
	}
	void TearDown() override { unregister_core_types(); }

	Variant call(const char *p_method, const std::vector<Variant> &p_args) { return call_ok(geometry, p_method, p_args); }
};

void expect_points_near(const PackedVector3Array &p_actual, const std::vector<Vector3> &p_expected) {
	ASSERT_EQ(size_t(p_actual.size()), p_expected.size());
	for (size_t i = 0; i < p_expected.size(); i++) {
		EXPECT_TRUE(p_actual[int64_t(i)].is_equal_approx(p_expected[i])) << "point " << i;
	}
}

void expect_planes(const Array &p_planes, const std::vector<Plane> &p_expected) {
	ASSERT_EQ(size_t(p_planes.size()), p_expected.size());
	for (size_t i = 0; i < p_expected.size(); i++) {
		const Plane plane = p_planes[int64_t(i)];
		EXPECT_TRUE(plane.normal.is_equal_approx(p_expected[i].normal)) << "plane " << i;
		EXPECT_NEAR(plane.d, p_expected[i].d, 1e-5f) << "plane " << i;
	}
}

// Vectors and arrays of them compared with the float tolerance.
bool approx_equal(const Variant &p_a, const Variant &p_b) {
	if (p_a.get_type() != p_b.get_type()) {
		return false;
	}
	if (p_a.get_type() == Variant::VECTOR3) {
		return Vector3(p_a).is_equal_approx(p_b);
	}
	if (p_a.get_type() == Variant::PACKED_VECTOR3_ARRAY) {
		const PackedVector3Array a = p_a, b = p_b;
		if (a.size() != b.size()) {
			return false;
		}
		for (int64_t i = 0; i < a.size(); i++) {
			if (!a[i].is_equal_approx(b[i])) {
				return false;
			}
		}
		return true;
	}
	return p_a == p_b;
}

TEST_F(CoreBindGeometry3DTest, PublishedAsASingleton) {
	EXPECT_EQ(geometry, CoreBind::Geometry3D::get_singleton());
	EXPECT_EQ(geometry->get_class(), "Geometry3D");
	const PropertyInfo axis = ClassDB::get_method("Geometry3D", "build_cylinder_planes")->argument_info_at(3);
	EXPECT_EQ(String(axis.class_name), "Vector3.Axis");
	EXPECT_EQ(axis.type, Variant::INT);
}

TEST_F(CoreBindGeometry3DTest, BoxPlanesAndTheirCorners) {
	const Array box = call("build_box_planes", {Vector3(1, 2, 3)});
	EXPECT_EQ(box.get_typed_builtin(), uint32_t(Variant::PLANE));
	expect_planes(box, {Plane(Vector3(1, 0, 0), 1), Plane(Vector3(-1, 0, 0), 1), Plane(Vector3(0, 1, 0), 2), Plane(Vector3(0, -1, 0), 2), Plane(Vector3(0, 0, 1), 3), Plane(Vector3(0, 0, -1), 3)});
	expect_points_near(call("compute_convex_mesh_points", {box}), {Vector3(-1, -2, -3), Vector3(1, -2, -3), Vector3(-1, 2, -3), Vector3(1, 2, -3), Vector3(-1, -2, 3), Vector3(1, -2, 3), Vector3(-1, 2, 3), Vector3(1, 2, 3)});

	struct Case {
		const char *name;
		Array planes;
	};
	const Case empty_cases[] = {
	    {"two planes", Array{Plane(Vector3(1, 0, 0), 1), Plane(Vector3(0, 1, 0), 1)}},
	    {"three parallel planes", Array{Plane(Vector3(1, 0, 0), 1), Plane(Vector3(-1, 0, 0), 1), Plane(Vector3(1, 0, 0), 2)}},
	    {"no planes", Array()},
	};
	for (const Case &c : empty_cases) {
		EXPECT_TRUE(PackedVector3Array(call("compute_convex_mesh_points", {c.planes})).is_empty()) << c.name;
	}

	// A stray element becomes the zero plane and neither adds nor removes a corner.
	Array with_stray = box.duplicate();
	with_stray.set_typed(Variant::NIL, StringName(), Variant());
	with_stray.push_back("not a plane");
	EXPECT_EQ(PackedVector3Array(call("compute_convex_mesh_points", {with_stray})).size(), 8);
}

TEST_F(CoreBindGeometry3DTest, CylinderAndCapsulePlaneCounts) {
	const Array cylinder = call("build_cylinder_planes", {1.0, 2.0, 8});
	ASSERT_EQ(cylinder.size(), 10);
	EXPECT_EQ(cylinder.get_typed_builtin(), uint32_t(Variant::PLANE));
	expect_planes(Array{cylinder[0], cylinder[8], cylinder[9]}, {Plane(Vector3(1, 0, 0), 1), Plane(Vector3(0, 0, 1), 1), Plane(Vector3(0, 0, -1), 1)});
	const Array along_x = call("build_cylinder_planes", {1.0, 2.0, 8, int64_t(Vector3::AXIS_X)});
	ASSERT_EQ(along_x.size(), 10);
	EXPECT_TRUE(Plane(along_x[0]).normal.is_equal_approx(Vector3(0, 1, 0)));
	EXPECT_TRUE(Plane(along_x[8]).normal.is_equal_approx(Vector3(1, 0, 0)));
	EXPECT_TRUE(Plane(along_x[9]).normal.is_equal_approx(Vector3(-1, 0, 0)));

	struct Count {
		const char *method;
		std::vector<Variant> args;
		int64_t planes;
	};
	const Count counts[] = {
	    {"build_cylinder_planes", {1.0, 2.0, 0}, 2},
	    {"build_capsule_planes", {1.0, 2.0, 8, 2}, 40},
	    {"build_capsule_planes", {1.0, 2.0, 8, 0}, 8},
	    {"build_capsule_planes", {1.0, 2.0, 0, 2}, 0},
	};
	for (const Count &c : counts) {
		EXPECT_EQ(Array(call(c.method, c.args)).size(), c.planes) << c.method;
	}

	ErrorCapture capture;
	EXPECT_TRUE(Array(call("build_cylinder_planes", {1.0, 2.0, 8, 3})).is_empty());
	EXPECT_TRUE(Array(call("build_capsule_planes", {1.0, 2.0, 8, 2, 3})).is_empty());
	EXPECT_EQ(capture.count(), 2u);
}

TEST_F(CoreBindGeometry3DTest, QueriesConvertTheirResults) {
	const Vector3 a(-1, -1, 0), b(1, -1, 0), c(0, 1, 0);
	struct Case {
		const char *method;
		std::vector<Variant> args;
		Variant expected;
	};
	const Case cases[] = {
	    {"ray_intersects_triangle", {Vector3(0, 0, 1), Vector3(0, 0, -1), a, b, c}, Vector3(0, 0, 0)},
	    {"ray_intersects_triangle", {Vector3(0, 0, 1), Vector3(0, 0, 1), a, b, c}, Variant()},
	    {"segment_intersects_triangle", {Vector3(0, 0, 1), Vector3(0, 0, 0.5), a, b, c}, Variant()},
	    {"segment_intersects_triangle", {Vector3(0, 0, 1), Vector3(0, 0, -1), a, b, c}, Vector3(0, 0, 0)},
	    {"segment_intersects_sphere", {Vector3(0, 0, 5), Vector3(0, 0, -5), Vector3(), 1.0}, PackedVector3Array{Vector3(0, 0, 1), Vector3(0, 0, 1)}},
	    {"segment_intersects_sphere", {Vector3(0, 0, 5), Vector3(0, 0, 3), Vector3(), 1.0}, PackedVector3Array()},
	    {"segment_intersects_cylinder", {Vector3(0, 0, 5), Vector3(0, 0, 0), 2.0, 1.0}, PackedVector3Array{Vector3(0, 0, 1), Vector3(0, 0, 1)}},
	    {"segment_intersects_cylinder", {Vector3(5, 0, 0), Vector3(0, 0, 0), 2.0, 1.0}, PackedVector3Array{Vector3(1, 0, 0), Vector3(1, 0, 0)}},
	    {"segment_intersects_convex", {Vector3(5, 0, 0), Vector3(0, 0, 0), Array()}, PackedVector3Array()},
	    {"get_closest_point_to_segment", {Vector3(3, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0)}, Vector3(2, 0, 0)},
	    {"get_closest_point_to_segment_uncapped", {Vector3(3, 1, 0), Vector3(0, 0, 0), Vector3(2, 0, 0)}, Vector3(3, 0, 0)},
	    {"get_triangle_barycentric_coords", {Vector3(1, -1, 0), a, b, c}, Vector3(0, 1, 0)},
	    {"get_closest_points_between_segments", {Vector3(-1, 0, 0), Vector3(1, 0, 0), Vector3(0, -1, 0), Vector3(0, 1, 0)}, PackedVector3Array{Vector3(), Vector3()}},
	    {"get_closest_points_between_segments", {Vector3(1, 1, 1), Vector3(1, 1, 1), Vector3(2, 2, 2), Vector3(2, 2, 2)}, PackedVector3Array{Vector3(1, 1, 1), Vector3(2, 2, 2)}},
	};
	for (const Case &t : cases) {
		const Variant result = call(t.method, t.args);
		EXPECT_TRUE(approx_equal(result, t.expected)) << t.method << ": " << String(result).utf8().get_data();
	}

	const Array box = call("build_box_planes", {Vector3(1, 1, 1)});
	EXPECT_EQ(call("segment_intersects_convex", {Vector3(5, 0, 0), Vector3(0, 0, 0), box}), Variant(PackedVector3Array{Vector3(1, 0, 0), Vector3(1, 0, 0)}));
}

TEST_F(CoreBindGeometry3DTest, ClipPolygonKeepsThePartBehind) {
	const PackedVector3Array square = {Vector3(-1, -1, 0), Vector3(1, -1, 0), Vector3(1, 1, 0), Vector3(-1, 1, 0)};
	expect_points_near(call("clip_polygon", {square, Plane(Vector3(1, 0, 0), 0)}), {Vector3(-1, -1, 0), Vector3(0, -1, 0), Vector3(0, 1, 0), Vector3(-1, 1, 0)});
	EXPECT_EQ(call("clip_polygon", {square, Plane(Vector3(1, 0, 0), 5)}), Variant(square));
	EXPECT_TRUE(PackedVector3Array(call("clip_polygon", {square, Plane(Vector3(1, 0, 0), -5)})).is_empty());
}

TEST_F(CoreBindGeometry3DTest, TetrahedraComeFlatFourIndicesEach) {
	const PackedVector3Array tetra = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(0, 0, 1)};
	EXPECT_EQ(call("tetrahedralize_delaunay", {tetra}), Variant(PackedInt32Array{0, 1, 2, 3}));
	PackedVector3Array cube;
	for (int i = 0; i < 8; i++) {
		cube.push_back(Vector3(i >> 2, (i >> 1) & 1, i & 1));
	}
	EXPECT_EQ(call("tetrahedralize_delaunay", {cube}), Variant(PackedInt32Array{0, 1, 2, 4, 1, 2, 3, 4, 1, 3, 4, 5, 2, 3, 4, 6, 3, 4, 5, 6, 3, 5, 6, 7}));
	EXPECT_TRUE(PackedInt32Array(call("tetrahedralize_delaunay", {PackedVector3Array()})).is_empty());
}

} // namespace test_core_bind_geometry_3d
