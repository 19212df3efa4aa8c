// The canvas culling pass over 100k items against a brute-force loop over the
// same items: compose each transform with its parent's, test the bounds
// against the view and stable-sort the survivors by z.

#include "servers/rendering/renderer_canvas_cull.h"
#include "servers/rendering/rendering_server_globals.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr int ITEMS = 100000;
constexpr int PARENTS = 1000;
const Rect2 VIEW(0, 0, 1920, 1080);

// Counts the drawn list, as a renderer would walk it.
class CountingCanvasRender : public RendererCanvasRender {
public:
	int64_t drawn = 0;
	void canvas_render_items(RID, Item *p_item_list, const Color &, Light *, Light *, const Transform2D &, RenderingServer::CanvasItemTextureFilter, RenderingServer::CanvasItemTextureRepeat, bool, bool &, void *) override {
		for (Item *item = p_item_list; item; item = item->next) {
			drawn++;
		}
	}
	PolygonID request_polygon(const Vector<int> &, const Vector<Point2> &, const Vector<Color> &, const Vector<Point2> &, const Vector<int> &, const Vector<float> &, int) override { return 1; }
	void free_polygon(PolygonID) override {}
	RID light_create() override { return RID(); }
	void light_set_texture(RID, RID) override {}
	void light_set_use_shadow(RID, bool) override {}
	void light_update_shadow(RID, int, const Transform2D &, int, float, float, LightOccluderInstance *, const Rect2 &) override {}
	void light_update_directional_shadow(RID, int, const Transform2D &, int, float, const Rect2 &, LightOccluderInstance *) override {}
	void render_sdf(RID, LightOccluderInstance *) override {}
	RID occluder_polygon_create() override { return RID(); }
	void occluder_polygon_set_shape(RID, const Vector<Vector2> &, bool) override {}
	void occluder_polygon_set_cull_mode(RID, RenderingServer::CanvasOccluderPolygonCullMode) override {}
	void set_shadow_texture_size(int) override {}
	bool free(RID) override { return true; }
	void set_debug_redraw(bool, double, const Color &) override {}
};

struct Scene {
	std::vector<Transform2D> parent_xforms;
	std::vector<int> parent_of;
	std::vector<Transform2D> xforms;
	std::vector<Rect2> rects;
	std::vector<int> z;

	Scene() {
		std::mt19937 rng(7);
		std::uniform_real_distribution<float> pos(-1000.0f, 4000.0f);
		std::uniform_real_distribution<float> local(-50.0f, 50.0f);
		for (int i = 0; i < PARENTS; i++) {
			parent_xforms.push_back(Transform2D(0.0f, Vector2(pos(rng), pos(rng) * 0.5f)));
		}
		for (int i = 0; i < ITEMS; i++) {
			// Children are made together, as scenes instance them.
			parent_of.push_back(i / (ITEMS / PARENTS));
			xforms.push_back(Transform2D(0.0f, Vector2(local(rng), local(rng))));
			rects.push_back(Rect2(0, 0, 16, 16));
			z.push_back(int(rng() % 21) - 10);
		}
	}
};

const Scene &scene() {
	static Scene s;
	return s;
}

void BM_CanvasCull(benchmark::State &state) {
	const Scene &s = scene();
	CountingCanvasRender render;
	RSG::canvas_render = &render;
	RendererCanvasCull *cull = memnew(RendererCanvasCull);
	RID canvas = cull->canvas_create();
	std::vector<RID> parents;
	for (int i = 0; i < PARENTS; i++) {
		RID parent = cull->canvas_item_create();
		cull->canvas_item_set_parent(parent, canvas);
		cull->canvas_item_set_transform(parent, s.parent_xforms[i]);
		parents.push_back(parent);
	}
	for (int i = 0; i < ITEMS; i++) {
		RID item = cull->canvas_item_create();
		cull->canvas_item_set_parent(item, parents[s.parent_of[i]]);
		cull->canvas_item_set_transform(item, s.xforms[i]);
		cull->canvas_item_set_z_index(item, s.z[i]);
		cull->canvas_item_add_rect(item, s.rects[i], Color(1, 1, 1, 1));
	}
	RendererCanvasCull::Canvas *record = cull->canvas_owner.get_or_null(canvas);
	for (auto _ : state) {
		cull->render_canvas(RID(), record, Transform2D(), nullptr, nullptr, VIEW, RenderingServer::CANVAS_ITEM_TEXTURE_FILTER_DEFAULT, RenderingServer::CANVAS_ITEM_TEXTURE_REPEAT_DEFAULT, false, false, 0xFFFFFFFF);
	}
	state.counters["drawn"] = double(render.drawn) / double(state.iterations());
	cull->finalize();
	memdelete(cull);
	RSG::canvas_render = nullptr;
}
BENCHMARK(BM_CanvasCull)->Unit(benchmark::kMicrosecond);

void BM_BruteForceCull(benchmark::State &state) {
	const Scene &s = scene();
	struct Visible {
		int z;
		int index;
		Transform2D xform;
	};
	std::vector<Visible> visible;
	visible.reserve(ITEMS);
	int64_t drawn = 0;
	for (auto _ : state) {
		visible.clear();
		for (int i = 0; i < ITEMS; i++) {
			const Transform2D x = s.parent_xforms[s.parent_of[i]] * s.xforms[i];
			if (x.xform(s.rects[i]).intersects(VIEW, true)) {
				visible.push_back({s.z[i], i, x});
			}
		}
		std::stable_sort(visible.begin(), visible.end(), [](const Visible &a, const Visible &b) { return a.z < b.z; });
		drawn += int64_t(visible.size());
		benchmark::DoNotOptimize(visible.data());
	}
	state.counters["drawn"] = double(drawn) / double(state.iterations());
}
BENCHMARK(BM_BruteForceCull)->Unit(benchmark::kMicrosecond);

} // namespace
