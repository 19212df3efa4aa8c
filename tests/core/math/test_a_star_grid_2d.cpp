#include "core/math/a_star_grid_2d.h"

#include "tests/core/math/math_test_utils.h"
#include "tests/core/math/test_a_star_common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace test_a_star_grid_2d {

typedef AStarGrid2D G;

// The ids of a path, which comes as an Array typed to Vector2i.
std::vector<Vector2i> cells(const Array &p_path) {
	EXPECT_EQ(p_path.get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	std::vector<Vector2i> out;
	for (int i = 0; i < p_path.size(); i++) {
		EXPECT_EQ(p_path[i].get_type(), Variant::VECTOR2I);
		out.push_back(p_path[i]);
	}
	return out;
}

void expect_one_report(const ErrorCapture &p_capture, const std::string &p_error, const std::string &p_message) {
	test_a_star_common::expect_one_report(p_capture, p_error, p_message, "core/math/a_star_grid_2d");
}

class RecordingGrid : public AStarGrid2D {
public:
	struct Call {
		char hook;
		Vector2i from, to;
	};
	mutable std::vector<Call> calls;
	std::function<real_t(const Vector2i &, const Vector2i &)> compute;
	std::function<real_t(const Vector2i &, const Vector2i &)> estimate;

	real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const override {
		calls.push_back({'E', p_from_id, p_end_id});
		return estimate ? estimate(p_from_id, p_end_id) : AStarGrid2D::_estimate_cost(p_from_id, p_end_id);
	}
	real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const override {
		calls.push_back({'C', p_from_id, p_to_id});
		return compute ? compute(p_from_id, p_to_id) : AStarGrid2D::_compute_cost(p_from_id, p_to_id);
	}

	// The neighbours of p_cell in the order the search visits them: the
	// cost calls of the first expansion of a search from p_cell.
	std::vector<Vector2i> neighbors_of(const Vector2i &p_cell, const Vector2i &p_far_end) {
		calls.clear();
		get_id_path(p_cell, p_far_end);
		std::vector<Vector2i> out;
		for (const Call &c : calls) {
			if (c.hook == 'C') {
				if (c.from != p_cell) {
					break;
				}
				out.push_back(c.to);
			}
		}
		return out;
	}
};

void build(AStarGrid2D &r_grid, const Rect2i &p_region, const std::vector<Vector2i> &p_solid = {}) {
	r_grid.set_region(p_region);
	r_grid.update();
	for (const Vector2i &s : p_solid) {
		r_grid.set_point_solid(s);
	}
}

// --- Settings -------------------------------------------------------------------

TEST(AStarGrid2DTest, NewGridCountsAsBuiltWithNoCells) {
	AStarGrid2D grid;
	EXPECT_FALSE(grid.is_dirty());
	EXPECT_EQ(grid.get_region(), Rect2i());
	EXPECT_EQ(grid.get_cell_size(), Vector2(1, 1));
	EXPECT_EQ(grid.get_cell_shape(), G::CELL_SHAPE_SQUARE);
	EXPECT_EQ(grid.get_diagonal_mode(), G::DIAGONAL_MODE_ALWAYS);
	EXPECT_EQ(grid.get_default_compute_heuristic(), G::HEURISTIC_EUCLIDEAN);
	EXPECT_EQ(grid.get_default_estimate_heuristic(), G::HEURISTIC_EUCLIDEAN);
	EXPECT_FALSE(grid.is_jumping_enabled());
	ErrorCapture capture;
	EXPECT_FALSE(grid.is_point_solid(Vector2i(0, 0)));
	expect_one_report(capture, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: false",
	                  "Can't get if point is disabled. Point (0, 0) out of bounds [P: (0, 0), S: (0, 0)].");
}

TEST(AStarGrid2DTest, GridIsACountedEngineObject) {
	Ref<AStarGrid2D> grid = memnew(AStarGrid2D);
	EXPECT_EQ(grid->get_class(), "AStarGrid2D");
	EXPECT_TRUE(grid->is_class("RefCounted"));
	build(**grid, Rect2i(0, 0, 2, 2));
	EXPECT_EQ(cells(grid->get_id_path(Vector2i(0, 0), Vector2i(1, 1))), std::vector<Vector2i>({Vector2i(0, 0), Vector2i(1, 1)}));
}

TEST(AStarGrid2DTest, SettersDirtyOnlyOnRealChanges) {
	struct Case {
		const char *name;
		std::function<void(AStarGrid2D &)> change;
		bool dirties;
	};
	const std::vector<Case> cases = {
	    {"same region", [](AStarGrid2D &g) { g.set_region(Rect2i(0, 0, 4, 3)); }, false},
	    {"moved region", [](AStarGrid2D &g) { g.set_region(Rect2i(1, 0, 4, 3)); }, true},
	    {"tiny offset", [](AStarGrid2D &g) { g.set_offset(Vector2(0.000001f, 0)); }, false},
	    {"offset", [](AStarGrid2D &g) { g.set_offset(Vector2(0.0001f, 0)); }, true},
	    {"tiny cell size", [](AStarGrid2D &g) { g.set_cell_size(Vector2(1.000001f, 1)); }, false},
	    {"cell size", [](AStarGrid2D &g) { g.set_cell_size(Vector2(2, 1)); }, true},
	    {"same shape", [](AStarGrid2D &g) { g.set_cell_shape(G::CELL_SHAPE_SQUARE); }, false},
	    {"shape", [](AStarGrid2D &g) { g.set_cell_shape(G::CELL_SHAPE_ISOMETRIC_DOWN); }, true},
	    {"jumping", [](AStarGrid2D &g) { g.set_jumping_enabled(true); }, false},
	    {"diagonal mode", [](AStarGrid2D &g) { g.set_diagonal_mode(G::DIAGONAL_MODE_NEVER); }, false},
	    {"heuristics", [](AStarGrid2D &g) { g.set_default_compute_heuristic(G::HEURISTIC_OCTILE); g.set_default_estimate_heuristic(G::HEURISTIC_CHEBYSHEV); }, false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		AStarGrid2D grid;
		build(grid, Rect2i(0, 0, 4, 3));
		grid.set_point_solid(Vector2i(1, 1));
		grid.set_point_weight_scale(Vector2i(2, 2), 5);
		c.change(grid);
		EXPECT_EQ(grid.is_dirty(), c.dirties);
		grid.update();
		// A rebuild opens every cell again with weight 1; no rebuild keeps them.
		EXPECT_EQ(grid.is_point_solid(Vector2i(1, 1)), !c.dirties);
		EXPECT_EQ(grid.get_point_weight_scale(Vector2i(2, 2)), c.dirties ? 1.0f : 5.0f);
	}
}

TEST(AStarGrid2DTest, InvalidSettingsAreRefusedWithReports) {
	struct Case {
		std::function<void(AStarGrid2D &)> call;
		const char *error;
	};
	const std::vector<Case> cases = {
	    {[](AStarGrid2D &g) { g.set_region(Rect2i(0, 0, -1, 2)); }, "Condition \"p_region.size.x < 0 || p_region.size.y < 0\" is true."},
	    {[](AStarGrid2D &g) { g.set_cell_shape(G::CELL_SHAPE_MAX); }, "Index p_cell_shape = 3 is out of bounds (CellShape::CELL_SHAPE_MAX = 3)."},
	    {[](AStarGrid2D &g) { g.set_cell_shape(G::CellShape(-1)); }, "Index p_cell_shape = 4294967295 is out of bounds (CellShape::CELL_SHAPE_MAX = 3)."},
	    {[](AStarGrid2D &g) { g.set_diagonal_mode(G::DIAGONAL_MODE_MAX); }, "Index (int)p_diagonal_mode = 4 is out of bounds ((int)DIAGONAL_MODE_MAX = 4)."},
	    {[](AStarGrid2D &g) { g.set_diagonal_mode(G::DiagonalMode(-1)); }, "Index (int)p_diagonal_mode = -1 is out of bounds ((int)DIAGONAL_MODE_MAX = 4)."},
	    {[](AStarGrid2D &g) { g.set_default_compute_heuristic(G::HEURISTIC_MAX); }, "Index (int)p_heuristic = 4 is out of bounds ((int)HEURISTIC_MAX = 4)."},
	    {[](AStarGrid2D &g) { g.set_default_estimate_heuristic(G::Heuristic(7)); }, "Index (int)p_heuristic = 7 is out of bounds ((int)HEURISTIC_MAX = 4)."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		AStarGrid2D grid;
		build(grid, Rect2i(0, 0, 2, 2));
		ErrorCapture capture;
		c.call(grid);
		expect_one_report(capture, c.error, "");
		EXPECT_FALSE(grid.is_dirty());
		EXPECT_EQ(grid.get_region(), Rect2i(0, 0, 2, 2));
		EXPECT_EQ(grid.get_cell_shape(), G::CELL_SHAPE_SQUARE);
		EXPECT_EQ(grid.get_diagonal_mode(), G::DIAGONAL_MODE_ALWAYS);
		EXPECT_EQ(grid.get_default_compute_heuristic(), G::HEURISTIC_EUCLIDEAN);
		EXPECT_EQ(grid.get_default_estimate_heuristic(), G::HEURISTIC_EUCLIDEAN);
	}
}

// Regions whose cells, frame included, would not fit 32-bit indices, or
// whose far edge passes the largest id, are refused instead of building an
// undersized array.
TEST(AStarGrid2DTest, OversizedRegionsAreRefused) {
	const std::vector<Rect2i> refused = {
	    Rect2i(0, 0, 65536, 65536),
	    Rect2i(0, 0, INT32_MAX, 1),
	    Rect2i(INT32_MAX - 5, 0, 10, 10),
	    Rect2i(0, INT32_MAX, 1, 1),
	};
	for (const Rect2i &r : refused) {
		SCOPED_TRACE(String(r).utf8().get_data());
		AStarGrid2D grid;
		build(grid, Rect2i(0, 0, 2, 2));
		ErrorCapture capture;
		grid.set_region(r);
		expect_one_report(capture, "Condition \"!_region_fits(p_region)\" is true.", "Region " + std::string(String(r).utf8().get_data()) + " is too large for a grid.");
		EXPECT_EQ(grid.get_region(), Rect2i(0, 0, 2, 2));
		EXPECT_FALSE(grid.is_dirty());
	}

	// Far from the origin, ids at the edge of the 32-bit range still work.
	AStarGrid2D grid;
	build(grid, Rect2i(INT32_MAX - 3, INT32_MIN, 3, 2));
	EXPECT_TRUE(grid.is_in_bounds(INT32_MAX - 1, INT32_MIN + 1));
	EXPECT_FALSE(grid.is_in_bounds(INT32_MAX, INT32_MIN));
	grid.set_jumping_enabled(true);
	EXPECT_EQ(cells(grid.get_id_path(Vector2i(INT32_MAX - 3, INT32_MIN), Vector2i(INT32_MAX - 1, INT32_MIN + 1))),
	          std::vector<Vector2i>({Vector2i(INT32_MAX - 3, INT32_MIN), Vector2i(INT32_MAX - 2, INT32_MIN + 1), Vector2i(INT32_MAX - 1, INT32_MIN + 1)}));
	EXPECT_EQ(G::heuristic_manhattan(Vector2i(INT32_MIN, 0), Vector2i(INT32_MAX, 0)), 4294967295.0f);
}

TEST(AStarGrid2DTest, DeprecatedSizeWarnsOnceAndWritesRegionSize) {
	AStarGrid2D grid;
	grid.set_region(Rect2i(2, 3, 1, 1));
	{
		ErrorCapture capture;
		grid.set_size(Vector2i(-1, 4));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_WARNING);
		EXPECT_EQ(capture.reports[0].error, "This method has been deprecated and will be removed in the future.");
		EXPECT_EQ(capture.reports[0].message, "The \"size\" property is deprecated, use \"region\" instead.");
		EXPECT_EQ(capture.reports[1].error, "Condition \"p_size.x < 0 || p_size.y < 0\" is true.");
	}
	ErrorCapture capture;
	grid.set_size(Vector2i(5, 4));
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_EQ(grid.get_region(), Rect2i(2, 3, 5, 4));
	EXPECT_EQ(grid.get_size(), Vector2i(5, 4));
}

// --- Cells ----------------------------------------------------------------------

TEST(AStarGrid2DTest, CellPositionsFollowTheShape) {
	struct Case {
		G::CellShape shape;
		Vector2i id;
		Vector2 position;
	};
	const std::vector<Case> cases = {
	    {G::CELL_SHAPE_SQUARE, Vector2i(0, 0), Vector2(0, 0)},
	    {G::CELL_SHAPE_SQUARE, Vector2i(1, 1), Vector2(64, 32)},
	    {G::CELL_SHAPE_SQUARE, Vector2i(-1, 2), Vector2(-64, 64)},
	    {G::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2i(0, 0), Vector2(32, 16)},
	    {G::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2i(1, 0), Vector2(64, 0)},
	    {G::CELL_SHAPE_ISOMETRIC_RIGHT, Vector2i(0, 1), Vector2(64, 32)},
	    {G::CELL_SHAPE_ISOMETRIC_DOWN, Vector2i(0, 0), Vector2(32, 16)},
	    {G::CELL_SHAPE_ISOMETRIC_DOWN, Vector2i(1, 0), Vector2(64, 32)},
	    {G::CELL_SHAPE_ISOMETRIC_DOWN, Vector2i(0, 1), Vector2(0, 32)},
	};
	for (const Case &c : cases) {
		AStarGrid2D grid;
		grid.set_cell_size(Vector2(64, 32));
		grid.set_cell_shape(c.shape);
		build(grid, Rect2i(-1, 0, 3, 3));
		EXPECT_EQ(grid.get_point_position(c.id), c.position) << "shape " << c.shape << " cell " << c.id.x << "," << c.id.y;
		grid.set_offset(Vector2(10, -5));
		grid.update();
		EXPECT_EQ(grid.get_point_position(c.id), c.position + Vector2(10, -5));
	}
}

TEST(AStarGrid2DTest, HeuristicsMeasureAxisDistances) {
	struct Case {
		G::Heuristic heuristic;
		Vector2i to;
		real_t expected;
	};
	const std::vector<Case> cases = {
	    {G::HEURISTIC_EUCLIDEAN, Vector2i(3, 1), 3.1622777f},
	    {G::HEURISTIC_MANHATTAN, Vector2i(3, 1), 4.0f},
	    {G::HEURISTIC_OCTILE, Vector2i(3, 1), 3.4142137f},
	    {G::HEURISTIC_CHEBYSHEV, Vector2i(3, 1), 3.0f},
	    {G::HEURISTIC_OCTILE, Vector2i(3, 3), 4.2426405f},
	    {G::HEURISTIC_OCTILE, Vector2i(1, 3), 3.4142137f},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(G::apply_heuristic(c.heuristic, Vector2i(0, 0), c.to), c.expected) << "heuristic " << c.heuristic;
		EXPECT_EQ(G::apply_heuristic(c.heuristic, c.to, Vector2i(0, 0)), c.expected) << "heuristic " << c.heuristic;
	}
}

TEST(AStarGrid2DTest, CellOperationsRefuseWhileDirtyOrOutOfBounds) {
	struct Case {
		std::function<void(AStarGrid2D &, const Vector2i &)> call;
		const char *returning;
		const char *bounds_condition;
		const char *bounds_message;
	};
	const std::vector<Case> cases = {
	    {[](AStarGrid2D &g, const Vector2i &id) { g.set_point_solid(id); }, "", "!is_in_boundsv(p_id)", "Can't set if point is disabled."},
	    {[](AStarGrid2D &g, const Vector2i &id) { EXPECT_FALSE(g.is_point_solid(id)); }, " Returning: false", "!is_in_boundsv(p_id)", "Can't get if point is disabled."},
	    {[](AStarGrid2D &g, const Vector2i &id) { g.set_point_weight_scale(id, 2); }, "", "!is_in_boundsv(p_id)", "Can't set point's weight scale."},
	    {[](AStarGrid2D &g, const Vector2i &id) { EXPECT_EQ(g.get_point_weight_scale(id), 0.0f); }, " Returning: 0", "!is_in_boundsv(p_id)", "Can't get point's weight scale."},
	    {[](AStarGrid2D &g, const Vector2i &id) { EXPECT_EQ(g.get_point_position(id), Vector2()); }, " Returning: Vector2()", "!is_in_boundsv(p_id)", "Can't get point's position."},
	    {[](AStarGrid2D &g, const Vector2i &id) { EXPECT_TRUE(g.get_point_path(id, id).is_empty()); }, " Returning: Vector<Vector2>()", "!is_in_boundsv(p_from_id)", "Can't get id path."},
	    {[](AStarGrid2D &g, const Vector2i &id) { EXPECT_TRUE(g.get_id_path(Vector2i(0, 0), id).is_empty()); }, " Returning: TypedArray<Vector2i>()", "!is_in_boundsv(p_to_id)", "Can't get id path."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.bounds_message);
		AStarGrid2D grid;
		build(grid, Rect2i(0, 0, 3, 2));
		{
			ErrorCapture capture;
			c.call(grid, Vector2i(3, 1));
			expect_one_report(capture, std::string("Condition \"") + c.bounds_condition + "\" is true." + c.returning,
			                  std::string(c.bounds_message) + " Point (3, 1) out of bounds [P: (0, 0), S: (3, 2)].");
		}
		grid.set_cell_size(Vector2(2, 2));
		{
			ErrorCapture capture;
			c.call(grid, Vector2i(1, 1));
			expect_one_report(capture, std::string("Condition \"dirty\" is true.") + c.returning, "Grid is not initialized. Call the update method.");
		}
		grid.update();
		EXPECT_FALSE(grid.is_point_solid(Vector2i(1, 1)));
		EXPECT_EQ(grid.get_point_weight_scale(Vector2i(1, 1)), 1.0f);
	}
}

TEST(AStarGrid2DTest, WeightScalesRefuseNegativesOnly) {
	AStarGrid2D grid;
	build(grid, Rect2i(0, 0, 3, 3));
	grid.set_point_weight_scale(Vector2i(1, 1), 0);
	EXPECT_EQ(grid.get_point_weight_scale(Vector2i(1, 1)), 0.0f);
	grid.fill_weight_scale_region(Rect2i(1, 1, 5, 5), std::numeric_limits<real_t>::quiet_NaN());
	EXPECT_TRUE(std::isnan(grid.get_point_weight_scale(Vector2i(2, 2))));
	EXPECT_EQ(grid.get_point_weight_scale(Vector2i(0, 2)), 1.0f);
	for (int which = 0; which < 2; which++) {
		ErrorCapture capture;
		if (which == 0) {
			grid.set_point_weight_scale(Vector2i(0, 0), -0.25f);
		} else {
			grid.fill_weight_scale_region(Rect2i(0, 0, 3, 3), -0.25f);
		}
		expect_one_report(capture, "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -0.250000.");
		EXPECT_EQ(grid.get_point_weight_scale(Vector2i(0, 0)), 1.0f);
	}
}

TEST(AStarGrid2DTest, FillsTouchOnlyCellsInsideTheRegion) {
	AStarGrid2D grid;
	build(grid, Rect2i(0, 0, 4, 4));
	ErrorCapture capture;
	grid.fill_solid_region(Rect2i(2, -3, 10, 5));
	grid.fill_solid_region(Rect2i(1, 1, -2, 5));
	grid.fill_solid_region(Rect2i(INT32_MAX - 1, INT32_MAX - 1, 100, 100));
	EXPECT_EQ(capture.count(), 0u);
	for (int y = 0; y < 4; y++) {
		for (int x = 0; x < 4; x++) {
			EXPECT_EQ(grid.is_point_solid(Vector2i(x, y)), x >= 2 && y <= 1) << x << "," << y;
		}
	}
	grid.fill_solid_region(Rect2i(0, 0, 4, 4), false);
	EXPECT_FALSE(grid.is_point_solid(Vector2i(3, 0)));
}

TEST(AStarGrid2DTest, ClearEmptiesTheRegionButKeepsDirty) {
	for (bool dirty_before : {false, true}) {
		AStarGrid2D grid;
		build(grid, Rect2i(0, 0, 3, 3));
		if (dirty_before) {
			grid.set_offset(Vector2(1, 1));
		}
		grid.clear();
		EXPECT_EQ(grid.get_region(), Rect2i());
		EXPECT_EQ(grid.is_dirty(), dirty_before);
		grid.update();
		ErrorCapture capture;
		EXPECT_EQ(grid.get_point_position(Vector2i(1, 1)), Vector2());
		expect_one_report(capture, "Condition \"!is_in_boundsv(p_id)\" is true. Returning: Vector2()", "Can't get point's position. Point (1, 1) out of bounds [P: (0, 0), S: (0, 0)].");
	}
}

TEST(AStarGrid2DTest, PointDataListsCellsRowByRow) {
	AStarGrid2D grid;
	grid.set_cell_size(Vector2(2, 2));
	build(grid, Rect2i(0, 0, 2, 2), {Vector2i(1, 0)});
	grid.set_point_weight_scale(Vector2i(0, 1), 2.5f);

	const Array data = grid.get_point_data_in_region(Rect2i(-5, -5, 20, 20));
	EXPECT_EQ(data.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	ASSERT_EQ(data.size(), 4);
	const Vector2i order[4] = {Vector2i(0, 0), Vector2i(1, 0), Vector2i(0, 1), Vector2i(1, 1)};
	for (int i = 0; i < 4; i++) {
		const Dictionary cell = data[i];
		const Array keys = cell.keys();
		ASSERT_EQ(keys.size(), 4);
		EXPECT_EQ(String(keys[0]), "id");
		EXPECT_EQ(String(keys[1]), "position");
		EXPECT_EQ(String(keys[2]), "solid");
		EXPECT_EQ(String(keys[3]), "weight_scale");
		EXPECT_EQ(Vector2i(cell["id"]), order[i]);
		EXPECT_EQ(Vector2(cell["position"]), Vector2(order[i]) * 2);
		EXPECT_EQ(bool(cell["solid"]), i == 1);
		EXPECT_EQ(cell["weight_scale"].get_type(), Variant::FLOAT);
		EXPECT_EQ(double(cell["weight_scale"]), i == 2 ? 2.5 : 1.0);
	}
	EXPECT_EQ(grid.get_point_data_in_region(Rect2i(1, 1, 1, 1)).size(), 1);
	EXPECT_TRUE(grid.get_point_data_in_region(Rect2i(2, 0, 3, 3)).is_empty());
	EXPECT_TRUE(grid.get_point_data_in_region(Rect2i(1, 1, -1, 1)).is_empty());

	grid.set_offset(Vector2(1, 0));
	ErrorCapture capture;
	const Array refused = grid.get_point_data_in_region(Rect2i(0, 0, 2, 2));
	EXPECT_TRUE(refused.is_empty());
	EXPECT_EQ(refused.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	expect_one_report(capture, "Condition \"dirty\" is true. Returning: TypedArray<Dictionary>()", "Grid is not initialized. Call the update method.");
}

// --- Neighbours -----------------------------------------------------------------

TEST(AStarGrid2DTest, NeighborsComeOrthogonalFirstAndDiagonalsByMode) {
	// Centre (1, 1) of a 3x3 grid with up (1, 0) and left (0, 1) solid.
	struct Case {
		G::DiagonalMode mode;
		std::vector<Vector2i> expected;
	};
	const std::vector<Case> cases = {
	    {G::DIAGONAL_MODE_ALWAYS, {Vector2i(2, 1), Vector2i(1, 2), Vector2i(0, 0), Vector2i(2, 0), Vector2i(2, 2), Vector2i(0, 2)}},
	    {G::DIAGONAL_MODE_NEVER, {Vector2i(2, 1), Vector2i(1, 2)}},
	    {G::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, {Vector2i(2, 1), Vector2i(1, 2), Vector2i(2, 0), Vector2i(2, 2), Vector2i(0, 2)}},
	    {G::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, {Vector2i(2, 1), Vector2i(1, 2), Vector2i(2, 2)}},
	};
	for (const Case &c : cases) {
		RecordingGrid grid;
		build(grid, Rect2i(0, 0, 3, 3), {Vector2i(1, 0), Vector2i(0, 1)});
		grid.set_diagonal_mode(c.mode);
		EXPECT_EQ(grid.neighbors_of(Vector2i(1, 1), Vector2i(2, 2)), c.expected) << "mode " << c.mode;
	}

	// A corner has three neighbours at most, and none outside the region.
	RecordingGrid grid;
	build(grid, Rect2i(0, 0, 3, 3));
	EXPECT_EQ(grid.neighbors_of(Vector2i(2, 2), Vector2i(0, 0)), std::vector<Vector2i>({Vector2i(2, 1), Vector2i(1, 2), Vector2i(1, 1)}));
}

// --- Search ---------------------------------------------------------------------

struct PathCase {
	const char *name;
	Rect2i region;
	std::vector<Vector2i> solid;
	G::DiagonalMode mode;
	bool jumping;
	Vector2i from, to;
	bool partial;
	std::vector<Vector2i> expected;
};

TEST(AStarGrid2DTest, PathsFollowTheSearchRules) {
	const Vector2i a(0, 0);
	const std::vector<Vector2i> jump_walls = {Vector2i(0, 1), Vector2i(1, 1), Vector2i(2, 1), Vector2i(4, 1), Vector2i(5, 1)};
	const std::vector<Vector2i> column = {Vector2i(2, 0), Vector2i(2, 1), Vector2i(2, 2), Vector2i(2, 3), Vector2i(2, 4)};
	const std::vector<PathCase> cases = {
	    {"row", Rect2i(0, 0, 5, 1), {}, G::DIAGONAL_MODE_ALWAYS, false, a, Vector2i(4, 0), false, {a, Vector2i(1, 0), Vector2i(2, 0), Vector2i(3, 0), Vector2i(4, 0)}},
	    {"row jumping", Rect2i(0, 0, 5, 1), {}, G::DIAGONAL_MODE_ALWAYS, true, a, Vector2i(4, 0), false, {a, Vector2i(4, 0)}},
	    {"to itself", Rect2i(0, 0, 2, 2), {}, G::DIAGONAL_MODE_ALWAYS, false, Vector2i(1, 1), Vector2i(1, 1), false, {Vector2i(1, 1)}},
	    {"solid start", Rect2i(0, 0, 2, 2), {Vector2i(1, 1)}, G::DIAGONAL_MODE_ALWAYS, false, Vector2i(1, 1), Vector2i(1, 1), true, {}},
	    {"corner cut", Rect2i(0, 0, 3, 3), {Vector2i(1, 0), Vector2i(0, 1)}, G::DIAGONAL_MODE_ALWAYS, false, a, Vector2i(1, 1), false, {a, Vector2i(1, 1)}},
	    {"no corner cut", Rect2i(0, 0, 3, 3), {Vector2i(1, 0), Vector2i(0, 1)}, G::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, false, a, Vector2i(1, 1), false, {}},
	    {"around obstacle", Rect2i(0, 0, 3, 3), {Vector2i(1, 0)}, G::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, false, a, Vector2i(1, 1), false, {a, Vector2i(0, 1), Vector2i(1, 1)}},
	    {"wall", Rect2i(0, 0, 5, 5), column, G::DIAGONAL_MODE_ALWAYS, false, Vector2i(0, 2), Vector2i(4, 2), false, {}},
	    {"wall partial", Rect2i(0, 0, 5, 5), column, G::DIAGONAL_MODE_ALWAYS, false, Vector2i(0, 2), Vector2i(4, 2), true, {Vector2i(0, 2), Vector2i(1, 2)}},
	    {"solid end", Rect2i(0, 0, 4, 1), {Vector2i(3, 0)}, G::DIAGONAL_MODE_ALWAYS, false, a, Vector2i(3, 0), false, {}},
	    {"solid end partial", Rect2i(0, 0, 4, 1), {Vector2i(3, 0)}, G::DIAGONAL_MODE_ALWAYS, false, a, Vector2i(3, 0), true, {a, Vector2i(1, 0), Vector2i(2, 0)}},
	    {"jump always", Rect2i(0, 0, 6, 2), jump_walls, G::DIAGONAL_MODE_ALWAYS, true, a, Vector2i(3, 1), false, {a, Vector2i(2, 0), Vector2i(3, 1)}},
	    {"jump no obstacles", Rect2i(0, 0, 6, 2), jump_walls, G::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES, true, a, Vector2i(3, 1), false, {a, Vector2i(3, 0), Vector2i(3, 1)}},
	    {"jump never", Rect2i(0, 0, 6, 2), jump_walls, G::DIAGONAL_MODE_NEVER, true, a, Vector2i(3, 1), false, {a, Vector2i(3, 0), Vector2i(3, 1)}},
	    {"walls without jumping", Rect2i(0, 0, 6, 2), jump_walls, G::DIAGONAL_MODE_ALWAYS, false, a, Vector2i(3, 1), false, {a, Vector2i(1, 0), Vector2i(2, 0), Vector2i(3, 1)}},
	    {"offset region", Rect2i(-3, -2, 3, 1), {}, G::DIAGONAL_MODE_NEVER, false, Vector2i(-3, -2), Vector2i(-1, -2), false, {Vector2i(-3, -2), Vector2i(-2, -2), Vector2i(-1, -2)}},
	};
	for (const PathCase &c : cases) {
		SCOPED_TRACE(c.name);
		AStarGrid2D grid;
		grid.set_cell_size(Vector2(2, 3));
		build(grid, c.region, c.solid);
		grid.set_diagonal_mode(c.mode);
		grid.set_jumping_enabled(c.jumping);
		ErrorCapture capture;
		EXPECT_EQ(cells(grid.get_id_path(c.from, c.to, c.partial)), c.expected);
		const Vector<Vector2> positions = grid.get_point_path(c.from, c.to, c.partial);
		ASSERT_EQ(size_t(positions.size()), c.expected.size());
		for (size_t i = 0; i < c.expected.size(); i++) {
			EXPECT_EQ(positions[int64_t(i)], grid.get_point_position(c.expected[i]));
		}
		EXPECT_EQ(capture.count(), 0u);
	}
}

TEST(AStarGrid2DTest, WeightsSteerPlainSearchButNotJumps) {
	AStarGrid2D grid;
	build(grid, Rect2i(0, 0, 3, 2));
	grid.set_point_weight_scale(Vector2i(1, 0), 10);
	EXPECT_EQ(cells(grid.get_id_path(Vector2i(0, 0), Vector2i(2, 0))), std::vector<Vector2i>({Vector2i(0, 0), Vector2i(1, 1), Vector2i(2, 0)}));
	grid.set_jumping_enabled(true);
	EXPECT_EQ(cells(grid.get_id_path(Vector2i(0, 0), Vector2i(2, 0))), std::vector<Vector2i>({Vector2i(0, 0), Vector2i(2, 0)}));
}

TEST(AStarGrid2DTest, EqualTotalsPreferTheFartherRecord) {
	AStarGrid2D grid;
	build(grid, Rect2i(0, 0, 3, 3));
	grid.set_diagonal_mode(G::DIAGONAL_MODE_NEVER);
	grid.set_default_compute_heuristic(G::HEURISTIC_MANHATTAN);
	grid.set_default_estimate_heuristic(G::HEURISTIC_MANHATTAN);
	EXPECT_EQ(cells(grid.get_id_path(Vector2i(0, 0), Vector2i(2, 2))),
	          std::vector<Vector2i>({Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0), Vector2i(2, 1), Vector2i(2, 2)}));
}

TEST(AStarGrid2DTest, HooksAreCalledWithCellIds) {
	RecordingGrid grid;
	build(grid, Rect2i(0, 0, 4, 4));
	grid.get_id_path(Vector2i(0, 0), Vector2i(3, 2));
	ASSERT_GE(grid.calls.size(), 2u);
	for (int i = 0; i < 2; i++) {
		EXPECT_EQ(grid.calls[i].hook, 'E');
		EXPECT_EQ(grid.calls[i].from, Vector2i(0, 0));
		EXPECT_EQ(grid.calls[i].to, Vector2i(3, 2));
	}

	// Every step costing 1 makes a diagonal as cheap as a straight step.
	grid.compute = [](const Vector2i &, const Vector2i &) { return 1.0f; };
	grid.estimate = [](const Vector2i &, const Vector2i &) { return 0.0f; };
	EXPECT_EQ(grid.get_id_path(Vector2i(0, 0), Vector2i(3, 3)).size(), 4);

	grid.calls.clear();
	EXPECT_EQ(grid.get_id_path(Vector2i(2, 2), Vector2i(2, 2)).size(), 1);
	EXPECT_TRUE(grid.calls.empty());
}

// A hook must not rebuild or clear the grid it is searching; nested path
// queries are refused too. The search ends on the unchanged grid.
TEST(AStarGrid2DTest, HooksCannotRebuildTheGridDuringASearch) {
	RecordingGrid grid;
	build(grid, Rect2i(0, 0, 3, 1));
	AStarGrid2D *self = &grid;
	bool first = true;
	grid.compute = [&](const Vector2i &p_from, const Vector2i &p_to) {
		if (first) {
			first = false;
			EXPECT_TRUE(self->get_id_path(Vector2i(0, 0), Vector2i(1, 0)).is_empty());
			self->set_cell_size(Vector2(5, 5));
			self->update();
			self->clear();
		}
		return G::heuristic_euclidean(p_from, p_to);
	};
	ErrorCapture capture;
	EXPECT_EQ(cells(grid.get_id_path(Vector2i(0, 0), Vector2i(2, 0))), std::vector<Vector2i>({Vector2i(0, 0), Vector2i(1, 0), Vector2i(2, 0)}));
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].message, "Can't start a path search while another one on this grid is running.");
	EXPECT_EQ(capture.reports[1].message, "Can't rebuild or clear the grid while a path search on it is running.");
	EXPECT_EQ(capture.reports[2].message, "Can't rebuild or clear the grid while a path search on it is running.");
	EXPECT_EQ(grid.get_region(), Rect2i(0, 0, 3, 1));
	EXPECT_TRUE(grid.is_dirty());
	grid.update();
	EXPECT_EQ(grid.get_point_position(Vector2i(2, 0)), Vector2(10, 0));
}

// --- Random grids ---------------------------------------------------------------

struct GridModel {
	int w, h;
	std::vector<bool> solid;
	std::vector<real_t> weight;

	bool open(int p_x, int p_y) const { return p_x >= 0 && p_y >= 0 && p_x < w && p_y < h && !solid[p_y * w + p_x]; }

	std::vector<Vector2i> neighbors(int p_x, int p_y, G::DiagonalMode p_mode) const {
		std::vector<Vector2i> out;
		for (int dy = -1; dy <= 1; dy++) {
			for (int dx = -1; dx <= 1; dx++) {
				if ((dx == 0 && dy == 0) || !open(p_x + dx, p_y + dy)) {
					continue;
				}
				if (dx != 0 && dy != 0) {
					const bool a = open(p_x + dx, p_y), b = open(p_x, p_y + dy);
					if (p_mode == G::DIAGONAL_MODE_NEVER || (p_mode == G::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE && !(a || b)) ||
					    (p_mode == G::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES && !(a && b))) {
						continue;
					}
				}
				out.push_back(Vector2i(p_x + dx, p_y + dy));
			}
		}
		return out;
	}

	// Least cost from p_from to every cell: the step into a cell costs the
	// Euclidean step length times that cell's weight.
	std::vector<double> costs_from(const Vector2i &p_from, G::DiagonalMode p_mode) const {
		return test_a_star_common::least_costs(w * h, p_from.y * w + p_from.x, [&](int p_u, const auto &p_visit) {
			for (const Vector2i &n : neighbors(p_u % w, p_u / w, p_mode)) {
				const double step = (n.x != p_u % w && n.y != p_u / w) ? double(std::sqrt(2.0f)) : 1.0;
				p_visit(n.y * w + n.x, step * weight[n.y * w + n.x]);
			}
		});
	}
};

TEST(AStarGrid2DTest, PathsAreLeastCostOnRandomGrids) {
	std::mt19937 rng(4321);
	const G::DiagonalMode modes[] = {G::DIAGONAL_MODE_ALWAYS, G::DIAGONAL_MODE_NEVER, G::DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE, G::DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES};
	for (int round = 0; round < 24; round++) {
		const G::DiagonalMode mode = modes[round % 4];
		GridModel model;
		model.w = 6 + int(rng() % 10);
		model.h = 6 + int(rng() % 10);
		AStarGrid2D grid;
		build(grid, Rect2i(0, 0, model.w, model.h));
		grid.set_diagonal_mode(mode);
		for (int y = 0; y < model.h; y++) {
			for (int x = 0; x < model.w; x++) {
				model.solid.push_back(rng() % 4 == 0);
				model.weight.push_back(1.0f + float(rng() % 3));
				grid.set_point_solid(Vector2i(x, y), model.solid.back());
				grid.set_point_weight_scale(Vector2i(x, y), model.weight.back());
			}
		}
		for (int q = 0; q < 10; q++) {
			const Vector2i from(int(rng() % model.w), int(rng() % model.h));
			const Vector2i to(int(rng() % model.w), int(rng() % model.h));
			SCOPED_TRACE("mode " + std::to_string(mode) + " from " + std::to_string(from.x) + "," + std::to_string(from.y) + " to " + std::to_string(to.x) + "," + std::to_string(to.y));
			const std::vector<Vector2i> path = cells(grid.get_id_path(from, to));
			const double best = model.open(from.x, from.y) ? model.costs_from(from, mode)[to.y * model.w + to.x] : std::numeric_limits<double>::infinity();
			if (std::isinf(best) || !model.open(to.x, to.y)) {
				EXPECT_TRUE(path.empty());
				continue;
			}
			ASSERT_FALSE(path.empty());
			EXPECT_EQ(path.front(), from);
			EXPECT_EQ(path.back(), to);
			double cost = 0;
			for (size_t k = 1; k < path.size(); k++) {
				const std::vector<Vector2i> allowed = model.neighbors(path[k - 1].x, path[k - 1].y, mode);
				EXPECT_NE(std::find(allowed.begin(), allowed.end(), path[k]), allowed.end()) << "step " << k;
				const bool diagonal = path[k].x != path[k - 1].x && path[k].y != path[k - 1].y;
				cost += (diagonal ? double(std::sqrt(2.0f)) : 1.0) * model.weight[path[k].y * model.w + path[k].x];
			}
			EXPECT_NEAR(cost, best, 1e-3 * (1 + best));

			// Jump paths reach the same ends, linking jump points along
			// straight or diagonal lines of open cells.
			grid.set_jumping_enabled(true);
			const std::vector<Vector2i> jumps = cells(grid.get_id_path(from, to));
			grid.set_jumping_enabled(false);
			ASSERT_FALSE(jumps.empty());
			EXPECT_EQ(jumps.front(), from);
			EXPECT_EQ(jumps.back(), to);
			for (size_t k = 1; k < jumps.size(); k++) {
				const Vector2i d = jumps[k] - jumps[k - 1];
				ASSERT_TRUE(d.x == 0 || d.y == 0 || std::abs(d.x) == std::abs(d.y)) << "jump " << k;
				const Vector2i step(SIGN(d.x), SIGN(d.y));
				for (Vector2i p = jumps[k - 1] + step;; p += step) {
					EXPECT_TRUE(model.open(p.x, p.y));
					if (p == jumps[k]) {
						break;
					}
				}
			}
		}
	}
}

} // namespace test_a_star_grid_2d
