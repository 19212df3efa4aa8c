// The deferred call queue against its obvious baseline: pushing CALL_COUNT
// calls of one method with one integer argument and flushing them, against a
// std::vector of std::function drained in a loop making the same calls.

#include "bench/bench_variant_setup.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

constexpr int CALL_COUNT = 100000;

class BenchCounter : public Object {
	VNCLASS(BenchCounter, Object);

public:
	int64_t count = 0;

	void add(int64_t p_amount) { count += p_amount; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "amount"), &BenchCounter::add);
	}
};

void check_count(benchmark::State &state, const BenchCounter *p_counter) {
	if (p_counter->count != int64_t(CALL_COUNT) * int64_t(state.iterations())) {
		state.SkipWithError("not every call was made");
	}
	state.SetItemsProcessed(state.iterations() * CALL_COUNT);
}

// p_by_name: a Callable naming the method, looked up through the class
// database at each call; otherwise a method-pointer Callable.
void push_and_flush(benchmark::State &state, bool p_by_name) {
	BenchCounter *counter = memnew(BenchCounter);
	const Callable callable = p_by_name ? Callable(counter, "add") : callable_mp(counter, &BenchCounter::add);
	CallQueue queue;
	for (auto _ : state) {
		for (int i = 0; i < CALL_COUNT; i++) {
			queue.push_callable(callable, 1);
		}
		queue.flush();
	}
	check_count(state, counter);
	memdelete(counter);
}

void BM_CallQueueMethodPointer(benchmark::State &state) {
	push_and_flush(state, false);
}
BENCHMARK(BM_CallQueueMethodPointer)->Unit(benchmark::kMicrosecond);

void BM_CallQueueMethodByName(benchmark::State &state) {
	push_and_flush(state, true);
}
BENCHMARK(BM_CallQueueMethodByName)->Unit(benchmark::kMicrosecond);

void BM_StdFunctionQueue(benchmark::State &state) {
	BenchCounter *counter = memnew(BenchCounter);
	std::vector<std::function<void()>> queue;
	for (auto _ : state) {
		for (int i = 0; i < CALL_COUNT; i++) {
			const int64_t amount = 1;
			queue.emplace_back([counter, amount] { counter->add(amount); });
		}
		for (const std::function<void()> &call : queue) {
			call();
		}
		queue.clear();
		benchmark::DoNotOptimize(queue.data());
	}
	check_count(state, counter);
	memdelete(counter);
}
BENCHMARK(BM_StdFunctionQueue)->Unit(benchmark::kMicrosecond);

} // namespace
