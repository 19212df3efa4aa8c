// The server class registration that start-up runs once: its time and the
// heap allocations it makes, counted by replacing the C allocator (glibc
// only; elsewhere the count stays 0).

#include "bench/bench_variant_setup.h"
#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "servers/navigation_2d/navigation_server_2d.h"
#include "servers/navigation_3d/navigation_server_3d.h"
#include "servers/physics_2d/physics_server_2d.h"
#include "servers/physics_3d/physics_server_3d.h"
#include "servers/register_server_types.h"
#include "servers/text/text_server.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstddef>

static std::atomic<uint64_t> allocation_count{0};

#ifdef __GLIBC__
extern "C" {
void *__libc_malloc(size_t p_size);
void *__libc_realloc(void *p_ptr, size_t p_size);
void *__libc_calloc(size_t p_count, size_t p_size);

void *malloc(size_t p_size) {
	allocation_count.fetch_add(1, std::memory_order_relaxed);
	return __libc_malloc(p_size);
}

void *realloc(void *p_ptr, size_t p_size) {
	allocation_count.fetch_add(1, std::memory_order_relaxed);
	return __libc_realloc(p_ptr, p_size);
}

void *calloc(size_t p_count, size_t p_size) {
	allocation_count.fetch_add(1, std::memory_order_relaxed);
	return __libc_calloc(p_count, p_size);
}
}
#endif

namespace {

// Start-up runs the registration once, when no class is known yet; later
// runs find the classes initialised and measure the rest.
uint64_t first_run_allocations = 0;

void BM_RegisterServerClasses(benchmark::State &p_state) {
	uint64_t allocations = 0;
	for (auto _ : p_state) {
		p_state.PauseTiming();
		{
			// What start-up has made by the "Servers" stage.
			Engine engine;
			ProjectSettings settings;
			TextServerManager text_servers;
			PhysicsServer2DManager physics_2d;
			PhysicsServer3DManager physics_3d;
			NavigationServer2DManager navigation_2d;
			NavigationServer3DManager navigation_3d;
			const uint64_t before = allocation_count.load();
			p_state.ResumeTiming();
			register_server_classes();
			p_state.PauseTiming();
			allocations = allocation_count.load() - before;
			if (first_run_allocations == 0) {
				first_run_allocations = allocations;
			}
		}
		p_state.ResumeTiming();
	}
	p_state.counters["allocations"] = double(allocations);
	p_state.counters["first_run_allocations"] = double(first_run_allocations);
}
BENCHMARK(BM_RegisterServerClasses)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
