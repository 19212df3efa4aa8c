#pragma once

// A* path finding over graphs of points: AStar3D holds the graph and runs the
// search; AStar2D keeps one AStar3D as its graph, with positions in the plane
// and cost hooks of its own.

#include "core/math/a_star_search.h"
#include "core/math/vector2.h"
#include "core/math/vector3.h"
#include "core/object/ref_counted.h"
#include "core/object/vnvirtual.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class AStar2D;

class AStar3D : public RefCounted {
	VNCLASS(AStar3D, RefCounted);
	friend class AStar2D;

public:
	// One graph point. Allocated on its own and never moved, so the tables
	// and the search hold plain pointers to it.
	struct Point : AStarSearchRecord<Point> {
		int64_t id = 0;
		Vector3 position;
		real_t weight_scale = 0;
		bool enabled = false;

		AHashMap<int64_t, Point *> neighbors{4u};
		// Points with a one-way connection to this one and none back.
		AHashMap<int64_t, Point *> incoming_neighbors{4u};
	};

	enum SegmentDirection : uint8_t {
		LOW_TO_HIGH = 1,
		HIGH_TO_LOW = 2,
		BIDIRECTIONAL = 3,
	};

	// A connected pair, keyed by its two ids; the direction bits are the
	// value stored with it and take no part in equality or hashing.
	struct Segment {
		int64_t low_id = 0;
		int64_t high_id = 0;

		Segment() = default;
		Segment(int64_t p_a, int64_t p_b)
		    : low_id(MIN(p_a, p_b)), high_id(MAX(p_a, p_b)) {}

		bool operator==(const Segment &p_other) const { return low_id == p_other.low_id && high_id == p_other.high_id; }
		uint32_t hash() const {
			const uint64_t mixed = (uint64_t(hash_one_uint64(uint64_t(low_id))) << 32) | uint64_t(hash_one_uint64(uint64_t(high_id)));
			return hash_one_uint64(mixed);
		}
	};

	static constexpr uint32_t DEFAULT_CAPACITY = 16;

private:
	mutable int64_t free_id_hint = 0;
	uint64_t search_pass = 1;
	AHashMap<int64_t, Point *> points{DEFAULT_CAPACITY};
	AHashMap<Segment, uint8_t> segments;
	Point *closest_reached_point = nullptr;
	bool neighbor_filter_enabled = false;
	// Set while a search runs: hooks then see the graph but must not reshape it.
	bool searching = false;

	// Routes the search's hook calls to this object's hooks.
	struct Hooks;

	template <typename THooks>
	bool _search_path(const THooks &p_hooks, Point *p_begin_point, Point *p_end_point, bool p_allow_partial_path);
	// Where the path of the last search ends: the end point, or for a
	// partial path the point estimated closest to it; null for no path.
	const Point *_path_end(Point *p_end_point, bool p_found, bool p_allow_partial_path) const;

protected:
	static void _bind_methods();

	// The older two-argument path forms, without partial paths.
	PackedVector3Array _get_point_path_without_partial(int64_t p_from_id, int64_t p_to_id);
	PackedInt64Array _get_id_path_without_partial(int64_t p_from_id, int64_t p_to_id);

	// Script and extension overrides of the hooks below, each resolved once
	// per object.
	VNVIRTUAL_CONST(_filter_neighbor, bool(int64_t, int64_t))
	VNVIRTUAL_CONST(_estimate_cost, real_t(int64_t, int64_t))
	VNVIRTUAL_CONST(_compute_cost, real_t(int64_t, int64_t))

	// Cost hooks. The base forms offer the call to an override first, then
	// measure the straight distance between the two points' positions.
	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const;
	// Consulted only while the neighbour filter is on; true excludes the
	// neighbour from this expansion. Without an override nothing is excluded.
	virtual bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const;

public:
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector3 &p_position, real_t p_weight_scale = 1.0);
	Vector3 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector3 &p_position);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	PackedInt64Array get_point_connections(int64_t p_id);
	PackedInt64Array get_point_ids();

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector3 &p_point, bool p_include_disabled = false) const;
	Vector3 get_closest_position_in_segment(const Vector3 &p_point) const;

	PackedVector3Array get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	PackedInt64Array get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar3D() = default;
	AStar3D(const AStar3D &) = delete;
	AStar3D &operator=(const AStar3D &) = delete;
	~AStar3D() override;
};

class AStar2D : public RefCounted {
	VNCLASS(AStar2D, RefCounted);

	// Positions are stored as (x, y, 0); every graph table lives here.
	AStar3D graph;

	// Routes the graph's search to this object's hooks, not the graph's.
	struct Hooks;

protected:
	static void _bind_methods();

	PackedVector2Array _get_point_path_without_partial(int64_t p_from_id, int64_t p_to_id);
	PackedInt64Array _get_id_path_without_partial(int64_t p_from_id, int64_t p_to_id);

	// This object's own overrides; the inner graph's hooks are never asked.
	VNVIRTUAL_CONST(_filter_neighbor, bool(int64_t, int64_t))
	VNVIRTUAL_CONST(_estimate_cost, real_t(int64_t, int64_t))
	VNVIRTUAL_CONST(_compute_cost, real_t(int64_t, int64_t))

	virtual real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const;
	virtual real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const;
	virtual bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const;

public:
	int64_t get_available_point_id() const;

	void add_point(int64_t p_id, const Vector2 &p_position, real_t p_weight_scale = 1.0);
	Vector2 get_point_position(int64_t p_id) const;
	void set_point_position(int64_t p_id, const Vector2 &p_position);
	real_t get_point_weight_scale(int64_t p_id) const;
	void set_point_weight_scale(int64_t p_id, real_t p_weight_scale);
	void remove_point(int64_t p_id);
	bool has_point(int64_t p_id) const;
	PackedInt64Array get_point_connections(int64_t p_id);
	PackedInt64Array get_point_ids();

	void set_neighbor_filter_enabled(bool p_enabled);
	bool is_neighbor_filter_enabled() const;

	void set_point_disabled(int64_t p_id, bool p_disabled = true);
	bool is_point_disabled(int64_t p_id) const;

	void connect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	void disconnect_points(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true);
	bool are_points_connected(int64_t p_id, int64_t p_with_id, bool p_bidirectional = true) const;

	int64_t get_point_count() const;
	int64_t get_point_capacity() const;
	void reserve_space(int64_t p_num_nodes);
	void clear();

	int64_t get_closest_point(const Vector2 &p_point, bool p_include_disabled = false) const;
	Vector2 get_closest_position_in_segment(const Vector2 &p_point) const;

	PackedVector2Array get_point_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);
	PackedInt64Array get_id_path(int64_t p_from_id, int64_t p_to_id, bool p_allow_partial_path = false);

	AStar2D() = default;
	AStar2D(const AStar2D &) = delete;
	AStar2D &operator=(const AStar2D &) = delete;
	~AStar2D() override = default;
};
