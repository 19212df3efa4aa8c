#include "servers/rendering/renderer_viewport.h"

#include "servers/rendering/dummy/storage/texture_storage.h"
#include "servers/rendering/rendering_server_globals.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace test_renderer_viewport {

// Hands out a render target per viewport, so viewports can be scheduled.
class TargetTextureStorage : public RendererDummy::TextureStorage {
	uint64_t next = 1000;

public:
	RID render_target_create() override { return RID::from_uint64(next++); }
};

class RendererViewportTest : public ::testing::Test {
protected:
	TargetTextureStorage texture_storage;
	RendererViewport viewports;

	void SetUp() override { RSG::texture_storage = &texture_storage; }
	void TearDown() override { RSG::texture_storage = nullptr; }

	RID make(const char *p_name, RenderingServer::ViewportUpdateMode p_mode, Size2i p_size, RID p_parent = RID(), bool p_active = true) {
		const RID rid = viewports.viewport_allocate();
		viewports.viewport_initialize(rid);
		viewports.viewport_set_update_mode(rid, p_mode);
		viewports.viewport_set_size(rid, p_size.x, p_size.y);
		viewports.viewport_set_parent_viewport(rid, p_parent);
		if (p_active) {
			viewports.viewport_set_active(rid, true);
		}
		names[rid.get_id()] = p_name;
		return rid;
	}
	std::map<uint64_t, std::string> names;

	std::vector<std::string> drawn() {
		std::vector<std::string> out;
		for (const RID &rid : viewports.get_sorted_active_viewports()) {
			if (viewports.get_viewport(rid)->last_pass == viewports.get_draw_pass()) {
				out.push_back(names[rid.get_id()]);
			}
		}
		return out;
	}
	std::vector<std::string> order() {
		std::vector<std::string> out;
		for (const RID &rid : viewports.get_sorted_active_viewports()) {
			out.push_back(names[rid.get_id()]);
		}
		return out;
	}
};

TEST_F(RendererViewportTest, ChildrenAreDrawnBeforeTheirParentsAndOrphansNever) {
	const RID root = make("root", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(64, 64));
	const RID child = make("child", RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE, Size2i(32, 32), root);
	make("grandchild", RenderingServer::VIEWPORT_UPDATE_WHEN_PARENT_VISIBLE, Size2i(16, 16), child);
	const RID inactive = make("inactive", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(8, 8), RID(), false);
	make("orphan", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(8, 8), inactive);
	make("second root", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(8, 8));
	viewports.draw_all_viewports(true);
	EXPECT_EQ(order(), (std::vector<std::string>{"grandchild", "child", "root", "second root"}));
	EXPECT_EQ(drawn(), (std::vector<std::string>{"grandchild", "child", "root", "second root"}));

	// A child that asks for its parent is left out when the parent is not drawn.
	viewports.viewport_set_update_mode(root, RenderingServer::VIEWPORT_UPDATE_DISABLED);
	viewports.draw_all_viewports(true);
	EXPECT_EQ(drawn(), (std::vector<std::string>{"second root"}));
	EXPECT_EQ(viewports.total_objects_drawn, 0);
}

TEST_F(RendererViewportTest, SchedulingFollowsUpdateModeAndSize) {
	const struct {
		const char *name;
		RenderingServer::ViewportUpdateMode mode;
		Size2i size;
		bool drawn;
		RenderingServer::ViewportUpdateMode mode_after;
	} cases[] = {
	    {"always", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(4, 4), true, RenderingServer::VIEWPORT_UPDATE_ALWAYS},
	    {"once", RenderingServer::VIEWPORT_UPDATE_ONCE, Size2i(4, 4), true, RenderingServer::VIEWPORT_UPDATE_DISABLED},
	    // A viewport one pixel wide or high is never drawn, and stays as it was.
	    {"thin once", RenderingServer::VIEWPORT_UPDATE_ONCE, Size2i(1, 500), false, RenderingServer::VIEWPORT_UPDATE_ONCE},
	    {"thin always", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(1, 500), false, RenderingServer::VIEWPORT_UPDATE_ALWAYS},
	    {"empty", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(0, 0), false, RenderingServer::VIEWPORT_UPDATE_ALWAYS},
	    {"disabled", RenderingServer::VIEWPORT_UPDATE_DISABLED, Size2i(4, 4), false, RenderingServer::VIEWPORT_UPDATE_DISABLED},
	    // Not shown on a screen and never used as a texture.
	    {"when visible", RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE, Size2i(4, 4), false, RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE},
	};
	for (const auto &c : cases) {
		make(c.name, c.mode, c.size);
	}
	viewports.draw_all_viewports(true);
	const std::vector<std::string> seen = drawn();
	for (const auto &c : cases) {
		const bool was_drawn = std::find(seen.begin(), seen.end(), c.name) != seen.end();
		EXPECT_EQ(was_drawn, c.drawn) << c.name;
	}
	for (const RID &rid : viewports.get_sorted_active_viewports()) {
		for (const auto &c : cases) {
			if (names[rid.get_id()] == c.name) {
				EXPECT_EQ(viewports.viewport_get_update_mode(rid), c.mode_after) << c.name;
			}
		}
	}
	// A viewport shown on a screen is visible.
	const RID shown = make("shown", RenderingServer::VIEWPORT_UPDATE_WHEN_VISIBLE, Size2i(4, 4));
	viewports.viewport_attach_to_screen(shown, Rect2(0, 0, 4, 4), 0);
	viewports.draw_all_viewports(true);
	EXPECT_EQ(viewports.get_viewport(shown)->last_pass, viewports.get_draw_pass());
	EXPECT_EQ(viewports.viewport_find_by_screen(0), shown);
}

TEST_F(RendererViewportTest, BadCallsAreReportedWithTheirTexts) {
	const RID viewport = make("v", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(4, 4));
	const RID canvas = RID::from_uint64(4242);
	const struct {
		const char *name;
		std::function<void()> call;
		const char *error;
		const char *message;
	} cases[] = {
	    {"negative size", [&] { viewports.viewport_set_size(viewport, -1, 4); }, "Condition \"p_width < 0 || p_height < 0\" is true.", ""},
	    {"active twice", [&] { viewports.viewport_set_active(viewport, true); }, "Condition \"active_viewports.has(viewport)\" is true.", "Can't make active a Viewport that is already active."},
	    {"canvas not attached", [&] { viewports.viewport_set_canvas_transform(viewport, canvas, Transform2D()); }, "Condition \"!viewport->canvas_map.has(p_canvas)\" is true.", ""},
	    {"stacking not attached", [&] { viewports.viewport_set_canvas_stacking(viewport, canvas, 1, 0); }, "Condition \"!viewport->canvas_map.has(p_canvas)\" is true.", ""},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		c.call();
		ASSERT_EQ(capture.count(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
	}
	viewports.viewport_attach_canvas(viewport, canvas);
	{
		ErrorCapture capture;
		viewports.viewport_attach_canvas(viewport, canvas);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"viewport->canvas_map.has(p_canvas)\" is true.");
	}
	viewports.viewport_set_canvas_stacking(viewport, canvas, 3, -1);
	EXPECT_EQ(viewports.get_viewport(viewport)->canvas_map.get(canvas).layer, 3);
	{
		ErrorCapture capture;
		EXPECT_EQ(viewports.viewport_get_render_info(viewport, RenderingServer::VIEWPORT_RENDER_INFO_TYPE_MAX, RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), -1);
		EXPECT_EQ(capture.count(), 1u);
	}
	// An unknown viewport answers 0.
	EXPECT_EQ(viewports.viewport_get_render_info(RID::from_uint64(1), RenderingServer::VIEWPORT_RENDER_INFO_TYPE_VISIBLE, RenderingServer::VIEWPORT_RENDER_INFO_OBJECTS_IN_FRAME), 0);
}

TEST_F(RendererViewportTest, FreeingAViewportTakesItOutOfTheDrawing) {
	const RID a = make("a", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(4, 4));
	const RID b = make("b", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(4, 4));
	viewports.draw_all_viewports(true);
	EXPECT_TRUE(viewports.free(a));
	EXPECT_FALSE(viewports.free(a));
	EXPECT_FALSE(viewports.free(RID::from_uint64(77)));
	viewports.draw_all_viewports(true);
	EXPECT_EQ(order(), (std::vector<std::string>{"b"}));
	EXPECT_EQ(viewports.get_active_viewport_count(), 1u);
	EXPECT_TRUE(viewports.owns(b));
}

TEST_F(RendererViewportTest, MeasuredTimesComeFromTheViewportTimestamps) {
	const RID viewport = make("v", RenderingServer::VIEWPORT_UPDATE_ALWAYS, Size2i(4, 4));
	const String id = String::itos(int64_t(viewport.get_id()));
	viewports.handle_viewport_timestamp("vp_begin_" + id, 1000, 2000000);
	viewports.handle_viewport_timestamp("vp_end_" + id, 3500, 5001999);
	EXPECT_DOUBLE_EQ(viewports.viewport_get_measured_render_time_cpu(viewport), 2.5);
	// GPU time: whole microseconds first.
	EXPECT_DOUBLE_EQ(viewports.viewport_get_measured_render_time_gpu(viewport), 3.001);
}

} // namespace test_renderer_viewport
