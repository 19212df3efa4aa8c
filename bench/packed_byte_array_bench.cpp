// PackedByteArray methods through their pointer-call form, as extensions
// and the script VM reach them: hex_encode of 1 MB against a plain
// lookup-table loop into a std::string, and decode_u32/encode_u32 over a
// buffer against memcpy.

#include "bench/bench_variant_setup.h"
#include "core/variant/variant.h"
#include "core/variant/variant_call.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

namespace packed_byte_array_bench {

struct Setup {
	Setup() {
		Variant::_register_variant_methods();
	}
};

const Setup setup;

constexpr int64_t MEGABYTE = 1 << 20;

PackedByteArray sample_bytes(int64_t p_size) {
	PackedByteArray bytes;
	bytes.resize(p_size);
	uint8_t *w = bytes.ptrw();
	uint32_t x = 12345;
	for (int64_t i = 0; i < p_size; i++) {
		x = x * 1103515245u + 12345u;
		w[i] = uint8_t(x >> 24);
	}
	return bytes;
}

Variant::PTRBuiltInMethod method(const char *p_name) {
	const StringName name(p_name);
	return Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_BYTE_ARRAY, name, Variant::get_builtin_method_hash(Variant::PACKED_BYTE_ARRAY, name));
}

void BM_HexEncode(benchmark::State &p_state) {
	PackedByteArray bytes = sample_bytes(MEGABYTE);
	const Variant::PTRBuiltInMethod hex_encode = method("hex_encode");
	for (auto _ : p_state) {
		String text;
		hex_encode(&bytes, nullptr, &text, 0);
		benchmark::DoNotOptimize(text.ptr());
	}
	p_state.SetBytesProcessed(p_state.iterations() * MEGABYTE);
}
BENCHMARK(BM_HexEncode);

void BM_HexEncodeStdString(benchmark::State &p_state) {
	const PackedByteArray bytes = sample_bytes(MEGABYTE);
	static const char digits[] = "0123456789abcdef";
	for (auto _ : p_state) {
		std::string text;
		text.resize(size_t(bytes.size()) * 2);
		const uint8_t *in = bytes.ptr();
		for (int64_t i = 0; i < bytes.size(); i++) {
			text[size_t(2 * i)] = digits[in[i] >> 4];
			text[size_t(2 * i + 1)] = digits[in[i] & 15];
		}
		benchmark::DoNotOptimize(text.data());
	}
	p_state.SetBytesProcessed(p_state.iterations() * MEGABYTE);
}
BENCHMARK(BM_HexEncodeStdString);

constexpr int64_t WORDS_BYTES = 64 * 1024;

void BM_DecodeU32(benchmark::State &p_state) {
	PackedByteArray bytes = sample_bytes(WORDS_BYTES);
	const Variant::PTRBuiltInMethod decode_u32 = method("decode_u32");
	for (auto _ : p_state) {
		int64_t sum = 0;
		for (int64_t offset = 0; offset < WORDS_BYTES; offset += 4) {
			int64_t value;
			const void *args[] = {&offset};
			decode_u32(&bytes, args, &value, 1);
			sum += value;
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * WORDS_BYTES / 4);
}
BENCHMARK(BM_DecodeU32);

void BM_DecodeU32Memcpy(benchmark::State &p_state) {
	const PackedByteArray bytes = sample_bytes(WORDS_BYTES);
	for (auto _ : p_state) {
		int64_t sum = 0;
		const uint8_t *data = bytes.ptr();
		for (int64_t offset = 0; offset < WORDS_BYTES; offset += 4) {
			uint32_t value;
			memcpy(&value, data + offset, sizeof(value));
			sum += value;
		}
		benchmark::DoNotOptimize(sum);
	}
	p_state.SetItemsProcessed(p_state.iterations() * WORDS_BYTES / 4);
}
BENCHMARK(BM_DecodeU32Memcpy);

void BM_EncodeU32(benchmark::State &p_state) {
	PackedByteArray bytes = sample_bytes(WORDS_BYTES);
	const Variant::PTRBuiltInMethod encode_u32 = method("encode_u32");
	for (auto _ : p_state) {
		for (int64_t offset = 0; offset < WORDS_BYTES; offset += 4) {
			const int64_t value = offset * 2654435761;
			const void *args[] = {&offset, &value};
			encode_u32(&bytes, args, nullptr, 2);
		}
		benchmark::DoNotOptimize(bytes.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * WORDS_BYTES / 4);
}
BENCHMARK(BM_EncodeU32);

void BM_EncodeU32Memcpy(benchmark::State &p_state) {
	PackedByteArray bytes = sample_bytes(WORDS_BYTES);
	for (auto _ : p_state) {
		uint8_t *data = bytes.ptrw();
		for (int64_t offset = 0; offset < WORDS_BYTES; offset += 4) {
			const uint32_t value = uint32_t(offset * 2654435761);
			memcpy(data + offset, &value, sizeof(value));
		}
		benchmark::DoNotOptimize(bytes.ptr());
	}
	p_state.SetItemsProcessed(p_state.iterations() * WORDS_BYTES / 4);
}
BENCHMARK(BM_EncodeU32Memcpy);

} // namespace packed_byte_array_bench
