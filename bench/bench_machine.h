#pragma once

// What a benchmark run measures besides the code: the allocator's state and
// the CPUs the threads get.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sched.h>

#include <cstdlib>

namespace bench_machine {

// glibc defaults unless VANTOR_BENCH_KEEP_BLOCKS=1 raises the mmap and trim
// thresholds (freed blocks stay in the heap, so the page faults of large
// buffers drop out). The run's context says which state was measured.
struct AllocatorState {
	AllocatorState() {
		const char *keep = std::getenv("VANTOR_BENCH_KEEP_BLOCKS");
		const bool kept = keep != nullptr && keep[0] == '1';
		if (kept) {
			mallopt(M_MMAP_THRESHOLD, 1 << 30);
			mallopt(M_TRIM_THRESHOLD, 1 << 30);
		}
		benchmark::AddCustomContext("allocator", kept ? "glibc, blocks kept (mmap/trim thresholds 1 GiB)" : "glibc defaults");
	}
};

inline const AllocatorState allocator_state;

// False (and the case skipped) when the process may run on fewer CPUs than
// p_threads: the threads would take turns and the case would measure time
// slicing.
inline bool has_cpus_for(benchmark::State &p_state, int p_threads) {
	cpu_set_t set;
	if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) < p_threads) {
		p_state.SkipWithError("fewer CPUs than threads: pin the run to enough CPUs");
		return false;
	}
	return true;
}

} // namespace bench_machine
