// String against std::u32string, the obvious UTF-32 baseline.

#include "core/string/ustring.h"

#include <benchmark/benchmark.h>

#include <string>

static const char *const short_text = "player_name";
static const char32_t *const short_text32 = U"player_name";
static const char *const long_text = "res://assets/characters/player/animations/run_cycle_with_a_long_name.anim";
static const char32_t *const long_text32 = U"res://assets/characters/player/animations/run_cycle_with_a_long_name.anim";

static void BM_StringFromLatin1Short(benchmark::State &state) {
	for (auto _ : state) {
		String s(short_text);
		benchmark::DoNotOptimize(s.ptr());
	}
}
BENCHMARK(BM_StringFromLatin1Short);

static void BM_U32StringFromUtf32Short(benchmark::State &state) {
	for (auto _ : state) {
		std::u32string s(short_text32);
		benchmark::DoNotOptimize(s.data());
	}
}
BENCHMARK(BM_U32StringFromUtf32Short);

static void BM_StringFromLatin1Long(benchmark::State &state) {
	for (auto _ : state) {
		String s(long_text);
		benchmark::DoNotOptimize(s.ptr());
	}
}
BENCHMARK(BM_StringFromLatin1Long);

static void BM_U32StringFromUtf32Long(benchmark::State &state) {
	for (auto _ : state) {
		std::u32string s(long_text32);
		benchmark::DoNotOptimize(s.data());
	}
}
BENCHMARK(BM_U32StringFromUtf32Long);

// Appending short pieces one at a time, as text building does.
static void BM_StringAppend(benchmark::State &state) {
	const String piece("piece_");
	for (auto _ : state) {
		String s;
		for (int i = 0; i < state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.ptr());
	}
}
BENCHMARK(BM_StringAppend)->Arg(16)->Arg(256);

static void BM_U32StringAppend(benchmark::State &state) {
	const std::u32string piece(U"piece_");
	for (auto _ : state) {
		std::u32string s;
		for (int i = 0; i < state.range(0); i++) {
			s += piece;
		}
		benchmark::DoNotOptimize(s.data());
	}
}
BENCHMARK(BM_U32StringAppend)->Arg(16)->Arg(256);

static void BM_StringAppendLatin1(benchmark::State &state) {
	for (auto _ : state) {
		String s;
		for (int i = 0; i < state.range(0); i++) {
			s += "piece_";
		}
		benchmark::DoNotOptimize(s.ptr());
	}
}
BENCHMARK(BM_StringAppendLatin1)->Arg(16)->Arg(256);

// Equal content in separate buffers: the full comparison runs.
static void BM_StringEqual(benchmark::State &state) {
	const String a(long_text);
	const String b(long_text);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == b);
	}
}
BENCHMARK(BM_StringEqual);

static void BM_U32StringEqual(benchmark::State &state) {
	const std::u32string a(long_text32);
	const std::u32string b(long_text32);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == b);
	}
}
BENCHMARK(BM_U32StringEqual);

static void BM_StringEqualLatin1(benchmark::State &state) {
	const String a(long_text);
	for (auto _ : state) {
		benchmark::DoNotOptimize(a == long_text);
	}
}
BENCHMARK(BM_StringEqualLatin1);

static void BM_StringCopy(benchmark::State &state) {
	const String a(long_text);
	for (auto _ : state) {
		String b = a;
		benchmark::DoNotOptimize(b.ptr());
	}
}
BENCHMARK(BM_StringCopy);

static void BM_U32StringCopy(benchmark::State &state) {
	const std::u32string a(long_text32);
	for (auto _ : state) {
		std::u32string b = a;
		benchmark::DoNotOptimize(b.data());
	}
}
BENCHMARK(BM_U32StringCopy);
