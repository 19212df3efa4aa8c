// The object model against plain C++: a bound method called by name, with
// validated Variants and with native pointers, against a virtual call;
// memnew/memdelete against creation by class name; object-database
// lookups against a std::unordered_map from id to object.

#include "bench/bench_variant_setup.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/object/object.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace {

class Counter : public Object {
	VNCLASS(Counter, Object);

public:
	int64_t value = 0;
	int64_t add(int64_t p_amount) {
		value += p_amount;
		return value;
	}

protected:
	static void _bind_methods() { ClassDB::bind_method(D_METHOD("add", "amount"), &Counter::add); }
};

struct PlainBase {
	virtual int64_t add(int64_t p_amount) = 0;
	virtual ~PlainBase() {}
};
struct PlainCounter : PlainBase {
	int64_t value = 0;
	// Out of line, so the baseline is a real indirect call.
	__attribute__((noinline)) int64_t add(int64_t p_amount) override {
		value += p_amount;
		return value;
	}
};

void register_counter() {
	ClassDB::register_class<Counter>();
}

void BM_PlainVirtualCall(benchmark::State &state) {
	PlainCounter counter;
	PlainBase *base = &counter;
	for (auto _ : state) {
		benchmark::DoNotOptimize(base->add(1));
	}
}
BENCHMARK(BM_PlainVirtualCall);

void BM_CallByName(benchmark::State &state) {
	register_counter();
	Counter *counter = memnew(Counter);
	const StringName method("add");
	const Variant one = 1;
	const Variant *args[] = {&one};
	for (auto _ : state) {
		Callable::CallError ce;
		benchmark::DoNotOptimize(counter->callp(method, args, 1, ce));
	}
	memdelete(counter);
}
BENCHMARK(BM_CallByName);

void BM_ValidatedCall(benchmark::State &state) {
	register_counter();
	Counter *counter = memnew(Counter);
	MethodBind *bind = ClassDB::get_method("Counter", "add");
	const Variant one = 1;
	const Variant *args[] = {&one};
	Variant ret = int64_t(0);
	for (auto _ : state) {
		bind->validated_call(counter, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
	memdelete(counter);
}
BENCHMARK(BM_ValidatedCall);

void BM_PointerCall(benchmark::State &state) {
	register_counter();
	Counter *counter = memnew(Counter);
	MethodBind *bind = ClassDB::get_method("Counter", "add");
	const int64_t one = 1;
	const void *args[] = {&one};
	int64_t ret = 0;
	for (auto _ : state) {
		bind->ptrcall(counter, args, &ret);
		benchmark::DoNotOptimize(ret);
	}
	memdelete(counter);
}
BENCHMARK(BM_PointerCall);

void BM_MemnewMemdelete(benchmark::State &state) {
	register_counter();
	for (auto _ : state) {
		Counter *counter = memnew(Counter);
		benchmark::DoNotOptimize(counter);
		memdelete(counter);
	}
}
BENCHMARK(BM_MemnewMemdelete);

void BM_InstantiateByName(benchmark::State &state) {
	register_counter();
	const StringName name("Counter");
	for (auto _ : state) {
		Object *counter = ClassDB::instantiate(name);
		benchmark::DoNotOptimize(counter);
		memdelete(counter);
	}
}
BENCHMARK(BM_InstantiateByName);

constexpr int LOOKUP_OBJECTS = 4096;

// Ids of live objects, visited in a scattered order.
struct LiveObjects {
	std::vector<Object *> objects;
	std::vector<ObjectID> order;

	LiveObjects() {
		for (int i = 0; i < LOOKUP_OBJECTS; i++) {
			objects.push_back(memnew(Object));
		}
		for (int i = 0; i < LOOKUP_OBJECTS; i++) {
			order.push_back(objects[(size_t(i) * 2654435761u) % LOOKUP_OBJECTS]->get_instance_id());
		}
	}
	~LiveObjects() {
		for (Object *object : objects) {
			memdelete(object);
		}
	}
};

void BM_ObjectDBLookup(benchmark::State &state) {
	LiveObjects live;
	size_t i = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(ObjectDB::get_instance(live.order[i]));
		i = (i + 1) % LOOKUP_OBJECTS;
	}
}
BENCHMARK(BM_ObjectDBLookup);

void BM_UnorderedMapLookup(benchmark::State &state) {
	LiveObjects live;
	std::unordered_map<uint64_t, Object *> map;
	for (Object *object : live.objects) {
		map[uint64_t(object->get_instance_id())] = object;
	}
	size_t i = 0;
	for (auto _ : state) {
		auto found = map.find(uint64_t(live.order[i]));
		benchmark::DoNotOptimize(found == map.end() ? nullptr : found->second);
		i = (i + 1) % LOOKUP_OBJECTS;
	}
}
BENCHMARK(BM_UnorderedMapLookup);

} // namespace

BENCHMARK_MAIN();
