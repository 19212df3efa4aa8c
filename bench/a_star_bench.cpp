// Path finding hot paths against their obvious baselines: AHashMap id
// lookups against std::unordered_map, an AStar3D search over a lattice
// graph against the same search on AStarGrid2D cells, and grid search with
// jump point search against plain A*.

#include "core/math/a_star.h"
#include "core/math/a_star_grid_2d.h"
#include "core/templates/a_hash_map.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <vector>

namespace {

constexpr int KEY_COUNT = 100000;
constexpr int SIDE = 120;

const std::vector<int64_t> &lookup_keys() {
	static const std::vector<int64_t> keys = [] {
		std::vector<int64_t> k;
		std::mt19937_64 rng(7);
		for (int i = 0; i < KEY_COUNT; i++) {
			k.push_back(int64_t(rng() >> 4));
		}
		return k;
	}();
	return keys;
}

void BM_AHashMapLookup(benchmark::State &state) {
	const std::vector<int64_t> &keys = lookup_keys();
	AHashMap<int64_t, int> map;
	for (int i = 0; i < KEY_COUNT; i++) {
		map.insert(keys[i], i);
	}
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(map.getptr(keys[i]));
		i = (i + 1) % KEY_COUNT;
	}
}
BENCHMARK(BM_AHashMapLookup);

void BM_StdUnorderedMapLookup(benchmark::State &state) {
	const std::vector<int64_t> &keys = lookup_keys();
	std::unordered_map<int64_t, int> map;
	for (int i = 0; i < KEY_COUNT; i++) {
		map[keys[i]] = i;
	}
	size_t i = 0;
	for (auto _ : state) {
		auto it = map.find(keys[i]);
		benchmark::DoNotOptimize(it);
		i = (i + 1) % KEY_COUNT;
	}
}
BENCHMARK(BM_StdUnorderedMapLookup);

// A SIDE x SIDE lattice with every fifth column walled but for one gap.
bool walled(int p_x, int p_y) {
	return p_x % 5 == 2 && p_y != (p_x * 7) % SIDE;
}

void BM_AStar3DLattice(benchmark::State &state) {
	AStar3D astar;
	astar.reserve_space(SIDE * SIDE);
	for (int y = 0; y < SIDE; y++) {
		for (int x = 0; x < SIDE; x++) {
			astar.add_point(y * SIDE + x, Vector3(x, y, 0));
			astar.set_point_disabled(y * SIDE + x, walled(x, y));
		}
	}
	for (int y = 0; y < SIDE; y++) {
		for (int x = 0; x < SIDE; x++) {
			for (int dy = 0; dy <= 1; dy++) {
				for (int dx = -1; dx <= 1; dx++) {
					if ((dy == 0 && dx <= 0) || x + dx < 0 || x + dx >= SIDE || y + dy >= SIDE) {
						continue;
					}
					astar.connect_points(y * SIDE + x, (y + dy) * SIDE + x + dx);
				}
			}
		}
	}
	if (astar.get_id_path(0, SIDE * SIDE - 1).is_empty()) {
		state.SkipWithError("no path through the lattice");
		return;
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(astar.get_id_path(0, SIDE * SIDE - 1));
	}
}
BENCHMARK(BM_AStar3DLattice)->Unit(benchmark::kMillisecond);

void grid_search(benchmark::State &state, bool p_jumping) {
	AStarGrid2D grid;
	grid.set_region(Rect2i(0, 0, SIDE, SIDE));
	grid.update();
	for (int y = 0; y < SIDE; y++) {
		for (int x = 0; x < SIDE; x++) {
			grid.set_point_solid(Vector2i(x, y), walled(x, y));
		}
	}
	grid.set_jumping_enabled(p_jumping);
	if (grid.get_id_path(Vector2i(0, 0), Vector2i(SIDE - 1, SIDE - 1)).is_empty()) {
		state.SkipWithError("no path through the grid");
		return;
	}
	for (auto _ : state) {
		benchmark::DoNotOptimize(grid.get_id_path(Vector2i(0, 0), Vector2i(SIDE - 1, SIDE - 1)));
	}
}

void BM_AStarGrid2DPlain(benchmark::State &state) {
	grid_search(state, false);
}
BENCHMARK(BM_AStarGrid2DPlain)->Unit(benchmark::kMillisecond);

void BM_AStarGrid2DJumping(benchmark::State &state) {
	grid_search(state, true);
}
BENCHMARK(BM_AStarGrid2DJumping)->Unit(benchmark::kMillisecond);

} // namespace
