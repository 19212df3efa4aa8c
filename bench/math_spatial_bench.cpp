// Spatial queries against the obvious baseline of testing every item:
// TriangleMesh segment hits against a loop over all triangles, DynamicBVH box
// queries against a loop over all boxes (1k and 100k boxes).

#include "core/math/dynamic_bvh.h"
#include "core/math/geometry_3d.h"
#include "core/math/random_pcg.h"
#include "core/math/triangle_mesh.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int TRIANGLE_COUNT = 20000;
constexpr int QUERY_COUNT = 256;

struct Scene {
	Vector<Vector3> corners;
	TriangleMesh mesh;
	std::vector<Vector3> from, to;

	Scene() {
		PCG32Generator rng(42);
		auto coord = [&](float p_range) { return rng.randf_range(-p_range, p_range); };
		for (int i = 0; i < TRIANGLE_COUNT; i++) {
			Vector3 base(coord(100), coord(100), coord(100));
			for (int j = 0; j < 3; j++) {
				corners.push_back(base + Vector3(coord(1), coord(1), coord(1)));
			}
		}
		mesh.create(corners);
		for (int i = 0; i < QUERY_COUNT; i++) {
			from.push_back(Vector3(coord(100), coord(100), coord(100)));
			to.push_back(Vector3(coord(100), coord(100), coord(100)));
		}
	}
};

Scene &scene() {
	static Scene s;
	return s;
}

// Unit boxes spread over a cube whose side grows with the count, so a query
// meets a similar number of boxes at every size.
struct Boxes {
	std::vector<AABB> boxes;
	DynamicBVH tree;
	std::vector<AABB> queries;

	explicit Boxes(int p_count) {
		PCG32Generator rng(7);
		const float range = 100.0f * std::cbrt(float(p_count) / 20000.0f);
		auto coord = [&]() { return rng.randf_range(-range, range); };
		for (int i = 0; i < p_count; i++) {
			AABB box(Vector3(coord(), coord(), coord()), Vector3(1, 1, 1));
			boxes.push_back(box);
			tree.insert(box, reinterpret_cast<void *>(intptr_t(i)));
		}
		for (int i = 0; i < QUERY_COUNT; i++) {
			queries.push_back(AABB(Vector3(coord(), coord(), coord()), Vector3(5, 5, 5)));
		}
	}
};

Boxes &boxes(int p_count) {
	static std::map<int, std::unique_ptr<Boxes>> made;
	std::unique_ptr<Boxes> &b = made[p_count];
	if (!b) {
		b = std::make_unique<Boxes>(p_count);
	}
	return *b;
}

void BM_TriangleMeshSegment(benchmark::State &state) {
	Scene &s = scene();
	int q = 0;
	for (auto _ : state) {
		Vector3 point, normal;
		benchmark::DoNotOptimize(s.mesh.intersect_segment(s.from[q], s.to[q], point, normal));
		q = (q + 1) % QUERY_COUNT;
	}
}
BENCHMARK(BM_TriangleMeshSegment);

void BM_AllTrianglesSegment(benchmark::State &state) {
	Scene &s = scene();
	const Vector3 *c = s.corners.ptr();
	int q = 0;
	for (auto _ : state) {
		real_t best = 1e10f;
		const Vector3 n = (s.to[q] - s.from[q]).normalized();
		for (int i = 0; i < TRIANGLE_COUNT; i++) {
			Vector3 hit;
			if (Geometry3D::segment_intersects_triangle(s.from[q], s.to[q], c[i * 3], c[i * 3 + 1], c[i * 3 + 2], &hit) && n.dot(hit) < best) {
				best = n.dot(hit);
			}
		}
		benchmark::DoNotOptimize(best);
		q = (q + 1) % QUERY_COUNT;
	}
}
BENCHMARK(BM_AllTrianglesSegment);

void BM_DynamicBVHBoxQuery(benchmark::State &state) {
	Boxes &s = boxes(int(state.range(0)));
	int q = 0;
	for (auto _ : state) {
		int hits = 0;
		s.tree.query_box(s.queries[q], [&](void *) {
			hits++;
			return false;
		});
		benchmark::DoNotOptimize(hits);
		q = (q + 1) % QUERY_COUNT;
	}
}
BENCHMARK(BM_DynamicBVHBoxQuery)->Arg(1000)->Arg(100000);

void BM_AllBoxesQuery(benchmark::State &state) {
	Boxes &s = boxes(int(state.range(0)));
	int q = 0;
	for (auto _ : state) {
		int hits = 0;
		const AABB &query = s.queries[q];
		for (const AABB &box : s.boxes) {
			bool apart = false;
			for (int a = 0; a < 3; a++) {
				apart = apart || query.position[a] > box.position[a] + box.size[a] || box.position[a] > query.position[a] + query.size[a];
			}
			hits += apart ? 0 : 1;
		}
		benchmark::DoNotOptimize(hits);
		q = (q + 1) % QUERY_COUNT;
	}
}
BENCHMARK(BM_AllBoxesQuery)->Arg(1000)->Arg(100000);

} // namespace
