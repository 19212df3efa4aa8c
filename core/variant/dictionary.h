#pragma once

// Dictionary: a handle to one shared, reference-counted map of Variant keys
// to Variant values in insertion order. Copies of the handle share the map;
// keys and values may be typed, and a dictionary may be made read-only.

#include "core/error/error_list.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/typedefs.h"

class Array;
class DictionaryPrivate;
class StringName;
class String;
class Variant;
struct ContainerElementType;

class Dictionary {
	mutable DictionaryPrivate *_p;

	void _ref(const Dictionary &p_from) const;
	void _unref() const;
	// One level of the recursions, below their per-operation memo.
	bool _entries_equal(const Dictionary &p_dictionary, int recursion_count) const;
	uint32_t _entries_hash(int recursion_count) const;
	Dictionary _duplicate(bool p_deep, int p_mode, int recursion_count) const;

public:
	// Entries in insertion order, each with its key and value.
	struct ConstIterator {
		const HashMapElement<Variant, Variant> *E = nullptr;

		const KeyValue<Variant, Variant> &operator*() const;
		const KeyValue<Variant, Variant> *operator->() const;
		ConstIterator &operator++();
		bool operator==(const ConstIterator &p_other) const { return E == p_other.E; }
		bool operator!=(const ConstIterator &p_other) const { return E != p_other.E; }
	};

	ConstIterator begin() const;
	ConstIterator end() const;
	Variant get_value_at_index(int p_index) const;
	// Copies of the keys in insertion order.
	LocalVector<Variant> get_key_list() const;

	// Key access; each checks the key (and a stored value) against the
	// typed key and value.
	Variant &operator[](const Variant &p_key);
	const Variant &operator[](const Variant &p_key) const;
	const Variant *getptr(const Variant &p_key) const;
	Variant *getptr(const Variant &p_key);
	Variant get_valid(const Variant &p_key) const;
	Variant get(const Variant &p_key, const Variant &p_default) const;
	Variant get_or_add(const Variant &p_key, const Variant &p_default);
	bool set(const Variant &p_key, const Variant &p_value);
	bool has(const Variant &p_key) const;
	bool has_all(const Array &p_keys) const;
	Variant find_key(const Variant &p_value) const;

	int size() const;
	bool is_empty() const;
	void reserve(int p_new_capacity);

	bool erase(const Variant &p_key);
	void clear();
	void sort();
	void merge(const Dictionary &p_dictionary, bool p_overwrite = false);
	Dictionary merged(const Dictionary &p_dictionary, bool p_overwrite = false) const;

	Array keys() const;
	Array values() const;
	// The key after p_key in insertion order (the first for null); null at
	// the end or when p_key is absent.
	const Variant *next(const Variant *p_key = nullptr) const;

	bool operator==(const Dictionary &p_dictionary) const;
	bool operator!=(const Dictionary &p_dictionary) const;
	bool recursive_equal(const Dictionary &p_dictionary, int recursion_count) const;
	uint32_t hash() const;
	uint32_t recursive_hash(int recursion_count) const;

	void operator=(const Dictionary &p_dictionary);
	// Replaces the entries, converting to this dictionary's typing; all or
	// nothing.
	void assign(const Dictionary &p_dictionary);
	Dictionary duplicate(bool p_deep = false) const;
	Dictionary duplicate_deep(int p_mode = 1) const;
	Dictionary recursive_duplicate(bool p_deep, int p_mode, int recursion_count) const;

	void set_typed(const ContainerElementType &p_key_type, const ContainerElementType &p_value_type);
	void set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	bool is_typed() const;
	bool is_typed_key() const;
	bool is_typed_value() const;
	bool is_same_typed(const Dictionary &p_other) const;
	bool is_same_typed_key(const Dictionary &p_other) const;
	bool is_same_typed_value(const Dictionary &p_other) const;
	uint32_t get_typed_key_builtin() const;
	uint32_t get_typed_value_builtin() const;
	StringName get_typed_key_class_name() const;
	StringName get_typed_value_class_name() const;
	Variant get_typed_key_script() const;
	Variant get_typed_value_script() const;
	ContainerElementType get_typed_key_type() const;
	ContainerElementType get_typed_value_type() const;

	void make_read_only();
	bool is_read_only() const;

	// Identity of the shared data.
	const void *id() const;
	// More than one handle holds the data.
	bool is_held_elsewhere() const;

	Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script);
	Dictionary(const Dictionary &p_from);
	Dictionary();
	~Dictionary();
};
