// RID pools against a std::unordered_map from a 64-bit id to a record
// pointer: a churn of make and free, and lookups of live handles, for the
// single-threaded pool and the locked one (whose lookup is also measured
// against the map behind a lock).

#include "core/templates/rid_owner.h"

#include <benchmark/benchmark.h>

#include <mutex>

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace {

struct Record {
	uint64_t words[4] = {};
};

constexpr int COUNT = 4096;

// COUNT records under ids as spread as a RID's validator and index.
std::vector<uint64_t> fill_map(std::unordered_map<uint64_t, Record *> &r_map) {
	std::vector<uint64_t> ids(COUNT);
	for (int i = 0; i < COUNT; i++) {
		ids[i] = (uint64_t(i + 7) << 32) | uint64_t(i);
		r_map[ids[i]] = new Record();
	}
	return ids;
}

void clear_map(std::unordered_map<uint64_t, Record *> &r_map) {
	for (auto &entry : r_map) {
		delete entry.second;
	}
	r_map.clear();
}

template <bool THREAD_SAFE>
void BM_RIDOwnerMakeFree(benchmark::State &p_state) {
	RID_Owner<Record, THREAD_SAFE> owner(0, 4096);
	std::vector<RID> rids(COUNT);
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			rids[i] = owner.make_rid();
		}
		for (int i = 0; i < COUNT; i++) {
			owner.free(rids[i]);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_RIDOwnerMakeFree<false>);
BENCHMARK(BM_RIDOwnerMakeFree<true>);

void BM_UnorderedMapMakeFree(benchmark::State &p_state) {
	std::unordered_map<uint64_t, Record *> map;
	std::vector<uint64_t> ids(COUNT);
	uint64_t next_id = 1;
	for (auto _ : p_state) {
		for (int i = 0; i < COUNT; i++) {
			ids[i] = next_id++;
			map[ids[i]] = new Record();
		}
		for (int i = 0; i < COUNT; i++) {
			auto it = map.find(ids[i]);
			delete it->second;
			map.erase(it);
		}
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_UnorderedMapMakeFree);

template <bool THREAD_SAFE>
void BM_RIDOwnerGet(benchmark::State &p_state) {
	RID_Owner<Record, THREAD_SAFE> owner(0, 4096);
	std::vector<RID> rids(COUNT);
	for (int i = 0; i < COUNT; i++) {
		rids[i] = owner.make_rid();
	}
	for (auto _ : p_state) {
		uint64_t sum = 0;
		for (int i = 0; i < COUNT; i++) {
			sum += owner.get_or_null(rids[i])->words[0];
		}
		benchmark::DoNotOptimize(sum);
	}
	for (int i = 0; i < COUNT; i++) {
		owner.free(rids[i]);
	}
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_RIDOwnerGet<false>);
BENCHMARK(BM_RIDOwnerGet<true>);

void BM_UnorderedMapGet(benchmark::State &p_state) {
	std::unordered_map<uint64_t, Record *> map;
	const std::vector<uint64_t> ids = fill_map(map);
	for (auto _ : p_state) {
		uint64_t sum = 0;
		for (int i = 0; i < COUNT; i++) {
			sum += map.find(ids[i])->second->words[0];
		}
		benchmark::DoNotOptimize(sum);
	}
	clear_map(map);
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_UnorderedMapGet);

// The fair baseline of the locked pool: the same map behind the same kind of
// lock (recursive, as the pool's).
void BM_LockedUnorderedMapGet(benchmark::State &p_state) {
	std::unordered_map<uint64_t, Record *> map;
	std::recursive_mutex mutex;
	const std::vector<uint64_t> ids = fill_map(map);
	for (auto _ : p_state) {
		uint64_t sum = 0;
		for (int i = 0; i < COUNT; i++) {
			std::lock_guard<std::recursive_mutex> lock(mutex);
			sum += map.find(ids[i])->second->words[0];
		}
		benchmark::DoNotOptimize(sum);
	}
	clear_map(map);
	p_state.SetItemsProcessed(p_state.iterations() * COUNT);
}
BENCHMARK(BM_LockedUnorderedMapGet);

} // namespace

BENCHMARK_MAIN();
