#pragma once

// Entry points of the fuzz targets: each takes any bytes and must return
// without a crash, a hang, a leak or a sanitizer report. The libFuzzer
// programs and the corpus replay test call the same functions.

#include "core/error/error_macros.h"

class Variant;

#include <cstddef>
#include <cstdint>

namespace fuzz {

typedef void (*TargetFunc)(const uint8_t *p_data, size_t p_size);

struct Target {
	const char *name; // also the corpus folder: tests/fuzz/corpus/<name>
	TargetFunc run;
};

const Target *targets();
size_t target_count();
const Target *find_target(const char *p_name);

// The engine state the targets need (names, Variant services, a POSIX file
// system), set up once per process by the fuzz programs.
void setup();
// After the first run: takes the registries down at exit, as the engine does.
void take_down_at_exit();
// The file system part alone, for a process that has the rest already.
void setup_files();

// The core resource classes (parents first), once per process, so readers
// build typed resources; only counted classes, which their Variants free.
void register_resource_classes();
// Frees every object of p_value that no reference counts: a reader allowed
// to build objects hands plain ones to its caller.
void free_plain_objects(const Variant &p_value, int p_depth = 0);

// Reports go nowhere while one of these lives: readers report every bad
// input, and the fuzzer would spend its time printing.
class ScopedSilence {
	bool was_ready;
	bool was_printing;
	ErrorOSRouteFunc previous_route;

public:
	ScopedSilence();
	~ScopedSilence();
};

// A scratch file of this process for readers that take a path; rewritten
// with the input on each call.
const char *scratch_path(const char *p_extension);
bool write_scratch(const char *p_path, const uint8_t *p_data, size_t p_size);

} // namespace fuzz
