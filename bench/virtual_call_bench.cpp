// Overridable hooks against a plain C++ virtual call: the hook routine with
// nothing overriding it (the engine runs its default), with a native
// extension override (resolved once, then a cache load and an indirect
// call), and with a script override (Variant arguments and result).

#include "bench/bench_variant_setup.h"
#include "core/object/script_language.h"
#include "core/object/vnvirtual.h"

#include <benchmark/benchmark.h>

namespace {

class Hooked : public Object {
	VNCLASS(Hooked, Object);

public:
	VNVIRTUAL_CONST(_value, int64_t(int64_t))

	int64_t value(int64_t p_x) const {
		int64_t ret = p_x;
		_vnvirtual__value_call(p_x, ret);
		return ret;
	}
};

struct PlainBase {
	virtual int64_t value(int64_t p_x) const { return p_x; }
	virtual ~PlainBase() {}
};
struct PlainDerived : PlainBase {
	// Out of line, so the baseline is a real indirect call.
	__attribute__((noinline)) int64_t value(int64_t p_x) const override { return p_x + 1; }
};

void native_value(void *, const void **p_args, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = *static_cast<const int64_t *>(p_args[0]) + 1;
}
void *resolve(void *, const StringName *, uint32_t) {
	return reinterpret_cast<void *>(&native_value);
}

class ValueScript : public ScriptInstance {
public:
	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	bool has_method(const StringName &) const override { return true; }
	Variant callp(const StringName &, const Variant **p_args, int, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_OK;
		return int64_t(*p_args[0]) + 1;
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
};

void BM_PlainVirtual(benchmark::State &state) {
	PlainDerived derived;
	PlainBase *base = &derived;
	int64_t x = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(base);
		x = base->value(x);
		benchmark::DoNotOptimize(x);
	}
}
BENCHMARK(BM_PlainVirtual);

void BM_HookWithoutOverride(benchmark::State &state) {
	Hooked *object = memnew(Hooked);
	int64_t x = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(object);
		x = object->value(x) + 1;
		benchmark::DoNotOptimize(x);
	}
	memdelete(object);
}
BENCHMARK(BM_HookWithoutOverride);

void BM_HookExtensionOverride(benchmark::State &state) {
	Hooked *object = memnew(Hooked);
	ObjectExtension extension;
	extension.get_virtual_by_hash = &resolve;
	object->_set_extension(&extension, nullptr);
	int64_t x = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(object);
		x = object->value(x);
		benchmark::DoNotOptimize(x);
	}
	object->_set_extension(nullptr, nullptr);
	memdelete(object);
}
BENCHMARK(BM_HookExtensionOverride);

void BM_HookScriptOverride(benchmark::State &state) {
	Hooked *object = memnew(Hooked);
	object->set_script_instance(memnew(ValueScript));
	int64_t x = 0;
	for (auto _ : state) {
		benchmark::DoNotOptimize(object);
		x = object->value(x);
		benchmark::DoNotOptimize(x);
	}
	memdelete(object);
}
BENCHMARK(BM_HookScriptOverride);

} // namespace

BENCHMARK_MAIN();
