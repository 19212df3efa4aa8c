// Binary resource files: saving and loading a resource with 100,000 stored
// properties (ints, floats, short strings and small vectors in turn) through
// the binary format, against a raw memcpy of a buffer the size of the file
// it writes. The text resource format does not exist yet, so there is no
// text-format figure to compare with.

#include "bench/bench_variant_setup.h"
#include "core/io/resource_format_binary.h"
#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/test_file_access_posix.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace resource_binary_bench {

constexpr int PROPERTIES = 100000;

// Every entry of `values` is a stored property, in insertion order.
class BenchBag : public Resource {
	VNCLASS(BenchBag, Resource);

public:
	Dictionary values;

protected:
	void _get_property_list(List<PropertyInfo> *p_list) const override {
		for (const Variant &key : values.keys()) {
			p_list->push_back(PropertyInfo(values[key].get_type(), String(key)));
		}
	}
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		const Variant *value = values.getptr(String(p_name));
		if (!value) {
			return false;
		}
		r_ret = *value;
		return true;
	}
	bool _set(const StringName &p_name, const Variant &p_value) override {
		values[String(p_name)] = p_value;
		return true;
	}
};

struct Fixture {
	std::string dir;
	String path;
	Ref<BenchBag> bag;
	size_t file_size = 0;

	Fixture() {
		char pattern[] = "/tmp/vantor_resbin_bench_XXXXXX";
		dir = mkdtemp(pattern);
		path = String::utf8((dir + "/big.res").c_str());
		for (int kind = 0; kind < FileAccess::ACCESS_PIPE; kind++) {
			FileAccess::make_default<TestFileAccess>(FileAccess::AccessType(kind));
		}
		for (int kind = 0; kind < DirAccess::ACCESS_MAX; kind++) {
			DirAccess::make_default<TestDirAccess>(DirAccess::AccessType(kind));
		}
		ClassDB::register_class<BenchBag>();
		bag = Ref<BenchBag>(memnew(BenchBag));
		for (int i = 0; i < PROPERTIES; i++) {
			const String name = "p" + String::num_int64(i);
			switch (i % 4) {
				case 0:
					bag->values[name] = i;
					break;
				case 1:
					bag->values[name] = i * 0.25;
					break;
				case 2:
					bag->values[name] = "s" + String::num_int64(i % 100);
					break;
				default:
					bag->values[name] = Vector3(i, -i, 0.5);
					break;
			}
		}
		ResourceFormatSaverBinaryInstance saver;
		saver.save(path, Ref<Resource>(bag.ptr()), 0);
		file_size = size_t(std::filesystem::file_size(dir + "/big.res"));
	}
	~Fixture() {
		std::error_code ec;
		std::filesystem::remove_all(dir, ec);
	}
};

Fixture &fixture() {
	static Fixture f;
	return f;
}

void BM_BinarySave(benchmark::State &p_state) {
	Fixture &f = fixture();
	for (auto _ : p_state) {
		ResourceFormatSaverBinaryInstance saver;
		benchmark::DoNotOptimize(saver.save(f.path, Ref<Resource>(f.bag.ptr()), 0));
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(f.file_size));
	p_state.counters["file_bytes"] = double(f.file_size);
}
BENCHMARK(BM_BinarySave)->Unit(benchmark::kMillisecond);

void BM_BinaryLoad(benchmark::State &p_state) {
	Fixture &f = fixture();
	Ref<ResourceFormatLoaderBinary> loader = Ref<ResourceFormatLoaderBinary>::instantiate();
	for (auto _ : p_state) {
		Error err = OK;
		Ref<Resource> res = loader->load(f.path, String(), &err, false, nullptr, ResourceFormatLoader::CACHE_MODE_IGNORE);
		benchmark::DoNotOptimize(res.ptr());
		if (err != OK) {
			p_state.SkipWithError("load failed");
		}
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(f.file_size));
}
BENCHMARK(BM_BinaryLoad)->Unit(benchmark::kMillisecond);

// Baseline: copying the same number of bytes in memory.
void BM_RawMemcpy(benchmark::State &p_state) {
	Fixture &f = fixture();
	std::vector<char> from(f.file_size, 'x');
	std::vector<char> to(f.file_size);
	for (auto _ : p_state) {
		memcpy(to.data(), from.data(), f.file_size);
		benchmark::DoNotOptimize(to.data());
		benchmark::ClobberMemory();
	}
	p_state.SetBytesProcessed(int64_t(p_state.iterations()) * int64_t(f.file_size));
}
BENCHMARK(BM_RawMemcpy)->Unit(benchmark::kMillisecond);

} // namespace resource_binary_bench
