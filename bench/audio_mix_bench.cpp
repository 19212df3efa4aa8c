// The audio server's mix step: one 512-frame step with 0, 1, 16 and 64
// playbacks routed to 1 or 4 buses, no effects, against a plain float loop
// that does the same work over the same buffers (mix each source, ramp its
// gain into each bus, sum the buses, convert to the driver's integers).
// Also the heap allocations of a steady-state step, counted by replacing the
// C allocator (glibc only; elsewhere the count stays 0), and the lock-free
// list's insert, erase and walk.

#include "bench/bench_variant_setup.h"
#include "servers/audio/audio_server.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstddef>
#include <vector>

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

// A source as cheap as a source can be: a phase ramp.
class RampPlayback : public AudioStreamPlayback {
	VNCLASS(RampPlayback, AudioStreamPlayback);

public:
	float phase = 0.0f;
	float step = 0.001f;
	void start(double) override {}
	bool is_playing() const override { return true; }
	int mix(AudioFrame *p_buffer, float, int p_frames) override {
		for (int i = 0; i < p_frames; i++) {
			phase += step;
			if (phase > 1.0f) {
				phase -= 2.0f;
			}
			p_buffer[i] = AudioFrame(phase * 0.01f, -phase * 0.01f);
		}
		return p_frames;
	}
};

static Vector<AudioFrame> unity() {
	Vector<AudioFrame> v;
	for (int i = 0; i < 4; i++) {
		v.push_back(AudioFrame(0.5f, 0.5f));
	}
	return v;
}

struct ServerSetup {
	AudioServer server;
	std::vector<Ref<RampPlayback>> playbacks;
	std::vector<int32_t> out = std::vector<int32_t>(512 * 2);

	ServerSetup(int p_playbacks, int p_buses) {
		server.init();
		server.set_bus_count(p_buses);
		for (int i = 0; i < p_playbacks; i++) {
			Ref<RampPlayback> playback = Ref<RampPlayback>::instantiate();
			playback->step = 0.001f * float(i + 1);
			HashMap<StringName, Vector<AudioFrame>> map;
			map[server.get_bus_name(i % p_buses)] = unity();
			server.start_playback_stream(Ref<AudioStreamPlayback>(playback.ptr()), map);
			playbacks.push_back(playback);
		}
		server._driver_process(512, out.data()); // first step: nodes settle
	}
	~ServerSetup() { server.finish(); }
};

static void BM_ServerMixStep(benchmark::State &p_state) {
	const int playbacks = int(p_state.range(0));
	const int buses = int(p_state.range(1));
	ServerSetup setup(playbacks, buses);
	uint64_t steps = 0;
	const uint64_t before = allocation_count.load();
	for (auto _ : p_state) {
		setup.server._driver_process(512, setup.out.data());
		benchmark::DoNotOptimize(setup.out.data());
		steps++;
	}
	p_state.counters["allocs_per_step"] = double(allocation_count.load() - before) / double(steps);
	p_state.SetItemsProcessed(int64_t(steps) * 512);
}

// The same work as a plain loop: every source mixed into a scratch buffer,
// ramped into its bus, buses gained and summed into the master, the master
// converted to integers.
static void BM_PlainMixLoop(benchmark::State &p_state) {
	const int playbacks = int(p_state.range(0));
	const int buses = int(p_state.range(1));
	std::vector<Ref<RampPlayback>> sources;
	for (int i = 0; i < playbacks; i++) {
		Ref<RampPlayback> playback = Ref<RampPlayback>::instantiate();
		playback->step = 0.001f * float(i + 1);
		sources.push_back(playback);
	}
	std::vector<AudioFrame> scratch(512 + 64);
	std::vector<std::vector<AudioFrame>> bus(buses, std::vector<AudioFrame>(512));
	std::vector<int32_t> out(512 * 2);
	uint64_t steps = 0;
	for (auto _ : p_state) {
		for (auto &b : bus) {
			std::fill(b.begin(), b.end(), AudioFrame());
		}
		for (int i = 0; i < playbacks; i++) {
			sources[i]->mix(scratch.data() + 64, 1.0f, 512);
			AudioFrame *dst = bus[i % buses].data();
			for (int f = 0; f < 512; f++) {
				const float t = float(f) / 512.0f;
				const AudioFrame g = AudioFrame(0.5f, 0.5f) * t + AudioFrame(0.5f, 0.5f) * (1.0f - t);
				dst[f] += scratch[f] * g;
			}
		}
		for (int b = buses - 1; b >= 0; b--) {
			const float gain = std::exp(0.0f * 0.115129255f);
			for (int f = 0; f < 512; f++) {
				bus[b][f] *= gain;
			}
			if (b > 0) {
				for (int f = 0; f < 512; f++) {
					bus[0][f] += bus[b][f];
				}
			}
		}
		for (int f = 0; f < 512; f++) {
			out[f * 2] = int32_t(CLAMP(bus[0][f].left, -1.0f, 1.0f) * 1048575.0f) * 2048;
			out[f * 2 + 1] = int32_t(CLAMP(bus[0][f].right, -1.0f, 1.0f) * 1048575.0f) * 2048;
		}
		benchmark::DoNotOptimize(out.data());
		steps++;
	}
	p_state.SetItemsProcessed(int64_t(steps) * 512);
}

static void mix_args(benchmark::internal::Benchmark *p_bench) {
	for (int playbacks : {0, 1, 16, 64}) {
		for (int buses : {1, 4}) {
			p_bench->Args({playbacks, buses});
		}
	}
}

BENCHMARK(BM_ServerMixStep)->Apply(mix_args);
BENCHMARK(BM_PlainMixLoop)->Apply(mix_args);

// The lock-free list: insert 64 values, walk them, erase them, release.
static void BM_SafeListInsertWalkErase(benchmark::State &p_state) {
	SafeList<int *> list;
	int values[64];
	int64_t sum = 0;
	for (auto _ : p_state) {
		for (int &v : values) {
			list.insert(&v);
		}
		for (SafeList<int *>::Iterator it = list.begin(); it.is_valid(); ++it) {
			sum += intptr_t(*it) & 1;
		}
		for (SafeList<int *>::Iterator it = list.begin(); it.is_valid(); ++it) {
			list.erase(it.node());
		}
		list.maybe_cleanup();
	}
	benchmark::DoNotOptimize(sum);
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * 64);
}
BENCHMARK(BM_SafeListInsertWalkErase);

BENCHMARK_MAIN();
