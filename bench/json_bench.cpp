// JSON text of about 10 MB (records of numbers, strings, flags and nested
// arrays) parsed and written by JSON against RapidJSON's DOM parse and
// Writer over the same bytes. The parse starts from decoded text; RapidJSON
// reads the UTF-8 bytes directly. Large buffers are timed with their page
// faults under glibc's default thresholds; the run's context names the
// allocator state (VANTOR_BENCH_KEEP_BLOCKS=1 keeps freed blocks).

#include "bench/bench_machine.h"
#include "bench/bench_variant_setup.h"
#include "core/io/json.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <random>
#include <string>

namespace json_bench {

std::string make_document() {
	std::mt19937 rng(11);
	std::uniform_real_distribution<double> real(-1e4, 1e4);
	std::string text = "[";
	for (int i = 0; text.size() < 10 * 1024 * 1024; i++) {
		if (i > 0) {
			text += ",";
		}
		text += "{\"id\":" + std::to_string(i) + ",\"name\":\"entity_" + std::to_string(i) + " \\u00e9\\n\",\"pos\":[" + std::to_string(real(rng)) + "," + std::to_string(real(rng)) + "," + std::to_string(real(rng)) + "],\"alive\":" + (i % 2 ? "true" : "false") + ",\"tags\":[\"a\",\"bb\",null],\"meta\":{\"hp\":" + std::to_string(real(rng)) + "}}";
	}
	return text + "]";
}

const std::string document = make_document();

void BM_JSONParse(benchmark::State &p_state) {
	const String text = String::utf8(document.data(), int64_t(document.size()));
	for (auto _ : p_state) {
		Variant value;
		String message;
		int line = 0;
		benchmark::DoNotOptimize(JSON::_parse_string(text, value, message, line));
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(document.size()));
}
BENCHMARK(BM_JSONParse)->Unit(benchmark::kMillisecond);

void BM_RapidJSONParse(benchmark::State &p_state) {
	for (auto _ : p_state) {
		rapidjson::Document dom;
		dom.Parse(document.data(), document.size());
		benchmark::DoNotOptimize(dom.HasParseError());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(document.size()));
}
BENCHMARK(BM_RapidJSONParse)->Unit(benchmark::kMillisecond);

void BM_JSONStringify(benchmark::State &p_state) {
	Variant value;
	String message;
	int line = 0;
	JSON::_parse_string(String::utf8(document.data(), int64_t(document.size())), value, message, line);
	for (auto _ : p_state) {
		benchmark::DoNotOptimize(JSON::stringify(value, "", false, true));
	}
}
BENCHMARK(BM_JSONStringify)->Unit(benchmark::kMillisecond);

void BM_RapidJSONStringify(benchmark::State &p_state) {
	rapidjson::Document dom;
	dom.Parse(document.data(), document.size());
	for (auto _ : p_state) {
		rapidjson::StringBuffer buffer;
		rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
		dom.Accept(writer);
		benchmark::DoNotOptimize(buffer.GetSize());
	}
}
BENCHMARK(BM_RapidJSONStringify)->Unit(benchmark::kMillisecond);

} // namespace json_bench
