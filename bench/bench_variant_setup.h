#pragma once

// The name table and operator tables that Variant benchmarks need, set up
// once per program before the first benchmark runs.

#include "core/string/string_name.h"
#include "core/variant/variant.h"

namespace bench_variant_setup {

struct Setup {
	Setup() {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_operator_tables();
	}
};

inline const Setup setup;

} // namespace bench_variant_setup
