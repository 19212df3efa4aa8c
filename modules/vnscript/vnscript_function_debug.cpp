// What the debugger asks of a compiled function: its locals at a line.

#include "modules/vnscript/vnscript_function.h"

#include "core/error/error_macros.h"

#include <algorithm>
#include <vector>

void VNScriptFunction::debug_get_stack_member_state(int p_line, List<std::pair<StringName, int>> *r_stackvars) const {
	struct Visible {
		int order = 0;
		std::vector<int> slots;
	};
	HashMap<StringName, Visible> sdmap;
	int order = 0;
	for (const VNScriptStackDebug &sd : stack_debug) {
		if (sd.line >= p_line) {
			break;
		}
		if (sd.added) {
			Visible *visible = sdmap.getptr(sd.identifier);
			if (visible != nullptr) {
				visible->slots.push_back(sd.pos);
			} else {
				Visible entry;
				entry.order = order++;
				entry.slots.push_back(sd.pos);
				sdmap.insert(sd.identifier, entry);
			}
		} else {
			ERR_CONTINUE(!sdmap.has(sd.identifier));
			Visible &visible = sdmap[sd.identifier];
			visible.slots.pop_back();
			if (visible.slots.empty()) {
				sdmap.erase(sd.identifier);
			}
		}
	}
	struct Entry {
		StringName identifier;
		int order = 0;
		int slot = 0;
	};
	std::vector<Entry> entries;
	for (const KeyValue<StringName, Visible> &visible : sdmap) {
		entries.push_back({visible.key, visible.value.order, visible.value.slots.back()});
	}
	std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.order < b.order; });
	for (const Entry &entry : entries) {
		r_stackvars->push_back({entry.identifier, entry.slot});
	}
}
