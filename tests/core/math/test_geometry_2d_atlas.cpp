#include "core/math/geometry_2d.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <random>

namespace test_geometry_2d_atlas {

Vector<Size2i> sizes(std::initializer_list<Size2i> p_sizes) {
	Vector<Size2i> out;
	for (const Size2i &s : p_sizes) {
		out.push_back(s);
	}
	return out;
}

struct Packed {
	Vector<Point2i> points;
	Size2i size;
};

Packed pack(const Vector<Size2i> &p_rects) {
	Packed packed;
	Geometry2D::make_atlas(p_rects, packed.points, packed.size);
	return packed;
}

TEST(Geometry2DAtlasTest, KnownLayouts) {
	Packed one = pack(sizes({ Size2i(10, 10) }));
	ASSERT_EQ(one.points.size(), 1);
	EXPECT_EQ(one.points[0], Point2i(0, 0));
	EXPECT_EQ(one.size, Size2i(10, 10));

	// Width 8 wins; the second square does not advance, so the third stacks on it.
	Packed four = pack(sizes({ Size2i(4, 4), Size2i(4, 4), Size2i(4, 4), Size2i(4, 4) }));
	ASSERT_EQ(four.points.size(), 4);
	EXPECT_EQ(four.points[0], Point2i(0, 0));
	EXPECT_EQ(four.points[1], Point2i(4, 0));
	EXPECT_EQ(four.points[2], Point2i(4, 4));
	EXPECT_EQ(four.points[3], Point2i(0, 4));
	EXPECT_EQ(four.size, Size2i(8, 8));

	Packed mixed = pack(sizes({ Size2i(100, 20), Size2i(60, 60), Size2i(30, 10) }));
	ASSERT_EQ(mixed.points.size(), 3);
	EXPECT_EQ(mixed.points[0], Point2i(0, 0));
	EXPECT_EQ(mixed.points[1], Point2i(0, 20));
	EXPECT_EQ(mixed.points[2], Point2i(60, 20));
	EXPECT_EQ(mixed.size, Size2i(100, 80));

	Packed widest = pack(sizes({ Size2i(4096, 3), Size2i(5, 5) }));
	EXPECT_EQ(widest.size.x, 4096);
}

TEST(Geometry2DAtlasTest, RefusalsLeaveTheOutputs) {
	struct Case {
		Vector<Size2i> rects;
		const char *error;
	};
	const Case cases[] = {
		{ Vector<Size2i>(), "Condition \"p_rects.is_empty()\" is true." },
		{ sizes({ Size2i(3, 3), Size2i(0, 4) }), "Condition \"p_rects[i].width <= 0\" is true." },
		{ sizes({ Size2i(3, 3), Size2i(4, -1), Size2i(-1, 2) }), "Condition \"p_rects[i].height <= 0\" is true." },
		{ sizes({ Size2i(4097, 1) }), "Condition \"widest > (1 << ATLAS_MAX_WIDTH_EXPONENT)\" is true." },
		{ sizes({ Size2i(1, 2000000000), Size2i(1, 2000000000) }), "Condition \"total_height > ATLAS_MAX_HEIGHT\" is true." },
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Vector<Point2i> points;
		points.push_back(Point2i(7, 7));
		Size2i size(9, 9);
		Geometry2D::make_atlas(c.rects, points, size);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, c.error);
		EXPECT_EQ(points.size(), 1);
		EXPECT_EQ(size, Size2i(9, 9));
	}
}

TEST(Geometry2DAtlasTest, RandomSetsNeverOverlap) {
	std::mt19937 rng(21);
	std::uniform_int_distribution<int32_t> side(1, 40);
	for (int round = 0; round < 20; round++) {
		Vector<Size2i> rects;
		for (int i = 0; i < 5 + round * 3; i++) {
			rects.push_back(Size2i(side(rng), side(rng)));
		}
		Packed packed = pack(rects);
		ASSERT_EQ(packed.points.size(), rects.size());
		for (int64_t i = 0; i < rects.size(); i++) {
			const Point2i &a = packed.points[i];
			EXPECT_LE(a.x + rects[i].x, packed.size.x);
			EXPECT_LE(a.y + rects[i].y, packed.size.y);
			for (int64_t j = 0; j < i; j++) {
				const Point2i &b = packed.points[j];
				const bool apart = a.x + rects[i].x <= b.x || b.x + rects[j].x <= a.x || a.y + rects[i].y <= b.y || b.y + rects[j].y <= a.y;
				EXPECT_TRUE(apart) << i << " overlaps " << j;
			}
		}
	}
}

} // namespace test_geometry_2d_atlas
