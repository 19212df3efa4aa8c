#include "core/math/a_star_grid_2d.h"

#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/variant/dictionary.h"

#include <atomic>
#include <new>

namespace {

const char *const GRID_NOT_READY_MSG = "Grid is not initialized. Call the update method.";
const char *const GRID_BUSY_MSG = "Can't rebuild or clear the grid while a path search on it is running.";
const char *const GRID_SEARCH_BUSY_MSG = "Can't start a path search while another one on this grid is running.";

// The queries that hand out typed Arrays name that script-facing type in
// their reports.
#define GRID_FAIL_COND_V_TYPED_MSG(m_cond, m_retval, m_retval_text, m_msg)                                                         \
	if (unlikely(m_cond)) {                                                                                                        \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" _STR(m_cond) "\" is true. Returning: " m_retval_text, m_msg); \
		return m_retval;                                                                                                           \
	} else                                                                                                                         \
		((void)0)

Array grid_typed_array(Variant::Type p_type) {
	Array array;
	array.set_typed(p_type, StringName(), Variant());
	return array;
}

// Cells of both rectangles, edges taken in 64 bits so no sum wraps.
struct CellSpan {
	int64_t from_x, to_x, from_y, to_y;

	CellSpan(const Rect2i &p_a, const Rect2i &p_b) {
		from_x = MAX<int64_t>(p_a.position.x, p_b.position.x);
		to_x = MIN<int64_t>(int64_t(p_a.position.x) + p_a.size.x, int64_t(p_b.position.x) + p_b.size.x);
		from_y = MAX<int64_t>(p_a.position.y, p_b.position.y);
		to_y = MIN<int64_t>(int64_t(p_a.position.y) + p_a.size.y, int64_t(p_b.position.y) + p_b.size.y);
	}
};

} // namespace

// --- Heuristics -----------------------------------------------------------------

// Component distances in 64 bits: ids far apart would wrap in 32.
static inline real_t grid_axis_distance(int32_t p_from, int32_t p_to) {
	const int64_t d = int64_t(p_to) - int64_t(p_from);
	return real_t(d < 0 ? -d : d);
}

real_t AStarGrid2D::heuristic_euclidean(const Vector2i &p_from, const Vector2i &p_to) {
	const real_t dx = grid_axis_distance(p_from.x, p_to.x);
	const real_t dy = grid_axis_distance(p_from.y, p_to.y);
	return Math::sqrt(dx * dx + dy * dy);
}

real_t AStarGrid2D::heuristic_manhattan(const Vector2i &p_from, const Vector2i &p_to) {
	return grid_axis_distance(p_from.x, p_to.x) + grid_axis_distance(p_from.y, p_to.y);
}

real_t AStarGrid2D::heuristic_octile(const Vector2i &p_from, const Vector2i &p_to) {
	const real_t dx = grid_axis_distance(p_from.x, p_to.x);
	const real_t dy = grid_axis_distance(p_from.y, p_to.y);
	// The float nearest to sqrt(2) - 1.
	constexpr real_t F = 0.41421356237309504880f;
	return dx < dy ? F * dx + dy : F * dy + dx;
}

real_t AStarGrid2D::heuristic_chebyshev(const Vector2i &p_from, const Vector2i &p_to) {
	return MAX(grid_axis_distance(p_from.x, p_to.x), grid_axis_distance(p_from.y, p_to.y));
}

real_t AStarGrid2D::apply_heuristic(Heuristic p_heuristic, const Vector2i &p_from, const Vector2i &p_to) {
	typedef real_t (*HeuristicFunc)(const Vector2i &, const Vector2i &);
	static const HeuristicFunc table[HEURISTIC_MAX] = {
	    heuristic_euclidean,
	    heuristic_manhattan,
	    heuristic_octile,
	    heuristic_chebyshev,
	};
	// The setters keep the stored choices in range.
	CRASH_BAD_UNSIGNED_INDEX(p_heuristic, HEURISTIC_MAX);
	return table[p_heuristic](p_from, p_to);
}

real_t AStarGrid2D::_estimate_cost(const Vector2i &p_from_id, const Vector2i &p_end_id) const {
	real_t scost = 0;
	if (_vnvirtual__estimate_cost_call(p_from_id, p_end_id, scost)) {
		return scost;
	}
	return apply_heuristic(default_estimate_heuristic, p_from_id, p_end_id);
}

real_t AStarGrid2D::_compute_cost(const Vector2i &p_from_id, const Vector2i &p_to_id) const {
	real_t scost = 0;
	if (_vnvirtual__compute_cost_call(p_from_id, p_to_id, scost)) {
		return scost;
	}
	return apply_heuristic(default_compute_heuristic, p_from_id, p_to_id);
}

// --- Settings -------------------------------------------------------------------

bool AStarGrid2D::_region_fits(const Rect2i &p_region) const {
	if (int64_t(p_region.position.x) + p_region.size.x > INT32_MAX || int64_t(p_region.position.y) + p_region.size.y > INT32_MAX) {
		return false;
	}
	return (int64_t(p_region.size.x) + 2) * (int64_t(p_region.size.y) + 2) <= MAX_FLAG_COUNT;
}

void AStarGrid2D::set_region(const Rect2i &p_region) {
	ERR_FAIL_COND(p_region.size.x < 0 || p_region.size.y < 0);
	ERR_FAIL_COND_MSG(!_region_fits(p_region), vformat("Region %s is too large for a grid.", p_region));
	if (p_region.position != region.position || p_region.size != region.size) {
		region = p_region;
		dirty = true;
	}
}

Rect2i AStarGrid2D::get_region() const {
	return region;
}

void AStarGrid2D::set_size(const Vector2i &p_size) {
	static std::atomic<bool> warned{false};
	if (!warned.exchange(true)) {
		report_error(FUNCTION_STR, __FILE__, __LINE__, "This method has been deprecated and will be removed in the future.",
		             "The \"size\" property is deprecated, use \"region\" instead.", false, ERR_HANDLER_WARNING);
	}
	ERR_FAIL_COND(p_size.x < 0 || p_size.y < 0);
	ERR_FAIL_COND_MSG(!_region_fits(Rect2i(region.position, p_size)), vformat("Region %s is too large for a grid.", Rect2i(region.position, p_size)));
	if (p_size != region.size) {
		region.size = p_size;
		dirty = true;
	}
}

Vector2i AStarGrid2D::get_size() const {
	return region.size;
}

void AStarGrid2D::set_offset(const Vector2 &p_offset) {
	if (!offset.is_equal_approx(p_offset)) {
		offset = p_offset;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_offset() const {
	return offset;
}

void AStarGrid2D::set_cell_size(const Vector2 &p_cell_size) {
	if (!cell_size.is_equal_approx(p_cell_size)) {
		cell_size = p_cell_size;
		dirty = true;
	}
}

Vector2 AStarGrid2D::get_cell_size() const {
	return cell_size;
}

void AStarGrid2D::set_cell_shape(CellShape p_cell_shape) {
	if (cell_shape == p_cell_shape) {
		return;
	}
	ERR_FAIL_UNSIGNED_INDEX(p_cell_shape, CellShape::CELL_SHAPE_MAX);
	cell_shape = p_cell_shape;
	dirty = true;
}

AStarGrid2D::CellShape AStarGrid2D::get_cell_shape() const {
	return cell_shape;
}

bool AStarGrid2D::is_in_bounds(int32_t p_x, int32_t p_y) const {
	return p_x >= region.position.x && int64_t(p_x) < int64_t(region.position.x) + region.size.x &&
	       p_y >= region.position.y && int64_t(p_y) < int64_t(region.position.y) + region.size.y;
}

bool AStarGrid2D::is_in_boundsv(const Vector2i &p_id) const {
	return is_in_bounds(p_id.x, p_id.y);
}

bool AStarGrid2D::is_dirty() const {
	return dirty;
}

void AStarGrid2D::set_jumping_enabled(bool p_enabled) {
	jumping_enabled = p_enabled;
}

bool AStarGrid2D::is_jumping_enabled() const {
	return jumping_enabled;
}

void AStarGrid2D::set_diagonal_mode(DiagonalMode p_diagonal_mode) {
	ERR_FAIL_INDEX((int)p_diagonal_mode, (int)DIAGONAL_MODE_MAX);
	diagonal_mode = p_diagonal_mode;
}

AStarGrid2D::DiagonalMode AStarGrid2D::get_diagonal_mode() const {
	return diagonal_mode;
}

void AStarGrid2D::set_default_compute_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_compute_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_compute_heuristic() const {
	return default_compute_heuristic;
}

void AStarGrid2D::set_default_estimate_heuristic(Heuristic p_heuristic) {
	ERR_FAIL_INDEX((int)p_heuristic, (int)HEURISTIC_MAX);
	default_estimate_heuristic = p_heuristic;
}

AStarGrid2D::Heuristic AStarGrid2D::get_default_estimate_heuristic() const {
	return default_estimate_heuristic;
}

// --- Built state ----------------------------------------------------------------

int64_t AStarGrid2D::_flag_index(int64_t p_x, int64_t p_y) const {
	return (p_y - region.position.y + 1) * (int64_t(region.size.x) + 2) + (p_x - region.position.x + 1);
}

bool AStarGrid2D::_is_walkable(int64_t p_x, int64_t p_y) const {
	if (p_x < region.position.x || p_x >= int64_t(region.position.x) + region.size.x ||
	    p_y < region.position.y || p_y >= int64_t(region.position.y) + region.size.y) {
		return false;
	}
	return !_is_solid_at(p_x, p_y);
}

AStarGrid2D::GridPoint *AStarGrid2D::_get_point(int64_t p_x, int64_t p_y) const {
	return &cells[(p_y - region.position.y) * int64_t(region.size.x) + (p_x - region.position.x)];
}

void AStarGrid2D::_release_grid() {
	if (cells != nullptr) {
		Memory::free_static(cells);
		cells = nullptr;
	}
	if (solid_flags != nullptr) {
		Memory::free_static(solid_flags);
		solid_flags = nullptr;
	}
}

void AStarGrid2D::update() {
	if (!dirty) {
		return;
	}
	ERR_FAIL_COND_MSG(searching, GRID_BUSY_MSG);
	_release_grid();

	// The region was checked when it was set: these counts fit 32 bits.
	const int64_t width = region.size.x;
	const int64_t height = region.size.y;
	const int64_t flag_count = (width + 2) * (height + 2);
	solid_flags = static_cast<uint8_t *>(Memory::alloc_static(size_t(flag_count)));
	CRASH_COND_MSG(solid_flags == nullptr, "Out of memory while building a grid.");
	// Everything starts solid; the cells are opened below, the frame stays.
	memset(solid_flags, 1, size_t(flag_count));

	if (width * height > 0) {
		cells = static_cast<GridPoint *>(Memory::alloc_static(sizeof(GridPoint) * size_t(width * height)));
		CRASH_COND_MSG(cells == nullptr, "Out of memory while building a grid.");
	}

	const Vector2 half_size = cell_size * 0.5f;
	for (int64_t y = region.position.y; y < region.position.y + height; y++) {
		for (int64_t x = region.position.x; x < region.position.x + width; x++) {
			Vector2 v = offset;
			switch (cell_shape) {
			case CELL_SHAPE_ISOMETRIC_RIGHT:
				v += half_size + Vector2(real_t(x + y), real_t(y - x)) * half_size;
				break;
			case CELL_SHAPE_ISOMETRIC_DOWN:
				v += half_size + Vector2(real_t(x - y), real_t(x + y)) * half_size;
				break;
			case CELL_SHAPE_SQUARE:
			case CELL_SHAPE_MAX:
				v += Vector2(real_t(x), real_t(y)) * cell_size;
				break;
			}
			GridPoint *p = ::new (_get_point(x, y)) GridPoint;
			p->id = Vector2i(int32_t(x), int32_t(y));
			p->position = v;
			solid_flags[_flag_index(x, y)] = 0;
		}
	}
	dirty = false;
}

void AStarGrid2D::clear() {
	ERR_FAIL_COND_MSG(searching, GRID_BUSY_MSG);
	_release_grid();
	region = Rect2i();
}

// --- Cells ----------------------------------------------------------------------

void AStarGrid2D::set_point_solid(const Vector2i &p_id, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, GRID_NOT_READY_MSG);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set if point is disabled. Point %s out of bounds %s.", p_id, region));
	solid_flags[_flag_index(p_id.x, p_id.y)] = p_solid;
}

bool AStarGrid2D::is_point_solid(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, false, GRID_NOT_READY_MSG);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), false, vformat("Can't get if point is disabled. Point %s out of bounds %s.", p_id, region));
	return _is_solid_at(p_id.x, p_id.y);
}

void AStarGrid2D::set_point_weight_scale(const Vector2i &p_id, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, GRID_NOT_READY_MSG);
	ERR_FAIL_COND_MSG(!is_in_boundsv(p_id), vformat("Can't set point's weight scale. Point %s out of bounds %s.", p_id, region));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	_get_point(p_id)->weight_scale = p_weight_scale;
}

real_t AStarGrid2D::get_point_weight_scale(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, 0, GRID_NOT_READY_MSG);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), 0, vformat("Can't get point's weight scale. Point %s out of bounds %s.", p_id, region));
	return _get_point(p_id)->weight_scale;
}

Vector2 AStarGrid2D::get_point_position(const Vector2i &p_id) const {
	ERR_FAIL_COND_V_MSG(dirty, Vector2(), GRID_NOT_READY_MSG);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_id), Vector2(), vformat("Can't get point's position. Point %s out of bounds %s.", p_id, region));
	return _get_point(p_id)->position;
}

void AStarGrid2D::fill_solid_region(const Rect2i &p_region, bool p_solid) {
	ERR_FAIL_COND_MSG(dirty, GRID_NOT_READY_MSG);
	const CellSpan span(p_region, region);
	for (int64_t y = span.from_y; y < span.to_y; y++) {
		for (int64_t x = span.from_x; x < span.to_x; x++) {
			solid_flags[_flag_index(x, y)] = p_solid;
		}
	}
}

void AStarGrid2D::fill_weight_scale_region(const Rect2i &p_region, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(dirty, GRID_NOT_READY_MSG);
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	const CellSpan span(p_region, region);
	for (int64_t y = span.from_y; y < span.to_y; y++) {
		for (int64_t x = span.from_x; x < span.to_x; x++) {
			_get_point(x, y)->weight_scale = p_weight_scale;
		}
	}
}

Array AStarGrid2D::get_point_data_in_region(const Rect2i &p_region) const {
	GRID_FAIL_COND_V_TYPED_MSG(dirty, grid_typed_array(Variant::DICTIONARY), "TypedArray<Dictionary>()", GRID_NOT_READY_MSG);
	Array data = grid_typed_array(Variant::DICTIONARY);
	const CellSpan span(p_region, region);
	for (int64_t y = span.from_y; y < span.to_y; y++) {
		for (int64_t x = span.from_x; x < span.to_x; x++) {
			const GridPoint *p = _get_point(x, y);
			Dictionary dict;
			dict["id"] = p->id;
			dict["position"] = p->position;
			dict["solid"] = _is_solid_at(x, y);
			dict["weight_scale"] = p->weight_scale;
			data.push_back(dict);
		}
	}
	return data;
}

// --- Neighbours and jumps -------------------------------------------------------

int AStarGrid2D::_collect_neighbors(const GridPoint *p_point, GridPoint **r_neighbors) const {
	const int64_t x = p_point->id.x;
	const int64_t y = p_point->id.y;
	int count = 0;

	// Orthogonals first: up, right, down, left.
	const int64_t ox[4] = {x, x + 1, x, x - 1};
	const int64_t oy[4] = {y - 1, y, y + 1, y};
	bool open[4];
	for (int i = 0; i < 4; i++) {
		open[i] = _is_walkable(ox[i], oy[i]);
		if (open[i]) {
			r_neighbors[count++] = _get_point(ox[i], oy[i]);
		}
	}
	if (diagonal_mode == DIAGONAL_MODE_NEVER) {
		return count;
	}

	// Diagonals clockwise from up-left, each judged by the two orthogonals
	// it touches: (left, up), (up, right), (right, down), (down, left).
	const int64_t dx[4] = {x - 1, x + 1, x + 1, x - 1};
	const int64_t dy[4] = {y - 1, y - 1, y + 1, y + 1};
	for (int i = 0; i < 4; i++) {
		const bool side_a = open[(i + 3) % 4];
		const bool side_b = open[i];
		bool allowed = true;
		if (diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE) {
			allowed = side_a || side_b;
		} else if (diagonal_mode == DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES) {
			allowed = side_a && side_b;
		}
		if (allowed && _is_walkable(dx[i], dy[i])) {
			r_neighbors[count++] = _get_point(dx[i], dy[i]);
		}
	}
	return count;
}

// Straight scan along (p_dx, p_dy). With p_from_previous the walked cell is
// one ahead of the cell whose sides are tested. Only the flags are read; the
// solid frame ends every scan at the region's edge.
AStarGrid2D::GridPoint *AStarGrid2D::_scan(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy, bool p_from_previous) const {
	int64_t qx = p_x;
	int64_t qy = p_y;
	while (true) {
		const int64_t wx = p_from_previous ? qx + p_dx : qx;
		const int64_t wy = p_from_previous ? qy + p_dy : qy;
		if (_is_solid_at(wx, wy)) {
			return nullptr;
		}
		if (wx == goal_point->id.x && wy == goal_point->id.y) {
			return goal_point;
		}
		const int64_t s1x = qx - p_dy, s1y = qy - p_dx;
		const int64_t s2x = qx + p_dy, s2y = qy + p_dx;
		if ((_is_solid_at(s1x, s1y) && !_is_solid_at(s1x + p_dx, s1y + p_dy)) ||
		    (_is_solid_at(s2x, s2y) && !_is_solid_at(s2x + p_dx, s2y + p_dy))) {
			return _get_point(wx, wy);
		}
		qx += p_dx;
		qy += p_dy;
	}
}

AStarGrid2D::GridPoint *AStarGrid2D::_jump_diagonal(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy, bool p_one_walkable) const {
	for (int64_t px = p_x, py = p_y;; px += p_dx, py += p_dy) {
		if (_is_solid_at(px, py)) {
			return nullptr;
		}
		if (p_one_walkable && _is_solid_at(px, py - p_dy) && _is_solid_at(px - p_dx, py)) {
			return nullptr;
		}
		if (px == goal_point->id.x && py == goal_point->id.y) {
			return goal_point;
		}
		if ((!_is_solid_at(px - p_dx, py + p_dy) && _is_solid_at(px - p_dx, py)) ||
		    (!_is_solid_at(px + p_dx, py - p_dy) && _is_solid_at(px, py - p_dy)) ||
		    _scan(px + p_dx, py, p_dx, 0, false) || _scan(px, py + p_dy, 0, p_dy, false)) {
			return _get_point(px, py);
		}
	}
}

AStarGrid2D::GridPoint *AStarGrid2D::_jump_diagonal_no_obstacles(int64_t p_x, int64_t p_y, int64_t p_dx, int64_t p_dy) const {
	for (int64_t px = p_x, py = p_y;; px += p_dx, py += p_dy) {
		if (_is_solid_at(px, py) || _is_solid_at(px, py - p_dy) || _is_solid_at(px - p_dx, py)) {
			return nullptr;
		}
		if (px == goal_point->id.x && py == goal_point->id.y) {
			return goal_point;
		}
		if ((!_is_solid_at(px + p_dx, py + p_dy) && _is_solid_at(px, py + p_dy)) || _is_solid_at(px + p_dx, py) ||
		    _scan(px, py, p_dx, 0, false) || _scan(px, py, 0, p_dy, false)) {
			return _get_point(px, py);
		}
	}
}

AStarGrid2D::GridPoint *AStarGrid2D::_jump_vertical(int64_t p_x, int64_t p_y, int64_t p_dy) const {
	for (int64_t px = p_x, py = p_y;; py += p_dy) {
		if (_is_solid_at(px, py)) {
			return nullptr;
		}
		if (px == goal_point->id.x && py == goal_point->id.y) {
			return goal_point;
		}
		if ((!_is_solid_at(px - 1, py) && _is_solid_at(px - 1, py - p_dy)) ||
		    (!_is_solid_at(px + 1, py) && _is_solid_at(px + 1, py - p_dy)) ||
		    _scan(px, py, 1, 0, true) || _scan(px, py, -1, 0, true)) {
			return _get_point(px, py);
		}
	}
}

AStarGrid2D::GridPoint *AStarGrid2D::_jump(const GridPoint *p_from, const GridPoint *p_to) const {
	const int64_t x = p_to->id.x;
	const int64_t y = p_to->id.y;
	const int64_t dx = x - p_from->id.x;
	const int64_t dy = y - p_from->id.y;
	const bool diagonal = dx != 0 && dy != 0;

	switch (diagonal_mode) {
	case DIAGONAL_MODE_ALWAYS:
	case DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE:
		if (diagonal) {
			return _jump_diagonal(x, y, dx, dy, diagonal_mode == DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE);
		}
		return _scan(x, y, dx, dy, false);
	case DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES:
		if (diagonal) {
			return _jump_diagonal_no_obstacles(x, y, dx, dy);
		}
		return _scan(p_from->id.x, p_from->id.y, dx, dy, true);
	case DIAGONAL_MODE_NEVER:
	case DIAGONAL_MODE_MAX:
		if (dy != 0) {
			return _jump_vertical(x, y, dy);
		}
		return _scan(p_from->id.x, p_from->id.y, dx, dy, true);
	}
	return nullptr;
}

// --- Search ---------------------------------------------------------------------

struct AStarGrid2D::Hooks {
	const AStarGrid2D *owner;
	real_t estimate(const Vector2i &p_from_id, const Vector2i &p_end_id) const { return owner->_estimate_cost(p_from_id, p_end_id); }
	real_t compute(const Vector2i &p_from_id, const Vector2i &p_to_id) const { return owner->_compute_cost(p_from_id, p_to_id); }
};

template <typename THooks>
bool AStarGrid2D::_solve(const THooks &p_hooks, GridPoint *p_begin_point, GridPoint *p_end_point, bool p_allow_partial_path) {
	AStarSearchScope scope(searching);
	search_counter++;
	goal_point = p_end_point;
	GridPoint *neighbors[8];
	return astar_search(
	    p_begin_point, p_end_point, p_allow_partial_path, search_counter,
	    // Solid cells are neither neighbours nor jump points.
	    [this](const GridPoint *p_point) { return _is_solid_at(p_point->id.x, p_point->id.y); },
	    [&](const GridPoint *p_from, const GridPoint *p_end) { return p_hooks.estimate(p_from->id, p_end->id); },
	    [&](GridPoint *p, auto &&p_relax) {
		    const int neighbor_count = _collect_neighbors(p, neighbors);
		    for (int i = 0; i < neighbor_count; i++) {
			    GridPoint *e = neighbors[i];
			    real_t weight_scale = 1.0;
			    if (jumping_enabled) {
				    // Jumps skip straight runs, so per-cell weights do not apply.
				    e = _jump(p, e);
				    if (e == nullptr) {
					    continue;
				    }
			    } else {
				    weight_scale = e->weight_scale;
			    }
			    if (e->closed_in_pass == search_counter) {
				    continue;
			    }
			    p_relax(e, weight_scale * p_hooks.compute(p->id, e->id));
		    }
	    },
	    closest_point);
}

// Runs the search; answers the record the path ends at, or null for none.
const AStarGrid2D::GridPoint *AStarGrid2D::_path_end(GridPoint *p_begin_point, GridPoint *p_end_point, bool p_allow_partial_path) {
	if (_solve(Hooks{this}, p_begin_point, p_end_point, p_allow_partial_path)) {
		return p_end_point;
	}
	return p_allow_partial_path ? closest_point : nullptr;
}

PackedVector2Array AStarGrid2D::get_point_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(dirty, Vector<Vector2>(), GRID_NOT_READY_MSG);
	ERR_FAIL_COND_V_MSG(searching, Vector<Vector2>(), GRID_SEARCH_BUSY_MSG);
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_from_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	ERR_FAIL_COND_V_MSG(!is_in_boundsv(p_to_id), Vector<Vector2>(), vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	GridPoint *a = _get_point(p_from_id);
	const GridPoint *end = _path_end(a, _get_point(p_to_id), p_allow_partial_path);
	return astar_assemble_path<Vector2>(a, end, [](const GridPoint *p_point) { return p_point->position; });
}

Array AStarGrid2D::get_id_path(const Vector2i &p_from_id, const Vector2i &p_to_id, bool p_allow_partial_path) {
	GRID_FAIL_COND_V_TYPED_MSG(dirty, grid_typed_array(Variant::VECTOR2I), "TypedArray<Vector2i>()", GRID_NOT_READY_MSG);
	GRID_FAIL_COND_V_TYPED_MSG(searching, grid_typed_array(Variant::VECTOR2I), "TypedArray<Vector2i>()", GRID_SEARCH_BUSY_MSG);
	GRID_FAIL_COND_V_TYPED_MSG(!is_in_boundsv(p_from_id), grid_typed_array(Variant::VECTOR2I), "TypedArray<Vector2i>()", vformat("Can't get id path. Point %s out of bounds %s.", p_from_id, region));
	GRID_FAIL_COND_V_TYPED_MSG(!is_in_boundsv(p_to_id), grid_typed_array(Variant::VECTOR2I), "TypedArray<Vector2i>()", vformat("Can't get id path. Point %s out of bounds %s.", p_to_id, region));

	GridPoint *a = _get_point(p_from_id);
	const Vector<Vector2i> ids = astar_assemble_path<Vector2i>(a, _path_end(a, _get_point(p_to_id), p_allow_partial_path), [](const GridPoint *p_point) { return p_point->id; });
	Array path = grid_typed_array(Variant::VECTOR2I);
	path.resize(int(ids.size()));
	for (int i = 0; i < int(ids.size()); i++) {
		path.set(i, ids[i]);
	}
	return path;
}

AStarGrid2D::~AStarGrid2D() {
	// Dropping the last reference from inside a hook cannot be refused;
	// the search would go on over freed cells.
	CRASH_COND_MSG(searching, "A grid was destroyed while a path search on it was running.");
	_release_grid();
}

// --- Script interface -------------------------------------------------------------

PackedVector2Array AStarGrid2D::_get_point_path_without_partial(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Array AStarGrid2D::_get_id_path_without_partial(const Vector2i &p_from_id, const Vector2i &p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

void AStarGrid2D::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_region", "region"), &AStarGrid2D::set_region);
	ClassDB::bind_method(D_METHOD("get_region"), &AStarGrid2D::get_region);
	ClassDB::bind_method(D_METHOD("set_size", "size"), &AStarGrid2D::set_size);
	ClassDB::bind_method(D_METHOD("get_size"), &AStarGrid2D::get_size);
	ClassDB::bind_method(D_METHOD("set_offset", "offset"), &AStarGrid2D::set_offset);
	ClassDB::bind_method(D_METHOD("get_offset"), &AStarGrid2D::get_offset);
	ClassDB::bind_method(D_METHOD("set_cell_size", "cell_size"), &AStarGrid2D::set_cell_size);
	ClassDB::bind_method(D_METHOD("get_cell_size"), &AStarGrid2D::get_cell_size);
	ClassDB::bind_method(D_METHOD("set_cell_shape", "cell_shape"), &AStarGrid2D::set_cell_shape);
	ClassDB::bind_method(D_METHOD("get_cell_shape"), &AStarGrid2D::get_cell_shape);
	ClassDB::bind_method(D_METHOD("is_in_bounds", "x", "y"), &AStarGrid2D::is_in_bounds);
	ClassDB::bind_method(D_METHOD("is_in_boundsv", "id"), &AStarGrid2D::is_in_boundsv);
	ClassDB::bind_method(D_METHOD("is_dirty"), &AStarGrid2D::is_dirty);
	ClassDB::bind_method(D_METHOD("update"), &AStarGrid2D::update);
	ClassDB::bind_method(D_METHOD("set_jumping_enabled", "enabled"), &AStarGrid2D::set_jumping_enabled);
	ClassDB::bind_method(D_METHOD("is_jumping_enabled"), &AStarGrid2D::is_jumping_enabled);
	ClassDB::bind_method(D_METHOD("set_diagonal_mode", "mode"), &AStarGrid2D::set_diagonal_mode);
	ClassDB::bind_method(D_METHOD("get_diagonal_mode"), &AStarGrid2D::get_diagonal_mode);
	ClassDB::bind_method(D_METHOD("set_default_compute_heuristic", "heuristic"), &AStarGrid2D::set_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_compute_heuristic"), &AStarGrid2D::get_default_compute_heuristic);
	ClassDB::bind_method(D_METHOD("set_default_estimate_heuristic", "heuristic"), &AStarGrid2D::set_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("get_default_estimate_heuristic"), &AStarGrid2D::get_default_estimate_heuristic);
	ClassDB::bind_method(D_METHOD("set_point_solid", "id", "solid"), &AStarGrid2D::set_point_solid, true);
	ClassDB::bind_method(D_METHOD("is_point_solid", "id"), &AStarGrid2D::is_point_solid);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &AStarGrid2D::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &AStarGrid2D::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("fill_solid_region", "region", "solid"), &AStarGrid2D::fill_solid_region, true);
	ClassDB::bind_method(D_METHOD("fill_weight_scale_region", "region", "weight_scale"), &AStarGrid2D::fill_weight_scale_region);
	ClassDB::bind_method(D_METHOD("clear"), &AStarGrid2D::clear);

	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &AStarGrid2D::get_point_position);
	ClassDB::bind_method(D_METHOD("get_point_data_in_region", "region"), &AStarGrid2D::get_point_data_in_region);
	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_point_path, false);
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &AStarGrid2D::get_id_path, false);

	const StringName self = get_class_static();
	ClassDB::add_property(self, PropertyInfo(Variant::RECT2I, "region"), "set_region", "get_region");
	ClassDB::add_property(self, PropertyInfo(Variant::VECTOR2I, "size"), "set_size", "get_size");
	ClassDB::add_property(self, PropertyInfo(Variant::VECTOR2, "offset"), "set_offset", "get_offset");
	ClassDB::add_property(self, PropertyInfo(Variant::VECTOR2, "cell_size"), "set_cell_size", "get_cell_size");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "cell_shape", PROPERTY_HINT_ENUM, "Square,IsometricRight,IsometricDown"), "set_cell_shape", "get_cell_shape");
	ClassDB::add_property(self, PropertyInfo(Variant::BOOL, "jumping_enabled"), "set_jumping_enabled", "is_jumping_enabled");
	const char *const heuristics = "Euclidean,Manhattan,Octile,Chebyshev";
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "default_compute_heuristic", PROPERTY_HINT_ENUM, heuristics), "set_default_compute_heuristic", "get_default_compute_heuristic");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "default_estimate_heuristic", PROPERTY_HINT_ENUM, heuristics), "set_default_estimate_heuristic", "get_default_estimate_heuristic");
	ClassDB::add_property(self, PropertyInfo(Variant::INT, "diagonal_mode", PROPERTY_HINT_ENUM, "Always,Never,At Least One Walkable,Only If No Obstacles"), "set_diagonal_mode", "get_diagonal_mode");

	const struct {
		const char *enum_name;
		const char *name;
		int64_t value;
	} constants[] = {
		{ "Heuristic", "HEURISTIC_EUCLIDEAN", HEURISTIC_EUCLIDEAN },
		{ "Heuristic", "HEURISTIC_MANHATTAN", HEURISTIC_MANHATTAN },
		{ "Heuristic", "HEURISTIC_OCTILE", HEURISTIC_OCTILE },
		{ "Heuristic", "HEURISTIC_CHEBYSHEV", HEURISTIC_CHEBYSHEV },
		{ "Heuristic", "HEURISTIC_MAX", HEURISTIC_MAX },
		{ "DiagonalMode", "DIAGONAL_MODE_ALWAYS", DIAGONAL_MODE_ALWAYS },
		{ "DiagonalMode", "DIAGONAL_MODE_NEVER", DIAGONAL_MODE_NEVER },
		{ "DiagonalMode", "DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE", DIAGONAL_MODE_AT_LEAST_ONE_WALKABLE },
		{ "DiagonalMode", "DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES", DIAGONAL_MODE_ONLY_IF_NO_OBSTACLES },
		{ "DiagonalMode", "DIAGONAL_MODE_MAX", DIAGONAL_MODE_MAX },
		{ "CellShape", "CELL_SHAPE_SQUARE", CELL_SHAPE_SQUARE },
		{ "CellShape", "CELL_SHAPE_ISOMETRIC_RIGHT", CELL_SHAPE_ISOMETRIC_RIGHT },
		{ "CellShape", "CELL_SHAPE_ISOMETRIC_DOWN", CELL_SHAPE_ISOMETRIC_DOWN },
		{ "CellShape", "CELL_SHAPE_MAX", CELL_SHAPE_MAX },
	};
	for (const auto &constant : constants) {
		ClassDB::bind_integer_constant(self, constant.enum_name, constant.name, constant.value);
	}

	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), &AStarGrid2D::_get_id_path_without_partial);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), &AStarGrid2D::_get_point_path_without_partial);
}
