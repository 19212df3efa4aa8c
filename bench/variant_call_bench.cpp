// Built-in method calls: a call by name (Variant::callp) against the
// validated and pointer forms fetched once and a direct C++ call; and the
// method-table lookup (AHashMap over interned names) against
// std::unordered_map with the same cached hashes.

#include "core/string/string_name.h"
#include "core/templates/a_hash_map.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

#include <unordered_map>
#include <vector>

namespace variant_call_bench {

struct Setup {
	Setup() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_operator_tables();
		Variant::_register_variant_methods();
	}
};

const Setup setup;

void BM_CallpLength(benchmark::State &p_state) {
	Variant text = "hello world";
	const StringName name("length");
	Variant ret;
	Callable::CallError error;
	for (auto _ : p_state) {
		text.callp(name, nullptr, 0, ret, error);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_CallpLength);

void BM_ValidatedLength(benchmark::State &p_state) {
	Variant text = "hello world";
	const Variant::ValidatedBuiltInMethod length = Variant::get_validated_builtin_method(Variant::STRING, "length");
	Variant ret = 0;
	for (auto _ : p_state) {
		length(&text, nullptr, 0, &ret);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_ValidatedLength);

void BM_PtrLength(benchmark::State &p_state) {
	String text = "hello world";
	const Variant::PTRBuiltInMethod length = Variant::get_ptr_builtin_method_with_compatibility(Variant::STRING, "length", Variant::get_builtin_method_hash(Variant::STRING, "length"));
	int64_t ret = 0;
	for (auto _ : p_state) {
		length(&text, nullptr, &ret, 0);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_PtrLength);

void BM_DirectLength(benchmark::State &p_state) {
	String text = "hello world";
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(text);
		int64_t ret = text.length();
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_DirectLength);

// A call with arguments and a default: argument conversion shows here.
void BM_CallpFind(benchmark::State &p_state) {
	Variant text = "hello world";
	const StringName name("find");
	const Variant what = "wor";
	const Variant *args[] = {&what};
	Variant ret;
	Callable::CallError error;
	for (auto _ : p_state) {
		text.callp(name, args, 1, ret, error);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_CallpFind);

struct StringNameStdHasher {
	size_t operator()(const StringName &p_name) const { return p_name.hash(); }
};

// Every String method name, looked up in turn.
std::vector<StringName> method_names() {
	std::vector<StringName> names;
	for (const StringName &name : builtin_method_names[Variant::STRING]) {
		names.push_back(name);
	}
	return names;
}

void BM_LookupAHashMap(benchmark::State &p_state) {
	const std::vector<StringName> names = method_names();
	AHashMap<StringName, int> map;
	for (size_t i = 0; i < names.size(); i++) {
		map.insert(names[i], int(i));
	}
	for (auto _ : p_state) {
		for (const StringName &name : names) {
			benchmark::DoNotOptimize(map.getptr(name));
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_LookupAHashMap);

void BM_LookupStdUnorderedMap(benchmark::State &p_state) {
	const std::vector<StringName> names = method_names();
	std::unordered_map<StringName, int, StringNameStdHasher> map;
	for (size_t i = 0; i < names.size(); i++) {
		map.emplace(names[i], int(i));
	}
	for (auto _ : p_state) {
		for (const StringName &name : names) {
			auto it = map.find(name);
			benchmark::DoNotOptimize(it);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(names.size()));
}
BENCHMARK(BM_LookupStdUnorderedMap);

// Names that are not in the table: a miss ends at the first slot whose
// resident is nearer its home.
void BM_MissAHashMap(benchmark::State &p_state) {
	const std::vector<StringName> names = method_names();
	AHashMap<StringName, int> map;
	for (size_t i = 0; i < names.size(); i++) {
		map.insert(names[i], int(i));
	}
	std::vector<StringName> misses;
	for (int i = 0; i < 100; i++) {
		misses.push_back(StringName(String("absent_") + String::num_int64(i)));
	}
	for (auto _ : p_state) {
		for (const StringName &name : misses) {
			benchmark::DoNotOptimize(map.getptr(name));
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(misses.size()));
}
BENCHMARK(BM_MissAHashMap);

void BM_MissStdUnorderedMap(benchmark::State &p_state) {
	const std::vector<StringName> names = method_names();
	std::unordered_map<StringName, int, StringNameStdHasher> map;
	for (size_t i = 0; i < names.size(); i++) {
		map.emplace(names[i], int(i));
	}
	std::vector<StringName> misses;
	for (int i = 0; i < 100; i++) {
		misses.push_back(StringName(String("absent_") + String::num_int64(i)));
	}
	for (auto _ : p_state) {
		for (const StringName &name : misses) {
			auto it = map.find(name);
			benchmark::DoNotOptimize(it);
		}
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * int64_t(misses.size()));
}
BENCHMARK(BM_MissStdUnorderedMap);

} // namespace variant_call_bench
