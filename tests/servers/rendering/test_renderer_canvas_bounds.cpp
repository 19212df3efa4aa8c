#include "servers/rendering/renderer_canvas_render.h"

#include "core/os/memory.h"
#include "servers/rendering/dummy/rasterizer_dummy.h"
#include "servers/rendering/renderer_compositor.h"
#include "servers/rendering/rendering_server_globals.h"
#include "servers/rendering/storage/mesh_storage.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace test_renderer_canvas_bounds {

using Item = RendererCanvasRender::Item;

void rect(Item &r_item, const Rect2 &p_rect) {
	r_item.alloc_command<Item::CommandRect>()->rect = p_rect;
}

void move(Item &r_item, const Vector2 &p_by) {
	r_item.alloc_command<Item::CommandTransform>()->xform = Transform2D(0, p_by);
}

void primitive(Item &r_item, std::initializer_list<Vector2> p_points) {
	auto *c = r_item.alloc_command<Item::CommandPrimitive>();
	for (const Vector2 &p : p_points) {
		c->points[c->point_count++] = p;
	}
}

struct BoundsCase {
	const char *name;
	std::function<void(Item &)> commands;
	Rect2 expected;
};

TEST(CanvasItemBoundsTest, CommandsYieldTheirMergedRectangles) {
	const BoundsCase cases[] = {
	    {"nothing", [](Item &) {}, Rect2()},
	    {"moved rect", [](Item &i) { move(i, Vector2(5, 5)); rect(i, Rect2(0, 0, 10, 10)); }, Rect2(5, 5, 10, 10)},
	    {"empty primitive pulls in the origin", [](Item &i) { primitive(i, {}); rect(i, Rect2(10, 10, 5, 5)); }, Rect2(0, 0, 15, 15)},
	    {"transforms replace each other", [](Item &i) { move(i, Vector2(5, 0)); move(i, Vector2(0, 7)); rect(i, Rect2(1, 1, 2, 2)); }, Rect2(1, 8, 2, 2)},
	    {"primitive points", [](Item &i) { primitive(i, {Vector2(3, 4), Vector2(-1, 6), Vector2(2, 9)}); }, Rect2(-1, 4, 4, 5)},
	    {"only a transform", [](Item &i) { move(i, Vector2(5, 5)); }, Rect2()},
	};
	for (const BoundsCase &c : cases) {
		SCOPED_TRACE(c.name);
		Item item;
		c.commands(item);
		EXPECT_EQ(item.get_rect(), c.expected);
		EXPECT_FALSE(item.rect_dirty);
	}
}

TEST(CanvasItemBoundsTest, TheRectIsCachedAndACustomRectWins) {
	Item item;
	rect(item, Rect2(0, 0, 4, 4));
	EXPECT_EQ(item.get_rect(), Rect2(0, 0, 4, 4));
	// A cached rectangle stays until the commands change.
	item.rect = Rect2(1, 1, 1, 1);
	EXPECT_EQ(item.get_rect(), Rect2(1, 1, 1, 1));
	rect(item, Rect2(-2, 0, 1, 1));
	EXPECT_EQ(item.get_rect(), Rect2(-2, 0, 6, 4));

	// Commands that stop yielding a rectangle leave no stale one behind.
	item.clear();
	move(item, Vector2(3, 3));
	EXPECT_EQ(item.get_rect(), Rect2());

	item.custom_rect = true;
	item.rect = Rect2(7, 7, 1, 1);
	rect(item, Rect2(0, 0, 100, 100));
	EXPECT_EQ(item.get_rect(), Rect2(7, 7, 1, 1));
}

class RecordingMeshStorage : public RendererMeshStorage {
public:
	std::vector<RID> freed_instances;
	RID mesh_allocate() override { return RID(); }
	void mesh_initialize(RID) override {}
	void mesh_free(RID) override {}
	AABB mesh_get_aabb(RID, RID p_skeleton) override { return AABB(Vector3(-1, -2, -3), Vector3(p_skeleton.is_valid() ? 10 : 2, 4, 6)); }
	void mesh_instance_free(RID p_rid) override { freed_instances.push_back(p_rid); }
	AABB multimesh_get_aabb(RID) override { return AABB(); }
	RID _multimesh_allocate() override { return RID(); }
	void _multimesh_initialize(RID) override {}
	void _multimesh_free(RID) override {}
	void _multimesh_set_buffer(RID, const Vector<float> &) override {}
	Vector<float> _multimesh_get_buffer(RID) const override { return Vector<float>(); }
};

TEST(CanvasItemBoundsTest, MeshCommandsAskTheStorageAndReleaseTheirInstance) {
	RecordingMeshStorage storage;
	RSG::mesh_storage = &storage;
	{
		Item item;
		auto *mesh = item.alloc_command<Item::CommandMesh>();
		mesh->mesh_instance = RID::from_uint64(77);
		EXPECT_EQ(item.get_rect(), Rect2(-1, -2, 2, 4));
		// A skeleton makes the rectangle follow the pose every time.
		item.skeleton = RID::from_uint64(5);
		EXPECT_EQ(item.get_rect(), Rect2(-1, -2, 10, 4));
	}
	RSG::mesh_storage = nullptr;
	ASSERT_EQ(storage.freed_instances.size(), 1u);
	EXPECT_EQ(storage.freed_instances[0], RID::from_uint64(77));
}

TEST(RendererCompositorTest, CreationNeedsAnInstalledFunction) {
	RendererCompositor::_create_func = nullptr;
	{
		ErrorCapture capture;
		EXPECT_EQ(RendererCompositor::create(), nullptr);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Parameter \"_create_func\" is null.");
	}
	RasterizerDummy::make_current();
	RendererCompositor *compositor = RendererCompositor::create();
	EXPECT_NE(dynamic_cast<RasterizerDummy *>(compositor), nullptr);
	memdelete(compositor);
	RendererCompositor::_create_func = nullptr;
}

} // namespace test_renderer_canvas_bounds
