#pragma once

// Address of a node in the scene tree, optionally followed by a property
// path: "/root/Level/Ball:position:x". Parsed once into interned names.

#include "core/string/string_name.h"
#include "core/templates/safe_refcount.h"
#include "core/templates/vector.h"

#include <atomic>

class NodePath {
	// Shared between copies and never changed while shared: the in-place
	// edits copy a shared record first. Only the caches are filled lazily,
	// under `cache_lock`, so sharers on other threads may read them.
	struct Data {
		SafeRefCount refcount;
		Vector<StringName> path;
		Vector<StringName> subpath;
		StringName concatenated_names; // empty: not computed yet
		StringName concatenated_subnames;
		bool absolute = false;
		std::atomic<bool> hash_valid{false};
		std::atomic<uint32_t> cached_hash{0};
		// Held only while a cached name handle is copied in or out.
		std::atomic_flag cache_lock = ATOMIC_FLAG_INIT;
	};

	struct CacheLock;

	Data *data = nullptr;

	static String _join(const Vector<StringName> &p_names, const char *p_separator);
	void _release();
	void _make_unique();
	void _invalidate_names_cache();
	StringName _get_cached(StringName Data::*p_field) const;
	StringName _fill_cache(StringName Data::*p_field, const StringName &p_value) const;
	StringName _concatenated(StringName Data::*p_cache, Vector<StringName> Data::*p_list, const char *p_separator) const;
	void _update_hash_cache() const;

public:
	bool is_absolute() const { return data && data->absolute; }
	bool is_empty() const { return data == nullptr; }

	int get_name_count() const;
	StringName get_name(int p_idx) const;
	int get_subname_count() const;
	StringName get_subname(int p_idx) const;
	Vector<StringName> get_names() const;
	Vector<StringName> get_subnames() const;
	StringName get_concatenated_names() const;
	StringName get_concatenated_subnames() const;

	NodePath slice(int p_begin, int p_end = INT32_MAX) const;
	NodePath rel_path_to(const NodePath &p_np) const;
	NodePath get_as_property_path() const;

	void simplify();
	void prepend_dot();

	uint32_t hash() const;

	operator String() const;

	bool operator==(const NodePath &p_path) const;
	bool operator!=(const NodePath &p_path) const { return !(*this == p_path); }
	void operator=(const NodePath &p_path);

	NodePath(const Vector<StringName> &p_path, bool p_absolute);
	NodePath(const Vector<StringName> &p_path, const Vector<StringName> &p_subpath, bool p_absolute);
	NodePath(const NodePath &p_path);
	NodePath(const String &p_path);
	NodePath(const char *p_path)
	    : NodePath(String(p_path)) {}
	NodePath() {}
	~NodePath() { _release(); }
};
