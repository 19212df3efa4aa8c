#include "tests/servers/rendering/test_renderer_canvas_fixture.h"

#include "core/config/engine.h"
#include "core/object/message_queue.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <thread>

namespace test_renderer_canvas_cull {

using Item = RendererCanvasCull::Item;

// --- Brute-force reference -----------------------------------------------------

struct Node {
	RID rid;
	Rect2 rect; // zero size: draws nothing
	Transform2D xform;
	int z_index = 0;
	bool z_relative = true;
	bool clip = false;
	bool visible = true;
	bool behind = false;
	uint32_t layer = 0xFFFFFFFF;
	float alpha = 1.0f;
	int index = 0;
	std::vector<int> children;
};

struct Expected {
	RID rid;
	int z = 0;
	Transform2D xform;
	RID clip_owner;
	int order = 0;
};

struct Reference {
	const std::vector<Node> &nodes;
	Rect2 view;
	uint32_t mask;
	std::vector<Expected> out;
	std::map<RID, Rect2> clip_rects;

	void walk(int p_node, const Transform2D &p_parent, RID p_clip_owner, int p_z, float p_alpha) {
		const Node &n = nodes[p_node];
		if (!n.visible || !(n.layer & mask)) {
			return;
		}
		const float alpha = p_alpha * n.alpha;
		if (alpha < 0.007f) {
			return;
		}
		const Transform2D x = p_parent * n.xform;
		Rect2 g = x.xform(n.rect);
		g.position += view.position;
		RID clip_owner = p_clip_owner;
		if (n.clip) {
			const Rect2 parent_clip = p_clip_owner.is_valid() ? clip_rects[p_clip_owner] : view;
			Rect2 c = parent_clip.intersection(g);
			if (c.size.x < 0.5f || c.size.y < 0.5f) {
				return;
			}
			c = Rect2(std::round(c.position.x), std::round(c.position.y), std::round(c.size.x), std::round(c.size.y));
			clip_rects[n.rid] = c;
			clip_owner = n.rid;
		}
		const int z = n.z_relative ? std::clamp(p_z + n.z_index, -4096, 4096) : n.z_index;

		std::vector<int> children = n.children;
		std::sort(children.begin(), children.end(), [&](int a, int b) { return nodes[a].index < nodes[b].index; });
		for (int c : children) {
			if (nodes[c].behind) {
				walk(c, x, clip_owner, z, alpha);
			}
		}
		if (n.rect.size != Vector2() && g.intersects(view, true)) {
			out.push_back({n.rid, z, x, clip_owner, int(out.size())});
		}
		for (int c : children) {
			if (!nodes[c].behind) {
				walk(c, x, clip_owner, z, alpha);
			}
		}
	}
};

class CanvasCullRandomTreeTest : public CanvasCullTest {};

TEST_F(CanvasCullRandomTreeTest, OrderAndResultsMatchABruteForceWalk) {
	for (uint32_t seed = 1; seed <= 30; seed++) {
		SCOPED_TRACE(seed);
		std::mt19937 rng(seed);
		auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

		RID canvas = cull->canvas_create();
		std::vector<Node> nodes;
		std::vector<int> roots;
		const int count = uniform(20, 80);
		for (int i = 0; i < count; i++) {
			Node n;
			n.rid = cull->canvas_item_create();
			const int parent = (i == 0 || uniform(0, 4) == 0) ? -1 : uniform(0, i - 1);
			if (uniform(0, 5) > 0) {
				n.rect = Rect2(float(uniform(-50, 50)), float(uniform(-50, 50)), float(uniform(1, 120)), float(uniform(1, 120)));
				cull->canvas_item_add_rect(n.rid, n.rect, Color(1, 1, 1, 1));
			}
			const float angles[] = {0.0f, float(Math::PI / 2), 0.5f};
			const float scales[] = {1.0f, 2.0f, 0.5f};
			n.xform = Transform2D(angles[uniform(0, 2)], Size2(scales[uniform(0, 2)], scales[uniform(0, 2)]), 0.0f, Vector2(float(uniform(-300, 600)), float(uniform(-300, 500))));
			cull->canvas_item_set_transform(n.rid, n.xform);
			n.z_index = uniform(0, 3) == 0 ? uniform(-5, 5) : 0;
			cull->canvas_item_set_z_index(n.rid, n.z_index);
			n.z_relative = uniform(0, 5) > 0;
			cull->canvas_item_set_z_as_relative_to_parent(n.rid, n.z_relative);
			n.clip = uniform(0, 6) == 0;
			cull->canvas_item_set_clip(n.rid, n.clip);
			n.visible = uniform(0, 9) > 0;
			cull->canvas_item_set_visible(n.rid, n.visible);
			n.behind = uniform(0, 5) == 0;
			cull->canvas_item_set_draw_behind_parent(n.rid, n.behind);
			n.layer = uniform(0, 7) == 0 ? 2u : 1u;
			cull->canvas_item_set_visibility_layer(n.rid, n.layer);
			n.alpha = uniform(0, 9) == 0 ? 0.05f : 1.0f;
			cull->canvas_item_set_modulate(n.rid, Color(1, 1, 1, n.alpha));
			n.index = i * 7 % 13 * 1000 + i; // unique, not in creation order
			cull->canvas_item_set_draw_index(n.rid, n.index);
			if (parent < 0) {
				cull->canvas_item_set_parent(n.rid, canvas);
				roots.push_back(i);
			} else {
				cull->canvas_item_set_parent(n.rid, nodes[parent].rid);
				nodes[parent].children.push_back(i);
			}
			nodes.push_back(n);
		}

		const Rect2 view(10, 20, 800, 600);
		const uint32_t mask = seed % 3 == 0 ? 1u : 0xFFFFFFFFu;
		Reference ref{nodes, view, mask, {}, {}};
		std::sort(roots.begin(), roots.end(), [&](int a, int b) { return nodes[a].index < nodes[b].index; });
		for (int r : roots) {
			ref.walk(r, Transform2D(), RID(), 0, 1.0f);
		}
		std::stable_sort(ref.out.begin(), ref.out.end(), [](const Expected &a, const Expected &b) { return a.z < b.z; });

		const std::vector<RendererCanvasRender::Item *> drawn = draw(canvas, view, Transform2D(), mask);
		ASSERT_EQ(drawn.size(), ref.out.size());
		for (size_t i = 0; i < drawn.size(); i++) {
			const Expected &e = ref.out[i];
			Item *item = item_of(e.rid);
			ASSERT_EQ(drawn[i], item) << "at " << i;
			EXPECT_EQ(item->z_final, e.z);
			EXPECT_TRUE(item->final_transform.is_equal_approx(e.xform));
			const Item *owner = static_cast<const Item *>(item->final_clip_owner);
			EXPECT_EQ(owner ? owner->self : RID(), e.clip_owner);
			if (owner) {
				EXPECT_EQ(owner->final_clip_rect, ref.clip_rects[e.clip_owner]);
			}
		}

		for (const Node &n : nodes) {
			cull->free(n.rid);
		}
		cull->free(canvas);
	}
}

// --- Edge cases ----------------------------------------------------------------------

TEST_F(CanvasCullTest, ATransparentChainSkipsTheWholeSubtree) {
	RID canvas = cull->canvas_create();
	RID a = make_item(canvas);
	RID b = make_item(a);
	RID c = make_item(b);
	cull->canvas_item_set_modulate(a, Color(1, 1, 1, 0.1f));
	cull->canvas_item_set_modulate(b, Color(1, 1, 1, 0.05f)); // 0.005 combined
	cull->canvas_item_set_modulate(c, Color(1, 1, 1, 1.0f));
	EXPECT_EQ(draw(canvas), std::vector<RendererCanvasRender::Item *>{item_of(a)});
}

TEST_F(CanvasCullTest, RelativeZIsClampedToTheLastLayer) {
	RID canvas = cull->canvas_create();
	RID parent = make_item(canvas);
	cull->canvas_item_set_z_index(parent, 10);
	RID child = make_item(parent);
	cull->canvas_item_set_z_index(child, 4096);
	draw(canvas);
	EXPECT_EQ(item_of(parent)->z_final, 10);
	EXPECT_EQ(item_of(child)->z_final, 4096);
}

TEST_F(CanvasCullTest, ZIndexRangeIsCheckedBeforeTheLookup) {
	RID item = cull->canvas_item_create();
	for (int z : {-4096, 4096}) {
		ErrorCapture capture;
		cull->canvas_item_set_z_index(item, z);
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(item_of(item)->z_index, z);
	}
	for (int z : {-4097, 4097}) {
		ErrorCapture capture;
		cull->canvas_item_set_z_index(RID(), z);
		EXPECT_EQ(capture.errors(), std::vector<std::string>{"Condition \"p_z < RenderingServer::CANVAS_ITEM_Z_MIN || p_z > RenderingServer::CANVAS_ITEM_Z_MAX\" is true."});
	}
	cull->free(item);
}

TEST_F(CanvasCullTest, YSortKeepsCollectionOrderForEqualY) {
	RID canvas = cull->canvas_create();
	RID root = make_item(canvas, Rect2());
	cull->canvas_item_set_sort_children_by_y(root, true);
	RID low = make_item(root, Rect2(0, 0, 5, 5), Transform2D(0, Vector2(0, 300)));
	RID first = make_item(root, Rect2(0, 0, 5, 5), Transform2D(0, Vector2(0, 100.0005f)));
	RID second = make_item(root, Rect2(0, 0, 5, 5), Transform2D(0, Vector2(0, 100)));
	RID top = make_item(root, Rect2(0, 0, 5, 5), Transform2D(0, Vector2(0, 50)));
	const std::vector<RendererCanvasRender::Item *> expected = {item_of(top), item_of(first), item_of(second), item_of(low)};
	EXPECT_EQ(draw(canvas), expected);
	// Positions keep their parents' transforms after sorting.
	EXPECT_EQ(item_of(low)->final_transform.origin, Vector2(0, 300));
}

TEST_F(CanvasCullTest, AYSortRootWithAZeroColourChannelStaysFinite) {
	RID canvas = cull->canvas_create();
	RID root = make_item(canvas);
	cull->canvas_item_set_sort_children_by_y(root, true);
	cull->canvas_item_set_modulate(root, Color(0, 0.5f, 1, 1));
	make_item(root);
	draw(canvas);
	const Color c = item_of(root)->final_modulate;
	EXPECT_FALSE(std::isnan(c.r));
	EXPECT_EQ(c, Color(0, 0.5f, 1, 1));
}

TEST_F(CanvasCullTest, AClipBelowHalfAPixelHidesTheSubtree) {
	RID canvas = cull->canvas_create();
	RID clipper = make_item(canvas, Rect2(0, 0, 100, 0.4f));
	cull->canvas_item_set_clip(clipper, true);
	make_item(clipper);
	EXPECT_TRUE(draw(canvas).empty());
	// Clearing drops the clip flag with the commands.
	cull->canvas_item_clear(clipper);
	EXPECT_FALSE(item_of(clipper)->clip);
	cull->canvas_item_set_clip(clipper, true);
	cull->canvas_item_add_rect(clipper, Rect2(0.4f, 0.6f, 100, 10), Color(1, 1, 1, 1));
	EXPECT_EQ(draw(canvas).size(), 2u);
	EXPECT_EQ(item_of(clipper)->final_clip_rect, Rect2(0, 1, 100, 10));
}

// Counts its calls.
class CountingCallable : public CallableCustom {
	int *calls;

public:
	explicit CountingCallable(int *r_calls)
	    : calls(r_calls) {}
	uint32_t hash() const override { return uint32_t(uintptr_t(calls)); }
	String get_as_text() const override { return "counter"; }
	static bool equal(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; }
	static bool less(const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; }
	CompareEqualFunc get_compare_equal_func() const override { return equal; }
	CompareLessFunc get_compare_less_func() const override { return less; }
	bool is_valid() const override { return true; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override {
		(*calls)++;
		r_call_error.error = Callable::CallError::CALL_OK;
	}
};

TEST_F(CanvasCullTest, ANotifierWithoutCommandsIsMarkedButNotDrawn) {
	RID canvas = cull->canvas_create();
	RID item = make_item(canvas, Rect2());
	int enters = 0;
	int exits = 0;
	cull->canvas_item_set_visibility_notifier(item, true, Rect2(0, 0, 10, 10), Callable(memnew(CountingCallable(&enters))), Callable(memnew(CountingCallable(&exits))));
	EXPECT_TRUE(draw(canvas).empty());
	const Item::VisibilityNotifierData *notifier = item_of(item)->visibility_notifier;
	ASSERT_NE(notifier, nullptr);
	EXPECT_TRUE(notifier->just_visible);
	cull->update_visibility_notifiers();
	EXPECT_EQ(enters, 1);
	// Still visible: nothing is called.
	draw(canvas);
	cull->update_visibility_notifiers();
	EXPECT_EQ(enters, 1);
	EXPECT_EQ(exits, 0);
	// Out of view in a later frame: exit once.
	cull->canvas_item_set_transform(item, Transform2D(0, Vector2(5000, 0)));
	draw(canvas);
	const_cast<Item::VisibilityNotifierData *>(notifier)->visible_in_frame = 99; // seen in an earlier frame only
	cull->update_visibility_notifiers();
	cull->update_visibility_notifiers();
	EXPECT_EQ(enters, 1);
	EXPECT_EQ(exits, 1);
	EXPECT_FALSE(notifier->visible_linked);
	cull->free(item);
	EXPECT_EQ(exits, 1);
}

TEST_F(CanvasCullTest, ThreadedNotifierCallsWaitForTheMessageQueue) {
	MessageQueue queue;
	cull->deferred_notifier_calls = true;
	RID canvas = cull->canvas_create();
	RID item = make_item(canvas);
	int enters = 0;
	cull->canvas_item_set_visibility_notifier(item, true, Rect2(), Callable(memnew(CountingCallable(&enters))), Callable());
	draw(canvas);
	cull->update_visibility_notifiers();
	EXPECT_EQ(enters, 0);
	queue.flush();
	EXPECT_EQ(enters, 1);
	cull->canvas_item_set_visibility_notifier(item, false, Rect2(), Callable(), Callable());
	EXPECT_EQ(item_of(item)->visibility_notifier, nullptr);
}

TEST_F(CanvasCullTest, IdentityTransformItemsIgnoreTheirParents) {
	RID canvas = cull->canvas_create();
	RID parent = make_item(canvas, Rect2(0, 0, 10, 10), Transform2D(0, Vector2(100, 100)));
	RID child = make_item(parent, Rect2(0, 0, 10, 10), Transform2D(0, Vector2(5, 5)));
	cull->canvas_item_set_use_identity_transform(child, true);
	const Transform2D canvas_xform(0, Vector2(3, 4));
	draw(canvas, Rect2(0, 0, 800, 600), canvas_xform);
	EXPECT_EQ(item_of(child)->final_transform, canvas_xform);
	EXPECT_EQ(item_of(child)->global_rect_cache, Rect2(3, 4, 10, 10));
	EXPECT_EQ(item_of(parent)->final_transform.origin, Vector2(103, 104));
}

TEST_F(CanvasCullTest, ACopyBackBufferIsDrawnWithItsScreenRectangle) {
	RID canvas = cull->canvas_create();
	RID item = make_item(canvas, Rect2(), Transform2D(0, Vector2(700, 0)));
	cull->canvas_item_set_copy_to_backbuffer(item, true, Rect2(0, 0, 200, 50));
	EXPECT_EQ(draw(canvas), std::vector<RendererCanvasRender::Item *>{item_of(item)});
	EXPECT_EQ(item_of(item)->copy_back_buffer->screen_rect, Rect2(700, 0, 100, 50));
}

TEST_F(CanvasCullTest, YSortedEntriesBlendTheirInterpolatedPositions) {
	cull->set_physics_interpolation_enabled(true);
	RID canvas = cull->canvas_create();
	RID root = make_item(canvas, Rect2());
	cull->canvas_item_set_sort_children_by_y(root, true);
	RID a = make_item(root, Rect2(0, 0, 10, 10), Transform2D(0, Vector2(0, 50)));
	RID b = make_item(root, Rect2(0, 0, 10, 10), Transform2D(0, Vector2(0, 20)));
	cull->update_interpolation_tick();
	cull->canvas_item_set_transform(a, Transform2D(0, Vector2(0, 60)));
	cull->canvas_item_set_transform(b, Transform2D(0, Vector2(0, 10)));
	// Without an engine the blend lands on the current transforms.
	const float f = Engine::get_singleton() ? float(Engine::get_singleton()->get_physics_interpolation_fraction()) : 1.0f;
	EXPECT_EQ(draw(canvas), (std::vector<RendererCanvasRender::Item *>{item_of(b), item_of(a)}));
	EXPECT_NEAR(item_of(a)->final_transform.origin.y, 50.0f + 10.0f * f, 1e-4);
	cull->set_physics_interpolation_enabled(false);
}

TEST_F(CanvasCullTest, RecordsAreReservedFromAnyThread) {
	constexpr int THREADS = 4;
	constexpr int PER_THREAD = 500;
	std::vector<RID> reserved[THREADS];
	std::vector<std::thread> threads;
	for (int t = 0; t < THREADS; t++) {
		threads.emplace_back([this, t, &reserved] {
			for (int i = 0; i < PER_THREAD; i++) {
				reserved[t].push_back(i % 2 ? cull->canvas_item_allocate() : cull->canvas_light_allocate());
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	std::set<uint64_t> unique;
	for (int t = 0; t < THREADS; t++) {
		for (int i = 0; i < PER_THREAD; i++) {
			const RID rid = reserved[t][i];
			unique.insert(rid.get_id());
			if (i % 2) {
				cull->canvas_item_initialize(rid);
				EXPECT_EQ(item_of(rid)->self, rid);
			} else {
				cull->canvas_light_initialize(rid);
			}
		}
	}
	EXPECT_EQ(unique.size(), size_t(THREADS * PER_THREAD));
	for (int t = 0; t < THREADS; t++) {
		for (const RID &rid : reserved[t]) {
			EXPECT_TRUE(cull->free(rid));
		}
	}
}

TEST_F(CanvasCullTest, AFitEmptyGroupGetsOneFitRectanglePerPass) {
	RID canvas = cull->canvas_create();
	RID group = make_item(canvas, Rect2());
	cull->canvas_item_set_canvas_group_mode(group, RenderingServer::CANVAS_GROUP_MODE_CLIP_AND_DRAW, 2.0f, true, 1.0f);
	RID child = make_item(group, Rect2(10, 10, 20, 20));
	for (int pass = 0; pass < 3; pass++) {
		draw(canvas);
		const RendererCanvasRender::Item::Command *c = item_of(group)->commands;
		ASSERT_NE(c, nullptr);
		EXPECT_EQ(c->next, nullptr);
		ASSERT_EQ(c->type, RendererCanvasRender::Item::Command::TYPE_RECT);
		const auto *rect = static_cast<const RendererCanvasRender::Item::CommandRect *>(c);
		EXPECT_TRUE(rect->flags & RendererCanvasRender::Item::RECT_CANVAS_GROUP_FIT);
		EXPECT_EQ(rect->rect, Rect2(9, 9, 22, 22));
		EXPECT_EQ(item_of(child)->canvas_group_owner, item_of(group));
	}
	// Without the group the child no longer points at it.
	cull->canvas_item_set_canvas_group_mode(group, RenderingServer::CANVAS_GROUP_MODE_DISABLED);
	cull->canvas_item_clear(group);
	draw(canvas);
	EXPECT_EQ(item_of(child)->canvas_group_owner, nullptr);
}

TEST_F(CanvasCullTest, TheCanvasModulateReachesOnlyTheRenderer) {
	RID canvas = cull->canvas_create();
	cull->canvas_set_modulate(canvas, Color(0.5f, 0.5f, 0.5f, 1));
	RID item = make_item(canvas);
	cull->canvas_item_set_self_modulate(item, Color(1, 0, 0, 1));
	draw(canvas);
	EXPECT_EQ(render.canvas_modulates.back(), Color(0.5f, 0.5f, 0.5f, 1));
	EXPECT_EQ(item_of(item)->final_modulate, Color(1, 0, 0, 1));
}

TEST_F(CanvasCullTest, SnappingRoundsOriginsToWholePixels) {
	RID canvas = cull->canvas_create();
	RID item = make_item(canvas, Rect2(0, 0, 10, 10), Transform2D(0, Vector2(10.5f, -0.5f)));
	draw(canvas, Rect2(0, 0, 800, 600), Transform2D(), 0xFFFFFFFF, true);
	EXPECT_EQ(item_of(item)->final_transform.origin, Vector2(11, 0));
}

TEST_F(CanvasCullTest, TheRendererReportsSdfUse) {
	RID canvas = cull->canvas_create();
	make_item(canvas);
	draw(canvas);
	EXPECT_FALSE(cull->was_sdf_used());
	render.report_sdf = true;
	draw(canvas);
	EXPECT_TRUE(cull->was_sdf_used());
}

TEST_F(CanvasCullTest, AnItemCannotBecomeItsOwnAncestor) {
	RID canvas = cull->canvas_create();
	RID a = make_item(canvas);
	RID b = make_item(a);
	RID c = make_item(b);
	for (RID target : {a, c}) {
		ErrorCapture capture;
		cull->canvas_item_set_parent(a, target);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "An item cannot be a child of itself or of its descendants.");
	}
	// The refused item is left without a parent; the tree stays finite.
	EXPECT_EQ(item_of(a)->parent, RID());
	cull->canvas_item_set_parent(a, canvas);
	EXPECT_EQ(draw(canvas).size(), 3u);
}

TEST_F(CanvasCullTest, RepeatSourcesPlaceTheirDescendants) {
	RID canvas = cull->canvas_create();
	RID source = make_item(canvas, Rect2(), Transform2D(0, Vector2(5, 5)));
	RID child = make_item(source, Rect2(0, 0, 10, 10));
	cull->canvas_set_item_mirroring(canvas, source, Vector2(100, 0));
	draw(canvas);
	EXPECT_EQ(item_of(source)->final_transform.origin, Vector2(5, 5));
	EXPECT_EQ(item_of(child)->repeat_source_item, item_of(source));
	// One repetition to the right: the bounds cover both copies.
	EXPECT_EQ(item_of(child)->global_rect_cache, Rect2(5, 5, 110, 10));
}

} // namespace test_renderer_canvas_cull
