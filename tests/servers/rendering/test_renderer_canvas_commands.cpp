#include "tests/servers/rendering/test_renderer_canvas_fixture.h"

#include <cmath>

namespace test_renderer_canvas_commands {

using Base = RendererCanvasRender::Item;

class CanvasCommandTest : public CanvasCullTest {
protected:
	RID item;
	void SetUp() override {
		CanvasCullTest::SetUp();
		item = cull->canvas_item_create();
	}
	void TearDown() override {
		cull->free(item);
		CanvasCullTest::TearDown();
	}
	std::vector<const Base::Command *> commands() {
		std::vector<const Base::Command *> out;
		for (const Base::Command *c = item_of(item)->commands; c; c = c->next) {
			out.push_back(c);
		}
		return out;
	}
	template <typename T>
	const T *command(size_t p_index) {
		std::vector<const Base::Command *> all = commands();
		EXPECT_LT(p_index, all.size());
		return p_index < all.size() ? static_cast<const T *>(all[p_index]) : nullptr;
	}
};

TEST_F(CanvasCommandTest, TextureRectanglesFlipAndTranspose) {
	struct Case {
		const char *name;
		Rect2 rect;
		Rect2 source; // zero: a plain texture rectangle
		bool tile;
		bool transpose;
		Rect2 stored_rect;
		Rect2 stored_source;
		uint16_t flags;
	};
	const Case cases[] = {
	    {"negative width", Rect2(0, 0, -10, 20), Rect2(), false, false, Rect2(0, 0, 10, 20), Rect2(), Base::RECT_FLIP_H},
	    {"tiled, both negative", Rect2(0, 0, -10, -20), Rect2(), true, false, Rect2(0, 0, 10, 20), Rect2(0, 0, 10, 20), Base::RECT_TILE | Base::RECT_REGION | Base::RECT_FLIP_H | Base::RECT_FLIP_V},
	    {"transposed", Rect2(0, 0, 10, 20), Rect2(), false, true, Rect2(0, 0, 20, 10), Rect2(), Base::RECT_TRANSPOSE},
	    {"region flips cancel", Rect2(0, 0, -10, 20), Rect2(0, 0, -4, 4), false, false, Rect2(0, 0, 10, 20), Rect2(0, 0, 4, 4), Base::RECT_REGION | Base::RECT_CLIP_UV},
	    {"region source flip", Rect2(0, 0, 10, 20), Rect2(0, 0, 4, -4), false, false, Rect2(0, 0, 10, 20), Rect2(0, 0, 4, 4), Base::RECT_REGION | Base::RECT_FLIP_V | Base::RECT_CLIP_UV},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		cull->canvas_item_clear(item);
		if (c.source == Rect2()) {
			cull->canvas_item_add_texture_rect(item, c.rect, RID(), c.tile, Color(1, 1, 1, 1), c.transpose);
		} else {
			cull->canvas_item_add_texture_rect_region(item, c.rect, RID(), c.source, Color(1, 1, 1, 1), c.transpose, true);
		}
		const Base::CommandRect *rect = command<Base::CommandRect>(0);
		ASSERT_NE(rect, nullptr);
		EXPECT_EQ(rect->rect, c.stored_rect);
		EXPECT_EQ(rect->source, c.stored_source);
		EXPECT_EQ(rect->flags, c.flags);
	}
}

TEST_F(CanvasCommandTest, MsdfOutlineIsScaledToAQuarter) {
	cull->canvas_item_add_msdf_texture_rect_region(item, Rect2(0, 0, 1, 1), RID(), Rect2(0, 0, 1, 1), Color(1, 1, 1, 1), 8, 3.0f, 2.0f);
	const Base::CommandRect *rect = command<Base::CommandRect>(0);
	EXPECT_FLOAT_EQ(rect->outline, 1.0f);
	EXPECT_FLOAT_EQ(rect->px_range, 3.0f);
	EXPECT_EQ(rect->flags, Base::RECT_REGION | Base::RECT_MSDF);
}

TEST_F(CanvasCommandTest, PrimitivesFillMissingColours) {
	Vector<Point2> points = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)};
	cull->canvas_item_add_primitive(item, points, {Color(1, 0, 0, 1)}, {}, RID());
	cull->canvas_item_add_primitive(item, points, {Color(1, 0, 0, 1), Color(0, 1, 0, 1)}, {}, RID());
	cull->canvas_item_add_primitive(item, points, {}, {}, RID());
	const Base::CommandPrimitive *one = command<Base::CommandPrimitive>(0);
	const Base::CommandPrimitive *two = command<Base::CommandPrimitive>(1);
	const Base::CommandPrimitive *none = command<Base::CommandPrimitive>(2);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(one->colors[i], Color(1, 0, 0, 1));
		EXPECT_EQ(none->colors[i], Color(1, 1, 1, 1));
	}
	EXPECT_EQ(two->colors[1], Color(0, 1, 0, 1));
	EXPECT_EQ(two->colors[2], Color(1, 0, 0, 1));

	ErrorCapture capture;
	cull->canvas_item_add_primitive(RID(), Vector<Point2>(), {}, {}, RID());
	cull->canvas_item_add_primitive(item, {Vector2(), Vector2(), Vector2(), Vector2(), Vector2()}, {}, {}, RID());
	cull->canvas_item_add_primitive(RID(), points, {}, {}, RID());
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"pc == 0 || pc > 4\" is true.", "Condition \"pc == 0 || pc > 4\" is true.", "Parameter \"canvas_item\" is null."}));
	EXPECT_EQ(commands().size(), 3u);
}

TEST_F(CanvasCommandTest, TriangleArraysAreChecked) {
	const Vector<Point2> points = {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1)};
	struct Case {
		Vector<Point2> points;
		Vector<Color> colors;
		Vector<Point2> uvs;
		Vector<int> bones;
		Vector<float> weights;
		const char *error;
	};
	const Case cases[] = {
	    {{}, {}, {}, {}, {}, "Condition \"vertex_count == 0\" is true."},
	    {points, {Color(), Color()}, {}, {}, {}, "Condition \"!p_colors.is_empty() && p_colors.size() != vertex_count && p_colors.size() != 1\" is true."},
	    {points, {}, {Vector2()}, {}, {}, "Condition \"!p_uvs.is_empty() && p_uvs.size() != vertex_count\" is true."},
	    {points, {}, {}, {1, 2, 3}, {}, "Condition \"!p_bones.is_empty() && p_bones.size() != vertex_count * 4\" is true."},
	    {points, {}, {}, {}, {1.0f}, "Condition \"!p_weights.is_empty() && p_weights.size() != vertex_count * 4\" is true."},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		cull->canvas_item_add_triangle_array(item, {0, 1, 2}, c.points, c.colors, c.uvs, c.bones, c.weights);
		EXPECT_EQ(capture.errors(), std::vector<std::string>{c.error});
	}
	EXPECT_TRUE(commands().empty());

	// Two triangles asked of five indices: reported, and an empty polygon stays.
	ErrorCapture capture;
	cull->canvas_item_add_triangle_array(item, {0, 1, 2, 0, 1}, points, {}, {}, {}, {}, RID(), 2);
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"count > p_indices.size()\" is true."});
	const Base::CommandPolygon *polygon = command<Base::CommandPolygon>(0);
	EXPECT_EQ(polygon->polygon.polygon_id, 0u);
	EXPECT_EQ(polygon->primitive, RenderingServer::PRIMITIVE_TRIANGLES);
	EXPECT_TRUE(render.polygons.empty());
}

TEST_F(CanvasCommandTest, PolygonsAreTriangulatedOrRefused) {
	cull->canvas_item_add_polygon(item, {Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 10)}, {Color(1, 1, 1, 1)});
	ASSERT_EQ(render.polygons.size(), 1u);
	EXPECT_EQ(render.polygons[0].indices.size(), 6u);
	EXPECT_EQ(command<Base::CommandPolygon>(0)->polygon.rect_cache, Rect2(0, 0, 10, 10));
	EXPECT_EQ(item_of(item)->get_rect(), Rect2(0, 0, 10, 10));

	ErrorCapture capture;
	cull->canvas_item_add_polygon(item, {Vector2(0, 0), Vector2(1, 1)}, {});
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"indices.is_empty()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Invalid polygon data, triangulation failed.");
	EXPECT_EQ(commands().size(), 1u);
}

TEST_F(CanvasCommandTest, CommandsAfterTheFirstFillReusedBlocks) {
	Base *base = item_of(item);
	cull->canvas_item_add_clip_ignore(item, true);
	EXPECT_TRUE(base->blocks.is_empty()); // the first command lives on its own
	const int per_block = int(Base::COMMAND_BLOCK_SIZE / sizeof(Base::CommandTransform));
	for (int i = 0; i < per_block + 1; i++) {
		cull->canvas_item_add_set_transform(item, Transform2D(0, Vector2(float(i), 0)));
	}
	ASSERT_EQ(base->blocks.size(), 2u);
	EXPECT_EQ(base->current_block, 1u);
	// The second block starts with the one command that did not fit.
	EXPECT_EQ(reinterpret_cast<uint8_t *>(base->last_command), base->blocks[1].memory);
	EXPECT_EQ(commands().size(), size_t(per_block + 2));

	uint8_t *first_block = base->blocks[0].memory;
	cull->canvas_item_clear(item);
	EXPECT_EQ(base->commands, nullptr);
	EXPECT_EQ(base->blocks.size(), 2u);
	EXPECT_EQ(base->blocks[0].usage, 0u);
	EXPECT_EQ(base->blocks[1].usage, 0u);
	EXPECT_TRUE(base->rect_dirty);
	cull->canvas_item_add_set_transform(item, Transform2D());
	cull->canvas_item_add_set_transform(item, Transform2D());
	EXPECT_EQ(reinterpret_cast<uint8_t *>(base->last_command), first_block);
}

TEST_F(CanvasCommandTest, ClearingFreesEachPolygonOnce) {
	cull->canvas_item_add_rect(item, Rect2(0, 0, 1, 1), Color());
	cull->canvas_item_add_triangle_array(item, {0, 1, 2}, {Vector2(), Vector2(1, 0), Vector2(0, 1)}, {});
	ASSERT_EQ(render.polygons.size(), 1u);
	const uint64_t id = command<Base::CommandPolygon>(1)->polygon.polygon_id;
	cull->canvas_item_clear(item);
	cull->canvas_item_clear(item);
	EXPECT_EQ(render.freed_polygons, std::vector<uint64_t>{id});
}

TEST_F(CanvasCommandTest, SimpleCommandsStoreTheirArguments) {
	cull->canvas_item_add_nine_patch(item, Rect2(1, 2, 3, 4), Rect2(5, 6, 7, 8), RID(), Vector2(1, 2), Vector2(3, 4), RenderingServer::NINE_PATCH_TILE, RenderingServer::NINE_PATCH_TILE_FIT, false, Color(1, 0, 0, 1));
	cull->canvas_item_add_animation_slice(item, 4.0, 1.0, 2.0, 0.5);
	cull->canvas_item_add_multimesh(item, RID::from_uint64(3));
	const Base::CommandNinePatch *style = command<Base::CommandNinePatch>(0);
	EXPECT_EQ(style->margin[0], 1.0f);
	EXPECT_EQ(style->margin[3], 4.0f);
	EXPECT_EQ(style->axis_y, RenderingServer::NINE_PATCH_TILE_FIT);
	EXPECT_FALSE(style->draw_center);
	EXPECT_EQ(command<Base::CommandAnimationSlice>(1)->offset, 0.5);
	EXPECT_EQ(command<Base::CommandMultiMesh>(2)->multimesh, RID::from_uint64(3));

	ErrorCapture capture;
	cull->canvas_item_add_mesh(item, RID());
	EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"!p_mesh.is_valid()\" is true."});
}

// --- Stroke geometry -------------------------------------------------------------------

TEST_F(CanvasCommandTest, ALineIsAQuadAcrossItsWidth) {
	cull->canvas_item_add_line(item, Vector2(0, 0), Vector2(10, 0), Color(1, 1, 1, 1), 2.0f);
	const Base::CommandPrimitive *line = command<Base::CommandPrimitive>(0);
	ASSERT_EQ(line->point_count, 4u);
	const Vector2 expected[4] = {Vector2(0, 1), Vector2(0, -1), Vector2(10, -1), Vector2(10, 1)};
	for (int i = 0; i < 4; i++) {
		EXPECT_TRUE(line->points[i].is_equal_approx(expected[i])) << i;
	}

	cull->canvas_item_clear(item);
	cull->canvas_item_add_line(item, Vector2(3, 3), Vector2(3, 3), Color(1, 1, 1, 1), 2.0f);
	const Base::CommandPrimitive *zero = command<Base::CommandPrimitive>(0);
	for (int i = 0; i < 4; i++) {
		EXPECT_EQ(zero->points[i], Vector2(3, 3));
	}
}

TEST_F(CanvasCommandTest, LineFringesFollowTheWidth) {
	struct Case {
		float width;
		float fringe;
	};
	for (const Case &c : {Case{0.5f, 0.625f}, Case{4.0f, 1.25f}, Case{-1.0f, 1.25f}}) {
		SCOPED_TRACE(c.width);
		cull->canvas_item_clear(item);
		cull->canvas_item_add_line(item, Vector2(0, 0), Vector2(10, 0), Color(1, 1, 1, 1), c.width, true);
		ASSERT_EQ(commands().size(), 9u);
		// The left border's outer edge lies one fringe beyond the line's edge.
		const Base::CommandPrimitive *line = command<Base::CommandPrimitive>(0);
		const Base::CommandPrimitive *left = command<Base::CommandPrimitive>(1);
		EXPECT_NEAR(left->points[1].distance_to(left->points[0]), c.fringe, 1e-5);
		EXPECT_EQ(left->points[0], line->points[0]);
		EXPECT_EQ(left->colors[0].a, 1.0f);
		EXPECT_EQ(left->colors[1].a, 0.0f);
	}
}

TEST_F(CanvasCommandTest, AnAntialiasedThinRectangleHasHalfPixelFringes) {
	cull->canvas_item_add_rect(item, Rect2(0, 0, 10, 0.4f), Color(1, 1, 1, 1), true);
	ASSERT_EQ(commands().size(), 9u);
	const Base::CommandPrimitive *above = command<Base::CommandPrimitive>(1);
	EXPECT_NEAR(above->points[1].y, -0.5f, 1e-6);
	const Base::CommandPrimitive *corner = command<Base::CommandPrimitive>(8);
	EXPECT_NEAR(corner->points[2].x, 10.5f, 1e-5);
	EXPECT_NEAR(corner->points[2].y, 0.9f, 1e-5);
}

TEST_F(CanvasCommandTest, PolylinesJoinAndCap) {
	// A closed polyline has no caps.
	cull->canvas_item_add_polyline(item, {Vector2(0, 0), Vector2(10, 0), Vector2(10, 10), Vector2(0, 0)}, {Color(1, 1, 1, 1)}, 2.0f, true);
	ASSERT_EQ(render.polygons.size(), 3u);
	for (const RecordingCanvasRender::PolygonRequest &p : render.polygons) {
		EXPECT_EQ(p.points.size(), 8u);
	}
	render.polygons.clear();
	cull->canvas_item_clear(item);

	// A right-angle corner of width 2: the joint lies sqrt(2) from the corner.
	cull->canvas_item_add_polyline(item, {Vector2(0, 0), Vector2(10, 0), Vector2(10, 10)}, {}, 2.0f);
	ASSERT_EQ(render.polygons.size(), 1u);
	const std::vector<Vector2> &strip = render.polygons[0].points;
	ASSERT_EQ(strip.size(), 6u);
	EXPECT_NEAR(strip[2].distance_to(Vector2(10, 0)), std::sqrt(2.0f), 1e-5);
	EXPECT_NEAR(strip[3].distance_to(Vector2(10, 0)), std::sqrt(2.0f), 1e-5);
	EXPECT_EQ(render.polygons[0].colors[0], Color(1, 1, 1, 1));
	render.polygons.clear();
	cull->canvas_item_clear(item);

	// Open and antialiased: caps make 2n + 4 and 2n + 5 points.
	cull->canvas_item_add_polyline(item, {Vector2(0, 0), Vector2(10, 0), Vector2(20, 0)}, {}, 2.0f, true);
	ASSERT_EQ(render.polygons.size(), 3u);
	EXPECT_EQ(render.polygons[0].points.size(), 10u);
	EXPECT_EQ(render.polygons[1].points.size(), 11u);
	EXPECT_EQ(render.polygons[2].points.size(), 11u);

	ErrorCapture capture;
	cull->canvas_item_add_polyline(RID(), {Vector2()}, {});
	cull->canvas_item_add_polyline(item, {Vector2(), Vector2(1, 1)}, {}, -1.0f, true);
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{"Condition \"p_points.size() < 2\" is true.", "Antialiasing is not supported for thin polylines drawn using line strips (`p_width < 0`)."}));
}

TEST_F(CanvasCommandTest, AHalfTurnUsesTheOutgoingDirection) {
	cull->canvas_item_add_polyline(item, {Vector2(0, 0), Vector2(10, 0), Vector2(5, 0)}, {}, 2.0f);
	const std::vector<Vector2> &strip = render.polygons[0].points;
	ASSERT_EQ(strip.size(), 6u);
	// Normal at the turn: perpendicular of the way back, no miter.
	EXPECT_TRUE(strip[2].is_equal_approx(Vector2(10, 1)));
	EXPECT_TRUE(strip[3].is_equal_approx(Vector2(10, -1)));
}

TEST_F(CanvasCommandTest, MultilinesCheckTheirColours) {
	const Vector<Point2> points = {Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)};
	{
		ErrorCapture capture;
		cull->canvas_item_add_multiline(item, points, {Color(), Color(), Color()}, 1.0f);
		EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"p_colors.size() != 1 && p_colors.size() * 2 != p_points.size()\" is true."});
	}
	cull->canvas_item_add_multiline(item, points, {Color(1, 0, 0, 1), Color(0, 1, 0, 1)}, 1.0f);
	ASSERT_EQ(commands().size(), 2u);
	EXPECT_EQ(command<Base::CommandPrimitive>(0)->colors[0], Color(1, 0, 0, 1));
	EXPECT_EQ(command<Base::CommandPrimitive>(1)->colors[0], Color(0, 1, 0, 1));

	cull->canvas_item_add_multiline(item, points, {Color(1, 0, 0, 1), Color(0, 1, 0, 1)});
	ASSERT_EQ(render.polygons.size(), 1u);
	EXPECT_EQ(command<Base::CommandPolygon>(2)->primitive, RenderingServer::PRIMITIVE_LINES);
	EXPECT_EQ(render.polygons[0].colors, (std::vector<Color>{Color(1, 0, 0, 1), Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 1, 0, 1)}));
}

TEST_F(CanvasCommandTest, CirclesAreFannedWithAFeather) {
	cull->canvas_item_add_circle(item, Vector2(5, 5), 0.3f, Color(1, 1, 1, 1), true);
	ASSERT_EQ(render.polygons.size(), 2u);
	const RecordingCanvasRender::PolygonRequest &fan = render.polygons[0];
	EXPECT_EQ(fan.points.size(), 66u);
	EXPECT_EQ(fan.indices.size(), 192u);
	EXPECT_EQ(fan.points[65], Vector2(5, 5));
	EXPECT_EQ(fan.indices[0], 65);
	const RecordingCanvasRender::PolygonRequest &feather = render.polygons[1];
	EXPECT_EQ(feather.points.size(), 130u);
	EXPECT_NEAR(feather.points[1].distance_to(feather.points[0]), 0.375f, 1e-5);
	EXPECT_EQ(command<Base::CommandPolygon>(1)->primitive, RenderingServer::PRIMITIVE_TRIANGLE_STRIP);
}

} // namespace test_renderer_canvas_commands
