// Packed array methods through their pointer-call entries against the
// standard algorithms on the same data: sort against std::sort, bsearch
// against std::lower_bound, find against std::find, to_byte_array against a
// memcpy; and PackedInt32Array.get by name, validated, by pointer and direct.

#include "bench/bench_variant_setup.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"
#include "core/variant/variant_internal.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace variant_call_packed_bench {

struct Setup {
	Setup() { Variant::_register_variant_methods(); }
};

const Setup setup;

Variant::PTRBuiltInMethod ptr_method(Variant::Type p_type, const char *p_name) {
	return Variant::get_ptr_builtin_method_with_compatibility(p_type, p_name, Variant::get_builtin_method_hash(p_type, p_name));
}

std::vector<int32_t> random_ints(int64_t p_count) {
	std::mt19937 rng(12345);
	std::vector<int32_t> values(static_cast<size_t>(p_count));
	for (int32_t &v : values) {
		v = int32_t(rng());
	}
	return values;
}

PackedInt32Array packed_of(const std::vector<int32_t> &p_values) {
	PackedInt32Array array;
	array.resize(int64_t(p_values.size()));
	memcpy(array.ptrw(), p_values.data(), p_values.size() * sizeof(int32_t));
	return array;
}

// Each iteration sorts a fresh copy of the same random data; both sides pay
// the same copy.
void BM_PackedSort(benchmark::State &p_state) {
	const std::vector<int32_t> source = random_ints(p_state.range(0));
	const Variant::PTRBuiltInMethod sort = ptr_method(Variant::PACKED_INT32_ARRAY, "sort");
	PackedInt32Array array = packed_of(source);
	for (auto _ : p_state) {
		memcpy(array.ptrw(), source.data(), source.size() * sizeof(int32_t));
		sort(&array, nullptr, nullptr, 0);
		benchmark::DoNotOptimize(array.ptr());
	}
}
BENCHMARK(BM_PackedSort)->Arg(1 << 14);

void BM_StdSort(benchmark::State &p_state) {
	const std::vector<int32_t> source = random_ints(p_state.range(0));
	std::vector<int32_t> array = source;
	for (auto _ : p_state) {
		memcpy(array.data(), source.data(), source.size() * sizeof(int32_t));
		std::sort(array.begin(), array.end());
		benchmark::DoNotOptimize(array.data());
	}
}
BENCHMARK(BM_StdSort)->Arg(1 << 14);

// 1,024 look-ups of values from the array per iteration.
void BM_PackedBsearch(benchmark::State &p_state) {
	std::vector<int32_t> source = random_ints(p_state.range(0));
	std::sort(source.begin(), source.end());
	const std::vector<int32_t> probes = random_ints(1024);
	PackedInt32Array array = packed_of(source);
	const Variant::PTRBuiltInMethod bsearch = ptr_method(Variant::PACKED_INT32_ARRAY, "bsearch");
	const bool before = true;
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (int32_t probe : probes) {
			const int64_t value = probe;
			const void *args[] = {&value, &before};
			int64_t index = 0;
			bsearch(&array, args, &index, 2);
			sum += index;
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_PackedBsearch)->Arg(1 << 16);

void BM_StdLowerBound(benchmark::State &p_state) {
	std::vector<int32_t> source = random_ints(p_state.range(0));
	std::sort(source.begin(), source.end());
	const std::vector<int32_t> probes = random_ints(1024);
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (int32_t probe : probes) {
			sum += std::lower_bound(source.begin(), source.end(), probe) - source.begin();
		}
		benchmark::DoNotOptimize(sum);
	}
}
BENCHMARK(BM_StdLowerBound)->Arg(1 << 16);

// A value that is not there: a full scan.
void BM_PackedFind(benchmark::State &p_state) {
	std::vector<int32_t> source(size_t(p_state.range(0)), 1);
	PackedInt32Array array = packed_of(source);
	const Variant::PTRBuiltInMethod find = ptr_method(Variant::PACKED_INT32_ARRAY, "find");
	const int64_t value = 2;
	const int64_t from = 0;
	const void *args[] = {&value, &from};
	for (auto _ : p_state) {
		int64_t index = 0;
		find(&array, args, &index, 2);
		benchmark::DoNotOptimize(index);
	}
}
BENCHMARK(BM_PackedFind)->Arg(1 << 14);

void BM_StdFind(benchmark::State &p_state) {
	std::vector<int32_t> source(size_t(p_state.range(0)), 1);
	for (auto _ : p_state) {
		auto it = std::find(source.begin(), source.end(), 2);
		benchmark::DoNotOptimize(it);
	}
}
BENCHMARK(BM_StdFind)->Arg(1 << 14);

void BM_PackedToByteArray(benchmark::State &p_state) {
	PackedFloat32Array array;
	array.resize(p_state.range(0));
	const Variant::PTRBuiltInMethod to_bytes = ptr_method(Variant::PACKED_FLOAT32_ARRAY, "to_byte_array");
	for (auto _ : p_state) {
		PackedByteArray bytes;
		to_bytes(&array, nullptr, &bytes, 0);
		benchmark::DoNotOptimize(bytes.ptr());
	}
}
BENCHMARK(BM_PackedToByteArray)->Arg(1 << 12);

// A new buffer per iteration, as to_byte_array makes.
void BM_MemcpyBytes(benchmark::State &p_state) {
	std::vector<float> array(size_t(p_state.range(0)));
	const size_t size = array.size() * sizeof(float);
	for (auto _ : p_state) {
		uint8_t *bytes = static_cast<uint8_t *>(malloc(size));
		memcpy(bytes, array.data(), size);
		benchmark::DoNotOptimize(bytes);
		free(bytes);
	}
}
BENCHMARK(BM_MemcpyBytes)->Arg(1 << 12);

// PackedInt32Array.get(i) for i cycling over 64 elements; the index Variant
// is rewritten in place, so only the call is measured.
Variant get_receiver() {
	std::vector<int32_t> values(64);
	for (int32_t i = 0; i < 64; i++) {
		values[size_t(i)] = i;
	}
	return packed_of(values);
}

void BM_GetCallp(benchmark::State &p_state) {
	Variant array = get_receiver();
	const StringName name("get");
	Variant index = 0;
	const Variant *args[] = {&index};
	Variant ret;
	Callable::CallError error;
	int64_t i = 0;
	for (auto _ : p_state) {
		VariantInternal::get<int64_t>(index) = i++ & 63;
		array.callp(name, args, 1, ret, error);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_GetCallp);

void BM_GetValidated(benchmark::State &p_state) {
	Variant array = get_receiver();
	const Variant::ValidatedBuiltInMethod get = Variant::get_validated_builtin_method(Variant::PACKED_INT32_ARRAY, "get");
	Variant index = 0;
	const Variant *args[] = {&index};
	Variant ret = 0;
	int64_t i = 0;
	for (auto _ : p_state) {
		VariantInternal::get<int64_t>(index) = i++ & 63;
		get(&array, args, 1, &ret);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_GetValidated);

void BM_GetPtr(benchmark::State &p_state) {
	PackedInt32Array array = get_receiver();
	const Variant::PTRBuiltInMethod get = ptr_method(Variant::PACKED_INT32_ARRAY, "get");
	int64_t index = 0;
	const void *args[] = {&index};
	int64_t ret = 0;
	int64_t i = 0;
	for (auto _ : p_state) {
		index = i++ & 63;
		get(&array, args, &ret, 1);
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_GetPtr);

void BM_GetDirect(benchmark::State &p_state) {
	const PackedInt32Array array = get_receiver();
	int64_t i = 0;
	for (auto _ : p_state) {
		const int64_t index = i++ & 63;
		benchmark::DoNotOptimize(index);
		int64_t ret = array[index];
		benchmark::DoNotOptimize(ret);
	}
}
BENCHMARK(BM_GetDirect);

} // namespace variant_call_packed_bench
