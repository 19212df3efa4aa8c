// var_to_bytes and bytes_to_var of a 100k-element mixed Array (ints, floats,
// strings, Vector2s and bools) against a hand-written tagged serializer doing
// the same work on the same values held in std::variant: a 4-byte tag before
// each value, 8-byte numbers, strings as a 4-byte UTF-8 length and their bytes
// padded to 4, decoding back into a fresh container of values (strings
// decoded into owned strings, as the engine decodes into Strings).

#include "bench/bench_variant_setup.h"
#include "core/io/marshalls.h"
#include "core/variant/array.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <variant>
#include <vector>

namespace {

constexpr int COUNT = 100000;

struct Vec2 {
	float x, y;
};
typedef std::variant<int64_t, double, std::string, Vec2, bool> Plain;

const Array &engine_values() {
	static const Array array = [] {
		Array out;
		for (int i = 0; i < COUNT; i++) {
			switch (i % 5) {
			case 0:
				out.push_back(int64_t(i) * 7919);
				break;
			case 1:
				out.push_back(i * 0.25);
				break;
			case 2:
				out.push_back(String::num_int64(i) + " item");
				break;
			case 3:
				out.push_back(Vector2(float(i), float(-i)));
				break;
			default:
				out.push_back(i % 2 == 0);
				break;
			}
		}
		return out;
	}();
	return array;
}

const std::vector<Plain> &plain_values() {
	static const std::vector<Plain> values = [] {
		std::vector<Plain> out;
		for (int i = 0; i < COUNT; i++) {
			switch (i % 5) {
			case 0:
				out.emplace_back(int64_t(i) * 7919);
				break;
			case 1:
				out.emplace_back(i * 0.25);
				break;
			case 2:
				out.emplace_back(std::to_string(i) + " item");
				break;
			case 3:
				out.emplace_back(Vec2{float(i), float(-i)});
				break;
			default:
				out.emplace_back(i % 2 == 0);
				break;
			}
		}
		return out;
	}();
	return values;
}

void put32(std::vector<uint8_t> &r_out, uint32_t p_value) {
	const size_t at = r_out.size();
	r_out.resize(at + 4);
	memcpy(r_out.data() + at, &p_value, 4);
}

std::vector<uint8_t> plain_encode(const std::vector<Plain> &p_values) {
	std::vector<uint8_t> out;
	put32(out, 28); // array tag
	put32(out, uint32_t(p_values.size()));
	for (const Plain &value : p_values) {
		put32(out, uint32_t(value.index()));
		if (const int64_t *i = std::get_if<int64_t>(&value)) {
			const size_t at = out.size();
			out.resize(at + 8);
			memcpy(out.data() + at, i, 8);
		} else if (const double *d = std::get_if<double>(&value)) {
			const size_t at = out.size();
			out.resize(at + 8);
			memcpy(out.data() + at, d, 8);
		} else if (const std::string *s = std::get_if<std::string>(&value)) {
			put32(out, uint32_t(s->size()));
			const size_t at = out.size();
			out.resize(at + ((s->size() + 3) & ~size_t(3)), 0);
			memcpy(out.data() + at, s->data(), s->size());
		} else if (const Vec2 *v = std::get_if<Vec2>(&value)) {
			const size_t at = out.size();
			out.resize(at + 8);
			memcpy(out.data() + at, v, 8);
		} else {
			put32(out, std::get<bool>(value) ? 1 : 0);
		}
	}
	return out;
}

std::vector<Plain> plain_decode(const std::vector<uint8_t> &p_bytes) {
	const uint8_t *p = p_bytes.data() + 4;
	uint32_t count;
	memcpy(&count, p, 4);
	p += 4;
	std::vector<Plain> out;
	out.reserve(count);
	for (uint32_t i = 0; i < count; i++) {
		uint32_t tag;
		memcpy(&tag, p, 4);
		p += 4;
		switch (tag) {
		case 0: {
			int64_t v;
			memcpy(&v, p, 8);
			p += 8;
			out.emplace_back(v);
		} break;
		case 1: {
			double v;
			memcpy(&v, p, 8);
			p += 8;
			out.emplace_back(v);
		} break;
		case 2: {
			uint32_t len;
			memcpy(&len, p, 4);
			p += 4;
			out.emplace_back(std::string(reinterpret_cast<const char *>(p), len));
			p += (len + 3) & ~uint32_t(3);
		} break;
		case 3: {
			Vec2 v;
			memcpy(&v, p, 8);
			p += 8;
			out.emplace_back(v);
		} break;
		default: {
			uint32_t v;
			memcpy(&v, p, 4);
			p += 4;
			out.emplace_back(v != 0);
		} break;
		}
	}
	return out;
}

void BM_VarToBytesEncode(benchmark::State &state) {
	const Variant value = engine_values();
	for (auto _ : state) {
		PackedByteArray bytes;
		encode_variant_to_bytes(value, bytes);
		benchmark::DoNotOptimize(bytes.ptr());
	}
}
BENCHMARK(BM_VarToBytesEncode)->Unit(benchmark::kMicrosecond);

void BM_BaselineTaggedEncode(benchmark::State &state) {
	for (auto _ : state) {
		std::vector<uint8_t> bytes = plain_encode(plain_values());
		benchmark::DoNotOptimize(bytes.data());
	}
}
BENCHMARK(BM_BaselineTaggedEncode)->Unit(benchmark::kMicrosecond);

void BM_BytesToVarDecode(benchmark::State &state) {
	PackedByteArray bytes;
	encode_variant_to_bytes(Variant(engine_values()), bytes);
	for (auto _ : state) {
		Variant back;
		decode_variant(back, bytes.ptr(), int(bytes.size()));
		benchmark::DoNotOptimize(back);
	}
}
BENCHMARK(BM_BytesToVarDecode)->Unit(benchmark::kMicrosecond);

void BM_BaselineTaggedDecode(benchmark::State &state) {
	const std::vector<uint8_t> bytes = plain_encode(plain_values());
	for (auto _ : state) {
		std::vector<Plain> back = plain_decode(bytes);
		benchmark::DoNotOptimize(back.data());
	}
}
BENCHMARK(BM_BaselineTaggedDecode)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
