// The text server's hot paths against their plain baselines:
// - an extension operation nobody answers (the dummy's kept wrappers run on
//   every layout) and one a native extension answers, against a direct
//   virtual call;
// - the identifier check and the letter check over 1M characters, against a
//   plain loop over the same range table;
// - line breaking of a long paragraph of fixed-width glyphs.

#include "bench/bench_variant_setup.h"
#include "core/string/unicode_char_range.gen.h"
#include "servers/text/text_server_dummy.h"

#include <benchmark/benchmark.h>

namespace {

struct PlainBase {
	virtual int64_t font_get_weight(const RID &p_font) const { return int64_t(p_font.get_id()); }
	virtual ~PlainBase() {}
};
struct PlainDerived : PlainBase {
	__attribute__((noinline)) int64_t font_get_weight(const RID &p_font) const override { return int64_t(p_font.get_id()) + 400; }
};

void native_weight(void *, const void **, void *r_ret) {
	*static_cast<int64_t *>(r_ret) = 700;
}
void *resolve(void *, const StringName *p_name, uint32_t) {
	return *p_name == StringName("_font_get_weight") ? reinterpret_cast<void *>(&native_weight) : nullptr;
}

void BM_DirectVirtual(benchmark::State &state) {
	PlainDerived derived;
	PlainBase *base = &derived;
	const RID font = RID::from_uint64(5);
	for (auto _ : state) {
		benchmark::DoNotOptimize(base);
		benchmark::DoNotOptimize(base->font_get_weight(font));
	}
}
BENCHMARK(BM_DirectVirtual);

void BM_ExtensionUnanswered(benchmark::State &state) {
	Ref<TextServer> ts(memnew(TextServerDummy));
	TextServer *server = ts.ptr();
	const RID font = RID::from_uint64(5);
	for (auto _ : state) {
		benchmark::DoNotOptimize(server);
		benchmark::DoNotOptimize(server->font_get_weight(font));
	}
}
BENCHMARK(BM_ExtensionUnanswered);

void BM_ExtensionAnswered(benchmark::State &state) {
	Ref<TextServer> ts(memnew(TextServerDummy));
	ObjectExtension extension;
	extension.get_virtual_by_hash = &resolve;
	ts->_set_extension(&extension, nullptr);
	TextServer *server = ts.ptr();
	const RID font = RID::from_uint64(5);
	for (auto _ : state) {
		benchmark::DoNotOptimize(server);
		benchmark::DoNotOptimize(server->font_get_weight(font));
	}
	ts->_set_extension(nullptr, nullptr);
}
BENCHMARK(BM_ExtensionAnswered);

// A million characters cycling through Latin, Greek, CJK and digits.
String million_identifier_chars() {
	static const char32_t pool[] = { U'a', U'Z', U'_', U'0', U'é', U'λ', U'Ж', U'中', U'ア', U'9' };
	String text;
	text.resize(1000001);
	char32_t *w = text.ptrw();
	w[0] = U'a';
	for (int i = 1; i < 1000000; i++) {
		w[i] = pool[i % 10];
	}
	w[1000000] = 0;
	return text;
}

void BM_IsValidIdentifier1M(benchmark::State &state) {
	Ref<TextServer> ts(memnew(TextServerDummy));
	const String text = million_identifier_chars();
	for (auto _ : state) {
		benchmark::DoNotOptimize(ts->is_valid_identifier(text));
	}
	state.SetItemsProcessed(state.iterations() * text.length());
}
BENCHMARK(BM_IsValidIdentifier1M)->Unit(benchmark::kMillisecond);

// The baseline: the same binary searches in a plain loop, no interface.
void BM_PlainTableLoop1M(benchmark::State &state) {
	const String text = million_identifier_chars();
	for (auto _ : state) {
		const char32_t *chars = text.get_data();
		bool ok = char_in_ranges(chars[0], xid_start, std::size(xid_start));
		for (int i = 1; ok && i < text.length(); i++) {
			ok = char_in_ranges(chars[i], xid_continue, std::size(xid_continue));
		}
		benchmark::DoNotOptimize(ok);
	}
	state.SetItemsProcessed(state.iterations() * text.length());
}
BENCHMARK(BM_PlainTableLoop1M)->Unit(benchmark::kMillisecond);

void BM_StripDiacritics1M(benchmark::State &state) {
	Ref<TextServer> ts(memnew(TextServerDummy));
	const String text = million_identifier_chars();
	for (auto _ : state) {
		benchmark::DoNotOptimize(ts->strip_diacritics(text));
	}
	state.SetItemsProcessed(state.iterations() * text.length());
}
BENCHMARK(BM_StripDiacritics1M)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
