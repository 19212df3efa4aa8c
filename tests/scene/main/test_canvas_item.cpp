#include "scene/main/canvas_item.h"

#include "servers/rendering/rendering_server_headless.h"
#include "tests/scene/scene_test_utils.h"

#include <cmath>
#include <functional>
#include <sstream>

namespace {

// To a thousandth, so float noise and negative zero read as the value.
std::string v2(const Vector2 &p_v) {
	const auto clean = [](float p_f) {
		const float r = std::round(p_f * 1000.0f) / 1000.0f;
		return r == 0.0f ? 0.0f : r;
	};
	std::ostringstream out;
	out << clean(p_v.x) << "," << clean(p_v.y);
	return out.str();
}

std::string points(const Vector<Vector2> &p_points) {
	std::string out;
	for (const Vector2 &p : p_points) {
		out += (out.empty() ? "" : " ") + v2(p);
	}
	return out;
}

// Records the canvas item commands it receives, one line each.
class RecordingRenderer : public RenderingServerHeadless {
public:
	std::vector<std::string> commands;

	void canvas_item_add_line(RID, const Vector2 &p_from, const Vector2 &p_to, const Color &, float p_width, bool) override {
		commands.push_back("line " + v2(p_from) + " " + v2(p_to) + " w" + std::to_string(int(p_width)));
	}
	void canvas_item_add_polyline(RID, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, float p_width, bool) override {
		commands.push_back("polyline n" + std::to_string(p_points.size()) + " c" + std::to_string(p_colors.size()) + " w" + std::to_string(int(p_width)) + (p_points.size() <= 5 ? " " + points(p_points) : ""));
	}
	void canvas_item_add_multiline(RID, const Vector<Vector2> &p_points, const Vector<Color> &, float, bool) override {
		commands.push_back("multiline " + points(p_points));
	}
	void canvas_item_add_rect(RID, const Rect2 &p_rect, const Color &, bool) override {
		commands.push_back("rect " + v2(p_rect.position) + " " + v2(p_rect.size));
	}
	void canvas_item_add_ellipse(RID, const Vector2 &, float p_major, float p_minor, const Color &, bool) override {
		std::ostringstream out;
		out << "ellipse " << p_major << "," << p_minor;
		commands.push_back(out.str());
	}
	void canvas_item_add_polygon(RID, const Vector<Vector2> &p_points, const Vector<Color> &p_colors, const Vector<Vector2> &, RID) override {
		commands.push_back("polygon n" + std::to_string(p_points.size()) + " c" + std::to_string(p_colors.size()));
	}
	void canvas_item_add_set_transform(RID, const Transform2D &p_transform) override {
		commands.push_back("transform " + v2(p_transform.x) + " " + v2(p_transform.y) + " " + v2(p_transform.origin));
	}
	void canvas_item_add_animation_slice(RID, double p_length, double p_begin, double p_end, double p_offset) override {
		std::ostringstream out;
		out << "slice " << p_length << "," << p_begin << "," << p_end << "," << p_offset;
		commands.push_back(out.str());
	}
	void canvas_item_clear(RID) override { commands.push_back("clear"); }
	void canvas_item_set_visible(RID, bool p_visible) override { commands.push_back(p_visible ? "visible" : "invisible"); }
};

// A 2D item whose draw pass runs what the test gives it.
class DrawItem : public CanvasItem {
	VNCLASS(DrawItem, CanvasItem);

public:
	std::function<void(DrawItem *)> on_draw;
	Transform2D local;
	std::vector<std::string> *log = nullptr;

	Transform2D get_transform() const override { return local; }
	void record_hidden() { log->push_back(u8(String(get_name()))); }
	void move_to(const Vector2 &p_pos) {
		local.set_origin(p_pos);
		_notify_transform();
	}

protected:
	static void _bind_methods() {}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_DRAW && on_draw) {
			on_draw(this);
		}
		if (log && p_what == NOTIFICATION_TRANSFORM_CHANGED) {
			log->push_back(u8(String(get_name())) + ":transform");
		}
	}
};

class CanvasItemTest : public SceneTreeFixture {
protected:
	RecordingRenderer *renderer = nullptr;

	void SetUp() override {
		renderer = memnew(RecordingRenderer);
		SceneTreeFixture::SetUp();
		ClassDB::register_class<DrawItem>();
	}
	void TearDown() override {
		SceneTreeFixture::TearDown();
		memdelete(renderer);
	}
	DrawItem *add_item(const char *p_name, Node *p_parent = nullptr) {
		DrawItem *item = memnew(DrawItem);
		item->set_name(p_name);
		(p_parent ? p_parent : root())->add_child(item);
		return item;
	}
	// Runs one draw pass of the item and returns the commands it recorded.
	std::vector<std::string> draw(const std::function<void(DrawItem *)> &p_draw) {
		DrawItem *item = add_item("Drawn");
		item->on_draw = p_draw;
		renderer->commands.clear();
		MessageQueue::get_main_queue()->flush();
		std::vector<std::string> out;
		for (const std::string &c : renderer->commands) {
			if (c != "visible") {
				out.push_back(c);
			}
		}
		memdelete(item);
		return out;
	}
};

TEST_F(CanvasItemTest, ShapesRecordOneCommandEach) {
	const Color c(1, 0, 0);
	const struct {
		const char *what;
		std::function<void(DrawItem *)> draw;
		std::vector<std::string> expected;
	} cases[] = {
	    {"line", [c](DrawItem *i) { i->draw_line(Vector2(1, 2), Vector2(3, 4), c, 2); }, {"line 1,2 3,4 w2"}},
	    {"negative rect outline", [c](DrawItem *i) { i->draw_rect(Rect2(10, 10, -4, -6), c, false); }, {"polyline n5 c1 w-1 6,4 10,4 10,10 6,10 6,4"}},
	    {"wide outline fills", [c](DrawItem *i) { i->draw_rect(Rect2(0, 0, 5, 20), c, false, 10); }, {"rect -5,-5 15,30"}},
	    {"thin outline", [c](DrawItem *i) { i->draw_rect(Rect2(0, 0, 5, 20), c, false, 4); }, {"polyline n5 c1 w4 0,0 5,0 5,20 0,20 0,0"}},
	    {"filled rect", [c](DrawItem *i) { i->draw_rect(Rect2(0, 0, 5, 20), c); }, {"rect 0,0 5,20"}},
	    {"circle outline as fill", [c](DrawItem *i) { i->draw_circle(Vector2(), 10, c, false, 20); }, {"ellipse 20,20"}},
	    {"circle outline", [c](DrawItem *i) { i->draw_circle(Vector2(), 10, c, false, 19.9f); }, {"polyline n65 c1 w19"}},
	    {"arc of two points", [c](DrawItem *i) { i->draw_arc(Vector2(), 1, 0, 10, 2, c); }, {"polyline n2 c1 w-1 1,0 1,0"}},
	    {"dashes aligned", [c](DrawItem *i) { i->draw_dashed_line(Vector2(0, 0), Vector2(10, 0), c, -1, 3, true); }, {"multiline 0,0 3.5,0 6.5,0 10,0"}},
	    {"dashes unaligned", [c](DrawItem *i) { i->draw_dashed_line(Vector2(0, 0), Vector2(10, 0), c, -1, 3, false); }, {"multiline 0,0 3,0 6,0 9,0"}},
	    {"short dashed line", [c](DrawItem *i) { i->draw_dashed_line(Vector2(0, 0), Vector2(2, 0), c, -1, 3); }, {"line 0,0 2,0 w-1"}},
	    {"colored polygon", [c](DrawItem *i) { i->draw_colored_polygon({Vector2(), Vector2(1, 0), Vector2(0, 1)}, c); }, {"polygon n3 c1"}},
	    {"draw transform", [](DrawItem *i) { i->draw_set_transform(Vector2(5, 6), Math::PI / 2, Vector2(2, 3)); }, {"transform 0,2 -3,0 5,6"}},
	    {"end animation", [](DrawItem *i) { i->draw_end_animation(); }, {"slice 1,0,2,0"}},
	};
	for (const auto &t : cases) {
		SCOPED_TRACE(t.what);
		EXPECT_EQ(draw(t.draw), t.expected);
	}
}

TEST_F(CanvasItemTest, DrawingOutsideTheDrawPassOrBeyondTheLimitsIsRefused) {
	DrawItem *item = add_item("Item");
	ErrorCapture capture;
	item->draw_line(Vector2(), Vector2(1, 1), Color());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!drawing\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Drawing is only allowed inside this node's `_draw()`, functions connected to its `draw` signal, or when it receives NOTIFICATION_DRAW.");

	std::vector<std::string> reports;
	const std::vector<std::string> recorded = draw([&](DrawItem *i) {
		ErrorCapture inner;
		i->draw_dashed_line(Vector2(), Vector2(10, 0), Color(), -1, 0);
		// Unbounded point counts would allocate without limit.
		i->draw_arc(Vector2(), 1, 0, 1, CanvasItem::MAX_DRAW_POINTS + 1, Color());
		i->draw_dashed_line(Vector2(), Vector2(1e9, 0), Color(), -1, 1);
		for (const ErrorReport &r : inner.reports) {
			reports.push_back(r.error);
		}
	});
	EXPECT_TRUE(recorded.empty());
	ASSERT_EQ(reports.size(), 3u);
	EXPECT_EQ(reports[0], "Condition \"p_dash <= 0.0\" is true.");
	EXPECT_EQ(reports[1], "Condition \"p_point_count > MAX_DRAW_POINTS\" is true.");
	EXPECT_EQ(reports[2], "Condition \"n > float(MAX_DRAW_POINTS)\" is true.");
}

TEST_F(CanvasItemTest, RedrawRequestsMakeOnePassAndRequestsInsideItAreDropped) {
	DrawItem *item = add_item("Item");
	int passes = 0;
	item->on_draw = [&](DrawItem *i) {
		passes++;
		i->queue_redraw();
	};
	MessageQueue::get_main_queue()->flush();
	EXPECT_EQ(passes, 1);
	item->queue_redraw();
	item->queue_redraw();
	renderer->commands.clear();
	MessageQueue::get_main_queue()->flush();
	EXPECT_EQ(passes, 2);
	// The earlier pass's commands go first.
	EXPECT_EQ(renderer->commands, (std::vector<std::string>{"clear"}));
	MessageQueue::get_main_queue()->flush();
	EXPECT_EQ(passes, 2);

	// Hidden before the pass: old commands cleared, nothing drawn.
	item->queue_redraw();
	item->hide();
	renderer->commands.clear();
	MessageQueue::get_main_queue()->flush();
	EXPECT_EQ(passes, 2);
	EXPECT_EQ(renderer->commands, (std::vector<std::string>{"clear"}));
}

TEST_F(CanvasItemTest, VisibilityFollowsTheParentsAndSignalsHiddenTopDown) {
	DrawItem *a = add_item("A");
	DrawItem *b = add_item("B", a);
	DrawItem *c = add_item("C", b);
	c->hide();
	std::vector<std::string> hidden;
	for (DrawItem *n : {a, b, c}) {
		n->connect("hidden", callable_mp(n, &DrawItem::record_hidden));
		n->log = &hidden;
	}
	a->hide();
	EXPECT_EQ(hidden, (std::vector<std::string>{"A", "B"}));
	EXPECT_FALSE(b->is_visible_in_tree());
	a->show();
	EXPECT_TRUE(b->is_visible_in_tree());
	EXPECT_FALSE(c->is_visible_in_tree());
}

TEST_F(CanvasItemTest, ChildrenKeepTheirPlaceWhenASiblingLeaves) {
	DrawItem *p = add_item("P");
	DrawItem *a = add_item("A", p);
	DrawItem *b = add_item("B", p);
	DrawItem *c = add_item("C", p);
	EXPECT_EQ(p->get_canvas_children_count(), 3);
	memdelete(a);
	EXPECT_EQ(p->get_canvas_children_count(), 2);
	EXPECT_EQ(c->get_index_in_parent(), 0u);
	EXPECT_EQ(b->get_index_in_parent(), 1u);
}

TEST_F(CanvasItemTest, TransformsAreCachedAndNotifiedOncePerFlush) {
	DrawItem *p = add_item("P");
	DrawItem *child = add_item("Child", p);
	DrawItem *top = add_item("Top", p);
	top->set_as_top_level(true);
	tree->flush_transform_notifications();
	for (DrawItem *n : {p, child, top}) {
		n->log = &log;
		n->set_notify_transform(true);
	}
	child->local.set_origin(Vector2(1, 0));
	p->move_to(Vector2(10, 0));
	p->move_to(Vector2(20, 0));
	EXPECT_EQ(child->get_global_transform().get_origin(), Vector2(21, 0));
	EXPECT_EQ(top->get_global_transform().get_origin(), Vector2(0, 0));
	tree->flush_transform_notifications();
	EXPECT_EQ(log, (std::vector<std::string>{"P:transform", "Child:transform"}));
}

TEST_F(CanvasItemTest, TextureFilterInheritsThroughParentNodeItems) {
	DrawItem *p = add_item("P");
	DrawItem *child = add_item("Child", p);
	DrawItem *fixed = add_item("Fixed", p);
	fixed->set_texture_filter(CanvasItem::TEXTURE_FILTER_NEAREST);
	p->set_texture_filter(CanvasItem::TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	EXPECT_EQ(child->get_resolved_texture_filter(), CanvasItem::TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
	EXPECT_EQ(fixed->get_resolved_texture_filter(), CanvasItem::TEXTURE_FILTER_NEAREST);
	EXPECT_EQ(p->get_resolved_texture_filter(), CanvasItem::TEXTURE_FILTER_LINEAR_WITH_MIPMAPS);
}

} // namespace
