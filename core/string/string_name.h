#pragma once

// Interned text: one shared record per distinct text in a global table, so
// two names compare by pointer and hash by one load.

#include "core/string/ustring.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/safe_refcount.h"

#include <atomic>
#include <vector>

class StringName {
	struct _Data {
		SafeRefCount refcount;              // handles holding the record
		SafeNumeric<uint32_t> static_count; // how many of them are static names
		String name;
		uint32_t hash = 0; // djb2 of the text, fixed at creation
		// Set by clean-up: the record left the table but handles still hold
		// it; the last of them frees it, or the next set-up takes it back.
		bool orphaned = false;
		_Data *prev = nullptr; // bucket chain, doubly linked
		_Data *next = nullptr;
	};
	// 4 + 4 count words, the String pointer, hash + flag in one word, two links.
	static_assert(sizeof(_Data) == 40, "a name record is five words");

	struct Table;
	static Table table;
	// False until setup and again after clean-up.
	static std::atomic<bool> configured;
	friend class StringNameTestAccess;

	_Data *_data = nullptr;

	template <typename CharT>
	void _intern(const CharT *p_chars, uint32_t p_length, uint32_t p_hash, bool p_static, const String *p_source);
	static void _release(_Data *p_data);
	// Empties the table; returns the verbose report lines.
	static std::vector<String> _cleanup(bool p_verbose);

public:
	static void setup();
	static void cleanup();
	static bool is_configured();

	// The hash of the empty name: djb2 of no characters.
	static constexpr uint32_t get_empty_hash() { return 5381; }

	_FORCE_INLINE_ bool is_empty() const { return _data == nullptr; }
	_FORCE_INLINE_ uint32_t hash() const { return _data ? _data->hash : get_empty_hash(); }
	// Identity of the record; equal exactly when the names are equal.
	_FORCE_INLINE_ const void *data_unique_pointer() const { return _data; }

	operator String() const;

	_FORCE_INLINE_ bool operator==(const StringName &p_name) const { return _data == p_name._data; }
	_FORCE_INLINE_ bool operator!=(const StringName &p_name) const { return _data != p_name._data; }
	bool operator==(const String &p_name) const;
	bool operator==(const char *p_name) const;
	bool operator!=(const String &p_name) const { return !(*this == p_name); }
	bool operator!=(const char *p_name) const { return !(*this == p_name); }

	void unref();

	void operator=(const StringName &p_name);
	StringName &operator=(StringName &&p_name);

	StringName(const char *p_name, bool p_static = false);
	StringName(const String &p_name, bool p_static = false);
	StringName(const StringName &p_name);
	StringName(StringName &&p_name)
	    : _data(p_name._data) { p_name._data = nullptr; }
	StringName() {}

	~StringName() {
		if (_data) {
			_release(_data);
		}
	}
};

inline bool operator==(const String &p_text, const StringName &p_name) {
	return p_name == p_text;
}
inline bool operator!=(const String &p_text, const StringName &p_name) {
	return p_name != p_text;
}
inline bool operator==(const char *p_text, const StringName &p_name) {
	return p_name == p_text;
}
inline bool operator!=(const char *p_text, const StringName &p_name) {
	return p_name != p_text;
}

// leak_reports_enabled (the shared switch of pool leak reports) lives with
// PagedAllocator.

// A name built once per call site (a function-local static), for names used
// on hot paths.
#define SNAME(m_arg) ([]() -> const StringName & { static StringName sname = StringName(m_arg, true); return sname; })()
