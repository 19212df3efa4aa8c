// The libFuzzer program of one target, named at build time.

#include "tests/fuzz/fuzz_targets.h"

#include <cstdio>
#include <cstdlib>

static const fuzz::Target *target = nullptr;

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
	fuzz::setup();
	target = fuzz::find_target(VANTOR_FUZZ_TARGET);
	if (target == nullptr) {
		fprintf(stderr, "unknown fuzz target %s\n", VANTOR_FUZZ_TARGET);
		abort();
	}
	// For the life of the process: reports are expected, printing them is not.
	static fuzz::ScopedSilence silence;
	// Classes register themselves on first use and stay for the process; a
	// first run here keeps that out of the per-input leak check.
	target->run(nullptr, 0);
	fuzz::take_down_at_exit();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *p_data, size_t p_size) {
	target->run(p_data, p_size);
	return 0;
}
