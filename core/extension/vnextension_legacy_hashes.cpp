#include "core/extension/vnextension_legacy_hashes.h"

#include <cstring>
#include <iterator>

HashMap<StringName, Vector<VNExtensionLegacyHashes::LegacyHashMapping>> &VNExtensionLegacyHashes::mappings_by_class() {
	static HashMap<StringName, Vector<LegacyHashMapping>> mappings;
	return mappings;
}

namespace {
struct LegacyRow {
	const char *class_name;
	const char *method;
	uint32_t legacy_hash;
	uint32_t current_hash;
};

// Rows of one class stand together, in table order.
const LegacyRow legacy_rows[] = {
    {"AESContext", "start", 3167574919u, 3122411423u},
    {"AStar2D", "set_point_disabled", 4023243586u, 972357352u},
    {"AStar2D", "connect_points", 3785370599u, 3710494224u},
    {"AStar2D", "disconnect_points", 3785370599u, 3710494224u},
    {"AnimationPlayer", "play", 3697947785u, 3118260607u},
    {"AnimationPlayer", "play", 2221377757u, 3118260607u},
    {"DirAccess", "list_dir_begin", 2018049411u, 166280745u},
    {"DirAccess", "list_dir_begin", 2610976713u, 166280745u},
    {"Font", "find_variation", 1222433716u, 3344325384u},
    {"Font", "find_variation", 1149405976u, 1851767612u},
    {"Node", "add_child", 3070154285u, 3863233950u},
    {"Node", "set_multiplayer_authority", 4023243586u, 972357352u},
    {"PopupMenu", "add_shortcut", 2482211467u, 3451850107u},
    {"PopupMenu", "add_shortcut", 2168272394u, 1642193386u},
};
} // namespace

void VNExtensionLegacyHashes::populate() {
	const int row_count = int(std::size(legacy_rows));
	for (int start = 0; start < row_count;) {
		int end = start;
		while (end < row_count && strcmp(legacy_rows[end].class_name, legacy_rows[start].class_name) == 0) {
			end++;
		}
		Vector<LegacyHashMapping> rows;
		rows.reserve(end - start);
		for (int i = start; i < end; i++) {
			rows.push_back({StringName(legacy_rows[i].method), legacy_rows[i].legacy_hash, legacy_rows[i].current_hash});
		}
		// A second fill replaces each list, leaving the same table.
		mappings_by_class()[StringName(legacy_rows[start].class_name)] = rows;
		start = end;
	}
}

void VNExtensionLegacyHashes::clear() {
	mappings_by_class().clear();
}

bool VNExtensionLegacyHashes::find_current_hash(const StringName &p_class, const StringName &p_method, uint32_t p_legacy_hash, uint32_t *r_current_hash) {
	const Vector<LegacyHashMapping> *rows = mappings_by_class().getptr(p_class);
	if (rows == nullptr) {
		return false;
	}
	for (const LegacyHashMapping &row : *rows) {
		if (row.method == p_method && row.legacy_hash == p_legacy_hash) {
			*r_current_hash = row.current_hash;
			return true;
		}
	}
	return false;
}
