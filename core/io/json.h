#pragma once

// JSON text of Variant values.

#include "core/string/ustring.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

class JSON {
	// Identities (shared data addresses) of the containers on the path from
	// the root to the value being written; only a true cycle meets one again.
	typedef HashMap<const void *, bool> MarkerSet;

	static void _stringify(String &r_output, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, MarkerSet &p_markers, bool p_full_precision);
	static void _append_quoted(String &r_output, const String &p_text);
	static void _append_number(String &r_output, double p_num, bool p_full_precision);
	static void _append_indent(String &r_output, const String &p_indent, int p_times);

public:
	// Deepest container level written; deeper values become "...".
	static constexpr int MAX_DEPTH = Variant::MAX_RECURSION_DEPTH;

	// Compact without an indent; one member per line, p_indent per level,
	// with one. Keys are sorted by their Variant order when p_sort_keys is
	// set. Floats keep every significant digit with p_full_precision,
	// otherwise about fourteen.
	static String stringify(const Variant &p_var, const String &p_indent = "", bool p_sort_keys = true, bool p_full_precision = false);
};
