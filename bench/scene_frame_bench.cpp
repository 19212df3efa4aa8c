// One scene-tree frame against a plain loop of virtual calls over the same
// number of objects: an empty frame with 0, 1k and 10k processing nodes, and
// 10k one-shot timers counting down against a vector of countdowns.

#include "bench/bench_variant_setup.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/os/thread.h"
#include "scene/main/node.h"
#include "scene/main/scene_tree.h"
#include "scene/main/window.h"
#include "scene/register_scene_types.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

struct FrameSetup {
	FrameSetup() {
		Thread::make_main_thread();
		Variant::register_services();
		memnew(MessageQueue);
		register_scene_types();
	}
};

const FrameSetup &frame_setup() {
	static FrameSetup setup;
	return setup;
}

// Counts its process notifications: the least work a processing node does.
class TickNode : public Node {
	VNCLASS(TickNode, Node);

public:
	int64_t ticks = 0;

protected:
	static void _bind_methods() {}
	void _notification(int p_what) {
		if (p_what == NOTIFICATION_PROCESS) {
			ticks++;
		}
	}
};

void BM_Frame_Tree(benchmark::State &state) {
	frame_setup();
	ClassDB::register_class<TickNode>();
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	for (int i = 0; i < state.range(0); i++) {
		TickNode *n = memnew(TickNode);
		n->set_process(true);
		tree->get_root()->add_child(n);
	}
	for (auto _ : state) {
		tree->process(0.016);
	}
	memdelete(tree);
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame_Tree)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The baseline: the same objects behind a virtual call in a plain vector.
struct PlainTicker {
	virtual ~PlainTicker() = default;
	virtual void notify(int p_what) = 0;
};
struct PlainTick : PlainTicker {
	int64_t ticks = 0;
	void notify(int p_what) override {
		if (p_what == 17) {
			ticks++;
		}
	}
};

void BM_Frame_Plain(benchmark::State &state) {
	std::vector<std::unique_ptr<PlainTick>> owned;
	std::vector<PlainTicker *> list;
	for (int i = 0; i < state.range(0); i++) {
		owned.push_back(std::make_unique<PlainTick>());
		list.push_back(owned.back().get());
	}
	for (auto _ : state) {
		for (PlainTicker *t : list) {
			t->notify(17);
		}
		benchmark::ClobberMemory();
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame_Plain)->Arg(0)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

constexpr int TIMERS = 10000;

void BM_TimerChurn_Tree(benchmark::State &state) {
	frame_setup();
	SceneTree *tree = memnew(SceneTree);
	tree->initialize();
	for (auto _ : state) {
		for (int i = 0; i < TIMERS; i++) {
			tree->create_timer(0.01 * (i % 4 + 1));
		}
		while (tree->get_timer_count()) {
			tree->process(0.01);
		}
	}
	memdelete(tree);
	state.SetItemsProcessed(state.iterations() * TIMERS);
}
BENCHMARK(BM_TimerChurn_Tree)->Unit(benchmark::kMillisecond);

struct PlainTimer {
	double left;
};

void BM_TimerChurn_Plain(benchmark::State &state) {
	for (auto _ : state) {
		std::vector<std::unique_ptr<PlainTimer>> timers;
		for (int i = 0; i < TIMERS; i++) {
			timers.push_back(std::make_unique<PlainTimer>(PlainTimer{0.01 * (i % 4 + 1)}));
		}
		while (!timers.empty()) {
			for (size_t i = 0; i < timers.size();) {
				timers[i]->left -= 0.01;
				if (timers[i]->left <= 0) {
					timers[i] = std::move(timers.back());
					timers.pop_back();
				} else {
					i++;
				}
			}
		}
	}
	state.SetItemsProcessed(state.iterations() * TIMERS);
}
BENCHMARK(BM_TimerChurn_Plain)->Unit(benchmark::kMillisecond);

} // namespace
