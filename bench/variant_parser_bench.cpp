// The text format against the plain C++ conversions it wraps: reading a
// resource-like text of about 1 MB (a 100k-element float array and nested
// dictionaries) against a strtod loop over the same numbers, and writing
// 100k floats against a std::to_chars loop. The format adds tokenizing,
// Variant values and shortest-digit texts on top of the bare conversions.
// A 5 MB JSON-shaped document, which the reader also takes, is read against
// RapidJSON's DOM parse of the same bytes.

#include "bench/bench_variant_setup.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <charconv>
#include <cstdlib>
#include <random>
#include <string>

namespace variant_parser_bench {

constexpr int FLOAT_COUNT = 100000;

PackedFloat32Array make_floats() {
	std::mt19937 rng(7);
	std::uniform_real_distribution<float> distribution(-1000.0f, 1000.0f);
	PackedFloat32Array floats;
	floats.resize(FLOAT_COUNT);
	float *w = floats.ptrw();
	for (int i = 0; i < FLOAT_COUNT; i++) {
		w[i] = distribution(rng);
	}
	return floats;
}

const PackedFloat32Array floats = make_floats();

// The float list as the writer gives it: "a, b, c".
std::string float_list_text() {
	String text;
	VariantWriter::write_into_string(floats, text);
	const std::string utf8 = text.utf8().get_data();
	const size_t open = utf8.find('(');
	return utf8.substr(open + 1, utf8.size() - open - 2);
}

const std::string float_list = float_list_text();

std::string resource_text() {
	std::string text = "[gd_resource type=\"Resource\" format=3]\n\n[resource]\n";
	text += "points = PackedFloat32Array(" + float_list + ")\n";
	Dictionary tables;
	for (int i = 0; i < 400; i++) {
		Dictionary entry;
		entry["name"] = "entry " + String::num_int64(i);
		entry["position"] = Vector3(i, i * 0.5, -i);
		entry["tags"] = Array({"a", "b", StringName("c"), i});
		Dictionary inner;
		inner["weight"] = i * 0.25;
		inner["color"] = Color(0.1, 0.2, 0.3, 1.0);
		entry["inner"] = inner;
		tables["key_" + String::num_int64(i)] = entry;
	}
	String written;
	VariantWriter::write_into_string(tables, written);
	text += "tables = ";
	text += written.utf8().get_data();
	text += "\n";
	return text;
}

const std::string resource = resource_text();
const String resource_string = String::utf8(resource.c_str(), int64_t(resource.size()));

void BM_ParseResourceText(benchmark::State &p_state) {
	for (auto _ : p_state) {
		VariantParser::StreamString stream;
		stream.text = resource_string;
		VariantParser::Tag tag;
		String key;
		Variant value;
		String error_text;
		int line = 1;
		int entries = 0;
		while (VariantParser::read_tag_or_assignment(&stream, line, error_text, tag, key, value) == OK) {
			entries++;
		}
		if (entries != 4) {
			p_state.SkipWithError("the text did not parse");
			break;
		}
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(resource.size()));
}
BENCHMARK(BM_ParseResourceText)->Unit(benchmark::kMillisecond);

// The numbers of the float array alone, read with strtod.
void BM_StrtodFloatList(benchmark::State &p_state) {
	for (auto _ : p_state) {
		const char *p = float_list.c_str();
		double sum = 0.0;
		int count = 0;
		while (*p) {
			char *end = nullptr;
			sum += strtod(p, &end);
			count++;
			p = end;
			while (*p == ',' || *p == ' ') {
				p++;
			}
		}
		benchmark::DoNotOptimize(sum);
		benchmark::DoNotOptimize(count);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(float_list.size()));
}
BENCHMARK(BM_StrtodFloatList)->Unit(benchmark::kMillisecond);

void BM_WriteFloatArray(benchmark::State &p_state) {
	for (auto _ : p_state) {
		String text;
		VariantWriter::write_into_string(floats, text);
		benchmark::DoNotOptimize(text);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * FLOAT_COUNT);
}
BENCHMARK(BM_WriteFloatArray)->Unit(benchmark::kMillisecond);

// Shortest round-trip texts of the same floats, joined the same way.
void BM_ToCharsFloatList(benchmark::State &p_state) {
	for (auto _ : p_state) {
		std::string text = "PackedFloat32Array(";
		char digits[32];
		for (int i = 0; i < FLOAT_COUNT; i++) {
			if (i > 0) {
				text += ", ";
			}
			const std::to_chars_result result = std::to_chars(digits, digits + sizeof(digits), floats[i]);
			text.append(digits, result.ptr);
		}
		text += ")";
		benchmark::DoNotOptimize(text);
	}
	p_state.SetItemsProcessed(int64_t(p_state.iterations()) * FLOAT_COUNT);
}
BENCHMARK(BM_ToCharsFloatList)->Unit(benchmark::kMillisecond);

constexpr size_t JSON_BYTES = 5 * 1024 * 1024;

// Records of the usual JSON mix: short keys, names, numbers, booleans,
// nulls, small arrays, a nested object, now and then an escape or a
// non-ASCII character.
std::string json_document() {
	std::mt19937 rng(11);
	std::uniform_int_distribution<int> small(0, 999);
	std::uniform_real_distribution<double> real(-1000.0, 1000.0);
	std::string text = "[\n";
	char digits[32];
	for (int i = 0; text.size() < JSON_BYTES; i++) {
		if (i > 0) {
			text += ",\n";
		}
		text += "{\"id\": " + std::to_string(i);
		text += ", \"name\": \"user " + std::to_string(small(rng)) + (i % 7 == 0 ? " \\\"quoted\\\"\\n" : "") + (i % 11 == 0 ? " caf\xC3\xA9" : "") + "\"";
		text += ", \"email\": \"someone" + std::to_string(i) + "@example.org\"";
		const std::to_chars_result score = std::to_chars(digits, digits + sizeof(digits), real(rng));
		text += ", \"score\": " + std::string(digits, score.ptr);
		text += ", \"active\": ";
		text += i % 2 ? "true" : "false";
		text += ", \"tags\": [\"red\", \"green\", \"tag" + std::to_string(small(rng)) + "\"]";
		text += ", \"point\": {\"x\": " + std::to_string(small(rng)) + ", \"y\": " + std::to_string(-small(rng)) + ", \"note\": null}";
		text += "}";
	}
	text += "\n]\n";
	return text;
}

const std::string json = json_document();
const String json_string = String::utf8(json.c_str(), int64_t(json.size()));

// One read of the document into r_value; false (the case skipped) when it
// fails.
bool read_json(benchmark::State &p_state, Variant &r_value) {
	VariantParser::StreamString stream;
	stream.text = json_string;
	String error_text;
	int line = 1;
	if (VariantParser::read_stream_value(&stream, r_value, error_text, line) != OK || r_value.get_type() != Variant::ARRAY) {
		p_state.SkipWithError("the document did not parse");
		return false;
	}
	return true;
}

void BM_ReadJsonDocument(benchmark::State &p_state) {
	for (auto _ : p_state) {
		Variant value;
		if (!read_json(p_state, value)) {
			break;
		}
		benchmark::DoNotOptimize(value);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(json.size()));
}
BENCHMARK(BM_ReadJsonDocument)->Unit(benchmark::kMillisecond);

// The same read with the result freed outside the timing: the difference
// to the case above is the cost of freeing the values.
void BM_ReadJsonDocumentNoFree(benchmark::State &p_state) {
	for (auto _ : p_state) {
		Variant value;
		if (!read_json(p_state, value)) {
			break;
		}
		benchmark::DoNotOptimize(value);
		p_state.PauseTiming();
		value = Variant();
		p_state.ResumeTiming();
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(json.size()));
}
BENCHMARK(BM_ReadJsonDocumentNoFree)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDom(benchmark::State &p_state) {
	for (auto _ : p_state) {
		rapidjson::Document document;
		document.Parse(json.c_str(), json.size());
		if (document.HasParseError() || !document.IsArray()) {
			p_state.SkipWithError("the document did not parse");
			break;
		}
		benchmark::DoNotOptimize(document);
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(json.size()));
}
BENCHMARK(BM_RapidJsonDom)->Unit(benchmark::kMillisecond);

} // namespace variant_parser_bench
