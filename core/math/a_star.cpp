#include "core/math/a_star.h"

#include "core/object/class_db.h"
#include "core/string/vformat.h"

#include <initializer_list>

namespace {

const char *const ASTAR_GRAPH_BUSY_MSG = "Can't change the graph while a path search on it is running.";
const char *const ASTAR_SEARCH_BUSY_MSG = "Can't start a path search while another one on this graph is running.";

// Both graph classes offer the same methods under the same names; only
// the place of the filter switch differs. The older two-argument path forms
// come last.
template <typename T, typename TIdPath, typename TPointPath>
void astar_bind_graph_methods(bool p_filter_before_disabled, TIdPath p_id_path_compat, TPointPath p_point_path_compat) {
	ClassDB::bind_method(D_METHOD("get_available_point_id"), &T::get_available_point_id);
	ClassDB::bind_method(D_METHOD("add_point", "id", "position", "weight_scale"), &T::add_point, 1.0);
	ClassDB::bind_method(D_METHOD("get_point_position", "id"), &T::get_point_position);
	ClassDB::bind_method(D_METHOD("set_point_position", "id", "position"), &T::set_point_position);
	ClassDB::bind_method(D_METHOD("get_point_weight_scale", "id"), &T::get_point_weight_scale);
	ClassDB::bind_method(D_METHOD("set_point_weight_scale", "id", "weight_scale"), &T::set_point_weight_scale);
	ClassDB::bind_method(D_METHOD("remove_point", "id"), &T::remove_point);
	ClassDB::bind_method(D_METHOD("has_point", "id"), &T::has_point);
	ClassDB::bind_method(D_METHOD("get_point_connections", "id"), &T::get_point_connections);
	ClassDB::bind_method(D_METHOD("get_point_ids"), &T::get_point_ids);

	for (int pass = 0; pass < 2; pass++) {
		if ((pass == 0) == p_filter_before_disabled) {
			ClassDB::bind_method(D_METHOD("set_neighbor_filter_enabled", "enabled"), &T::set_neighbor_filter_enabled);
			ClassDB::bind_method(D_METHOD("is_neighbor_filter_enabled"), &T::is_neighbor_filter_enabled);
		} else {
			ClassDB::bind_method(D_METHOD("set_point_disabled", "id", "disabled"), &T::set_point_disabled, true);
			ClassDB::bind_method(D_METHOD("is_point_disabled", "id"), &T::is_point_disabled);
		}
	}

	ClassDB::bind_method(D_METHOD("connect_points", "id", "to_id", "bidirectional"), &T::connect_points, true);
	ClassDB::bind_method(D_METHOD("disconnect_points", "id", "to_id", "bidirectional"), &T::disconnect_points, true);
	ClassDB::bind_method(D_METHOD("are_points_connected", "id", "to_id", "bidirectional"), &T::are_points_connected, true);

	ClassDB::bind_method(D_METHOD("get_point_count"), &T::get_point_count);
	ClassDB::bind_method(D_METHOD("get_point_capacity"), &T::get_point_capacity);
	ClassDB::bind_method(D_METHOD("reserve_space", "num_nodes"), &T::reserve_space);
	ClassDB::bind_method(D_METHOD("clear"), &T::clear);

	ClassDB::bind_method(D_METHOD("get_closest_point", "to_position", "include_disabled"), &T::get_closest_point, false);
	ClassDB::bind_method(D_METHOD("get_closest_position_in_segment", "to_position"), &T::get_closest_position_in_segment);

	ClassDB::bind_method(D_METHOD("get_point_path", "from_id", "to_id", "allow_partial_path"), &T::get_point_path, false);
	ClassDB::bind_method(D_METHOD("get_id_path", "from_id", "to_id", "allow_partial_path"), &T::get_id_path, false);

	ClassDB::add_property(T::get_class_static(), PropertyInfo(Variant::BOOL, "neighbor_filter_enabled"), "set_neighbor_filter_enabled", "is_neighbor_filter_enabled");

	ClassDB::bind_compatibility_method(D_METHOD("get_id_path", "from_id", "to_id"), p_id_path_compat);
	ClassDB::bind_compatibility_method(D_METHOD("get_point_path", "from_id", "to_id"), p_point_path_compat);
}

} // namespace

// --- The search ---------------------------------------------------------------

template <typename THooks>
bool AStar3D::_search_path(const THooks &p_hooks, Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path) {
	AStarSearchScope scope(searching);
	search_pass++;
	return astar_search(
	    p_begin_point, p_end_point, p_allow_partial_path, search_pass,
	    [](const Point *p_point) { return !p_point->enabled; },
	    [&](const Point *p_from, const Point *p_end) { return p_hooks.estimate(p_from->id, p_end->id); },
	    [&](Point *p, auto &&p_relax) {
		    // Hooks may not reshape the graph while it is searched, so the
		    // neighbour table stays put during this walk.
		    for (const auto &entry : p->neighbors) {
			    Point *e = entry.value;
			    if (!e->enabled || e->closed_in_pass == search_pass) {
				    continue;
			    }
			    if (neighbor_filter_enabled && p_hooks.filter(p->id, e->id)) {
				    continue;
			    }
			    p_relax(e, p_hooks.compute(p->id, e->id) * e->weight_scale);
		    }
	    },
	    closest_reached_point);
}

const AStar3D::Point *AStar3D::_path_end(Point *p_end_point, bool p_found, bool p_allow_partial_path) const {
	if (p_found) {
		return p_end_point;
	}
	return p_allow_partial_path ? closest_reached_point : nullptr;
}

// --- AStar3D ------------------------------------------------------------------

real_t AStar3D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	real_t scost = 0;
	if (_vnvirtual__estimate_cost_call(p_from_id, p_end_id, scost)) {
		return scost;
	}
	Point *const *from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_from_id));
	Point *const *end_entry = points.getptr(p_end_id);
	ERR_FAIL_COND_V_MSG(!end_entry, 0, vformat("Can't estimate cost. Point with id: %d doesn't exist.", p_end_id));
	return (*from_entry)->position.distance_to((*end_entry)->position);
}

real_t AStar3D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	real_t scost = 0;
	if (_vnvirtual__compute_cost_call(p_from_id, p_to_id, scost)) {
		return scost;
	}
	Point *const *from_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!from_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_from_id));
	Point *const *to_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, 0, vformat("Can't compute cost. Point with id: %d doesn't exist.", p_to_id));
	return (*from_entry)->position.distance_to((*to_entry)->position);
}

bool AStar3D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const {
	bool excluded = false;
	return _vnvirtual__filter_neighbor_call(p_from_id, p_neighbor_id, excluded) && excluded;
}

int64_t AStar3D::get_available_point_id() const {
	int64_t id = free_id_hint;
	while (points.has(id)) {
		// Past the largest id the search wraps to 0: add_point refuses
		// negative ids.
		id = id == INT64_MAX ? 0 : id + 1;
	}
	free_id_hint = id;
	return id;
}

void AStar3D::add_point(int64_t p_id, const Vector3 &p_position, real_t p_weight_scale) {
	ERR_FAIL_COND_MSG(searching, ASTAR_GRAPH_BUSY_MSG);
	ERR_FAIL_COND_MSG(p_id < 0, vformat("Can't add a point with negative id: %d.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't add a point with weight scale less than 0.0: %f.", p_weight_scale));

	Point **point_entry = points.getptr(p_id);
	if (point_entry) {
		(*point_entry)->position = p_position;
		(*point_entry)->weight_scale = p_weight_scale;
		return;
	}
	Point *pt = memnew(Point);
	pt->id = p_id;
	pt->position = p_position;
	pt->weight_scale = p_weight_scale;
	pt->enabled = true;
	if (points.insert(p_id, pt) == nullptr) {
		memdelete(pt); // the table is full and has reported it
	}
}

Vector3 AStar3D::get_point_position(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, Vector3(), vformat("Can't get point's position. Point with id: %d doesn't exist.", p_id));
	return (*point_entry)->position;
}

void AStar3D::set_point_position(int64_t p_id, const Vector3 &p_position) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's position. Point with id: %d doesn't exist.", p_id));
	(*point_entry)->position = p_position;
}

real_t AStar3D::get_point_weight_scale(int64_t p_id) const {
	Point *const *point_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!point_entry, 0, vformat("Can't get point's weight scale. Point with id: %d doesn't exist.", p_id));
	return (*point_entry)->weight_scale;
}

void AStar3D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't set point's weight scale. Point with id: %d doesn't exist.", p_id));
	ERR_FAIL_COND_MSG(p_weight_scale < 0.0, vformat("Can't set point's weight scale less than 0.0: %f.", p_weight_scale));
	(*point_entry)->weight_scale = p_weight_scale;
}

void AStar3D::remove_point(int64_t p_id) {
	ERR_FAIL_COND_MSG(searching, ASTAR_GRAPH_BUSY_MSG);
	Point **point_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!point_entry, vformat("Can't remove point. Point with id: %d doesn't exist.", p_id));
	Point *p = *point_entry;

	// Every point linked either way loses its links to this one.
	for (const AHashMap<int64_t, Point *> *links : {&p->neighbors, &p->incoming_neighbors}) {
		for (const auto &entry : *links) {
			segments.erase(Segment(p_id, entry.key));
			entry.value->neighbors.erase(p->id);
			entry.value->incoming_neighbors.erase(p->id);
		}
	}

	memdelete(p);
	points.erase(p_id);
	free_id_hint = p_id;
}

bool AStar3D::has_point(int64_t p_id) const {
	return points.has(p_id);
}

Vector<int64_t> AStar3D::get_point_connections(int64_t p_id) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, Vector<int64_t>(), vformat("Can't get point's connections. Point with id: %d doesn't exist.", p_id));

	Vector<int64_t> point_list;
	point_list.resize((*p_entry)->neighbors.size());
	int64_t *w = point_list.ptrw();
	for (const auto &entry : (*p_entry)->neighbors) {
		*w++ = entry.key;
	}
	return point_list;
}

Vector<int64_t> AStar3D::get_point_ids() {
	Vector<int64_t> point_list;
	point_list.resize(points.size());
	int64_t *w = point_list.ptrw();
	for (const auto &entry : points) {
		*w++ = entry.key;
	}
	return point_list;
}

void AStar3D::set_point_disabled(int64_t p_id, bool p_disabled) {
	Point **p_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!p_entry, vformat("Can't set if point is disabled. Point with id: %d doesn't exist.", p_id));
	(*p_entry)->enabled = !p_disabled;
}

bool AStar3D::is_point_disabled(int64_t p_id) const {
	Point *const *p_entry = points.getptr(p_id);
	ERR_FAIL_COND_V_MSG(!p_entry, false, vformat("Can't get if point is disabled. Point with id: %d doesn't exist.", p_id));
	return !(*p_entry)->enabled;
}

void AStar3D::set_neighbor_filter_enabled(bool p_enabled) {
	neighbor_filter_enabled = p_enabled;
}

bool AStar3D::is_neighbor_filter_enabled() const {
	return neighbor_filter_enabled;
}

void AStar3D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(searching, ASTAR_GRAPH_BUSY_MSG);
	ERR_FAIL_COND_MSG(p_id == p_with_id, vformat("Can't connect point with id: %d to itself.", p_id));

	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_id));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, vformat("Can't connect points. Point with id: %d doesn't exist.", p_with_id));
	Point *a = *a_entry;
	Point *b = *b_entry;

	a->neighbors.insert(b->id, b);
	if (p_bidirectional) {
		b->neighbors.insert(a->id, a);
	} else {
		b->incoming_neighbors.insert(a->id, a);
	}

	const Segment s(p_id, p_with_id);
	uint8_t direction = p_bidirectional ? BIDIRECTIONAL : (p_id < p_with_id ? LOW_TO_HIGH : HIGH_TO_LOW);
	if (const uint8_t *existing = segments.getptr(s)) {
		direction |= *existing;
		if (direction == BIDIRECTIONAL) {
			// Both ways now: neither point stays an incoming-only neighbour.
			a->incoming_neighbors.erase(b->id);
			b->incoming_neighbors.erase(a->id);
		}
		segments.erase(s);
	}
	segments.insert(s, direction);
}

void AStar3D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	ERR_FAIL_COND_MSG(searching, ASTAR_GRAPH_BUSY_MSG);
	Point **a_entry = points.getptr(p_id);
	ERR_FAIL_COND_MSG(!a_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_id));
	Point **b_entry = points.getptr(p_with_id);
	ERR_FAIL_COND_MSG(!b_entry, vformat("Can't disconnect points. Point with id: %d doesn't exist.", p_with_id));

	const Segment s(p_id, p_with_id);
	const uint8_t *existing = segments.getptr(s);
	if (!existing) {
		return;
	}
	const uint8_t old_direction = *existing;
	const uint8_t removed = p_bidirectional ? BIDIRECTIONAL : (p_id < p_with_id ? LOW_TO_HIGH : HIGH_TO_LOW);
	const uint8_t remaining = old_direction & ~removed;

	Point *a = *a_entry;
	Point *b = *b_entry;
	a->neighbors.erase(b->id);
	if (p_bidirectional) {
		b->neighbors.erase(a->id);
		if (old_direction != BIDIRECTIONAL) {
			a->incoming_neighbors.erase(b->id);
			b->incoming_neighbors.erase(a->id);
		}
	} else if (remaining != 0) {
		a->incoming_neighbors.insert(b->id, b);
	} else {
		b->incoming_neighbors.erase(a->id);
	}

	segments.erase(s);
	if (remaining != 0) {
		segments.insert(s, remaining);
	}
}

bool AStar3D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	const uint8_t *direction = segments.getptr(Segment(p_id, p_with_id));
	if (!direction) {
		return false;
	}
	return p_bidirectional || (*direction & (p_id < p_with_id ? LOW_TO_HIGH : HIGH_TO_LOW)) != 0;
}

int64_t AStar3D::get_point_count() const {
	return points.size();
}

int64_t AStar3D::get_point_capacity() const {
	return points.get_capacity();
}

void AStar3D::reserve_space(int64_t p_num_nodes) {
	ERR_FAIL_COND_MSG(searching, ASTAR_GRAPH_BUSY_MSG);
	ERR_FAIL_COND_MSG(p_num_nodes <= 0, vformat("New capacity must be greater than 0, new was: %d.", p_num_nodes));
	// Rounding a larger count up to a power of two would not fit 32 bits.
	constexpr int64_t max_nodes = AHashMap<int64_t, Point *>::MAX_CAPACITY;
	ERR_FAIL_COND_MSG(p_num_nodes > max_nodes, vformat("New capacity is too large, new was: %d. The most is %d.", p_num_nodes, max_nodes));
	points.reserve(uint32_t(p_num_nodes));
}

void AStar3D::clear() {
	ERR_FAIL_COND_MSG(searching, ASTAR_GRAPH_BUSY_MSG);
	free_id_hint = 0;
	for (const auto &entry : points) {
		memdelete(entry.value);
	}
	segments.clear();
	points.clear();
}

int64_t AStar3D::get_closest_point(const Vector3 &p_point, bool p_include_disabled) const {
	int64_t closest_id = -1;
	real_t closest_dist = 1e20f;

	for (const auto &entry : points) {
		const Point *p = entry.value;
		if (!p_include_disabled && !p->enabled) {
			continue;
		}
		const real_t d = p_point.distance_squared_to(p->position);
		// Ties go to the smaller id; NaN never wins.
		if (d < closest_dist || (d == closest_dist && entry.key < closest_id)) {
			closest_dist = d;
			closest_id = entry.key;
		}
	}
	return closest_id;
}

Vector3 AStar3D::get_closest_position_in_segment(const Vector3 &p_point) const {
	real_t closest_dist = 1e20f;
	Vector3 closest_point;

	for (const auto &entry : segments) {
		const Point *from_point = *points.getptr(entry.key.low_id);
		const Point *to_point = *points.getptr(entry.key.high_id);
		if (!(from_point->enabled && to_point->enabled)) {
			continue;
		}

		const Vector3 a = from_point->position;
		const Vector3 b = to_point->position;
		const Vector3 n = b - a;
		const real_t l = n.dot(n);
		Vector3 p;
		if (l < 1e-20f) {
			p = a;
		} else {
			const real_t t = (p_point - a).dot(n) / l;
			if (t <= 0.0f) {
				p = a;
			} else if (t >= 1.0f) {
				p = b;
			} else {
				p = a + n * t;
			}
		}

		const real_t d = p_point.distance_squared_to(p);
		if (d < closest_dist) {
			closest_point = p;
			closest_dist = d;
		}
	}
	return closest_point;
}

struct AStar3D::Hooks {
	const AStar3D *owner;
	real_t estimate(int64_t p_from_id, int64_t p_end_id) const { return owner->_estimate_cost(p_from_id, p_end_id); }
	real_t compute(int64_t p_from_id, int64_t p_to_id) const { return owner->_compute_cost(p_from_id, p_to_id); }
	bool filter(int64_t p_from_id, int64_t p_neighbor_id) const { return owner->_filter_neighbor(p_from_id, p_neighbor_id); }
};

Vector<Vector3> AStar3D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(searching, Vector<Vector3>(), ASTAR_SEARCH_BUSY_MSG);
	Point **a_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	Point **b_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector3>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));

	const bool found = _search_path(Hooks{this}, *a_entry, *b_entry, p_allow_partial_path);
	return astar_assemble_path<Vector3>(*a_entry, _path_end(*b_entry, found, p_allow_partial_path), [](const Point *p_point) { return p_point->position; });
}

Vector<int64_t> AStar3D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(searching, Vector<int64_t>(), ASTAR_SEARCH_BUSY_MSG);
	Point **a_entry = points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	Point **b_entry = points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));

	const bool found = _search_path(Hooks{this}, *a_entry, *b_entry, p_allow_partial_path);
	return astar_assemble_path<int64_t>(*a_entry, _path_end(*b_entry, found, p_allow_partial_path), [](const Point *p_point) { return p_point->id; });
}

Vector<Vector3> AStar3D::_get_point_path_without_partial(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar3D::_get_id_path_without_partial(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

void AStar3D::_bind_methods() {
	astar_bind_graph_methods<AStar3D>(false, &AStar3D::_get_id_path_without_partial, &AStar3D::_get_point_path_without_partial);
}

AStar3D::~AStar3D() {
	// A hook that drops the last reference mid-search cannot be refused; the
	// search then runs on freed points, so stop here instead.
	CRASH_COND_MSG(searching, "A graph was destroyed while a path search on it was running.");
	clear();
	points.reset();
	segments.reset();
}

// --- AStar2D ------------------------------------------------------------------

struct AStar2D::Hooks {
	const AStar2D *owner;
	real_t estimate(int64_t p_from_id, int64_t p_end_id) const { return owner->_estimate_cost(p_from_id, p_end_id); }
	real_t compute(int64_t p_from_id, int64_t p_to_id) const { return owner->_compute_cost(p_from_id, p_to_id); }
	bool filter(int64_t p_from_id, int64_t p_neighbor_id) const { return owner->_filter_neighbor(p_from_id, p_neighbor_id); }
};

namespace {

Vector3 astar_to_graph(const Vector2 &p_position) {
	return Vector3(p_position.x, p_position.y, 0);
}

Vector2 astar_from_graph(const Vector3 &p_position) {
	return Vector2(p_position.x, p_position.y);
}

} // namespace

// The graph's own hooks are never overridden, so its base forms are the
// built-in measures, with the same reports.
real_t AStar2D::_estimate_cost(int64_t p_from_id, int64_t p_end_id) const {
	real_t scost = 0;
	if (_vnvirtual__estimate_cost_call(p_from_id, p_end_id, scost)) {
		return scost;
	}
	return graph._estimate_cost(p_from_id, p_end_id);
}

real_t AStar2D::_compute_cost(int64_t p_from_id, int64_t p_to_id) const {
	real_t scost = 0;
	if (_vnvirtual__compute_cost_call(p_from_id, p_to_id, scost)) {
		return scost;
	}
	return graph._compute_cost(p_from_id, p_to_id);
}

bool AStar2D::_filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const {
	bool excluded = false;
	return _vnvirtual__filter_neighbor_call(p_from_id, p_neighbor_id, excluded) && excluded;
}

int64_t AStar2D::get_available_point_id() const {
	return graph.get_available_point_id();
}

void AStar2D::add_point(int64_t p_id, const Vector2 &p_position, real_t p_weight_scale) {
	graph.add_point(p_id, astar_to_graph(p_position), p_weight_scale);
}

Vector2 AStar2D::get_point_position(int64_t p_id) const {
	return astar_from_graph(graph.get_point_position(p_id));
}

void AStar2D::set_point_position(int64_t p_id, const Vector2 &p_position) {
	graph.set_point_position(p_id, astar_to_graph(p_position));
}

real_t AStar2D::get_point_weight_scale(int64_t p_id) const {
	return graph.get_point_weight_scale(p_id);
}

void AStar2D::set_point_weight_scale(int64_t p_id, real_t p_weight_scale) {
	graph.set_point_weight_scale(p_id, p_weight_scale);
}

void AStar2D::remove_point(int64_t p_id) {
	graph.remove_point(p_id);
}

bool AStar2D::has_point(int64_t p_id) const {
	return graph.has_point(p_id);
}

Vector<int64_t> AStar2D::get_point_connections(int64_t p_id) {
	return graph.get_point_connections(p_id);
}

Vector<int64_t> AStar2D::get_point_ids() {
	return graph.get_point_ids();
}

void AStar2D::set_neighbor_filter_enabled(bool p_enabled) {
	graph.set_neighbor_filter_enabled(p_enabled);
}

bool AStar2D::is_neighbor_filter_enabled() const {
	return graph.is_neighbor_filter_enabled();
}

void AStar2D::set_point_disabled(int64_t p_id, bool p_disabled) {
	graph.set_point_disabled(p_id, p_disabled);
}

bool AStar2D::is_point_disabled(int64_t p_id) const {
	return graph.is_point_disabled(p_id);
}

void AStar2D::connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.connect_points(p_id, p_with_id, p_bidirectional);
}

void AStar2D::disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional) {
	graph.disconnect_points(p_id, p_with_id, p_bidirectional);
}

bool AStar2D::are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional) const {
	return graph.are_points_connected(p_id, p_with_id, p_bidirectional);
}

int64_t AStar2D::get_point_count() const {
	return graph.get_point_count();
}

int64_t AStar2D::get_point_capacity() const {
	return graph.get_point_capacity();
}

void AStar2D::reserve_space(int64_t p_num_nodes) {
	graph.reserve_space(p_num_nodes);
}

void AStar2D::clear() {
	graph.clear();
}

int64_t AStar2D::get_closest_point(const Vector2 &p_point, bool p_include_disabled) const {
	// The third coordinates are all 0, so the squared distances are planar.
	return graph.get_closest_point(astar_to_graph(p_point), p_include_disabled);
}

Vector2 AStar2D::get_closest_position_in_segment(const Vector2 &p_point) const {
	return astar_from_graph(graph.get_closest_position_in_segment(astar_to_graph(p_point)));
}

Vector<Vector2> AStar2D::get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(graph.searching, Vector<Vector2>(), ASTAR_SEARCH_BUSY_MSG);
	AStar3D::Point **a_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **b_entry = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!b_entry, Vector<Vector2>(), vformat("Can't get point path. Point with id: %d doesn't exist.", p_to_id));

	const bool found = graph._search_path(Hooks{this}, *a_entry, *b_entry, p_allow_partial_path);
	return astar_assemble_path<Vector2>(*a_entry, graph._path_end(*b_entry, found, p_allow_partial_path), [](const AStar3D::Point *p_point) { return astar_from_graph(p_point->position); });
}

Vector<int64_t> AStar2D::get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path) {
	ERR_FAIL_COND_V_MSG(graph.searching, Vector<int64_t>(), ASTAR_SEARCH_BUSY_MSG);
	AStar3D::Point **a_entry = graph.points.getptr(p_from_id);
	ERR_FAIL_COND_V_MSG(!a_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_from_id));
	AStar3D::Point **to_entry = graph.points.getptr(p_to_id);
	ERR_FAIL_COND_V_MSG(!to_entry, Vector<int64_t>(), vformat("Can't get id path. Point with id: %d doesn't exist.", p_to_id));

	const bool found = graph._search_path(Hooks{this}, *a_entry, *to_entry, p_allow_partial_path);
	return astar_assemble_path<int64_t>(*a_entry, graph._path_end(*to_entry, found, p_allow_partial_path), [](const AStar3D::Point *p_point) { return p_point->id; });
}

Vector<Vector2> AStar2D::_get_point_path_without_partial(int64_t p_from_id, int64_t p_to_id) {
	return get_point_path(p_from_id, p_to_id, false);
}

Vector<int64_t> AStar2D::_get_id_path_without_partial(int64_t p_from_id, int64_t p_to_id) {
	return get_id_path(p_from_id, p_to_id, false);
}

void AStar2D::_bind_methods() {
	astar_bind_graph_methods<AStar2D>(true, &AStar2D::_get_id_path_without_partial, &AStar2D::_get_point_path_without_partial);
}
