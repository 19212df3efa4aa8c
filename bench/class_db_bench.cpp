// The class database on its hot paths, each against the obvious baseline:
// a method looked up by class and name, and an object created by class name,
// against a std::unordered_map of factories; a bound method called through
// its bind (Variant, validated and pointer forms) against the member called
// directly.

#include "bench/bench_variant_setup.h"
#include "core/object/class_db.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <unordered_map>

namespace {

class BenchBase : public Object {
	VNCLASS(BenchBase, Object);

public:
	int64_t total = 0;
	// Out of line, so the direct baseline is a real call.
	__attribute__((noinline)) void add(int64_t p_value) { total += p_value; }
	int64_t get_total() const { return total; }

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("add", "value"), &BenchBase::add);
		ClassDB::bind_method(D_METHOD("get_total"), &BenchBase::get_total);
	}
};

// A class a few levels down, so the lookup walks ancestors.
class BenchMiddle : public BenchBase {
	VNCLASS(BenchMiddle, BenchBase);
};

class BenchLeaf : public BenchMiddle {
	VNCLASS(BenchLeaf, BenchMiddle);
};

struct Registered {
	Registered() {
		ClassDB::register_class<BenchBase>();
		ClassDB::register_class<BenchMiddle>();
		ClassDB::register_class<BenchLeaf>();
	}
};

const Registered &registered() {
	static Registered r;
	return r;
}

void BM_GetMethodClassDB(benchmark::State &state) {
	registered();
	const StringName cls = "BenchLeaf";
	const StringName method = "add";
	for (auto _ : state) {
		benchmark::DoNotOptimize(ClassDB::get_method(cls, method));
	}
}
BENCHMARK(BM_GetMethodClassDB);

// The baseline: one map of "Class::method" keys (no inheritance walk).
void BM_GetMethodUnorderedMap(benchmark::State &state) {
	registered();
	std::unordered_map<std::string, MethodBind *> methods;
	methods["BenchLeaf::add"] = ClassDB::get_method("BenchLeaf", "add");
	methods["BenchLeaf::get_total"] = ClassDB::get_method("BenchLeaf", "get_total");
	const std::string key = "BenchLeaf::add";
	for (auto _ : state) {
		benchmark::DoNotOptimize(methods.find(key)->second);
	}
}
BENCHMARK(BM_GetMethodUnorderedMap);

void BM_InstantiateClassDB(benchmark::State &state) {
	registered();
	const StringName cls = "BenchLeaf";
	for (auto _ : state) {
		Object *object = ClassDB::instantiate(cls);
		benchmark::DoNotOptimize(object);
		memdelete(object);
	}
}
BENCHMARK(BM_InstantiateClassDB);

void BM_InstantiateUnorderedMap(benchmark::State &state) {
	registered();
	std::unordered_map<std::string, std::function<Object *()>> factories;
	factories["BenchLeaf"] = [] { return static_cast<Object *>(memnew(BenchLeaf)); };
	factories["BenchBase"] = [] { return static_cast<Object *>(memnew(BenchBase)); };
	const std::string cls = "BenchLeaf";
	for (auto _ : state) {
		Object *object = factories.find(cls)->second();
		benchmark::DoNotOptimize(object);
		memdelete(object);
	}
}
BENCHMARK(BM_InstantiateUnorderedMap);

void BM_CallDirect(benchmark::State &state) {
	registered();
	BenchBase *object = memnew(BenchBase);
	int64_t value = 1;
	for (auto _ : state) {
		benchmark::DoNotOptimize(value);
		object->add(value);
	}
	benchmark::DoNotOptimize(object->total);
	memdelete(object);
}
BENCHMARK(BM_CallDirect);

void BM_CallBindVariant(benchmark::State &state) {
	registered();
	BenchBase *object = memnew(BenchBase);
	MethodBind *bind = ClassDB::get_method("BenchBase", "add");
	const Variant value = int64_t(1);
	const Variant *args[] = { &value };
	Callable::CallError ce;
	for (auto _ : state) {
		benchmark::DoNotOptimize(bind->call(object, args, 1, ce));
	}
	memdelete(object);
}
BENCHMARK(BM_CallBindVariant);

void BM_CallBindValidated(benchmark::State &state) {
	registered();
	BenchBase *object = memnew(BenchBase);
	MethodBind *bind = ClassDB::get_method("BenchBase", "add");
	const Variant value = int64_t(1);
	const Variant *args[] = { &value };
	Variant result;
	for (auto _ : state) {
		bind->validated_call(object, args, &result);
	}
	benchmark::DoNotOptimize(object->total);
	memdelete(object);
}
BENCHMARK(BM_CallBindValidated);

void BM_CallBindPtr(benchmark::State &state) {
	registered();
	BenchBase *object = memnew(BenchBase);
	MethodBind *bind = ClassDB::get_method("BenchBase", "add");
	const int64_t value = 1;
	const void *args[] = { &value };
	for (auto _ : state) {
		bind->ptrcall(object, args, nullptr);
	}
	benchmark::DoNotOptimize(object->total);
	memdelete(object);
}
BENCHMARK(BM_CallBindPtr);

} // namespace

BENCHMARK_MAIN();
