// The undo and redo history against its obvious baseline: committing
// ACTION_COUNT actions of one do- and one undo-method each, then undoing
// all and redoing all, against a std::vector of std::function pairs making
// the same calls.

#include "bench/bench_variant_setup.h"
#include "core/object/class_db.h"
#include "core/object/undo_redo.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int ACTION_COUNT = 10000;

class BenchCounter : public Object {
	VNCLASS(BenchCounter, Object);

public:
	int64_t count = 0;

	void increment() { count++; }
	void decrement() { count--; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("increment"), &BenchCounter::increment);
		ClassDB::bind_method(D_METHOD("decrement"), &BenchCounter::decrement);
	}
};

void BM_UndoRedoCommitUndoRedo(benchmark::State &state) {
	BenchCounter *counter = memnew(BenchCounter);
	const Callable increment(counter, "increment");
	const Callable decrement(counter, "decrement");
	const String name = "Step";
	for (auto _ : state) {
		UndoRedo *history = memnew(UndoRedo);
		for (int i = 0; i < ACTION_COUNT; i++) {
			history->create_action(name);
			history->add_do_method(increment);
			history->add_undo_method(decrement);
			history->commit_action();
		}
		while (history->undo()) {
		}
		while (history->redo()) {
		}
		memdelete(history);
	}
	if (counter->count != int64_t(ACTION_COUNT) * int64_t(state.iterations())) {
		state.SkipWithError("the history did not make every call");
	}
	memdelete(counter);
	state.SetItemsProcessed(state.iterations() * ACTION_COUNT);
}
BENCHMARK(BM_UndoRedoCommitUndoRedo)->Unit(benchmark::kMicrosecond);

void BM_StdFunctionHistory(benchmark::State &state) {
	BenchCounter *counter = memnew(BenchCounter);
	for (auto _ : state) {
		std::vector<std::pair<std::function<void()>, std::function<void()>>> history;
		size_t current = 0;
		for (int i = 0; i < ACTION_COUNT; i++) {
			history.emplace_back([counter] { counter->increment(); }, [counter] { counter->decrement(); });
			history.back().first();
			current++;
		}
		while (current > 0) {
			history[--current].second();
		}
		while (current < history.size()) {
			history[current++].first();
		}
		benchmark::DoNotOptimize(history.data());
	}
	if (counter->count != int64_t(ACTION_COUNT) * int64_t(state.iterations())) {
		state.SkipWithError("the baseline did not make every call");
	}
	memdelete(counter);
	state.SetItemsProcessed(state.iterations() * ACTION_COUNT);
}
BENCHMARK(BM_StdFunctionHistory)->Unit(benchmark::kMicrosecond);

} // namespace
