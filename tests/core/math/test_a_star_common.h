#pragma once

// Helpers shared by the path finder tests.

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <queue>
#include <string>
#include <vector>

namespace test_a_star_common {

// Exactly one error report, with these texts, raised from p_source.
inline void expect_one_report(const ErrorCapture &p_capture, const std::string &p_error, const std::string &p_message, const char *p_source) {
	ASSERT_EQ(p_capture.count(), 1u) << "expected one report: " << p_error;
	EXPECT_EQ(p_capture.reports[0].error, p_error);
	EXPECT_EQ(p_capture.reports[0].message, p_message);
	EXPECT_NE(p_capture.reports[0].file.find(p_source), std::string::npos);
	EXPECT_EQ(p_capture.reports[0].type, ERR_HANDLER_ERROR);
}

// Dijkstra's least cost from p_from to each of p_count nodes; p_edges(u,
// visit) calls visit(v, cost) for every step out of u. Unreached: infinity.
template <typename TEdges>
std::vector<double> least_costs(int p_count, int p_from, TEdges p_edges) {
	std::vector<double> dist(size_t(p_count), std::numeric_limits<double>::infinity());
	typedef std::pair<double, int> Item;
	std::priority_queue<Item, std::vector<Item>, std::greater<Item>> queue;
	dist[p_from] = 0;
	queue.push({0, p_from});
	while (!queue.empty()) {
		const auto [d, u] = queue.top();
		queue.pop();
		if (d > dist[u]) {
			continue;
		}
		p_edges(u, [&](int p_v, double p_cost) {
			if (d + p_cost < dist[p_v]) {
				dist[p_v] = d + p_cost;
				queue.push({dist[p_v], p_v});
			}
		});
	}
	return dist;
}

} // namespace test_a_star_common
