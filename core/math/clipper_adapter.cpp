#include "core/math/clipper_adapter.h"

#include <clipper.hpp>

#include <cmath>

namespace {

// Largest magnitude accepted on the lattice: 2^61 leaves the library room for
// its own intermediate sums.
constexpr double CLIPPER_MAX_COORD = 2305843009213693952.0;
// The library's own hard limit; offsetting must stay below it.
constexpr double CLIPPER_HARD_LIMIT = 4611686018427387903.0;

// False (and r_path untouched) when a coordinate leaves the lattice.
bool clipper_scale_path(const Vector<Point2> &p_path, double p_scale, ClipperLib::Path &r_path, double *r_max_magnitude = nullptr) {
	ClipperLib::Path path;
	path.reserve(size_t(p_path.size()));
	double max_magnitude = 0.0;
	for (const Point2 &p : p_path) {
		const double x = double(p.x) * p_scale;
		const double y = double(p.y) * p_scale;
		// Written so NaN fails too.
		if (!(std::fabs(x) <= CLIPPER_MAX_COORD && std::fabs(y) <= CLIPPER_MAX_COORD)) {
			return false;
		}
		max_magnitude = MAX(max_magnitude, MAX(std::fabs(x), std::fabs(y)));
		path.emplace_back(ClipperLib::cInt(std::llround(x)), ClipperLib::cInt(std::llround(y)));
	}
	r_path = std::move(path);
	if (r_max_magnitude) {
		*r_max_magnitude = max_magnitude;
	}
	return true;
}

Vector<Point2> clipper_unscale_path(const ClipperLib::Path &p_path, double p_inv_scale) {
	Vector<Point2> out;
	out.resize(int64_t(p_path.size()));
	Point2 *w = out.ptrw();
	for (size_t i = 0; i < p_path.size(); i++) {
		w[i] = Point2(real_t(double(p_path[i].X) * p_inv_scale), real_t(double(p_path[i].Y) * p_inv_scale));
	}
	return out;
}

Vector<Vector<Point2>> clipper_unscale_paths(const ClipperLib::Paths &p_paths, double p_scale) {
	Vector<Vector<Point2>> out;
	const double inv_scale = 1.0 / p_scale;
	for (const ClipperLib::Path &path : p_paths) {
		out.push_back(clipper_unscale_path(path, inv_scale));
	}
	return out;
}

ClipperLib::PolyFillType clipper_fill(ClipperAdapter::FillRule p_rule) {
	return p_rule == ClipperAdapter::FILL_NON_ZERO ? ClipperLib::pftNonZero : ClipperLib::pftEvenOdd;
}

} // namespace

Vector<Vector<Point2>> ClipperAdapter::boolean_operation(ClipType p_clip_type, FillRule p_fill_rule, const Vector<Point2> &p_subject, bool p_subject_open, const Vector<Point2> &p_clip, double p_scale, bool p_preserve_collinear) {
	ClipperLib::ClipType type;
	switch (p_clip_type) {
		case CLIP_DIFFERENCE:
			type = ClipperLib::ctDifference;
			break;
		case CLIP_INTERSECTION:
			type = ClipperLib::ctIntersection;
			break;
		case CLIP_XOR:
			type = ClipperLib::ctXor;
			break;
		default:
			type = ClipperLib::ctUnion;
			break;
	}

	ClipperLib::Clipper clipper;
	clipper.PreserveCollinear(p_preserve_collinear);

	// Each path is its own call: a refused one leaves the other in place.
	ClipperLib::Path subject;
	if (clipper_scale_path(p_subject, p_scale, subject)) {
		clipper.AddPath(subject, ClipperLib::ptSubject, !p_subject_open);
	}
	ClipperLib::Path clip;
	if (clipper_scale_path(p_clip, p_scale, clip)) {
		clipper.AddPath(clip, ClipperLib::ptClip, true);
	}

	ClipperLib::Paths solution;
	const ClipperLib::PolyFillType fill = clipper_fill(p_fill_rule);
	if (p_subject_open) {
		// Open pieces only come out of a tree; its closed rings are dropped.
		ClipperLib::PolyTree tree;
		clipper.Execute(type, tree, fill, fill);
		ClipperLib::OpenPathsFromPolyTree(tree, solution);
	} else {
		clipper.Execute(type, solution, fill, fill);
	}
	return clipper_unscale_paths(solution, p_scale);
}

void ClipperAdapter::union_and_clean(const Vector<Vector<Point2>> &p_polygons, FillRule p_fill_rule, double p_scale, bool p_preserve_collinear, double p_clean_distance, Vector<Vector<Point2>> &r_paths, Vector<double> &r_areas) {
	r_paths.clear();
	r_areas.clear();

	ClipperLib::Paths subjects;
	for (const Vector<Point2> &polygon : p_polygons) {
		ClipperLib::Path path;
		if (!clipper_scale_path(polygon, p_scale, path)) {
			return; // One call for all paths: one bad coordinate refuses them all.
		}
		subjects.push_back(std::move(path));
	}

	ClipperLib::Clipper clipper;
	clipper.PreserveCollinear(p_preserve_collinear);
	clipper.AddPaths(subjects, ClipperLib::ptSubject, true);
	ClipperLib::Paths solution;
	const ClipperLib::PolyFillType fill = clipper_fill(p_fill_rule);
	clipper.Execute(ClipperLib::ctUnion, solution, fill, fill);

	const double inv_scale = 1.0 / p_scale;
	const double inv_scale_sq = inv_scale * inv_scale;
	for (ClipperLib::Path &path : solution) {
		if (path.size() >= 4) {
			ClipperLib::CleanPolygon(path, p_clean_distance * p_scale);
		}
		r_areas.push_back(path.size() < 3 ? 0.0 : ClipperLib::Area(path) * inv_scale_sq);
		r_paths.push_back(clipper_unscale_path(path, inv_scale));
	}
}

Vector<Vector<Point2>> ClipperAdapter::inflate(const Vector<Point2> &p_path, double p_delta, JoinType p_join_type, EndType p_end_type, double p_miter_limit, double p_scale, double p_arc_tolerance) {
	if (p_delta == 0.0) {
		Vector<Vector<Point2>> same;
		same.push_back(p_path);
		return same;
	}

	ClipperLib::JoinType join;
	switch (p_join_type) {
		case JOIN_ROUND:
			join = ClipperLib::jtRound;
			break;
		case JOIN_MITER:
			join = ClipperLib::jtMiter;
			break;
		default:
			join = ClipperLib::jtSquare;
			break;
	}
	ClipperLib::EndType end;
	switch (p_end_type) {
		case END_JOINED:
			end = ClipperLib::etClosedLine;
			break;
		case END_BUTT:
			end = ClipperLib::etOpenButt;
			break;
		case END_SQUARE:
			end = ClipperLib::etOpenSquare;
			break;
		case END_ROUND:
			end = ClipperLib::etOpenRound;
			break;
		default:
			end = ClipperLib::etClosedPolygon;
			break;
	}

	ClipperLib::Path path;
	double max_magnitude = 0.0;
	if (!clipper_scale_path(p_path, p_scale, path, &max_magnitude)) {
		return Vector<Vector<Point2>>();
	}
	const double delta = p_delta * p_scale;
	// Offset points lie within a few deltas of the input (miters reach
	// miter_limit deltas); past the library's limit it would throw.
	if (!(max_magnitude + std::fabs(delta) * (MAX(p_miter_limit, 1.0) + 2.0) < CLIPPER_HARD_LIMIT)) {
		return Vector<Vector<Point2>>();
	}

	ClipperLib::ClipperOffset offset(p_miter_limit, p_arc_tolerance * p_scale);
	offset.AddPath(path, join, end);
	ClipperLib::Paths solution;
	offset.Execute(solution, delta);
	return clipper_unscale_paths(solution, p_scale);
}
