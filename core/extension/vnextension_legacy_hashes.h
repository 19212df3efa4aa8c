#pragma once

// Earlier signature hashes of engine methods whose signatures changed, so a
// library built against an older engine still finds the present bind.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

class VNExtensionLegacyHashes {
	struct LegacyHashMapping {
		StringName method;
		uint32_t legacy_hash = 0;
		uint32_t current_hash = 0;
	};

	static HashMap<StringName, Vector<LegacyHashMapping>> &mappings_by_class();

public:
	// Filled by the extension manager at start-up, emptied when it goes.
	static void populate();
	static void clear();
	// Only the exact class is searched: rows are kept under the class that
	// declares the method.
	static bool find_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash);
	static int get_class_count() { return int(mappings_by_class().size()); }
};
