// Emitting a signal with N connections (method-pointer callables on N
// receivers, one int argument) against a loop over a vector of
// std::function making the same calls with the same Variant argument.
// 0 connections is a user signal with a record but no callable (no anchor:
// an empty loop measures nothing); 5 is the largest snapshot kept on the
// stack, 6 the smallest on the heap.

#include "bench/bench_variant_setup.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/object.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <vector>

namespace {

class Receiver : public Object {
	VNCLASS(Receiver, Object);

public:
	int64_t total = 0;

	__attribute__((noinline)) void on_hit(int64_t p_amount) { total += p_amount; }
};

class Emitter : public Object {
	VNCLASS(Emitter, Object);
};

struct Receivers {
	std::vector<Receiver *> objects;

	explicit Receivers(int64_t p_count) {
		for (int64_t i = 0; i < p_count; i++) {
			objects.push_back(memnew(Receiver));
		}
	}
	~Receivers() {
		for (Receiver *r : objects) {
			memdelete(r);
		}
	}
	int64_t total() const {
		int64_t sum = 0;
		for (const Receiver *r : objects) {
			sum += r->total;
		}
		return sum;
	}
};

void BM_EmitSignal(benchmark::State &state) {
	Receivers receivers(state.range(0));
	Emitter *emitter = memnew(Emitter);
	const StringName hit("hit");
	emitter->add_user_signal(hit);
	for (Receiver *r : receivers.objects) {
		emitter->connect(hit, callable_mp(r, &Receiver::on_hit));
	}
	int64_t x = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(emitter->emit_signal(hit, ++x));
	}
	benchmark::DoNotOptimize(receivers.total());
	memdelete(emitter);
}
BENCHMARK(BM_EmitSignal)->Arg(0)->Arg(1)->Arg(5)->Arg(6)->Arg(32);

void BM_StdFunctionLoop(benchmark::State &state) {
	Receivers receivers(state.range(0));
	std::vector<std::function<void(const Variant &)>> slots;
	for (Receiver *r : receivers.objects) {
		slots.push_back([r](const Variant &p_amount) { r->on_hit(int64_t(p_amount)); });
	}
	int64_t x = 0;
	for (auto _ : state) {
		const Variant amount = ++x;
		for (const std::function<void(const Variant &)> &slot : slots) {
			slot(amount);
		}
		benchmark::DoNotOptimize(slots.data());
	}
	benchmark::DoNotOptimize(receivers.total());
}
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(5)->Arg(6)->Arg(32);

} // namespace

BENCHMARK_MAIN();
