// The threaded servers' command queue against the obvious alternative, a
// std::deque of std::function behind a std::mutex: one million small member
// calls pushed and then flushed, on one thread, so only the queue's own cost
// shows.

#include "core/templates/command_queue_mt.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <functional>
#include <mutex>

namespace {

constexpr int CALLS = 1000000;

struct Target {
	uint64_t sum = 0;
	void add(uint64_t p_value, float p_scale) { sum += p_value + uint64_t(p_scale); }
};

void BM_CommandQueueMT_PushFlush(benchmark::State &p_state) {
	CommandQueueMT queue;
	queue.reserve(65536);
	Target target;
	// The buffer keeps its capacity between flushes: a server's queue is
	// warm after its first frames. Warm it once, outside the timing.
	for (int i = 0; i < CALLS; i++) {
		queue.push_command(&target, &Target::add, uint64_t(i), 1.0f);
	}
	queue.flush_command_queue();
	for (auto _ : p_state) {
		for (int i = 0; i < CALLS; i++) {
			queue.push_command(&target, &Target::add, uint64_t(i), 1.0f);
		}
		queue.flush_command_queue();
		benchmark::DoNotOptimize(target.sum);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * CALLS);
}
BENCHMARK(BM_CommandQueueMT_PushFlush)->Unit(benchmark::kMillisecond);

void BM_MutexDequeFunction_PushFlush(benchmark::State &p_state) {
	std::mutex mutex;
	std::deque<std::function<void()>> queue;
	Target target;
	for (auto _ : p_state) {
		for (int i = 0; i < CALLS; i++) {
			std::lock_guard<std::mutex> lock(mutex);
			queue.emplace_back([&target, i] { target.add(uint64_t(i), 1.0f); });
		}
		while (true) {
			std::function<void()> call;
			{
				std::lock_guard<std::mutex> lock(mutex);
				if (queue.empty()) {
					break;
				}
				call = std::move(queue.front());
				queue.pop_front();
			}
			call();
		}
		benchmark::DoNotOptimize(target.sum);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * CALLS);
}
BENCHMARK(BM_MutexDequeFunction_PushFlush)->Unit(benchmark::kMillisecond);

} // namespace
