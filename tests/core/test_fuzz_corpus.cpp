#include "tests/fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// Every committed seed and crash reproducer goes through its target again,
// so a reader fault the fuzzer found stays fixed under the sanitizer build.
TEST(FuzzCorpusTest, EveryTargetReplaysItsCorpusCleanly) {
	fuzz::setup_files();
	fuzz::ScopedSilence silence;
	for (size_t t = 0; t < fuzz::target_count(); t++) {
		const fuzz::Target &target = fuzz::targets()[t];
		const std::filesystem::path folder = std::filesystem::path("fuzz/corpus") / target.name;
		ASSERT_TRUE(std::filesystem::is_directory(folder)) << "no corpus for " << target.name;
		int files = 0;
		for (const std::filesystem::directory_entry &entry : std::filesystem::directory_iterator(folder)) {
			if (!entry.is_regular_file()) {
				continue;
			}
			std::ifstream in(entry.path(), std::ios::binary);
			const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
			SCOPED_TRACE(entry.path().string());
			target.run(reinterpret_cast<const uint8_t *>(bytes.data()), bytes.size());
			files++;
		}
		EXPECT_GT(files, 0) << target.name;
	}
	// The empty input is every target's first case.
	for (size_t t = 0; t < fuzz::target_count(); t++) {
		fuzz::targets()[t].run(nullptr, 0);
	}
}
