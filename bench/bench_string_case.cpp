// Case mapping through the engine's tables against the C library's towlower,
// and case-insensitive comparison in place against comparing lowered copies.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <clocale>
#include <cwctype>

static String sample_text() {
	String s;
	for (int i = 0; i < 64; i++) {
		s += U"Hello World, Grüße aus Ελλάδα und Москва 123 ";
	}
	return s;
}

static void BM_StringToLower(benchmark::State &state) {
	const String text = sample_text();
	for (auto _ : state) {
		benchmark::DoNotOptimize(text.to_lower());
	}
	state.SetItemsProcessed(state.iterations() * text.length());
}
BENCHMARK(BM_StringToLower);

// towlower maps only ASCII in the default "C" locale; a UTF-8 locale makes
// it map the Greek and Cyrillic letters too, as the engine's tables do.
static void BM_TowlowerBaseline(benchmark::State &state) {
	if (!setlocale(LC_CTYPE, "C.UTF-8")) {
		state.SkipWithError("no C.UTF-8 locale: towlower would map ASCII only");
		return;
	}
	const String text = sample_text();
	// Same result as the engine, so both do the same work.
	if (char32_t(std::towlower(wint_t(U'\u0394'))) != U'\u03B4') {
		state.SkipWithError("towlower does not map Greek in this locale");
		return;
	}
	for (auto _ : state) {
		String out;
		out.resize_unfilled(text.length() + 1);
		char32_t *dst = out.ptrw();
		for (String::Size i = 0; i < text.length(); i++) {
			dst[i] = char32_t(std::towlower(wint_t(text[i])));
		}
		dst[text.length()] = 0;
		benchmark::DoNotOptimize(out);
	}
	state.SetItemsProcessed(state.iterations() * text.length());
}
BENCHMARK(BM_TowlowerBaseline);

static void BM_NocasecmpInPlace(benchmark::State &state) {
	const String a = sample_text();
	const String b = a.to_upper();
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.nocasecmp_to(b));
	}
}
BENCHMARK(BM_NocasecmpInPlace);

// Sorting compares mostly texts that share a prefix.
static void BM_NocasecmpSamePrefix(benchmark::State &state) {
	const String a = sample_text() + "a";
	const String b = sample_text() + "B";
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.nocasecmp_to(b));
	}
}
BENCHMARK(BM_NocasecmpSamePrefix);

static void BM_NocasecmpSamePrefixByLoweredCopies(benchmark::State &state) {
	const String a = sample_text() + "a";
	const String b = sample_text() + "B";
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.to_lower().casecmp_to(b.to_lower()));
	}
}
BENCHMARK(BM_NocasecmpSamePrefixByLoweredCopies);

static void BM_NocasecmpByLoweredCopies(benchmark::State &state) {
	const String a = sample_text();
	const String b = a.to_upper();
	for (auto _ : state) {
		benchmark::DoNotOptimize(a.to_lower().casecmp_to(b.to_lower()));
	}
}
BENCHMARK(BM_NocasecmpByLoweredCopies);
