#pragma once

// A* path finding on a regular 2D grid of cells: square or isometric cell
// positions, solid cells, per-cell weight scales, four diagonal rules, four
// distance heuristics and optional jump point search.

#include "core/math/a_star_search.h"
#include "core/math/rect2i.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/object/ref_counted.h"
#include "core/object/vnvirtual.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class AStarGrid2D : public RefCounted {
	VNCLASS(AStarGrid2D, RefCounted);

public:
	enum CellShape : uint32_t {
		CELL_SHAPE_SQUARE,
		CELL_SHAPE_ISOMETRIC_RIGHT,
		CELL_SHAPE_ISOMETRIC_DOWN,
		CELL_SHAPE_MAX,
	};

	enum DiagonalMode : uint32_t {
		DIAGONAL_MODE_ALWAYS,
		DIAGONAL_MODE_NEVER,
		DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE,
		DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES,
		DIAGONAL_MODE_MAX,
	};

	enum Heuristic : uint32_t {
		HEURISTIC_EUCLIDEAN,
		HEURISTIC_MANHATTAN,
		HEURISTIC_OCTILE,
		HEURISTIC_CHEBYSHEV,
		HEURISTIC_MAX,
	};

	// One cell. Records keep their address until the next build or clear,
	// so the search links them by pointer.
	struct GridPoint : AStarSearchRecord<GridPoint> {
		Vector2i id;
		Vector2 position;
		real_t weight_scale = 1.0;
	};

	// The largest cell array a build makes, frame included: its flat indices
	// stay within 32 bits.
	static constexpr int64_t MAX_FLAG_COUNT = INT32_MAX;

private:
	Rect2i region;
	Vector2 offset;
	Vector2 cell_size = Vector2(1, 1);
	CellShape cell_shape = CELL_SHAPE_SQUARE;
	bool jumping_enabled = false;
	DiagonalMode diagonal_mode = DIAGONAL_MODE_ALWAYS;
	Heuristic default_compute_heuristic = HEURISTIC_EUCLIDEAN;
	Heuristic default_estimate_heuristic = HEURISTIC_EUCLIDEAN;
	bool dirty = false;
	// Set while a search runs: hooks may read the grid but not rebuild it.
	bool searching = false;

	// Built state. The flags cover the region plus a solid frame one cell
	// wide, row by row, so jump scans stop at the edge without bounds tests.
	// The records are the region's cells, row by row.
	uint8_t *solid_flags = nullptr;
	// Matches `region` whenever `dirty` is clear.
	GridPoint *cells = nullptr;

	uint64_t search_counter = 1;
	GridPoint *goal_point = nullptr;
	GridPoint *closest_point = nullptr;

	struct Hooks;

	void _release_grid();
	bool _region_fits(const Rect2i &p_region) const;
	int64_t _flag_index(int64_t p_x, int64_t p_y) const;
	bool _is_solid_at(int64_t p_x, int64_t p_y) const { return solid_flags[_flag_index(p_x, p_y)] != 0; }
	bool _is_walkable(int64_t p_x, int64_t p_y) const;
	GridPoint *_get_point(int64_t p_x, int64_t p_y) const;
	GridPoint *_get_point(const Vector2i &p_id) const { return _get_point(p_id.x, p_id.y); }

	int _collect_neighbors(const GridPoint *p_point, GridPoint **r_neighbors) const;
	GridPoint *_scan(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy, bool p_from_previous) const;
	GridPoint *_jump_diagonal(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy, bool p_one_walkable) const;
	GridPoint *_jump_diagonal_no_obstacles(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy) const;
	GridPoint *_jump_vertical(int64_t p_x, int64_t p_y, int64_t p_dy) const;
	GridPoint *_jump(const GridPoint *p_from, const GridPoint *p_to) const;

	template <typename THooks>
	bool _solve(const THooks &p_hooks, GridPoint *p_begin_point, GridPoint *p_end_point, bool p_allow_partial_path);
	const GridPoint *_path_end(GridPoint *p_begin_point, GridPoint *p_end_point, bool p_allow_partial_path);

protected:
	static void _bind_methods();

	// The older two-argument path forms, without partial paths.
	PackedVector2Array _get_point_path_without_partial(const Vector2i &p_from_id, const Vector2i &p_to_id);
	Array _get_id_path_without_partial(const Vector2i &p_from_id, const Vector2i &p_to_id);

	// Script and extension overrides of the hooks below, each resolved once
	// per object.
	VNVIRTUAL_CONST(_estimate_cost, real_t(Vector2i, Vector2i))
	VNVIRTUAL_CONST(_compute_cost, real_t(Vector2i, Vector2i))

	// Cost hooks: the base forms offer the call to an override first, then
	// apply the chosen default heuristics.
	virtual real_t _estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const;
	virtual real_t _compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const;

public:
	static real_t heuristic_euclidean(const Vector2i &p_from, const Vector2i &p_to);
	static real_t heuristic_manhattan(const Vector2i &p_from, const Vector2i &p_to);
	static real_t heuristic_octile(const Vector2i &p_from, const Vector2i &p_to);
	static real_t heuristic_chebyshev(const Vector2i &p_from, const Vector2i &p_to);
	static real_t apply_heuristic(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to);

	void set_region(const Rect2i &p_region);
	Rect2i get_region() const;
	void set_size(const Vector2i &p_size);
	Vector2i get_size() const;
	void set_offset(const Vector2 &p_offset);
	Vector2 get_offset() const;
	void set_cell_size(const Vector2 &p_cell_size);
	Vector2 get_cell_size() const;
	void set_cell_shape(CellShape p_cell_shape);
	CellShape get_cell_shape() const;

	bool is_in_bounds(int32_t p_x, int32_t p_y) const;
	bool is_in_boundsv(const Vector2i &p_id) const;
	bool is_dirty() const;
	void update();

	void set_jumping_enabled(bool p_enabled);
	bool is_jumping_enabled() const;
	void set_diagonal_mode(DiagonalMode p_diagonal_mode);
	DiagonalMode get_diagonal_mode() const;
	void set_default_compute_heuristic(Heuristic p_heuristic);
	Heuristic get_default_compute_heuristic() const;
	void set_default_estimate_heuristic(Heuristic p_heuristic);
	Heuristic get_default_estimate_heuristic() const;

	void set_point_solid(const Vector2i &p_id, bool p_solid = true);
	bool is_point_solid(const Vector2i &p_id) const;
	void set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale);
	real_t get_point_weight_scale(const Vector2i &p_id) const;
	Vector2 get_point_position(const Vector2i &p_id) const;
	void fill_solid_region(const Rect2i &p_region, bool p_solid = true);
	void fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale);
	void clear();

	// One Dictionary per cell in both p_region and the grid's region, rows
	// by increasing y: "id", "position", "solid", "weight_scale". The Array
	// is typed to Dictionary.
	Array get_point_data_in_region(const Rect2i &p_region) const;

	PackedVector2Array get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);
	// The cell ids of the path, in an Array typed to Vector2i.
	Array get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path = false);

	AStarGrid2D() = default;
	AStarGrid2D(const AStarGrid2D &) = delete;
	AStarGrid2D &operator=(const AStarGrid2D &) = delete;
	~AStarGrid2D() override;
};
