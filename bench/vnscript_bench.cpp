// The script language's front end on an 80,000-line generated script
// (about 2.2 MB): text tokenizing, parsing from text, loading and replaying
// its binary token file, and parsing from that file. The baseline is
// `luac5.4 -p` (parse and compile, no run) on a Lua file of the same shape
// from the same generator, timed as a whole process.

#include "bench/bench_variant_setup.h"
#include "modules/vnscript/vnscript_parser.h"
#include "modules/vnscript/vnscript_tokenizer_buffer.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>

namespace vnscript_bench {

// One function per 16 lines: locals, arithmetic, calls, a branch and a loop.
std::string make_script(bool p_lua, int p_lines) {
	std::mt19937 rng(7);
	std::string text;
	text.reserve(size_t(p_lines) * 30);
	int function = 0;
	int lines = 0;
	while (lines + 16 <= p_lines) {
		const std::string f = std::to_string(function++);
		const std::string a = std::to_string(rng() % 1000);
		const std::string b = std::to_string(rng() % 100);
		if (p_lua) {
			text += "function update_entity_" + f + "(entity, delta, speed)\n";
			text += "  local position = entity.position + entity.velocity * delta\n";
			text += "  local limit = " + a + " * 1.5 + speed\n";
			text += "  local name = \"entity_" + f + "\"\n";
			text += "  if position > limit and entity.alive then\n";
			text += "    position = limit - (position - limit) / 2.0\n";
			text += "    entity.emit(\"bounced\", name, position)\n";
			text += "  elseif position < -limit then\n";
			text += "    position = -limit\n";
			text += "  end\n";
			text += "  for i = 0, " + b + " do\n";
			text += "    entity.trail[i] = position * i + entity.offsets[i % 4]\n";
			text += "  end\n";
			text += "  local result = {name, position, limit, math.floor(speed)}\n";
			text += "  return result\n";
			text += "end\n";
		} else {
			text += "func update_entity_" + f + "(entity, delta, speed):\n";
			text += "\tvar position = entity.position + entity.velocity * delta\n";
			text += "\tvar limit = " + a + " * 1.5 + speed\n";
			text += "\tvar name = \"entity_" + f + "\"\n";
			text += "\tif position > limit and entity.alive:\n";
			text += "\t\tposition = limit - (position - limit) / 2.0\n";
			text += "\t\tentity.emit(\"bounced\", name, position)\n";
			text += "\telif position < -limit:\n";
			text += "\t\tposition = -limit\n";
			text += "\tfor i in range(" + b + "):\n";
			text += "\t\tentity.trail[i] = position * i + entity.offsets[i % 4]\n";
			text += "\t\tpass\n";
			text += "\tvar result = [name, position, limit, floor(speed)]\n";
			text += "\treturn result\n";
			text += "\n";
			text += "\n";
		}
		lines += 16;
	}
	return text;
}

const int LINES = 80000;

const String &script_text() {
	static const String text = String::utf8(make_script(false, LINES).c_str());
	return text;
}

const Vector<uint8_t> &script_tokens() {
	static const Vector<uint8_t> tokens = []() {
		Vector<uint8_t> bytes;
		VNScriptTokenizerBuffer::parse_code_string(script_text(), VNScriptTokenizerBuffer::COMPRESS_ZSTD, bytes);
		return bytes;
	}();
	return tokens;
}

void BM_TokenizeText(benchmark::State &state) {
	const String &text = script_text();
	int64_t tokens = 0;
	for (auto _ : state) {
		VNScriptTokenizerText tokenizer;
		tokenizer.set_source_code(text);
		for (VNScriptTokenizer::Token token = tokenizer.scan(); token.type != VNScriptTokenizer::Token::END_OF_FILE; token = tokenizer.scan()) {
			tokens++;
		}
	}
	state.counters["tokens"] = double(tokens) / double(state.iterations());
	state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_TokenizeText)->Unit(benchmark::kMillisecond);

void BM_LoadTokenFile(benchmark::State &state) {
	const Vector<uint8_t> &bytes = script_tokens();
	for (auto _ : state) {
		VNScriptTokenizerBuffer tokenizer;
		if (tokenizer.set_code_buffer(bytes) != OK) {
			state.SkipWithError("token file refused");
			return;
		}
		for (VNScriptTokenizer::Token token = tokenizer.scan(); token.type != VNScriptTokenizer::Token::END_OF_FILE; token = tokenizer.scan()) {
			benchmark::DoNotOptimize(token.type);
		}
	}
	state.counters["file_bytes"] = double(bytes.size());
}
BENCHMARK(BM_LoadTokenFile)->Unit(benchmark::kMillisecond);

void BM_ParseText(benchmark::State &state) {
	const String &text = script_text();
	for (auto _ : state) {
		VNScriptParser parser;
		if (parser.parse(text, "res://bench.vn", false) != OK) {
			state.SkipWithError("the generated script has errors");
			return;
		}
	}
	state.SetBytesProcessed(int64_t(state.iterations()) * text.length());
}
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);

void BM_ParseTokenFile(benchmark::State &state) {
	const Vector<uint8_t> &bytes = script_tokens();
	for (auto _ : state) {
		VNScriptParser parser;
		if (parser.parse_binary(bytes, "res://bench.vnc") != OK) {
			state.SkipWithError("the token file does not parse");
			return;
		}
	}
}
BENCHMARK(BM_ParseTokenFile)->Unit(benchmark::kMillisecond);

// The whole luac process per iteration, timed by the wall clock.
void BM_LuacParse(benchmark::State &state) {
	const std::string path = std::string(P_tmpdir) + "/vantor_vnscript_bench_" + std::to_string(getpid()) + ".lua";
	{
		std::ofstream out(path);
		out << make_script(true, LINES);
	}
	const std::string command = "luac5.4 -p " + path;
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		if (std::system(command.c_str()) != 0) {
			state.SkipWithError("luac5.4 -p failed (is lua5.4 installed?)");
			break;
		}
		state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
	}
	std::remove(path.c_str());
}
BENCHMARK(BM_LuacParse)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace vnscript_bench
