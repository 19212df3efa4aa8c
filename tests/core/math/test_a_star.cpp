#include "core/math/a_star.h"

#include "tests/core/math/test_a_star_common.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace test_a_star {

std::vector<int64_t> ids(const Vector<int64_t> &p_ids) {
	return to_std(p_ids);
}

void expect_report(const ErrorCapture &p_capture, const std::string &p_error, const std::string &p_message) {
	test_a_star_common::expect_one_report(p_capture, p_error, p_message, "core/math/a_star");
}

// Records every hook call as text and lets a test replace any hook.
template <typename TBase>
class Recording : public TBase {
public:
	mutable std::vector<std::string> calls;
	std::function<real_t(int64_t, int64_t)> compute;
	std::function<real_t(int64_t, int64_t)> estimate;
	std::function<bool(int64_t, int64_t)> filter;

	real_t _estimate_cost(int64_t p_from_id, int64_t p_end_id) const override {
		calls.push_back("E" + std::to_string(p_from_id) + "," + std::to_string(p_end_id));
		return estimate ? estimate(p_from_id, p_end_id) : TBase::_estimate_cost(p_from_id, p_end_id);
	}
	real_t _compute_cost(int64_t p_from_id, int64_t p_to_id) const override {
		calls.push_back("C" + std::to_string(p_from_id) + "," + std::to_string(p_to_id));
		return compute ? compute(p_from_id, p_to_id) : TBase::_compute_cost(p_from_id, p_to_id);
	}
	bool _filter_neighbor(int64_t p_from_id, int64_t p_neighbor_id) const override {
		calls.push_back("F" + std::to_string(p_from_id) + "," + std::to_string(p_neighbor_id));
		return filter ? filter(p_from_id, p_neighbor_id) : TBase::_filter_neighbor(p_from_id, p_neighbor_id);
	}
};

typedef Recording<AStar3D> RecordingAStar3D;
typedef Recording<AStar2D> RecordingAStar2D;

// --- Graph building -----------------------------------------------------------

TEST(AStar3DTest, NewGraphIsEmptyWithDefaultCapacity) {
	AStar3D astar;
	EXPECT_EQ(astar.get_point_count(), 0);
	EXPECT_EQ(astar.get_point_capacity(), 16);
	EXPECT_EQ(astar.get_available_point_id(), 0);
	EXPECT_FALSE(astar.is_neighbor_filter_enabled());
	EXPECT_TRUE(astar.get_point_ids().is_empty());
}

TEST(AStar3DTest, CapacityDoublesWhenThirteenthPointArrives) {
	AStar3D astar;
	for (int i = 0; i < 12; i++) {
		astar.add_point(i, Vector3(i, 0, 0));
	}
	EXPECT_EQ(astar.get_point_capacity(), 16);
	astar.add_point(12, Vector3());
	EXPECT_EQ(astar.get_point_capacity(), 32);
	EXPECT_EQ(astar.get_point_count(), 13);
}

TEST(AStar3DTest, ReserveSpaceBeforeFirstPointSetsCapacityOutright) {
	AStar3D astar;
	astar.reserve_space(5);
	EXPECT_EQ(astar.get_point_capacity(), 8);
	astar.reserve_space(3);
	EXPECT_EQ(astar.get_point_capacity(), 4);
	astar.add_point(1, Vector3());
	astar.reserve_space(2);
	EXPECT_EQ(astar.get_point_capacity(), 4);
	astar.reserve_space(20);
	EXPECT_EQ(astar.get_point_capacity(), 32);
	EXPECT_TRUE(astar.has_point(1));
}

TEST(AStar3DTest, ReserveSpaceRefusesCountsWhosePowerOfTwoDoesNotFit) {
	AStar3D astar;
	{
		ErrorCapture capture;
		astar.reserve_space(int64_t(1) << 32);
		expect_report(capture, "Condition \"p_num_nodes > max_nodes\" is true.",
		              "New capacity is too large, new was: 4294967296. The most is 2147483648.");
	}
	{
		ErrorCapture capture;
		astar.reserve_space((int64_t(1) << 31) + 1);
		EXPECT_EQ(capture.count(), 1u);
	}
	EXPECT_EQ(astar.get_point_capacity(), 16);
	// The largest power of two is still accepted while nothing is stored.
	astar.reserve_space(int64_t(1) << 31);
	EXPECT_EQ(astar.get_point_capacity(), int64_t(1) << 31);
}

TEST(AStar3DTest, AvailableIdFollowsTheHint) {
	AStar3D astar;
	EXPECT_EQ(astar.get_available_point_id(), 0);
	for (int i = 0; i < 3; i++) {
		astar.add_point(i, Vector3());
	}
	EXPECT_EQ(astar.get_available_point_id(), 3);
	astar.add_point(4, Vector3());
	// The hint 3 is still free, so it is answered again.
	EXPECT_EQ(astar.get_available_point_id(), 3);
	astar.add_point(3, Vector3());
	EXPECT_EQ(astar.get_available_point_id(), 5);
	astar.remove_point(1);
	EXPECT_EQ(astar.get_available_point_id(), 1);
	astar.clear();
	EXPECT_EQ(astar.get_available_point_id(), 0);
}

// Adds p_ids, then removes and re-adds p_hint (which leaves the hint on an id
// in use); the answer must be free and accepted by add_point.
template <typename TAStar, typename TPosition>
void expect_available_id_after_hint(const std::vector<int64_t> &p_ids, int64_t p_hint, int64_t p_expected) {
	TAStar astar;
	for (int64_t id : p_ids) {
		astar.add_point(id, TPosition());
	}
	astar.remove_point(p_hint);
	astar.add_point(p_hint, TPosition());
	const int64_t id = astar.get_available_point_id();
	EXPECT_EQ(id, p_expected);
	EXPECT_FALSE(astar.has_point(id));
	ErrorCapture capture;
	astar.add_point(id, TPosition());
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(astar.has_point(id));
}

TEST(AStar3DTest, AvailableIdWrapsPastTheLargestId) {
	constexpr int64_t MAX_ID = std::numeric_limits<int64_t>::max();
	struct Case {
		const char *name;
		std::vector<int64_t> ids;
		int64_t hint;
		int64_t expected;
	};
	const Case cases[] = {
		{ "largest id alone", { MAX_ID }, MAX_ID, 0 },
		{ "low ids in use", { MAX_ID, 0, 1, 2 }, MAX_ID, 3 },
		{ "run up to the largest id", { MAX_ID - 1, MAX_ID }, MAX_ID - 1, 0 },
		{ "run up to the largest id, 0 in use", { MAX_ID - 1, MAX_ID, 0 }, MAX_ID - 1, 1 },
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		{
			SCOPED_TRACE("3D");
			expect_available_id_after_hint<AStar3D, Vector3>(c.ids, c.hint, c.expected);
		}
		{
			SCOPED_TRACE("2D");
			expect_available_id_after_hint<AStar2D, Vector2>(c.ids, c.hint, c.expected);
		}
	}
}

TEST(AStar3DTest, AddingExistingIdKeepsConnectionsAndDisabledFlag) {
	AStar3D astar;
	astar.add_point(1, Vector3(0, 0, 0));
	astar.add_point(2, Vector3(1, 0, 0));
	astar.connect_points(1, 2);
	astar.set_point_disabled(1);
	astar.add_point(1, Vector3(5, 6, 7), 2.5);
	EXPECT_EQ(astar.get_point_position(1), Vector3(5, 6, 7));
	EXPECT_EQ(astar.get_point_weight_scale(1), 2.5f);
	EXPECT_TRUE(astar.is_point_disabled(1));
	EXPECT_TRUE(astar.are_points_connected(1, 2));
	EXPECT_EQ(astar.get_point_count(), 2);
}

TEST(AStar3DTest, WeightScaleAcceptsZeroAndNaNButNotNegative) {
	AStar3D astar;
	astar.add_point(1, Vector3(), 0.0);
	EXPECT_EQ(astar.get_point_weight_scale(1), 0.0f);
	astar.set_point_weight_scale(1, std::numeric_limits<real_t>::quiet_NaN());
	EXPECT_TRUE(std::isnan(astar.get_point_weight_scale(1)));
	{
		ErrorCapture capture;
		astar.set_point_weight_scale(1, -0.5);
		astar.add_point(1, Vector3(9, 9, 9), -0.5);
		EXPECT_EQ(capture.count(), 2u);
	}
	// Refusals change nothing.
	EXPECT_TRUE(std::isnan(astar.get_point_weight_scale(1)));
	EXPECT_EQ(astar.get_point_position(1), Vector3());
}

TEST(AStar3DTest, RemovalMovesTheLastEntryIntoTheHole) {
	AStar3D astar;
	for (int i = 0; i < 5; i++) {
		astar.add_point(i, Vector3(i, 0, 0));
	}
	for (int i = 1; i < 5; i++) {
		astar.connect_points(0, i);
	}
	astar.remove_point(1);
	EXPECT_EQ(ids(astar.get_point_ids()), std::vector<int64_t>({0, 4, 2, 3}));
	EXPECT_EQ(ids(astar.get_point_connections(0)), std::vector<int64_t>({4, 2, 3}));
	EXPECT_EQ(ids(astar.get_point_connections(4)), std::vector<int64_t>({0}));
}

// --- Connections ----------------------------------------------------------------

TEST(AStar3DTest, OneWayConnectionIsSeenFromItsStartOnly) {
	AStar3D astar;
	astar.add_point(1, Vector3());
	astar.add_point(2, Vector3(1, 0, 0));
	astar.connect_points(1, 2, false);
	EXPECT_EQ(ids(astar.get_point_connections(1)), std::vector<int64_t>({2}));
	EXPECT_TRUE(ids(astar.get_point_connections(2)).empty());
	EXPECT_TRUE(astar.are_points_connected(1, 2, false));
	EXPECT_FALSE(astar.are_points_connected(2, 1, false));
	EXPECT_TRUE(astar.are_points_connected(2, 1, true));
	EXPECT_EQ(ids(astar.get_id_path(1, 2)), std::vector<int64_t>({1, 2}));
	EXPECT_TRUE(ids(astar.get_id_path(2, 1)).empty());

	astar.remove_point(2);
	EXPECT_TRUE(ids(astar.get_point_connections(1)).empty());
	EXPECT_FALSE(astar.are_points_connected(1, 2));
}

// Each sequence ends by removing both points; a stale incoming-only entry
// left by a connection change would then be read after its point is gone.
TEST(AStar3DTest, ConnectionChangesKeepBothDirectionsConsistent) {
	struct Step {
		int64_t a, b;
		bool connect, both_ways;
	};
	struct Case {
		const char *name;
		std::vector<Step> steps;
		bool one_to_two, two_to_one;
	};
	const std::vector<Case> cases = {
	    {"one way then back", {{1, 2, true, false}, {2, 1, true, false}}, true, true},
	    {"merged then cut both ways", {{1, 2, true, false}, {2, 1, true, false}, {1, 2, false, true}}, false, false},
	    {"both ways then cut one", {{1, 2, true, true}, {1, 2, false, false}}, false, true},
	    {"cut one then cut other", {{1, 2, true, true}, {1, 2, false, false}, {2, 1, false, false}}, false, false},
	    {"one way cut back way", {{2, 1, true, false}, {1, 2, false, false}}, false, true},
	    {"one way cut both", {{2, 1, true, false}, {1, 2, false, true}}, false, false},
	    {"one way, other way both", {{2, 1, true, false}, {1, 2, true, true}}, true, true},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		for (int remove_first : {1, 2}) {
			AStar3D astar;
			astar.add_point(1, Vector3());
			astar.add_point(2, Vector3(1, 0, 0));
			astar.add_point(3, Vector3(2, 0, 0));
			astar.connect_points(2, 3);
			for (const Step &s : c.steps) {
				if (s.connect) {
					astar.connect_points(s.a, s.b, s.both_ways);
				} else {
					astar.disconnect_points(s.a, s.b, s.both_ways);
				}
			}
			EXPECT_EQ(astar.are_points_connected(1, 2, false), c.one_to_two);
			EXPECT_EQ(astar.are_points_connected(2, 1, false), c.two_to_one);
			EXPECT_EQ(astar.are_points_connected(1, 2, true), c.one_to_two || c.two_to_one);
			EXPECT_EQ(ids(astar.get_point_connections(1)).size(), c.one_to_two ? 1u : 0u);
			EXPECT_EQ(ids(astar.get_point_connections(2)).size(), c.two_to_one ? 2u : 1u);
			astar.remove_point(remove_first);
			EXPECT_FALSE(astar.are_points_connected(1, 2));
			astar.remove_point(3 - remove_first);
			EXPECT_EQ(astar.get_point_count(), 1);
			EXPECT_TRUE(ids(astar.get_point_connections(3)).empty());
		}
	}
}

TEST(AStar3DTest, DisconnectingUnconnectedOrSelfIsSilent) {
	AStar3D astar;
	astar.add_point(1, Vector3());
	astar.add_point(2, Vector3());
	ErrorCapture capture;
	astar.disconnect_points(1, 2);
	astar.disconnect_points(1, 1);
	EXPECT_FALSE(astar.are_points_connected(7, 8));
	EXPECT_EQ(capture.count(), 0u);
}

// --- Reports --------------------------------------------------------------------

TEST(AStar3DTest, FailedChecksReportAndChangeNothing) {
	struct Case {
		std::function<void(RecordingAStar3D &)> call;
		const char *error;
		const char *message;
	};
	const std::vector<Case> cases = {
	    {[](RecordingAStar3D &a) { a.add_point(-1, Vector3()); }, "Condition \"p_id < 0\" is true.", "Can't add a point with negative id: -1."},
	    {[](RecordingAStar3D &a) { a.add_point(3, Vector3(), -1.5); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't add a point with weight scale less than 0.0: -1.500000."},
	    {[](RecordingAStar3D &a) { EXPECT_EQ(a.get_point_position(9), Vector3()); }, "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.set_point_position(9, Vector3()); }, "Condition \"!point_entry\" is true.", "Can't set point's position. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_EQ(a.get_point_weight_scale(9), 0.0f); }, "Condition \"!point_entry\" is true. Returning: 0", "Can't get point's weight scale. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.set_point_weight_scale(9, -1); }, "Condition \"!point_entry\" is true.", "Can't set point's weight scale. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.set_point_weight_scale(1, -2); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't set point's weight scale less than 0.0: -2.000000."},
	    {[](RecordingAStar3D &a) { a.remove_point(9); }, "Condition \"!point_entry\" is true.", "Can't remove point. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.connect_points(9, 9); }, "Condition \"p_id == p_with_id\" is true.", "Can't connect point with id: 9 to itself."},
	    {[](RecordingAStar3D &a) { a.connect_points(9, 1); }, "Condition \"!a_entry\" is true.", "Can't connect points. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.connect_points(1, 9); }, "Condition \"!b_entry\" is true.", "Can't connect points. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.disconnect_points(9, 1); }, "Condition \"!a_entry\" is true.", "Can't disconnect points. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.disconnect_points(1, 9); }, "Condition \"!b_entry\" is true.", "Can't disconnect points. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_TRUE(a.get_point_connections(9).is_empty()); }, "Condition \"!p_entry\" is true. Returning: Vector<int64_t>()", "Can't get point's connections. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.reserve_space(0); }, "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: 0."},
	    {[](RecordingAStar3D &a) { EXPECT_EQ(a._estimate_cost(9, 1), 0.0f); }, "Condition \"!from_entry\" is true. Returning: 0", "Can't estimate cost. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_EQ(a._estimate_cost(1, 9), 0.0f); }, "Condition \"!end_entry\" is true. Returning: 0", "Can't estimate cost. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_EQ(a._compute_cost(9, 1), 0.0f); }, "Condition \"!from_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_EQ(a._compute_cost(1, 9), 0.0f); }, "Condition \"!to_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_TRUE(a.get_point_path(9, 1).is_empty()); }, "Condition \"!a_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_TRUE(a.get_point_path(1, 9).is_empty()); }, "Condition \"!b_entry\" is true. Returning: Vector<Vector3>()", "Can't get point path. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_TRUE(a.get_id_path(9, 1).is_empty()); }, "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_TRUE(a.get_id_path(1, 9).is_empty()); }, "Condition \"!b_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { a.set_point_disabled(9); }, "Condition \"!p_entry\" is true.", "Can't set if point is disabled. Point with id: 9 doesn't exist."},
	    {[](RecordingAStar3D &a) { EXPECT_FALSE(a.is_point_disabled(9)); }, "Condition \"!p_entry\" is true. Returning: false", "Can't get if point is disabled. Point with id: 9 doesn't exist."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		RecordingAStar3D astar;
		astar.add_point(1, Vector3(1, 2, 3));
		astar.add_point(2, Vector3(4, 5, 6), 2);
		astar.connect_points(1, 2);
		{
			ErrorCapture capture;
			c.call(astar);
			expect_report(capture, c.error, c.message);
		}
		EXPECT_EQ(ids(astar.get_point_ids()), std::vector<int64_t>({1, 2}));
		EXPECT_EQ(astar.get_point_position(1), Vector3(1, 2, 3));
		EXPECT_EQ(astar.get_point_weight_scale(1), 1.0f);
		EXPECT_EQ(astar.get_point_capacity(), 16);
		EXPECT_TRUE(astar.are_points_connected(1, 2, false));
		EXPECT_TRUE(astar.are_points_connected(2, 1, false));
	}
}

// --- Nearest queries ------------------------------------------------------------

TEST(AStar3DTest, ClosestPointPrefersSmallerIdAndSkipsDisabledOrFarPoints) {
	AStar3D astar;
	EXPECT_EQ(astar.get_closest_point(Vector3()), -1);
	astar.add_point(5, Vector3(1, 0, 0));
	astar.add_point(3, Vector3(-1, 0, 0));
	astar.add_point(8, Vector3(0, 3, 0));
	EXPECT_EQ(astar.get_closest_point(Vector3()), 3);
	astar.set_point_disabled(3);
	EXPECT_EQ(astar.get_closest_point(Vector3()), 5);
	EXPECT_EQ(astar.get_closest_point(Vector3(), true), 3);
	EXPECT_EQ(astar.get_closest_point(Vector3(0, 2.9f, 0)), 8);

	// A squared distance of 1e20 or more never wins.
	AStar3D far;
	far.add_point(0, Vector3(1e10f, 0, 0));
	EXPECT_EQ(far.get_closest_point(Vector3()), -1);
	far.add_point(1, Vector3(9.9e9f, 0, 0));
	EXPECT_EQ(far.get_closest_point(Vector3()), 1);
}

TEST(AStar3DTest, ClosestPositionInSegmentClampsAndPrefersEarlierSegment) {
	AStar3D astar;
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector3(5, 5, 5)), Vector3());
	astar.add_point(0, Vector3(1, 0, 0));
	astar.add_point(1, Vector3(1, 4, 0));
	astar.add_point(2, Vector3(-1, 0, 0));
	astar.add_point(3, Vector3(-1, 4, 0));
	astar.connect_points(0, 1);
	astar.connect_points(2, 3);

	EXPECT_EQ(astar.get_closest_position_in_segment(Vector3(3, 2, 0)), Vector3(1, 2, 0));
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector3(-3, 9, 0)), Vector3(-1, 4, 0));
	// Equidistant: the earlier segment wins, and reconnecting moves a
	// segment to the end even when its direction stays the same.
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector3(0, -1, 0)), Vector3(1, 0, 0));
	astar.connect_points(1, 0);
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector3(0, -1, 0)), Vector3(-1, 0, 0));
	astar.disconnect_points(3, 2, false);
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector3(0, -1, 0)), Vector3(1, 0, 0));

	astar.set_point_disabled(1);
	astar.set_point_disabled(2);
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector3(0, -1, 0)), Vector3());
}

// --- Search ---------------------------------------------------------------------

// Unit square a(1) b(2) c(3) d(4): both ways round cost 2, so the order in
// which a's neighbours were connected decides.
TEST(AStar3DTest, EqualCostPathsFollowNeighborOrder) {
	for (bool b_first : {true, false}) {
		AStar3D astar;
		astar.add_point(1, Vector3(0, 0, 0));
		astar.add_point(2, Vector3(1, 0, 0));
		astar.add_point(3, Vector3(0, 1, 0));
		astar.add_point(4, Vector3(1, 1, 0));
		astar.connect_points(1, b_first ? 2 : 3);
		astar.connect_points(1, b_first ? 3 : 2);
		astar.connect_points(2, 4);
		astar.connect_points(3, 4);
		EXPECT_EQ(ids(astar.get_id_path(1, 4)), std::vector<int64_t>({1, b_first ? 2 : 3, 4}));
	}
}

TEST(AStar3DTest, HooksRunInSearchOrderIncludingNonImprovingNeighbors) {
	RecordingAStar3D astar;
	astar.add_point(1, Vector3(0, 0, 0));
	astar.add_point(2, Vector3(1, 0, 0));
	astar.add_point(3, Vector3(2, 0, 0));
	astar.add_point(4, Vector3(3, 0, 0));
	astar.connect_points(1, 2);
	astar.connect_points(1, 3);
	astar.connect_points(2, 3);
	astar.connect_points(3, 4);

	EXPECT_EQ(ids(astar.get_id_path(1, 4)), std::vector<int64_t>({1, 3, 4}));
	// 3 is expanded before 2 (equal totals, larger cost so far); the step
	// 3 -> 2 is costed but does not improve 2, so 2 gets no new estimate.
	EXPECT_EQ(astar.calls, std::vector<std::string>({"E1,4", "E1,4", "C1,2", "E2,4", "C1,3", "E3,4", "C3,2", "C3,4", "E4,4"}));

	astar.calls.clear();
	astar.set_neighbor_filter_enabled(true);
	astar.filter = [](int64_t p_from, int64_t p_to) { return p_from == 1 && p_to == 3; };
	EXPECT_EQ(ids(astar.get_id_path(1, 4)), std::vector<int64_t>({1, 2, 3, 4}));
	EXPECT_EQ(astar.calls[2], "F1,2");
	EXPECT_EQ(astar.calls[5], "F1,3");

	// A path to itself calls no hook.
	astar.calls.clear();
	EXPECT_EQ(ids(astar.get_id_path(2, 2)), std::vector<int64_t>({2}));
	EXPECT_TRUE(astar.calls.empty());
}

TEST(AStar3DTest, FilterIsOfferedOnlyWhileEnabled) {
	RecordingAStar3D astar;
	astar.add_point(1, Vector3(0, 0, 0));
	astar.add_point(2, Vector3(1, 0, 0));
	astar.connect_points(1, 2);
	astar.get_id_path(1, 2);
	for (const std::string &call : astar.calls) {
		EXPECT_NE(call[0], 'F');
	}
	astar.calls.clear();
	astar.set_neighbor_filter_enabled(true);
	EXPECT_EQ(ids(astar.get_id_path(1, 2)), std::vector<int64_t>({1, 2}));
	EXPECT_EQ(astar.calls, std::vector<std::string>({"E1,2", "E1,2", "F1,2", "C1,2", "E2,2"}));
}

TEST(AStar3DTest, WeightScaleOfEnteredPointMultipliesStepCost) {
	for (real_t detour_weight : {0.0f, 1.0f}) {
		AStar3D astar;
		astar.add_point(1, Vector3(0, 0, 0));
		astar.add_point(2, Vector3(10, 0, 0));
		astar.add_point(3, Vector3(5, 3, 0), detour_weight);
		astar.add_point(4, Vector3(9.5f, 0.1f, 0), detour_weight);
		astar.connect_points(1, 2);
		astar.connect_points(1, 3);
		astar.connect_points(3, 4);
		astar.connect_points(4, 2);
		const std::vector<int64_t> expected = detour_weight == 0.0f ? std::vector<int64_t>({1, 3, 4, 2}) : std::vector<int64_t>({1, 2});
		EXPECT_EQ(ids(astar.get_id_path(1, 2)), expected);
	}
}

TEST(AStar3DTest, DisabledEndsAndPartialPaths) {
	AStar3D astar;
	// A chain 1-2-3 heading towards 5, with 4 off to the side.
	astar.add_point(1, Vector3(0, 0, 0));
	astar.add_point(2, Vector3(1, 0, 0));
	astar.add_point(3, Vector3(2, 0, 0));
	astar.add_point(4, Vector3(0, 5, 0));
	astar.add_point(5, Vector3(3, 0, 0));
	astar.add_point(6, Vector3(9, 9, 9));
	astar.connect_points(1, 2);
	astar.connect_points(2, 3);
	astar.connect_points(1, 4);
	astar.connect_points(3, 5);

	astar.set_point_disabled(5);
	EXPECT_TRUE(astar.get_id_path(1, 5).is_empty());
	EXPECT_EQ(ids(astar.get_id_path(1, 5, true)), std::vector<int64_t>({1, 2, 3}));
	const Vector<Vector3> positions = astar.get_point_path(1, 5, true);
	ASSERT_EQ(positions.size(), 3);
	EXPECT_EQ(positions[2], Vector3(2, 0, 0));

	// Unreachable but enabled end: the partial path still leads nearest.
	EXPECT_TRUE(astar.get_id_path(1, 6).is_empty());
	EXPECT_EQ(ids(astar.get_id_path(1, 6, true)), std::vector<int64_t>({1, 4}));

	// A start with no usable neighbour gives the start alone.
	astar.set_point_disabled(2);
	astar.set_point_disabled(4);
	EXPECT_EQ(ids(astar.get_id_path(1, 5, true)), std::vector<int64_t>({1}));

	astar.set_point_disabled(1);
	EXPECT_TRUE(astar.get_id_path(1, 5, true).is_empty());
	EXPECT_TRUE(astar.get_id_path(1, 1, true).is_empty());
	astar.set_point_disabled(1, false);
	EXPECT_EQ(ids(astar.get_id_path(1, 1)), std::vector<int64_t>({1}));
}

// A cost hook must not reshape the graph it is searching: each attempt is
// refused, and the search completes on the unchanged graph.
TEST(AStar3DTest, HooksCannotChangeTheGraphDuringASearch) {
	RecordingAStar3D astar;
	for (int i = 0; i < 4; i++) {
		astar.add_point(i, Vector3(i, 0, 0));
	}
	astar.connect_points(0, 1);
	astar.connect_points(1, 2);
	astar.connect_points(2, 3);
	AStar3D *self = &astar;
	int attempts = 0;
	astar.compute = [&](int64_t p_from, int64_t p_to) {
		if (attempts++ == 0) {
			self->remove_point(2);
			self->add_point(7, Vector3());
			self->connect_points(0, 3);
			self->disconnect_points(1, 2);
			self->reserve_space(1000);
			self->clear();
			EXPECT_TRUE(self->get_id_path(0, 3).is_empty());
		}
		return self->get_point_position(p_from).distance_to(self->get_point_position(p_to));
	};
	ErrorCapture capture;
	EXPECT_EQ(ids(astar.get_id_path(0, 3)), std::vector<int64_t>({0, 1, 2, 3}));
	ASSERT_EQ(capture.count(), 7u);
	for (size_t i = 0; i < 6; i++) {
		EXPECT_EQ(capture.reports[i].error, "Condition \"searching\" is true.");
		EXPECT_EQ(capture.reports[i].message, "Can't change the graph while a path search on it is running.");
	}
	EXPECT_EQ(capture.reports[6].message, "Can't start a path search while another one on this graph is running.");
	EXPECT_EQ(astar.get_point_count(), 4);
	EXPECT_EQ(astar.get_point_capacity(), 16);
	EXPECT_FALSE(astar.has_point(7));

	// Once the search is over the graph can change again.
	astar.compute = nullptr;
	astar.remove_point(2);
	EXPECT_TRUE(astar.get_id_path(0, 3).is_empty());
}

// Dijkstra over the same rules: the step into a point costs the distance
// times that point's weight scale; disabled points are never entered.
std::vector<double> reference_costs(const std::vector<Vector3> &p_pos, const std::vector<real_t> &p_weight, const std::vector<bool> &p_enabled,
                                    const std::vector<std::vector<int>> &p_out, int p_from) {
	if (!p_enabled[p_from]) {
		return std::vector<double>(p_pos.size(), std::numeric_limits<double>::infinity());
	}
	return test_a_star_common::least_costs(int(p_pos.size()), p_from, [&](int p_u, const auto &p_visit) {
		for (int v : p_out[p_u]) {
			if (p_enabled[v]) {
				p_visit(v, double(p_pos[p_u].distance_to(p_pos[v])) * p_weight[v]);
			}
		}
	});
}

TEST(AStar3DTest, PathsAreLeastCostOnRandomGraphs) {
	std::mt19937 rng(1234);
	std::uniform_real_distribution<float> coord(-10, 10);
	for (int graph_index = 0; graph_index < 20; graph_index++) {
		const int n = 40;
		AStar3D astar;
		std::vector<Vector3> pos(n);
		std::vector<real_t> weight(n);
		std::vector<bool> enabled(n);
		std::vector<std::vector<int>> out(n);
		for (int i = 0; i < n; i++) {
			pos[i] = Vector3(coord(rng), coord(rng), coord(rng));
			// At least 1, so the straight-line estimate never overstates.
			weight[i] = 1.0f + float(rng() % 4) * 0.5f;
			enabled[i] = rng() % 8 != 0;
			astar.add_point(i, pos[i], weight[i]);
			astar.set_point_disabled(i, !enabled[i]);
		}
		for (int e = 0; e < 90; e++) {
			const int a = int(rng() % n), b = int(rng() % n);
			if (a == b) {
				continue;
			}
			const bool both = rng() % 3 != 0;
			astar.connect_points(a, b, both);
		}
		for (int i = 0; i < n; i++) {
			for (int64_t j : ids(astar.get_point_connections(i))) {
				out[i].push_back(int(j));
			}
		}
		for (int query = 0; query < 15; query++) {
			const int from = int(rng() % n), to = int(rng() % n);
			const std::vector<double> dist = reference_costs(pos, weight, enabled, out, from);
			const std::vector<int64_t> path = ids(astar.get_id_path(from, to));
			SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
			if (!enabled[to] || std::isinf(dist[to])) {
				EXPECT_TRUE(path.empty());
				continue;
			}
			ASSERT_FALSE(path.empty());
			EXPECT_EQ(path.front(), from);
			EXPECT_EQ(path.back(), to);
			double cost = 0;
			for (size_t k = 1; k < path.size(); k++) {
				EXPECT_TRUE(astar.are_points_connected(path[k - 1], path[k], false));
				EXPECT_TRUE(enabled[path[k]]);
				cost += double(pos[path[k - 1]].distance_to(pos[path[k]])) * weight[path[k]];
			}
			EXPECT_NEAR(cost, dist[to], 1e-3 * (1 + dist[to]));

			// With the end disabled, a partial path leads to the reachable
			// point nearest to it.
			if (from == to) {
				continue;
			}
			astar.set_point_disabled(to);
			const std::vector<int64_t> partial = ids(astar.get_id_path(from, to, true));
			astar.set_point_disabled(to, !enabled[to]);
			std::vector<bool> without_end = enabled;
			without_end[to] = false;
			const std::vector<double> reach = reference_costs(pos, weight, without_end, out, from);
			ASSERT_FALSE(partial.empty());
			const int64_t last = partial.back();
			EXPECT_FALSE(std::isinf(reach[last]));
			for (int i = 0; i < n; i++) {
				if (!std::isinf(reach[i])) {
					// The estimate left is a difference of two sums, so allow rounding.
					EXPECT_LE(pos[last].distance_to(pos[to]), pos[i].distance_to(pos[to]) + 1e-4f) << "point " << i;
				}
			}
		}
	}
}

TEST(AStar3DTest, FilterEnabledWithoutOverrideChangesNothing) {
	AStar3D plain, filtered;
	std::mt19937 rng(99);
	for (int i = 0; i < 30; i++) {
		const Vector3 p(float(rng() % 20), float(rng() % 20), 0);
		plain.add_point(i, p);
		filtered.add_point(i, p);
	}
	for (int e = 0; e < 60; e++) {
		const int a = int(rng() % 30), b = int(rng() % 30);
		if (a != b) {
			plain.connect_points(a, b);
			filtered.connect_points(a, b);
		}
	}
	filtered.set_neighbor_filter_enabled(true);
	for (int q = 0; q < 30; q++) {
		const int a = int(rng() % 30), b = int(rng() % 30);
		EXPECT_EQ(ids(plain.get_id_path(a, b, true)), ids(filtered.get_id_path(a, b, true)));
	}
}

TEST(AStar3DTest, GraphsAreCountedEngineObjects) {
	const int before = ObjectDB::get_object_count();
	{
		Ref<AStar3D> graph = memnew(AStar3D);
		EXPECT_EQ(graph->get_class(), "AStar3D");
		EXPECT_TRUE(graph->is_class("RefCounted"));
		EXPECT_EQ(ObjectDB::get_object_count(), before + 1);
		graph->add_point(1, Vector3());
		// The planar graph holds a complete graph object of its own.
		Ref<AStar2D> planar = memnew(AStar2D);
		EXPECT_EQ(planar->get_class(), "AStar2D");
		EXPECT_FALSE(planar->is_class("AStar3D"));
		EXPECT_EQ(ObjectDB::get_object_count(), before + 3);
	}
	EXPECT_EQ(ObjectDB::get_object_count(), before);
}

// --- AStar2D --------------------------------------------------------------------

TEST(AStar2DTest, PositionsRoundTripInThePlane) {
	AStar2D astar;
	astar.add_point(5, Vector2(1.5f, -2));
	EXPECT_EQ(astar.get_point_position(5), Vector2(1.5f, -2));
	astar.set_point_position(5, Vector2(-0.1f, 7.25f));
	EXPECT_EQ(astar.get_point_position(5), Vector2(-0.1f, 7.25f));
	EXPECT_EQ(astar.get_point_capacity(), 16);
	EXPECT_EQ(astar.get_available_point_id(), 0);

	ErrorCapture capture;
	EXPECT_EQ(astar.get_point_position(9), Vector2());
	expect_report(capture, "Condition \"!point_entry\" is true. Returning: Vector3()", "Can't get point's position. Point with id: 9 doesn't exist.");
}

TEST(AStar2DTest, PathQueriesReportMissingIdsWithTheirOwnTexts) {
	struct Case {
		std::function<void(AStar2D &)> call;
		const char *error;
		const char *message;
	};
	const std::vector<Case> cases = {
	    {[](AStar2D &a) { EXPECT_TRUE(a.get_point_path(9, 1).is_empty()); }, "Condition \"!a_entry\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point with id: 9 doesn't exist."},
	    {[](AStar2D &a) { EXPECT_TRUE(a.get_point_path(1, 9).is_empty()); }, "Condition \"!b_entry\" is true. Returning: Vector<Vector2>()", "Can't get point path. Point with id: 9 doesn't exist."},
	    {[](AStar2D &a) { EXPECT_TRUE(a.get_id_path(9, 1).is_empty()); }, "Condition \"!a_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist."},
	    {[](AStar2D &a) { EXPECT_TRUE(a.get_id_path(1, 9).is_empty()); }, "Condition \"!to_entry\" is true. Returning: Vector<int64_t>()", "Can't get id path. Point with id: 9 doesn't exist."},
	    {[](AStar2D &a) { a.reserve_space(-3); }, "Condition \"p_num_nodes <= 0\" is true.", "New capacity must be greater than 0, new was: -3."},
	    {[](AStar2D &a) { a.add_point(2, Vector2(), -1); }, "Condition \"p_weight_scale < 0.0\" is true.", "Can't add a point with weight scale less than 0.0: -1.000000."},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.error);
		AStar2D astar;
		astar.add_point(1, Vector2());
		ErrorCapture capture;
		c.call(astar);
		expect_report(capture, c.error, c.message);
	}
}

TEST(AStar2DTest, BuiltInCostsReportMissingIds) {
	RecordingAStar2D astar;
	astar.add_point(1, Vector2(0, 0));
	astar.add_point(2, Vector2(3, 4));
	EXPECT_EQ(astar._estimate_cost(1, 2), 5.0f);
	EXPECT_EQ(astar._compute_cost(2, 1), 5.0f);
	ErrorCapture capture;
	EXPECT_EQ(astar._compute_cost(1, 9), 0.0f);
	expect_report(capture, "Condition \"!to_entry\" is true. Returning: 0", "Can't compute cost. Point with id: 9 doesn't exist.");
}

TEST(AStar2DTest, OwnHooksSteerTheSearch) {
	RecordingAStar2D astar;
	// 1 to 2 either over the far point 5 (two long steps) or along three
	// short steps over 3 and 4.
	astar.add_point(1, Vector2(0, 0));
	astar.add_point(2, Vector2(4, 0));
	astar.add_point(3, Vector2(1.5f, 0));
	astar.add_point(4, Vector2(3, 0));
	astar.add_point(5, Vector2(2, 5));
	astar.connect_points(1, 5);
	astar.connect_points(5, 2);
	astar.connect_points(1, 3);
	astar.connect_points(3, 4);
	astar.connect_points(4, 2);

	EXPECT_EQ(ids(astar.get_id_path(1, 2)), std::vector<int64_t>({1, 3, 4, 2}));
	EXPECT_EQ(astar.calls[0], "E1,2");
	EXPECT_EQ(astar.calls[1], "E1,2");

	// Every step costing 1 and no estimate: fewest steps win.
	astar.compute = [](int64_t, int64_t) { return 1.0f; };
	astar.estimate = [](int64_t, int64_t) { return 0.0f; };
	EXPECT_EQ(ids(astar.get_id_path(1, 2)), std::vector<int64_t>({1, 5, 2}));
	const Vector<Vector2> points = astar.get_point_path(1, 2);
	ASSERT_EQ(points.size(), 3);
	EXPECT_EQ(points[1], Vector2(2, 5));

	astar.calls.clear();
	astar.set_neighbor_filter_enabled(true);
	astar.filter = [](int64_t, int64_t p_to) { return p_to == 5; };
	EXPECT_EQ(ids(astar.get_id_path(1, 2)), std::vector<int64_t>({1, 3, 4, 2}));
	EXPECT_EQ(astar.calls[2], "F1,5");
}

TEST(AStar2DTest, NearestQueriesWorkInThePlane) {
	AStar2D astar;
	EXPECT_EQ(astar.get_closest_point(Vector2()), -1);
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector2(3, 3)), Vector2());
	astar.add_point(4, Vector2(0, 2));
	astar.add_point(2, Vector2(2, 0));
	astar.add_point(7, Vector2(2, 2));
	EXPECT_EQ(astar.get_closest_point(Vector2()), 2);
	astar.connect_points(4, 7);
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector2(1, 5)), Vector2(1, 2));
	astar.set_point_disabled(7);
	EXPECT_EQ(astar.get_closest_position_in_segment(Vector2(1, 5)), Vector2());

	astar.clear();
	EXPECT_EQ(astar.get_point_count(), 0);
	EXPECT_EQ(astar.get_available_point_id(), 0);
	EXPECT_EQ(astar.get_point_capacity(), 16);
}

TEST(AStar2DTest, HooksCannotChangeTheGraphDuringASearch) {
	RecordingAStar2D astar;
	astar.add_point(0, Vector2(0, 0));
	astar.add_point(1, Vector2(1, 0));
	astar.connect_points(0, 1);
	AStar2D *self = &astar;
	astar.estimate = [&](int64_t, int64_t) {
		self->remove_point(1);
		EXPECT_TRUE(self->get_id_path(0, 1).is_empty());
		return 0.0f;
	};
	ErrorCapture capture;
	EXPECT_EQ(ids(astar.get_id_path(0, 1)), std::vector<int64_t>({0, 1}));
	EXPECT_EQ(astar.get_point_count(), 2);
	ASSERT_GE(capture.count(), 2u);
	EXPECT_EQ(capture.reports[1].error, "Condition \"graph.searching\" is true. Returning: Vector<int64_t>()");
}

} // namespace test_a_star
