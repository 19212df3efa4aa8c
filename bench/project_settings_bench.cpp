// The project settings store against its obvious baselines: a million
// lookups by interned name against a std::unordered_map keyed by text, and
// loading a 5,000-entry settings file in its binary form against its text
// form.

#include "bench/bench_variant_setup.h"
#include "core/config/project_settings.h"
#include "tests/core/io/test_file_access_posix.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

constexpr int SETTING_COUNT = 5000;
constexpr int LOOKUP_COUNT = 1000000;

std::string setting_name(int p_index) {
	return "section" + std::to_string(p_index % 20) + "/group/setting_" + std::to_string(p_index);
}

// The store with SETTING_COUNT integer settings besides its defaults.
ProjectSettings *make_store() {
	ProjectSettings *settings = memnew(ProjectSettings);
	for (int i = 0; i < SETTING_COUNT; i++) {
		settings->set_setting(String::utf8(setting_name(i).c_str()), i);
	}
	return settings;
}

void BM_StoreGetWithOverride(benchmark::State &state) {
	ProjectSettings *settings = make_store();
	std::vector<StringName> names;
	for (int i = 0; i < SETTING_COUNT; i++) {
		names.push_back(StringName(String::utf8(setting_name(i).c_str())));
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (int i = 0; i < LOOKUP_COUNT; i++) {
			sum += int64_t(settings->get_setting_with_override(names[i % SETTING_COUNT]));
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * LOOKUP_COUNT);
	memdelete(settings);
}
BENCHMARK(BM_StoreGetWithOverride)->Unit(benchmark::kMillisecond);

void BM_UnorderedMapGet(benchmark::State &state) {
	std::unordered_map<std::string, Variant> map;
	std::vector<std::string> names;
	for (int i = 0; i < SETTING_COUNT; i++) {
		names.push_back(setting_name(i));
		map[names.back()] = i;
	}
	for (auto _ : state) {
		int64_t sum = 0;
		for (int i = 0; i < LOOKUP_COUNT; i++) {
			sum += int64_t(map.find(names[i % SETTING_COUNT])->second);
		}
		benchmark::DoNotOptimize(sum);
	}
	state.SetItemsProcessed(state.iterations() * LOOKUP_COUNT);
}
BENCHMARK(BM_UnorderedMapGet)->Unit(benchmark::kMillisecond);

// Both files written once by the store's own saver.
struct Files {
	std::string dir;
	Files() {
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
		}
		for (int kind = 0; kind < DirAccess::ACCESS_MAX; kind++) {
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
		char pattern[] = "/tmp/vantor_psbench_XXXXXX";
		dir = mkdtemp(pattern);
		ProjectSettings *settings = make_store();
		settings->save_custom(path("project.vantor"));
		settings->save_custom(path("project.binary"));
		memdelete(settings);
	}
	~Files() {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
	String path(const char *p_name) const { return String::utf8((dir + "/" + p_name).c_str()); }
};

const Files &files() {
	static Files made;
	return made;
}

void load_file(benchmark::State &state, bool p_binary) {
	const String path = files().path(p_binary ? "project.binary" : "project.vantor");
	for (auto _ : state) {
		state.PauseTiming();
		ProjectSettings *settings = memnew(ProjectSettings);
		state.ResumeTiming();
		const Error err = p_binary ? settings->_load_settings_binary(path) : settings->_load_settings_text(path);
		state.PauseTiming();
		if (err != OK || !settings->has_setting(String::utf8(setting_name(SETTING_COUNT - 1).c_str()))) {
			state.SkipWithError("the file did not load");
		}
		memdelete(settings);
		state.ResumeTiming();
	}
	state.SetItemsProcessed(state.iterations() * SETTING_COUNT);
}

void BM_LoadBinary(benchmark::State &state) {
	load_file(state, true);
}
BENCHMARK(BM_LoadBinary)->Unit(benchmark::kMillisecond);

void BM_LoadText(benchmark::State &state) {
	load_file(state, false);
}
BENCHMARK(BM_LoadText)->Unit(benchmark::kMillisecond);

} // namespace

