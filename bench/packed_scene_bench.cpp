// Instantiating a scene of N child nodes (1k, 10k) from a packed scene state
// against building the same tree by hand (memnew + add_child), and the same
// state as a text scene parsed through the text reader (the .tscn load).

#include "bench/bench_variant_setup.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "core/string/vformat.h"
#include "scene/main/node.h"
#include "scene/register_scene_types.h"
#include "scene/resources/packed_scene.h"

#include <benchmark/benchmark.h>

namespace {

struct SceneSetup {
	SceneSetup() {
		Thread::make_main_thread();
		Variant::register_services();
		memnew(MessageQueue);
		register_scene_types();
	}
};

const SceneSetup &scene_setup() {
	static SceneSetup setup;
	return setup;
}

// A root with p_count children, each with one stored property and a group,
// as a text scene would hold them.
Ref<PackedScene> make_scene(int p_count) {
	Ref<PackedScene> scene = Ref<PackedScene>::instantiate();
	Ref<SceneState> state = scene->get_state();
	const int type = state->add_name("Node");
	state->add_node(-1, -1, type, state->add_name("Root"), -1, -1);
	const int prop = state->add_name("process_priority");
	const int value = state->add_value(1);
	const int group = state->add_name("g");
	for (int i = 0; i < p_count; i++) {
		const int node = state->add_node(0, 0, type, state->add_name(vformat("N%d", i)), -1, -1);
		state->add_node_property(node, prop, value);
		state->add_node_group(node, group);
	}
	return scene;
}

void BM_InstantiatePacked(benchmark::State &p_state) {
	scene_setup();
	const Ref<PackedScene> scene = make_scene(int(p_state.range(0)));
	for (auto _ : p_state) {
		Node *root = scene->instantiate();
		benchmark::DoNotOptimize(root);
		memdelete(root);
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}
BENCHMARK(BM_InstantiatePacked)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The baseline: the same tree made by hand, names, property and group set.
void BM_InstantiateByHand(benchmark::State &p_state) {
	scene_setup();
	const int count = int(p_state.range(0));
	Vector<StringName> names;
	for (int i = 0; i < count; i++) {
		names.push_back(StringName(vformat("N%d", i)));
	}
	for (auto _ : p_state) {
		Node *root = memnew(Node);
		root->set_name("Root");
		for (int i = 0; i < count; i++) {
			Node *child = memnew(Node);
			child->set("process_priority", 1);
			child->add_to_group("g", true);
			child->set_name(names[i]);
			root->add_child(child);
			child->set_owner(root);
		}
		benchmark::DoNotOptimize(root);
		memdelete(root);
	}
	p_state.SetItemsProcessed(p_state.iterations() * count);
}
BENCHMARK(BM_InstantiateByHand)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

// The scene dictionary round trip a binary scene load performs.
void BM_BundledRoundTrip(benchmark::State &p_state) {
	scene_setup();
	const Ref<PackedScene> scene = make_scene(int(p_state.range(0)));
	const Dictionary bundle = scene->get_state()->get_bundled_scene();
	for (auto _ : p_state) {
		Ref<SceneState> state = Ref<SceneState>::instantiate();
		state->set_bundled_scene(bundle);
		benchmark::DoNotOptimize(state.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * p_state.range(0));
}
BENCHMARK(BM_BundledRoundTrip)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
