// String::find against std::u32string::find on the same text and needles;
// String::split on blanks against a find-and-substr loop over std::u32string.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// Prose-like text of p_len code points with the needle only at the very end,
// so every search walks the whole haystack through many partial matches.
std::u32string bench_haystack(int p_len, const std::u32string &p_tail) {
	const std::u32string words = U"the quick brown fox jumps over the lazy dog and then some ";
	std::u32string text;
	while ((int)text.size() < p_len) {
		text += words;
	}
	text.resize(p_len);
	return text + p_tail;
}

const std::u32string bench_needles[] = {U"#", U"th#", U"the lazy dog#"};

void BM_StringFind(benchmark::State &state) {
	const std::u32string &needle = bench_needles[state.range(1)];
	const String hay(bench_haystack(state.range(0), needle).c_str());
	const String what(needle.c_str());
	for (auto _ : state) {
		benchmark::DoNotOptimize(hay.find(what));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_U32StringFind(benchmark::State &state) {
	const std::u32string &needle = bench_needles[state.range(1)];
	const std::u32string hay = bench_haystack(state.range(0), needle);
	for (auto _ : state) {
		benchmark::DoNotOptimize(hay.find(needle));
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StringSplit(benchmark::State &state) {
	const String text(bench_haystack(state.range(0), U"").c_str());
	for (auto _ : state) {
		Vector<String> parts = text.split(" ");
		benchmark::DoNotOptimize(parts.ptr());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_U32StringSplit(benchmark::State &state) {
	const std::u32string text = bench_haystack(state.range(0), U"");
	for (auto _ : state) {
		std::vector<std::u32string> parts;
		size_t from = 0;
		while (true) {
			const size_t at = text.find(U' ', from);
			parts.push_back(text.substr(from, at == std::u32string::npos ? std::u32string::npos : at - from));
			if (at == std::u32string::npos) {
				break;
			}
			from = at + 1;
		}
		benchmark::DoNotOptimize(parts.data());
	}
	state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

BENCHMARK(BM_StringSplit)->Arg(4096);
BENCHMARK(BM_U32StringSplit)->Arg(4096);
BENCHMARK(BM_StringFind)->ArgsProduct({{64, 4096, 65536}, {0, 1, 2}});
BENCHMARK(BM_U32StringFind)->ArgsProduct({{64, 4096, 65536}, {0, 1, 2}});
