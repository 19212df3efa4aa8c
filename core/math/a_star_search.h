#pragma once

// The best-first search shared by the A* classes: the scratch a record
// carries, the open-list loop and the path read back from the records. The
// classes differ only in which records count as blocked and how a record's
// neighbours are found and costed.

#include "core/math/math_defs.h"
#include "core/templates/search_heap.h"
#include "core/templates/vector.h"

// Scratch of the last search that touched a record, meaningful only while a
// pass number equals the searcher's current pass.
template <typename TRecord>
struct AStarSearchRecord {
	TRecord *previous = nullptr;
	real_t cost_so_far = 0;
	real_t total_estimate = 0;
	uint64_t opened_in_pass = 0;
	uint64_t closed_in_pass = 0;
	// What is left to the end: ranks the records a partial path may end at.
	real_t reach_estimate = 0;
};

// Keeps a searcher's busy flag up for the length of one search.
struct AStarSearchScope {
	bool &flag;
	explicit AStarSearchScope(bool &p_flag)
	    : flag(p_flag) { flag = true; }
	~AStarSearchScope() { flag = false; }
};

// True when p_end is reached. r_closest ends at the record estimated
// closest to p_end (a partial path's end); it is reset first.
//   p_blocked(record): the record can be neither start nor end.
//   p_estimate(from, end): the estimate hook.
//   p_expand(record, relax): calls relax(neighbour, step_cost) for each
//   neighbour worth a look; step_cost already carries the weight scale.
template <typename TRecord, typename TBlocked, typename TEstimate, typename TExpand>
bool astar_search(TRecord *p_begin, TRecord *p_end, bool p_allow_partial_path, uint64_t p_pass, TBlocked &&p_blocked, TEstimate &&p_estimate, TExpand &&p_expand, TRecord *&r_closest) {
	r_closest = nullptr;
	if (p_blocked(p_begin)) {
		return false;
	}
	if (p_begin == p_end) {
		return true;
	}
	// A blocked end is never reached; a partial search still runs for its
	// closest record.
	if (!p_allow_partial_path && p_blocked(p_end)) {
		return false;
	}

	// Both estimates are asked for, as the hooks have always been called.
	p_begin->cost_so_far = 0;
	p_begin->total_estimate = p_estimate(p_begin, p_end);
	p_begin->reach_estimate = p_estimate(p_begin, p_end);

	SearchHeap<TRecord> open_list;
	open_list.append(p_begin);

	while (!open_list.is_empty()) {
		TRecord *p = open_list.front();

		// NaN comparisons keep the recorded one, as does a full tie.
		if (r_closest == nullptr || r_closest->reach_estimate > p->reach_estimate ||
		    (r_closest->reach_estimate == p->reach_estimate && r_closest->cost_so_far > p->cost_so_far)) {
			r_closest = p;
		}
		if (p == p_end) {
			return true;
		}

		open_list.pop_front();
		p->closed_in_pass = p_pass;

		p_expand(p, [&](TRecord *e, real_t p_step_cost) {
			const real_t tentative_cost = p->cost_so_far + p_step_cost;

			uint32_t slot = UINT32_MAX;
			if (e->opened_in_pass != p_pass) {
				e->opened_in_pass = p_pass;
				slot = open_list.append(e);
			} else if (tentative_cost >= e->cost_so_far) {
				return;
			}

			e->previous = p;
			e->cost_so_far = tentative_cost;
			e->total_estimate = e->cost_so_far + p_estimate(e, p_end);
			e->reach_estimate = e->total_estimate - e->cost_so_far;

			if (slot == UINT32_MAX) {
				slot = open_list.find(e);
			}
			open_list.sift_up(slot);
		});
	}
	return false;
}

// The path from p_begin to p_end through the `previous` links, counted first
// and filled from the back; empty for a null p_end.
template <typename TResult, typename TRecord, typename TGet>
Vector<TResult> astar_assemble_path(const TRecord *p_begin, const TRecord *p_end, TGet p_get) {
	if (p_end == nullptr) {
		return Vector<TResult>();
	}
	int64_t length = 1;
	for (const TRecord *p = p_end; p != p_begin; p = p->previous) {
		length++;
	}
	Vector<TResult> path;
	path.resize(length);
	TResult *w = path.ptrw();
	int64_t idx = length - 1;
	for (const TRecord *p = p_end; p != p_begin; p = p->previous) {
		w[idx--] = p_get(p);
	}
	w[0] = p_get(p_begin);
	return path;
}
