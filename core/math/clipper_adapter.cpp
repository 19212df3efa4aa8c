#include "core/math/clipper_adapter.h"

#include <clipper2/clipper.h>

#include <cmath>

namespace {

// Largest scaled magnitude accepted: 2^61 leaves the library room for its
// own intermediate sums.
constexpr double CLIPPER_MAX_COORD = 2305843009213693952.0;
// The library's own hard limit; offsetting must stay below it.
constexpr double CLIPPER_HARD_LIMIT = 4611686018427387903.0;

// The clipper's lattice scale for a precision: the power of two just above
// 10^precision, as the library computes it.
double clipper_boolean_scale(int p_precision) {
	return std::ldexp(1.0, std::ilogb(std::pow(10.0, p_precision)) + 1);
}

// False (and r_path untouched) when a scaled coordinate leaves the lattice.
bool clipper_widen_path(const Vector<Point2> &p_path, double p_scale, Clipper2Lib::PathD &r_path, double *r_max_magnitude = nullptr) {
	Clipper2Lib::PathD path;
	path.reserve(size_t(p_path.size()));
	double max_magnitude = 0.0;
	for (const Point2 &p : p_path) {
		const double x = double(p.x);
		const double y = double(p.y);
		const double scaled_x = std::fabs(x) * p_scale;
		const double scaled_y = std::fabs(y) * p_scale;
		// Written so NaN fails too.
		if (!(scaled_x <= CLIPPER_MAX_COORD && scaled_y <= CLIPPER_MAX_COORD)) {
			return false;
		}
		max_magnitude = MAX(max_magnitude, MAX(scaled_x, scaled_y));
		path.emplace_back(x, y);
	}
	r_path = std::move(path);
	if (r_max_magnitude) {
		*r_max_magnitude = max_magnitude;
	}
	return true;
}

Vector<Point2> clipper_narrow_path(const Clipper2Lib::PathD &p_path) {
	Vector<Point2> out;
	out.resize(int64_t(p_path.size()));
	Point2 *w = out.ptrw();
	for (size_t i = 0; i < p_path.size(); i++) {
		w[i] = Point2(real_t(p_path[i].x), real_t(p_path[i].y));
	}
	return out;
}

Vector<Vector<Point2>> clipper_narrow_paths(const Clipper2Lib::PathsD &p_paths) {
	Vector<Vector<Point2>> out;
	for (const Clipper2Lib::PathD &path : p_paths) {
		out.push_back(clipper_narrow_path(path));
	}
	return out;
}

Clipper2Lib::FillRule clipper_fill(ClipperAdapter::FillRule p_rule) {
	return p_rule == ClipperAdapter::FILL_NON_ZERO ? Clipper2Lib::FillRule::NonZero : Clipper2Lib::FillRule::EvenOdd;
}

} // namespace

Vector<Vector<Point2>> ClipperAdapter::boolean_operation(ClipType p_clip_type, FillRule p_fill_rule, const Vector<Point2> &p_subject, bool p_subject_open, const Vector<Point2> &p_clip, int p_precision, bool p_preserve_collinear) {
	Clipper2Lib::ClipType type;
	switch (p_clip_type) {
		case CLIP_DIFFERENCE:
			type = Clipper2Lib::ClipType::Difference;
			break;
		case CLIP_INTERSECTION:
			type = Clipper2Lib::ClipType::Intersection;
			break;
		case CLIP_XOR:
			type = Clipper2Lib::ClipType::Xor;
			break;
		default:
			type = Clipper2Lib::ClipType::Union;
			break;
	}

	Clipper2Lib::ClipperD clipper(p_precision);
	clipper.PreserveCollinear(p_preserve_collinear);
	const double scale = clipper_boolean_scale(p_precision);

	// Each path is its own call: a refused one leaves the other in place.
	Clipper2Lib::PathsD subject(1);
	if (clipper_widen_path(p_subject, scale, subject[0])) {
		if (p_subject_open) {
			clipper.AddOpenSubject(subject);
		} else {
			clipper.AddSubject(subject);
		}
	}
	Clipper2Lib::PathsD clip(1);
	if (clipper_widen_path(p_clip, scale, clip[0])) {
		clipper.AddClip(clip);
	}

	Clipper2Lib::PathsD closed;
	Clipper2Lib::PathsD open;
	const Clipper2Lib::FillRule fill = clipper_fill(p_fill_rule);
	if (p_subject_open) {
		// The tree takes the closed rings, which a polyline query drops.
		Clipper2Lib::PolyTreeD tree;
		clipper.Execute(type, fill, tree, open);
		return clipper_narrow_paths(open);
	}
	clipper.Execute(type, fill, closed, open);
	return clipper_narrow_paths(closed);
}

void ClipperAdapter::union_and_clean(const Vector<Vector<Point2>> &p_polygons, FillRule p_fill_rule, int p_precision, bool p_preserve_collinear, double p_clean_distance, Vector<Vector<Point2>> &r_paths, Vector<double> &r_areas) {
	r_paths.clear();
	r_areas.clear();

	const double scale = clipper_boolean_scale(p_precision);
	Clipper2Lib::PathsD subjects(size_t(p_polygons.size()));
	for (int64_t i = 0; i < p_polygons.size(); i++) {
		if (!clipper_widen_path(p_polygons[i], scale, subjects[size_t(i)])) {
			return; // One call for all paths: one bad coordinate refuses them all.
		}
	}

	Clipper2Lib::ClipperD clipper(p_precision);
	clipper.PreserveCollinear(p_preserve_collinear);
	clipper.AddSubject(subjects);
	Clipper2Lib::PathsD solution;
	clipper.Execute(Clipper2Lib::ClipType::Union, clipper_fill(p_fill_rule), solution);

	for (const Clipper2Lib::PathD &path : Clipper2Lib::SimplifyPaths(solution, p_clean_distance, true)) {
		r_areas.push_back(path.size() < 3 ? 0.0 : Clipper2Lib::Area(path));
		r_paths.push_back(clipper_narrow_path(path));
	}
}

Vector<Vector<Point2>> ClipperAdapter::inflate(const Vector<Point2> &p_path, double p_delta, JoinType p_join_type, EndType p_end_type, double p_miter_limit, int p_precision, double p_arc_tolerance) {
	if (p_delta == 0.0) {
		Vector<Vector<Point2>> same;
		same.push_back(p_path);
		return same;
	}

	Clipper2Lib::JoinType join;
	switch (p_join_type) {
		case JOIN_ROUND:
			join = Clipper2Lib::JoinType::Round;
			break;
		case JOIN_MITER:
			join = Clipper2Lib::JoinType::Miter;
			break;
		default:
			join = Clipper2Lib::JoinType::Square;
			break;
	}
	Clipper2Lib::EndType end;
	switch (p_end_type) {
		case END_JOINED:
			end = Clipper2Lib::EndType::Joined;
			break;
		case END_BUTT:
			end = Clipper2Lib::EndType::Butt;
			break;
		case END_SQUARE:
			end = Clipper2Lib::EndType::Square;
			break;
		case END_ROUND:
			end = Clipper2Lib::EndType::Round;
			break;
		default:
			end = Clipper2Lib::EndType::Polygon;
			break;
	}

	// The offsetter scales by exactly 10^precision.
	const double scale = std::pow(10.0, p_precision);
	Clipper2Lib::PathsD paths(1);
	double max_magnitude = 0.0;
	if (!clipper_widen_path(p_path, scale, paths[0], &max_magnitude)) {
		return Vector<Vector<Point2>>();
	}
	// Offset points lie within a few deltas of the input (miters reach
	// miter_limit deltas); past the library's limit they would overflow.
	if (!(max_magnitude + std::fabs(p_delta * scale) * (MAX(p_miter_limit, 1.0) + 2.0) < CLIPPER_HARD_LIMIT)) {
		return Vector<Vector<Point2>>();
	}
	return clipper_narrow_paths(Clipper2Lib::InflatePaths(paths, p_delta, join, end, p_miter_limit, p_precision, p_arc_tolerance));
}
