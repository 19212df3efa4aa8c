// Parsing numbers from text: the engine's String::to_int and String::to_float
// (built_in_strtod) against std::from_chars on the same texts.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Texts {
	std::vector<std::string> narrow;
	std::vector<String> wide;
};

const Texts &int_texts() {
	static const Texts texts = [] {
		Texts t;
		std::mt19937_64 rng(1);
		for (int i = 0; i < 1024; i++) {
			// Mixed magnitudes: a shift of up to 62 bits, half of them negative.
			const int64_t v = int64_t(rng() >> (rng() % 63)) * ((i & 1) ? -1 : 1);
			t.narrow.push_back(std::to_string(v));
			t.wide.push_back(String(t.narrow.back().c_str()));
		}
		return t;
	}();
	return texts;
}

const Texts &float_texts() {
	static const Texts texts = [] {
		Texts t;
		std::mt19937_64 rng(2);
		std::uniform_real_distribution<double> mantissa(-1000.0, 1000.0);
		char buf[64];
		for (int i = 0; i < 1024; i++) {
			// Alternate short texts (as settings and scenes hold) and full precision.
			snprintf(buf, sizeof(buf), (i & 1) ? "%.17g" : "%.3f", mantissa(rng));
			t.narrow.push_back(buf);
			t.wide.push_back(String(buf));
		}
		return t;
	}();
	return texts;
}

// Parses every text once per iteration.
template <typename T, typename F>
void parse_all(benchmark::State &state, const std::vector<T> &p_texts, F p_parse) {
	for (auto _ : state) {
		for (const T &text : p_texts) {
			benchmark::DoNotOptimize(p_parse(text));
		}
	}
	state.SetItemsProcessed(state.iterations() * int64_t(p_texts.size()));
}

template <typename N>
N from_chars_value(const std::string &p_text) {
	N v = 0;
	std::from_chars(p_text.data(), p_text.data() + p_text.size(), v);
	return v;
}

void BM_StringToInt(benchmark::State &state) {
	parse_all(state, int_texts().wide, [](const String &s) { return s.to_int(); });
}
BENCHMARK(BM_StringToInt);

void BM_FromCharsInt(benchmark::State &state) {
	parse_all(state, int_texts().narrow, from_chars_value<int64_t>);
}
BENCHMARK(BM_FromCharsInt);

void BM_StringToFloat(benchmark::State &state) {
	parse_all(state, float_texts().wide, [](const String &s) { return s.to_float(); });
}
BENCHMARK(BM_StringToFloat);

void BM_FromCharsDouble(benchmark::State &state) {
	parse_all(state, float_texts().narrow, from_chars_value<double>);
}
BENCHMARK(BM_FromCharsDouble);

} // namespace
