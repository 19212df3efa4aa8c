#pragma once

// Exact convex hull of integer points (coordinates within +-10216) by divide
// and conquer: partial hulls over ranges of the points sorted by (y, x, z) are
// merged by joining their outlines in the xy projection and wrapping a band of
// faces around both. Every decision is an exact integer sign or ratio
// comparison, so coplanar neighbouring facets come out as one polygonal face.

#include "core/typedefs.h"

#include <vector>

class ConvexHullInternal {
public:
	struct IntPoint {
		int32_t x = 0;
		int32_t y = 0;
		int32_t z = 0;
		int32_t index = 0; // Position in the caller's input.

		bool operator==(const IntPoint &p_other) const { return x == p_other.x && y == p_other.y && z == p_other.z; }
		bool operator!=(const IntPoint &p_other) const { return !(*this == p_other); }
	};

	// Cross products of point differences need 64 bits.
	struct Point64 {
		int64_t x = 0;
		int64_t y = 0;
		int64_t z = 0;
	};

	// A ratio of two exact 64-bit values, compared without rounding through
	// 128-bit products. A zero denominator is an infinity (or undefined when
	// the numerator is zero too).
	class ExactRatio {
		uint64_t numerator = 0;
		uint64_t denominator = 0;
		int sign = 0;

	public:
		ExactRatio(int64_t p_numerator, int64_t p_denominator);
		bool is_negative_infinity() const { return sign < 0 && denominator == 0; }
		bool is_undefined() const { return sign == 0 && denominator == 0; }
		// < 0, 0 or > 0 as this ratio is smaller, equal or larger.
		int compare(const ExactRatio &p_other) const;
	};

	struct Edge;

	struct Vertex {
		Vertex *next = nullptr; // Counter-clockwise along the projected outline (seen from +z).
		Vertex *prev = nullptr;
		Edge *first_edge = nullptr;
		IntPoint point;
		int32_t output_index = -1;
	};

	// A half-edge. Its ring of siblings leaving the same vertex runs
	// counter-clockwise seen from outside the hull.
	struct Edge {
		Edge *next = nullptr;
		Edge *prev = nullptr;
		Edge *reverse = nullptr;
		Vertex *target = nullptr;
		// Merge stamp while building (negative), flattened index afterwards.
		int32_t mark = 0;

		void link(Edge *p_next) {
			next = p_next;
			p_next->prev = this;
		}
	};

	struct PartialHull {
		Vertex *lowest_x = nullptr; // Smallest by x, then y.
		Vertex *highest_x = nullptr;
		Vertex *lowest_y = nullptr; // Smallest by y, then x.
		Vertex *highest_y = nullptr;
	};

	enum Turn {
		TURN_NONE,
		TURN_CLOCKWISE,
		TURN_COUNTER_CLOCKWISE,
	};

	// Flattened half-edge: offsets are relative to the entry itself.
	struct FlatHalfEdge {
		int32_t next = 0; // To the next half-edge leaving the same vertex.
		int32_t reverse = 0; // +1 for the first of a pair, -1 for the second.
		int32_t target = 0;
	};

	struct FlatHull {
		std::vector<IntPoint> vertices;
		std::vector<FlatHalfEdge> edges;
		std::vector<int32_t> faces; // One half-edge of each face.
	};

	// Builds the hull of p_points, which must be sorted by (y, x, z).
	void build(const IntPoint *p_points, int32_t p_count);
	// Turns the built graph into flat lists, starting from the lowest-x vertex.
	void flatten(FlatHull &r_hull);

	ConvexHullInternal() = default;
	~ConvexHullInternal();
	ConvexHullInternal(const ConvexHullInternal &) = delete;
	ConvexHullInternal &operator=(const ConvexHullInternal &) = delete;

	// Graph access for consistency checks.
	Vertex *get_start_vertex() const { return hull.lowest_x; }
	int32_t get_merge_counter() const { return merge_counter; }

private:
	// Records handed out from pages of 4096; freed records are reused first.
	template <typename T>
	class Pool {
		static constexpr int32_t PAGE_SIZE = 4096;
		std::vector<T *> pages;
		std::vector<T *> free_list;
		int32_t used_in_page = PAGE_SIZE;

	public:
		T *alloc();
		void free(T *p_record);
		~Pool();
	};

	std::vector<Vertex *> vertices;
	Pool<Vertex> vertex_pool;
	Pool<Edge> edge_pool;
	int32_t merge_counter = 0;
	PartialHull hull;

	Edge *add_edge_pair(Vertex *p_from, Vertex *p_to);
	void drop_edge_pair(Edge *p_edge);
	Turn turn_between(const Edge *p_a, const Edge *p_b, const IntPoint &p_s, const IntPoint &p_t) const;
	PartialHull build_range(int32_t p_start, int32_t p_end);
	void merge_hulls(PartialHull &r_h0, PartialHull &r_h1);
	bool join_projections(PartialHull &r_h0, PartialHull &r_h1, Vertex *&r_c0, Vertex *&r_c1);
	Edge *find_coplanar_start(const Vertex *p_c, const IntPoint &p_s, const Point64 &p_normal, const Point64 &p_t, Turn p_replace_turn) const;
	Edge *pick_wrap_edge(bool p_ccw, const Vertex *p_c, const IntPoint &p_s, const Point64 &p_rxs, const Point64 &p_sxrxs, ExactRatio &r_ratio) const;
	void advance_over_coplanar_faces(Vertex *p_c0, Vertex *p_c1, Edge *&r_e0, Edge *&r_e1, const Vertex *p_stop0, const Vertex *p_stop1);
};
