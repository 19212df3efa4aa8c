// About 1 MB of ConfigFile text (sections of ints, floats, strings and
// arrays) parsed by ConfigFile, against the same values as a JSON object
// parsed by our JSON reader and by RapidJSON's DOM parse.

#include "bench/bench_variant_setup.h"
#include "core/io/config_file.h"
#include "core/io/json.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

namespace config_file_bench {

struct Texts {
	std::string config;
	std::string json;
};

Texts make_texts() {
	Texts t;
	t.json = "{";
	for (int s = 0; t.config.size() < 1024 * 1024; s++) {
		const std::string section = "section_" + std::to_string(s);
		t.config += "[" + section + "]\n\n";
		t.json += std::string(s ? "," : "") + "\"" + section + "\":{";
		for (int k = 0; k < 16; k++) {
			const std::string key = "key_" + std::to_string(k);
			std::string value;
			switch (k % 4) {
				case 0:
					value = std::to_string(s * 100 + k);
					break;
				case 1:
					value = std::to_string(s * 0.25 + k * 1.5);
					break;
				case 2:
					value = "\"text " + std::to_string(k) + "\"";
					break;
				default:
					value = "[1, 2.5, \"x\"]";
					break;
			}
			t.config += key + "=" + value + "\n";
			t.json += std::string(k ? "," : "") + "\"" + key + "\":" + value;
		}
		t.config += "\n";
		t.json += "}";
	}
	t.json += "}";
	return t;
}

const Texts texts = make_texts();

void BM_ConfigFileParse(benchmark::State &p_state) {
	const String text = String::utf8(texts.config.data(), int64_t(texts.config.size()));
	for (auto _ : p_state) {
		Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
		if (cf->parse(text) != OK) {
			p_state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(cf.ptr());
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(texts.config.size()));
}
BENCHMARK(BM_ConfigFileParse)->Unit(benchmark::kMillisecond);

void BM_JSONParseSameValues(benchmark::State &p_state) {
	const String text = String::utf8(texts.json.data(), int64_t(texts.json.size()));
	for (auto _ : p_state) {
		const Variant value = JSON::parse_string(text);
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(texts.json.size()));
}
BENCHMARK(BM_JSONParseSameValues)->Unit(benchmark::kMillisecond);

void BM_RapidJSONParseSameValues(benchmark::State &p_state) {
	for (auto _ : p_state) {
		rapidjson::Document doc;
		doc.Parse(texts.json.data(), texts.json.size());
		if (doc.HasParseError()) {
			p_state.SkipWithError("parse failed");
			break;
		}
		benchmark::DoNotOptimize(doc);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(texts.json.size()));
}
BENCHMARK(BM_RapidJSONParseSameValues)->Unit(benchmark::kMillisecond);

} // namespace config_file_bench
