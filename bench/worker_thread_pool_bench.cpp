// WorkerThreadPool against a plain std::thread pool (one mutex, one condition
// variable, a std::deque of std::function jobs) doing the same work: many
// empty tasks, and one large index range split over the workers.

#include "core/object/worker_thread_pool.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace {

constexpr int WORKERS = 4;
constexpr int EMPTY_TASKS = 100000;
constexpr int ELEMENTS = 1000000;

class PlainPool {
	std::mutex mutex;
	std::condition_variable wake;
	std::condition_variable idle;
	std::deque<std::function<void()>> jobs;
	std::vector<std::thread> threads;
	int pending = 0;
	bool stop = false;

	void worker() {
		std::unique_lock<std::mutex> lock(mutex);
		while (true) {
			wake.wait(lock, [this] { return stop || !jobs.empty(); });
			if (jobs.empty()) {
				return;
			}
			std::function<void()> job = std::move(jobs.front());
			jobs.pop_front();
			lock.unlock();
			job();
			lock.lock();
			if (--pending == 0) {
				idle.notify_all();
			}
		}
	}

public:
	void add(std::function<void()> p_job) {
		{
			std::lock_guard<std::mutex> lock(mutex);
			jobs.push_back(std::move(p_job));
			pending++;
		}
		wake.notify_one();
	}
	void wait_all() {
		std::unique_lock<std::mutex> lock(mutex);
		idle.wait(lock, [this] { return pending == 0; });
	}
	explicit PlainPool(int p_threads) {
		for (int i = 0; i < p_threads; i++) {
			threads.emplace_back([this] { worker(); });
		}
	}
	~PlainPool() {
		{
			std::lock_guard<std::mutex> lock(mutex);
			stop = true;
		}
		wake.notify_all();
		for (std::thread &thread : threads) {
			thread.join();
		}
	}
};

std::vector<float> &element_data() {
	static std::vector<float> data(ELEMENTS, 1.0f);
	return data;
}

void touch_element(void *p_data, uint32_t p_index) {
	float *data = static_cast<float *>(p_data);
	data[p_index] = data[p_index] * 1.0001f + 0.5f;
}

void BM_Pool_EmptyTasks(benchmark::State &p_state) {
	WorkerThreadPool pool;
	pool.init(WORKERS);
	std::vector<WorkerThreadPool::TaskID> ids(EMPTY_TASKS);
	for (auto _ : p_state) {
		for (int i = 0; i < EMPTY_TASKS; i++) {
			ids[size_t(i)] = pool.add_function_task(
			    +[](void *) {}, nullptr, true);
		}
		for (WorkerThreadPool::TaskID id : ids) {
			pool.wait_for_task_completion(id);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * EMPTY_TASKS);
}
BENCHMARK(BM_Pool_EmptyTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Plain_EmptyTasks(benchmark::State &p_state) {
	PlainPool pool(WORKERS);
	for (auto _ : p_state) {
		for (int i = 0; i < EMPTY_TASKS; i++) {
			pool.add([] {});
		}
		pool.wait_all();
	}
	p_state.SetItemsProcessed(p_state.iterations() * EMPTY_TASKS);
}
BENCHMARK(BM_Plain_EmptyTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pool_GroupTask(benchmark::State &p_state) {
	WorkerThreadPool pool;
	pool.init(WORKERS);
	float *data = element_data().data();
	for (auto _ : p_state) {
		pool.wait_for_group_task_completion(pool.add_function_group_task(&touch_element, data, ELEMENTS, -1, true));
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENTS);
}
BENCHMARK(BM_Pool_GroupTask)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same sharing the pool does: each job claims indices from one counter.
void BM_Plain_GroupTask(benchmark::State &p_state) {
	PlainPool pool(WORKERS);
	float *data = element_data().data();
	for (auto _ : p_state) {
		std::atomic<uint32_t> next{0};
		for (int t = 0; t < WORKERS; t++) {
			pool.add([&next, data] {
				for (uint32_t i = next.fetch_add(1); i < uint32_t(ELEMENTS); i = next.fetch_add(1)) {
					touch_element(data, i);
				}
			});
		}
		pool.wait_all();
	}
	p_state.SetItemsProcessed(p_state.iterations() * ELEMENTS);
}
BENCHMARK(BM_Plain_GroupTask)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
